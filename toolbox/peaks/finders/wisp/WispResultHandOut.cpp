#include "toolbox/peaks/finders/wisp/WispResultHandOut.h"

#include "toolbox/peaks/finders/FinderBaseImp.h"

namespace KORU::QOR
{

bool HandOutWispResult(const CWispResult& wisp, CBasePeakFinderResult& result)
{
    if (CPeakFinderResult* list = AsPeakList(result))
    {
        list->AssignFromWispResult(wisp);
        return true;
    }
    if (result.GetType() == kWispResultType)
    {
        if (auto* target = dynamic_cast<CWispResult*>(&result))
        {
            *target = wisp;
            return true;
        }
    }
    return false;
}

} // namespace KORU::QOR
