/*
 * Keeps peaks as parallel columns, where one row across all columns is one peak, and converts them
 * to and from peak records. A flag per column in m_abHas says whether the column is held; reading,
 * sorting and comparing consult it, while resizing, reserving and erasing touch the storage of
 * every column. Sorting builds one PeakIndex from the key column and applies it to each held
 * column, so these must have equal lengths. m_bSorted and m_nSortKey remember the last order, and
 * Clear and AppendResult reset them.
 */
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/PeakIndex.h"
#include "toolbox/peaks/results/PeakKeys.h"
#include "toolbox/peaks/results/WispResult.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace KORU::QOR
{

namespace
{

using R = tagPeakFinderResult;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The record property of each double column (none for the extra
// intensity), and whether a -1.0 there means "unset" when a record is
// filled from the column.
struct ColumnProperty
{
    SumColumn column;
    PeakProperty property;
    // Where this is false, a placeholder in a held column is handed to the record as an ordinary
    // value and its flag is set.
    bool placeholderSkipped;
};

// In the order in which the conversions from records append.
constexpr ColumnProperty kRecordColumns[] = {
    {SumColumn::DoubleIndex, kDoubleIndexProperty, false},
    {SumColumn::Mass, kMassProperty, false},
    {SumColumn::AbsIntensity, kAbsIntensityProperty, false},
    {SumColumn::Fwhm, kFwhmProperty, true},
    {SumColumn::Area, kAreaProperty, true},
    {SumColumn::SignalToNoise, kSignalToNoiseProperty, true},
    {SumColumn::LeftIndex, {&R::m_dLeftIndex, &R::m_bHasLeftIndex}, true},
    {SumColumn::RightIndex, {&R::m_dRightIndex, &R::m_bHasRightIndex}, true},
    {SumColumn::Goodness, kGoodnessProperty, true},
    {SumColumn::AuxIntensity, {&R::m_dAuxIntensity, &R::m_bHasAuxIntensity}, false},
    {SumColumn::LeftY, {&R::m_dLeftY, &R::m_bHasLeftY}, false},
    {SumColumn::RightY, {&R::m_dRightY, &R::m_bHasRightY}, false},
};

// Two neighbouring keys share a column and the lowest bit gives the direction: key 5 picks entry 5
// / 2 = 2, the absolute intensity, and is odd, so ascending. The clamp only keeps the lookup
// inside the table; callers reject larger keys themselves. The order must match SortProperty in
// PeakKeys.h, because a sort key is handed on to the peak list unchanged.
SumColumn KeyColumn(uint32_t key)
{
    static constexpr SumColumn kByKey[] = {SumColumn::Mass,          SumColumn::Area,     SumColumn::AbsIntensity,
                                           SumColumn::SignalToNoise, SumColumn::Goodness, SumColumn::DoubleIndex};
    return kByKey[std::min<uint32_t>(key, kLastSortKey) / 2];
}

// The columns that sorting, counting and comparing loop over. The integer index is handled apart
// through m_vnIndex and m_abHas[0]. A column left out here would keep its old row order while the
// others are sorted.
constexpr SumColumn kDoubleColumns[] = {
    SumColumn::DoubleIndex,   SumColumn::Mass,     SumColumn::AbsIntensity, SumColumn::ExtraIntensity,
    SumColumn::Fwhm,          SumColumn::Area,     SumColumn::LeftIndex,    SumColumn::RightIndex,
    SumColumn::SignalToNoise, SumColumn::Goodness, SumColumn::AuxIntensity, SumColumn::LeftY,
    SumColumn::RightY,
};

// Erases rows first up to but not including last. A column that ends before last is left whole,
// since the erase would run past its end.
void ErasePart(auto& column, uint32_t first, uint32_t last)
{
    if (column.size() >= last)
    {
        column.erase(column.begin() + first, column.begin() + last);
    }
}

} // namespace

CSumPeakFinderResult::CSumPeakFinderResult(const CPeakFinderResult& list)
{
    list.WriteToSumResult(*this);
}

CSumPeakFinderResult::CSumPeakFinderResult(const CWispResult& wisp)
{
    wisp.WriteToSumResult(*this);
}

CSumPeakFinderResult& CSumPeakFinderResult::AssignFromPeakList(const CPeakFinderResult& list)
{
    list.WriteToSumResult(*this);
    return *this;
}

// Takes the shortest length among the held columns that are not empty: held lengths 5, 3 and 0
// give 3. Each row below the count therefore exists in every held column that has values at all,
// but a held empty column has no such row, which is why other methods check the column size again.
uint32_t CSumPeakFinderResult::GetNumPeaks() const
{
    size_t count = 0;
    const auto take = [&count](bool holds, size_t length)
    {
        // A count of 0 can stand for "none seen yet" because empty columns are never taken.
        if (holds && length != 0 && (count == 0 || length < count))
        {
            count = length;
        }
    };
    take(m_abHas[0], m_vnIndex.size());
    for (SumColumn column : kDoubleColumns)
    {
        take(HoldsColumn(column), Column(column).size());
    }
    return static_cast<uint32_t>(count);
}

// Sizes all columns, held or not, and leaves the flags alone. Added rows are 0, not the missing
// placeholder, so they read as real values in a held column.
void CSumPeakFinderResult::Resize(uint32_t count)
{
    m_vnIndex.resize(count);
    for (std::vector<double>& column : m_avColumns)
    {
        column.resize(count);
    }
}

void CSumPeakFinderResult::Clear()
{
    m_bSorted = false;
    m_nSortKey = kDefaultSortKey;
    m_abHas.fill(false);
    m_vnIndex.clear();
    for (std::vector<double>& column : m_avColumns)
    {
        column.clear();
    }
}

bool CSumPeakFinderResult::IsSortKeyUsable() const
{
    // The range test comes first because KeyColumn clamps: a key that is too large would otherwise
    // be judged by the last column of its table.
    return m_nSortKey <= kLastSortKey && HoldsColumn(KeyColumn(m_nSortKey));
}

// Compares held columns only, since sorting leaves the others untouched. A held empty column fails
// the test unless the key column is empty too.
bool CSumPeakFinderResult::ColumnsAligned(SumColumn keyColumn) const
{
    const size_t length = Column(keyColumn).size();
    if (m_abHas[0] && m_vnIndex.size() != length)
    {
        return false;
    }
    return std::all_of(std::begin(kDoubleColumns), std::end(kDoubleColumns),
                       [this, length](SumColumn column)
                       { return !HoldsColumn(column) || Column(column).size() == length; });
}

bool CSumPeakFinderResult::SortByKey(uint32_t key)
{
    if (key == m_nSortKey && m_bSorted)
    {
        return true;
    }
    // All checks run before the first column moves. ApplyOrder refuses a column of another length
    // and its result is not examined below, so an uneven column would stay in the old order while
    // the others changed, and rows would mix values of different peaks.
    if (key > kLastSortKey || !HoldsColumn(KeyColumn(key)) || !ColumnsAligned(KeyColumn(key)))
    {
        return false;
    }
    PeakIndex index;
    // The index holds copies of the keys, so the key column can itself be reordered in the loop
    // below without disturbing the order used for the columns after it.
    index.Assign(Column(KeyColumn(key)), key % 2);
    if (m_abHas[0])
    {
        index.ApplyOrder(m_vnIndex);
    }
    for (SumColumn column : kDoubleColumns)
    {
        if (HoldsColumn(column))
        {
            index.ApplyOrder(Column(column));
        }
    }
    m_bSorted = true;
    m_nSortKey = key;
    return true;
}

// Keeps the best peaks by the key. With masses {300, 100, 200}, intensities {1, 2, 3}, key 0 and
// count 2, the rows left are {300, 200} and {1, 3}. A count of 0 is refused, as ApplyPartialOrder
// would refuse it, and a count above the number of peaks just sorts them all.
bool CSumPeakFinderResult::SortAndTruncate(uint32_t key, uint32_t count)
{
    if (key > kLastSortKey || !HoldsColumn(KeyColumn(key)) || count == 0 || !ColumnsAligned(KeyColumn(key)))
    {
        return false;
    }
    const size_t kept = std::min<size_t>(count, GetNumPeaks());
    PeakIndex index;
    index.Assign(Column(KeyColumn(key)), key % 2);
    if (m_abHas[0])
    {
        index.ApplyPartialOrder(m_vnIndex, count);
        m_vnIndex.resize(kept);
    }
    for (SumColumn column : kDoubleColumns)
    {
        if (HoldsColumn(column))
        {
            index.ApplyPartialOrder(Column(column), count);
            // Cut only after the reorder, because the index accepts nothing but a column of full
            // length. The rows in no particular order go away here, so what remains is fully
            // sorted.
            Column(column).resize(kept);
        }
    }
    m_bSorted = true;
    m_nSortKey = key;
    return true;
}

void CSumPeakFinderResult::CopyPeak(uint32_t from, uint32_t to)
{
    const uint32_t count = GetNumPeaks();
    if (from == to || from >= count || to >= count)
    {
        return;
    }
    const auto copy = [from, to](bool holds, auto& column)
    {
        // The sizes are tested again because a held column may be empty while the peak count is
        // not 0.
        if (holds && from < column.size() && to < column.size())
        {
            column[to] = column[from];
        }
    };
    copy(m_abHas[0], m_vnIndex);
    for (SumColumn column : kDoubleColumns)
    {
        copy(HoldsColumn(column), Column(column));
    }
}

// NaN stands for a column that is not held or a row past its end; a stored placeholder is returned
// as it is.
double CSumPeakFinderResult::GetValue(SumColumn column, uint32_t position) const
{
    return HoldsColumn(column) && position < Column(column).size() ? Column(column)[position] : kNaN;
}

// Neither grows the column nor raises its flag. A value written to a column that is not held stays
// hidden from GetValue until the flag is set, for example by SetColumn.
void CSumPeakFinderResult::SetValue(SumColumn column, uint32_t position, double value)
{
    if (position < Column(column).size())
    {
        Column(column)[position] = value;
    }
}

double CSumPeakFinderResult::GetMass(uint32_t position) const
{
    return GetValue(SumColumn::Mass, position);
}
void CSumPeakFinderResult::SetMass(uint32_t position, double value)
{
    SetValue(SumColumn::Mass, position, value);
}
double CSumPeakFinderResult::GetFwhm(uint32_t position) const
{
    return GetValue(SumColumn::Fwhm, position);
}
void CSumPeakFinderResult::SetFwhm(uint32_t position, double value)
{
    SetValue(SumColumn::Fwhm, position, value);
}
double CSumPeakFinderResult::GetAbsIntensity(uint32_t position) const
{
    return GetValue(SumColumn::AbsIntensity, position);
}
void CSumPeakFinderResult::SetAbsIntensity(uint32_t position, double value)
{
    SetValue(SumColumn::AbsIntensity, position, value);
}
double CSumPeakFinderResult::GetArea(uint32_t position) const
{
    return GetValue(SumColumn::Area, position);
}
void CSumPeakFinderResult::SetArea(uint32_t position, double value)
{
    SetValue(SumColumn::Area, position, value);
}
double CSumPeakFinderResult::GetSignalToNoise(uint32_t position) const
{
    return GetValue(SumColumn::SignalToNoise, position);
}
void CSumPeakFinderResult::SetSignalToNoise(uint32_t position, double value)
{
    SetValue(SumColumn::SignalToNoise, position, value);
}

// The index column has another element type and is not served here: asking for it gives an empty
// vector, like a column that is not held. The status is 1 in either case, so callers tell the
// cases apart by the size or by HoldsColumn.
uint32_t CSumPeakFinderResult::GetColumn(SumColumn column, std::vector<double>& out) const
{
    if (column == SumColumn::Index || !HoldsColumn(column))
    {
        out.clear();
    }
    else
    {
        out = Column(column);
    }
    return 1;
}

// Takes a column of whatever length and leaves the others alone. If the lengths then differ, the
// shortest decides the peak count and sorting refuses until they match again.
void CSumPeakFinderResult::SetColumn(SumColumn column, const std::vector<double>& values)
{
    if (column != SumColumn::Index)
    {
        Column(column) = values;
        m_abHas[static_cast<uint32_t>(column)] = true;
    }
}

// Looks up the intensity at each peak's left and right border. A border at 4.6 gives 4.6 + 0.5 =
// 5.1 and so point 5, provided the vector has more than five values. Without a vector or a held
// border column nothing changes.
void CSumPeakFinderResult::FillBorderIntensities(const std::vector<double>* intensities)
{
    if (intensities == nullptr || (!HoldsColumn(SumColumn::LeftIndex) && !HoldsColumn(SumColumn::RightIndex)))
    {
        return;
    }
    const uint32_t count = GetNumPeaks();
    const auto fill = [this, intensities, count](SumColumn borders, SumColumn target)
    {
        if (!HoldsColumn(borders))
        {
            return;
        }
        const std::vector<double>& index = Column(borders);
        std::vector<double>& y = Column(target);
        // Rows already there keep their value when their border is missing or lies outside the
        // vector; new rows start at 0.
        y.resize(count, 0.0);
        size_t point = 0;
        for (size_t i = 0; i < count && i < index.size(); ++i)
        {
            if (index[i] != kMissing && PointAt(index[i], intensities->size(), point))
            {
                y[i] = (*intensities)[point];
            }
        }
        m_abHas[static_cast<uint32_t>(target)] = true;
    };
    fill(SumColumn::LeftIndex, SumColumn::LeftY);
    fill(SumColumn::RightIndex, SumColumn::RightY);
}

void CSumPeakFinderResult::Reserve(uint32_t count)
{
    m_vnIndex.reserve(count);
    for (std::vector<double>& column : m_avColumns)
    {
        column.reserve(count);
    }
}

// Removes the half-open range: first 1 and last 3 take rows 1 and 2 out of five. The remaining
// rows keep their order, so the sort state stays valid.
void CSumPeakFinderResult::ErasePeaks(uint32_t first, uint32_t last)
{
    if (first >= last)
    {
        return;
    }
    ErasePart(m_vnIndex, first, last);
    for (std::vector<double>& column : m_avColumns)
    {
        ErasePart(column, first, last);
    }
}

void CSumPeakFinderResult::AppendResult(const CSumPeakFinderResult& other)
{
    // Two sorted runs joined end to end need not be sorted, so the remembered order is dropped.
    m_bSorted = false;
    m_nSortKey = kDefaultSortKey;
    // Copies first, so that a result appended to itself doubles.
    const std::vector<uint32_t> index = other.m_vnIndex;
    m_vnIndex.insert(m_vnIndex.end(), index.begin(), index.end());
    const auto columns = other.m_avColumns;
    for (size_t c = 0; c < columns.size(); ++c)
    {
        m_avColumns[c].insert(m_avColumns[c].end(), columns[c].begin(), columns[c].end());
    }
}

// Writes only the properties found in this row and leaves the rest of the record alone, so the
// caller should pass a fresh one. A position past the last peak changes nothing. The extra
// intensity has no record property and is not carried over.
void CSumPeakFinderResult::GetPeakRecord(uint32_t position, tagPeakFinderResult& record) const
{
    if (position >= GetNumPeaks())
    {
        return;
    }
    if (m_abHas[0] && position < m_vnIndex.size())
    {
        record.SetIndex(m_vnIndex[position]);
    }
    for (const ColumnProperty& entry : kRecordColumns)
    {
        const std::vector<double>& column = Column(entry.column);
        if (!HoldsColumn(entry.column) || position >= column.size() ||
            (entry.placeholderSkipped && column[position] == kMissing))
        {
            continue;
        }
        record.*entry.property.value = column[position];
        record.*entry.property.flag = true;
    }
}

void CSumPeakFinderResult::WriteToPeakList(CPeakFinderResult& list) const
{
    list.Clear();
    // The rows go over in their present order and the list uses the same key numbers, so the sort
    // state is passed along.
    if (m_bSorted)
    {
        list.SetSorted(true);
        list.SetSortKey(m_nSortKey);
    }
    const uint32_t count = GetNumPeaks();
    for (uint32_t p = 0; p < count; ++p)
    {
        // A new record for each row, so that a property missing here does not keep the value of
        // the row before.
        tagPeakFinderResult record;
        GetPeakRecord(p, record);
        list.AppendPeak(record);
    }
}

// Adds one entry to the index and to each column of kRecordColumns, with a placeholder for what
// the record lacks, so these stay equally long. A column becomes held with the first record that
// has the property: a record without a width followed by one with 0.02 gives the placeholder, then
// 0.02.
void CSumPeakFinderResult::AppendPeakRecord(const tagPeakFinderResult& record)
{
    // The fractional position comes first in the record order, the index
    // second; the columns are independent, so only the values matter.
    m_vnIndex.push_back(record.m_bHasIndex ? record.m_nIndex : kMissingIndex);
    m_abHas[0] = m_abHas[0] || record.m_bHasIndex;
    for (const ColumnProperty& entry : kRecordColumns)
    {
        const bool has = record.*entry.property.flag;
        Column(entry.column).push_back(has ? record.*entry.property.value : kMissing);
        bool& holds = m_abHas[static_cast<uint32_t>(entry.column)];
        holds = holds || has;
    }
}

// Both results must hold the same columns at the same lengths, and a held index must match
// exactly. After that each tolerance is a separate test, and all of them have to pass.
bool CSumPeakFinderResult::IsEqual(const CSumPeakFinderResult& other, double absMass, double absPosition,
                                   double absIntensity, double relMass, double relPosition, double relIntensity,
                                   double relWidth, double relArea, double relQuality) const
{
    if (m_abHas != other.m_abHas || (m_abHas[0] && m_vnIndex != other.m_vnIndex))
    {
        return false;
    }
    for (SumColumn column : kDoubleColumns)
    {
        // Must come before the tolerance tests, which walk both columns by the length of this one.
        if (HoldsColumn(column) && Column(column).size() != other.Column(column).size())
        {
            return false;
        }
    }
    const auto test = [this, &other](double t, auto rule, std::initializer_list<SumColumn> columns)
    {
        // A negative tolerance switches its test off. Written as a negation so that NaN does the
        // same; 0 still runs the test.
        if (!(t >= 0.0))
        {
            return true;
        }
        for (SumColumn column : columns)
        {
            if (!HoldsColumn(column))
            {
                continue;
            }
            const std::vector<double>& a = Column(column);
            const std::vector<double>& b = other.Column(column);
            for (size_t i = 0; i < a.size(); ++i)
            {
                if (!rule(t, a[i], b[i]))
                {
                    return false;
                }
            }
        }
        return true;
    };
    using C = SumColumn;
    const std::initializer_list<SumColumn> positions{C::DoubleIndex, C::LeftIndex, C::RightIndex};
    const std::initializer_list<SumColumn> intensities{C::AbsIntensity, C::ExtraIntensity, C::LeftY, C::RightY,
                                                       C::AuxIntensity};
    return test(absMass, IsWithinAbsolute, {C::Mass}) && test(absPosition, IsWithinAbsolute, positions) &&
           test(absIntensity, IsWithinAbsolute, intensities) && test(relMass, IsWithinRelative, {C::Mass}) &&
           test(relPosition, IsWithinRelative, positions) && test(relIntensity, IsWithinRelative, intensities) &&
           test(relArea, IsWithinRelative, {C::Area}) && test(relWidth, IsWithinRelative, {C::Fwhm}) &&
           test(relQuality, IsWithinRelative, {C::SignalToNoise, C::Goodness});
}

} // namespace KORU::QOR
