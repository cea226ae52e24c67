// Horner evaluation of a polynomial c_0 + c_1 x + .. + c_d x^d and of its
// derivative, for the coefficient lists of the function objects (constant
// term first, never empty).
#pragma once

#include <cstddef>
#include <vector>

namespace KORU::QOR
{

inline double HornerValue(const std::vector<double>& c, double x)
{
    double p = c.back();
    for (size_t k = c.size() - 1; k-- > 0;)
    {
        p = p * x + c[k];
    }
    return p;
}

// d c_d x^(d-1) + .. + c_1; 0 for a constant.
inline double HornerDerivative(const std::vector<double>& c, double x)
{
    const size_t d = c.size() - 1;
    if (d == 0)
    {
        return 0.0;
    }
    double q = static_cast<double>(d) * c[d];
    for (size_t k = d - 1; k >= 1; --k)
    {
        q = q * x + static_cast<double>(k) * c[k];
    }
    return q;
}

} // namespace KORU::QOR
