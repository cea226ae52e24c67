// The merging of a later search pass into the peaks accumulated so far.
#include "toolbox/peaks/finders/SumPeakFinderCore.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

constexpr double kMissing = CSumPeakFinderResult::kMissing;
// MergeResults sorts both inputs by this key and reports it for the merged rows when they are
// ordered by mass.
constexpr uint32_t kAscendingMassKey = 1;

// The double columns a merge carries, with whether the switch of the merge
// lets the current pass's values in.
enum class MergeGate
{
    Always,
    Widths,
    Areas,
    Goodness
};
struct SMergeColumn
{
    SumColumn column;
    MergeGate gate;
};
// SumColumn::Index is absent because it holds uint32_t values and is merged separately. A double
// column missing from this table would not reach the merged result.
constexpr SMergeColumn kMergeColumns[] = {
    {SumColumn::DoubleIndex, MergeGate::Always},   {SumColumn::Mass, MergeGate::Always},
    {SumColumn::AbsIntensity, MergeGate::Always},  {SumColumn::ExtraIntensity, MergeGate::Always},
    {SumColumn::Fwhm, MergeGate::Widths},          {SumColumn::Area, MergeGate::Areas},
    {SumColumn::LeftIndex, MergeGate::Always},     {SumColumn::RightIndex, MergeGate::Always},
    {SumColumn::SignalToNoise, MergeGate::Always}, {SumColumn::Goodness, MergeGate::Goodness},
    {SumColumn::AuxIntensity, MergeGate::Always},  {SumColumn::LeftY, MergeGate::Always},
    {SumColumn::RightY, MergeGate::Always},
};

double ValueAt(const std::vector<double>& column, size_t row)
{
    // Columns that are not held may be empty or short, so a row past the end reads as missing
    // instead of out of bounds.
    return row < column.size() ? column[row] : kMissing;
}

// Whether position p lies strictly between two borders that are both
// determined.
bool StrictlyInside(double p, double low, double high)
{
    // A position on a border does not count as inside: 10 is outside 10 to 20.
    return low != kMissing && high != kMissing && low < p && p < high;
}

} // namespace

// Integrates y again between the row's present borders and scales the sum by the mass width of one
// index step at the peak's mass. An area of 200 with a step of 0.01 gives 2. The row must exist in
// both border columns, since they are read before any check.
void CSumPeakFinderCore::RecomputeArea(CSumPeakFinderResult& result, size_t row, const TransformatorPtr& t,
                                       const std::vector<double>& y)
{
    const double left = result.ColumnValues(SumColumn::LeftIndex)[row];
    const double right = result.ColumnValues(SumColumn::RightIndex)[row];
    // Written as negations, the border tests turn away NaN as well as negative values. The area
    // then keeps its earlier value.
    if (!t || !(left >= 0.0) || !(right >= 0.0) || row >= result.ColumnValues(SumColumn::Area).size())
    {
        return;
    }
    uint32_t mode = 0;
    m_Parameter.GetOption4(mode);
    double a = 0.0;
    uint32_t status = 1;
    // Converting a double beyond the uint32_t range is undefined, hence the clamp before the cast.
    // Fractions are cut off, so a border of 12.7 starts at 12.
    m_Area.IndexArea(&a, y, static_cast<uint32_t>(std::min(left, 4294967295.0)),
                     static_cast<uint32_t>(std::min(right, 4294967295.0)), mode, &status);
    if (status == 1)
    {
        const double mass = ValueAt(result.ColumnValues(SumColumn::Mass), row);
        result.ColumnValues(SumColumn::Area)[row] = a * t->IndexWidthToMassWidth(mass, 1.0);
    }
}

