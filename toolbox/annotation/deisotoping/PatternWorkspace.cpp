#include "toolbox/annotation/deisotoping/PatternWorkspace.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// The last usable index of an inclusive range [start, end] over arrays of
// `size` entries: end cut to size - 1; false when nothing of it is usable.
bool ClampInclusiveRange(uint32_t start, uint32_t& end, size_t size)
{
    if (size == 0)
    {
        return false;
    }
    end = static_cast<uint32_t>(std::min<size_t>(end, size - 1));
    return start <= end;
}

} // namespace

int CPatternWorkspace::CheckIsotopeRun(const std::vector<double>& masses,
                                       const std::vector<double>& intensities, uint32_t start, uint32_t end,
                                       const std::vector<double>& patternMasses,
                                       const std::vector<double>& patternIntensities, uint32_t n,
                                       double level, double tolerance, uint32_t& run, uint32_t& expected)
{
    run = 0;
    expected = 0;
    n = static_cast<uint32_t>(std::min<size_t>({n, patternMasses.size(), patternIntensities.size()}));
    if (n == 0)
    {
        return 0;
    }
    if (m_vFlags.size() < n)
    {
        m_vFlags.resize(n);
    }
    std::fill(m_vFlags.begin(), m_vFlags.begin() + n, uint8_t{0});

    uint32_t iMax = 0;
    for (uint32_t k = 2; k < n; k += 2)
    {
        if (patternIntensities[k] > patternIntensities[iMax])
        {
            iMax = k;
        }
    }
    uint32_t iSecond = 0;
    double secondValue = -1.0;
    for (uint32_t k = 0; k < n; k += 2)
    {
        if (k != iMax && patternIntensities[k] > secondValue)
        {
            secondValue = patternIntensities[k];
            iSecond = k;
        }
    }

    // The matching walk: pattern position k, observed index j.
    uint32_t first = 0xFFFFFFFFu;
    uint32_t last = 0;
    double maxObserved = 0.0;
    const bool any = ClampInclusiveRange(start, end, std::min(masses.size(), intensities.size()));
    if (any)
    {
        uint64_t j = start;
        uint64_t k = 0;
        while (j <= end && k < n)
        {
            double d = std::fabs(patternMasses[k] - masses[j]);
            if (d <= tolerance && intensities[j] > 0.0)
            {
                // Slide to a closer neighbour; a closer peak of intensity 0
                // is stepped over without lowering the distance.
                while (j < end && std::fabs(patternMasses[k] - masses[j + 1]) < d)
                {
                    if (intensities[j + 1] > 0.0)
                    {
                        d = std::fabs(patternMasses[k] - masses[j + 1]);
                    }
                    ++j;
                }
                m_vFlags[k] = 1;
                first = std::min(first, static_cast<uint32_t>(j));
                last = std::max(last, static_cast<uint32_t>(j));
                if (intensities[j] > maxObserved)
                {
                    maxObserved = intensities[j];
                }
                ++j;
                k += 2;
            }
            else if (masses[j] > patternMasses[k] + tolerance)
            {
                k += 2;
            }
            else
            {
                ++j;
            }
        }
    }

    uint32_t current = 0;
    for (uint32_t k = 0; k < n; k += 2)
    {
        current = m_vFlags[k] != 0 ? current + 1 : 0;
        run = std::max(run, current);
    }

    if (maxObserved == 0.0)
    {
        expected = 1;
        run = 0;
        return 0;
    }
    const double threshold = std::max(0.1, level / maxObserved);
    for (uint32_t k = 0; k < n; k += 2)
    {
        if (patternIntensities[k] >= 0.99995 * threshold)
        {
            ++expected;
        }
    }

    // Two-peak test: the two most intense isotope peaks clearly present and
    // spaced as the pattern says lower the demand to 2.
    if (expected > 2 && expected > run && iMax != iSecond && first <= last)
    {
        double intensityAtMax = 0.0;
        double massAtMax = 0.0;
        double intensityAtSecond = 0.0;
        double massAtSecond = 0.0;
        for (uint32_t j = first; j <= last; ++j)
        {
            if (std::fabs(patternMasses[iMax] - masses[j]) <= tolerance)
            {
                intensityAtMax = intensities[j];
                massAtMax = masses[j];
            }
            if (std::fabs(patternMasses[iSecond] - masses[j]) <= tolerance)
            {
                intensityAtSecond = intensities[j];
                massAtSecond = masses[j];
            }
        }
        if (intensityAtMax > 5.0 * level && intensityAtSecond > 5.0 * level &&
            std::fabs(std::fabs(massAtMax - massAtSecond) -
                      std::fabs(patternMasses[iSecond] - patternMasses[iMax])) < 0.5 * tolerance)
        {
            expected = 2;
        }
    }
    return 0;
}

uint64_t CPatternWorkspace::MinimumSeriesLength(double mass)
{
    constexpr double kShortest = 30.0;
    double v = 8.0 * (2.2787 * std::log(mass) - 11.142 + 0.00063716 * mass - 2.52365e-9 * mass * mass);
    if (!(v > kShortest))
    {
        v = kShortest;
    }
    // Beyond the range of the count the series is as long as it can be.
    constexpr double kLongest = 18446744073709549568.0;
    return v >= kLongest ? UINT64_MAX : static_cast<uint64_t>(v);
}

} // namespace KORU::QOR
