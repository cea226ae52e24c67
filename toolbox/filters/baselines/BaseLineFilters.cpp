/*
 * Enters the baseline filter classes in the filter factory under fixed numeric type ids, behind a
 * guard that lets the whole list run to completion only once.
 */
#include "toolbox/filters/baselines/BaseLineFilters.h"

#include "toolbox/filters/FilterFactory.h"
#include "toolbox/filters/baselines/ConvexHullBaseLine.h"
#include "toolbox/filters/baselines/ConvexHullVersions.h"
#include "toolbox/filters/baselines/HalberdHistBaseLine.h"
#include "toolbox/filters/baselines/HierarchBaseLine.h"
#include "toolbox/filters/baselines/LocalHistogramBaseLine.h"
#include "toolbox/filters/baselines/SlidingBaseLine.h"
#include "toolbox/filters/baselines/MedianBaseLine.h"
#include "toolbox/filters/baselines/ProfileFilters.h"
#include "toolbox/filters/baselines/TangentialBaseLine.h"
#include "toolbox/filters/baselines/TopHat2BaseLine.h"
#include "toolbox/filters/baselines/TopHatBaseLine.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"

#include <memory>
#include <mutex>

namespace KORU::QOR
{

void RegisterBaseLineFilters()
{
    static std::once_flag once;
    // Threads that call at the same time wait here until the running registration ends, so whoever
    // returns finds the list complete. If a registration throws, the flag stays unset and the next
    // call starts again from the first line.
    std::call_once(once,
                   []
                   {
                       // Kept inside the guarded call so that the smoothing filters are registered
                       // before any baseline filter that runs them.
                       RegisterSmoothingFilters();
                       RegisterFilterClass<CSldBaseLineImp>(4);
                       RegisterFilterClass<CConvexHullBaseLineImp>(6);
                       RegisterFilterClass<CTangentialBaseLineImp>(7);
                       RegisterFilterClass<CHalberdHistBaseLineImp>(8);
                       RegisterFilterClass<CHierarchBaseLineImp>(18);
                       RegisterFilterClass<CConvexHullBaseLineV2Imp>(21);
                       RegisterFilterClass<CConvexHullBaseLineV3Imp>(22);
                       RegisterFilterClass<CLocalHistogramBaseLineImp>(28);
                       RegisterFilterClass<CTopHatBaseLineImp>(29);
                       // The id comes from the argument and not from the place in the list: this
                       // class gets 5 although it follows 29. Lines can be reordered, but changing
                       // a number changes the class's type id.
                       RegisterFilterClass<CMedianBaseLineImp>(5);
                       RegisterFilterClass<CCalculateHistogramNoiseV2>(31);
                       RegisterFilterClass<CCalculateRunningMedian>(32);
                       RegisterFilterClass<CMeanBaseLineImp>(33);
                       RegisterFilterClass<CTopHat2BaseLineImp>(35);
                   });
}

} // namespace KORU::QOR
