// The 1,000,000-point profile of the folder-format and FTMS finder benchmark
// and of the FTMS finder's comparison with OpenMS: 5,000 Gaussians of 2
// points standard deviation (heights uniform in 200 to 5,000, centres one
// every 200 points jittered by up to half a point) on a floor of 20 with
// normal noise of standard deviation 3 (seed 61), on the axis
// m/z = 1000 + 0.001 i.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace KORU::BENCH
{

inline constexpr size_t kProfilePoints = 1000000;
inline constexpr size_t kProfilePeaks = 5000;
inline constexpr double kProfileSigma = 2.0;
inline constexpr double kProfileNoise = 3.0;
inline constexpr double kProfileFirstMz = 1000.0;
inline constexpr double kProfileStep = 0.001;

struct SGaussianPeakProfile
{
    std::vector<double> y;
    // The true centres, as data positions.
    std::vector<double> centres;
};

inline const SGaussianPeakProfile& GaussianPeakProfile()
{
    static const SGaussianPeakProfile profile = []
    {
        SGaussianPeakProfile p;
        p.y.assign(kProfilePoints, 20.0);
        std::mt19937_64 rng(61);
        std::normal_distribution<double> noise(0.0, kProfileNoise);
        std::uniform_real_distribution<double> jitter(-0.5, 0.5);
        std::uniform_real_distribution<double> height(200.0, 5000.0);
        for (double& v : p.y)
        {
            v += noise(rng);
        }
        const double spacing = static_cast<double>(kProfilePoints) / static_cast<double>(kProfilePeaks);
        for (size_t k = 0; k < kProfilePeaks; ++k)
        {
            const double centre = spacing * (static_cast<double>(k) + 0.5) + jitter(rng);
            const double h = height(rng);
            p.centres.push_back(centre);
            const auto lo = static_cast<size_t>(centre - 8.0 * kProfileSigma);
            const auto hi = std::min(kProfilePoints, static_cast<size_t>(centre + 8.0 * kProfileSigma));
            for (size_t i = lo; i < hi; ++i)
            {
                const double z = (static_cast<double>(i) - centre) / kProfileSigma;
                p.y[i] += h * std::exp(-0.5 * z * z);
            }
        }
        return p;
    }();
    return profile;
}

} // namespace KORU::BENCH
