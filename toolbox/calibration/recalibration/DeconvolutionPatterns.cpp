// The deconvolution calibration's neutral masses and pattern statistics,
// the isotope-offset correction and the deconvoluted peak lists.
#include "toolbox/calibration/recalibration/Deconvolution.h"
#include "toolbox/numerics/StatisticsHelper.h"
#include "toolbox/peaks/results/WispResult.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace KORU::QOR
{

using namespace DECONVOLUTION;

namespace
{

// Takes the magnitude in 64 bits, because the absolute value of the smallest 32-bit integer does
// not fit in 32 bits. The sign is lost here; polarity enters the mass formulas through the
// `positive` flag instead.
uint32_t Charge(const tagWispFinderResult& r) { return static_cast<uint32_t>(std::abs(static_cast<int64_t>(r.m_nCharge))); }

// A multi-member pattern has its member list set with at least two entries.
bool IsMultiMember(const tagWispPatternRecord& pattern)
{
    return pattern.m_bHasPeakPositions && pattern.m_vPeakPositions.size() >= 2;
}

// The index and its flag are set together, so that a reader testing the flag finds a matching
// index.
void SetPatternIndex(tagWispFinderResult& record, uint32_t pattern)
{
    record.m_nExtra6 = pattern;
    record.m_bHasExtra6 = true;
}

} // namespace

// Multiplies m/z by the charge and takes off (positive) or adds (negative) one carrier per charge.
// At charge 2, m/z 500.5 and carrier 1.007, positive mode gives 1001 - 2.014 = 998.986. Without a
// mass or a charge it returns false and leaves `mass` untouched, so callers set a start value
// first.
bool NeutralMassOf(const tagWispFinderResult& record, double carrier, bool positive, double& mass)
{
    if (!record.m_bHasMass || !record.m_bHasCharge)
    {
        return false;
    }
    const double z = static_cast<double>(Charge(record));
    mass = positive ? z * record.m_dMass - z * carrier : z * record.m_dMass + z * carrier;
    return true;
}

// The ion with a single carrier, whatever the charges of the peaks behind the neutral mass: 1000
// becomes 1001.007 in positive mode with carrier 1.007.
double IonMassOf(double neutralMass, double carrier, bool positive)
{
    return positive ? neutralMass + carrier : neutralMass - carrier;
}

// Maps each neutral mass to the position of its record. Records without mass or charge are left
// out, so the map can be smaller than the list. The positions hold only while the record list
// keeps its order, and the masses only while the records are not moved.
void CDeconvolution::BuildNeutralMassMap(const CWispResult& result, NeutralMassMap& map, double carrier,
                                         bool positive) const
{
    map.clear();
    const auto& records = result.GetWispPeaks();
    for (size_t i = 0; i < records.size(); ++i)
    {
        double mass = 0.0;
        if (NeutralMassOf(records[i], carrier, positive, mass))
        {
            // Equal keys keep their insertion order.
            map.emplace_hint(map.end(), mass, static_cast<uint32_t>(i));
        }
    }
}

// Sets each pattern's sums and masses, then pools the deviations of the multi-member patterns into
// two root mean squares weighted by summed intensity. Deviations of 0.1 and 0.3 with intensities
// 100 and 300 give sqrt((1 + 27) / 400), about 0.265. CDeCALFunctor returns `massSpread` as its
// objective, so a change here also moves the shift fit.
void CDeconvolution::EvaluatePatterns(CWispResult& result, const double& carrier, bool positive,
                                      double& massSpread, double& relativeSpread) const
{
    massSpread = 0.0;
    relativeSpread = 0.0;
    double total = 0.0;
    const auto& records = result.GetWispPeaks();
    std::vector<double> intensities;
    std::vector<double> masses;
    intensities.reserve(100);
    masses.reserve(100);
    const CStatisticsHelper statistics;
    for (tagWispPatternRecord& pattern : result.GetPatternRecords())
    {
        // One peak has no spread, so such a pattern gets deviation 0 and stays out of the pooled
        // figures; otherwise lone peaks with high intensity would pull both spreads towards 0.
        if (!IsMultiMember(pattern))
        {
            pattern.SetDeviation(0.0);
            pattern.SetDeviationPpm(0.0);
            // MovePatternPeaks can empty a member list, so `front()` must not be reached before
            // this test.
            if (pattern.m_vPeakPositions.empty() || pattern.m_vPeakPositions.front() >= records.size())
            {
                continue;
            }
            const tagWispFinderResult& record = records[pattern.m_vPeakPositions.front()];
            pattern.SetSummedIntensity(record.m_dAbsIntensity);
            pattern.SetSummedArea(record.m_bHasArea ? record.m_dArea : 0.0);
            double neutral = 0.0;
            if (NeutralMassOf(record, carrier, positive, neutral))
            {
                pattern.SetNeutralMass(neutral);
                pattern.SetIonMass(IonMassOf(neutral, carrier, positive));
            }
            continue;
        }
        intensities.clear();
        masses.clear();
        double intensitySum = 0.0;
        double areaSum = 0.0;
        for (uint32_t index : pattern.m_vPeakPositions)
        {
            double neutral = 0.0;
            // The range test has to come first, as it guards the access to the record. Members
            // that fail either test are missing from both vectors, which keeps masses and
            // intensities paired by position.
            if (index < records.size() && NeutralMassOf(records[index], carrier, positive, neutral))
            {
                const tagWispFinderResult& record = records[index];
                intensities.push_back(record.m_dAbsIntensity);
                masses.push_back(neutral);
                intensitySum += record.m_dAbsIntensity;
                areaSum += record.m_bHasArea ? record.m_dArea : 0.0;
            }
        }
        pattern.SetSummedIntensity(intensitySum);
        pattern.SetSummedArea(areaSum);
        double mean = 0.0;
        double variance = 0.0;
        const bool done = statistics.WeightedMeanAndVariance(masses, intensities, mean, variance);
        // A mean that is not finite is not stored; the pattern then keeps the masses it had.
        if (std::isfinite(mean))
        {
            pattern.SetNeutralMass(mean);
            pattern.SetIonMass(IonMassOf(mean, carrier, positive));
        }
        // Weights (the intensities) that sum to 0 or a mean that is no
        // positive mass give no deviation, and the pattern adds nothing to
        // the figures. The variance, a difference of two sums, can come out
        // a hair below 0 for equal masses: it is clamped before the root.
        if (!done || intensitySum == 0.0 || !(mean > 0.0))
        {
            continue;
        }
        const double deviation = std::sqrt(std::max(variance, 0.0));
        // Relative to the pattern's own mean: a deviation of 0.01 at mass 2000 is 5 ppm.
        const double ppm = deviation * 1e6 / mean;
        pattern.SetDeviation(deviation);
        pattern.SetDeviationPpm(ppm);
        massSpread += deviation * deviation * intensitySum;
        relativeSpread += ppm * ppm * intensitySum;
        total += intensitySum;
    }
    // If no pattern contributed, both figures stay 0 and the division by 0 is avoided.
    if (total != 0.0)
    {
        massSpread = std::sqrt(massSpread / total);
        relativeSpread = std::sqrt(relativeSpread / total);
    }
}

// A pattern stays whole only if no two members share a charge and all their indexes are in range.
// Charges 1, 2, 2 leave two distinct values for three members, so the pattern becomes three
// patterns of one member each; charges 1, 2, 3 stay together. The test compares signed charges.
void CDeconvolution::SplitMixedChargePatterns(CWispResult& result) const
{
    std::vector<tagWispPatternRecord>& patterns = result.GetPatternRecords();
    std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    // The count is taken before the loop, so the single-member patterns appended below are not
    // visited.
    const size_t count = patterns.size();
    for (size_t k = 0; k < count; ++k)
    {
        // A copy, not a reference: the pattern's own list is replaced below, and appending
        // patterns can reallocate the vector that holds it.
        const std::vector<uint32_t> members =
            patterns[k].m_bHasPeakPositions ? patterns[k].m_vPeakPositions : std::vector<uint32_t>();
        std::vector<int32_t> charges;
        for (uint32_t index : members)
        {
            if (index < records.size())
            {
                charges.push_back(records[index].m_nCharge);
            }
        }
        std::sort(charges.begin(), charges.end());
        charges.erase(std::unique(charges.begin(), charges.end()), charges.end());
        if (charges.size() == members.size())
        {
            continue;
        }
        // The first member keeps the old pattern and its position, so its record needs no new
        // pattern index. An empty list never gets here, since 0 distinct charges equal 0 members.
        patterns[k].SetPeakPositions({members.front()});
        for (size_t m = 1; m < members.size(); ++m)
        {
            tagWispPatternRecord single;
            single.SetPeakPositions({members[m]});
            if (members[m] < records.size())
            {
                // The size before the append is the position the new pattern will take, so this
                // must come before `push_back`.
                SetPatternIndex(records[members[m]], static_cast<uint32_t>(patterns.size()));
            }
            patterns.push_back(single);
        }
    }
}

// Compares every pair of patterns and, where the neutral masses lie one or two isotope spacings
// apart, moves peaks of the smaller pattern towards the larger. The masses compared are those
// stored by EvaluatePatterns; the moves change the records and member lists but not these masses,
// so they must be evaluated again before the figures match the moved peaks.
void CDeconvolution::CorrectIsotopeOffsets(CWispResult& result, bool& changed) const
{
    changed = false;
    const std::vector<tagWispPatternRecord>& patterns = result.GetPatternRecords();
    const size_t n = patterns.size();
    if (n < 2)
    {
        return;
    }
    const double one = kIsotopeSpacing;
    const double two = 2.0 * kIsotopeSpacing;
    for (size_t i = 0; i + 1 < n; ++i)
    {
        for (size_t j = i + 1; j < n; ++j)
        {
            double mi = 0.0;
            double mj = 0.0;
            // One missing neutral mass ends the whole correction, not just this pair. Moves
            // already made stay, and `changed` reports them.
            if (!result.GetPatternRecords()[i].GetNeutralMass(mi) || !result.GetPatternRecords()[j].GetNeutralMass(mj))
            {
                return;
            }
            const double d = std::fabs(mi - mj);
            // Each window is 0.2 wide on both sides. The window at two spacings counts only when
            // pattern i is heavier than 6000.
            const bool offset = (one - 0.2 < d && d < one + 0.2) || (two - 0.2 < d && d < two + 0.2 && mi > 6000.0);
            if (!offset)
            {
                continue;
            }
            // Member counts are read afresh for each pair, because an earlier move may have
            // shortened a list.
            const auto members = [&result](size_t p)
            {
                const tagWispPatternRecord& pattern = result.GetPatternRecords()[p];
                return pattern.m_bHasPeakPositions ? pattern.m_vPeakPositions.size() : size_t{0};
            };
            const size_t ni = members(i);
            const size_t nj = members(j);
            const double factor = d > 1.5 ? 2.0 : 1.0;
            // The larger pattern is trusted only with at least twice the members: 4 against 2
            // moves the smaller one, 3 against 2 moves neither. The shift is positive when the
            // larger pattern is the heavier one, which raises the other towards it.
            if (ni >= 2 * nj)
            {
                MovePatternPeaks(result, changed, static_cast<uint32_t>(i), static_cast<uint32_t>(j),
                                 (mi > mj ? one : -one) * factor);
            }
            else if (nj >= 2 * ni)
            {
                MovePatternPeaks(result, changed, static_cast<uint32_t>(j), static_cast<uint32_t>(i),
                                 (mj > mi ? one : -one) * factor);
            }
        }
    }
}

// Shifts the peaks of `correct` whose charge does not occur in `keep` and takes them off the list
// of `correct`. Peaks with a charge that `keep` already has stay as they are. The list of `keep`
// is only read.
void CDeconvolution::MovePatternPeaks(CWispResult& result, bool& changed, uint32_t keep, uint32_t correct,
                                      double shift) const
{
    std::vector<tagWispPatternRecord>& patterns = result.GetPatternRecords();
    std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    if (keep >= patterns.size() || correct >= patterns.size())
    {
        return;
    }
    std::vector<int32_t> kept;
    for (uint32_t index : patterns[keep].m_vPeakPositions)
    {
        if (index < records.size())
        {
            kept.push_back(records[index].m_nCharge);
        }
    }
    std::vector<uint32_t>& members = patterns[correct].m_vPeakPositions;
    std::vector<uint32_t> staying;
    for (uint32_t index : members)
    {
        // A member without charge cannot move: its m/z step would be
        // infinite. It stays in its pattern.
        if (index >= records.size() || records[index].m_nCharge == 0 ||
            std::find(kept.begin(), kept.end(), records[index].m_nCharge) != kept.end())
        {
            staying.push_back(index);
            continue;
        }
        changed = true;
        // `shift` is a neutral mass, so its m/z step is divided by the charge: a shift of 1.0 at
        // charge 2 adds 0.5 to m/z, and multiplying by the charge gives 1.0 again.
        records[index].m_dMass += shift / static_cast<double>(Charge(records[index]));
    }
    // The list may now be empty while its flag stays set, so users of the list must test its size
    // as well.
    members = staying;
}

void CDeconvolution::BuildDeconvolutedPeaks(CWispResult& result, double carrier, bool positive) const
{
    const std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    // The isotope peaks of a record on the neutral-mass axis, as far as
    // both of its lists reach.
    const auto isotopes = [&records, carrier, positive](uint32_t index, auto visit)
    {
        if (index >= records.size())
        {
            return;
        }
        const tagWispFinderResult& record = records[index];
        const size_t count = std::min(record.m_vMassExtra2.size(), record.m_vIntensityExtra3.size());
        const double z = static_cast<double>(Charge(record));
        for (size_t k = 0; k < count; ++k)
        {
            const double mz = record.m_vMassExtra2[k];
            visit(positive ? z * mz - z * carrier : z * mz + z * carrier, record.m_vIntensityExtra3[k]);
        }
    };
    for (tagWispPatternRecord& pattern : result.GetPatternRecords())
    {
        if (!pattern.m_bHasPeakPositions)
        {
            continue;
        }
        tagWispPatternRecord::MassIntensityPairs pairs;
        // The peaks of a lone member are taken over one by one, in the record's order, with no
        // binning.
        if (pattern.m_vPeakPositions.size() == 1)
        {
            isotopes(pattern.m_vPeakPositions.front(),
                     [&pairs](double mass, double intensity) { pairs.emplace_back(mass, intensity); });
        }
        else
        {
            // Unit-mass bins, keyed by the rounded neutral mass; only the
            // bins that receive a peak exist, so a wide span costs nothing.
            std::map<double, std::pair<double, double>> bins;
            for (uint32_t index : pattern.m_vPeakPositions)
            {
                isotopes(index,
                         [&bins](double mass, double intensity)
                         {
                             // A mass that is no number has no bin, and as a
                             // key it would break the order of the bins.
                             if (!std::isfinite(mass))
                             {
                                 return;
                             }
                             // Bin n takes masses from n - 0.5 up to but not including n + 0.5. A
                             // new bin starts at zero. Masses 1000.9 and 1001.3 with intensities
                             // 300 and 100 share bin 1001 and come out as one peak at 400400 / 400
                             // = 1001.0 with intensity 400.
                             auto& bin = bins[std::trunc(mass + 0.5)];
                             bin.first += intensity;
                             bin.second += intensity * mass;
                         });
            }
            for (const auto& [key, bin] : bins)
            {
                // A bin without positive intensity has no centroid, and a sum of 0 would divide by
                // 0.
                if (bin.first > 0.0)
                {
                    pairs.emplace_back(bin.second / bin.first, bin.first);
                }
            }
        }
        pattern.SetDeconvolutedPeaks(std::move(pairs));
    }
}

} // namespace KORU::QOR
