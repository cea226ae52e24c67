// Sequence baseline processors: for every point of the common x axis of a
// sequence of spectra (a CSpectraSeqData), a baseline that varies slowly
// along the sequence axis, held at a few nodes. The result is again a
// CSpectraSeqData built from trace arrays: the node positions as sequence
// axis, the input's common-axis values, and per common-axis point one trace
// of node values.
//
// CSpectraSeqProc is the handle: it owns one processor, chosen once by kind
// (2 the hierarchical baseline, every other kind the constant baseline),
// forwards parameter, processing and result, and keeps a status of its own:
// 3051 until a parameter has been accepted, 1 after, 3055 once an exception
// passed through it (the exception goes on to the caller).
#pragma once

#include "toolbox/core/Parameter.h"
#include "toolbox/core/parameters/FilterParameter.h"
#include "toolbox/sequences/data/SpectraSeqData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CSpectraSeqProcImp
{
public:
    virtual ~CSpectraSeqProcImp();

    // Accepts a parameter of the held parameter's type id (a clone is kept,
    // status 1); another type id gives 1940 and changes nothing.
    virtual void SetParameter(const CParameter& parameter, uint32_t* status);
    // out := a deep copy of the result; status 1.
    virtual void GetResultData(CSpectraSeqData& out, uint32_t* status);
    virtual void Process(CSpectraSeqData& input, uint32_t* status) = 0;

    // The result itself; status 1.
    const CSpectraSeqData& GetResultData(uint32_t* status) const;

protected:
    // The processor starts with a default parameter of its own class.
    explicit CSpectraSeqProcImp(std::unique_ptr<CBaseFilterParameter> parameter);
    CSpectraSeqProcImp(const CSpectraSeqProcImp&) = delete;
    CSpectraSeqProcImp& operator=(const CSpectraSeqProcImp&) = delete;

    // Replaces the result by a new front over the trace arrays; its status.
    uint32_t SetResult(const std::vector<double>& positions, const std::vector<double>& commonAxis,
                       const std::vector<std::vector<double>>& traces, uint32_t samplingMode, double tolerance);

    CSpectraSeqData m_Result;
    std::unique_ptr<CBaseFilterParameter> m_pParameter;
};

class CSpectraSeqProc
{
public:
    explicit CSpectraSeqProc(uint32_t kind);
    CSpectraSeqProc(uint32_t kind, const CParameter& parameter, uint32_t* status);
    CSpectraSeqProc(const CSpectraSeqProc&) = delete;
    CSpectraSeqProc& operator=(const CSpectraSeqProc&) = delete;
    ~CSpectraSeqProc();

    // The processor of the kind; an exception while making it sets 3055
    // and goes on.
    std::unique_ptr<CSpectraSeqProcImp> CreateImp(uint32_t kind);

    void SetParameter(const CParameter& parameter, uint32_t* status);
    void GetResultData(CSpectraSeqData& out, uint32_t* status);
    // Without a processor: status 3050 and the front's own empty data.
    const CSpectraSeqData& GetResultData(uint32_t* status);
    // The front's status is not changed by processing.
    void Process(CSpectraSeqData& input, uint32_t* status);
    uint32_t GetStatus() const { return m_nStatus; }

private:
    // Runs `call` on the processor with `status` first set to 3051; an
    // exception sets the front's status to 3055 and goes on.
    template <class Call> void Forward(uint32_t* status, Call call);

    std::unique_ptr<CSpectraSeqProcImp> m_pImp;
    uint32_t m_nStatus;
    CSpectraSeqData m_OwnData;
    uint32_t m_nKind;
};

} // namespace KORU::QOR
