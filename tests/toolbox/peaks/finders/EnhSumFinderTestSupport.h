// What the enhanced sum finder's tests (the finder and its peak-shape scan)
// share: spectra of Gaussian peaks.
#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace KORU::TEST::FINDERS
{

// n points of a floor with Gaussians of half width at half maximum hwhm
// (points), one per (centre, height).
inline std::vector<double> Peaks(size_t n, const std::vector<std::pair<double, double>>& peaks, double hwhm,
                                 double floor = 0.0)
{
    std::vector<double> y(n, floor);
    for (const auto& [centre, height] : peaks)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const double d = (static_cast<double>(i) - centre) / hwhm;
            y[i] += height * std::exp(-std::log(2.0) * d * d);
        }
    }
    return y;
}

} // namespace KORU::TEST::FINDERS
