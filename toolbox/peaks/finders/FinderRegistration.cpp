#include "toolbox/peaks/finders/FinderRegistration.h"

#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/peaks/finders/FinderFactory.h"
#include "toolbox/peaks/finders/StandardFinderImp.h"

#include <mutex>

namespace KORU::QOR
{

void RegisterPeakFinders()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       RegisterFunctionObjects();
                       RegisterSmoothingFilters();
                       RegisterBaseLineFilters();
                       // The finders of this library add their rows here as
                       // they are built.
                       RegisterFinderClass<CStandardFinderImp>(kStandardFinderType);
                   });
}

} // namespace KORU::QOR