// Adds to the accumulated peaks those of the current pass that none of them covers; accumulated
// rows are never dropped or replaced. Coverage is decided first, then a row order is built, the
// columns are filled from it, and last the overlapping borders are trimmed.
void CSumPeakFinderCore::MergeResults(CSumPeakFinderResult& accumulated, CSumPeakFinderResult& current,
                                      const TransformatorPtr& t, const std::vector<double>& y, bool withAreas,
                                      bool withWidths, bool withGoodness)
{
    CSumPeakFinderResult& A = accumulated;
    CSumPeakFinderResult& B = current;
    const uint32_t countB = B.GetNumPeaks();
    if (countB == 0)
    {
        return;
    }
    if (A.GetNumPeaks() == 0)
    {
        // The first pass with peaks is taken over whole, so the three switches have no effect on
        // it.
        A = B;
        return;
    }
    // The walk and the merge below rely on ascending order. Both arguments are sorted in place, so
    // the caller sees the new order even when nothing is added.
    A.SortByKey(kAscendingMassKey);
    B.SortByKey(kAscendingMassKey);
    const uint32_t countA = A.GetNumPeaks();

    // Which peaks of B no accumulated peak covers. i runs through A while
    // its peaks lie left of B's peak; past A's last peak only that last one
    // is compared.
    const std::vector<double>& indexA = A.ColumnValues(SumColumn::DoubleIndex);
    const std::vector<double>& leftA = A.ColumnValues(SumColumn::LeftIndex);
    const std::vector<double>& rightA = A.ColumnValues(SumColumn::RightIndex);
    const std::vector<double>& indexB = B.ColumnValues(SumColumn::DoubleIndex);
    const std::vector<double>& leftB = B.ColumnValues(SumColumn::LeftIndex);
    const std::vector<double>& rightB = B.ColumnValues(SumColumn::RightIndex);
    // Tests both directions, since either peak may be the wider one. An accumulated peak at 100
    // with borders 95 and 105 covers one at 104. A peak at 107 with borders 103 and 111 is not
    // covered, although the ranges overlap; its borders are settled at the end.
    const auto covered = [&](size_t i, size_t j)
    {
        return StrictlyInside(ValueAt(indexA, i), ValueAt(leftB, j), ValueAt(rightB, j)) ||
               StrictlyInside(ValueAt(indexB, j), ValueAt(leftA, i), ValueAt(rightA, i));
    };
    std::vector<char> taken(countB, 0);
    // Kept across the peaks of B and never reset, so the search is a single walk through A.
    size_t i = 0;
    size_t takenCount = 0;
    for (size_t j = 0; j < countB; ++j)
    {
        const double lind = ValueAt(leftB, j);
        while (i < countA && ValueAt(indexA, i) < lind)
        {
            ++i;
        }
        // The two candidates are the first accumulated peak not left of B's left border and the
        // one just before it. For accumulated positions 50 and 100 and a left border of 102, i
        // ends at 2 and the peak at 100 alone is tested.
        const bool inside = (i < countA && covered(i, j)) || (i > 0 && covered(i - 1, j));
        if (!inside)
        {
            taken[j] = 1;
            ++takenCount;
        }
    }
    if (takenCount == 0)
    {
        return;
    }

    // One merge pass over both in ascending mass order (by position when
    // either lacks masses) builds the new columns.
    const bool byMass = A.HoldsColumn(SumColumn::Mass) && B.HoldsColumn(SumColumn::Mass);
    const std::vector<double>& keyA = A.ColumnValues(byMass ? SumColumn::Mass : SumColumn::DoubleIndex);
    const std::vector<double>& keyB = B.ColumnValues(byMass ? SumColumn::Mass : SumColumn::DoubleIndex);
    const size_t total = countA + takenCount;
    std::vector<std::pair<bool, uint32_t>> rows;
    rows.reserve(total);
    size_t a = 0;
    size_t b = 0;
    while (a < countA || b < countB)
    {
        // Covered peaks are skipped before any comparison, so past this point b is either a peak
        // to insert or at the end.
        if (b < countB && taken[b] == 0)
        {
            ++b;
            continue;
        }
        // On equal keys the accumulated row goes first. Keys 500 and 502 in A with 501 in B give
        // the order 500, 501, 502.
        if (b >= countB || (a < countA && !(ValueAt(keyB, b) < ValueAt(keyA, a))))
        {
            rows.emplace_back(false, static_cast<uint32_t>(a++));
        }
        else
        {
            rows.emplace_back(true, static_cast<uint32_t>(b++));
        }
    }

    // Built apart from A because the row list still refers to the old rows of A and B while the
    // columns are filled.
    CSumPeakFinderResult merged;
    merged.SetHoldsColumn(SumColumn::Index, A.HoldsColumn(SumColumn::Index));
    if (A.HoldsColumn(SumColumn::Index))
    {
        std::vector<uint32_t>& out = merged.IndexValues();
        out.reserve(total);
        const bool fromB = B.HoldsColumn(SumColumn::Index);
        for (const auto& [isB, row] : rows)
        {
            const std::vector<uint32_t>& source = isB ? B.IndexValues() : A.IndexValues();
            out.push_back((!isB || fromB) && row < source.size() ? source[row]
                                                                 : CSumPeakFinderResult::kMissingIndex);
        }
    }
    for (const SMergeColumn& entry : kMergeColumns)
    {
        // The accumulated result decides which columns exist: one held by B alone is left out.
        if (!A.HoldsColumn(entry.column))
        {
            continue;
        }
        const bool open = entry.gate == MergeGate::Always ||
                          (entry.gate == MergeGate::Widths && withWidths) ||
                          (entry.gate == MergeGate::Areas && withAreas) ||
                          (entry.gate == MergeGate::Goodness && withGoodness);
        // A closed gate makes inserted rows missing in this column, while accumulated rows keep
        // their values.
        const bool fromB = open && B.HoldsColumn(entry.column);
        const std::vector<double>& columnA = A.ColumnValues(entry.column);
        const std::vector<double>& columnB = B.ColumnValues(entry.column);
        std::vector<double>& out = merged.ColumnValues(entry.column);
        out.reserve(total);
        for (const auto& [isB, row] : rows)
        {
            out.push_back(isB ? (fromB ? ValueAt(columnB, row) : kMissing) : ValueAt(columnA, row));
        }
        merged.SetHoldsColumn(entry.column, true);
    }
    // Without masses on both sides the rows follow the position, so the result is not marked as
    // sorted and A's sort key is carried over.
    merged.SetSorted(byMass);
    merged.SetSortKey(byMass ? kAscendingMassKey : A.GetSortKey());

    // Overlapping neighbours share a border: an inserted peak keeps its own
    // left border, an accumulated one gives way to its inserted neighbour.
    if (merged.HoldsColumn(SumColumn::LeftIndex) && merged.HoldsColumn(SumColumn::RightIndex))
    {
        std::vector<double>& left = merged.ColumnValues(SumColumn::LeftIndex);
        std::vector<double>& right = merged.ColumnValues(SumColumn::RightIndex);
        std::vector<double>& leftY = merged.ColumnValues(SumColumn::LeftY);
        std::vector<double>& rightY = merged.ColumnValues(SumColumn::RightY);
        const bool withY = merged.HoldsColumn(SumColumn::LeftY) && merged.HoldsColumn(SumColumn::RightY);
        for (size_t k = 1; k < rows.size(); ++k)
        {
            // Borders that merely touch are left alone, as are pairs with an undetermined border.
            if (right[k - 1] == kMissing || left[k] == kMissing || !(right[k - 1] > left[k]))
            {
                continue;
            }
            size_t trimmed = 0;
            // The flag is true for an inserted row. An accumulated range 95 to 105 before an
            // inserted 103 to 111 ends at 103, and an accumulated peak after it that starts at 109
            // then starts at 111.
            if (rows[k].first)
            {
                right[k - 1] = left[k];
                if (withY)
                {
                    rightY[k - 1] = leftY[k];
                }
                trimmed = k - 1;
            }
            else
            {
                left[k] = right[k - 1];
                if (withY)
                {
                    leftY[k] = rightY[k - 1];
                }
                trimmed = k;
            }
            // The trimmed row's area no longer fits its borders and is integrated again. This must
            // follow the border change, because RecomputeArea reads the borders from merged.
            if (withAreas && merged.HoldsColumn(SumColumn::Area))
            {
                RecomputeArea(merged, trimmed, t, y);
            }
        }
    }
    // A is replaced last: the column references taken above point into it and must not be used
    // afterwards.
    A = std::move(merged);
}

} // namespace KORU::QOR
