// The steps of a detection run after the candidate loop: related records
// completed, the joint refit, rating, pruning and filters, the best records,
// the model spectrum and the mass corrections.
#include "toolbox/annotation/wisp/WispDetectPeaks.h"
#include "toolbox/annotation/wisp/WispRunContext.h"

namespace KORU::QOR
{

namespace
{

constexpr double kRelatedTolerance = 0.2;
constexpr double kDefaultGoodnessThreshold = 0.01;

} // namespace

// Runs the closing steps in a fixed order on the records in context.m_Result. Steps that remove
// records are followed by a fresh grouping where groups are used, since the groups name records by
// their place in the list. The statuses returned by the rating and pruning steps are not looked
// at.
void CWispP_DetectPeaks::PostProcessRecords(CWispRunContext& context)
{
    std::vector<double>* detectOut = m_DetectOut.Get();
    if (detectOut == nullptr || !context.m_pWorkspace || context.m_pY == nullptr)
    {
        return;
    }
    CWispWorkspace& ws = *context.m_pWorkspace;
    CWispResult& result = context.m_Result;
    const CWispParameter& parameter = context.m_Parameter;
    // 0 belongs to none of the kind lists below: a kind left at 0 skips the related-record steps
    // and is rated by RatePeaks.
    uint32_t kind = 0;
    parameter.GetOption1(kind);
    std::vector<double> differences;
    const bool listed = parameter.GetMassDifferenceList(differences);
    // Related records need both a list of mass differences and one of these kinds. Kind 6 is the
    // only one that is also rated by width.
    const bool related = listed && (kind == 1 || kind == 2 || kind == 4 || kind == 6 || kind == 10);
    bool groups = false;
    parameter.GetOption5(groups);
    const bool byWidth = kind == 5 || kind == 6 || kind == 7;
    // Whether m_RelatedGroups name the records as they are now.
    bool groupsCurrent = false;

    if (related)
    {
        if (groups)
        {
            RegroupRelatedPeaks(context);
            AddMissingGroupMembers(ws.m_Transformator, result, differences, kRelatedTolerance);
        }
        else
        {
            AddMissingRelatedPeaks(ws.m_Transformator, result, differences, kRelatedTolerance);
        }
    }

    uint32_t status = kWispSuccess;
    EnhanceResults(kind, result, ws.m_Transformator, *detectOut, ws.m_vBuffer2, *context.m_pY, status);
    if (byWidth)
    {
        // Pruning by goodness compares the records' ratings, so the rating has to come first. The
        // survivors are then enhanced again, and the later rating by width works on those new
        // values.
        RatePeaksByWidth(context);
        PruneNeighboursByGoodness(context);
        EnhanceResults(kind, result, ws.m_Transformator, *detectOut, ws.m_vBuffer2, *context.m_pY, status);
    }
    else if (kind == 1 || kind == 2)
    {
        PruneNeighboursByShape(context);
    }

    if (related)
    {
        if (groups)
        {
            RegroupRelatedPeaks(context);
            groupsCurrent = true;
        }
        else
        {
            AnnotateRelatedPeaks(result, differences, groups, kRelatedTolerance);
        }
    }

    const size_t beforeRating = result.GetWispPeaks().size();
    if (byWidth)
    {
        RatePeaksByWidth(context);
    }
    else
    {
        RatePeaks(context);
    }
    // The rating may remove records; groups of the old list would flag
    // the wrong ones.
    if (result.GetWispPeaks().size() != beforeRating)
    {
        groupsCurrent = false;
    }

    double threshold = kDefaultGoodnessThreshold;
    parameter.GetGoodnessThreshold(threshold);
    // Reached with stale groups when the rating shortened the list, or with none yet when the kind
    // is not a related one, such as 5 or 7.
    if (listed && groups && !groupsCurrent)
    {
        RegroupRelatedPeaks(context);
    }
    FlagRelatedPeaks(context);
    FilterByGoodness(context, threshold);
    FilterNeighbours(context);
    if (groups)
    {
        // The filters above may have changed the list, so the groups are rebuilt before the flags
        // are set a second time for FilterByThresholds.
        RegroupRelatedPeaks(context);
    }
    FlagRelatedPeaks(context);
    FilterByThresholds(context);

    uint32_t sortKey = 0;
    if (parameter.CBaseFinderParameter::GetOption9(sortKey))
    {
        // Comes before the model spectrum and the mass corrections, which therefore work from the
        // shortened list.
        result.SortAndTruncate(sortKey, m_nMaxPeaks);
    }

    BuildModelSpectrum(context, status);
    ApplyMassCorrections(context, status);
}

} // namespace KORU::QOR
