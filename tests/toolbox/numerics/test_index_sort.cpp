// Sorts of position lists by the values they point to.

#include "toolbox/numerics/IndexSort.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

namespace KORU::TEST::NUMERICS
{
namespace
{

using namespace KORU::QOR;
using Positions = std::vector<uint32_t>;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The sorts permute the list of positions, and the values are read through it. With every range
// starting from the identity list, an expected list reads directly as the positions in sorted
// order: ascending over all five gives 3 (0.5), 1 (1.0), 2 (2.0), 0 (3.0), 4 (4.0).
TEST(SortIndexByValue, SortsTheRangeByTheValuesTheyPointToAndLeavesTheValues)
{
    const std::vector<double> values{3.0, 1.0, 2.0, 0.5, 4.0};
    const struct
    {
        uint32_t count;
        // A start at or past the end is accepted and sorts nothing, and a count that runs over is
        // shortened. For count 100 from start 2 the range is entries 2 to 4, with values 2.0, 0.5
        // and 4.0, so descending order is 4, 2, 3 and the first two entries stay.
        uint32_t start;
        bool ascending;
        Positions expected;
    } cases[] = {
        {5, 0, true, {3, 1, 2, 0, 4}},
        {5, 0, false, {4, 0, 2, 1, 3}},
        {2, 1, true, {0, 1, 2, 3, 4}},     // positions 1 and 2 already ascending
        {100, 2, false, {0, 1, 4, 2, 3}},  // the count is cut at the end
        {3, 5, true, {0, 1, 2, 3, 4}},     // start beyond the end: nothing
    };
    for (const auto& c : cases)
    {
        Positions positions(values.size());
        std::iota(positions.begin(), positions.end(), 0u);
        const std::vector<double> before = values;
        EXPECT_EQ(SortIndexByValue(positions, values, c.count, c.start, c.ascending), 1);
        EXPECT_EQ(positions, c.expected) << c.count << " " << c.start;
        EXPECT_EQ(values, before);
    }
}

TEST(SortIndexByValue, RefusesListsThatDoNotFitAndChangesNothing)
{
    // An empty list of positions counts as success even though there are two values and a count of
    // 2.
    Positions empty;
    EXPECT_EQ(SortIndexByValue(empty, {1.0, 2.0}, 2, 0, true), 1);

    // Both lists could serve a count of 2, yet two positions against three values are refused, so
    // the lengths themselves must match.
    Positions shorter{1, 0};
    EXPECT_EQ(SortIndexByValue(shorter, {1.0, 2.0, 3.0}, 2, 0, true), 3100);
    EXPECT_EQ(shorter, (Positions{1, 0}));

    // Position 2 would read past the two values. The list comes back in its old order, so the
    // refusal happens before any entry has moved.
    Positions outside{2, 0};
    EXPECT_EQ(SortIndexByValue(outside, {5.0, 1.0}, 2, 0, true), 3100);
    EXPECT_EQ(outside, (Positions{2, 0}));
}

TEST(SortIndexSubsetByValue, EqualValuesKeepAscendingPositions)
{
    // The value 2.0 sits at positions 0, 2 and 4, and 1.0 at 1 and 3. The list starts scrambled,
    // so a merely stable sort would keep 4, 2, 0; the expected 0, 2, 4 needs the position as a
    // second key, ascending in both directions.
    const std::vector<double> values{2.0, 1.0, 2.0, 1.0, 2.0};
    Positions positions{4, 2, 0, 3, 1};
    EXPECT_EQ(SortIndexSubsetByValue(positions, values, 5, 0, false), 1);
    EXPECT_EQ(positions, (Positions{0, 2, 4, 1, 3}));
    EXPECT_EQ(SortIndexSubsetByValue(positions, values, 5, 0, true), 1);
    EXPECT_EQ(positions, (Positions{1, 3, 0, 2, 4}));
}

TEST(SortIndexSubsetByValue, RefusesARangeOrPositionOutsideTheLists)
{
    const std::vector<double> values{1.0, 2.0};
    const struct
    {
        Positions positions;
        uint32_t count;
        // Signed, so that a negative start can be passed. Unlike SortIndexByValue, the subset sort
        // refuses a range that runs over instead of shortening it.
        int32_t start;
    } cases[] = {
        {{1, 0}, 3, 0},  // start + count beyond the list
        {{1, 0}, 1, 2},
        {{1, 0}, 1, -1}, // a negative start
        {{1, 5}, 2, 0},  // a position outside the values
    };
    for (const auto& c : cases)
    {
        Positions positions = c.positions;
        EXPECT_EQ(SortIndexSubsetByValue(positions, values, c.count, c.start, true), 3100);
        EXPECT_EQ(positions, c.positions);
    }
    // An empty range exactly at the end still fits: 2 + 0 equals the list length, while 2 + 1 in
    // the table above exceeds it.
    Positions positions{1, 0};
    EXPECT_EQ(SortIndexSubsetByValue(positions, values, 0, 2, true), 1);
}

TEST(IndexSorts, NaNValuesGoLastInBothDirections)
{
    // NaN compares false with everything, so a bare less-than is no valid ordering for a sort
    // here. The numbers 1.0, 2.0, 3.0 at positions 3, 1, 4 swap ends with the direction, while the
    // NaN positions 0, 2, 5 stay behind them.
    const std::vector<double> values{kNaN, 2.0, kNaN, 1.0, 3.0, kNaN};
    for (const bool ascending : {true, false})
    {
        Positions positions{0, 1, 2, 3, 4, 5};
        ASSERT_EQ(SortIndexSubsetByValue(positions, values, 6, 0, ascending), 1);
        const Positions expected = ascending ? Positions{3, 1, 4, 0, 2, 5} : Positions{4, 1, 3, 0, 2, 5};
        EXPECT_EQ(positions, expected);

        // For this function the three leading entries are compared and the order among the
        // trailing NaN positions is left open.
        Positions byValue{5, 4, 3, 2, 1, 0};
        ASSERT_EQ(SortIndexByValue(byValue, values, 6, 0, ascending), 1);
        EXPECT_EQ(Positions(byValue.begin(), byValue.begin() + 3),
                  ascending ? (Positions{3, 1, 4}) : (Positions{4, 1, 3}));
    }
}

TEST(IndexSorts, SortingObjectAndPairSortForwardToTheFunctions)
{
    const CIndexSorter sorter;
    Positions positions{0, 1, 2};
    EXPECT_EQ(sorter.SortIndexByValue(positions, {3.0, 1.0, 2.0}, 3, 0, true), 1);
    EXPECT_EQ(positions, (Positions{1, 2, 0}));

    // Each pair holds the value first and its position second. The two values of -2.0 tie and come
    // out with position 0 before 2.
    std::vector<std::pair<double, int32_t>> pairs;
    EXPECT_EQ(sorter.SortValueIndexPairs({0, 1, 2}, {-2.0, -3.0, -2.0}, pairs, 3, 0, true), 1);
    EXPECT_EQ(pairs, (std::vector<std::pair<double, int32_t>>{{-3.0, 1}, {-2.0, 0}, {-2.0, 2}}));
    // Two positions against one value are refused, although a count of 1 would fit both.
    EXPECT_EQ(SortValueIndexPairs({0, 1}, {1.0}, pairs, 1, 0, true), 3100);
}

} // namespace
} // namespace KORU::TEST::NUMERICS
