// Tolerance comparisons of doubles in which two NaN values count as equal.
#pragma once

#include <cmath>
#include <vector>

namespace KORU::QOR
{

// True when both are NaN or |a + b| * tolerance >= |a - b|. Two equal
// infinities also count as equal (their difference is undefined).
inline bool IsNearlyEqual(double tolerance, double a, double b)
{
    if (std::isnan(a) && std::isnan(b))
    {
        return true;
    }
    if (a == b)
    {
        return true;
    }
    return std::fabs(a + b) * tolerance >= std::fabs(a - b);
}

// As IsNearlyEqual, with the tolerance scaled by the left operand only, so
// that 0.0 equals only 0.0.
inline bool IsNearlyEqualToFirst(double tolerance, double a, double b)
{
    if (std::isnan(a) && std::isnan(b))
    {
        return true;
    }
    if (a == b)
    {
        return true;
    }
    return std::fabs(a) * tolerance >= std::fabs(a - b);
}

// Equal sizes and every pair equal under IsNearlyEqual.
inline bool IsNearlyEqualVector(double tolerance, const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (!IsNearlyEqual(tolerance, a[i], b[i]))
        {
            return false;
        }
    }
    return true;
}

} // namespace KORU::QOR
