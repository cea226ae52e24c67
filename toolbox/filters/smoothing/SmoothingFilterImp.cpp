/*
 * Gives the smoothing filters their common construction and parameter handling, and enters the
 * concrete classes in the filter factory. An accepted parameter leads straight to the virtual
 * SetUp, where a filter can prepare tables before Filter runs.
 */
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"

#include "toolbox/filters/FilterFactory.h"
#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/smoothing/AutoCorrelation.h"
#include "toolbox/filters/smoothing/ChemicalNoise.h"
#include "toolbox/filters/smoothing/ChemicalNoiseCorrelation.h"
#include "toolbox/filters/smoothing/ChemicalNoiseFourier.h"
#include "toolbox/filters/smoothing/FourierSmooth.h"
#include "toolbox/filters/smoothing/ReduceData.h"
#include "toolbox/filters/smoothing/SavitzkyGolay.h"
#include "toolbox/filters/smoothing/SlidingSumDerivative.h"
#include "toolbox/filters/smoothing/WaveletDenoising.h"
#include "toolbox/filters/smoothing/WaveletFeatureExtraction.h"
#include "toolbox/filters/smoothing/WindowFilters.h"

#include <memory>
#include <mutex>

namespace KORU::QOR
{

// Creates only the result; the parameter object is left to the derived constructor, as in
// CSlidingSumDerivativeImp.
CSmoothingFilterImp::CSmoothingFilterImp()
{
    m_pResult = std::make_unique<CSmoothingResult>();
}

void CSmoothingFilterImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    uint32_t local = 1;
    // A caller may pass no status; the local one gives both calls below a valid target.
    uint32_t* s = status ? status : &local;
    if (AcceptParameter(parameter, s, kSmoothingParameterRefused))
    {
        // SetUp shares the status, so a refusal such as 1902 can come back although the parameter
        // has already been stored. After a refused parameter SetUp does not run, and earlier
        // preparations stay.
        SetUp(s);
    }
}

// Serves filters that read their parameter inside Filter, such as the sliding-sum derivative.
void CSmoothingFilterImp::SetUp(uint32_t*) {}

void RegisterSmoothingFilters()
{
    static std::once_flag once;
    // Concurrent callers wait until the first has finished. If a registration throws, the flag
    // stays open and the next call starts the list again.
    std::call_once(once,
                   []
                   {
                       RegisterFilterClass<CSavitskyGolaySmoothImp>(1);
                       RegisterFilterClass<CGaussSmoothImp>(2);
                       RegisterFilterClass<CSquareSmoothImp>(3);
                       RegisterFilterClass<CFourierSmoothImp>(9);
                       RegisterFilterClass<CChemicalNoiseSmoothImp>(10);
                       RegisterFilterClass<CLaplaceSmoothImp>(11);
                       RegisterFilterClass<CHaarSmoothImp>(12);
                       RegisterFilterClass<CLaplaceRoughImp>(13);
                       RegisterFilterClass<CAutoCorrImp>(14);
                       RegisterFilterClass<CAutoCorrImpRev2>(15);
                       RegisterFilterClass<CChemicalNoiseSmoothV2Imp>(23);
                       RegisterFilterClass<CChemicalNoiseSmoothV3Imp>(24);
                       RegisterFilterClass<CSlidingSumDerivativeImp>(16);
                       RegisterFilterClass<CSavitskyGolayDerivativeImp>(17);
                       RegisterFilterClass<CWaveletDenoisingImp>(26);
                       RegisterFilterClass<CWaveletFeatureExtractionImp>(27);
                       RegisterFilterClass<CReduceDataImp>(30);
                   });
}

} // namespace KORU::QOR
