/*
 * Holds the state that containers over a sequence of spectra share and answers the queries that
 * can be settled from it. InterpolateAt and Dump work out which spectra are wanted from the
 * sequence axis and leave the reading to the virtual SampleAt and GetIntensities. That axis must
 * be filled first, as ReadSequenceBasics does through the access cache; while it is empty both
 * return success and do nothing. The cache is a plain pointer that is not deleted here, so it has
 * to outlive the container.
 */
#include "toolbox/sequences/data/SpectraSeqDataImp.h"

#include "toolbox/core/DumpVector.h"
#include "toolbox/core/TransformatorClone.h"
#include "toolbox/sequences/data/SpectraSeqCodes.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace KORU::QOR
{

using namespace SEQCODES;

CSpectraSeqDataImp::CSpectraSeqDataImp(CSpectraSeqAccess* cache, uint32_t samplingMode)
    : m_pCache(cache), m_nSamplingMode(samplingMode)
{
}

// The cache comes from the caller, not from `other`, so the copy can read through its own. The
// transformator is cloned, and the status is taken over, so a failed container gives a failed
// copy.
CSpectraSeqDataImp::CSpectraSeqDataImp(const CSpectraSeqDataImp& other, CSpectraSeqAccess* cache)
    : m_pCache(cache), m_Transformator(CloneCalibrationTransformator(other.m_Transformator)),
      m_SequenceAxis(other.m_SequenceAxis), m_CommonAxis(other.m_CommonAxis), m_nDataKind(other.m_nDataKind),
      m_nStatus(other.m_nStatus), m_dTolerance(other.m_dTolerance), m_nSamplingMode(other.m_nSamplingMode),
      m_dRangeLow(other.m_dRangeLow), m_dRangeHigh(other.m_dRangeHigh), m_Request(other.m_Request),
      m_Progress(other.m_Progress)
{
}

CSpectraSeqDataImp::~CSpectraSeqDataImp() = default;

// Each call runs even after a failure, but Enter keeps only the first one, so the order decides
// which failure is reported. The flag values are dropped; only the results of asking count here.
void CSpectraSeqDataImp::ReadSequenceBasics()
{
    bool flag = false;
    Enter(m_pCache->IsSameCalibration(flag));
    Enter(m_pCache->IsSameKind(flag));
    Enter(m_pCache->GetCalibrationTransformator(0, m_Transformator));
    const uint32_t axis = m_pCache->GetSequenceAxis(m_SequenceAxis);
    if (axis != kSuccess)
    {
        // Whatever a failed read left behind is dropped, so InterpolateAt and Dump find no spectra
        // to work on.
        m_SequenceAxis.clear();
    }
    Enter(axis);
    Enter(m_pCache->GetDataKind(0, m_nDataKind));
}

const std::vector<double>& CSpectraSeqDataImp::GetSeqAxis(uint32_t* status)
{
    PutStatus(status, m_nStatus);
    return m_SequenceAxis;
}

uint32_t CSpectraSeqDataImp::GetSeqAxis(std::vector<double>& out)
{
    out = m_SequenceAxis;
    return m_nStatus;
}

SeqTransformatorPtr CSpectraSeqDataImp::GetTransformator(uint32_t* status)
{
    PutStatus(status, m_nStatus);
    return m_Transformator;
}

uint32_t CSpectraSeqDataImp::GetTransformator(SeqTransformatorPtr& out)
{
    out = m_Transformator;
    return m_nStatus;
}

const std::vector<double>& CSpectraSeqDataImp::GetCommonAxis(uint32_t* status)
{
    PutStatus(status, m_nStatus);
    return m_CommonAxis;
}

uint32_t CSpectraSeqDataImp::GetCommonAxis(std::vector<double>& out)
{
    out = m_CommonAxis;
    return m_nStatus;
}

uint32_t CSpectraSeqDataImp::InterpolateAt(double position, const std::vector<double>& x, std::vector<double>& out,
                                           uint32_t combine, double weight, double factor)
{
    const std::vector<double>& s = m_SequenceAxis;
    const size_t n = s.size();
    if (n == 0)
    {
        return kSuccess;
    }
    // Comparisons with NaN are false, so without this test it would pass the range checks below
    // and end up in lambda.
    if (std::isnan(position))
    {
        return kAccessUnavailable;
    }
    if (position < s[0])
    {
        return SampleAt(0, x, out, combine, weight, factor);
    }
    const auto last = static_cast<uint32_t>(n - 1);
    if (position > s[n - 1] || n == 1)
    {
        return SampleAt(last, x, out, combine, weight, factor);
    }
    // The first spectrum at or after the position; the clamps only matter
    // for an axis that does not ascend.
    auto k = static_cast<uint32_t>(std::lower_bound(s.begin(), s.end(), position) - s.begin());
    k = std::min(k, last);
    if (s[k] == position)
    {
        return SampleAt(k, x, out, combine, weight, factor);
    }
    k = std::max(k, 1u);
    const double d = s[k] - s[k - 1];
    // The earlier neighbour's share. With s = {10, 20} and position 12.5, d is 10 and lambda 0.75,
    // so spectrum 0 counts 0.75 and spectrum 1 counts 0.25. Neighbours no more than 1e-8 apart
    // give 1.0, which avoids a division by almost nothing and selects the earlier one.
    const double lambda = d > 1e-8 ? (s[k] - position) / d : 1.0;
    if (std::fabs(1.0 - lambda) < 1e-6)
    {
        return SampleAt(k - 1, x, out, combine, weight, factor);
    }
    // The caller's combine and factor apply to the first share only; the second must accumulate
    // with factor 1, or it would overwrite or rescale the first.
    SampleAt(k - 1, x, out, combine, lambda * weight, factor);
    return SampleAt(k, x, out, 0, (1.0 - lambda) * weight, 1.0);
}

void CSpectraSeqDataImp::SetRange(double low, double high)
{
    m_dRangeLow = low;
    m_dRangeHigh = high;
}

uint32_t CSpectraSeqDataImp::SetTolerance(double tolerance)
{
    m_dTolerance = tolerance > 0.0 ? tolerance : 0.0;
    return kSuccess;
}

uint32_t CSpectraSeqDataImp::GetSampling(uint32_t* samplingMode, double* tolerance) const
{
    if (samplingMode != nullptr)
    {
        *samplingMode = m_nSamplingMode;
    }
    if (tolerance != nullptr)
    {
        *tolerance = m_dTolerance;
    }
    return m_nStatus;
}

uint32_t CSpectraSeqDataImp::SetSampling(const uint32_t* samplingMode, const double* tolerance)
{
    if (samplingMode != nullptr)
    {
        m_nSamplingMode = *samplingMode;
    }
    if (tolerance != nullptr)
    {
        m_dTolerance = *tolerance;
    }
    return m_nStatus;
}

bool CSpectraSeqDataImp::ContinueRequested() const
{
    IRequest* request = m_Request.Value();
    return request == nullptr || request->Continue();
}

void CSpectraSeqDataImp::ReportProgress(double fraction) const
{
    if (IProgressEvent* progress = m_Progress.Value())
    {
        progress->Report(fraction);
    }
}

// With factor 1 and weight 0.5, an out value of 4 and a new value of 6 give 7. Copying ignores
// both numbers. Accumulating never resizes out, and its values past the shorter length stay
// unscaled.
void CSpectraSeqDataImp::AddInto(std::vector<double>& out, const std::vector<double>& values, uint32_t copy,
                                 double weight, double factor)
{
    if (copy != 0)
    {
        out = values;
        return;
    }
    const size_t count = std::min(out.size(), values.size());
    for (size_t k = 0; k < count; ++k)
    {
        out[k] = factor * out[k] + weight * values[k];
    }
}

uint32_t CSpectraSeqDataImp::Dump(uint32_t skip, const std::string& name)
{
    if (skip != 0 || m_SequenceAxis.empty())
    {
        return kSuccess;
    }
    for (size_t i = 0; i < m_SequenceAxis.size(); ++i)
    {
        // A new stream for each spectrum starts the name afresh: "run" and sequence value 12.5
        // give run12.5.dat.
        std::ostringstream file;
        file << name << m_SequenceAxis[i] << ".dat";
        uint32_t read = kSuccess;
        const std::vector<double>& intensities = GetIntensities(static_cast<uint32_t>(i), &read);
        if (read != kSuccess)
        {
            // A spectrum that does not read has nothing to show.
            continue;
        }
        uint32_t axisRead = kSuccess;
        const std::vector<double>& axis = GetCommonAxis(&axisRead);
        UNSUPPORTED::DumpVector(file.str().c_str(), axis, intensities);
    }
    return m_nStatus;
}

} // namespace KORU::QOR
