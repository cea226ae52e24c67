// Tolerance clustering of the peaks of all spectra (selectors 3 and 5): a
// peak within the tolerance of its nearest cluster joins it, any other peak
// starts a new cluster. Selector 3 moves a cluster to the count-weighted
// mean of its members, selector 5 to the intensity-weighted mean; a move
// that would stretch the cluster beyond the tolerance is not made (selector
// 3 still takes the peak, selector 5 gives it a cluster of its own). Peaks
// of one call never join the clusters that the same call creates.
#include "toolbox/core/TransformatorClone.h"
#include "toolbox/numerics/ProfileInterpolator.h"
#include "toolbox/sequences/SpectraSeqOp.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// Rebuilds v with one value(j) inserted before old position p for every
// (j, p) of `added` (ascending p).
template <class Value>
void InsertValues(std::vector<double>& v, const std::vector<std::pair<size_t, size_t>>& added, Value value)
{
    std::vector<double> out;
    const size_t total = v.size() + added.size();
    out.reserve(std::max(v.capacity(), 2 * total));
    size_t from = 0;
    for (const auto& [j, position] : added)
    {
        out.insert(out.end(), v.begin() + static_cast<std::ptrdiff_t>(from),
                   v.begin() + static_cast<std::ptrdiff_t>(position));
        out.push_back(value(j));
        from = position;
    }
    out.insert(out.end(), v.begin() + static_cast<std::ptrdiff_t>(from), v.end());
    v.swap(out);
}

} // namespace

bool CSpectraSeqOpImp::SpanHolds(double c, double low, double high) const
{
    const double t = m_dTolerance;
    if (m_dReciprocal > 0.0)
    {
        return 1.0 / low - 1.0 / c <= t && 1.0 / c - 1.0 / high <= t;
    }
    if (m_dPpm > 0.0)
    {
        return c - low <= c * t && high - c <= c * t;
    }
    return c - low <= t && high - c <= t;
}

