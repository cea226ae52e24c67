/*
 * A front object owns one processor implementation, chosen by kind when it is built, and passes
 * its calls on through one forwarding helper. That helper presets the caller's status and, when an
 * exception passes through, records it in m_nStatus before throwing it on. The implementation base
 * keeps the current parameter and the last result, so a run reads what SetParameter stored, and
 * GetResultData hands out what SetResult last put in place.
 */
#include "toolbox/sequences/processors/SpectraSeqProc.h"

#include "toolbox/sequences/data/SpectraSeqCodes.h"
#include "toolbox/sequences/processors/ConstBaseLineProc.h"
#include "toolbox/sequences/processors/HierarchBaseLineProc.h"
#include "toolbox/sequences/processors/SpectraSeqProcCodes.h"

namespace KORU::QOR
{

using namespace SEQCODES;

namespace
{

// The kind of the hierarchical baseline; every other kind gives the
// constant one.
constexpr uint32_t kHierarchicalKind = 2;

} // namespace

CSpectraSeqProcImp::CSpectraSeqProcImp(std::unique_ptr<CBaseFilterParameter> parameter)
    : m_pParameter(std::move(parameter))
{
}

CSpectraSeqProcImp::~CSpectraSeqProcImp() = default;

void CSpectraSeqProcImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    // The parameter held now fixes the accepted type id, so a replacement can change values but
    // not the parameter class. A refused one leaves the held parameter untouched.
    if (parameter.GetType() != m_pParameter->GetType())
    {
        PutStatus(status, kWrongParameterClass);
        return;
    }
    std::unique_ptr<CParameter> clone = parameter.Clone();
    auto* filterParameter = dynamic_cast<CBaseFilterParameter*>(clone.get());
    if (filterParameter == nullptr)
    {
        PutStatus(status, kWrongParameterClass);
        return;
    }
    // Ownership moves from clone to m_pParameter; without the release both would delete the same
    // object.
    clone.release();
    m_pParameter.reset(filterParameter);
    PutStatus(status, kSuccess);
}

void CSpectraSeqProcImp::GetResultData(CSpectraSeqData& out, uint32_t* status)
{
    PutStatus(status, kSuccess);
    out = m_Result;
}

const CSpectraSeqData& CSpectraSeqProcImp::GetResultData(uint32_t* status) const
{
    PutStatus(status, kSuccess);
    return m_Result;
}

uint32_t CSpectraSeqProcImp::SetResult(const std::vector<double>& positions, const std::vector<double>& commonAxis,
                                       const std::vector<std::vector<double>>& traces, uint32_t samplingMode,
                                       double tolerance)
{
    CSpectraSeqData result;
    const uint32_t status = result.SetTraceArrays(positions, commonAxis, traces, &samplingMode, &tolerance);
    // The new data moves in whatever the status, so a failed build also replaces the earlier
    // result. Only an exception above keeps it.
    m_Result = std::move(result);
    return status;
}

CSpectraSeqProc::CSpectraSeqProc(uint32_t kind) : m_nStatus(kNoParameterYet), m_nKind(kind)
{
    m_pImp = CreateImp(kind);
}

CSpectraSeqProc::CSpectraSeqProc(uint32_t kind, const CParameter& parameter, uint32_t* status)
    : CSpectraSeqProc(kind)
{
    SetParameter(parameter, status);
}

CSpectraSeqProc::~CSpectraSeqProc() = default;

std::unique_ptr<CSpectraSeqProcImp> CSpectraSeqProc::CreateImp(uint32_t kind)
{
    try
    {
        if (kind == kHierarchicalKind)
        {
            return std::make_unique<CSSPHierarchBaseLineImp>();
        }
        return std::make_unique<CSSPConstBaseLineImp>();
    }
    catch (...)
    {
        m_nStatus = kExceptionInProcessor;
        throw;
    }
}

template <class Call> void CSpectraSeqProc::Forward(uint32_t* status, Call call)
{
    // This preset is what the caller reads when there is no implementation, or when the call
    // throws before writing a status.
    PutStatus(status, kNoParameterYet);
    if (!m_pImp)
    {
        return;
    }
    try
    {
        call(*m_pImp);
    }
    catch (...)
    {
        m_nStatus = kExceptionInProcessor;
        throw;
    }
}

void CSpectraSeqProc::SetParameter(const CParameter& parameter, uint32_t* status)
{
    // A local status lets the outcome be tested below, whatever pointer the caller passed.
    uint32_t result = kNoParameterYet;
    try
    {
        Forward(&result, [&](CSpectraSeqProcImp& imp) { imp.SetParameter(parameter, &result); });
    }
    catch (...)
    {
        PutStatus(status, kExceptionInProcessor);
        throw;
    }
    // Only the first accepted parameter lifts the initial state; a recorded exception stays, and a
    // later refusal does not undo success.
    if (result == kSuccess && m_nStatus == kNoParameterYet)
    {
        m_nStatus = kSuccess;
    }
    PutStatus(status, result);
}

void CSpectraSeqProc::GetResultData(CSpectraSeqData& out, uint32_t* status)
{
    Forward(status, [&](CSpectraSeqProcImp& imp) { imp.GetResultData(out, status); });
}

const CSpectraSeqData& CSpectraSeqProc::GetResultData(uint32_t* status)
{
    // The fallback gives the returned reference a target when no implementation exists.
    const CSpectraSeqData* result = &m_OwnData;
    Forward(status, [&](CSpectraSeqProcImp& imp) { result = &imp.GetResultData(status); });
    if (!m_pImp)
    {
        PutStatus(status, kNoProcessor);
    }
    return *result;
}

void CSpectraSeqProc::Process(CSpectraSeqData& input, uint32_t* status)
{
    Forward(status, [&](CSpectraSeqProcImp& imp) { imp.Process(input, status); });
}

} // namespace KORU::QOR
