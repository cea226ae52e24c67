#include "toolbox/peaks/finders/FinderBaseImp.h"

#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

namespace KORU::QOR
{

void CFinderBaseImp::RefinePeaks(const std::vector<double>*, const std::vector<double>*, uint32_t*) {}

CPeakFinderResult* AsPeakList(CBasePeakFinderResult& result)
{
    return result.GetType() == kPeakListResultType ? dynamic_cast<CPeakFinderResult*>(&result) : nullptr;
}

CSumPeakFinderResult* AsSumResult(CBasePeakFinderResult& result)
{
    return result.GetType() == kSumPeakResultType ? dynamic_cast<CSumPeakFinderResult*>(&result) : nullptr;
}

} // namespace KORU::QOR
