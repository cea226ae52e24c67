/*
 * Reduces the convenience reads of the access interfaces to their pure virtual ones, and keeps one
 * spectrum in memory so that repeated questions about it cost no further read. Init fills the
 * sequence axis, the constancy flags and a first spectrum. After that LoadSpectrum settles whether
 * a request is answered from memory or by the access object, and the per-spectrum getters copy
 * what it left. The held lists, calibration and kind are shared state: a request for another index
 * replaces them.
 */
#include "toolbox/sequences/data/SpectraSeqAccess.h"

#include "toolbox/core/TransformatorClone.h"
#include "toolbox/sequences/data/SpectraSeqCodes.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

using namespace SEQCODES;

namespace
{

// Every failure of an access call other than 3011 is reported as 3012.
uint32_t MapFailure(uint32_t status)
{
    return status == kAccessUnavailable ? kAccessUnavailable : kAccessFailed;
}

// Two axis values agree when their difference relative to `a` (absolute
// where `a` is within 1e-12 of 0) is at most 1e-8.
bool SameAxisValue(double a, double b)
{
    const double magnitude = std::fabs(a);
    // For a = 500 a difference up to 5e-6 passes. Near zero the division would blow up, so there
    // the size of `b` alone is tested.
    const double difference = magnitude <= 1e-12 ? std::fabs(b) : std::fabs(a - b) / magnitude;
    // Written as a negation, so a NaN difference, which compares false with everything, counts as
    // agreement.
    return !(difference > 1e-8);
}

// Two empty calibrations describe the same (absent) calibration; an empty
// one and a held one do not.
bool SameCalibration(const SeqTransformatorPtr& a, const SeqTransformatorPtr& b)
{
    if (!a || !b)
    {
        return !a && !b;
    }
    return b->IsEqual(a);
}

} // namespace

// Pure in the class, yet the definition is required, because the destructor of a derived class
// calls it.
ISpectraSeqAccess::~ISpectraSeqAccess() = default;

// Reads the whole axis just for its length; an implementation that knows its count can override
// this.
uint32_t ISpectraSeqAccess::GetNumberOfSpectra(uint32_t& count)
{
    std::vector<double> axis;
    const uint32_t status = GetSequenceAxis(axis);
    if (status == kSuccess)
    {
        count = static_cast<uint32_t>(axis.size());
    }
    return status;
}

// Calibration and kind are read into locals and dropped, so by default this saves nothing over the
// full read. LoadSpectrum's cheaper paths gain only where an access overrides this or
// GetIntensities.
uint32_t ISpectraSeqAccess::GetSpectrum(uint32_t index, std::vector<double>& x, std::vector<double>& y)
{
    SeqTransformatorPtr calibration;
    uint32_t kind = 0;
    return GetSpectrumWithCalibration(index, x, y, calibration, kind);
}

// Goes through the virtual GetSpectrum, so an override of that one takes effect here too.
uint32_t ISpectraSeqAccess::GetIntensities(uint32_t index, std::vector<double>& y)
{
    std::vector<double> x;
    return GetSpectrum(index, x, y);
}

