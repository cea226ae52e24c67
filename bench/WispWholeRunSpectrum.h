// The spectrum of the WISP finder's whole-run benchmark and of its OpenMS
// comparison: 200,000 points of the TOF axis from 800 m/z (to about 5,140
// m/z), 500 averagine clusters (isotope peaks from the isotope calculator,
// which the isotope tests check against IsoSpec) of charges 1 to 3 in turn
// up to 2,500 m/z, 2 and 3 above, Gaussian profiles at resolution 10,000,
// heights 10^3 to 10^4, over a baseline of 50 with noise of standard
// deviation 3. The molecules' neutral masses are those of ions at 810 +
// 8.6 k m/z; an averagine molecule's monoisotopic peak lies below that by
// its average less its monoisotopic mass over the charge, so neighbouring
// clusters of different charges may come within a few m/z and overlap. The
// spectrum is hard by design above about 2,500 m/z: the isotope spacing of
// charge 3 (0.33 m/z) falls below the peak width there (0.25 m/z at 2,500,
// 0.5 at 5,000), and the monoisotopic peak of the heavier molecules is a
// few per cent of the highest.
#pragma once

#include "tests/support/IsotopeProfileFixture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace KORU::BENCH
{

inline constexpr size_t kWholeRunPoints = 200000;
inline constexpr size_t kWholeRunClusters = 500;
// What counts as the right monoisotopic m/z of a record.
inline constexpr double kWholeRunMassTolerance = 0.01;

inline KORU::TEST::SIsotopeProfile MakeWholeRunSpectrum()
{
    constexpr double resolution = 10000.0;
    KORU::TEST::CFixtureRandom random(500);
    std::vector<KORU::TEST::SIsotopeProfilePattern> clusters;
    for (size_t k = 0; k < kWholeRunClusters; ++k)
    {
        const double mz = 810.0 + 8.6 * static_cast<double>(k);
        auto charge = static_cast<int32_t>(1 + k % 3);
        if (mz > 2500.0 && charge == 1)
        {
            charge = 2 + static_cast<int32_t>(k % 2);
        }
        const double neutral = charge * (mz - 1.00727646688);
        clusters.push_back(KORU::TEST::AveragineIsotopePattern({neutral, charge, std::pow(10.0, random.Uniform(3.0, 4.0))},
                                                               resolution));
    }
    return KORU::TEST::MakeIsotopeProfileOf(KORU::TEST::TofAxisFrom800(), kWholeRunPoints, std::move(clusters),
                                            resolution, 50.0, 3.0, 501);
}

// The share of the clusters of `spectrum` that one of the (m/z, charge)
// pairs reports at its monoisotopic m/z and charge.
template <class TRecords, class TMz, class TCharge>
double RightClusterShare(const KORU::TEST::SIsotopeProfile& spectrum, const TRecords& records, TMz mz,
                         TCharge charge)
{
    size_t right = 0;
    for (const auto& c : spectrum.patterns)
    {
        right += std::any_of(records.begin(), records.end(),
                             [&](const auto& r)
                             { return charge(r) == c.charge && std::fabs(mz(r) - c.monoMz) <= kWholeRunMassTolerance; })
                     ? size_t{1}
                     : size_t{0};
    }
    return static_cast<double>(right) / static_cast<double>(spectrum.patterns.size());
}

} // namespace KORU::BENCH
