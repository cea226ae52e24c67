// A sequence of spectra held in memory as traces: trace k holds, for every
// spectrum of the sequence, the value at trace mass k. Spectrum i is then
// the trace masses as x and the i-th value of every trace as y, of data
// kind 3 (one axis for the whole sequence).
//
// The values are kept in one block, spectrum by spectrum, so that reading a
// spectrum is one contiguous copy and a long sequence costs one allocation
// rather than one per trace.
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/sequences/data/SpectraSeqAccess.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CTraceArraySSA : public ISpectraSeqAccess, public IChromSeqAccess
{
public:
    // Copies the three lists; calibrator of mode 5 (none), kind 3. Status
    // 1, or 5 when the number of traces differs from the number of trace
    // masses or a trace does not hold one value per spectrum: such an array
    // keeps its axes but no trace, and every spectrum and trace read gives
    // 3011.
    CTraceArraySSA(const std::vector<double>& sequenceAxis, const std::vector<double>& traceMasses,
                   const std::vector<std::vector<double>>& traces);
    CTraceArraySSA(const CTraceArraySSA& other);
    CTraceArraySSA& operator=(const CTraceArraySSA&) = delete;
    ~CTraceArraySSA() override;

    // --- ISpectraSeqAccess
    uint32_t GetSequenceAxis(std::vector<double>& axis) override;
    uint32_t GetIntensities(uint32_t index, std::vector<double>& y) override;
    // Leaves the caller's calibration untouched.
    uint32_t GetSpectrumWithCalibration(uint32_t index, std::vector<double>& x, std::vector<double>& y,
                                        SeqTransformatorPtr& calibration, uint32_t& kind) override;
    // All three true; returns the status.
    uint32_t CheckConstancy(bool& sameAxis, bool& sameCalibration, bool& sameKind) override;

    // Appends traces over the same sequence. Empty traces or masses: 1,
    // nothing changes. An array without axis or traces takes the new axis.
    // Otherwise the new axis must have the held one's length; and always
    // the new traces must match their masses in number and each hold one
    // value per element of the new axis: else 5 and nothing changes.
    uint32_t AppendTraces(const std::vector<double>& sequenceAxis, const std::vector<double>& traceMasses,
                          const std::vector<std::vector<double>>& traces);
    // A new array of the held axis, masses and traces (mode 5, kind 3).
    std::unique_ptr<CTraceArraySSA> Clone() const;
    uint32_t GetSpectrumWithCalibrator(uint32_t index, std::vector<double>& x, std::vector<double>& y,
                                       CCalibrator& calibrator, uint32_t& kind);

    // --- IChromSeqAccess
    uint32_t GetTraceMasses(std::vector<double>& masses) override;
    // x := the sequence axis, y := trace k; 3011 for k beyond the traces.
    uint32_t GetTrace(uint32_t k, std::vector<double>& x, std::vector<double>& y) override;

    uint32_t GetStatus() const { return m_nStatus; }

private:
    // Whether `traces` match `masses` in number and each holds `length`
    // values.
    static bool TracesFit(const std::vector<double>& masses, const std::vector<std::vector<double>>& traces,
                          size_t length);
    // Fills y with spectrum i; 3011 for an index beyond the sequence or a
    // failed array.
    uint32_t ReadSpectrum(uint32_t index, std::vector<double>& y) const;

    std::vector<double> m_SequenceAxis;
    std::vector<double> m_TraceMasses;
    // Spectrum i's values at m_Values[i * masses + k].
    std::vector<double> m_Values;
    CCalibrator m_Calibrator;
    uint32_t m_nDataKind = 3;
    uint32_t m_nStatus = 1;
};

} // namespace KORU::QOR
