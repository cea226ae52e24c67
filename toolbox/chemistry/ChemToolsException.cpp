/*
 * Gives each chemistry failure its message, status code and identifier by passing them to the
 * ChemToolsException constructor, so a handler can catch the base class and still tell the
 * failures apart. The codes are fixed here except for user-defined atoms, whose status comes from
 * the caller.
 */
#include "toolbox/chemistry/ChemToolsException.h"

namespace KORU::QOR
{

ChemToolsException::~ChemToolsException() = default;

PeriotabInitException::PeriotabInitException()
    : ChemToolsException("Periodic table not initialized correctly.", 600, "PERIOTAB_NOTINIT")
{
}

// The message joins the symbol and "isn't" without a blank, as the table has
// always written it.
PeriotabAtomsymbolNotWellFormedException::PeriotabAtomsymbolNotWellFormedException(const std::string& symbol)
    : ChemToolsException("The atom symbol " + symbol + "isn't well-formed.", 604,
                         "PERIOTAB_ATOMSYMBOL_NOTWELLFORMED")
{
}

AtomicNumberMissingException::AtomicNumberMissingException()
    : ChemToolsException("No atom for that number in periodic table.", 606, "PERIOTAB_ATOMICNUMBER_MISSING")
{
}

// The message does not name the symbol, so a handler that wants to report it must call GetSymbol.
NoSuchAtomException::NoSuchAtomException(std::string symbol)
    : ChemToolsException("Requested atom does not exist", -1, "NoSuchAtomException"), m_Symbol(std::move(symbol))
{
}

UserAtomDefinitionException::UserAtomDefinitionException(const std::string& text, int32_t status)
    : ChemToolsException("The user-defined atom " + text + " cannot be defined.", status,
                         "PERIOTAB_USERATOM_INVALID")
{
}

} // namespace KORU::QOR
