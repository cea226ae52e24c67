// The order of one column of the column-wise sum result: (row, key value)
// entries sorted by key value, applied in turn to every column so that the
// columns stay aligned. A full sort, or a partial one that orders only the
// first k entries (to keep the best k peaks); what is already ordered is not
// sorted again until the index is rebuilt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KORU::QOR
{

struct PeakIndexEntry
{
    uint32_t position = 0;
    double value = 0.0;
};

class PeakIndex
{
public:
    PeakIndex() = default;
    explicit PeakIndex(const std::vector<double>& column) { Assign(column, 0); }
    explicit PeakIndex(const std::vector<uint32_t>& column) { Assign(column, 0); }

    // Rebuilds the entries from the column, in row order; ascending 0 sorts
    // by descending value, any other value by ascending value. NaN values
    // follow the numbers in either direction.
    void Assign(const std::vector<double>& column, uint32_t ascending);
    void Assign(const std::vector<uint32_t>& column, uint32_t ascending);

    // Sorts all entries (once) and reorders the column by them; false, with
    // the column unchanged, when its length is not the number of entries.
    bool ApplyOrder(std::vector<double>& column);
    bool ApplyOrder(std::vector<uint32_t>& column);
    // Orders the first min(k, entries) entries (once for a k not above what
    // is ordered) and reorders the whole column; false for k = 0 or a column
    // of another length.
    bool ApplyPartialOrder(std::vector<double>& column, uint32_t k);
    bool ApplyPartialOrder(std::vector<uint32_t>& column, uint32_t k);

    const std::vector<PeakIndexEntry>& Entries() const { return m_vEntries; }

private:
    template <class T> void Build(const std::vector<T>& column, uint32_t ascending);
    void Sort(size_t count);
    template <class T> bool Reorder(std::vector<T>& column) const;
    template <class T> bool ApplyFull(std::vector<T>& column);
    template <class T> bool ApplyPartial(std::vector<T>& column, uint32_t k);

    std::vector<PeakIndexEntry> m_vEntries;
    uint32_t m_nSortedCount = 0;
    uint32_t m_nAscending = 0;
};

} // namespace KORU::QOR
