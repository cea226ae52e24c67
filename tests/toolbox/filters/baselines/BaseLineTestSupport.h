// Helpers the baseline tests share.
#pragma once

#include <cstddef>
#include <vector>

namespace KORU::TEST::FILTERS
{

// n positions first, first + step, ...
inline std::vector<double> Axis(std::size_t n, double first = 0.0, double step = 1.0)
{
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        x[i] = first + step * static_cast<double>(i);
    }
    return x;
}

} // namespace KORU::TEST::FILTERS
