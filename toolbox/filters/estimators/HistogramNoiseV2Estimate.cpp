// The version-2 estimate as a whole: the residual pre-pass, the baseline
// removal, the segment analysis and the corrections of the levels.
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/filters/estimators/HistogramNoiseV2.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/numerics/RunningMinMax.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// Turns a curve into a noise level per segment, their mean and a function through them. The
// optional residual pass always reads the raw y, and the segment analysis reads either y or its
// baseline-free copy. Positions and levels stay paired by index while the corrections rewrite the
// levels in place, so their order matters: each one works on what the one before left. The scalar
// level is taken last, after the floor ramp.
constexpr uint32_t kSavitzkyGolaySmoothing = 1;
// The status of a refused opening.
constexpr uint32_t kOpeningRefused = 1900;
// Width of the opening that removes the baseline.
constexpr int32_t kBaselineWidth = 251;
// The preset mode that analyses only x above kLowMassStart.
constexpr int32_t kLowMassPreset = 3;
constexpr double kLowMassStart = 20.0;
// The first position above this bound ends the stretch that RaiseLowMassLevels may lift, and the
// level there is its default reference.
constexpr double kLowMassEnd = 200.0;

// y smoothed by a Savitzky-Golay filter of half-width 2, one pass.
uint32_t SmoothForResidual(const std::vector<double>& y, std::vector<double>& smoothed)
{
    CSavitskyGolayParameter parameter;
    parameter.SetWidth(2);
    parameter.SetCycles(1);
    uint32_t status = 1;
    CFilter filter(kSavitzkyGolaySmoothing, parameter, &status);
    // The filter reports a failed construction through status, so it is checked before the filter
    // is used.
    if (status != 1)
    {
        return status;
    }
    // The filter works in place, so it gets a copy and y stays available for the subtraction.
    smoothed = y;
    filter.Filter(nullptr, &smoothed, &status);
    return status;
}

} // namespace

