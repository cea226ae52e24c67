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

CSmoothingFilterImp::CSmoothingFilterImp()
{
    m_pResult = std::make_unique<CSmoothingResult>();
}

void CSmoothingFilterImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    uint32_t local = 1;
    uint32_t* s = status ? status : &local;
    if (AcceptParameter(parameter, s, kSmoothingParameterRefused))
    {
        SetUp(s);
    }
}

void CSmoothingFilterImp::SetUp(uint32_t*) {}

namespace
{

template <class T> void Row(uint32_t typeId)
{
    RegisterFilterCreator(typeId, [] { return std::make_unique<T>(); });
}

} // namespace

void RegisterSmoothingFilters()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       Row<CSavitskyGolaySmoothImp>(1);
                       Row<CGaussSmoothImp>(2);
                       Row<CSquareSmoothImp>(3);
                       Row<CFourierSmoothImp>(9);
                       Row<CChemicalNoiseSmoothImp>(10);
                       Row<CLaplaceSmoothImp>(11);
                       Row<CHaarSmoothImp>(12);
                       Row<CLaplaceRoughImp>(13);
                       Row<CAutoCorrImp>(14);
                       Row<CAutoCorrImpRev2>(15);
                       Row<CChemicalNoiseSmoothV2Imp>(23);
                       Row<CChemicalNoiseSmoothV3Imp>(24);
                       Row<CSlidingSumDerivativeImp>(16);
                       Row<CSavitskyGolayDerivativeImp>(17);
                       Row<CWaveletDenoisingImp>(26);
                       Row<CWaveletFeatureExtractionImp>(27);
                       Row<CReduceDataImp>(30);
                   });
}

} // namespace KORU::QOR
