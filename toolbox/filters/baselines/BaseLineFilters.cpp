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

namespace
{

template <class T> void Row(uint32_t typeId)
{
    RegisterFilterCreator(typeId, [] { return std::make_unique<T>(); });
}

} // namespace

void RegisterBaseLineFilters()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       RegisterSmoothingFilters();
                       Row<CSldBaseLineImp>(4);
                       Row<CConvexHullBaseLineImp>(6);
                       Row<CTangentialBaseLineImp>(7);
                       Row<CHalberdHistBaseLineImp>(8);
                       Row<CHierarchBaseLineImp>(18);
                       Row<CConvexHullBaseLineV2Imp>(21);
                       Row<CConvexHullBaseLineV3Imp>(22);
                       Row<CLocalHistogramBaseLineImp>(28);
                       Row<CTopHatBaseLineImp>(29);
                       Row<CMedianBaseLineImp>(5);
                       Row<CCalculateHistogramNoiseV2>(31);
                       Row<CCalculateRunningMedian>(32);
                       Row<CMeanBaseLineImp>(33);
                       Row<CTopHat2BaseLineImp>(35);
                   });
}

} // namespace KORU::QOR