uint32_t CHistogramNoiseV2::Estimate(const std::vector<double>& x, const std::vector<double>& y, double start,
                                     double end, bool logarithmic, bool usePeakHeights, uint64_t maxSegments,
                                     double floor, const std::vector<double>& floorRamp, double& level,
                                     CFunction& function, uint32_t quantileMode, bool removeBaseline,
                                     bool residualCorrection, bool unimodal, bool dropIsotopeNeighbours,
                                     bool flatten, int32_t presetMode) const
{
    // A longer x is accepted, since the points are counted by the shorter of the two; a shorter
    // one would leave y values without a position.
    if (x.size() < y.size())
    {
        return kNoiseSegmentsFailed;
    }
    RegisterNoiseEstimatorServices();
    const bool quantile = quantileMode == 1;
    const uint64_t smallDivisor = quantile ? 250 : 50;
    const uint64_t largeDivisor = quantile ? 350 : 150;
    // Raising start here, before both passes, makes the residual levels and the segment levels
    // cover the same range.
    if (presetMode == kLowMassPreset && start < kLowMassStart)
    {
        start = kLowMassStart;
    }

    // Quantile mode overrides the caller's residualCorrection, which is why the residual pass can
    // use the fixed divisors 50 and 150.
    const bool residualPass = !quantile && residualCorrection;
    double residualMean = 0.0;
    CFunction residualFunction;
    if (residualPass)
    {
        std::vector<double> smoothed;
        uint32_t status = SmoothForResidual(y, smoothed);
        if (status != 1)
        {
            return status;
        }
        std::vector<double> residual(y.size());
        for (size_t i = 0; i < y.size(); ++i)
        {
            residual[i] = y[i] - smoothed[i];
        }
        std::vector<double> residualPositions;
        std::vector<double> residualLevels;
        ResidualSegmentLevels(x, residual, start, end, maxSegments, residualPositions, residualLevels, 50, 150);
        residualMean = MeanNoiseLevel(residualLevels);
        status = BuildNoiseFunction(kNoiseFunctionAkimaNoUndershoot, residualPositions, residualLevels, floor,
                                    residualFunction);
        if (status != 1)
        {
            return status;
        }
    }

    std::vector<double> copy;
    if (removeBaseline)
    {
        copy = y;
        // With 251 points or fewer the opening is skipped and the copy stays equal to y.
        if (y.size() > static_cast<size_t>(kBaselineWidth))
        {
            const uint32_t status = RemoveBaseline(y, copy, kBaselineWidth);
            if (status != 1)
            {
                return status;
            }
        }
    }
    // Binds to one of the two vectors without copying; the chosen one has to live until the
    // analysis is done.
    const std::vector<double>& analysed = removeBaseline ? copy : y;

    std::vector<double> positions;
    std::vector<double> levels;
    // The status is kept rather than returned at once, so that after a single-node fall-back the
    // corrections still run and level is still written.
    const uint32_t segmentStatus =
        EstimateSegmentLevels(x, analysed, start, end, quantile, logarithmic, usePeakHeights, dropIsotopeNeighbours,
                              maxSegments, floor, positions, levels, smallDivisor, largeDivisor);
    if (!quantile)
    {
        SmoothLevelOutliers(levels);
        if (presetMode == kLowMassPreset)
        {
            RaiseLowMassLevels(positions, levels);
        }
    }
    const double mean = MeanNoiseLevel(levels);

    // A zero mean would make the ratio below a division by zero, so the comparison is left out
    // then.
    if (residualPass && residualMean != 0.0)
    {
        const double ratio = mean / residualMean;
        for (size_t i = 0; i < levels.size(); ++i)
        {
            const double r = residualFunction.GetValue(positions[i], 0);
            if (r > 0.0)
            {
                // Keeps each level between a quarter of ratio times r and the full product, but
                // lifts it at most fourfold. With mean 10 and residualMean 2 the ratio is 5; at r
                // = 2 a level of 14 is cut to 10, a level of 2 rises to 2.5, and a level of 0.5
                // only to 2.
                const double q = levels[i] / r;
                if (q > ratio)
                {
                    levels[i] = r * ratio;
                }
                else if (q < 0.25 * ratio)
                {
                    levels[i] = std::min(0.25 * ratio * r, 4.0 * levels[i]);
                }
            }
        }
    }

    if (!quantile && unimodal)
    {
        UnimodalEnvelope(levels);
    }

    if (flatten && !levels.empty())
    {
        const double smallest = *std::min_element(levels.begin(), levels.end());
        std::fill(levels.begin(), levels.end(), smallest);
    }

    ApplyNoiseFloorRamp(floorRamp, positions, levels);
    level = MeanNoiseLevel(levels);
    if (segmentStatus != 1)
    {
        return segmentStatus;
    }
    return BuildNoiseFunction(kNoiseFunctionAkimaNoUndershoot, positions, levels, floor, function);
}

// Expects copy to hold the values of y on entry: the opening overwrites it in place, and the loop
// then replaces each opened value by its distance from y.
uint32_t CHistogramNoiseV2::RemoveBaseline(const std::vector<double>& y, std::vector<double>& copy, int32_t width)
{
    if (copy.size() > static_cast<size_t>(INT32_MAX))
    {
        return kOpeningRefused;
    }
    if (RunningOpening(copy.data(), static_cast<int32_t>(copy.size()), width) != 0)
    {
        return kOpeningRefused;
    }
    const size_t count = std::min(y.size(), copy.size());
    for (size_t i = 0; i < count; ++i)
    {
        copy[i] = y[i] - copy[i];
    }
    return 1;
}

