// Conversions of doubles to integers that never leave the target range.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace KORU::QOR
{

// Truncation toward zero to a signed 32-bit integer. Values beyond the range
// saturate at its ends and NaN gives 0, where a plain cast is undefined.
inline int32_t TruncateToInt32(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    if (value >= 2147483647.0)
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0)
    {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// a - b in signed 32 bits, saturating at the ends of the range instead of
// overflowing.
inline int32_t SubtractSaturated(int32_t a, int32_t b)
{
    const int64_t d = static_cast<int64_t>(a) - b;
    if (d > std::numeric_limits<int32_t>::max())
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (d < std::numeric_limits<int32_t>::min())
    {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(d);
}

} // namespace KORU::QOR
