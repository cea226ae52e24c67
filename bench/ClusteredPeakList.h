// A peak list of 10,000 peaks of overlapping isotope clusters, the input of
// the deisotoping benchmarks and of their side-by-side comparison: neutral
// masses 800 to 8000 at charges 1 to 4 (m/z 400 to 4000), Poisson envelopes
// of mean M / 1800 cut at 1 % of their largest peak, noise level 10, and a
// tenth of the peaks noise of S/N 0.5 to 2.5. FWHM m/z / 20000, areas of
// Gaussian peaks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

namespace KORU::BENCH
{

inline constexpr size_t kClusteredPeaks = 10000;
inline constexpr double kClusterIsotopeSpacing = 1.00235;
inline constexpr double kClusterProton = 1.00727646688;

struct SClusteredPeakList
{
    std::vector<double> masses;
    std::vector<double> intensities;
    std::vector<double> sn;
    std::vector<double> fwhm;
    std::vector<double> areas;
};

inline const SClusteredPeakList& ClusteredPeaks()
{
    static const SClusteredPeakList list = []
    {
        std::mt19937_64 rng(74);
        std::uniform_real_distribution<double> mass(800.0, 8000.0);
        std::uniform_real_distribution<double> height(200.0, 5000.0);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<std::pair<double, double>> peaks;
        while (peaks.size() < kClusteredPeaks * 9 / 10)
        {
            const double M = mass(rng);
            const int z = 1 + static_cast<int>(unit(rng) * 4.0) % 4;
            const double mz = (M + z * kClusterProton) / z;
            if (mz < 400.0 || mz > 4000.0)
            {
                continue;
            }
            const double lambda = M / 1800.0;
            std::vector<double> p;
            double v = std::exp(-lambda);
            for (int k = 0; k < 30; ++k)
            {
                p.push_back(v);
                v *= lambda / (k + 1);
            }
            const double top = *std::max_element(p.begin(), p.end());
            const double h = height(rng);
            for (size_t k = 0; k < p.size(); ++k)
            {
                if (p[k] >= 0.01 * top)
                {
                    peaks.emplace_back(mz + static_cast<double>(k) * kClusterIsotopeSpacing / z,
                                       h * p[k] / top);
                }
            }
        }
        while (peaks.size() < kClusteredPeaks)
        {
            peaks.emplace_back(400.0 + 3600.0 * unit(rng), 5.0 + 20.0 * unit(rng));
        }
        peaks.resize(kClusteredPeaks);
        std::sort(peaks.begin(), peaks.end());
        SClusteredPeakList l;
        for (const auto& [m, y] : peaks)
        {
            l.masses.push_back(m);
            l.intensities.push_back(y);
            l.sn.push_back(y / 10.0);
            l.fwhm.push_back(m / 20000.0);
            l.areas.push_back(1.0645 * y * m / 20000.0);
        }
        return l;
    }();
    return list;
}

} // namespace KORU::BENCH
