// The part the two variable containers share (profile spectra with axes of
// their own, and line spectra): they build their common axis on first use
// and hold one spectrum at a time, resampled onto that axis, in a buffer.
// Every query builds the axis first when it is not built and returns the
// build's failure; a cancelled build leaves the axis unbuilt, so that the
// next query starts again.
#pragma once

#include "toolbox/sequences/data/SpectraSeqDataImp.h"

namespace KORU::QOR
{

class CVariableSSDImp : public CSpectraSeqDataImp
{
public:
    uint32_t GetNumberOfSpectra(uint32_t* count) override;
    uint32_t GetSpectrum(uint32_t index, std::vector<double>& x, std::vector<double>& y) override;
    uint32_t GetIntensities(uint32_t index, std::vector<double>& y) override;
    uint32_t GetNumberOfPoints(uint32_t* count) override;
    SeqTransformatorPtr GetTransformator(uint32_t* status) override;
    uint32_t GetTransformator(SeqTransformatorPtr& out) override;
    const std::vector<double>& GetCommonAxis(uint32_t* status) override;
    uint32_t GetCommonAxis(std::vector<double>& out) override;
    const std::vector<double>& GetIntensities(uint32_t index, uint32_t* status) override;
    uint32_t ReadIntensities(uint32_t index, std::vector<double>& y) override;
    uint32_t AddIntensities(uint32_t index, std::vector<double>& out, uint32_t copy, double weight,
                            double factor) override;
    // The value at each x value is that of the nearest common-axis point or
    // of one of its two neighbours, whichever has the largest magnitude
    // among those within the tolerance of x (0 when none is).
    uint32_t SampleAt(uint32_t index, const std::vector<double>& x, std::vector<double>& out, uint32_t combine,
                      double weight, double factor) override;
    // One value per spectrum: its intensity at common-axis point `point`
    // (3018 for a point beyond the axis). Each spectrum is loaded in turn.
    uint32_t GetTrace(uint32_t point, std::vector<double>& out) override;

    // Builds the common axis once; 1 when built, also when spectrum 0,
    // loaded right after, does not read.
    uint32_t BuildCommonAxis();
    // Puts spectrum `index` into the buffer (again when force > 0). 3015 for
    // an index beyond the sequence; a failed read leaves buffer and held
    // spectrum as they were.
    uint32_t LoadSpectrum(uint32_t index, int32_t force);

protected:
    CVariableSSDImp(CSpectraSeqAccess* cache, uint32_t samplingMode);
    CVariableSSDImp(const CVariableSSDImp& other, CSpectraSeqAccess* cache);

    // The container's own building of m_CommonAxis: 1, or the failure
    // (3052 when cancelled), which leaves the axis unbuilt.
    virtual uint32_t BuildAxis() = 0;
    // Spectrum `index` (below the sequence) into m_Buffer: 1, or the
    // failure, which leaves the buffer untouched.
    virtual uint32_t FillBuffer(uint32_t index) = 0;

    // Every 500 spectra: reports i / n and asks the request; false, with
    // 3052 in the status field, when it says stop.
    bool GoOn(uint32_t i, uint32_t n);
    // 1 when the axis is built, else the build's result.
    uint32_t EnsureBuilt() { return m_bBuilt ? 1u : BuildCommonAxis(); }
    // After the build: count := the size of `of`; the status field.
    uint32_t CountAfterBuild(uint32_t* count, const std::vector<double>& of);

    std::vector<double> m_Buffer;
    uint32_t m_nCurrent = 0;
    // Whether the buffer holds spectrum m_nCurrent.
    bool m_bHasCurrent = false;
    bool m_bBuilt = false;
};

} // namespace KORU::QOR
