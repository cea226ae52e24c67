/*
 * Answers queries on a sequence whose spectra are resampled one at a time onto a common axis.
 * Queries first pass EnsureBuilt, which runs the derived class's BuildAxis until it has succeeded
 * once; those that need values then go through LoadSpectrum, which calls FillBuffer unless the
 * wanted spectrum is already held. The buffer, the held index and its flag are shared by all of
 * them, so even a read changes the object and replaces the values behind a reference returned
 * earlier.
 */
#include "toolbox/sequences/data/VariableSeqDataImp.h"

#include "toolbox/numerics/ProfileInterpolator.h"
#include "toolbox/sequences/data/SpectraSeqCodes.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

using namespace SEQCODES;

namespace
{

// Progress is reported and the request asked once every this many spectra.
constexpr uint32_t kCheckEvery = 500;

} // namespace

CVariableSSDImp::CVariableSSDImp(CSpectraSeqAccess* cache, uint32_t samplingMode)
    : CSpectraSeqDataImp(cache, samplingMode)
{
}

// The buffer, the held index and both flags go over together, because the flags vouch for the
// other two: a copy of a built container counts as built and reads its held spectrum without
// filling the buffer again.
CVariableSSDImp::CVariableSSDImp(const CVariableSSDImp& other, CSpectraSeqAccess* cache)
    : CSpectraSeqDataImp(other, cache), m_Buffer(other.m_Buffer), m_nCurrent(other.m_nCurrent),
      m_bHasCurrent(other.m_bHasCurrent), m_bBuilt(other.m_bBuilt)
{
}

uint32_t CVariableSSDImp::BuildCommonAxis()
{
    if (m_bBuilt)
    {
        return kSuccess;
    }
    // A build after a cancelled one starts from a clean status.
    if (m_nStatus == kCancelled)
    {
        m_nStatus = kSuccess;
    }
    const uint32_t built = BuildAxis();
    if (built != kSuccess)
    {
        return built;
    }
    // Must be set before the load below: LoadSpectrum calls EnsureBuilt, which would otherwise
    // enter this method again without end.
    m_bBuilt = true;
    LoadSpectrum(0, 1);
    return kSuccess;
}

uint32_t CVariableSSDImp::LoadSpectrum(uint32_t index, int32_t force)
{
    const uint32_t built = EnsureBuilt();
    if (built != kSuccess)
    {
        return built;
    }
    // The flag is needed beside the index, since m_nCurrent starts at 0 and would otherwise claim
    // that spectrum 0 is held before anything was read.
    if (force <= 0 && m_bHasCurrent && index == m_nCurrent)
    {
        return kSuccess;
    }
    if (index >= m_SequenceAxis.size())
    {
        return kSpectrumIndexOutOfRange;
    }
    const uint32_t filled = FillBuffer(index);
    if (filled != kSuccess)
    {
        return filled;
    }
    // Set only after the fill succeeded, so that index and buffer still belong together when a
    // read fails.
    m_nCurrent = index;
    m_bHasCurrent = true;
    return m_nStatus;
}

bool CVariableSSDImp::GoOn(uint32_t i, uint32_t n)
{
    // Index 0 passes as well, so a request that already says stop ends the work at once. With n =
    // 1200 the reports come at 0, 500 and 1000, as 0, 0.417 and 0.833.
    if (i % kCheckEvery != 0)
    {
        return true;
    }
    ReportProgress(static_cast<double>(i) / static_cast<double>(n));
    if (ContinueRequested())
    {
        return true;
    }
    m_nStatus = kCancelled;
    return false;
}

// The list comes by reference because its size must be taken after the build, which may be what
// fills it. A failed build leaves count unwritten.
uint32_t CVariableSSDImp::CountAfterBuild(uint32_t* count, const std::vector<double>& of)
{
    const uint32_t built = EnsureBuilt();
    if (built != kSuccess)
    {
        return built;
    }
    PutStatus(count, static_cast<uint32_t>(of.size()));
    return m_nStatus;
}

uint32_t CVariableSSDImp::GetNumberOfSpectra(uint32_t* count)
{
    return CountAfterBuild(count, m_SequenceAxis);
}

uint32_t CVariableSSDImp::GetSpectrum(uint32_t index, std::vector<double>& x, std::vector<double>& y)
{
    const uint32_t built = EnsureBuilt();
    if (built != kSuccess)
    {
        return built;
    }
    // When this read fails, y keeps its old content while x still receives the axis, so the
    // returned status decides whether the pair belongs together.
    const uint32_t read = GetIntensities(index, y);
    x = m_CommonAxis;
    return Combined(read);
}

uint32_t CVariableSSDImp::GetIntensities(uint32_t index, std::vector<double>& y)
{
    const uint32_t built = EnsureBuilt();
    if (built != kSuccess)
    {
        return built;
    }
    const uint32_t load = LoadSpectrum(index, 0);
    if (load == kSuccess)
    {
        y = m_Buffer;
    }
    return Combined(load);
}

uint32_t CVariableSSDImp::GetNumberOfPoints(uint32_t* count)
{
    return CountAfterBuild(count, m_CommonAxis);
}

SeqTransformatorPtr CVariableSSDImp::GetTransformator(uint32_t* status)
{
    const uint32_t built = EnsureBuilt();
    // A build failure takes precedence over the status field; the member is returned in either
    // case, so the caller has to look at the status.
    PutStatus(status, built != kSuccess ? built : m_nStatus);
    return m_Transformator;
}

