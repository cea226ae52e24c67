#include "toolbox/peaks/finders/wisp/WispResultHandOut.h"

#include "toolbox/peaks/finders/FinderBaseImp.h"

namespace KORU::QOR
{

namespace
{

CWispResult* AsWispResult(CBasePeakFinderResult& result)
{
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

} // namespace KORU::QOR
