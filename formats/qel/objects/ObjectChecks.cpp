/*
 * Turns a failed range or text check into a content exception; a check that passes just returns,
 * so callers run it before changing their object.
 */
#include "formats/qel/objects/ObjectChecks.h"

#include "dataaccess/DataAccessException.h"

namespace KORU::OMRA::QEL
{

void ThrowDoesNotFit(const std::string& what)
{
    throw COMRAContentException(kValueDoesNotFitCode, __FILE__, __LINE__, "QEL: " + what);
}

void CheckParameterId(int64_t id)
{
    // The signed 64-bit parameter lets -1 arrive as -1 and be refused, where a 16-bit one would
    // turn it into 0xFFFF.
    if (id < 0 || id > kMaxParameterId)
    {
        ThrowDoesNotFit("parameter identifier " + std::to_string(id) + " does not fit its 16-bit field");
    }
}

void CheckU16Field(uint64_t value, const char* field)
{
    if (value > kMaxU16Field)
    {
        ThrowDoesNotFit(std::string(field) + " of " + std::to_string(value) +
                        " does not fit its 16-bit field");
    }
}

void CheckStoredText(const std::string& text, const char* field)
{
    if (text.find('\0') != std::string::npos)
    {
        ThrowDoesNotFit(std::string(field) + " holds a zero byte");
    }
}

} // namespace KORU::OMRA::QEL
