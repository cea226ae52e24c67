// The handle through which a toolbox caller holds a sequence of spectra as
// data: every spectrum on one common x axis, addressable by its index and
// by its value on the sequence axis. The front owns an access cache over
// the caller's ISpectraSeqAccess, chooses its container by the data kind of
// the first spectrum (1 resampled profiles, 2 line clusters, 3 with one
// shared axis the shared-axis profiles) and forwards every query to it. On
// top it averages groups of neighbouring spectra, hands out the trace
// matrix, builds itself from trace arrays and copies itself (a copy has its
// own access cache and container; trace arrays, which never change once
// built, are shared by the copies).
//
// States: not set up (3031) until an access is set; then ready (1) or
// failed (any other status, kept once set). Queries on a front without
// container answer its status. An exception below a forwarding operation
// sets 3033 and goes on to the caller.
//
// The request and the progress receiver stay the caller's; they, and the
// caller's access object, must outlive the front.
#pragma once

#include "toolbox/core/Progress.h"
#include "toolbox/sequences/data/HeldPointer.h"
#include "toolbox/sequences/data/SpectraSeqAccess.h"
#include "toolbox/sequences/data/SpectraSeqDataImp.h"
#include "toolbox/sequences/data/TraceArraySSA.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CSpectraSeqData
{
public:
    CSpectraSeqData();
    // SetSpectraSeqAccess.
    CSpectraSeqData(ISpectraSeqAccess* access, uint32_t queryLayout);
    // SetTraceArrays.
    CSpectraSeqData(const std::vector<double>& sequenceAxis, const std::vector<double>& commonAxis,
                    const std::vector<std::vector<double>>& traces, const uint32_t* samplingMode,
                    const double* tolerance);
    CSpectraSeqData(const CSpectraSeqData& other);
    CSpectraSeqData& operator=(const CSpectraSeqData& other);
    CSpectraSeqData(CSpectraSeqData&& other) noexcept;
    CSpectraSeqData& operator=(CSpectraSeqData&& other) noexcept;
    virtual ~CSpectraSeqData();

    // The sequence axis, one value per group when grouping is on, in the
    // front's buffer.
    virtual const std::vector<double>& GetSeqAxis(uint32_t* status);
    virtual uint32_t GetSeqAxis(std::vector<double>& out);
    virtual SeqTransformatorPtr GetTransformator(uint32_t* status);
    // One value per spectrum, whatever the grouping.
    virtual uint32_t GetRawSeqAxis(std::vector<double>& out);

    // A new access cache over the access (constancy flags read when
    // queryLayout != 0) and a container for it. A failed status stays and
    // is returned.
    uint32_t SetSpectraSeqAccess(ISpectraSeqAccess* access, uint32_t queryLayout);
    // The front over its own trace arrays: traces[j] is the trace over the
    // sequence at common-axis point j. Returns the front's status: 1 when
    // ready, 3031 when the arrays do not fit together.
    uint32_t SetTraceArrays(const std::vector<double>& sequenceAxis, const std::vector<double>& commonAxis,
                            const std::vector<std::vector<double>>& traces, const uint32_t* samplingMode,
                            const double* tolerance);
    uint32_t SetChromSeqAccess(IChromSeqAccess* traceAccess);
    bool SetRequest(IRequest* request);
    bool GetRequest(IRequest** out) const { return m_Request.Get(out); }
    bool SetProgressEvent(IProgressEvent* progress);
    bool GetProgressEvent(IProgressEvent** out) const { return m_Progress.Get(out); }
    uint32_t GetStatus() const { return m_nStatus; }
    bool IsValid() const;

    // --- Forwarded to the container.
    uint32_t GetNumberOfSpectra(uint32_t* count);
    // A failure is also kept as the front's status.
    uint32_t GetIntensities(uint32_t index, std::vector<double>& out);
    uint32_t GetNumberOfPoints(uint32_t* count);
    uint32_t GetCommonAxis(std::vector<double>& out);
    const std::vector<double>& GetCommonAxis(uint32_t* status);
    uint32_t GetTransformator(SeqTransformatorPtr& out);
    // As GetIntensities, but a failure leaves the front's status alone.
    uint32_t ReadIntensities(uint32_t index, std::vector<double>& out);
    uint32_t InterpolateAt(double position, const std::vector<double>& x, std::vector<double>& out,
                           uint32_t combine, double weight, double factor);
    uint32_t GetTrace(uint32_t point, std::vector<double>& out);
    uint32_t SetRange(double low, double high);
    uint32_t GetSampling(uint32_t* samplingMode, double* tolerance);
    uint32_t SetSampling(const uint32_t* samplingMode, const double* tolerance);
    uint32_t SetTolerance(double tolerance);
    uint32_t Dump(uint32_t skip, const std::string& name);

    // --- Groups of neighbouring spectra. Group g covers spectra g * size to
    // g * size + size (both inclusive, so neighbouring groups share their
    // boundary spectrum); the last groups move back so that they end at the
    // last spectrum, and a size of at least the number of spectra gives
    // one group of all of them. With grouping on, a size of 0 is refused:
    // the range is false, the other group queries 3011, nothing changes.
    void SetGrouping(uint32_t on, uint32_t size);
    void GetGrouping(uint32_t* on, uint32_t* size) const;
    uint32_t GetNumberOfGroups(uint32_t* count);
    bool GetGroupRange(uint32_t group, uint32_t* first, uint32_t* last);
    // The mean of the group's spectra over those that read; a failed read
    // adds nothing, and the first failure is the result.
    uint32_t GetGroupIntensities(uint32_t group, std::vector<double>& out);
    uint32_t ReadGroupIntensities(uint32_t group, std::vector<double>& out);
    // In the front's buffer, valid until its next use.
    const std::vector<double>& ReadGroupIntensities(uint32_t group, uint32_t* status);
    uint32_t GetGroupSpectrum(uint32_t group, std::vector<double>& commonAxis, std::vector<double>& out);
    // traces[j][g]: the value at common-axis point j of group g (of
    // spectrum g without grouping). The first failure of the reads, else
    // the sampling's status.
    uint32_t GetTraces(std::vector<double>& sequenceAxis, std::vector<double>& commonAxis,
                       std::vector<std::vector<double>>& traces, uint32_t* samplingMode, double* tolerance);

private:
    using Fetch = uint32_t (CSpectraSeqData::*)(uint32_t, std::vector<double>&);

    uint32_t CreateImp();
    // The spectrum range of a group, or false; `failure` receives 3011 or 1.
    bool GroupBounds(uint32_t group, uint32_t& first, uint32_t& last, uint32_t& failure);
    uint32_t GroupMean(uint32_t group, std::vector<double>& out, Fetch fetch);
    // Runs a forwarding call: the status on a front that is not valid, 3033
    // on an exception (which goes on).
    template <class Call> uint32_t Forward(Call call);
    void Release();

    uint32_t m_nStatus;
    std::unique_ptr<CSpectraSeqAccess> m_pCache;
    // Never changed once built, so copies of the front share them.
    std::shared_ptr<CTraceArraySSA> m_pTraceArrays;
    std::unique_ptr<CSpectraSeqDataImp> m_pImp;
    std::vector<double> m_Buffer;
    SeqTransformatorPtr m_Transformator;
    uint32_t m_nGrouping = 0;
    uint32_t m_nGroupSize = 1;
    CHeldPointer<IRequest> m_Request;
    CHeldPointer<IProgressEvent> m_Progress;
};

} // namespace KORU::QOR
