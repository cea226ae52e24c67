// Spectra for the tests of the FTMS picker and finder: a positive noise
// floor with a local maximum every few points, and Gaussian peaks of known
// centre, width and height on it.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace KORU::TEST::FTMS
{

struct GaussPeak
{
    double centre;
    double sigma;
    double height;
};

// A floor of `level` with a deterministic jitter of about `jitter` and the
// given peaks added.
inline std::vector<double> NoisyProfile(size_t n, const std::vector<GaussPeak>& peaks, double level = 10.0,
                                        double jitter = 1.0, uint32_t seed = 7)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        y[i] = level + jitter * uniform(random);
    }
    for (const GaussPeak& p : peaks)
    {
        const auto first = static_cast<size_t>(std::max(0.0, p.centre - 8.0 * p.sigma));
        const auto last = std::min(n, static_cast<size_t>(p.centre + 8.0 * p.sigma) + 1);
        for (size_t i = first; i < last; ++i)
        {
            const double z = (static_cast<double>(i) - p.centre) / p.sigma;
            y[i] += p.height * std::exp(-0.5 * z * z);
        }
    }
    return y;
}

// Equal peaks every `spacing` points from `first` on.
inline std::vector<GaussPeak> PeakComb(double first, double spacing, size_t count, double sigma,
                                       double height)
{
    std::vector<GaussPeak> peaks;
    for (size_t k = 0; k < count; ++k)
    {
        peaks.push_back({first + spacing * static_cast<double>(k), sigma, height});
    }
    return peaks;
}

} // namespace KORU::TEST::FTMS
