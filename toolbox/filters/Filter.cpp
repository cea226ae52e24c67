/*
 * Forwards each filter operation to an implementation that the factory makes from a type id. The
 * operations go through Run, which chooses where the status is written, turns exceptions into 1900
 * and, except for GetResult, stores the outcome in the handle.
 */
#include "toolbox/filters/Filter.h"

#include "toolbox/filters/FilterFactory.h"

namespace KORU::QOR
{

CFilter::CFilter(uint32_t typeId) : m_nTypeId(typeId)
{
    CreateImplementation();
    m_nStatus = kFilterWithoutParameter;
}

CFilter::CFilter(uint32_t typeId, const CParameter& parameter, uint32_t* status) : m_nTypeId(typeId)
{
    CreateImplementation();
    SetParameter(parameter, status);
}

CFilter::~CFilter() = default;

std::unique_ptr<CFilter> CFilter::Clone() const
{
    // A missing implementation is treated like a missing parameter, so the clone is then made from
    // the type id alone.
    const CParameter* parameter = m_pImp ? m_pImp->GetParameter() : nullptr;
    if (parameter == nullptr)
    {
        return std::make_unique<CFilter>(m_nTypeId);
    }
    uint32_t status = 1;
    // The local status is dropped, but the new handle keeps the same value for GetStatus.
    return std::make_unique<CFilter>(m_nTypeId, *parameter, &status);
}

// A failure leaves m_pImp empty instead of throwing, and Run checks for that before each call.
void CFilter::CreateImplementation()
{
    try
    {
        m_pImp = CreateFilterImplementation(m_nTypeId);
        if (!m_pImp)
        {
            m_nStatus = kFilterException;
        }
    }
    catch (...)
    {
        m_pImp.reset();
        m_nStatus = kFilterException;
    }
}

template <class Call> void CFilter::Run(uint32_t* status, bool keep, Call call)
{
    // Without the caller's value, the status goes through a local one that
    // starts at the handle's, as the caller's would have.
    uint32_t local = m_nStatus;
    // An implementation that writes no status leaves the starting value in place, so callers set
    // theirs beforehand, as Compute does with 1.
    uint32_t* target = status != nullptr ? status : &local;
    try
    {
        if (!m_pImp)
        {
            *target = kFilterException;
        }
        else
        {
            call(*m_pImp, target);
        }
    }
    catch (...)
    {
        *target = kFilterException;
    }
    // Placed after the catch, so that a 1900 from an exception is stored as well.
    if (keep)
    {
        m_nStatus = *target;
    }
}

void CFilter::SetParameter(const CParameter& parameter, uint32_t* status)
{
    Run(status, true, [&](CFilterBaseImp& imp, uint32_t* s) { imp.SetParameter(parameter, s); });
}

void CFilter::Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    Run(status, true, [&](CFilterBaseImp& imp, uint32_t* s) { imp.Filter(x, y, s); });
}

void CFilter::FilterWithData(const std::vector<double>* x, std::vector<double>* y, const CParameter& spectrumData,
                             uint32_t* status)
{
    Run(status, true, [&](CFilterBaseImp& imp, uint32_t* s) { imp.FilterWithData(x, y, spectrumData, s); });
}

void CFilter::FilterWithData(const std::vector<double>* x, std::vector<double>* y, CParameter& spectrumData,
                             uint32_t* status)
{
    // Overload resolution picks this version for a non-const parameter object and the read-only
    // one for a const object.
    Run(status, true, [&](CFilterBaseImp& imp, uint32_t* s) { imp.FilterWithWritableData(x, y, spectrumData, s); });
}

void CFilter::FilterAxis(std::vector<double>* x, std::vector<double>* y, uint32_t* status,
                         const CParameter* spectrumData)
{
    Run(status, true, [&](CFilterBaseImp& imp, uint32_t* s) { imp.FilterAxis(x, y, spectrumData, s); });
}

void CFilter::GetResult(CBaseFilterResult& result, uint32_t* status)
{
    // Not kept, so that fetching a result does not hide the status of the run before it; with a
    // null status the outcome of the fetch is lost.
    Run(status, false, [&](CFilterBaseImp& imp, uint32_t* s) { imp.GetResult(result, s); });
}

} // namespace KORU::QOR
