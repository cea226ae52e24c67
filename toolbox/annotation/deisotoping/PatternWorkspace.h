// The work record of the deisotoping: four growable work arrays and the
// isotope spacing the isotope chains, series and patterns use. It carries
// no result from one use to the next.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CPatternWorkspace
{
public:
    // The two isotope spacings of the deisotoping, deliberately distinct:
    // the chains, series, patterns and the pattern fit's suppression use
    // the first; the charge grid, the expected peak count and the
    // resolvable charge the second.
    static constexpr double kIsotopeSpacing = 1.00235;
    static constexpr double kChargeGridSpacing = 1.0023;

    // The least length of a building-block isotope series at mass M: 8.0 x
    // (2.2787 ln M - 11.142 + 0.00063716 M - 2.52365e-9 M^2), at least
    // 30.0 (also for NaN), truncated toward zero.
    static uint64_t MinimumSeriesLength(double mass);

    std::vector<double> m_vWork1;
    std::vector<double> m_vWork2;
    std::vector<double> m_vWork3;
    std::vector<double> m_vWork4;
    double m_dIsotopeSpacing = kIsotopeSpacing;
};

} // namespace KORU::QOR
