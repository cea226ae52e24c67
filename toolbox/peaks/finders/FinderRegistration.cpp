/*
 * Runs one guarded block that first registers the function objects, smoothing filters and baseline
 * filters, then stores one factory row per finder class of this library. Each row holds only a
 * creator, so no finder is constructed here; that happens when CreateFinderImplementation is asked
 * for the type id.
 */
#include "toolbox/peaks/finders/FinderRegistration.h"

#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/peaks/finders/CorrEnhPeakFinder.h"
#include "toolbox/peaks/finders/EnhSumPeakFinder.h"
#include "toolbox/peaks/finders/FTMSFinderImp.h"
#include "toolbox/peaks/finders/FinderFactory.h"
#include "toolbox/peaks/finders/StandardFinderImp.h"
#include "toolbox/peaks/finders/SumPeakFinder.h"
#include "toolbox/peaks/finders/SumPeakFinderIonNoise.h"
#include "toolbox/peaks/finders/TorveFinderImp.h"

#include <mutex>

namespace KORU::QOR
{

void RegisterPeakFinders()
{
    static std::once_flag once;
    // Callers arriving while the first call is still running wait for it, so none returns to a
    // half-filled table. If a registration throws, the flag stays unset and the next call repeats
    // the whole block, replacing finder rows already stored.
    std::call_once(once,
                   []
                   {
                       RegisterFunctionObjects();
                       RegisterSmoothingFilters();
                       // The baseline filters of the finders' baseline and
                       // noise object and of the standard search's histogram
                       // noise level.
                       RegisterBaseLineFilters();
                       RegisterFinderClass<CStandardFinderImp>(kStandardFinderType);
                       RegisterFinderClass<CSumPeakFinderImp>(kSumPeakFinderType);
                       RegisterFinderClass<CSumPeakFinderImpIonNoise>(kIonNoiseSumPeakFinderType);
                       RegisterFinderClass<CEnhSumPeakFinderImp>(kEnhSumPeakFinderType);
                       RegisterFinderClass<CCorrEnhPeakFinderImp>(kCorrEnhPeakFinderType);
                       RegisterFinderClass<CTorveFinderImp>(CTorveFinderImp::kFinderType);
                       RegisterFinderClass<CFTMSFinderImp>(CFTMSFinderImp::kFinderType);
                   });
}

} // namespace KORU::QOR
