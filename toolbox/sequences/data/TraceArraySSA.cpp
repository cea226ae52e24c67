/*
 * Serves one block of intensities both as spectra and as traces. The constructor turns the traces
 * it receives into m_Values, one row per spectrum with one value per mass, so a spectrum is a
 * contiguous run and a trace is read in steps of the row length. A size mismatch found there is
 * kept in m_nStatus, and spectrum and trace reads then refuse. AppendTraces widens the rows by
 * further masses; the block's size must stay the product of the two axis lengths.
 */
#include "toolbox/sequences/data/TraceArraySSA.h"

#include "toolbox/sequences/data/SpectraSeqCodes.h"

#include <algorithm>

namespace KORU::QOR
{

using namespace SEQCODES;

namespace
{

// A calibrator facade of mode 5 holds no calibration.
constexpr uint32_t kNoCalibrationMode = 5;

} // namespace

CTraceArraySSA::CTraceArraySSA(const std::vector<double>& sequenceAxis, const std::vector<double>& traceMasses,
                               const std::vector<std::vector<double>>& traces)
    : m_SequenceAxis(sequenceAxis), m_TraceMasses(traceMasses), m_Calibrator(kNoCalibrationMode)
{
    if (!TracesFit(traceMasses, traces, sequenceAxis.size()))
    {
        // Both axes are already copied here while m_Values stays empty, so an index check alone
        // would not stop a later read; the status does.
        m_nStatus = kTraceSizesDiffer;
        return;
    }
    const size_t spectra = m_SequenceAxis.size();
    const size_t masses = m_TraceMasses.size();
    m_Values.resize(spectra * masses);
    for (size_t k = 0; k < masses; ++k)
    {
        const std::vector<double>& trace = traces[k];
        for (size_t i = 0; i < spectra; ++i)
        {
            // With 3 masses, trace 1 fills places 1, 4, 7 and so on, one in each row.
            m_Values[i * masses + k] = trace[i];
        }
    }
}

// The calibrator is built anew in the mode without calibration instead of being copied. The status
// comes along, so a copy of a failed object refuses reads too.
CTraceArraySSA::CTraceArraySSA(const CTraceArraySSA& other)
    : ISpectraSeqAccess(other), IChromSeqAccess(other), m_SequenceAxis(other.m_SequenceAxis),
      m_TraceMasses(other.m_TraceMasses), m_Values(other.m_Values), m_Calibrator(kNoCalibrationMode),
      m_nStatus(other.m_nStatus)
{
}

CTraceArraySSA::~CTraceArraySSA() = default;

bool CTraceArraySSA::TracesFit(const std::vector<double>& masses, const std::vector<std::vector<double>>& traces,
                               size_t length)
{
    return traces.size() == masses.size() &&
           std::all_of(traces.begin(), traces.end(),
                       [length](const std::vector<double>& trace) { return trace.size() == length; });
}

uint32_t CTraceArraySSA::GetSequenceAxis(std::vector<double>& axis)
{
    axis = m_SequenceAxis;
    return kSuccess;
}

// A failure leaves y untouched. With 3 masses, index 1 copies places 3 to 5 of the block.
uint32_t CTraceArraySSA::ReadSpectrum(uint32_t index, std::vector<double>& y) const
{
    if (index >= m_SequenceAxis.size() || m_nStatus != kSuccess)
    {
        return kAccessUnavailable;
    }
    const size_t masses = m_TraceMasses.size();
    const auto first = m_Values.begin() + static_cast<std::ptrdiff_t>(index * masses);
    y.assign(first, first + static_cast<std::ptrdiff_t>(masses));
    return m_nStatus;
}

uint32_t CTraceArraySSA::GetIntensities(uint32_t index, std::vector<double>& y)
{
    return ReadSpectrum(index, y);
}

// The transformator argument is left as the caller passed it; x and kind are written only after a
// successful read.
uint32_t CTraceArraySSA::GetSpectrumWithCalibration(uint32_t index, std::vector<double>& x, std::vector<double>& y,
                                                    SeqTransformatorPtr&, uint32_t& kind)
{
    const uint32_t status = ReadSpectrum(index, y);
    if (status == kSuccess)
    {
        x = m_TraceMasses;
        kind = m_nDataKind;
    }
    return status;
}

uint32_t CTraceArraySSA::GetSpectrumWithCalibrator(uint32_t index, std::vector<double>& x, std::vector<double>& y,
                                                   CCalibrator& calibrator, uint32_t& kind)
{
    const uint32_t status = ReadSpectrum(index, y);
    if (status == kSuccess)
    {
        x = m_TraceMasses;
        kind = m_nDataKind;
        calibrator = m_Calibrator;
    }
    return status;
}

// The flags hold by construction: the spectra are rows over the same m_TraceMasses, with one
// calibrator and one kind for the whole object. They are set even when the returned status is a
// failure.
uint32_t CTraceArraySSA::CheckConstancy(bool& sameAxis, bool& sameCalibration, bool& sameKind)
{
    sameAxis = true;
    sameCalibration = true;
    sameKind = true;
    return m_nStatus;
}

uint32_t CTraceArraySSA::AppendTraces(const std::vector<double>& sequenceAxis, const std::vector<double>& traceMasses,
                                      const std::vector<std::vector<double>>& traces)
{
    if (traces.empty() || traceMasses.empty())
    {
        return kSuccess;
    }
    if (m_nStatus != kSuccess)
    {
        return m_nStatus;
    }
    // Without spectra or masses no values are stored yet, so the new traces may bring their own
    // sequence axis. Otherwise its length must equal that of the held axis, which stays in place.
    const bool empty = m_SequenceAxis.empty() || m_TraceMasses.empty();
    if ((!empty && sequenceAxis.size() != m_SequenceAxis.size()) ||
        !TracesFit(traceMasses, traces, sequenceAxis.size()))
    {
        return kTraceSizesDiffer;
    }
    const size_t spectra = sequenceAxis.size();
    const size_t held = empty ? 0 : m_TraceMasses.size();
    const size_t added = traceMasses.size();
    const size_t masses = held + added;
    // Wider rows move the later ones, so a new block is filled while m_Values is still being read:
    // with 2 held masses and 1 added, row 1 moves from place 2 to place 3.
    std::vector<double> values(spectra * masses);
    for (size_t i = 0; i < spectra; ++i)
    {
        const auto row = values.begin() + static_cast<std::ptrdiff_t>(i * masses);
        if (held > 0)
        {
            const auto from = m_Values.begin() + static_cast<std::ptrdiff_t>(i * held);
            std::copy(from, from + static_cast<std::ptrdiff_t>(held), row);
        }
        for (size_t k = 0; k < added; ++k)
        {
            row[static_cast<std::ptrdiff_t>(held + k)] = traces[k][i];
        }
    }
    if (empty)
    {
        m_SequenceAxis = sequenceAxis;
        // Masses may be held without any spectra. They have no values, and keeping them would make
        // the row length differ from the number of masses.
        m_TraceMasses.clear();
    }
    m_TraceMasses.insert(m_TraceMasses.end(), traceMasses.begin(), traceMasses.end());
    m_Values = std::move(values);
    return kSuccess;
}

std::unique_ptr<CTraceArraySSA> CTraceArraySSA::Clone() const
{
    return std::make_unique<CTraceArraySSA>(*this);
}

uint32_t CTraceArraySSA::GetTraceMasses(std::vector<double>& masses)
{
    masses = m_TraceMasses;
    return kSuccess;
}

uint32_t CTraceArraySSA::GetTrace(uint32_t k, std::vector<double>& x, std::vector<double>& y)
{
    if (k >= m_TraceMasses.size() || m_nStatus != kSuccess)
    {
        return kAccessUnavailable;
    }
    x = m_SequenceAxis;
    const size_t masses = m_TraceMasses.size();
    y.resize(m_SequenceAxis.size());
    // Undoes the constructor's transposition by taking one value from each row, so y is the trace
    // as it was passed in.
    for (size_t i = 0; i < y.size(); ++i)
    {
        y[i] = m_Values[i * masses + k];
    }
    return m_nStatus;
}

} // namespace KORU::QOR