uint32_t ISpectraSeqAccess::CheckConstancy(bool& sameAxis, bool& sameCalibration, bool& sameKind)
{
    sameAxis = false;
    sameCalibration = false;
    sameKind = false;
    std::vector<double> axis;
    uint32_t status = GetSequenceAxis(axis);
    // An empty sequence returns success with all three flags false, since there is no spectrum to
    // judge by.
    if (status != kSuccess || axis.empty())
    {
        return status;
    }
    std::vector<double> x0;
    std::vector<double> y;
    SeqTransformatorPtr c0;
    uint32_t k0 = 0;
    status = GetSpectrumWithCalibration(0, x0, y, c0, k0);
    if (status != kSuccess)
    {
        return status;
    }
    sameAxis = true;
    sameCalibration = true;
    sameKind = true;
    const auto n = static_cast<uint32_t>(axis.size());
    // Integer division: n = 39 gives step 1 and reads all, n = 40 gives step 2 and reads 0, 2, ...
    // 38. The lower bound of 1 keeps the loop moving when n is below 20.
    const uint32_t step = std::max(1u, n / 20u);
    uint32_t kept = kSuccess;
    std::vector<double> xi;
    for (uint32_t i = 0; i < n; i += step)
    {
        SeqTransformatorPtr ci;
        uint32_t ki = 0;
        const uint32_t read = GetSpectrumWithCalibration(i, xi, y, ci, ki);
        if (read != kSuccess)
        {
            // The first failure is the one reported. The loop goes on, but the lists of a failed
            // read are not compared.
            if (kept == kSuccess)
            {
                kept = read;
            }
            continue;
        }
        if (xi.size() != x0.size())
        {
            sameAxis = false;
        }
        else if (sameAxis)
        {
            for (size_t j = 0; j < x0.size() && sameAxis; ++j)
            {
                sameAxis = SameAxisValue(x0[j], xi[j]);
            }
        }
        if (ki != k0)
        {
            sameKind = false;
        }
        if (!SameCalibration(c0, ci))
        {
            sameCalibration = false;
        }
        // Ends the loop before `i += step` could wrap around near the top of uint32_t. With n =
        // 100 and step 5 it stops at i = 95.
        if (n - i <= step)
        {
            break;
        }
    }
    // One failed read withdraws all three answers, even if the spectra that did read agreed.
    if (kept != kSuccess)
    {
        sameAxis = false;
        sameCalibration = false;
        sameKind = false;
        return MapFailure(kept);
    }
    return kSuccess;
}

uint32_t ILineSpectraSeqAccess::GetLineSpectrum(uint32_t index, std::vector<double>& list1,
                                                std::vector<double>& list2, std::vector<double>& list3,
                                                std::vector<double>& list4, std::vector<double>& list5,
                                                std::vector<double>& list6)
{
    SeqTransformatorPtr calibration;
    uint32_t kind = 0;
    return GetLineSpectrumWithCalibration(index, list1, list2, list3, list4, list5, list6, calibration, kind);
}

uint32_t ILineSpectraSeqAccess::GetLineSpectrumRecord(LineSpectrumRecord& record)
{
    // The record's lists are filled in place through the virtual GetLineSpectrumLists; m_nExtra is
    // left as it is.
    return GetLineSpectrumLists(record.m_nIndex, record.m_List1, record.m_List2, record.m_List3, record.m_List4,
                                record.m_List5);
}

uint32_t ILineSpectraSeqAccess::GetLineSpectrumLists(uint32_t index, std::vector<double>& list1,
                                                     std::vector<double>& list2, std::vector<double>& list3,
                                                     std::vector<double>& list4, std::vector<double>& list5)
{
    std::vector<double> list6;
    SeqTransformatorPtr calibration;
    uint32_t kind = 0;
    return GetLineSpectrumWithCalibration(index, list1, list2, list3, list4, list5, list6, calibration, kind);
}

uint32_t ILineSpectraSeqAccess::GetLineSpectrumLists3To6(uint32_t index, std::vector<double>& list3,
                                                         std::vector<double>& list4, std::vector<double>& list5,
                                                         std::vector<double>& list6)
{
    std::vector<double> list1;
    std::vector<double> list2;
    SeqTransformatorPtr calibration;
    uint32_t kind = 0;
    return GetLineSpectrumWithCalibration(index, list1, list2, list3, list4, list5, list6, calibration, kind);
}

CSpectraSeqAccess::CSpectraSeqAccess(ISpectraSeqAccess* access, IChromSeqAccess* traceAccess)
    : m_pAccess(access), m_pTraceAccess(traceAccess)
{
}

