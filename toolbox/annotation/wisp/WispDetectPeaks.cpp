/*
 * Runs peak detection on one spectrum by taking candidates one at a time from a working copy of
 * the intensities. Do_DetectPeaks uses the limits stored by SetUp, so SetUp has to come first. It
 * checks the data, sets the workspace switches for the spectrum kind, blanks saturated stretches
 * and fills and indexes the candidate list. Each pass of the loop then either subtracts an
 * accepted pattern from the copy or clears the candidate's neighbourhood, so later passes see only
 * what remains. The stages communicate through the shared workspace and the context's current peak
 * record.
 */
#include "toolbox/annotation/wisp/WispDetectPeaks.h"

#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/annotation/wisp/WispTransformator.h"

#include <algorithm>
#include <limits>
#include <new>

namespace KORU::QOR
{

namespace
{

// SettingsOfKind fills these fields by position, so reordering them would silently swap settings.
struct SKindSettings
{
    uint32_t fitModel;
    uint32_t patternCheckMode;
    uint8_t refineByCorrelation;
};

// Only kinds 1 to 3 depend on the switch. Kinds without a case of their own, such as 0 and 9, take
// the default and so refine by correlation.
SKindSettings SettingsOfKind(uint32_t kind, bool detectModeSwitch)
{
    switch (kind)
    {
    case 1:
    case 2:
    case 3:
        return {detectModeSwitch ? 1u : 0u, 0, 0};
    case 4:
    case 10:
        return {0, 0, 1};
    case 5:
    case 7:
        return {2, 1, 0};
    case 6:
        return {2, 0, 0};
    case 8:
        return {0, 1, 0};
    default:
        return {0, 1, 1};
    }
}

// The candidate loop's limit on accepted records: kinds 4 and 10 count
// twice per record against three times the peak limit, the others once
// against four times; in 64 bits, so that no limit wraps.
bool LimitReached(uint32_t kind, uint64_t accepted, uint32_t maxPeaks)
{
    if (kind == 4 || kind == 10)
    {
        // With a limit of 100 this stops at 150 records (2 * 150 >= 300), while the other kinds go
        // on to 400.
        return 2 * accepted >= 3 * static_cast<uint64_t>(maxPeaks);
    }
    return accepted >= 4 * static_cast<uint64_t>(maxPeaks);
}

} // namespace

uint32_t CWispP_DetectPeaks::SetUp(CWispRunContext&, std::vector<double>* detectOut, uint32_t maxPeaks,
                                   double relThreshold, double threshSN, double minIntensity, double maxIntensity,
                                   uint32_t lowIndex, uint32_t highIndex)
{
    // A caller's vector it wrote into before is never taken for its own.
    if (detectOut != nullptr)
    {
        m_DetectOut.Borrow(detectOut);
    }
    else
    {
        m_DetectOut.KeepOwn();
    }
    m_dRelThreshold = relThreshold >= 0.0 && relThreshold <= 100.0 ? relThreshold : 0.0;
    m_dMaxIntensity = maxIntensity > minIntensity ? maxIntensity : kWispHalfMaxDouble;
    m_dMinIntensity = minIntensity;
    m_dThreshSN = threshSN;
    m_nMaxPeaks = maxPeaks;
    m_nHighIndex = highIndex;
    m_nLowIndex = lowIndex;
    return kWispSuccess;
}

// For minimum 1, maximum 10 and y = 0, 3, 12, 4, 1, 5 over the whole range, the hit at index 2
// widens down to 0 and up to 4. Indices 0 to 3 become 0 and the scan resumes at 4.
void CWispP_DetectPeaks::BlankSaturatedRegions(std::vector<double>& y) const
{
    const size_t high = std::min<size_t>(m_nHighIndex, y.size());
    const size_t low = m_nLowIndex;
    size_t i = low;
    while (i < high)
    {
        if (y[i] <= m_dMaxIntensity)
        {
            ++i;
            continue;
        }
        size_t lower = i;
        // The negated comparison lets a NaN count as above the minimum, so it does not end the
        // run. The walk also stops at the low index, even if the value there is still high.
        while (lower > low && !(y[lower] <= m_dMinIntensity))
        {
            --lower;
        }
        size_t upper = i;
        while (upper < high && !(y[upper] <= m_dMinIntensity))
        {
            ++upper;
        }
        std::fill(y.begin() + static_cast<std::ptrdiff_t>(lower), y.begin() + static_cast<std::ptrdiff_t>(upper), 0.0);
        // The i + 1 branch keeps the scan moving when the run is empty.
        i = upper > lower ? upper : i + 1;
    }
}

uint32_t CWispP_DetectPeaks::FindCandidates(CWispRunContext& context)
{
    // A kind left at 0 leads to the noise-scaled search, as do 1, 2, 3 and 9.
    uint32_t kind = 0;
    context.m_Parameter.GetOption1(kind);
    switch (kind)
    {
    case 5:
    case 6:
    case 7:
        return FindCandidatesAutoCorrelated(context);
    case 8:
        return FindCandidatesSegmented(context);
    case 4:
    case 10:
        return FindCandidatesInRange(context);
    default:
        return FindCandidatesNoiseScaled(context);
    }
}

uint32_t CWispP_DetectPeaks::Do_DetectPeaks(CWispRunContext& context)
{
    // The relative threshold of this search starts from its own records.
    m_dBasePeak = 0.0;
    std::vector<double>* detectOut = m_DetectOut.Get();
    if (detectOut == nullptr)
    {
        return kWispObjectMissing;
    }
    // One abscissa value per intensity and at least one point, before any
    // index is derived from the length; the index type of the transformator
    // bounds the length.
    if (context.m_pX == nullptr || context.m_pY == nullptr || context.m_pY->empty() ||
        context.m_pX->size() != context.m_pY->size() ||
        context.m_pY->size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        return kWispDataMissing;
    }
    if (!context.m_pWorkspace)
    {
        return kWispObjectMissing;
    }
    const std::vector<double>& y = *context.m_pY;
    const auto n = static_cast<uint32_t>(y.size());
    // The high index is inclusive here, so n - 1 is the largest usable value; n >= 1 is already
    // assured, so the subtraction cannot wrap.
    if (m_nHighIndex >= n)
    {
        m_nHighIndex = n - 1;
    }

    uint32_t kind = 0;
    context.m_Parameter.GetOption1(kind);
    bool detectModeSwitch = false;
    context.m_Parameter.GetDetectModeSwitch(detectModeSwitch);
    {
        CWispWorkspace& ws = *context.m_pWorkspace;
        ws.m_bRefineByCorrelation = 1;
        const SKindSettings settings = SettingsOfKind(kind, detectModeSwitch);
        ws.m_nFitModel = settings.fitModel;
        ws.m_nPatternCheckMode = settings.patternCheckMode;
        ws.m_bRefineByCorrelation = settings.refineByCorrelation;
    }

    // Clears the repeat tracking, so choices made in an earlier search do not count towards this
    // one's limit on repeated points.
    m_nLastPeakIndex = 0;
    m_nRepeatCount = 0;

    // The baseline is recomputed only when the search range reaches outside the range it already
    // covers.
    if (m_nLowIndex < context.m_AbInitioBaseline->GetFrom() || m_nHighIndex > context.m_AbInitioBaseline->GetTo())
    {
        const uint32_t status = context.m_AbInitioBaseline->RunBaselineOnRange(context, m_nLowIndex, m_nHighIndex);
        if (status != kWispSuccess)
        {
            return status;
        }
    }
    // The rerun may have replaced the workspace's transformator, not the
    // workspace itself.
    CWispWorkspace& ws = *context.m_pWorkspace;
    ws.m_Transformator = RestrictToIndexRange(ws.m_Transformator, 0, n - 1);
    if (!ws.m_Transformator)
    {
        return kWispObjectMissing;
    }

    m_nPoints = n;
    try
    {
        // The first copy is blanked and then used up by the loop; this method leaves the second as
        // loaded.
        ws.m_vBuffer1.assign(y.begin(), y.end());
        ws.m_vBuffer2.assign(y.begin(), y.end());
        // The output vector only grows. A longer one keeps its size, and its values from index n
        // on are not zeroed below.
        if (detectOut->size() < n)
        {
            detectOut->resize(n, 0.0);
        }
    }
    catch (const std::bad_alloc&)
    {
        ws.m_vBuffer1.clear();
        ws.m_vBuffer2.clear();
        return kWispObjectMissing;
    }
    ws.m_nPoints = n;
    ws.m_dThreshSN = m_dThreshSN;
    std::fill(detectOut->begin(), detectOut->begin() + n, 0.0);

    BlankSaturatedRegions(ws.m_vBuffer1);

    const uint32_t found = FindCandidates(context);
    if (found != kWispSuccess)
    {
        return found;
    }
    // The index is built over the list as it stands, so this must follow the search that fills it.
    IndexCandidates(ws);

    uint64_t accepted = 0;
    bool goOn = true;
    IRequest* request = nullptr;
    context.m_Parameter.GetRequest(request);
    while (goOn)
    {
        double intensity = 0.0;
        // Running out of candidates is the normal end of the loop, not an error.
        if (NextCandidate(context, ws.m_vBuffer1, ws.m_nPeakIndex, ws.m_nClickIndex, intensity) != kWispSuccess)
        {
            break;
        }
        context.m_CurrentPeak.Reset();
        bool keep = false;
        // The fit runs only on a candidate that was annotated; if either stage fails, keep stays
        // false and the candidate is discarded.
        if (context.m_WispPeak->Do_WispPeak(context) == kWispSuccess &&
            context.m_PeakFit->Do_PeakFit(context) == kWispSuccess)
        {
            AcceptCandidate(context, context.m_CurrentPeak, keep);
        }
        if (keep)
        {
            // Subtraction comes before the record is stored, so a failure drops this record but
            // leaves the earlier ones for post-processing.
            if (SubtractAcceptedPattern(context) != kWispSuccess)
            {
                break;
            }
            context.m_Result.AddWispPeak(context.m_CurrentPeak);
            ++accepted;
        }
        else
        {
            // Clearing the rejected candidate's surroundings keeps the loop from spending further
            // passes on the same signal.
            DiscardCandidate(ws.m_WorkPeakList, ws.m_vBuffer1, ws.m_nPeakIndex, 0.5, ws);
        }
        // Tested after the pass, so at least one candidate is tried even with a limit of 0.
        // Discarded candidates do not count.
        goOn = !LimitReached(kind, accepted, m_nMaxPeaks);
        // A stop request ends the search early but still counts as success, and the records found
        // so far are post-processed.
        if (request != nullptr && !request->Continue())
        {
            break;
        }
    }

    PostProcessRecords(context);
    return kWispSuccess;
}

} // namespace KORU::QOR
