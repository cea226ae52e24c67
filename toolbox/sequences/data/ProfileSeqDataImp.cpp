/*
 * Presents a sequence of profile spectra on one common axis, either by resampling or by passing a
 * shared axis through. In the first container BuildAxis scans the ends of each spectrum's axis and
 * lays out equidistant points, and FillBuffer then projects one spectrum onto them, so the axis
 * has to exist first. The second container decides in its constructor whether the access qualifies
 * and keeps the verdict in its status field, which its reading methods consult before they ask the
 * access cache for intensities. Both resample with two cursors that move along ascending
 * positions.
 */
#include "toolbox/sequences/data/ProfileSeqDataImp.h"

#include "toolbox/numerics/ProfileInterpolator.h"
#include "toolbox/sequences/data/SpectraSeqCodes.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

using namespace SEQCODES;

namespace
{

// The smallest step of the common axis.
constexpr double kMinimumStep = 1e-8;

// The first largest of values[first .. last].
double LargestOf(const std::vector<double>& values, size_t first, size_t last)
{
    // The last index is inclusive, hence the + 1. Callers ensure first < last, since an empty
    // range would dereference its end.
    return *std::max_element(values.begin() + static_cast<std::ptrdiff_t>(first),
                             values.begin() + static_cast<std::ptrdiff_t>(last) + 1);
}

} // namespace

CVariableProfileSSDImp::CVariableProfileSSDImp(CSpectraSeqAccess* cache, uint32_t samplingMode)
    : CVariableSSDImp(cache, samplingMode)
{
    ReadSequenceBasics();
}

CVariableProfileSSDImp::CVariableProfileSSDImp(const CVariableProfileSSDImp& other, CSpectraSeqAccess* cache)
    : CVariableSSDImp(other, cache)
{
}

std::unique_ptr<CSpectraSeqDataImp> CVariableProfileSSDImp::Clone(CSpectraSeqAccess* cache) const
{
    // The copying constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<CSpectraSeqDataImp>(new CVariableProfileSSDImp(*this, cache));
}

uint32_t CVariableProfileSSDImp::BuildAxis()
{
    // The floor keeps the division by step below defined for a tolerance of 0.
    const double step = std::max(m_dTolerance, kMinimumStep);
    double low = 1e10;
    double high = -1e10;
    bool found = false;
    const auto n = static_cast<uint32_t>(m_SequenceAxis.size());
    for (uint32_t i = 0; i < n; ++i)
    {
        if (!GoOn(i, n))
        {
            return kCancelled;
        }
        uint32_t read = kSuccess;
        // Only the first and last positions are looked at, so each list must ascend. A spectrum
        // that is empty or cannot be read is passed over and does not fail the build.
        const std::vector<double>& x = m_pCache->GetXRef(i, read);
        if (read == kSuccess && !x.empty())
        {
            found = true;
            low = std::min(low, x.front());
            high = std::max(high, x.back());
        }
    }
    std::vector<double> axis;
    if (found)
    {
        const double span = (high - low) / step;
        // Refused before anything is allocated: an axis the tolerance makes
        // too long to hold, or a range that is not finite.
        if (!(span < kMaxCommonAxisPoints))
        {
            Enter(kCommonAxisTooLarge);
            return kCommonAxisTooLarge;
        }
        // Rounding may leave the last point short of high, so points are added until it reaches
        // it. With low 100, high 101 and step 0.3 the span is 3.33, giving 3 points that end at
        // 100.6; two more bring the end to 101.2. The second condition bounds the loop whatever
        // the rounding does.
        auto points = static_cast<int64_t>(span + 0.5);
        points = std::max<int64_t>(points, 1);
        while (static_cast<double>(points - 1) * step + low < high && static_cast<double>(points) < kMaxCommonAxisPoints + 2)
        {
            ++points;
        }
        axis.resize(static_cast<size_t>(points));
        for (size_t k = 0; k < axis.size(); ++k)
        {
            // Multiplying by k, not adding step repeatedly, keeps rounding errors from piling up
            // along the axis.
            axis[k] = static_cast<double>(k) * step + low;
        }
    }
    // Stored only here, so a cancelled or refused build leaves the previous m_CommonAxis
    // untouched.
    m_CommonAxis = std::move(axis);
    return kSuccess;
}

