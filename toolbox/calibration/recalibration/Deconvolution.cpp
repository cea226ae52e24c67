// The deconvolution calibration's driver: grouping by neutral mass into
// charge-state patterns and the passes of fits.
#include "toolbox/calibration/recalibration/Deconvolution.h"
#include "toolbox/peaks/results/WispResult.h"

#include <algorithm>

namespace KORU::QOR
{

using namespace DECONVOLUTION;

namespace
{

// A gap between neighbouring neutral masses never tolerated, whatever the
// tolerances; the scale-and-shift cycles of mode 2; the tolerances of the
// passes after the first.
constexpr double kLargestGap = 0.5;
constexpr int kScaleCycles = 10;
constexpr double kLaterTolerance = 0.25;

} // namespace

// The map must match the result's current masses. Patterns are rebuilt from nothing on each call,
// so those of an earlier pass are discarded.
uint32_t CDeconvolution::RunPass(CWispResult& result, const NeutralMassMap& map, CCalibrator& calibrator,
                                 uint32_t mode, double carrier, bool positive, double w1, double w2,
                                 double& massSpread, double& relativeSpread) const
{
    result.SetPatternRecords({});
    std::vector<tagWispPatternRecord>& patterns = result.GetPatternRecords();
    std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    std::vector<uint32_t> group;
    const auto close = [&patterns, &group]
    {
        tagWispPatternRecord pattern;
        pattern.SetPeakPositions(group);
        patterns.push_back(std::move(pattern));
        group.clear();
    };
    double previous = map.empty() ? 0.0 : map.begin()->first;
    for (const auto& [mass, index] : map)
    {
        // The larger tolerance counts, capped at 0.5. After 10000, with w1 0.05 and w2 10, the ppm
        // part is about 0.1, so 10000.08 joins the group and 10000.2 opens a new one. The gap is
        // measured from the neighbour, so a chain may span more than the tolerance.
        const double limit = std::min(std::max(previous + w2 * 1e-6 * mass, previous + w1), previous + kLargestGap);
        if (mass > limit)
        {
            close();
        }
        group.push_back(index);
        previous = mass;
        if (index < records.size())
        {
            // The open group is not yet in patterns, so the present size is the index it gets when
            // closed.
            records[index].m_nExtra6 = static_cast<uint32_t>(patterns.size());
            records[index].m_bHasExtra6 = true;
        }
    }
    if (!group.empty())
    {
        close();
    }

    uint32_t code = kDone;
    double quality = 0.0;
    // This first fit also sets the quality the scale cycles are measured against.
    if (mode != 0 && (code = FitShift(result, calibrator, quality, carrier, positive)) != kDone)
    {
        return code;
    }
    for (int cycle = 0; mode == 2 && cycle < kScaleCycles; ++cycle)
    {
        // A cycle that ends worse is undone.
        const CCalibrator calibratorBefore(calibrator);
        const std::vector<tagWispFinderResult> recordsBefore = result.GetWispPeaks();
        double fitValue = 0.0;
        double meanDeviation = 0.0;
        code = FitScale(result, map, calibrator, fitValue, meanDeviation, carrier, positive, w1, w2);
        // Ends the cycles but not the pass: the patterns are still split and evaluated, and code 6
        // is then returned.
        if (code == kTooFewResiduePairs)
        {
            break;
        }
        if (code != kDone)
        {
            return code;
        }
        double next = 0.0;
        const uint32_t shift = FitShift(result, calibrator, next, carrier, positive);
        if (shift != kDone)
        {
            return shift;
        }
        // Smaller is better: 0.012 after 0.010 restores calibrator and records together, since the
        // masses must match the calibrator. An equal value is kept.
        if (next > quality)
        {
            calibrator = calibratorBefore;
            result.GetWispPeaks() = recordsBefore;
            break;
        }
        quality = next;
    }
    // Splitting comes first so that the statistics cover the patterns as they finally stand.
    SplitMixedChargePatterns(result);
    EvaluatePatterns(result, carrier, positive, massSpread, relativeSpread);
    return code;
}

uint32_t CDeconvolution::Calibrate(CWispResult& result, CCalibrator& calibrator, uint32_t mode, double carrier,
                                   bool positive, double w1, double w2) const
{
    NeutralMassMap map;
    BuildNeutralMassMap(result, map, carrier, positive);
    if (map.empty())
    {
        return kDone;
    }
    double massSpread = 0.0;
    double relativeSpread = 0.0;
    uint32_t code = RunPass(result, map, calibrator, mode, carrier, positive, w1, w2, massSpread, relativeSpread);
    if (code != kDone)
    {
        return code;
    }
    if (mode != 0)
    {
        // The tolerances shrink once, for instance w1 from 0.02 to 0.005, and stay so for the
        // isotope pass as well. Mode 0 keeps the caller's values.
        w1 *= kLaterTolerance;
        w2 *= kLaterTolerance;
        // The fits have moved the peak masses, so the old map no longer fits the records.
        BuildNeutralMassMap(result, map, carrier, positive);
        if (!map.empty() && (code = RunPass(result, map, calibrator, mode, carrier, positive, w1, w2, massSpread,
                                            relativeSpread)) != kDone)
        {
            return code;
        }
    }
    bool changed = false;
    CorrectIsotopeOffsets(result, changed);
    // Corrected peaks can belong to other groups, so the map and the patterns are built anew.
    if (changed)
    {
        BuildNeutralMassMap(result, map, carrier, positive);
        if (map.empty())
        {
            return kDone;
        }
        if ((code = RunPass(result, map, calibrator, mode, carrier, positive, w1, w2, massSpread, relativeSpread)) !=
            kDone)
        {
            return code;
        }
    }
    // Reached only when every pass that ran returned 0; a pass ending with code 6 returns before
    // the deconvoluted peaks are built.
    BuildDeconvolutedPeaks(result, carrier, positive);
    return kDone;
}

} // namespace KORU::QOR
