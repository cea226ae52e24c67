// The exception family of the chemistry code: every failed lookup or refused
// change of the periodic table raises one of these, with a signed status code
// and an error identifier beside the message.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace KORU::QOR
{

class ChemToolsException : public std::runtime_error
{
public:
    ChemToolsException(const std::string& message, int32_t errorCode, std::string errorId)
        : std::runtime_error(message), m_nErrorCode(errorCode), m_ErrorId(std::move(errorId))
    {
    }
    ChemToolsException(const ChemToolsException&) = default;
    ChemToolsException& operator=(const ChemToolsException&) = default;
    ~ChemToolsException() override;

    int32_t GetErrorCode() const { return m_nErrorCode; }
    const std::string& GetErrorId() const { return m_ErrorId; }

private:
    int32_t m_nErrorCode;
    std::string m_ErrorId;
};

// Status 600: the table could not be (re)filled.
class PeriotabInitException : public ChemToolsException
{
public:
    PeriotabInitException();
};

// Status 604: a new element symbol that is not well-formed.
class PeriotabAtomsymbolNotWellFormedException : public ChemToolsException
{
public:
    explicit PeriotabAtomsymbolNotWellFormedException(const std::string& symbol);
};

// Status 606: no atom of the requested atomic number.
class AtomicNumberMissingException : public ChemToolsException
{
public:
    AtomicNumberMissingException();
};

// Status -1: a symbol that the table does not hold; keeps the symbol.
class NoSuchAtomException : public ChemToolsException
{
public:
    explicit NoSuchAtomException(std::string symbol);

    const std::string& GetSymbol() const { return m_Symbol; }

private:
    std::string m_Symbol;
};

// A user-defined atom text that defines no usable atom. Identifier
// "PERIOTAB_USERATOM_INVALID", message "The user-defined atom " followed by
// the text and " cannot be defined."; the code is the failure status (607 to
// 615).
class UserAtomDefinitionException : public ChemToolsException
{
public:
    UserAtomDefinitionException(const std::string& text, int32_t status);
};

} // namespace KORU::QOR
