#include "toolbox/sequences/data/LineSeqDataImp.h"

#include "toolbox/sequences/data/SpectraSeqCodes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

using namespace SEQCODES;

namespace
{

constexpr double kMinimumTolerance = 1e-8;
// The line-map entry of a line without a position (NaN): it shows nowhere.
constexpr uint32_t kNoPoint = std::numeric_limits<uint32_t>::max();
// A line of spectrum i may join a neighbouring cluster that was last joined
// this many spectra ago in preference to the nearer one.
constexpr double kRecentSpectra = 5.1;
// The forward scan for a line's cluster: one by one when at most this many
// positions follow the start ...
constexpr size_t kShortScan = 30;
// ... else this many one by one, then a binary search over the next
// kSearchWindow positions, then over the rest.
constexpr size_t kFirstSteps = 5;
constexpr size_t kSearchWindow = 25;

struct SCluster
{
    double mean;
    double count;
    double smallest;
    double largest;
    double lastSpectrum;
};

// The clusters of one build and the order in which they are kept: position
// k of m_Order is the cluster at common-axis point k.
class CLineClusters
{
public:
    explicit CLineClusters(double tolerance) : m_dTolerance(tolerance) {}

    // The cluster of the line at x of spectrum i; `start` is where the
    // search begins (0 for a spectrum's first line) and receives where it
    // ended.
    uint32_t Assign(double x, uint32_t spectrum, size_t& start)
    {
        const double t = m_dTolerance;
        const double i = static_cast<double>(spectrum);
        const size_t count = m_Order.size();
        if (count == 0)
        {
            start = 0;
            return Open(x, i, 0);
        }
        SCluster& first = m_Clusters[m_Order.front()];
        if (x <= first.mean)
        {
            start = 0;
            if (first.mean - x < t)
            {
                Join(first, x, i);
                return m_Order.front();
            }
            return Open(x, i, 0);
        }
        SCluster& last = m_Clusters[m_Order.back()];
        if (x >= last.mean)
        {
            if (x - last.mean < t)
            {
                start = count - 1;
                Join(last, x, i);
                return m_Order.back();
            }
            start = count;
            return Open(x, i, count);
        }
        const size_t p = std::max<size_t>(Find(x, std::min(start, count - 1)), 1);
        start = p;
        const uint32_t lowerId = m_Order[p - 1];
        const uint32_t upperId = m_Order[p];
        SCluster& lower = m_Clusters[lowerId];
        SCluster& upper = m_Clusters[upperId];
        const double dL = x - lower.mean;
        const double dU = upper.mean - x;
        if (dL >= t)
        {
            if (dU < t)
            {
                Join(upper, x, i);
                return upperId;
            }
            return Open(x, i, p);
        }
        if (dU >= t)
        {
            Join(lower, x, i);
            return lowerId;
        }
        // Within reach of both: a cluster joined in the last few spectra
        // wins over a nearer one that was not.
        bool joinLower = false;
        if (lower.lastSpectrum > upper.lastSpectrum && i - lower.lastSpectrum < kRecentSpectra)
        {
            joinLower = true;
        }
        else if (dU <= dL)
        {
            joinLower = false;
        }
        else
        {
            joinLower = !(upper.lastSpectrum >= lower.lastSpectrum && i - upper.lastSpectrum <= kRecentSpectra);
        }
        Join(joinLower ? lower : upper, x, i);
        return joinLower ? lowerId : upperId;
    }

    // The means in position order and, per cluster, its position.
    void Ranks(std::vector<double>& axis, std::vector<uint32_t>& rank) const
    {
        axis.resize(m_Order.size());
        rank.resize(m_Clusters.size());
        for (size_t k = 0; k < m_Order.size(); ++k)
        {
            axis[k] = m_Clusters[m_Order[k]].mean;
            rank[m_Order[k]] = static_cast<uint32_t>(k);
        }
    }

private:
    double Mean(size_t position) const { return m_Clusters[m_Order[position]].mean; }

    // The first position at or after `start` whose mean is not below x
    // (ends of the kept order excluded by the caller).
    size_t Find(double x, size_t start) const
    {
        const size_t count = m_Order.size();
        if (start + 1 >= count)
        {
            return start;
        }
        size_t p = start;
        if (count - 1 - start <= kShortScan)
        {
            while (p < count - 1 && Mean(p) < x)
            {
                ++p;
            }
            return p;
        }
        for (size_t step = 0; step < kFirstSteps; ++step, ++p)
        {
            if (Mean(p) >= x)
            {
                return p;
            }
        }
        const size_t windowEnd = p + kSearchWindow;
        p = FirstAbove(x, p, windowEnd);
        if (p == windowEnd)
        {
            p = FirstAbove(x, windowEnd, count);
        }
        return std::min(p, count - 1);
    }

    // Binary search of [first, end) for the first mean above x; end when
    // there is none.
    size_t FirstAbove(double x, size_t first, size_t end) const
    {
        while (first < end)
        {
            const size_t middle = first + (end - first) / 2;
            if (Mean(middle) > x)
            {
                end = middle;
            }
            else
            {
                first = middle + 1;
            }
        }
        return first;
    }

