/*
 * Takes the histogram noise estimators from a list of entries to segments, and from segment levels
 * to a finished noise function. A caller maps its settings with ChooseHistogramNoise and hands the
 * result to EstimateHistogramNoise, which runs one of the three estimators. In version 1 the data
 * then pass through NoiseSegmentCount, NoiseSegmentLayout, SlidingSumSlopes, MeanNoiseLevel and
 * BuildNoiseFunction, while NoiseSingleNode replaces the segments when points are scarce. The
 * functions share no state but the factory tables, which have to be filled before a filter or a
 * function object is created.
 */
#include "toolbox/filters/estimators/HistogramNoise.h"

#include "toolbox/filters/Filter.h"

#include "toolbox/filters/estimators/HistogramNoiseV1.h"
#include "toolbox/filters/estimators/HistogramNoiseV2.h"
#include "toolbox/filters/estimators/HistogramNoiseV3.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/numerics/Akima.h"

#include <algorithm>
#include <climits>

namespace KORU::QOR
{

// The order of the last two ramp elements sets the direction. With [0, 8, 200, 100] a position of
// 150 gets the bound 8 * 50 / 100 = 4 and 250 gets 8; with [0, 8, 100, 200] the position 150 again
// gets 4, but the full 8 holds below 100.
void ApplyNoiseFloorRamp(const std::vector<double>& ramp, const std::vector<double>& positions,
                         std::vector<double>& levels)
{
    if (ramp.size() != 4 || ramp[0] != 0.0)
    {
        return;
    }
    const double lift = ramp[1];
    const double full = ramp[2];
    const double zero = ramp[3];
    const size_t n = std::min(positions.size(), levels.size());
    for (size_t i = 0; i < n; ++i)
    {
        const double p = positions[i];
        double bound = 0.0;
        bool bounded = false;
        // Equal ends come here as well and make a plain step: a position not above full is then
        // not above zero either, so the division by full - zero is never reached with 0.
        if (zero <= full)
        {
            if (p > full)
            {
                bound = lift;
                bounded = true;
            }
            else if (p > zero)
            {
                bound = lift * (p - zero) / (full - zero);
                bounded = true;
            }
        }
        else
        {
            if (p < full)
            {
                bound = lift;
                bounded = true;
            }
            else if (p < zero)
            {
                bound = lift * (zero - p) / (zero - full);
                bounded = true;
            }
        }
        if (bounded)
        {
            levels[i] = std::max(levels[i], bound);
        }
    }
}

double MeanNoiseLevel(const std::vector<double>& levels)
{
    // Without this exit the division below would be 0 / 0 and give a NaN.
    if (levels.empty())
    {
        return 0.0;
    }
    double sum = 0.0;
    for (double v : levels)
    {
        sum += v;
    }
    return sum / static_cast<double>(levels.size());
}

uint32_t BuildNoiseFunction(uint32_t kind, const std::vector<double>& positions, const std::vector<double>& levels,
                            double floor, CFunction& function)
{
    RegisterNoiseEstimatorServices();
    std::vector<double> slopes;
    uint32_t status = 1;
    AkimaSlopes(positions, levels, slopes, status);
    if (status != 1)
    {
        return status;
    }
    std::vector<double> data;
    // For n nodes the layout is levels at 0 to n - 1, slopes at n to 2n - 1 and the floor at 2n.
    data.reserve(2 * levels.size() + 1);
    data.insert(data.end(), levels.begin(), levels.end());
    data.insert(data.end(), slopes.begin(), slopes.end());
    data.push_back(floor);
    CFunction built(kind, positions, data, &status);
    function = built;
    return status;
}

uint64_t NoiseSegmentCount(uint64_t count, uint64_t maxSegments, uint64_t smallDivisor, uint64_t largeDivisor)
{
    if (maxSegments <= 1)
    {
        return 1;
    }
    // With the divisors 50 and 150 of version 1 and at most 20 segments, 450 entries give q = 3
    // and so 450 / 50 = 9 segments, 600 give q = 4 and 4 segments, and 3150 give q = 21, cut to
    // 20. A divisor of 0 counts as 1.
    const uint64_t q = count / std::max<uint64_t>(1, largeDivisor);
    if (q > maxSegments)
    {
        return maxSegments;
    }
    if (q < 4)
    {
        return std::max<uint64_t>(1, count / std::max<uint64_t>(1, smallDivisor));
    }
    return q;
}

void NoiseSingleNode(const std::vector<double>& x, size_t n, size_t entries, double smallestStep, double floor,
                     std::vector<double>& positions, std::vector<double>& levels)
{
    n = std::min(n, x.size());
    // Version 1 passes a smallest step of 1e300 when no point from index 1 on lies in range. Two
    // entries include at least one such point, so that start value is not taken for a level merely
    // because the range is empty. The position comes from the ends of x, not from those of the
    // range.
    if (entries >= 2 && n >= 1)
    {
        positions.assign(1, (x[0] + x[n - 1]) / 2.0);
        levels.assign(1, std::max(smallestStep, floor));
    }
    else
    {
        positions.assign(1, x.empty() ? 0.0 : x[0]);
        levels.assign(1, floor);
    }
}

void NoiseEntriesInRange(const std::vector<double>& x, size_t n, double start, double end,
                         std::vector<uint64_t>& entries)
{
    entries.clear();
    n = std::min(n, x.size());
    for (size_t i = 0; i < n; ++i)
    {
        // Both ends are excluded here, whereas FindLocalMaxima of version 1 accepts a point
        // exactly on start or end. The scan does not stop at the end of the range, so the result
        // does not depend on x being sorted.
        if (start < x[i] && x[i] < end)
        {
            entries.push_back(i);
        }
    }
}

void NoiseSegmentLayout(const std::vector<double>& x, const std::vector<uint64_t>& entries, uint64_t s,
                        uint64_t lastBound, double start, double end, std::vector<uint64_t>& bounds,
                        std::vector<double>& positions)
{
    const uint64_t c = entries.size();
    if (s == 0 || (s > 1 && c < 2))
    {
        // No segment, or bounds between entries that do not exist.
        bounds.clear();
        positions.clear();
        return;
    }
    bounds.assign(s, 0);
    for (uint64_t i = 0; i + 1 < s; ++i)
    {
        // Multiplying before dividing spreads the remainder over the segments: 10 entries in 4
        // segments give the bounds 2, 5 and 7, where a fixed length of 10 / 4 = 2 would leave the
        // rest to the last one.
        bounds[i] = (i + 1) * c / s;
    }
    bounds[s - 1] = lastBound;
    positions.assign(s, 0.0);
    // Each segment starts where the one before ended, so together they cover start to end without
    // gaps.
    double segmentStart = start;
    for (uint64_t k = 0; k < s; ++k)
    {
        // More segments than entries (never from the segment counts) take
        // the last entry as the one after a bound.
        const double segmentEnd =
            k + 1 < s ? (x[entries[bounds[k]]] + x[entries[std::min(bounds[k] + 1, c - 1)]]) / 2.0 : end;
        positions[k] = (segmentStart + segmentEnd) / 2.0;
        segmentStart = segmentEnd;
    }
}

uint32_t SlidingSumSlopes(std::vector<double>& values, size_t window)
{
    // The filter type of the sliding-sum derivative.
    constexpr uint32_t kSlidingSumDerivative = 16;
    RegisterNoiseEstimatorServices();
    CSlidingSumParameter parameter;
    // The upper limit keeps the cast to int32_t in range. The lower one takes effect for short
    // segments: version 1 passes a tenth of the value count, so 57 values ask for 5 and get 10.
    parameter.SetWidth(static_cast<int32_t>(std::clamp<size_t>(window, 10, INT32_MAX)));
    uint32_t status = 1;
    CFilter filter(kSlidingSumDerivative, parameter, &status);
    if (status != 1)
    {
        return status;
    }
    // The filter works in place, so a caller that still needs the values has to pass a copy, as
    // SortedValueSlopes does.
    filter.Filter(nullptr, &values, &status);
    return status;
}

SHistogramNoiseChoice ChooseHistogramNoise(const CHistogramNoiseParameter& parameter)
{
    SHistogramNoiseChoice choice;
    parameter.GetOption3(choice.floor);
    parameter.GetOption1(choice.logarithmic);
    parameter.GetOption2(choice.maxSegments);
    bool version1 = false;
    bool version3 = false;
    parameter.GetOption4(version1);
    parameter.GetOption11(version3);
    parameter.GetOptionVector(choice.floorRamp);
    if (version1)
    {
        choice.version = 1;
        // The ramp was read before the version was settled. Version 1 takes no ramp, so the choice
        // does not carry one that would have no effect.
        choice.floorRamp.clear();
        return choice;
    }
    if (version3)
    {
        choice.version = 3;
        parameter.GetOption12(choice.flankFactor);
        parameter.GetOption13(choice.minRunLength);
        return choice;
    }
    choice.version = 2;
    choice.usePeakHeights = parameter.GetOption5();
    parameter.GetOption10(choice.quantileMode);
    // Derived from usePeakHeights, so it has to follow the read of Option5.
    choice.removeBaseline = !choice.usePeakHeights;
    choice.residualCorrection = parameter.GetOption7();
    choice.unimodal = parameter.GetOption8();
    choice.dropIsotopeNeighbours = parameter.GetOption6();
    choice.flatten = parameter.GetOption9();
    choice.presetMode = parameter.GetPreset();
    return choice;
}

uint32_t EstimateHistogramNoise(const SHistogramNoiseChoice& choice, const std::vector<double>& x,
                                const std::vector<double>& y, double start, double end, double& level,
                                CFunction& function)
{
    switch (choice.version)
    {
    case 1:
        return CHistogramNoise().Estimate(x, y, start, end, choice.logarithmic, choice.maxSegments, choice.floor,
                                          level, function);
    case 3:
        return CHistogramNoiseV3().Estimate(x, y, start, end, choice.maxSegments, choice.floor, choice.floorRamp,
                                            choice.flankFactor, choice.minRunLength, level, function);
    // Any version number other than 1 and 3 runs version 2.
    default:
        return CHistogramNoiseV2().Estimate(x, y, start, end, choice.logarithmic, choice.usePeakHeights,
                                            choice.maxSegments, choice.floor, choice.floorRamp, level, function,
                                            choice.quantileMode, choice.removeBaseline, choice.residualCorrection,
                                            choice.unimodal, choice.dropIsotopeNeighbours, choice.flatten,
                                            choice.presetMode);
    }
}

void RegisterNoiseEstimatorServices()
{
    // Version 1 calls this before its parallel loop over the segments; the threads come here again
    // through SlidingSumSlopes and by then find the entries in place.
    RegisterSmoothingFilters();
    RegisterFunctionObjects();
}

void NoiseNeighbourSpacing(const std::vector<uint64_t>& indices, std::vector<uint64_t>& spacing)
{
    const size_t n = indices.size();
    spacing.assign(n, 0);
    if (n < 2)
    {
        return;
    }
    // The indices must ascend, as the unsigned differences would wrap otherwise. For 3, 5, 11, 12
    // the ends get 2 and 1, and the inner ones min(2, 6) = 2 and min(6, 1) = 1.
    spacing[0] = indices[1] - indices[0];
    spacing[n - 1] = indices[n - 1] - indices[n - 2];
    for (size_t i = 1; i + 1 < n; ++i)
    {
        spacing[i] = std::min(indices[i] - indices[i - 1], indices[i + 1] - indices[i]);
    }
}

} // namespace KORU::QOR
