// The test spectrum of the denoising tests: a Gaussian peak at 40 over two
// fixed ripples.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace DenoisingFixture
{

inline std::vector<double> Signal(size_t n)
{
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
        y[i] = 10.0 * std::exp(-0.01 * std::pow(static_cast<double>(i) - 40.0, 2)) +
               0.5 * std::sin(1.7 * static_cast<double>(i)) + 0.3 * std::cos(2.9 * static_cast<double>(i));
    return y;
}

} // namespace DenoisingFixture