uint32_t CHistogramNoiseV2::ResidualSegmentLevels(const std::vector<double>& x, const std::vector<double>& residual,
                                                  double start, double end, uint64_t maxSegments,
                                                  std::vector<double>& positions, std::vector<double>& levels,
                                                  uint64_t smallDivisor, uint64_t largeDivisor)
{
    // The points are those of the residual; x is read at their indices.
    const uint64_t n = std::min(x.size(), residual.size());
    const uint64_t s = NoiseSegmentCount(n, maxSegments, smallDivisor, largeDivisor);
    positions.assign(s, 0.0);
    levels.assign(s, 0.0);
    double segmentStart = start;
    uint64_t first = 0;
    for (uint64_t k = 0; k < s; ++k)
    {
        // Integer division spreads the remainder: 10 points in 3 segments give the bounds 3, 6 and
        // 10, and the last segment always ends at n.
        const uint64_t bound = k + 1 < s ? (k + 1) * n / s : n;
        // With fewer than two points per segment (only through divisors the
        // estimators never pass) the point after the bound is the last one.
        const double segmentEnd = k + 1 < s ? (x[bound] + x[std::min(bound + 1, n - 1)]) / 2.0 : end;
        positions[k] = (segmentStart + segmentEnd) / 2.0;
        segmentStart = segmentEnd;
        double sum = 0.0;
        for (uint64_t i = first; i < bound; ++i)
        {
            sum += residual[i] * residual[i];
        }
        // The square root of the mean square, with no mean subtracted first; a segment without
        // points gets 0 instead of a division by zero.
        levels[k] = bound > first ? std::sqrt(sum / static_cast<double>(bound - first)) : 0.0;
        first = bound;
    }
    return 1;
}

// Walks outward from the peak on each side with a running minimum. The levels 3, 1, 5, 2, 4 become
// 1, 1, 5, 2, 2.
void CHistogramNoiseV2::UnimodalEnvelope(std::vector<double>& levels)
{
    if (levels.empty())
    {
        return;
    }
    const size_t k = static_cast<size_t>(std::max_element(levels.begin(), levels.end()) - levels.begin());
    double running = levels[k];
    for (size_t i = k; i-- > 0;)
    {
        running = std::min(running, levels[i]);
        levels[i] = running;
    }
    running = levels[k];
    for (size_t i = k + 1; i < levels.size(); ++i)
    {
        running = std::min(running, levels[i]);
        levels[i] = running;
    }
}

// Works in place, so a repaired level already counts as a neighbour for the next one. Dips go
// first: 10, 2, 12 becomes 10, 11, 12, since 3 * 2 is below both sides. The first and last levels
// lack a second neighbour and are not touched by these two loops.
void CHistogramNoiseV2::SmoothLevelOutliers(std::vector<double>& levels)
{
    std::vector<double>& v = levels;
    const size_t n = v.size();
    if (n <= 2)
    {
        return;
    }
    for (size_t i = 1; i + 1 < n; ++i)
    {
        if (3.0 * v[i] < v[i - 1] && 3.0 * v[i] < v[i + 1])
        {
            v[i] = (v[i - 1] + v[i + 1]) / 2.0;
        }
    }
    for (size_t i = 1; i + 1 < n; ++i)
    {
        if (v[i] > 3.0 * v[i - 1] && v[i] > 3.0 * v[i + 1])
        {
            v[i] = (v[i - 1] + v[i + 1]) / 2.0;
        }
    }
    // With 5, 2, 3, 4 the first level is below 6, 9 and 12 and becomes 2; a first level of 7 would
    // stay, as it is not below 6.
    if (n > 3 && v[0] < 3.0 * v[1] && v[0] < 3.0 * v[2] && v[0] < 3.0 * v[3])
    {
        v[0] = v[1];
    }
}

void CHistogramNoiseV2::RaiseLowMassLevels(const std::vector<double>& positions, std::vector<double>& levels)
{
    const size_t n = std::min(positions.size(), levels.size());
    if (n == 0)
    {
        return;
    }
    size_t k = 0;
    while (k < n && !(positions[k] > kLowMassEnd))
    {
        ++k;
    }
    // If no position lies above the bound, k = 0 leaves both loops below without work and no level
    // changes.
    if (k == n)
    {
        k = 0;
    }
    double reference = levels[k];
    // The first jump to more than three times the previous level replaces the reference. For 1, 2,
    // 9, 8 before the bound the reference is 9, so 1 and 2 are raised to 9 while 9 and 8 stay.
    for (size_t i = 1; i < k; ++i)
    {
        if (levels[i] > 3.0 * levels[i - 1])
        {
            reference = levels[i];
            break;
        }
    }
    for (size_t i = 0; i < k; ++i)
    {
        if (3.0 * levels[i] < reference)
        {
            levels[i] = reference;
        }
    }
}

} // namespace KORU::QOR
