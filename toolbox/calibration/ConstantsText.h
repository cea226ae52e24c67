// Helpers shared by the text readers and writers of the calibration
// constants. Internal to the calibration library.
#pragma once

#include "toolbox/core/QORException.h"

#include <istream>
#include <string>

namespace KORU::QOR::ConstantsText
{

// Significant digits of the scalars of a constants text.
constexpr int kScalarPrecision = 18;

// Reads one value; the target changes only when the read succeeded, so a
// failed read keeps the old value of the field.
template <class T> inline bool ReadField(std::istream& is, T& target)
{
    T value{};
    if (is >> value)
    {
        target = value;
        return true;
    }
    return false;
}

// A boolean token: "1" or "0" (any non-zero number counts as true).
inline bool ReadFlag(std::istream& is, bool& target)
{
    long value = 0;
    if (is >> value)
    {
        target = value != 0;
        return true;
    }
    return false;
}

inline std::string ReadWord(std::istream& is)
{
    std::string word;
    is >> word;
    return word;
}

[[noreturn]] inline void ThrowIncomplete()
{
    throw CQORSerializeException(1103);
}

inline void CheckStream(const std::istream& is)
{
    if (is.fail())
    {
        ThrowIncomplete();
    }
}

} // namespace KORU::QOR::ConstantsText
