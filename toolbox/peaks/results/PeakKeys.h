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
#include <limits>
#include <vector>

namespace KORU::QOR
{

// One double-valued property of a record and its flag.
struct PeakProperty
{
    double tagPeakFinderResult::*value;
    bool tagPeakFinderResult::*flag;
};

inline constexpr PeakProperty kMassProperty{&tagPeakFinderResult::m_dMass, &tagPeakFinderResult::m_bHasMass};
inline constexpr PeakProperty kFwhmProperty{&tagPeakFinderResult::m_dFwhm, &tagPeakFinderResult::m_bHasFwhm};
inline constexpr PeakProperty kAbsIntensityProperty{&tagPeakFinderResult::m_dAbsIntensity,
                                                    &tagPeakFinderResult::m_bHasAbsIntensity};
inline constexpr PeakProperty kAreaProperty{&tagPeakFinderResult::m_dArea, &tagPeakFinderResult::m_bHasArea};
inline constexpr PeakProperty kSignalToNoiseProperty{&tagPeakFinderResult::m_dSignalToNoise,
                                                     &tagPeakFinderResult::m_bHasSignalToNoise};
inline constexpr PeakProperty kGoodnessProperty{&tagPeakFinderResult::m_dGoodness,
                                                &tagPeakFinderResult::m_bHasGoodness};
inline constexpr PeakProperty kDoubleIndexProperty{&tagPeakFinderResult::m_dIndex,
                                                   &tagPeakFinderResult::m_bHasDoubleIndex};

// Key 0 to 11: mass, area, absolute intensity, signal-to-noise ratio,
// goodness, fractional position, two keys each.
inline PeakProperty SortProperty(uint32_t key)
{
    static constexpr PeakProperty kByKey[] = {kMassProperty,          kAreaProperty,     kAbsIntensityProperty,
                                              kSignalToNoiseProperty, kGoodnessProperty, kDoubleIndexProperty};
    return kByKey[std::min<uint32_t>(key, 11) / 2];
}

// Orders records so that the first `count` are the first in the order of
// `before`, in that order: all of them when count is the size. Only records
// for which `keyed` holds take part; the others follow in their old order.
// `before` must be a strict weak ordering on the keyed records.
template <class Record, class Keyed, class Before>
void SortRecords(std::vector<Record>& peaks, Keyed keyed, Before before, size_t count)
{
    const auto end = std::stable_partition(peaks.begin(), peaks.end(), keyed);
    const auto keyedCount = static_cast<size_t>(end - peaks.begin());
    if (count < keyedCount)
    {
        std::partial_sort(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(count), end, before);
    }
    else
    {
        std::sort(peaks.begin(), end, before);
    }
}

// Orders records by the key (0 to 11; even descending, odd ascending) so
// that the first `count` are the first in key order, in that order.
// Records without a usable value follow.
template <class Record> void SortPeaksByKey(std::vector<Record>& peaks, uint32_t key, size_t count)
{
    const PeakProperty property = SortProperty(key);
    const bool descending = key % 2 == 0;
    SortRecords(
        peaks, [&property](const Record& r) { return r.*property.flag && !std::isnan(r.*property.value); },
        [&property, descending](const Record& a, const Record& b)
        { return descending ? a.*property.value > b.*property.value : a.*property.value < b.*property.value; },
        count);
}

// Property accessors shared by the record-based results: a property of one
// record (NaN outside the list or when unset), its setter (nothing outside
// the list), and the column forms, which follow the first record's flag.
template <class Record>
double GetRecordProperty(const std::vector<Record>& peaks, uint32_t position, const PeakProperty& property)
{
    if (position >= peaks.size() || !(peaks[position].*property.flag))
    {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return peaks[position].*property.value;
}

template <class Record>
void SetRecordProperty(std::vector<Record>& peaks, uint32_t position, const PeakProperty& property, double value)
{
    if (position < peaks.size())
    {
        peaks[position].*property.value = value;
        peaks[position].*property.flag = true;
    }
}

// Empty (status 1) when the list is empty or its first record lacks the
// property; otherwise every record's stored value, set or not.
template <class Record>
uint32_t GetRecordColumn(const std::vector<Record>& peaks, const PeakProperty& property, std::vector<double>& out)
{
    if (peaks.empty() || !(peaks.front().*property.flag))
    {
        out.clear();
        return 1;
    }
    out.resize(peaks.size());
    std::transform(peaks.begin(), peaks.end(), out.begin(), [&property](const Record& r) { return r.*property.value; });
    return 1;
}

// As many values as both hold, in position order; the flags stay.
template <class Record>
void SetRecordColumn(std::vector<Record>& peaks, const PeakProperty& property, const std::vector<double>& values)
{
    const size_t count = std::min(peaks.size(), values.size());
    for (size_t i = 0; i < count; ++i)
    {
        peaks[i].*property.value = values[i];
    }
}

// The data point at a fractional position + 0.5, truncated, when it lies
// inside a vector of that length (tested in double first, so that a NaN or
// huge position never reaches an integer conversion).
inline bool PointAt(double position, size_t length, size_t& point)
{
    const double shifted = position + 0.5;
    if (!(shifted >= 0.0 && shifted < static_cast<double>(length)))
    {
        return false;
    }
    point = static_cast<size_t>(shifted);
    return true;
}

} // namespace KORU::QOR
