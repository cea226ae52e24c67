// The sort keys of the peak records: the property each key orders by and
// the sort that every result shares. Records that lack the key's property,
// or hold NaN there, follow the others in their old order, so that the
// comparison is a strict weak ordering on what it sorts.
#pragma once

#include "toolbox/core/PeakRecord.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// One double-valued property of a record and its flag.
struct PeakProperty
{
    double tagPeakFinderResult::*value;
    bool tagPeakFinderResult::*flag;
};

// Key 0 to 11: mass, area, absolute intensity, signal-to-noise ratio,
// goodness, fractional position, two keys each.
inline PeakProperty SortProperty(uint32_t key)
{
    using R = tagPeakFinderResult;
    static constexpr PeakProperty kByKey[] = {
        {&R::m_dMass, &R::m_bHasMass},
        {&R::m_dArea, &R::m_bHasArea},
        {&R::m_dAbsIntensity, &R::m_bHasAbsIntensity},
        {&R::m_dSignalToNoise, &R::m_bHasSignalToNoise},
        {&R::m_dGoodness, &R::m_bHasGoodness},
        {&R::m_dIndex, &R::m_bHasDoubleIndex},
    };
    return kByKey[std::min<uint32_t>(key, 11) / 2];
}

// Orders records by the key (0 to 11; even descending, odd ascending) so
// that the first `count` are the first in key order, in that order: all of
// them when count is the size. Records without a usable value follow.
template <class Record> void SortPeaksByKey(std::vector<Record>& peaks, uint32_t key, size_t count)
{
    const PeakProperty property = SortProperty(key);
    const auto keyed = std::stable_partition(peaks.begin(), peaks.end(), [&property](const Record& r)
                                             { return r.*property.flag && !std::isnan(r.*property.value); });
    const bool descending = key % 2 == 0;
    const auto before = [&property, descending](const Record& a, const Record& b)
    { return descending ? a.*property.value > b.*property.value : a.*property.value < b.*property.value; };
    const auto keyedCount = static_cast<size_t>(keyed - peaks.begin());
    if (count < keyedCount)
    {
        std::partial_sort(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(count), keyed, before);
    }
    else
    {
        std::sort(peaks.begin(), keyed, before);
    }
}

} // namespace KORU::QOR
