/*
 * Estimates a baseline and a noise value for the points of a spectrum and hands the noise to the
 * later stages through the workspace. SetUp comes first: it takes over the segment count, the
 * index range and the choice between the caller's vectors and the object's own.
 * Do_AbInitioBaseline then sizes both vectors and picks one path: mean, top hat, ion trap or
 * median. The path configures a filter, runs it through RunBaseLineFilter and writes the result
 * into the two vectors. RunBaselineOnRange does the same after narrowing the workspace's
 * transformator to a range.
 */
#include "toolbox/annotation/wisp/WispAbInitioBaseline.h"

#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/annotation/wisp/WispTransformator.h"
#include "toolbox/core/Function.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/FilterParameters.h"
#include "toolbox/filters/FilterResults.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace KORU::QOR
{

namespace
{

// These numbers select the filter type in CFilter. Type and parameter object are passed
// separately, so each path must pair its number with the matching parameter class.
constexpr uint32_t kMedianBaseLineFilter = 5;
constexpr uint32_t kIonTrapBaseLineFilter = 8;
constexpr uint32_t kTopHatBaseLineFilter = 29;
constexpr uint32_t kMeanBaseLineFilter = 33;
// The noise mode of the median baseline that the stage asks for.
constexpr uint32_t kMedianNoiseMode = 4;
// The narrowest median segment, in mass units.
constexpr double kMinSegmentWidth = 20.0;

// A count from a real: truncated toward zero after clamping into [0, 2^31],
// not-a-number giving 0, so that no value converts outside the type.
uint32_t ClampedCount(double value)
{
    if (!(value > 0.0))
    {
        return 0;
    }
    return static_cast<uint32_t>(std::trunc(std::min(value, 2147483648.0)));
}

double MassOfIndex(const TransformatorPtr& transformator, uint32_t index)
{
    // IndexToMass takes a signed index, so larger values are held at the int32_t maximum instead
    // of turning negative.
    const auto limit = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    return transformator->IndexToMass(static_cast<int32_t>(std::min(index, limit)));
}

// The histogram-noise preset of the median baseline by kind of spectrum.
int32_t MedianPreset(uint32_t kind)
{
    // The result 0 is treated differently by the callers: the median path sets it like any other
    // preset, while the top-hat path leaves its parameters untouched.
    switch (kind)
    {
    case 1:
    case 2:
    case 3:
        return 2;
    case 4:
    case 10:
        return 3;
    case 8:
        return 4;
    case 9:
        return 6;
    default:
        return 0;
    }
}

// These three kinds have no entry in MedianPreset. They get a filter path of their own, or preset
// 5 when the top hat is requested.
bool IsIonTrapKind(uint32_t kind)
{
    return kind == 5 || kind == 6 || kind == 7;
}

// Runs a baseline filter of the type with the parameters on the spectrum
// and copies its result out; the first status that is not 1.
uint32_t RunBaseLineFilter(uint32_t type, const CParameter& parameters, const CWispRunContext& context,
                           CBaseLineResult& result)
{
    // The filter classes report success as 1. Any other value ends the run here, and the paths
    // return it to their caller unchanged.
    uint32_t status = 1;
    CFilter filter(type, parameters, &status);
    if (status != 1)
    {
        return status;
    }
    filter.Filter(context.m_pX, context.m_pY, &status);
    if (status != 1)
    {
        return status;
    }
    filter.GetResult(result, &status);
    return status;
}

} // namespace

std::unique_ptr<CParameter> CWispP_AbInitioBaseline::Clone() const
{
    return std::make_unique<CWispP_AbInitioBaseline>(*this);
}

void CWispP_AbInitioBaseline::SetUp(const CWispParameter& parameters)
{
    double factor = 0.0;
    parameters.GetSegmentFactor(factor);
    m_SegmentFactor = factor;
    // Fifty segments per unit of the factor, rounded to the nearest count: 1.0 gives 50 and 0.25
    // gives trunc(13.0) = 13. A zero or negative factor gives 0, which the median path later
    // raises to 2.
    m_numSegments = ClampedCount(factor * 50.0 + 0.5);

    std::vector<double>* baseline = nullptr;
    std::vector<double>* noise = nullptr;
    parameters.GetExternalBaseline(baseline);
    parameters.GetExternalNoise(noise);
    // Baseline and noise are decided separately, so a caller may supply just one of them. A null
    // pointer switches back to the own vector, so one from an earlier SetUp does not stay in use.
    for (auto [caller, vector] : {std::pair{baseline, &m_Baseline}, std::pair{noise, &m_Noise}})
    {
        if (caller != nullptr)
        {
            vector->Borrow(caller);
        }
        else
        {
            vector->MakeOwn();
        }
    }

    int32_t from = 0;
    uint32_t to = 0;
    parameters.GetFromIndex(from);
    parameters.GetToIndex(to);
    // A negative start means the beginning of the data; cast directly, -1 would become 4294967295.
    m_from = from > 0 ? static_cast<uint32_t>(from) : 0;
    m_to = to;
}

uint32_t CWispP_AbInitioBaseline::RunBaselineOnRange(CWispRunContext& context, uint32_t from, uint32_t to)
{
    m_from = from;
    m_to = to;
    if (!context.m_pWorkspace)
    {
        return kWispObjectMissing;
    }
    // The narrowed transformator replaces the one in the workspace and stays there after the call,
    // so a second call narrows the range that the first one left.
    context.m_pWorkspace->m_Transformator = RestrictToIndexRange(context.m_pWorkspace->m_Transformator, from, to);
    return Do_AbInitioBaseline(context);
}

// Checks the inputs, sizes both vectors and picks the path. The order of the tests sets the
// priority: mean before top hat, and both before the kind of spectrum.
uint32_t CWispP_AbInitioBaseline::Do_AbInitioBaseline(CWispRunContext& context)
{
    if (context.m_pX == nullptr || context.m_pY == nullptr)
    {
        return kWispDataMissing;
    }
    std::vector<double>* baseline = m_Baseline.Get();
    std::vector<double>* noise = m_Noise.Get();
    if (!context.m_pWorkspace || baseline == nullptr || noise == nullptr)
    {
        return kWispObjectMissing;
    }
    const size_t points = context.m_pX->size();
    const auto n = static_cast<uint32_t>(std::min<size_t>(points, std::numeric_limits<uint32_t>::max()));
    uint32_t status = kWispSuccess;
    for (std::vector<double>* vector : {baseline, noise})
    {
        // The vectors only grow. A longer vector from the caller keeps its length, so its size may
        // not be taken for the number of points.
        if (vector->size() < n)
        {
            vector->resize(n, 0.0);
        }
    }
    uint32_t end = m_to;
    // An end index past the data does not stop the run. With 1000 points and m_to = 1000, end
    // becomes 999, and the status is returned once the path has succeeded. Only the median path
    // uses end.
    if (m_to >= n)
    {
        status = kWispEndIndexBeyondData;
        end = n > 0 ? n - 1 : 0;
    }

    if (context.m_Parameter.GetUseMeanBaseline())
    {
        return RunFunctionPath(context, status, true);
    }
    bool topHat = false;
    context.m_Parameter.GetOption7(topHat);
    if (topHat)
    {
        return RunFunctionPath(context, status, false);
    }
    uint32_t kind = 0;
    context.m_Parameter.GetOption1(kind);
    if (IsIonTrapKind(kind))
    {
        return RunIonTrapPath(context, status);
    }
    return RunMedianPath(context, status, end);
}

// Yields constants instead of curves: the baseline is 0 and the noise is half the level found by
// the filter, so a level of 40 gives 20 at each point. The two noise settings are passed on only
// if the finder parameters supply them.
uint32_t CWispP_AbInitioBaseline::RunIonTrapPath(CWispRunContext& context, uint32_t status)
{
    const CBaseFinderParameter& finder = context.m_Parameter;
    CHalberdHistBaseLineParameter parameters;
    double analog = 0.0;
    double electronic = 0.0;
    if (finder.GetOption6(analog))
    {
        parameters.SetAnalogNoise(analog);
    }
    if (finder.GetOption7(electronic))
    {
        parameters.SetElectronicNoise(electronic);
    }
    CBaseLineResult result;
    const uint32_t filtered = RunBaseLineFilter(kIonTrapBaseLineFilter, parameters, context, result);
    if (filtered != 1)
    {
        return filtered;
    }
    double level = 0.0;
    result.GetLevel(level);
    std::fill(GetBaseline()->begin(), GetBaseline()->end(), 0.0);
    std::fill(GetNoise()->begin(), GetNoise()->end(), level * 0.5);
    context.m_pWorkspace->m_pNoise = GetNoise();
    return status;
}

uint32_t CWispP_AbInitioBaseline::RunMedianPath(CWispRunContext& context, uint32_t status, uint32_t end)
{
    const TransformatorPtr& transformator = context.m_pWorkspace->m_Transformator;
    if (!transformator)
    {
        return kWispObjectMissing;
    }
    CMedianBaseLineParameter parameters;
    const double span = MassOfIndex(transformator, end) - MassOfIndex(transformator, m_from);
    // Segments narrower than 20 mass units are merged by lowering their count: a span of 1000 in
    // 100 segments would give 10 each, so 50 are used. The minimum of 2 comes afterwards and wins,
    // so a span of 30 ends as two segments of 15. The reduced count stays in the object until the
    // next SetUp.
    if (span / static_cast<double>(m_numSegments) < kMinSegmentWidth)
    {
        m_numSegments = ClampedCount(span / kMinSegmentWidth);
    }
    m_numSegments = std::max(m_numSegments, 2u);
    parameters.CBaseLineParameter::SetOption2(span / static_cast<double>(m_numSegments));
    parameters.SetCalibrationTransformator(transformator);
    parameters.SetNoiseMode(kMedianNoiseMode);
    uint32_t kind = 0;
    context.m_Parameter.GetOption1(kind);
    parameters.CHistogramNoiseParameter::SetPreset(MedianPreset(kind));

    CBaseLineResult result;
    const uint32_t filtered = RunBaseLineFilter(kMedianBaseLineFilter, parameters, context, result);
    if (filtered != 1)
    {
        return filtered;
    }
    CFunction noise;
    CFunction baseline;
    // Both functions are fetched before either vector is written, so a missing one leaves the
    // earlier values in place.
    if (!result.GetNoiseFunction(noise) || !result.GetBaselineFunction(baseline))
    {
        return kWispNoBaselineFunctions;
    }
    baseline.GetValues(*context.m_pX, *GetBaseline());
    noise.GetValues(*context.m_pX, *GetNoise());
    context.m_pWorkspace->m_pNoise = GetNoise();
    return status;
}

// Serves the mean and the top-hat filter. It also stores the average noise as the workspace's
// noise level, which the other two paths do not do.
uint32_t CWispP_AbInitioBaseline::RunFunctionPath(CWispRunContext& context, uint32_t status, bool mean)
{
    const TransformatorPtr& transformator = context.m_pWorkspace->m_Transformator;
    CBaseLineResult result;
    uint32_t filtered = 1;
    if (mean)
    {
        CMeanBaselineParameter parameters;
        parameters.SetCalibrationTransformator(transformator);
        filtered = RunBaseLineFilter(kMeanBaseLineFilter, parameters, context, result);
    }
    else
    {
        CTopHatBaseLineParameter parameters;
        parameters.SetCalibrationTransformator(transformator);
        uint32_t kind = 0;
        context.m_Parameter.GetOption1(kind);
        if (IsIonTrapKind(kind))
        {
            const CBaseFinderParameter& finder = context.m_Parameter;
            double analog = 1.0;
            double electronic = 1.0;
            finder.GetOption6(analog);
            finder.GetOption7(electronic);
            parameters.SetPreset(5);
            // The larger of the two noise settings is used, with 1.0 standing in for one that the
            // getter leaves unset.
            parameters.CHistogramNoiseParameter::SetOption3(std::max(analog, electronic));
        }
        else if (const int32_t preset = MedianPreset(kind); preset != 0)
        {
            parameters.SetPreset(preset);
        }
        filtered = RunBaseLineFilter(kTopHatBaseLineFilter, parameters, context, result);
    }
    if (filtered != 1)
    {
        return filtered;
    }
    CFunction noise;
    CFunction baseline;
    result.GetBaselineFunction(baseline);
    result.GetNoiseFunction(noise);
    baseline.GetValues(*context.m_pX, *GetBaseline());
    noise.GetValues(*context.m_pX, *GetNoise());
    const std::vector<double>& values = *GetNoise();
    const size_t n = context.m_pX->size();
    double sum = 0.0;
    // Averages over the data points and not over the whole vector, which may be longer. Without
    // points the level becomes 0 instead of a division by zero.
    for (size_t i = 0; i < n; ++i)
    {
        sum += values[i];
    }
    context.m_pWorkspace->m_dNoiseLevel = n > 0 ? sum / static_cast<double>(n) : 0.0;
    context.m_pWorkspace->m_pNoise = GetNoise();
    return status;
}

} // namespace KORU::QOR