// Status, flags and held spectrum come along, so a copy of an initialised wrapper reads on without
// its own Init. The calibration is cloned so that the two wrappers do not share one object.
CSpectraSeqAccess::CSpectraSeqAccess(const CSpectraSeqAccess& other)
    : m_pAccess(other.m_pAccess), m_pTraceAccess(other.m_pTraceAccess), m_bInitialised(other.m_bInitialised),
      m_SequenceAxis(other.m_SequenceAxis), m_bSameAxis(other.m_bSameAxis),
      m_bSameCalibration(other.m_bSameCalibration), m_bSameKind(other.m_bSameKind),
      m_bHasCurrent(other.m_bHasCurrent), m_nCurrent(other.m_nCurrent), m_X(other.m_X), m_Y(other.m_Y),
      m_Calibration(CloneCalibrationTransformator(other.m_Calibration)), m_nDataKind(other.m_nDataKind),
      m_nStatus(other.m_nStatus)
{
}

CSpectraSeqAccess& CSpectraSeqAccess::operator=(const CSpectraSeqAccess& other)
{
    if (this != &other)
    {
        // The copy is complete before anything here changes, so an exception while copying leaves
        // this object as it was.
        CSpectraSeqAccess copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CSpectraSeqAccess::~CSpectraSeqAccess() = default;

uint32_t CSpectraSeqAccess::Init(bool checkConstancy)
{
    // After a failed Init m_bInitialised is still false; it is the changed status that stops a
    // second attempt.
    if (m_bInitialised || m_nStatus != kNotInitialised)
    {
        return m_nStatus;
    }
    try
    {
        uint32_t failure = kSuccess;
        // Keeps the first failure, already mapped, while the later steps still run. An axis
        // failure therefore wins over one from the constancy check.
        const auto note = [&failure](uint32_t status) {
            if (status != kSuccess && failure == kSuccess)
            {
                failure = MapFailure(status);
            }
        };
        note(m_pAccess ? m_pAccess->GetSequenceAxis(m_SequenceAxis) : kAccessUnavailable);
        if (checkConstancy)
        {
            note(m_pAccess ? m_pAccess->CheckConstancy(m_bSameAxis, m_bSameCalibration, m_bSameKind)
                           : kAccessUnavailable);
        }
        else
        {
            m_bSameAxis = false;
            m_bSameCalibration = false;
            m_bSameKind = false;
        }
        // With the same-axis flag set, LoadSpectrum fetches intensities only and leaves
        // m_nDataKind alone, so the flag may stand only where the kind is constant too.
        if (!m_bSameKind)
        {
            m_bSameAxis = false;
        }
        m_nCurrent = 0;
        uint32_t read = kAccessUnavailable;
        // Looks for the first spectrum that reads: if 0 and 1 of three fail and 2 reads,
        // m_nCurrent ends at 2. An empty axis still gets one attempt, at index 0.
        for (;;)
        {
            read = m_pAccess ? m_pAccess->GetSpectrumWithCalibration(m_nCurrent, m_X, m_Y, m_Calibration, m_nDataKind)
                             : kAccessUnavailable;
            if (read == kSuccess || static_cast<size_t>(m_nCurrent) + 1 >= m_SequenceAxis.size())
            {
                break;
            }
            ++m_nCurrent;
        }
        // A readable spectrum does not make up for a failed axis or constancy check; both must
        // have succeeded.
        if (read == kSuccess && failure == kSuccess)
        {
            m_bInitialised = true;
            m_bHasCurrent = true;
            m_nStatus = kSuccess;
        }
        else
        {
            m_nStatus = failure != kSuccess ? failure : MapFailure(read);
        }
    }
    catch (...)
    {
        // Stored before the rethrow, so later loads return this code and a repeated Init does not
        // start again.
        m_nStatus = kExceptionDuringInit;
        throw;
    }
    return m_nStatus;
}

uint32_t CSpectraSeqAccess::LoadSpectrum(uint32_t index)
{
    if (m_nStatus != kSuccess)
    {
        return m_nStatus;
    }
    // The flag is needed beside the index: after a failed load m_nCurrent still names the old
    // spectrum, although its lists may have been overwritten.
    if (m_bHasCurrent && index == m_nCurrent)
    {
        return kSuccess;
    }
    // Returns before the held spectrum is touched, so a bad index costs nothing and the held one
    // stays usable.
    if (index >= m_SequenceAxis.size())
    {
        return kSpectrumIndexOutOfRange;
    }
    if (m_pAccess == nullptr)
    {
        m_bHasCurrent = false;
        return kAccessUnavailable;
    }
    // Cleared ahead of the read, so that neither a failure nor an exception leaves half-replaced
    // lists marked as held.
    m_bHasCurrent = false;
    uint32_t read = kSuccess;
    // m_X stays from an earlier load. As this path never writes it, it remains good even after a
    // failed read of intensities.
    if (m_bSameAxis)
    {
        read = m_pAccess->GetIntensities(index, m_Y);
    }
    else if (m_bSameCalibration && m_bSameKind)
    {
        read = m_pAccess->GetSpectrum(index, m_X, m_Y);
    }
    else
    {
        read = m_pAccess->GetSpectrumWithCalibration(index, m_X, m_Y, m_Calibration, m_nDataKind);
    }
    if (read != kSuccess)
    {
        return MapFailure(read);
    }
    m_bHasCurrent = true;
    m_nCurrent = index;
    return kSuccess;
}

// The count is the length of the x list. As in the other per-spectrum getters with an output
// argument, the output is written only after a successful load and otherwise keeps the caller's
// value.
uint32_t CSpectraSeqAccess::GetNumberOfPoints(uint32_t index, uint32_t& count)
{
    const uint32_t status = LoadSpectrum(index);
    if (status == kSuccess)
    {
        count = static_cast<uint32_t>(m_X.size());
    }
    return status;
}

uint32_t CSpectraSeqAccess::GetX(uint32_t index, std::vector<double>& x)
{
    const uint32_t status = LoadSpectrum(index);
    if (status == kSuccess)
    {
        x = m_X;
    }
    return status;
}

uint32_t CSpectraSeqAccess::GetY(uint32_t index, std::vector<double>& y)
{
    const uint32_t status = LoadSpectrum(index);
    if (status == kSuccess)
    {
        y = m_Y;
    }
    return status;
}

uint32_t CSpectraSeqAccess::GetXY(uint32_t index, std::vector<double>& x, std::vector<double>& y)
{
    const uint32_t status = LoadSpectrum(index);
    if (status == kSuccess)
    {
        x = m_X;
        y = m_Y;
    }
    return status;
}

uint32_t CSpectraSeqAccess::GetSpectrum(uint32_t index, std::vector<double>& x, std::vector<double>& y,
                                        SeqTransformatorPtr& calibration, uint32_t& kind)
{
    const uint32_t status = LoadSpectrum(index);
    if (status == kSuccess)
    {
        x = m_X;
        y = m_Y;
        // A clone, so the caller's calibration is independent of the held one, which the next load
        // may replace.
        calibration = CloneCalibrationTransformator(m_Calibration);
        kind = m_nDataKind;
    }
    return status;
}

uint32_t CSpectraSeqAccess::GetDataKind(uint32_t index, uint32_t& kind)
{
    const uint32_t status = LoadSpectrum(index);
    if (status == kSuccess)
    {
        kind = m_nDataKind;
    }
    return status;
}

uint32_t CSpectraSeqAccess::GetCalibrationTransformator(uint32_t index, SeqTransformatorPtr& calibration)
{
    const uint32_t status = LoadSpectrum(index);
    if (status == kSuccess)
    {
        calibration = CloneCalibrationTransformator(m_Calibration);
    }
    return status;
}

// The list is returned even when the load failed and may then hold older values, so test `status`
// first. The reference follows the wrapper: after GetXRef(3), a GetYRef(4) may have replaced the x
// list too.
const std::vector<double>& CSpectraSeqAccess::GetXRef(uint32_t index, uint32_t& status)
{
    status = LoadSpectrum(index);
    return m_X;
}

const std::vector<double>& CSpectraSeqAccess::GetYRef(uint32_t index, uint32_t& status)
{
    status = LoadSpectrum(index);
    return m_Y;
}

// Needs no load. Unlike the per-spectrum getters it resets its output on failure.
uint32_t CSpectraSeqAccess::GetNumberOfSpectra(uint32_t& count) const
{
    if (m_nStatus != kSuccess)
    {
        count = 0;
        return m_nStatus;
    }
    count = static_cast<uint32_t>(m_SequenceAxis.size());
    return kSuccess;
}

uint32_t CSpectraSeqAccess::GetSequenceAxis(std::vector<double>& axis) const
{
    if (m_nStatus != kSuccess)
    {
        axis.clear();
        return m_nStatus;
    }
    axis = m_SequenceAxis;
    return kSuccess;
}

// The flag is written whatever the status. False can also mean that Init ran without the constancy
// check.
uint32_t CSpectraSeqAccess::IsSameAxis(bool& out) const
{
    out = m_bSameAxis;
    return m_nStatus;
}

uint32_t CSpectraSeqAccess::IsSameCalibration(bool& out) const
{
    out = m_bSameCalibration;
    return m_nStatus;
}

uint32_t CSpectraSeqAccess::IsSameKind(bool& out) const
{
    out = m_bSameKind;
    return m_nStatus;
}

uint32_t CSpectraSeqAccess::GetTrace(uint32_t k, std::vector<double>& y)
{
    if (m_nStatus != kSuccess)
    {
        return m_nStatus;
    }
    if (!m_bSameAxis)
    {
        return kNoSharedAxis;
    }
    // With a shared axis m_X stands for every spectrum, so its length bounds k whichever spectrum
    // is held.
    if (k >= m_X.size())
    {
        return kTraceIndexOutOfRange;
    }
    if (m_pTraceAccess != nullptr)
    {
        std::vector<double> x;
        return m_pTraceAccess->GetTrace(k, x, y);
    }
    // Zeros first, so a spectrum that fails to read keeps its place in the trace with 0.0.
    y.assign(m_SequenceAxis.size(), 0.0);
    uint32_t result = kSuccess;
    std::vector<double> intensities;
    for (size_t i = 0; i < y.size(); ++i)
    {
        // Asks the access directly instead of LoadSpectrum, which leaves the held spectrum in
        // place. Each call reads the whole sequence: 1000 spectra mean 1000 reads per trace.
        uint32_t read = m_pAccess ? m_pAccess->GetIntensities(static_cast<uint32_t>(i), intensities)
                                  : kAccessUnavailable;
        if (read == kSuccess)
        {
            // A spectrum shorter than the shared axis has no point k.
            if (k < intensities.size())
            {
                y[i] = intensities[k];
            }
            else
            {
                read = kTraceIndexOutOfRange;
            }
        }
        if (read != kSuccess && result == kSuccess)
        {
            result = read;
        }
    }
    return result;
}

uint32_t CSpectraSeqAccess::WriteSpectrum(uint32_t index, const void* data)
{
    // A cross-cast to an unrelated interface. It yields null both for a null access and for one
    // that cannot write, so the two cases share one status.
    auto* writer = dynamic_cast<ISpectraSeqWrite*>(m_pAccess);
    return writer != nullptr ? writer->WriteSpectrum(index, data) : kAccessUnavailable;
}

std::unique_ptr<CSpectraSeqAccess> CSpectraSeqAccess::Clone() const
{
    return std::make_unique<CSpectraSeqAccess>(*this);
}

// Init is not repeated on the new access: axis, flags and held spectrum are taken over, so the new
// access must offer the same sequence.
std::unique_ptr<CSpectraSeqAccess> CSpectraSeqAccess::CloneWithAccess(ISpectraSeqAccess* access,
                                                                      IChromSeqAccess* traceAccess) const
{
    auto copy = std::make_unique<CSpectraSeqAccess>(*this);
    copy->m_pAccess = access;
    copy->m_pTraceAccess = traceAccess;
    return copy;
}

} // namespace KORU::QOR