uint32_t CVariableProfileSSDImp::FillBuffer(uint32_t index)
{
    uint32_t read = kSuccess;
    const std::vector<double>& x = m_pCache->GetXRef(index, read);
    if (read != kSuccess)
    {
        return read;
    }
    const std::vector<double>& y = m_pCache->GetYRef(index, read);
    if (read != kSuccess)
    {
        return read;
    }
    const std::vector<double>& g = m_CommonAxis;
    m_Buffer.assign(g.size(), 0.0);
    const size_t n = std::min(x.size(), y.size());
    if (n == 0)
    {
        return kSuccess;
    }
    const double h = m_dTolerance / 2.0;
    size_t lo = 0;
    size_t hi = 0;
    // The window is [c - h, c + h], which is [g, g + tolerance]. lo stops at the first input point
    // not below it; hi runs to its upper end and steps back one if it overshot. With tolerance
    // 0.2, g = 100 and inputs 99.9, 100.05, 100.15, 100.4, lo is 1 and hi goes to 3, then back to
    // 2. If no input lies inside, y[lo] is taken: the next point to the right, or the last one
    // past the end.
    for (size_t k = 0; k < g.size(); ++k)
    {
        const double c = g[k] + h;
        while (c - x[lo] > h && lo < n - 1)
        {
            ++lo;
        }
        while (h > x[hi] - c && hi < n - 1)
        {
            ++hi;
        }
        if (x[hi] - c > h && hi > 0)
        {
            --hi;
        }
        m_Buffer[k] = hi >= lo + 1 ? LargestOf(y, lo, hi) : y[lo];
    }
    return kSuccess;
}

CAllConstProfileSSDImp::CAllConstProfileSSDImp(CSpectraSeqAccess* cache, uint32_t samplingMode)
    : CSpectraSeqDataImp(cache, samplingMode)
{
    // The flags start as false, so a query that leaves its flag unset counts as a refusal.
    bool sameCalibration = false;
    bool sameAxis = false;
    bool sameKind = false;
    Enter(m_pCache->IsSameCalibration(sameCalibration));
    Enter(m_pCache->IsSameAxis(sameAxis));
    Enter(m_pCache->IsSameKind(sameKind));
    if (!sameCalibration || !sameAxis || !sameKind)
    {
        // Assigned directly, so it replaces whatever status the three queries left.
        m_nStatus = kNotOneAxis;
    }
    Enter(m_pCache->GetCalibrationTransformator(0, m_Transformator));
    Enter(m_pCache->GetX(0, m_CommonAxis));
    Enter(m_pCache->GetSequenceAxis(m_SequenceAxis));
    Enter(m_pCache->GetDataKind(0, m_nDataKind));
    if (m_nDataKind != 1 && m_nDataKind != 3)
    {
        Enter(kNotOneAxis);
    }
}

CAllConstProfileSSDImp::CAllConstProfileSSDImp(const CAllConstProfileSSDImp& other, CSpectraSeqAccess* cache)
    : CSpectraSeqDataImp(other, cache)
{
}

std::unique_ptr<CSpectraSeqDataImp> CAllConstProfileSSDImp::Clone(CSpectraSeqAccess* cache) const
{
    return std::unique_ptr<CSpectraSeqDataImp>(new CAllConstProfileSSDImp(*this, cache));
}

// On refusal the reference is to the member m_NoValues, not to a local, so it stays valid after
// the return.
const std::vector<double>& CAllConstProfileSSDImp::Intensities(uint32_t index, uint32_t& read)
{
    if (m_nStatus != kSuccess)
    {
        read = m_nStatus;
        return m_NoValues;
    }
    return m_pCache->GetYRef(index, read);
}

uint32_t CAllConstProfileSSDImp::GetNumberOfSpectra(uint32_t* count)
{
    PutStatus(count, static_cast<uint32_t>(m_SequenceAxis.size()));
    return m_nStatus;
}

// The intensities are read first; when that fails, x keeps its old content.
uint32_t CAllConstProfileSSDImp::GetSpectrum(uint32_t index, std::vector<double>& x, std::vector<double>& y)
{
    const uint32_t read = GetIntensities(index, y);
    if (read == kSuccess)
    {
        x = m_CommonAxis;
    }
    return read;
}

