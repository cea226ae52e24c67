/*
 * Moves a finder's WISP result into whichever result class the caller supplied. The functions
 * share the same two type checks, so TakesWispResult can tell before a search whether the hand-out
 * will succeed.
 */
#include "toolbox/peaks/finders/wisp/WispResultHandOut.h"

#include "toolbox/peaks/finders/FinderBaseImp.h"

#include <vector>

namespace KORU::QOR
{

namespace
{

CWispResult* AsWispResult(CBasePeakFinderResult& result)
{
    // Both the type id and the actual class must match; a disagreement gives null, which callers
    // treat as an unsupported result.
    return result.GetType() == kWispResultType ? dynamic_cast<CWispResult*>(&result) : nullptr;
}

} // namespace

bool HandOutWispResult(const CWispResult& wisp, CBasePeakFinderResult& result)
{
    if (CPeakFinderResult* list = AsPeakList(result))
    {
        list->AssignFromWispResult(wisp);
        return true;
    }
    if (CWispResult* target = AsWispResult(result))
    {
        *target = wisp;
        return true;
    }
    return false;
}

bool TakesWispResult(CBasePeakFinderResult& result)
{
    return AsPeakList(result) != nullptr || AsWispResult(result) != nullptr;
}

bool HandOutFailedWispSearch(const CWispResult& wisp, CBasePeakFinderResult& result)
{
    if (CPeakFinderResult* list = AsPeakList(result))
    {
        *list = CPeakFinderResult();
        return true;
    }
    if (CWispResult* target = AsWispResult(result))
    {
        // Copied before the target is reset: if `wisp` and `result` are the same object, the
        // assignment below would discard the vectors first.
        const std::vector<double> baseline = wisp.GetIntensityData1();
        const std::vector<double> noise = wisp.GetIntensityData2();
        const std::vector<double> detection = wisp.GetIntensityData3();
        *target = CWispResult();
        target->SetStageVectors(&baseline, &noise, &detection);
        return true;
    }
    return false;
}

} // namespace KORU::QOR
