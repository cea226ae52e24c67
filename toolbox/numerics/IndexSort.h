// Sorts of position lists by the values the positions point to: the values
// stay in place and only the positions move. The peak-list clean-ups, the
// noise estimators and deisotoping order their peaks through them.
//
// NaN values sort after every number in both directions and count as equal
// to each other, so that a list holding NaNs is still ordered by a strict
// weak ordering.
#pragma once

#include "toolbox/numerics/RankAndSort.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace KORU::QOR
{

// Sorts positions[start, start + count) (cut at the end of the list) by
// values[position], ascending or descending; the order of equal values is
// open. 1 at once for an empty position list or a start at or beyond its
// end; 3100 when the two vectors differ in length or a position of the range
// lies outside the values (nothing is changed then).
int32_t SortIndexByValue(std::vector<uint32_t>& positions, const std::vector<double>& values, uint32_t count,
                         uint32_t start, bool ascending);

// Sorts positions[start, start + count) by values[position], ascending or
// descending; equal values keep ascending positions. 3100 (nothing changed)
// when the range does not lie within the position list (a negative start
// included) or a position of the range lies outside the values; else 1.
int32_t SortIndexSubsetByValue(std::vector<uint32_t>& positions, const std::vector<double>& values, uint32_t count,
                               int32_t start, bool ascending);

// Pairs (values[i], keys[i]) from start on, sorted by value, equal values in
// input order, at most count of them: the labelled-value sort under the name
// the noise estimators use.
inline int32_t SortValueIndexPairs(const std::vector<int32_t>& keys, const std::vector<double>& values,
                                   std::vector<std::pair<double, int32_t>>& pairs, uint32_t count, int32_t start,
                                   bool ascending)
{
    return SortLabelledValues(keys, values, pairs, count, start, ascending);
}

// A sorting object without state whose members are the three sorts, for the
// callers that hold one.
class CIndexSorter
{
public:
    int32_t SortIndexByValue(std::vector<uint32_t>& positions, const std::vector<double>& values, uint32_t count,
                             uint32_t start, bool ascending) const
    {
        return KORU::QOR::SortIndexByValue(positions, values, count, start, ascending);
    }
    int32_t SortIndexSubsetByValue(std::vector<uint32_t>& positions, const std::vector<double>& values,
                                   uint32_t count, int32_t start, bool ascending) const
    {
        return KORU::QOR::SortIndexSubsetByValue(positions, values, count, start, ascending);
    }
    int32_t SortValueIndexPairs(const std::vector<int32_t>& keys, const std::vector<double>& values,
                                std::vector<std::pair<double, int32_t>>& pairs, uint32_t count, int32_t start,
                                bool ascending) const
    {
        return KORU::QOR::SortValueIndexPairs(keys, values, pairs, count, start, ascending);
    }
};

} // namespace KORU::QOR
