/*
 * Turns peaks and fitted isotope patterns into result records. Peaks are first copied into
 * parallel columns, where one index stands for the same peak throughout. Low masses go from those
 * columns straight to single-peak records, chosen by intensity and signal-to-noise alone. Higher
 * masses arrive as clusters of column indices with one fitted amplitude per candidate; a candidate
 * has to escape crowding and explain enough of its peak, and then either has a residue-mass
 * partner or passes the thresholds. The low-mass step clears the result list while the fitted step
 * appends to it, so the low-mass step runs first.
 */
#include "toolbox/annotation/deisotoping/InternalResults.h"
#include "toolbox/annotation/deisotoping/PatternFit.h"
#include "toolbox/annotation/deisotoping/Wisp2MainPassSettings.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/peaks/results/BasePeakFinderResult.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace KORU::QOR::PatternFit
{

namespace
{

// The monoisotopic amino-acid residue masses, leucine and isoleucine as
// one. Proline is 97.052764.
constexpr double kResidueMasses[] = {57.021464,  71.037114,  87.032028,  97.052764,  99.068414,
                                     101.047678, 103.009184, 113.084064, 114.042927, 115.026943,
                                     128.058578, 128.094963, 129.042593, 131.040485, 137.058912,
                                     147.068414, 156.101111, 163.063329, 186.079313};
// Wider than the gap between some entries: a difference of 128.08 hits both 128.058578 and
// 128.094963, which does no harm since only a hit matters.
constexpr double kResidueTolerance = 0.3;
// Candidates closer than this to one another compete for crowding.
constexpr double kCrowdingDistance = 25.0;
// More stronger neighbours than this crowd a candidate out.
constexpr uint64_t kCrowdingCount = 4;
// The least share of its anchor peak a candidate must explain.
constexpr double kLeastPeakShare = 0.2;
// The floor of the misfit factor of a candidate with an amplitude.
constexpr double kLeastFitFactor = 0.75;

} // namespace

// Refills the columns with the peaks between the bounds, the lower one always included, and
// returns their number. From here on a peak is addressed by its position in the columns, not by
// its index in the peak list.
uint64_t CollectPeakColumns(const CBasePeakFinderResult& peaks, double lower, double upper, CPeakColumns& columns,
                            UpperBound upperBound)
{
    const uint32_t count = peaks.GetPeakCount();
    for (std::vector<double>* column :
         {&columns.mass, &columns.fwhm, &columns.intensity, &columns.area, &columns.signalToNoise})
    {
        column->clear();
        column->reserve(count);
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const double mass = peaks.GetMass(i);
        const bool belowUpper = upperBound == UpperBound::Inclusive ? mass <= upper : mass < upper;
        if (lower <= mass && belowUpper)
        {
            columns.mass.push_back(mass);
            columns.fwhm.push_back(peaks.GetFwhm(i));
            columns.intensity.push_back(peaks.GetAbsoluteIntensity(i));
            columns.area.push_back(peaks.GetArea(i));
            columns.signalToNoise.push_back(peaks.GetSignalToNoise(i));
        }
    }
    return columns.mass.size();
}

// A ratio of 1 gives sqrt(0.5), about 0.71; growing ratios approach 1.
double SignalToNoiseScore(double signalToNoise)
{
    // The arctangent maps s >= 0 onto [0, pi / 2); below that (and for NaN)
    // the root has no value, and a ratio of nothing scores nothing.
    if (!(signalToNoise > 0.0))
    {
        return 0.0;
    }
    return std::sqrt(std::atan(signalToNoise) / (std::numbers::pi / 2.0));
}

// Indices beyond the columns are skipped. The selection is taken as the verdict, so each record is
// marked accepted at once.
void AppendSinglePeakResults(std::vector<CInternalResults>& results, const std::vector<uint32_t>& selected,
                             const CPeakColumns& columns)
{
    results.reserve(results.size() + selected.size());
    for (uint32_t p : selected)
    {
        if (p >= columns.mass.size())
        {
            continue;
        }
        CInternalResults record(columns.mass[p], columns.intensity[p], columns.fwhm[p], columns.signalToNoise[p],
                                columns.area[p]);
        record.SetAccepted(true);
        record.SetGoodness(SignalToNoiseScore(columns.signalToNoise[p]));
        results.push_back(std::move(record));
    }
}

// Replaces the contents of results, so it has to run before fitted results are appended. Both
// limits are strict: a peak exactly at the minimum intensity or at the threshold is dropped.
void AddLowMassPeaks(const CBasePeakFinderResult& peaks, const CWisp2Parameter& parameter,
                     std::vector<CInternalResults>& results, double lower, double upper)
{
    results.clear();
    // The upper bound is where the fitted range begins: a peak there is
    // fitted, not also reported here.
    CPeakColumns columns;
    CollectPeakColumns(peaks, lower, upper, columns, UpperBound::Exclusive);
    double minimumIntensity = 0.0;
    double threshold = 0.0;
    parameter.GetMinimumIntensity(minimumIntensity);
    parameter.GetThreshSN(threshold);
    std::vector<uint32_t> selected;
    for (uint32_t p = 0; p < columns.mass.size(); ++p)
    {
        if (columns.intensity[p] > minimumIntensity && columns.signalToNoise[p] > threshold)
        {
            selected.push_back(p);
        }
    }
    AppendSinglePeakResults(results, selected, columns);
}

// The masses have to stay in ascending order for the binary search in MatchesResidueMass.
void FillResidueMassTable(std::vector<double>& table)
{
    table.assign(std::begin(kResidueMasses), std::end(kResidueMasses));
}

// Finds the first mass not below difference - tolerance and checks that it is not above difference
// + tolerance: 113.3 with 0.3 finds 113.084064, which is below 113.6.
bool MatchesResidueMass(const std::vector<double>& table, double difference, double tolerance)
{
    const auto t = std::lower_bound(table.begin(), table.end(), difference - tolerance);
    return t != table.end() && difference + tolerance >= *t;
}

bool HasResidueMassPartner(const std::vector<double>& table, double mass, double tolerance,
                           const std::vector<double>& references)
{
    for (double y : references)
    {
        if (MatchesResidueMass(table, std::fabs(y - mass), tolerance))
        {
            return true;
        }
    }
    return false;
}

void AppendFitResults(std::vector<CInternalResults>& results, const CPeakColumns& highMass, const Cluster& cluster,
                      const std::vector<tagFitCandidate>& candidates, const std::vector<double>& amplitudes,
                      const DenseVector& misfit, const CWisp2Parameter& parameter)
{
    // Candidate c belongs to cluster position c (one pattern, one charge).
    const size_t n = std::min({cluster.size(), candidates.size(), amplitudes.size(),
                               static_cast<size_t>(misfit.Count())});
    if (n == 0)
    {
        return;
    }
    std::vector<double> ref(n);
    // Only candidates with a pattern have a reference mass to pair with.
    std::vector<double> placedReferences;
    for (size_t c = 0; c < n; ++c)
    {
        ref[c] = candidates[c].referenceMass;
        if (IsPlaced(candidates[c]))
        {
            placedReferences.push_back(ref[c]);
        }
    }
    std::vector<double> table;
    FillResidueMassTable(table);
    std::vector<bool> ladder(n, false);
    std::vector<bool> crowded(n, false);
    for (size_t c = 0; c < n; ++c)
    {
        if (!IsPlaced(candidates[c]))
        {
            continue;
        }
        // The candidate's own mass is among the references, but its difference of 0 lies far below
        // the smallest residue mass and cannot match.
        ladder[c] = HasResidueMassPartner(table, ref[c], kResidueTolerance, placedReferences);
        uint64_t stronger = 0;
        uint64_t weaker = 0;
        for (size_t j = 0; j < n; ++j)
        {
            if (j == c || !IsPlaced(candidates[j]) || !(std::fabs(ref[j] - ref[c]) < kCrowdingDistance))
            {
                continue;
            }
            stronger += amplitudes[j] > amplitudes[c] ? 1u : 0u;
            weaker += amplitudes[c] > amplitudes[j] ? 1u : 0u;
        }
        // Equal amplitudes count on neither side. Six stronger and six weaker neighbours leave a
        // candidate in; six stronger and five weaker crowd it out.
        crowded[c] = stronger > kCrowdingCount && weaker < stronger;
    }

    double threshold = 3.0;
    double minimumIntensity = 0.0;
    double relativeThreshold = 0.0;
    double minimumQuality = 0.0;
    parameter.GetThreshSN(threshold);
    parameter.GetMinimumIntensity(minimumIntensity);
    parameter.GetRelativeThresholdBasePeak(relativeThreshold);
    WISP2::GetMinPatternQuality(parameter, minimumQuality);
    double largest = amplitudes[0];
    for (size_t c = 1; c < n; ++c)
    {
        largest = std::max(largest, amplitudes[c]);
    }
    // The relative threshold is a percentage of the largest amplitude in this cluster: 2 with an
    // amplitude of 1000 raises the minimum to at least 20.
    minimumIntensity = std::max(minimumIntensity, largest * 0.01 * relativeThreshold);

    for (size_t c = 0; c < n; ++c)
    {
        const uint64_t p = cluster[c];
        if (!IsPlaced(candidates[c]) || crowded[c] || p >= highMass.mass.size())
        {
            continue;
        }
        const double peakIntensity = highMass.intensity[static_cast<size_t>(p)];
        // Nothing to measure the share against: no ratio, no result.
        if (peakIntensity == 0.0 || std::isnan(peakIntensity))
        {
            continue;
        }
        const double amplitude = amplitudes[c];
        // The candidate is credited with its share of the anchor peak: amplitude 50 of 200 gives
        // ratio 0.25, so a signal-to-noise of 12 counts as 3.
        const double ratio = amplitude / peakIntensity;
        const double fittedSignalToNoise = ratio * highMass.signalToNoise[static_cast<size_t>(p)];
        const double fit = 1.0 - misfit[c];
        // The factor enters the score squared, so at the floor 0.75 * 0.75 = 0.5625 of the score
        // remains. A NaN fit also falls to the floor.
        const double factor = amplitude > 0.0 ? (fit > kLeastFitFactor ? fit : kLeastFitFactor) : 0.0;
        const double score = SignalToNoiseScore(fittedSignalToNoise) * factor * factor;
        // Written negated so that a NaN ratio fails too. It binds candidates with a residue-mass
        // partner as well; they are spared only the thresholds that follow.
        if (!(ratio > kLeastPeakShare))
        {
            continue;
        }
        const bool accepted = ladder[c] || (amplitude >= minimumIntensity &&
                                            fittedSignalToNoise >= threshold && score >= minimumQuality);
        if (!accepted)
        {
            continue;
        }
        // The mass is the pattern's reference mass, the width is the peak's own, and the area is
        // scaled by the same share as the signal-to-noise.
        CInternalResults record(ref[c], amplitude, highMass.fwhm[static_cast<size_t>(p)], fittedSignalToNoise,
                                highMass.area[static_cast<size_t>(p)] * amplitude / peakIntensity);
        CIsotopePatternAttributes pattern;
        pattern.SetMasses(candidates[c].patternMasses);
        std::vector<double> intensities = candidates[c].patternIntensities;
        for (double& value : intensities)
        {
            value *= amplitude;
        }
        pattern.SetIntensities(intensities);
        record.SetPattern(pattern);
        record.SetGoodness(score);
        record.SetAccepted(true);
        results.push_back(std::move(record));
    }
}

} // namespace KORU::QOR::PatternFit