void CSpectraSeqOpImp::ClusterPeaks(const std::vector<double>& x, const std::vector<double>& y,
                                    const CSpectrumDataParameter& data, uint32_t* status)
{
    // A peak without a finite mass has no place among the clusters.
    const double* seed = FirstPlaced(x);
    if (x.empty() || x.size() != y.size() || seed == nullptr)
    {
        return;
    }
    const Call call = ReadCall(data, x.size());
    const uint32_t selector = call.selector;
    const uint32_t mode = call.mode;
    const double w = call.weight;
    const Columns& columns = call.columns;
    if (!m_bPrepared)
    {
        m_dAxisLow = x.front();
        m_dAxisHigh = x.back();
        PrepareAxis(status, selector);
        m_nExtraColumns = columns.count;
        TransformatorPtr own;
        m_pAxis.reset();
        if (data.GetCalibrationTransformator(own) && own)
        {
            // A clone: the result normalises the calibration it hands out.
            m_pAxis = CloneCalibrationTransformator(own);
        }
        m_bClusterMode = true;
        m_AxisMasses.assign(1, *seed);
        m_ClusterLow.assign(1, *seed);
        m_ClusterHigh.assign(1, *seed);
        m_IntensitySums.assign(1, 0.0);
        m_PointCounts.assign(1, 1.0);
        m_WeightSums.assign(1, 0.0);
        m_SecondSums.assign(1, 0.0);
        m_ExtraSums.assign(m_nExtraColumns, std::vector<double>(1, 0.0));
        for (std::vector<double>* v : {&m_AxisMasses, &m_ClusterLow, &m_ClusterHigh, &m_IntensitySums,
                                       &m_PointCounts, &m_WeightSums, &m_SecondSums})
        {
            v->reserve(x.size());
        }
        m_bFirstMergePending = true;
    }
    m_dTotalWeight += w;
    if (mode >= 1 && mode <= 3)
    {
        std::vector<double> positions;
        CProfileInterpolator::GetIndices(m_AxisMasses, x, positions);
        const size_t clusters = m_AxisMasses.size();
        std::vector<Insertion> added;
        for (size_t j = 0; j < x.size(); ++j)
        {
            if (!std::isfinite(x[j]))
            {
                continue;
            }
            const size_t k = std::min(static_cast<size_t>(positions[j] + 0.5), clusters - 1);
            const double mass = m_AxisMasses[k];
            if (!(Distance(x[j], mass) < m_dTolerance))
            {
                added.emplace_back(j, x[j] > mass ? k + 1 : k);
                continue;
            }
            double c = 0.0;
            if (selector == 3)
            {
                c = (mass * m_PointCounts[k] + x[j]) / (m_PointCounts[k] + 1.0);
                if (!SpanHolds(c, m_ClusterLow[k], m_ClusterHigh[k]))
                {
                    c = mass;
                }
                m_SecondSums[k] = 1.0;
            }
            else
            {
                double t = m_SecondSums[k] + y[j];
                if (std::fabs(t) <= 1e-8)
                {
                    c = mass;
                    t = m_SecondSums[k];
                }
                else
                {
                    c = (m_SecondSums[k] * mass + x[j] * y[j]) / t;
                }
                if (!SpanHolds(c, m_ClusterLow[k], m_ClusterHigh[k]))
                {
                    added.emplace_back(j, x[j] > mass ? k + 1 : k);
                    continue;
                }
                m_SecondSums[k] = t;
            }
            m_AxisMasses[k] = c;
            m_PointCounts[k] += 1.0;
            m_ClusterLow[k] = std::min(m_ClusterLow[k], x[j]);
            m_ClusterHigh[k] = std::max(m_ClusterHigh[k], x[j]);
            m_IntensitySums[k] += w * y[j];
            m_WeightSums[k] += w;
            AddColumnsAt(k, j, columns);
            // The peak that seeded the first cluster counts once.
            if (m_bFirstMergePending)
            {
                m_bFirstMergePending = false;
                if (k == 0 && m_PointCounts[0] == 2.0)
                {
                    m_PointCounts[0] = 1.0;
                }
            }
        }
        InsertClusters(added, x, y, w, columns);
    }
    m_bFirstMergePending = false;
    if (mode == 2)
    {
        std::fill(m_WeightSums.begin(), m_WeightSums.end(), 1.0);
    }
}

void CSpectraSeqOpImp::InsertClusters(const std::vector<Insertion>& unordered, const std::vector<double>& x,
                                      const std::vector<double>& y, double w, const Columns& columns)
{
    if (unordered.empty())
    {
        return;
    }
    // Masses that do not ascend give places out of order; sorted, the lists
    // stay parallel.
    std::vector<Insertion> added = unordered;
    std::stable_sort(added.begin(), added.end(),
                     [](const Insertion& a, const Insertion& b) { return a.second < b.second; });
    const auto mass = [&](size_t j) { return x[j]; };
    InsertValues(m_AxisMasses, added, mass);
    InsertValues(m_ClusterLow, added, mass);
    InsertValues(m_ClusterHigh, added, mass);
    InsertValues(m_PointCounts, added, [](size_t) { return 1.0; });
    InsertValues(m_SecondSums, added, [&](size_t j) { return y[j]; });
    InsertValues(m_IntensitySums, added, [&](size_t j) { return w * y[j]; });
    // A call whose columns do not match the fixed count gives its new
    // clusters column sums of 0, as it adds nothing to the old ones.
    const bool addColumns = ColumnsAdd(columns);
    for (uint32_t v = 0; v < m_nExtraColumns; ++v)
    {
        InsertValues(m_ExtraSums[v], added,
                     [&](size_t j) { return addColumns ? (*columns.list[v])[j] : 0.0; });
    }
    InsertValues(m_WeightSums, added, [&](size_t) { return w; });
}

} // namespace KORU::QOR
