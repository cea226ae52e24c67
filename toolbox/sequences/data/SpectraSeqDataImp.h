// The containers behind the sequence data front: each reads the spectra of
// a sequence through a sequence access cache and presents every spectrum on
// one common x axis. CSpectraSeqDataImp is their base: it holds the
// sequence axis, the common axis, the calibration of spectrum 0, the
// sampling settings, the optional cancel request and progress receiver, and
// answers the queries that need no spectrum (the sequence axis, the
// interpolation between neighbouring spectra, the debug dump).
//
// Every query returns a status (codes in SpectraSeqCodes.h). The status
// field holds the first failure of construction or of building the common
// axis, and most queries return it whenever it is not 1.
#pragma once

#include "toolbox/core/Progress.h"
#include "toolbox/sequences/data/HeldPointer.h"
#include "toolbox/sequences/data/SpectraSeqAccess.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CSpectraSeqDataImp
{
public:
    virtual ~CSpectraSeqDataImp();

    // A copy of all state over another access cache (the front's copy).
    virtual std::unique_ptr<CSpectraSeqDataImp> Clone(CSpectraSeqAccess* cache) const = 0;

    virtual uint32_t GetNumberOfSpectra(uint32_t* count) = 0;
    // x := the common axis, y := the intensities of spectrum `index`.
    virtual uint32_t GetSpectrum(uint32_t index, std::vector<double>& x, std::vector<double>& y) = 0;
    virtual uint32_t GetIntensities(uint32_t index, std::vector<double>& y) = 0;
    // The number of common-axis points.
    virtual uint32_t GetNumberOfPoints(uint32_t* count) = 0;
    virtual const std::vector<double>& GetSeqAxis(uint32_t* status);
    virtual uint32_t GetSeqAxis(std::vector<double>& out);
    virtual SeqTransformatorPtr GetTransformator(uint32_t* status);
    virtual uint32_t GetTransformator(SeqTransformatorPtr& out);
    virtual const std::vector<double>& GetCommonAxis(uint32_t* status);
    virtual uint32_t GetCommonAxis(std::vector<double>& out);
    // The container's own intensities of spectrum `index`, valid until the
    // next query; the read's status goes to `status`.
    virtual const std::vector<double>& GetIntensities(uint32_t index, uint32_t* status) = 0;
    virtual uint32_t ReadIntensities(uint32_t index, std::vector<double>& y) = 0;

    // The intensities at sequence position `position`, sampled at the x
    // values (ascending): the spectrum at that position, or linear
    // interpolation between its two neighbours (weights lambda * weight and
    // (1 - lambda) * weight); before the first or after the last spectrum
    // that spectrum. `combine` as SampleAt. 3011 for a NaN position.
    virtual uint32_t InterpolateAt(double position, const std::vector<double>& x, std::vector<double>& out,
                                   uint32_t combine, double weight, double factor);
    // copy != 0: out := the intensities; copy == 0: out[k] := factor *
    // out[k] + weight * intensity[k] over the shorter of the two.
    virtual uint32_t AddIntensities(uint32_t index, std::vector<double>& out, uint32_t copy, double weight,
                                    double factor) = 0;
    // Spectrum `index` sampled at the x values: combine 0 accumulates
    // (out[k] := factor * out[k] + weight * v) over the first min(length of
    // out, length of x) values, 1 resizes out to the x values and stores
    // weight * v, other values store the nearest point's weighted value.
    virtual uint32_t SampleAt(uint32_t index, const std::vector<double>& x, std::vector<double>& out,
                              uint32_t combine, double weight, double factor) = 0;
    // The intensity at common-axis point `point` of every spectrum, one
    // value per spectrum.
    virtual uint32_t GetTrace(uint32_t point, std::vector<double>& out) = 0;
    // The x range the line container keeps (-1, -1: all of it).
    virtual void SetRange(double low, double high);

    // tolerance := max(0, t) (NaN gives 0); 1.
    uint32_t SetTolerance(double tolerance);
    uint32_t GetSampling(uint32_t* samplingMode, double* tolerance) const;
    uint32_t SetSampling(const uint32_t* samplingMode, const double* tolerance);
    bool SetRequest(IRequest* request) { return m_Request.Set(request); }
    bool GetRequest(IRequest** out) const { return m_Request.Get(out); }
    bool SetProgressEvent(IProgressEvent* progress) { return m_Progress.Set(progress); }
    bool GetProgressEvent(IProgressEvent** out) const { return m_Progress.Get(out); }
    // True without a request, else the request's answer.
    bool ContinueRequested() const;
    void ReportProgress(double fraction) const;

    // One file per spectrum unless skip != 0: name, the spectrum's sequence
    // value as a stream writes a double by default, ".dat"; one line "x y"
    // per common-axis point with 16 significant digits. Returns the status
    // field; the writes' own results do not enter it.
    uint32_t Dump(uint32_t skip, const std::string& name);

    uint32_t GetStatus() const { return m_nStatus; }

protected:
    CSpectraSeqDataImp(CSpectraSeqAccess* cache, uint32_t samplingMode);
    CSpectraSeqDataImp(const CSpectraSeqDataImp& other, CSpectraSeqAccess* cache);
    CSpectraSeqDataImp(const CSpectraSeqDataImp&) = delete;
    CSpectraSeqDataImp& operator=(const CSpectraSeqDataImp&) = delete;

    // Lets `result` enter the status field while it is still 1.
    void Enter(uint32_t result)
    {
        if (m_nStatus == 1)
        {
            m_nStatus = result;
        }
    }
    // copy != 0: out := values; else out[k] := factor * out[k] + weight *
    // values[k] over the shorter of the two.
    static void AddInto(std::vector<double>& out, const std::vector<double>& values, uint32_t copy, double weight,
                        double factor);
    // The status field when it is not 1, else `result`.
    uint32_t Combined(uint32_t result) const { return m_nStatus != 1 ? m_nStatus : result; }
    // The constructor steps both variable containers share: the flags'
    // results, the transformator of spectrum 0, the sequence axis and the
    // kind of spectrum 0, each entering the status while it is 1.
    void ReadSequenceBasics();

    CSpectraSeqAccess* m_pCache;
    SeqTransformatorPtr m_Transformator;
    std::vector<double> m_SequenceAxis;
    std::vector<double> m_CommonAxis;
    uint32_t m_nDataKind = 0;
    uint32_t m_nStatus = 1;
    double m_dTolerance = 0.22;
    uint32_t m_nSamplingMode;
    double m_dRangeLow = -1.0;
    double m_dRangeHigh = -1.0;
    CHeldPointer<IRequest> m_Request;
    CHeldPointer<IProgressEvent> m_Progress;
};

} // namespace KORU::QOR
