#include "toolbox/peaks/finders/FinderRegistration.h"

#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/functions/FunctionRegistration.h"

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
                       // The finders of this library add their rows here as
                       // they are built.
                   });
}

} // namespace KORU::QOR