    // The mean moves only while the cluster stays within the tolerance of
    // its extremes; count, extremes and last spectrum follow every member.
    void Join(SCluster& cluster, double x, double spectrum) const
    {
        const double moved = (cluster.count * cluster.mean + x) / (cluster.count + 1.0);
        const double smallest = std::min(cluster.smallest, x);
        const double largest = std::max(cluster.largest, x);
        if (moved - smallest < m_dTolerance && largest - moved < m_dTolerance)
        {
            cluster.mean = moved;
        }
        cluster.count += 1.0;
        cluster.smallest = smallest;
        cluster.largest = largest;
        cluster.lastSpectrum = spectrum;
    }

    uint32_t Open(double x, double spectrum, size_t position)
    {
        const auto id = static_cast<uint32_t>(m_Clusters.size());
        m_Clusters.push_back({x, 1.0, x, x, spectrum});
        m_Order.insert(m_Order.begin() + static_cast<std::ptrdiff_t>(position), id);
        return id;
    }

    double m_dTolerance;
    std::vector<SCluster> m_Clusters;
    std::vector<uint32_t> m_Order;
};

} // namespace

CVariableLineSSDImp::CVariableLineSSDImp(CSpectraSeqAccess* cache, uint32_t samplingMode)
    : CVariableSSDImp(cache, samplingMode)
{
    ReadSequenceBasics();
}

CVariableLineSSDImp::CVariableLineSSDImp(const CVariableLineSSDImp& other, CSpectraSeqAccess* cache)
    : CVariableSSDImp(other, cache), m_LineMap(other.m_LineMap), m_LineIntensity(other.m_LineIntensity),
      m_LineOffsets(other.m_LineOffsets)
{
}

std::unique_ptr<CSpectraSeqDataImp> CVariableLineSSDImp::Clone(CSpectraSeqAccess* cache) const
{
    return std::unique_ptr<CSpectraSeqDataImp>(new CVariableLineSSDImp(*this, cache));
}

uint32_t CVariableLineSSDImp::BuildAxis()
{
    const bool rangeApplies = !(m_dRangeLow == -1.0 && m_dRangeHigh == -1.0);
    CLineClusters clusters(std::max(m_dTolerance, kMinimumTolerance));
    std::vector<uint32_t> lineMap;
    std::vector<double> lineIntensity;
    std::vector<uint32_t> offsets{0};
    const auto n = static_cast<uint32_t>(m_SequenceAxis.size());
    offsets.reserve(static_cast<size_t>(n) + 1);
    std::vector<double> x;
    std::vector<double> y;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (!GoOn(i, n))
        {
            return kCancelled;
        }
        x.clear();
        y.clear();
        const uint32_t readX = m_pCache->GetX(i, x);
        const uint32_t readY = m_pCache->GetY(i, y);
        const bool usable = readX == kSuccess && readY == kSuccess && x.size() == y.size();
        size_t first = 0;
        size_t end = x.size();
        if (usable && rangeApplies)
        {
            while (first < end && x[first] < m_dRangeLow)
            {
                ++first;
            }
            while (end > first && x[end - 1] > m_dRangeHigh)
            {
                --end;
            }
        }
        if (lineMap.size() + (end - first) > std::numeric_limits<uint32_t>::max() - 1)
        {
            Enter(kCommonAxisTooLarge);
            return kCommonAxisTooLarge;
        }
        size_t start = 0;
        for (size_t k = first; k < end; ++k)
        {
            lineMap.push_back(std::isnan(x[k]) ? kNoPoint : clusters.Assign(x[k], i, start));
            lineIntensity.push_back(usable ? y[k] : 0.0);
        }
        offsets.push_back(static_cast<uint32_t>(lineMap.size()));
    }
    std::vector<uint32_t> rank;
    clusters.Ranks(m_CommonAxis, rank);
    for (uint32_t& entry : lineMap)
    {
        if (entry != kNoPoint)
        {
            entry = rank[entry];
        }
    }
    m_LineMap = std::move(lineMap);
    m_LineIntensity = std::move(lineIntensity);
    m_LineOffsets = std::move(offsets);
    return kSuccess;
}

uint32_t CVariableLineSSDImp::FillBuffer(uint32_t index)
{
    if (static_cast<size_t>(index) + 1 >= m_LineOffsets.size())
    {
        return kSpectrumIndexOutOfRange;
    }
    m_Buffer.assign(m_CommonAxis.size(), 0.0);
    for (uint32_t k = m_LineOffsets[index]; k < m_LineOffsets[index + 1]; ++k)
    {
        const uint32_t point = m_LineMap[k];
        if (point != kNoPoint && m_LineIntensity[k] > m_Buffer[point])
        {
            m_Buffer[point] = m_LineIntensity[k];
        }
    }
    return kSuccess;
}

} // namespace KORU::QOR
