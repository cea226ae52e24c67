// Cluster-record averaging (selectors 8 and 9): the points of all spectra
// are clustered by tolerance like peaks, each cluster kept in an averaging
// record whose position is the mean mass weighted by the absolute weighted
// intensity. New records are appended to the record list and placed in an
// order list that keeps the positions ascending. Selector 9 weights the
// extra columns by the absolute weighted intensity (except in sub-mode 2),
// selector 8 sums them unweighted.
#include "toolbox/core/BaseException.h"
#include "toolbox/numerics/ProfileInterpolator.h"
#include "toolbox/sequences/SpectraSeqOp.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace KORU::QOR
{

namespace
{

// Rebuilds the order list so that new record number old + q stands before
// the old entry at the place of insertion q (places count old entries and
// ascend).
void InsertIntoOrder(std::vector<size_t>& recordOrder, size_t old,
                     const std::vector<std::pair<size_t, size_t>>& added)
{
    std::vector<size_t> order;
    order.reserve(recordOrder.capacity());
    size_t from = 0;
    for (size_t q = 0; q < added.size(); ++q)
    {
        const size_t place = added[q].second;
        order.insert(order.end(), recordOrder.begin() + static_cast<std::ptrdiff_t>(from),
                     recordOrder.begin() + static_cast<std::ptrdiff_t>(place));
        order.push_back(old + q);
        from = place;
    }
    order.insert(order.end(), recordOrder.begin() + static_cast<std::ptrdiff_t>(from), recordOrder.end());
    recordOrder.swap(order);
}

} // namespace

CAverageData& CSpectraSeqOpImp::RecordAt(size_t number)
{
    if (number >= m_Records.size())
    {
        KORU_QOR_THROW_BASE_EXCEPTION("record " + std::to_string(number) + " of " +
                                      std::to_string(m_Records.size()) + " does not exist");
    }
    return m_Records[number];
}

void CSpectraSeqOpImp::LocateInClusters(const std::vector<double>& masses, std::vector<double>& out) const
{
    std::vector<double> knots(m_RecordOrder.size());
    for (size_t i = 0; i < m_RecordOrder.size(); ++i)
    {
        knots[i] = m_RecordPositions[m_RecordOrder[i]];
    }
    CProfileInterpolator::GetIndices(knots, masses, out);
}

void CSpectraSeqOpImp::AccumulateClusterRecords(const std::vector<double>& x, const std::vector<double>& y,
                                                const CSpectrumDataParameter& data, uint32_t* status)
{
    const double* seed = FirstPlaced(x);
    if (x.empty() || x.size() != y.size() || seed == nullptr)
    {
        return;
    }
    const Call call = ReadCall(data, x.size());
    const double w = call.weight;
    const Columns& columns = call.columns;
    if (!m_bPrepared)
    {
        m_dAxisLow = x.front();
        m_dAxisHigh = x.back();
        PrepareAxis(status, call.selector);
        m_nExtraColumns = columns.count;
        m_pAxis.reset();
        CAverageData first;
        first.SetColumnCount(m_nExtraColumns);
        first.m_dPosition = *seed;
        m_Records.assign(1, first);
        m_RecordPositions.assign(1, *seed);
        m_RecordOrder.assign(1, 0);
    }
    m_dTotalWeight += w;
    std::vector<double> positions;
    LocateInClusters(x, positions);
    const bool weighted = call.selector == 9 && call.mode != 2;
    const bool addColumns = ColumnsAdd(columns);
    const size_t records = m_RecordOrder.size();
    std::vector<Insertion> added;
    for (size_t j = 0; j < x.size(); ++j)
    {
        const double a = std::fabs(w * y[j]);
        if (!(a > 0.0) || !std::isfinite(a) || !std::isfinite(x[j]))
        {
            continue;
        }
        const size_t k = std::min(static_cast<size_t>(positions[j] + 0.5), records - 1);
        const size_t number = m_RecordOrder[k];
        CAverageData& r = RecordAt(number);
        const bool empty = r.m_dCount < 0.5;
        if (!(Distance(x[j], r.m_dPosition) < m_dTolerance) && !empty)
        {
            added.emplace_back(j, x[j] > r.m_dPosition ? k + 1 : k);
            continue;
        }
        const double t = a + r.m_dPositionWeight;
        const double position = empty ? x[j] : (a * x[j] + r.m_dPositionWeight * r.m_dPosition) / t;
        r.m_dPositionWeight = t;
        r.m_dPosition = position;
        m_RecordPositions[number] = position;
        if (empty)
        {
            r.m_dWeightSum = 0.0;
        }
        r.m_dCount += 1.0;
        r.m_dIntensitySum += w * y[j];
        r.m_dWeightSum += w;
        if (addColumns)
        {
            double* sums = r.Columns();
            for (uint32_t v = 0; v < m_nExtraColumns; ++v)
            {
                sums[v] += (weighted ? a : 1.0) * (*columns.list[v])[j];
            }
        }
    }
    InsertClusterRecords(added, x, y, w, columns, weighted);
}

void CSpectraSeqOpImp::InsertClusterRecords(const std::vector<Insertion>& unordered, const std::vector<double>& x,
                                            const std::vector<double>& y, double w, const Columns& columns,
                                            bool weighted)
{
    if (unordered.empty())
    {
        return;
    }
    std::vector<Insertion> added = unordered;
    std::stable_sort(added.begin(), added.end(),
                     [](const Insertion& a, const Insertion& b) { return a.second < b.second; });
    const size_t old = m_Records.size();
    const size_t total = old + added.size();
    if (m_Records.capacity() < total)
    {
        m_Records.reserve(2 * total);
        m_RecordPositions.reserve(2 * total);
        m_RecordOrder.reserve(2 * total);
    }
    // A call whose columns do not match the fixed count gives its new
    // records column sums of 0, as it adds nothing to the old ones.
    const bool addColumns = ColumnsAdd(columns);
    for (const auto& [j, place] : added)
    {
        CAverageData record;
        record.SetColumnCount(m_nExtraColumns);
        record.m_dPosition = x[j];
        record.m_dCount = 1.0;
        record.m_dIntensitySum = w * y[j];
        record.m_dWeightSum = w;
        const double g = weighted ? std::fabs(w * y[j]) : 1.0;
        record.m_dPositionWeight = g;
        double* sums = record.Columns();
        for (uint32_t v = 0; v < m_nExtraColumns; ++v)
        {
            sums[v] = addColumns ? g * (*columns.list[v])[j] : 0.0;
        }
        m_Records.push_back(std::move(record));
        m_RecordPositions.push_back(x[j]);
    }
    InsertIntoOrder(m_RecordOrder, old, added);
}

} // namespace KORU::QOR
