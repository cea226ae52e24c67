// Conversion of retention times in seconds into the integer time stamps of a
// QEL analysis, whose unit is given in microseconds.
#pragma once

#include <cstdint>

namespace KORU::OMRA
{

class CalcRetentionTimeInSeconds
{
public:
    // base: the length of one time-stamp unit in microseconds. A base of 0
    // throws COMRAContentException "invalid time stamp base", code 18.
    explicit CalcRetentionTimeInSeconds(int32_t base);

    // seconds / (base / 1,000,000), truncated towards zero. A result that no
    // unsigned 64-bit time stamp can hold (not a number, -1 or below, 2^64
    // or above) throws COMRAContentException "retention time out of range",
    // code 18, instead of producing an arbitrary value.
    uint64_t ToTimeStamp(double seconds) const;

private:
    double m_Factor;
};

} // namespace KORU::OMRA
