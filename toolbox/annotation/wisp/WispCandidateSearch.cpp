// The four candidate searches of the detection stage: a sum peak finder
// (finder type 4) over the spectrum, its peaks as the workspace's peak
// lists. They differ in the data given to the finder, its baseline and
// width settings, and in how a reported peak becomes a peak point.
#include "toolbox/annotation/wisp/WispDetectPeaks.h"

#include "toolbox/annotation/wisp/WispPeakLookup.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/filters/smoothing/AutoCorrelation.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/SumPeakFinder.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace KORU::QOR
{

namespace
{

// The variants, for the settings that only some of them make.
constexpr uint32_t kAutoCorrelated = 0;
constexpr uint32_t kSegmented = 1;
constexpr uint32_t kInRange = 2;

// The width of the autocorrelation's pattern line, in points.
constexpr double kAutoCorrelationWidth = 0.8;
// The segment factor of the segmented search's median baseline when the
// parameters set none.
constexpr double kDefaultSegmentFactor = 0.8;
// The mass per window of the median baseline of the search in range.
constexpr double kInRangeMassPerWindow = 40.0;
// The widest peak of the noise-scaled search, and the lowest mass a point
// of it may have.
constexpr double kNoiseScaledMaxWidth = 0.3;
constexpr double kNoiseScaledLowestMass = 10.0;

// The ab-initio noise at an index, 1.0 where it is not above 0 or not known.
double NoiseOrOne(const std::vector<double>* noise, size_t index)
{
    if (noise == nullptr || index >= noise->size())
    {
        return 1.0;
    }
    const double value = (*noise)[index];
    // Written as a test for above zero, so a value that is not a number also gives 1.0.
    return value > 0.0 ? value : 1.0;
}

// The position is in index units and may be fractional; NextCandidate rounds it to reach the data.
// Each new point starts with usable at 1, and NextCandidate sets it to 0 when the same point keeps
// being chosen.
tagWispPeakPoint Point(double position, double mass, double width, double intensity, double s2n)
{
    tagWispPeakPoint p;
    p.position = position;
    p.mass = mass;
    p.width = width;
    p.intensity = intensity;
    p.signalToNoise = s2n;
    p.usable = 1;
    return p;
}

} // namespace

// Gives the finder parameter a top-hat or a median baseline. The preset matters to the top-hat
// branch alone; the variant picks the median's window setting and decides whether the range limits
// apply. Needs a workspace in the context.
void CWispP_DetectPeaks::ChooseBaseLine(CWispRunContext& context, CSumPeakFinderParameter& parameter,
                                        int32_t topHatPreset, uint32_t variant) const
{
    const CWispParameter& p = context.m_Parameter;
    const TransformatorPtr& transformator = context.m_pWorkspace->m_Transformator;
    // The search in range limits the baseline to the range of the
    // parameters' own baseline parameter, each end when set.
    const auto applyRange = [&p, variant](CBaseFilterParameter& baseline)
    {
        CBaseFilterParameter* own = nullptr;
        if (variant != kInRange || !p.GetBaseLineParameter(own) || own == nullptr)
        {
            return;
        }
        double value = 0.0;
        if (own->GetRangeStart(value))
        {
            baseline.SetRangeStart(value);
        }
        if (own->GetRangeEnd(value))
        {
            baseline.SetRangeEnd(value);
        }
    };
    // Both the getter's answer and the value must be true; an unset option leads to the median
    // baseline.
    bool topHat = false;
    if (p.GetOption7(topHat) && topHat)
    {
        CTopHatBaseLineParameter baseline;
        baseline.SetPreset(topHatPreset);
        applyRange(baseline);
        baseline.SetCalibrationTransformator(transformator);
        parameter.SetBaseLineParameter(&baseline);
        return;
    }
    CMedianBaseLineParameter baseline;
    bool accepted = true;
    if (variant == kAutoCorrelated)
    {
        accepted = baseline.CBaseLineParameter::SetOption1(0.0);
    }
    else if (variant == kSegmented)
    {
        // The preset 0.8 stands unless the getter overwrites it, so its answer need not be looked
        // at.
        double factor = kDefaultSegmentFactor;
        p.GetSegmentFactor(factor);
        accepted = baseline.CBaseLineParameter::SetOption1(factor);
    }
    else
    {
        accepted = baseline.SetCentreMassPerWindow(kInRangeMassPerWindow);
    }
    applyRange(baseline);
    // The median baseline is handed over only when its window setting and the transformator were
    // both accepted. After a refusal the search still runs, with the finder parameter's baseline
    // left as it was.
    if (accepted && baseline.SetCalibrationTransformator(transformator))
    {
        parameter.SetBaseLineParameter(&baseline);
    }
}

// Shared by the four searches. The spectrum comes in by value because Find takes a pointer it may
// write through, so the caller's data stays as it was. The result is cleared and filled only after
// Find ends with status 1; otherwise it keeps its old content and the status is returned.
uint32_t CWispP_DetectPeaks::RunSumFinder(CWispRunContext& context, CSumPeakFinderParameter& parameter,
                                          const std::vector<double>* x, std::vector<double> y,
                                          CPeakFinderResult& result)
{
    // The finder works with a fifth of the stage's threshold, capped at 1.5: a threshold of 3
    // gives 0.6, one of 10 gives 1.5 instead of 2. Weak peaks thus become candidates here and are
    // judged later by NextCandidate and AcceptCandidate.
    parameter.SetThreshSN(std::min(0.2 * m_dThreshSN, 1.5));
    parameter.SetCalibrationTransformator(context.m_pWorkspace->m_Transformator);
    CFinder finder(kSumPeakFinderType);
    uint32_t status = 1;
    // The search runs whatever the set-up answered; its own status and that
    // of the hand-out count.
    finder.SetParameter(parameter, &status);
    // Reset so that an answer left by SetParameter cannot be taken for a failure of Find.
    status = 1;
    finder.Find(x, &y, &status);
    if (status != 1)
    {
        return status;
    }
    result.Clear();
    status = 1;
    finder.GetResult(result, &status);
    return status;
}

// Sorting comes before the copies so that one index means the same point in all three lists:
// NextCandidate chooses an index in m_WorkPeakList and zeroes that entry in m_PeakListCopy. The
// maxima index is not rebuilt here; IndexCandidates does that from the new work list.
void CWispP_DetectPeaks::StoreCandidates(CWispWorkspace& workspace, std::vector<tagWispPeakPoint> points)
{
    SortPeakPointsByMass(points);
    workspace.m_PeakList = std::move(points);
    workspace.m_WorkPeakList = workspace.m_PeakList;
    workspace.m_PeakListCopy = workspace.m_PeakList;
}

// The finder looks for peaks in the autocorrelated data, but the intensity test and the stored
// intensity use the plain spectrum. The context's x and y data, the workspace and its
// transformator must be set.
uint32_t CWispP_DetectPeaks::FindCandidatesAutoCorrelated(CWispRunContext& context)
{
    CWispWorkspace& ws = *context.m_pWorkspace;
    const std::vector<double>& y = *context.m_pY;
    const std::vector<double> plain = y;
    std::vector<double> correlated = y;
    uint32_t status = 1;
    // The index of mass 1.0 serves as the number of points per mass unit.
    const double pointsPerMass = static_cast<double>(ws.m_Transformator->MassToIndex(1.0));
    WispAutoCorrelation(m_FFT2, plain, {0.0}, {1.0}, correlated, pointsPerMass, 1, &status,
                        kAutoCorrelationWidth, 0, 0);

    CSumPeakFinderParameter parameter;
    ChooseBaseLine(context, parameter, 5, kAutoCorrelated);
    parameter.SetPeakWidth(0.05);
    parameter.SetPeakWidthPoints(1);
    CPeakFinderResult result;
    // When the autocorrelation reports a failure, the search goes on with the plain spectrum
    // instead of giving up.
    const uint32_t found =
        RunSumFinder(context, parameter, context.m_pX, status == 1 ? std::move(correlated) : plain, result);
    if (found != 1)
    {
        // Empties all three lists, so that candidates of an earlier search are not taken for
        // results of this one.
        StoreCandidates(ws, {});
        return found;
    }
    std::vector<tagWispPeakPoint> points;
    for (const tagPeakFinderResult& peak : result.GetPeakList())
    {
        // The index is checked before it is used to read the spectrum. A peak exactly at the
        // minimum intensity is dropped, as is one whose intensity is not a number.
        if (peak.m_nIndex >= context.m_pX->size() || !(plain[peak.m_nIndex] > m_dMinIntensity))
        {
            continue;
        }
        points.push_back(Point(peak.m_dIndex, ws.m_Transformator->DIndexToMass(peak.m_dIndex), peak.m_dFwhm,
                               plain[peak.m_nIndex], peak.m_dSignalToNoise));
    }
    StoreCandidates(ws, std::move(points));
    return 1;
}

// Finds peaks in the spectrum as it is and reads their intensities from it at the whole index,
// while position and mass come from the finder's fractional index.
uint32_t CWispP_DetectPeaks::FindCandidatesSegmented(CWispRunContext& context)
{
    CWispWorkspace& ws = *context.m_pWorkspace;
    const std::vector<double>& y = *context.m_pY;
    CSumPeakFinderParameter parameter;
    ChooseBaseLine(context, parameter, 4, kSegmented);
    parameter.SetPeakWidth(0.1);
    CPeakFinderResult result;
    const uint32_t found = RunSumFinder(context, parameter, context.m_pX, y, result);
    if (found != 1)
    {
        StoreCandidates(ws, {});
        return found;
    }
    std::vector<tagWispPeakPoint> points;
    for (const tagPeakFinderResult& peak : result.GetPeakList())
    {
        if (peak.m_nIndex >= context.m_pX->size() || !(y[peak.m_nIndex] > m_dMinIntensity))
        {
            continue;
        }
        points.push_back(Point(peak.m_dIndex, ws.m_Transformator->DIndexToMass(peak.m_dIndex), peak.m_dFwhm,
                               y[peak.m_nIndex], peak.m_dSignalToNoise));
    }
    StoreCandidates(ws, std::move(points));
    return 1;
}

uint32_t CWispP_DetectPeaks::FindCandidatesInRange(CWispRunContext& context)
{
    CWispWorkspace& ws = *context.m_pWorkspace;
    const CWispParameter& p = context.m_Parameter;
    CSumPeakFinderParameter parameter;
    ChooseBaseLine(context, parameter, 3, kInRange);
    double bound = 0.0;
    // Each bound is passed on by itself, so one alone limits the search; ChoosePoint uses the
    // range only when both are set.
    if (p.GetMassRangeLow(bound))
    {
        parameter.SetMassRangeLow(bound);
    }
    if (p.GetMassRangeHigh(bound))
    {
        parameter.SetMassRangeHigh(bound);
    }
    parameter.SetPeakWidth(0.2);
    CPeakFinderResult result;
    // The finder gets no x data here. The peak's mass is therefore taken from the finder and its
    // position computed back from that mass, the reverse of the other searches, and the intensity
    // is the finder's own.
    const uint32_t found = RunSumFinder(context, parameter, nullptr, *context.m_pY, result);
    if (found != 1)
    {
        StoreCandidates(ws, {});
        return found;
    }
    std::vector<tagWispPeakPoint> points;
    for (const tagPeakFinderResult& peak : result.GetPeakList())
    {
        if (peak.m_nIndex >= context.m_pX->size() || !(peak.m_dAbsIntensity > m_dMinIntensity))
        {
            continue;
        }
        points.push_back(Point(ws.m_Transformator->MassToDIndex(peak.m_dMass), peak.m_dMass, peak.m_dFwhm,
                               peak.m_dAbsIntensity, peak.m_dSignalToNoise));
    }
    StoreCandidates(ws, std::move(points));
    return 1;
}

uint32_t CWispP_DetectPeaks::FindCandidatesNoiseScaled(CWispRunContext& context)
{
    CWispWorkspace& ws = *context.m_pWorkspace;
    const CWispParameter& p = context.m_Parameter;
    // One segment from the first to the last point, the last excluded.
    const size_t n = context.m_pY->size();
    // Needs at least one point, as n - 1 is unsigned. For 1000 points the finder gets the first
    // 999.
    const std::vector<double> x(context.m_pX->begin(),
                                context.m_pX->begin() + static_cast<std::ptrdiff_t>(n - 1));
    const std::vector<double> y(context.m_pY->begin(),
                                context.m_pY->begin() + static_cast<std::ptrdiff_t>(n - 1));

    // The level starts at a huge value, is replaced by the finder option 7 if set, raised to
    // option 6 if that is larger, then lowered to the smallest noise. With options 5 and 8 and a
    // smallest noise of 3 it ends at 3; with noise above 8 throughout it stays 8. The qualified
    // calls reach the base class's numeric options, not the boolean GetOption7 that ChooseBaseLine
    // reads.
    double level = kWispHalfMaxDouble;
    p.CBaseFinderParameter::GetOption7(level);
    double option6 = 0.0;
    if (p.CBaseFinderParameter::GetOption6(option6) && option6 > level)
    {
        level = option6;
    }
    for (size_t i = 0; i + 1 < n; ++i)
    {
        // A point without a noise value above 0 counts as 1.0, so a single such point holds the
        // level to 1.0 or less.
        level = std::min(level, NoiseOrOne(ws.m_pNoise, i));
    }
    level = std::fabs(level);

    // ChooseBaseLine is not called for this search; the level computed above goes to the finder in
    // its place.
    CSumPeakFinderParameter parameter;
    parameter.SetPeakWidth(0.1);
    parameter.SetPeakWidthPoints(4);
    parameter.CBaseFinderParameter::SetOption5(level);
    CPeakFinderResult result;
    const uint32_t found = RunSumFinder(context, parameter, &x, y, result);
    if (found != 1)
    {
        StoreCandidates(ws, {});
        return found;
    }
    const std::vector<tagPeakFinderResult> peaks = result.GetPeakList();
    for (const tagPeakFinderResult& peak : peaks)
    {
        // Raises the stage's minimum intensity to the relative threshold of the strongest peak,
        // never lowering it: a peak of 20000 with a relative threshold of 0.5 gives 100. The
        // member keeps the raised value, and NextCandidate and AcceptCandidate test against it.
        const double relative = peak.m_dAbsIntensity * m_dRelThreshold * 0.01;
        if (relative > m_dMinIntensity)
        {
            m_dMinIntensity = relative;
        }
    }
    const double threshold = std::min(0.2 * m_dThreshSN, 1.5);
    const auto lowest = static_cast<double>(ws.m_Transformator->MassToIndex(kNoiseScaledLowestMass));
    std::vector<tagWispPeakPoint> points;
    for (const tagPeakFinderResult& peak : peaks)
    {
        // The intensity is tested against the noise at the peak itself, not the single level given
        // to the finder: with a threshold of 0.6 and a noise of 50 it must exceed 30. The mass
        // limit is compared in index units.
        if (peak.m_nIndex >= n ||
            !(peak.m_dAbsIntensity > NoiseOrOne(ws.m_pNoise, peak.m_nIndex) * threshold) ||
            !(peak.m_dIndex > lowest))
        {
            continue;
        }
        points.push_back(Point(peak.m_dIndex, ws.m_Transformator->DIndexToMass(peak.m_dIndex),
                               std::min(peak.m_dFwhm, kNoiseScaledMaxWidth), peak.m_dAbsIntensity,
                               peak.m_dSignalToNoise));
    }
    StoreCandidates(ws, std::move(points));
    return 1;
}

} // namespace KORU::QOR