uint32_t CAllConstProfileSSDImp::GetIntensities(uint32_t index, std::vector<double>& y)
{
    if (m_nStatus != kSuccess)
    {
        return m_nStatus;
    }
    return m_pCache->GetY(index, y);
}

uint32_t CAllConstProfileSSDImp::GetNumberOfPoints(uint32_t* count)
{
    PutStatus(count, static_cast<uint32_t>(m_CommonAxis.size()));
    return m_nStatus;
}

const std::vector<double>& CAllConstProfileSSDImp::GetIntensities(uint32_t index, uint32_t* status)
{
    uint32_t read = kSuccess;
    const std::vector<double>& y = Intensities(index, read);
    PutStatus(status, read);
    return y;
}

uint32_t CAllConstProfileSSDImp::ReadIntensities(uint32_t index, std::vector<double>& y)
{
    return GetIntensities(index, y);
}

uint32_t CAllConstProfileSSDImp::AddIntensities(uint32_t index, std::vector<double>& out, uint32_t copy,
                                                double weight, double factor)
{
    uint32_t read = kSuccess;
    const std::vector<double>& y = Intensities(index, read);
    if (read != kSuccess)
    {
        return read;
    }
    // An empty spectrum succeeds and leaves out as it was, whatever copy says.
    if (!y.empty())
    {
        AddInto(out, y, copy, weight, factor);
    }
    return kSuccess;
}

// A non-zero combine resizes out to the positions and overwrites it; 0 scales the existing entries
// by factor and adds to them, without ever growing out.
uint32_t CAllConstProfileSSDImp::SampleAt(uint32_t index, const std::vector<double>& x, std::vector<double>& out,
                                          uint32_t combine, double weight, double factor)
{
    uint32_t read = kSuccess;
    const std::vector<double>& y = Intensities(index, read);
    if (read != kSuccess)
    {
        return read;
    }
    const std::vector<double>& g = m_CommonAxis;
    if (g.empty() || y.empty())
    {
        return kSuccess;
    }
    // The access promises one value per axis point; a shorter spectrum is
    // read only as far as it goes.
    const size_t points = std::min(g.size(), y.size());
    const size_t m = x.size();
    size_t count = m;
    if (combine != 0)
    {
        out.assign(m, 0.0);
    }
    else
    {
        count = std::min(out.size(), m);
    }
    const double t = m_dTolerance;
    if (m_nSamplingMode == 1)
    {
        size_t lo = 0;
        size_t hi = 0;
        // The cursors are not reset between positions, so x must ascend. With t = 0.2 and x = 100,
        // q is 99.9 and the window runs from 99.7 to 100.1. An empty window falls back to y[lo].
        // Both lists are non-empty here, so points - 1 cannot wrap.
        for (size_t k = 0; k < count; ++k)
        {
            const double q = x[k] - t / 2.0;
            while (q - g[lo] > t && lo < points - 1)
            {
                ++lo;
            }
            while (g[hi] - q < t && hi < points - 1)
            {
                ++hi;
            }
            if (g[hi] - q > t && hi > 0)
            {
                --hi;
            }
            const double v = (hi > lo ? LargestOf(y, lo, hi) : y[lo]) * weight;
            out[k] = combine == 0 ? factor * out[k] + v : v;
        }
        return kSuccess;
    }
    std::vector<double> positions;
    CProfileInterpolator::GetIndices(g, x, positions);
    for (size_t k = 0; k < count; ++k)
    {
        // A position is a fractional index into the axis: 2.25 gives j = 2 and 0.75 * y[2] + 0.25
        // * y[3]. The 1e-8 lifts a value just under a whole index onto it. At the last point y[j]
        // is used alone, because y[j + 1] would lie past the end.
        const auto j = std::min(static_cast<size_t>(positions[k] + 1e-8), points - 1);
        const double phi = positions[k] - static_cast<double>(j);
        const double v = (j + 1 < points ? (1.0 - phi) * y[j] + phi * y[j + 1] : y[j]) * weight;
        out[k] = combine == 0 ? factor * out[k] + v : v;
    }
    return kSuccess;
}

uint32_t CAllConstProfileSSDImp::GetTrace(uint32_t point, std::vector<double>& out)
{
    if (m_nStatus != kSuccess)
    {
        return m_nStatus;
    }
    return m_pCache->GetTrace(point, out);
}

} // namespace KORU::QOR
