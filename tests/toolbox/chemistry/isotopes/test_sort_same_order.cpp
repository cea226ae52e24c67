/*
 * Checks the helpers that sort parallel vectors by one key: an index sort computes an order
 * vector, which is then applied to the key and to its companions in turn. The order has to be
 * computed before the key itself is rearranged, since afterwards it would describe vectors that
 * are already sorted. A length mismatch is an exception and leaves the data as it was.
 */
#include "toolbox/chemistry/isotopes/SortSameOrder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace KORU::QOR;

TEST(SortSameOrder, ReordersByTheOrderVector)
{
    struct SCase
    {
        std::vector<size_t> order;
        std::vector<std::string> in;
        std::vector<std::string> out;
    };
    // order[i] names the source index of the element that ends at i: {2, 0, 1} puts "c" first.
    // Read the other way round, as a target index, it would give b, c, a.
    const SCase cases[] = {
        {{2, 0, 1}, {"a", "b", "c"}, {"c", "a", "b"}},
        {{1, 2, 0}, {"a", "b", "c"}, {"b", "c", "a"}},
        {{0, 1, 2}, {"a", "b", "c"}, {"a", "b", "c"}},
        {{3, 2, 1, 0}, {"a", "b", "c", "d"}, {"d", "c", "b", "a"}},
        {{4, 0, 3, 1, 2}, {"a", "b", "c", "d", "e"}, {"e", "a", "d", "b", "c"}},
        {{0}, {"a"}, {"a"}},
        {{}, {}, {}},
    };
    for (const auto& c : cases)
    {
        auto values = c.in;
        SortSameOrder(c.order, values.begin(), values.end());
        EXPECT_EQ(values, c.out);
    }
}

TEST(SortSameOrder, LengthMismatchThrowsBeforeAnythingMoves)
{
    std::vector<double> values{2.0, 1.0};
    try
    {
        SortSameOrder({1, 0, 2}, values.begin(), values.end());
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "SortSameOrder(): Argument length differs from reference length");
    }
    EXPECT_EQ(values, (std::vector<double>{2.0, 1.0}));
}

TEST(SortSameOrder, IndexSortsKeepCompanionPairsTogether)
{
    std::vector<double> masses{300.1, 299.9, 301.2};
    std::vector<double> intensities{0.5, 1.0, 0.25};
    std::vector<std::shared_ptr<int>> records{std::make_shared<int>(0), std::make_shared<int>(1),
                                              std::make_shared<int>(2)};
    std::vector<size_t> order;
    SortIndicesAscending(order, masses.begin(), masses.end());
    EXPECT_EQ(order, (std::vector<size_t>{1, 0, 2}));
    SortSameOrder(order, masses.begin(), masses.end());
    // The same order serves three vectors, so applying it must not use it up.
    SortSameOrder(order, intensities.begin(), intensities.end());
    SortSameOrder(order, records.begin(), records.end());
    EXPECT_EQ(masses, (std::vector<double>{299.9, 300.1, 301.2}));
    EXPECT_EQ(intensities, (std::vector<double>{1.0, 0.5, 0.25}));
    EXPECT_EQ(*records[0], 1);
    EXPECT_EQ(*records[1], 0);

    // The old content of order is replaced. The intensities already descend, hence the identity.
    SortIndicesDescending(order, intensities.begin(), intensities.end());
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2}));
    std::vector<std::vector<int>> nested{{1}, {2, 2}, {3, 3, 3}};
    SortSameOrder({2, 1, 0}, nested.begin(), nested.end());
    EXPECT_EQ(nested[0].size(), 3U);
}
