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

// The same to a signed 64-bit integer.
inline int64_t TruncateToInt64(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    if (value >= 9223372036854775807.0)
    {
        return std::numeric_limits<int64_t>::max();
    }
    if (value <= -9223372036854775808.0)
    {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(value);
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

// Truncation toward zero to an unsigned 64-bit integer. Values beyond the
// range saturate at its ends (negative values and NaN give 0).
inline uint64_t TruncateToUInt64(double value)
{
    if (!(value > 0.0))
    {
        return 0;
    }
    if (value >= 18446744073709551615.0)
    {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(value);
}

// The same to an unsigned 32-bit integer.
inline uint32_t TruncateToUInt32(double value)
{
    if (!(value > 0.0))
    {
        return 0;
    }
    if (value >= 4294967295.0)
    {
        return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(value);
}

} // namespace KORU::QOR
