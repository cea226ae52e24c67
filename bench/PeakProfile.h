// The profile of the peak-finder benchmarks: masses 1000 + step i, a flat
// baseline of 20 with normal noise of sigma 3, and Gaussian peaks of sigma
// points standard deviation and 500 to 5000 high, one in the middle of each
// of `peaks` equal stretches, moved by up to half a point (seeded).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace KORU::BENCH
{

struct SPeakProfile
{
    std::vector<double> x;
    std::vector<double> y;
    // The fractional data index of each peak's centre.
    std::vector<double> centres;
};

inline SPeakProfile MakePeakProfile(size_t points, size_t peaks, double sigma, double step, uint64_t seed)
{
    SPeakProfile f;
    f.x.resize(points);
    f.y.assign(points, 20.0);
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, 3.0);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    std::uniform_real_distribution<double> height(500.0, 5000.0);
    for (size_t i = 0; i < points; ++i)
    {
        f.x[i] = 1000.0 + step * static_cast<double>(i);
        f.y[i] += noise(rng);
    }
    const double spacing = static_cast<double>(points) / static_cast<double>(peaks);
    for (size_t p = 0; p < peaks; ++p)
    {
        const double centre = spacing * (static_cast<double>(p) + 0.5) + jitter(rng);
        const double h = height(rng);
        f.centres.push_back(centre);
        const auto lo = static_cast<size_t>(std::max(0.0, centre - 8.0 * sigma));
        const auto hi = std::min(points, static_cast<size_t>(centre + 8.0 * sigma));
        for (size_t i = lo; i < hi; ++i)
        {
            const double z = (static_cast<double>(i) - centre) / sigma;
            f.y[i] += h * std::exp(-0.5 * z * z);
        }
    }
    return f;
}

} // namespace KORU::BENCH
