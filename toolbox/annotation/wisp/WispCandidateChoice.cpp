// The candidate loop's steps of the detection stage: the choice of the next
// candidate, the discarding of a failed one, the acceptance of an annotated
// record and the subtraction of its model profile from the work copy.
#include "toolbox/annotation/wisp/WispDetectPeaks.h"

#include "toolbox/annotation/wisp/WispPeakLookup.h"
#include "toolbox/annotation/wisp/WispRunContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

// After this many rounds in a row that change no point, the choice would
// repeat itself for ever (the repeat count cycles within four rounds).
constexpr uint32_t kRoundsWithoutChange = 8;
// The reach of the cleared region when the mass width spans less than one
// point: five points to either side.
constexpr double kFallbackReach = 5.0;
// The factor of the subtracted profile height.
constexpr double kSubtractionFactor = 1.2;

// A transformator index of a value in index units: clamped into the
// index type, not a number giving 0.
int32_t IndexOf(double value)
{
    if (!(value > static_cast<double>(std::numeric_limits<int32_t>::min())))
    {
        return std::isnan(value) ? 0 : std::numeric_limits<int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

bool IsKindInRange(const CWispParameter& p)
{
    uint32_t kind = 0;
    return p.GetOption1(kind) && (kind == 4 || kind == 10);
}

} // namespace

void CWispP_DetectPeaks::IndexCandidates(const CWispWorkspace& workspace)
{
    m_Maxima.Build(workspace.m_WorkPeakList);
}

void CWispP_DetectPeaks::SetPoint(CWispWorkspace& workspace, std::vector<tagWispPeakPoint>& list,
                                  size_t index, double intensity, uint8_t usable)
{
    if (index >= list.size())
    {
        return;
    }
    list[index].intensity = intensity;
    list[index].usable = usable;
    if (&list == &workspace.m_WorkPeakList)
    {
        m_Maxima.Update(index, list[index]);
    }
}

int32_t CWispP_DetectPeaks::ChoosePoint(CWispRunContext& context)
{
    CWispWorkspace& ws = *context.m_pWorkspace;
    const std::vector<tagWispPeakPoint>& list = ws.m_WorkPeakList;
    double low = 0.0;
    double high = 0.0;
    const bool range = context.m_Parameter.GetMassRangeLow(low) && context.m_Parameter.GetMassRangeHigh(high);
    if (m_bPlainScans)
    {
        return range ? FindStrongestPeakInRange(list, low, high) : FindHighestActivePeakPoint(list);
    }
    // A list that another hand replaced is indexed anew.
    if (m_Maxima.Size() != std::min<size_t>(list.size(), std::numeric_limits<int32_t>::max()))
    {
        m_Maxima.Build(list);
    }
    return range ? m_Maxima.StrongestInRange(list, low, high) : m_Maxima.Highest(list);
}

uint32_t CWispP_DetectPeaks::NextCandidate(CWispRunContext& context, std::vector<double>& work,
                                           int32_t& peakIndex, uint32_t& clickIndex, double& intensity)
{
    if (!context.m_pWorkspace)
    {
        return kWispNoFurtherCandidate;
    }
    CWispWorkspace& ws = *context.m_pWorkspace;
    std::vector<tagWispPeakPoint>& list = ws.m_WorkPeakList;
    const std::vector<double>& unchanged = ws.m_vBuffer2;
    const std::vector<double>* noise = ws.m_pNoise;
    // The points that the work copy and the workspace both hold.
    const auto points = static_cast<int64_t>(std::min<size_t>(ws.m_nPoints, work.size()));
    const double f = std::max(0.5 * m_dThreshSN, 1.5);
    const int64_t w = IsKindInRange(context.m_Parameter) ? 3 : 2;
    uint32_t unchangedRounds = 0;
    for (;;)
    {
        const int32_t k = ChoosePoint(context);
        if (k < 0)
        {
            return kWispNoFurtherCandidate;
        }
        const auto index = static_cast<size_t>(k);
        tagWispPeakPoint& point = list[index];
        // Starts the next round with the point changed; a round that changes
        // nothing counts towards the end of a search that cannot go on.
        const auto startAgain = [&](double newIntensity, uint8_t usable)
        {
            const bool same = point.usable == usable && point.intensity == newIntensity;
            SetPoint(ws, list, index, newIntensity, usable);
            unchangedRounds = same ? unchangedRounds + 1 : 0;
            return unchangedRounds < kRoundsWithoutChange;
        };
        const auto chosen = static_cast<uint32_t>(k);
        if (m_nRepeatCount > 4 && chosen == m_nLastPeakIndex)
        {
            m_nRepeatCount = 0;
            m_nLastPeakIndex = 0;
            if (!startAgain(point.intensity, 0))
            {
                return kWispNoFurtherCandidate;
            }
            continue;
        }
        if (chosen != m_nLastPeakIndex)
        {
            m_nRepeatCount = 0;
            m_nLastPeakIndex = chosen;
        }
        else
        {
            m_nRepeatCount += 2;
        }

        // A position whose index lies outside the data (a mass beyond the
        // data, or no number) cannot be a candidate.
        const double at = std::trunc(point.position + 0.5);
        if (!(at >= 0.0 && at < static_cast<double>(points)))
        {
            if (!startAgain(0.0, point.usable))
            {
                return kWispNoFurtherCandidate;
            }
            continue;
        }
        const auto pos = static_cast<int64_t>(at);
        peakIndex = k;
        clickIndex = static_cast<uint32_t>(pos);
        intensity = work[static_cast<size_t>(pos)];

        const double noiseAt =
            pos > 0 && pos < points && noise != nullptr && static_cast<size_t>(pos) < noise->size()
                ? (*noise)[static_cast<size_t>(pos)]
                : 1.0;
        const double t = noiseAt * f;
        // No point that can still be chosen is stronger than this one.
        if (0.5 * m_dMinIntensity >= point.intensity || 0.1 * t >= point.intensity)
        {
            return kWispNoFurtherCandidate;
        }
        const double value = work[static_cast<size_t>(pos)];
        if (t >= value || m_dMinIntensity >= value)
        {
            if (!startAgain(0.0, point.usable))
            {
                return kWispNoFurtherCandidate;
            }
            continue;
        }
        // The window test needs w points to either side in both work arrays.
        const bool inside = pos >= w && pos + w < points && pos + w < static_cast<int64_t>(unchanged.size());
        if (inside)
        {
            double sum = 0.0;
            for (int64_t i = pos - w; i <= pos + w; ++i)
            {
                sum += unchanged[static_cast<size_t>(i)];
            }
            if (static_cast<double>(2 * w + 1) * f * noiseAt > sum)
            {
                if (!startAgain(0.0, point.usable))
                {
                    return kWispNoFurtherCandidate;
                }
                continue;
            }
        }
        if (index < ws.m_PeakListCopy.size())
        {
            ws.m_PeakListCopy[index].intensity = 0.0;
        }
        return kWispSuccess;
    }
}

void CWispP_DetectPeaks::DiscardCandidate(std::vector<tagWispPeakPoint>& list, std::vector<double>& work,
                                          int32_t peakIndex, double width, CWispWorkspace& workspace)
{
    if (peakIndex < 0 || static_cast<size_t>(peakIndex) >= list.size())
    {
        return;
    }
    ClearCandidateRegion(list, workspace, work, width, list[static_cast<size_t>(peakIndex)].position);
}

void CWispP_DetectPeaks::ClearCandidateRegion(std::vector<tagWispPeakPoint>& list, CWispWorkspace& workspace,
                                              std::vector<double>& work, double width, double position)
{
    const TransformatorPtr& transformator = workspace.m_Transformator;
    if (!transformator || !std::isfinite(position))
    {
        return;
    }
    const double d = transformator->MassWidthToIndexWidth(transformator->DIndexToMass(position), width);
    // The ends in double, so that no width or position converts outside
    // the index type.
    double lo = std::trunc(position - d / 2.0 + 0.5);
    double hi = std::trunc(position + d / 2.0 + 0.5);
    if (!std::isfinite(d) || lo == hi)
    {
        lo = std::trunc(position + 0.5) - kFallbackReach;
        hi = lo + 2.0 * kFallbackReach;
    }
    const auto points = static_cast<double>(workspace.m_nPoints);
    lo = std::max(lo, 0.0);
    // A region wholly below the data clears nothing; one reaching past its
    // end ends there.
    if (hi <= 0.0)
    {
        hi = 0.0;
    }
    else if (!(hi < points))
    {
        hi = points;
    }
    const auto first = static_cast<size_t>(lo);
    const auto end = static_cast<size_t>(hi);
    for (size_t i = first; i < end && i < work.size(); ++i)
    {
        work[i] = 0.0;
    }
    std::vector<uint32_t> found;
    CollectPeakPointsInMassRange(list, transformator->IndexToMass(IndexOf(lo)),
                                 transformator->IndexToMass(IndexOf(hi)), found);
    for (const uint32_t i : found)
    {
        SetPoint(workspace, list, i, 0.0, list[i].usable);
    }
}

void CWispP_DetectPeaks::AcceptCandidate(CWispRunContext& context, tagWispFinderResult& record, bool& found)
{
    const CWispParameter& p = context.m_Parameter;
    found = true;
    double relatedThreshold = 2.0;
    p.GetOption4(relatedThreshold);
    TestCandidateRelation(context, record);
    const bool related = record.m_bFlagExtra2;
    const double s2n = record.m_dSignalToNoise;
    const bool s2nOk = related ? s2n > 0.8 * relatedThreshold : s2n > 0.8 * m_dThreshSN;
    double low = 0.0;
    p.GetMassRangeLow(low);
    uint32_t kind = 0;
    p.GetOption1(kind);
    // Read without its flag: the finder presets it.
    uint32_t maxCharge = 0;
    p.GetMaxAcceptedCharge(maxCharge);
    const bool wideAllowed = kind == 1 || kind == 2 || kind == 4 || kind == 8 || kind == 10;
    const double absi = record.m_dAbsIntensity;
    const double mass = record.m_dMass;
    // The charge compared in 64 bits: a limit of 2^31 or more ("any charge")
    // would read as negative in 32.
    if (absi < m_dBasePeak * m_dRelThreshold * 0.01 || absi < m_dMinIntensity || absi > m_dMaxIntensity ||
        !s2nOk || mass < low || (record.m_dFwhm > 0.8 && !wideAllowed) ||
        static_cast<int64_t>(record.m_nCharge) > static_cast<int64_t>(maxCharge))
    {
        found = false;
    }
    std::vector<double> excluded;
    if (p.GetExcludedMassIntervals(excluded))
    {
        for (size_t i = 0; i + 1 < excluded.size(); i += 2)
        {
            if (excluded[i] < mass && mass < excluded[i + 1])
            {
                found = false;
            }
        }
    }
    if (kind == 4 || kind == 10)
    {
        for (const tagWispFinderResult& r : context.m_Result.GetWispPeaks())
        {
            if (r.m_dMass - 2.2 < mass && mass < r.m_dMass + 2.2 && 0.5 * r.m_dAbsIntensity > absi)
            {
                found = false;
            }
            if (r.m_dMass - 1.2 < mass && mass < r.m_dMass + 1.2)
            {
                found = false;
            }
        }
    }
}

uint32_t CWispP_DetectPeaks::SubtractAcceptedPattern(CWispRunContext& context)
{
    std::vector<double>* detectOut = m_DetectOut.Get();
    if (detectOut == nullptr || !context.m_pWorkspace)
    {
        return kWispObjectMissing;
    }
    const tagWispFinderResult& record = context.m_CurrentPeak;
    m_dBasePeak = std::max(m_dBasePeak, record.m_dAbsIntensity);
    const std::vector<double>& profile = record.m_vIntensityExtra1;
    const double startD = std::trunc(record.m_dWispLeftIndex + 0.5);
    CWispWorkspace& ws = *context.m_pWorkspace;
    if (profile.empty() || !std::isfinite(startD) || !ws.m_Transformator)
    {
        return kWispSuccess;
    }
    const double base = profile[0];
    const auto n = static_cast<int64_t>(profile.size());
    // Far outside the data a start touches no point; the clamp keeps the
    // index arithmetic in range.
    const auto start = static_cast<int64_t>(std::clamp(startD, -4.0e18, 4.0e18));
    std::vector<double>& work = ws.m_vBuffer1;
    const auto limit = static_cast<int64_t>(std::min<size_t>({detectOut->size(), ws.m_nPoints, work.size()}));
    for (int64_t j = 0; j < n; ++j)
    {
        const int64_t i = start + j;
        if (i < 0 || i >= limit)
        {
            continue;
        }
        const auto u = static_cast<size_t>(i);
        const double p = profile[static_cast<size_t>(j)];
        (*detectOut)[u] += p;
        work[u] = work[u] - base - kSubtractionFactor * (p - base);
        if (work[u] < 0.0)
        {
            work[u] = 0.0;
        }
    }
    const TransformatorPtr& transformator = ws.m_Transformator;
    std::vector<uint32_t> found;
    CollectPeakPointsInMassRange(
        ws.m_WorkPeakList, transformator->IndexToMass(IndexOf(static_cast<double>(start))),
        transformator->IndexToMass(IndexOf(static_cast<double>(start + n - 1))), found);
    for (const uint32_t i : found)
    {
        tagWispPeakPoint& point = ws.m_WorkPeakList[i];
        const int64_t q = std::clamp<int64_t>(
            static_cast<int64_t>(transformator->MassToIndex(point.mass)) - start, 0, n - 1);
        const double p = profile[static_cast<size_t>(q)];
        SetPoint(ws, ws.m_WorkPeakList, i, point.intensity - base - kSubtractionFactor * (p - base),
                 point.usable);
    }
    return kWispSuccess;
}

} // namespace KORU::QOR
