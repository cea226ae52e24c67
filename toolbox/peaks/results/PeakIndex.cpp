/*
 * Brings several columns into the order of one key column. Assign copies the keys with their row
 * numbers, the first apply call sorts those entries, and each apply call then gathers one column
 * through the row numbers. Later calls share that sort, so each column must still be in its
 * original row order when it is passed in.
 */
#include "toolbox/peaks/results/PeakIndex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace KORU::QOR
{

template <class T> void PeakIndex::Build(const std::vector<T>& column, uint32_t ascending)
{
    m_vEntries.clear();
    m_vEntries.reserve(column.size());
    for (size_t i = 0; i < column.size(); ++i)
    {
        m_vEntries.push_back({static_cast<uint32_t>(i), static_cast<double>(column[i])});
    }
    // Nothing counts as sorted now, so the next apply call sorts by the new keys and direction.
    m_nSortedCount = 0;
    m_nAscending = ascending;
}

void PeakIndex::Assign(const std::vector<double>& column, uint32_t ascending)
{
    Build(column, ascending);
}
void PeakIndex::Assign(const std::vector<uint32_t>& column, uint32_t ascending)
{
    Build(column, ascending);
}

// A NaN key is no number to order by: NaNs count as equal to each other and
// follow every number, so that the comparison stays a strict weak ordering.
void PeakIndex::Sort(size_t count)
{
    const bool ascending = m_nAscending != 0;
    const auto before = [ascending](const PeakIndexEntry& a, const PeakIndexEntry& b)
    {
        if (std::isnan(a.value) || std::isnan(b.value))
        {
            return !std::isnan(a.value) && std::isnan(b.value);
        }
        return ascending ? b.value > a.value : a.value > b.value;
    };
    if (count >= m_vEntries.size())
    {
        std::sort(m_vEntries.begin(), m_vEntries.end(), before);
    }
    else
    {
        std::partial_sort(m_vEntries.begin(), m_vEntries.begin() + static_cast<std::ptrdiff_t>(count), m_vEntries.end(),
                          before);
    }
    m_nSortedCount = static_cast<uint32_t>(count);
}

// Gathers into a new vector, because writing in place would overwrite values that later entries
// still read. Entries at rows 1, 2, 0 turn {5, 9, 7} into {9, 7, 5}. The column must be as long as
// the entries, which both callers check first.
template <class T> bool PeakIndex::Reorder(std::vector<T>& column) const
{
    std::vector<T> ordered;
    ordered.reserve(column.size());
    for (const PeakIndexEntry& entry : m_vEntries)
    {
        ordered.push_back(column[entry.position]);
    }
    column.swap(ordered);
    return true;
}

template <class T> bool PeakIndex::ApplyFull(std::vector<T>& column)
{
    if (column.size() != m_vEntries.size())
    {
        return false;
    }
    if (m_nSortedCount != m_vEntries.size())
    {
        Sort(m_vEntries.size());
    }
    return Reorder(column);
}

template <class T> bool PeakIndex::ApplyPartial(std::vector<T>& column, uint32_t k)
{
    const size_t m = std::min<size_t>(k, m_vEntries.size());
    if (k == 0 || column.size() != m_vEntries.size())
    {
        return false;
    }
    // Entries past the first m end up in no particular order, yet each row is still there once, so
    // the whole column can be gathered.
    if (m_nSortedCount < m)
    {
        Sort(m);
    }
    return Reorder(column);
}

bool PeakIndex::ApplyOrder(std::vector<double>& column)
{
    return ApplyFull(column);
}
bool PeakIndex::ApplyOrder(std::vector<uint32_t>& column)
{
    return ApplyFull(column);
}
bool PeakIndex::ApplyPartialOrder(std::vector<double>& column, uint32_t k)
{
    return ApplyPartial(column, k);
}
bool PeakIndex::ApplyPartialOrder(std::vector<uint32_t>& column, uint32_t k)
{
    return ApplyPartial(column, k);
}

} // namespace KORU::QOR
