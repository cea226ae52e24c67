#include "toolbox/peaks/finders/wisp/Wisp2Imp.h"

#include "toolbox/core/BaseException.h"
#include "toolbox/peaks/finders/wisp/WispResultHandOut.h"

#include <limits>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kWrongParameter = 404;
constexpr uint32_t kWrongResult = 405;
constexpr uint32_t kNotValid = 407;
constexpr uint32_t kDataMissing = 414;

} // namespace

uint32_t Wisp2StatusOfEngineCode(uint32_t code)
{
    if (code == 0)
    {
        return 1;
    }
    if (code >= 2 && code <= 13)
    {
        return kWisp2EngineCodeBase + code;
    }
    return kWisp2UnknownEngineCode;
}

CWISP2Imp::CWISP2Imp(const CWISP2Imp& other)
    : CFinderBaseImp(other), m_Parameter(other.m_Parameter), m_Result(other.m_Result)
{
}

void CWISP2Imp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    const auto* wisp2 = dynamic_cast<const CWisp2Parameter*>(&parameter);
    if (wisp2 == nullptr || parameter.GetType() != CWisp2Parameter::kTypeId)
    {
        *status = kWrongParameter;
        return;
    }
    m_Parameter = *wisp2;
    *status = m_Parameter.Validate() ? 1 : kNotValid;
}

void CWISP2Imp::SetData(const std::vector<double>*, const std::vector<double>*, uint32_t* status)
{
    *status = kWisp2NotSupported;
}

void CWISP2Imp::Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    *status = 1;
    // The engine takes the count as 32 bits.
    if (x == nullptr || y == nullptr || x->size() != y->size() ||
        y->size() > std::numeric_limits<uint32_t>::max())
    {
        *status = kDataMissing;
        return;
    }
    if (y->empty())
    {
        return;
    }
    // Set up only here: the two refusals above leave the result and what
    // GetResult makes of it as they were.
    const CSearchStatusRecorder recorder(*this, status);
    if (!m_pEngine)
    {
        m_pEngine = CreateDeisotoping();
        if (!m_pEngine)
        {
            KORU_QOR_THROW_BASE_EXCEPTION("the deisotoping creator made no engine");
        }
    }
    m_vIntensities.assign(y->begin(), y->end());
    std::shared_ptr<CBasePeakFinderResult> peaks;
    // The engine is told of the two vectors only for this run.
    struct SStorage
    {
        DeisotopingEngine& engine;
        ~SStorage() { engine.SetSpectrumStorage(nullptr, nullptr); }
    } storage{*m_pEngine};
    m_pEngine->SetSpectrumStorage(x, &m_vIntensities);
    // The engine empties the result of the last search before its first
    // step: from here a failure leaves no result to hand out.
    MarkResultReplaced();
    const uint32_t code = m_pEngine->Run(x->data(), m_vIntensities.data(), static_cast<uint32_t>(y->size()),
                                         peaks, m_Parameter, m_Result);
    *status = Wisp2StatusOfEngineCode(code);
}

bool CWISP2Imp::FindPeakAtMass(double, CBasePeakFinderResult&, uint32_t* status)
{
    *status = kWisp2NotSupported;
    return false;
}

void CWISP2Imp::GetResult(CBasePeakFinderResult& result, uint32_t* status)
{
    if (RefuseAfterFailedSearch(result, status,
                                [this](CBasePeakFinderResult& out) { return HandOutFailedWispSearch(m_Result, out); }))
    {
        return;
    }
    *status = HandOutWispResult(m_Result, result) ? 1 : kWrongResult;
}

} // namespace KORU::QOR
