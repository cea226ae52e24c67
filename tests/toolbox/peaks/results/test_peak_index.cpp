// The peak index that orders the columns of the sum result.

#include "toolbox/peaks/results/PeakIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace KORU::TEST::PEAKS
{
namespace
{

using namespace KORU::QOR;

TEST(PeakIndex, OrdersColumnsDescendingOrAscending)
{
    // Descending, the key's positions come in the order 0, 2, 1, which turns 10, 11, 12 into 10,
    // 12, 11. Any nonzero argument means ascending, as the case with 7 shows.
    const std::vector<double> key{3.0, 1.0, 2.0};
    const struct
    {
        uint32_t ascending;
        std::vector<double> expected;
    } cases[] = {{0, {10.0, 12.0, 11.0}}, {1, {11.0, 12.0, 10.0}}, {7, {11.0, 12.0, 10.0}}};
    for (const auto& c : cases)
    {
        PeakIndex index;
        index.Assign(key, c.ascending);
        std::vector<double> column{10.0, 11.0, 12.0};
        ASSERT_TRUE(index.ApplyOrder(column));
        EXPECT_EQ(column, c.expected);
    }
}

TEST(PeakIndex, KeepsTwoColumnsAlignedAndRefusesOtherLengths)
{
    // Built from a key alone, the index orders descending. It can be applied to one column after
    // another, which keeps them aligned; the column of positions shows the order itself: 1, 3, 0,
    // 2.
    PeakIndex index(std::vector<uint32_t>{5, 9, 1, 7});
    std::vector<uint32_t> ids{0, 1, 2, 3};
    std::vector<double> values{0.5, 0.9, 0.1, 0.7};
    ASSERT_TRUE(index.ApplyOrder(ids));
    ASSERT_TRUE(index.ApplyOrder(values));
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 3, 0, 2}));
    EXPECT_EQ(values, (std::vector<double>{0.9, 0.7, 0.5, 0.1}));

    std::vector<double> shorter{1.0, 2.0};
    EXPECT_FALSE(index.ApplyOrder(shorter));
    EXPECT_EQ(shorter, (std::vector<double>{1.0, 2.0}));
    // A count of 1 would fit the two values, but the column must be as long as the key, so this is
    // refused too.
    EXPECT_FALSE(index.ApplyPartialOrder(shorter, 1));

    PeakIndex empty;
    std::vector<double> none;
    EXPECT_TRUE(empty.ApplyOrder(none));
    EXPECT_TRUE(none.empty());
}

TEST(PeakIndex, PartialOrderPutsTheFirstKInPlace)
{
    const std::vector<double> key{4.0, 8.0, 1.0, 6.0, 3.0};
    PeakIndex index(key);
    std::vector<double> column = key;
    // A count of 0 is refused and leaves the column as it was.
    EXPECT_FALSE(index.ApplyPartialOrder(column, 0));
    EXPECT_EQ(column, key);
    ASSERT_TRUE(index.ApplyPartialOrder(column, 2));
    ASSERT_EQ(column.size(), 5u);
    // Only the first two places are fixed. The other values are still there, in an order that
    // nothing may rely on.
    EXPECT_EQ(column[0], 8.0);
    EXPECT_EQ(column[1], 6.0);
    // k above the count orders everything.
    std::vector<double> all = key;
    PeakIndex whole(key);
    ASSERT_TRUE(whole.ApplyPartialOrder(all, 99));
    EXPECT_EQ(all, (std::vector<double>{8.0, 6.0, 4.0, 3.0, 1.0}));
}

TEST(PeakIndex, NaNKeysFollowTheNumbersInBothDirections)
{
    // NaN compares false with every number, so a plain less-than is no valid ordering for a sort
    // once such keys are present.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> key;
    for (int i = 0; i < 500; ++i)
    {
        key.push_back(i % 3 == 0 ? nan : static_cast<double>((i * 37) % 101));
    }
    for (uint32_t ascending : {0u, 1u})
    {
        PeakIndex index;
        index.Assign(key, ascending);
        std::vector<double> column = key;
        ASSERT_TRUE(index.ApplyOrder(column));
        // Of the positions 0 to 499, 167 are divisible by 3 and hold NaN, which leaves 333
        // numbers. They take at most 101 different values, so equal keys occur as well.
        const size_t numbers = 500 - 167;
        for (size_t i = 0; i < column.size(); ++i)
        {
            EXPECT_EQ(std::isnan(column[i]), i >= numbers) << i;
        }
        for (size_t i = 1; i < numbers; ++i)
        {
            EXPECT_TRUE(ascending ? column[i - 1] <= column[i] : column[i - 1] >= column[i]);
        }
    }
}

} // namespace
} // namespace KORU::TEST::PEAKS