uint32_t CVariableSSDImp::GetTransformator(SeqTransformatorPtr& out)
{
    const uint32_t built = EnsureBuilt();
    if (built != kSuccess)
    {
        return built;
    }
    out = m_Transformator;
    return m_nStatus;
}

const std::vector<double>& CVariableSSDImp::GetCommonAxis(uint32_t* status)
{
    const uint32_t built = EnsureBuilt();
    PutStatus(status, built != kSuccess ? built : m_nStatus);
    return m_CommonAxis;
}

uint32_t CVariableSSDImp::GetCommonAxis(std::vector<double>& out)
{
    const uint32_t built = EnsureBuilt();
    if (built != kSuccess)
    {
        return built;
    }
    out = m_CommonAxis;
    return m_nStatus;
}

const std::vector<double>& CVariableSSDImp::GetIntensities(uint32_t index, uint32_t* status)
{
    // After a failed load the returned reference still shows the spectrum held before, or an empty
    // buffer. The next load of another spectrum overwrites what it refers to.
    PutStatus(status, LoadSpectrum(index, 0));
    return m_Buffer;
}

uint32_t CVariableSSDImp::ReadIntensities(uint32_t index, std::vector<double>& y)
{
    return GetIntensities(index, y);
}

uint32_t CVariableSSDImp::AddIntensities(uint32_t index, std::vector<double>& out, uint32_t copy, double weight,
                                         double factor)
{
    const uint32_t built = EnsureBuilt();
    if (built != kSuccess)
    {
        return built;
    }
    const uint32_t r = Combined(LoadSpectrum(index, 0));
    if (r == kSuccess)
    {
        AddInto(out, m_Buffer, copy, weight, factor);
    }
    return r;
}

uint32_t CVariableSSDImp::SampleAt(uint32_t index, const std::vector<double>& x, std::vector<double>& out,
                                   uint32_t combine, double weight, double factor)
{
    const uint32_t built = EnsureBuilt();
    if (built != kSuccess)
    {
        return built;
    }
    const uint32_t r = Combined(LoadSpectrum(index, 0));
    if (r != kSuccess)
    {
        return r;
    }
    const std::vector<double>& g = m_CommonAxis;
    const std::vector<double>& b = m_Buffer;
    const size_t m = x.size();
    // The shorter length bounds the indices into both lists below.
    const size_t points = std::min(g.size(), b.size());
    if (combine != 0)
    {
        out.assign(m, 0.0);
    }
    if (points == 0)
    {
        // No axis to sample: accumulation leaves out as it is, the other
        // forms give zeros.
        return kSuccess;
    }
    std::vector<double> positions;
    CProfileInterpolator::GetIndices(g, x, positions);
    const double t = m_dTolerance;
    // Accumulation keeps the caller's length and touches only the elements that out and x share;
    // the other forms have already sized out to x.
    const size_t count = combine == 0 ? std::min(out.size(), m) : m;
    for (size_t k = 0; k < count; ++k)
    {
        const double position = positions[k];
        // The small addition keeps a position such as 2.999999999 from being cut to 2. The step
        // below then rounds to the nearest point: 3.7 gives 4, while exactly 3.5 stays at 3.
        auto j = static_cast<size_t>(position + 1e-8);
        j = std::min(j, points - 1);
        if (position - static_cast<double>(j) > 0.5 && j + 1 < points)
        {
            ++j;
        }
        const double xk = x[k];
        // For values of combine other than 0 and 1 the neighbours are not looked at: the nearest
        // point counts, or 0 when it is not within the tolerance.
        if (combine != 0 && combine != 1)
        {
            out[k] = std::fabs(g[j] - xk) < t ? weight * b[j] : 0.0;
            continue;
        }
        // Magnitudes are compared but the signed value is kept, and a tie stays with the earlier
        // candidate. With tolerance 0.01, x = 100 and points 99.995, 100.002 and 100.008 holding
        // 5, 3 and -7, v goes from 3 to 5 to -7.
        double v = 0.0;
        if (std::fabs(g[j] - xk) < t)
        {
            v = b[j];
        }
        if (j > 0 && std::fabs(g[j - 1] - xk) < t && std::fabs(b[j - 1]) > std::fabs(v))
        {
            v = b[j - 1];
        }
        if (j + 1 < points && std::fabs(g[j + 1] - xk) < t && std::fabs(b[j + 1]) > std::fabs(v))
        {
            v = b[j + 1];
        }
        out[k] = combine == 0 ? factor * out[k] + weight * v : weight * v;
    }
    return kSuccess;
}

uint32_t CVariableSSDImp::GetTrace(uint32_t point, std::vector<double>& out)
{
    const uint32_t built = EnsureBuilt();
    if (built != kSuccess)
    {
        return built;
    }
    if (m_nStatus != kSuccess)
    {
        return m_nStatus;
    }
    if (point >= m_CommonAxis.size())
    {
        return kTraceIndexOutOfRange;
    }
    // Collected in a local list so that out stays as it was when a later spectrum fails. The loop
    // goes through the shared buffer, so a full pass leaves the last spectrum held there.
    std::vector<double> trace(m_SequenceAxis.size(), 0.0);
    for (size_t i = 0; i < trace.size(); ++i)
    {
        const uint32_t load = LoadSpectrum(static_cast<uint32_t>(i), 0);
        if (load != kSuccess)
        {
            return load;
        }
        if (point >= m_Buffer.size())
        {
            return kTraceIndexOutOfRange;
        }
        trace[i] = m_Buffer[point];
    }
    out = std::move(trace);
    return kSuccess;
}

} // namespace KORU::QOR
