/*
 * Exercises a list whose places hold either an object given by the caller or one made by a
 * function when it is asked for. CCountingMaker supplies such functions and counts their calls, so
 * the tests can tell when an object is made and whether it is kept. Values turns a list into plain
 * numbers for comparison. The tests then cover order, removal, moves, copies, failing makers and
 * refused positions.
 */
#include "foundation/LazyList.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace
{

using KORU::DRL::GENERIC::CLazyList;
using List = CLazyList<int>;

// A maker that makes the position's value and counts its calls.
struct CCountingMaker
{
    // Held by shared pointer because the function returned by Maker copies it. Calls made later
    // from inside a list, or from a copy of it, still reach the counter the test reads.
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    int offset = 0;

    List::Maker Maker() const
    {
        return [calls = calls, offset = offset](uint32_t position)
        {
            ++*calls;
            return std::make_shared<int>(static_cast<int>(position) + offset);
        };
    }
};

// An empty place is written as -1, so the tests use other negative numbers for their given
// objects.
std::vector<int> Values(const List& list)
{
    std::vector<int> values;
    for (const auto& item : list)
    {
        values.push_back(item ? *item : -1);
    }
    return values;
}

TEST(LazyListTest, MadePlacesCostNothingUntilAskedForAndKeepWhatIndexingMade)
{
    CCountingMaker maker;
    List list;
    list.AppendMade(1000, maker.Maker());
    EXPECT_EQ(list.size(), 1000u);
    EXPECT_EQ(*maker.calls, 0);

    const auto first = list[7];
    EXPECT_EQ(*first, 7);
    EXPECT_EQ(list[7], first) << "a kept object is given again";
    EXPECT_EQ(list.Peek(7), first);
    EXPECT_EQ(*maker.calls, 1);

    // Peek makes a new object each time and keeps none of them.
    const auto peeked = list.Peek(8);
    EXPECT_EQ(*peeked, 8);
    // The first object is still held by peeked, so the second cannot reuse its address and the
    // pointers differ only if a new object was made.
    EXPECT_NE(list.Peek(8), peeked);
    EXPECT_EQ(*maker.calls, 3);
    EXPECT_NE(list[8], peeked);
    EXPECT_EQ(*maker.calls, 4);
}

TEST(LazyListTest, GivenAndMadePlacesMixInTheirOrder)
{
    CCountingMaker tens{std::make_shared<int>(0), 10};
    CCountingMaker hundreds{std::make_shared<int>(0), 100};
    // Places 1 and 2 get 10 plus their position, 11 and 12. Places 3 and 4 are given, so the
    // second maker starts at position 5 and yields 105 and 106, not 100 and 101.
    List list{std::make_shared<int>(-5)};
    list.AppendMade(2, tens.Maker());
    list.push_back(std::make_shared<int>(-6));
    list.push_back(nullptr);
    list.AppendMade(2, hundreds.Maker());
    // Makers get the place's position in the list.
    EXPECT_EQ(Values(list), (std::vector<int>{-5, 11, 12, -6, -1, 105, 106}));
    EXPECT_TRUE(list.IsMadeOnRequest(1));
    EXPECT_FALSE(list.IsMadeOnRequest(3));
    EXPECT_FALSE(list.IsMadeOnRequest(4)) << "an empty given place is not made";
    EXPECT_EQ(*tens.calls, 2);
    EXPECT_EQ(list.front(), list[0]);
    EXPECT_EQ(*list.back(), 106);

    // pop_back takes places off the end across segments.
    for (int i = 0; i < 3; ++i)
    {
        // Takes off 106, 105 and the empty given place. The next made place then has position 4
        // and yields 104.
        list.pop_back();
    }
    EXPECT_EQ(Values(list), (std::vector<int>{-5, 11, 12, -6}));
    list.AppendMade(1, hundreds.Maker());
    EXPECT_EQ(Values(list), (std::vector<int>{-5, 11, 12, -6, 104}));
    list.clear();
    EXPECT_TRUE(list.empty());
    // Unlike std::vector, where this is undefined, taking a place off an empty list does nothing.
    list.pop_back();
    EXPECT_TRUE(list.empty());
}

// reserve leaves room behind the last place without adding one; the places
// taken off later are the list's own, made or given.
TEST(LazyListTest, PopBackAfterReserveTakesOffTheLastPlace)
{
    CCountingMaker maker;
    List list;
    list.AppendMade(2, maker.Maker());
    list.reserve(10);
    list.pop_back();
    // The made places were 0 and 1, and the 1 must be gone. If only reserved room had been given
    // up, both would still be here.
    EXPECT_EQ(Values(list), (std::vector<int>{0}));
    list.push_back(std::make_shared<int>(-7));
    EXPECT_EQ(Values(list), (std::vector<int>{0, -7}));
    list.pop_back();
    list.pop_back();
    EXPECT_TRUE(list.empty());

    List empty;
    empty.reserve(3);
    empty.pop_back();
    EXPECT_TRUE(empty.empty());
    empty.push_back(std::make_shared<int>(4));
    EXPECT_EQ(Values(empty), (std::vector<int>{4}));
}

// A list moved away from is left empty and usable, as a moved-from vector
// is in practice.
TEST(LazyListTest, AListMovedFromIsEmptyAndUsable)
{
    CCountingMaker maker;
    List list;
    list.AppendMade(3, maker.Maker());
    const List moved = std::move(list);
    EXPECT_EQ(Values(moved), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(list.empty()); // NOLINT(bugprone-use-after-move): the moved-from state is what is tested
    list.push_back(std::make_shared<int>(9));
    EXPECT_EQ(Values(list), (std::vector<int>{9}));

    List assigned;
    assigned.push_back(nullptr);
    // The empty place that assigned held before must vanish, not stay in front of the 9.
    assigned = std::move(list);
    EXPECT_EQ(Values(assigned), (std::vector<int>{9}));
    EXPECT_TRUE(list.empty()); // NOLINT(bugprone-use-after-move)
    list.AppendMade(1, maker.Maker());
    // Positions start again at 0 in a list that was moved from, so the maker yields 0 here.
    EXPECT_EQ(Values(list), (std::vector<int>{0}));
}

TEST(LazyListTest, CopiesGiveTheSameObjectsAsTheListTheyCameFrom)
{
    CCountingMaker maker;
    List list;
    list.AppendMade(3, maker.Maker());
    const List copy = list;
    EXPECT_EQ(copy[1], list[1]) << "made by the copy first";
    EXPECT_EQ(list[2], copy[2]) << "made by the list first";
    // One call each for places 1 and 2, whichever list asked first, so list and copy share what
    // they make. Place 0 has not been made yet.
    EXPECT_EQ(*maker.calls, 2);
    EXPECT_EQ(copy, list);

    // Changing the length of one leaves the other as it was.
    List shorter = list;
    shorter.pop_back();
    EXPECT_EQ(shorter.size(), 2u);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_FALSE(shorter == list);
    // The place put back is a given one where the list has a made one. Equality depends on the
    // object held, not on how it came there.
    shorter.push_back(list[2]);
    EXPECT_EQ(shorter, list);
}

TEST(LazyListTest, AFailingMakerLeavesThePlaceToBeAskedAgain)
{
    auto fail = std::make_shared<bool>(true);
    List list;
    list.AppendMade(2,
                    [fail](uint32_t position)
                    {
                        if (*fail)
                        {
                            throw std::runtime_error("unreadable");
                        }
                        return std::make_shared<int>(static_cast<int>(position));
                    });
    // The exception reaches the caller and the place stays unmade, so the same index succeeds once
    // the flag is cleared.
    EXPECT_THROW(list[1], std::runtime_error);
    *fail = false;
    EXPECT_EQ(*list[1], 1);
}

TEST(LazyListTest, RefusesPositionsBeyondTheListAndListsBeyondThirtyTwoBits)
{
    CCountingMaker maker;
    List list;
    EXPECT_THROW(list[0], std::out_of_range);
    list.reserve(4);
    list.AppendMade(2, maker.Maker());
    // Room for four places is reserved, yet position 2 is refused: the bound is the number of
    // places, not the capacity.
    EXPECT_THROW(list[2], std::out_of_range);
    EXPECT_THROW(list.Peek(2), std::out_of_range);
    EXPECT_THROW(list.at(5), std::out_of_range);
    // Two places plus 4294967295 more would exceed what a 32-bit position can count. The range is
    // refused before any maker runs.
    EXPECT_THROW(list.AppendMade(UINT32_MAX, maker.Maker()), std::length_error);
    EXPECT_THROW(list.AppendMade(1, List::Maker()), std::length_error);
    EXPECT_EQ(list.size(), 2u) << "a refused range adds nothing";
    EXPECT_EQ(*maker.calls, 0);
}

} // namespace
