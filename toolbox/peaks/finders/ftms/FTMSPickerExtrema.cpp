// The picker's run and its extremum detection.
#include "toolbox/peaks/finders/ftms/FTMSPicker.h"

#include <cstdint>
#include <limits>

namespace KORU::MSALGO
{

namespace
{

// Room made in the extremum lists before each run.
constexpr size_t kExtremumReserve = 50000;

} // namespace

int CFTMSPickerCore::RunOn(const double* y, size_t n, std::vector<WORKFLOW::MSPeak>* out)
{
    m_vCandidates.clear();
    m_vCandidatePositions.clear();
    // The segment layout counts points in 32 bits.
    if (y == nullptr || n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        return 0;
    }
    FindExtrema(y, n);
    // The spacing needs two maxima; every later step needs a minimum on
    // either side of each maximum, which the trim guarantees.
    if (m_vMaxima.size() < 2)
    {
        return 0;
    }
    if (n != m_nCachedLength)
    {
        m_nCachedLength = n;
        m_dExtremumSpacing = ExtremumSpacing();
        m_dSpacing = m_dExtremumSpacing;
        BuildSegments(static_cast<int32_t>(n), m_dSpacing, kSegmentGrowth, kSegmentScale);
    }
    // A spectrum no longer than the first half-width has no segment.
    if (m_vBoundaries.size() < 2)
    {
        return 0;
    }
    ComputeMaximumHeights(y);
    SampleSegments(kSamplesPerSegment, m_dSpacing);
    ComputeSegmentStatistics();
    SelectCandidates();
    if (m_vCandidatePositions.empty() || out == nullptr)
    {
        return 0;
    }
    EvaluateCandidates(y, n, out);
    return 0;
}

void CFTMSPickerCore::FindExtrema(const double* y, size_t n)
{
    m_vMaxima.clear();
    m_vMinima.clear();
    m_vMaxima.reserve(kExtremumReserve);
    m_vMinima.reserve(kExtremumReserve);
    const size_t slopes = n == 0 ? 0 : n - 1;
    if (m_vSlopeSigns.size() != slopes)
    {
        m_vSlopeSigns.resize(slopes);
    }
    // Equal neighbours count as rising (a NaN as falling): a plateau's
    // maximum is its last point, a flat bottom's minimum its first.
    for (size_t i = 0; i < slopes; ++i)
    {
        m_vSlopeSigns[i] = y[i + 1] >= y[i] ? 1 : -1;
    }
    for (size_t j = 1; j < slopes; ++j)
    {
        if (m_vSlopeSigns[j - 1] > m_vSlopeSigns[j])
        {
            m_vMaxima.push_back(j);
        }
        else if (m_vSlopeSigns[j] > m_vSlopeSigns[j - 1])
        {
            m_vMinima.push_back(j);
        }
    }
    // Keep only maxima with a minimum on either side. Without any minimum no
    // maximum is bracketed.
    if (m_vMinima.empty())
    {
        m_vMaxima.clear();
        return;
    }
    if (!m_vMaxima.empty() && m_vMaxima.front() < m_vMinima.front())
    {
        m_vMaxima.erase(m_vMaxima.begin());
    }
    if (!m_vMaxima.empty() && m_vMaxima.back() > m_vMinima.back())
    {
        m_vMaxima.pop_back();
    }
}

double CFTMSPickerCore::ExtremumSpacing() const
{
    if (m_vMaxima.size() < 2)
    {
        return 0.0;
    }
    int64_t sum = 0;
    for (size_t k = 0; k + 1 < m_vMaxima.size(); ++k)
    {
        sum += static_cast<int64_t>(m_vMaxima[k + 1] - m_vMaxima[k]);
    }
    return static_cast<double>(sum) / static_cast<double>(m_vMaxima.size() - 1);
}

} // namespace KORU::MSALGO
