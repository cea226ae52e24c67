// The pyramid of the hierarchical sequence baseline: its plan, the nodes
// and positions that reach its top, and what its robust stages let through.
#include "toolbox/sequences/processors/HierarchBaseLineProc.h"

#include <gtest/gtest.h>

namespace KORU::QOR::TEST
{
namespace
{

using SPyramid = CSSPHierarchBaseLineImp::SPyramid;

// Feeds entries at positions 0, 1, ... with the given one-point values.
SPyramid Feed(const std::vector<double>& values, int32_t target)
{
    const auto m = static_cast<uint32_t>(values.size());
    // The plan is fixed from the entry count before anything is fed, so exactly m entries have to
    // follow, and the last of them carries the flag 1.
    SPyramid pyramid(m, target);
    for (uint32_t i = 0; i < m; ++i)
    {
        CSSPHierarchBaseLineImp::FeedLevel(pyramid, 0, {values[i]}, static_cast<double>(i), i + 1 == m ? 1u : 0u);
    }
    return pyramid;
}

std::vector<double> TopValues(const SPyramid& pyramid)
{
    std::vector<double> values;
    for (const std::vector<double>& node : pyramid.m_TopValues)
    {
        // One-point entries give one-point nodes, so element 0 is the whole node; at() throws on
        // an empty node instead of reading past its end.
        values.push_back(node.at(0));
    }
    return values;
}

TEST(SequencePyramid, PlansLevelsUntilTheKeptCountReachesTheTargetPlusOne)
{
    const SPyramid pyramid(100, 5);
    struct Level
    {
        uint32_t even;
        uint32_t half;
        uint32_t kept;
    };
    // A level's count is the kept count above it, halved and rounded up. An even count sets the
    // flag, stores its half and keeps one less: 99 gives 50, so half 25 and kept 49. An odd one
    // stays whole: 49 gives 25. Since 7 is still above 5 + 1, a sixth level follows and ends at 3.
    const Level expected[] = {{1, 50, 99}, {1, 25, 49}, {0, 0, 25}, {0, 0, 13}, {0, 0, 7}, {1, 2, 3}};
    ASSERT_EQ(pyramid.m_Levels.size(), 6u);
    EXPECT_EQ(pyramid.m_nTop, 5u);
    for (size_t l = 0; l < 6; ++l)
    {
        EXPECT_EQ(pyramid.m_Levels[l].m_nEven, expected[l].even) << l;
        EXPECT_EQ(pyramid.m_Levels[l].m_nHalf, expected[l].half) << l;
        EXPECT_EQ(pyramid.m_Levels[l].m_nKept, expected[l].kept) << l;
    }
}

TEST(SequencePyramid, TopPositionsRiseFromTheFirstToTheLastEntry)
{
    struct Case
    {
        uint32_t entries;
        int32_t target;
        std::vector<double> positions;
    };
    // Positions need not be evenly spaced or fall on an entry, as 6.5 shows. All of them are exact
    // in binary, so they can be compared without a tolerance.
    const Case cases[] = {
        {12, 5, {0, 3, 5, 7, 9, 11}},
        {14, 10, {0, 2, 5, 6.5, 9, 11, 13}},
        {100, 5, {0, 32, 67, 99}},
        {33, 1, {0, 16, 32}},
        {4, 1, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        const SPyramid pyramid = Feed(std::vector<double>(c.entries, 3.0), c.target);
        EXPECT_EQ(pyramid.m_TopPositions, c.positions) << c.entries << " entries, target " << c.target;
        EXPECT_EQ(TopValues(pyramid), std::vector<double>(c.positions.size(), 3.0)) << "equal entries pass";
    }
}

TEST(SequencePyramid, AFewEntriesAtTheTopArePassedUnchanged)
{
    // Four entries already form the top, so the low -1 and the high 7.5 come out as they went in.
    const SPyramid pyramid = Feed({4.0, -1.0, 7.5, 2.0}, 1);
    EXPECT_EQ(TopValues(pyramid), (std::vector<double>{4.0, -1.0, 7.5, 2.0}));
}

TEST(SequencePyramid, ASingleOutlierAwayFromTheStartDoesNotReachTheTop)
{
    for (const double outlier : {1000.0, -1000.0})
    {
        // Index 98 is the last entry but one, so the far end is covered too; entry 0 behaves
        // differently and has the next test.
        for (const size_t at : {5u, 20u, 47u, 98u})
        {
            std::vector<double> values(100, 10.0);
            values[at] = outlier;
            const SPyramid pyramid = Feed(values, 5);
            for (const double node : TopValues(pyramid))
            {
                EXPECT_NEAR(node, 10.0, 1e-9) << outlier << " at " << at;
            }
        }
    }
}

TEST(SequencePyramid, AHighFirstEntryRaisesTheFirstNode)
{
    std::vector<double> values(100, 10.0);
    values[0] = 1000.0;
    const std::vector<double> nodes = TopValues(Feed(values, 5));
    EXPECT_GT(nodes.front(), 10.0);
    EXPECT_NEAR(nodes.back(), 10.0, 1e-9);
}

TEST(SequencePyramid, EveryPointRunsOnItsOwnAndAConstantBelowZeroPassesUnchanged)
{
    const uint32_t m = 30;
    SPyramid pyramid(m, 3);
    for (uint32_t i = 0; i < m; ++i)
    {
        // The 900 hits point 1 alone. Point 0 would move if the stages mixed points, and the -2
        // would be lost if a stage started from or clipped at zero.
        CSSPHierarchBaseLineImp::FeedLevel(pyramid, 0, {5.0, i == 12 ? 900.0 : -2.0}, i, i + 1 == m ? 1u : 0u);
    }
    for (const std::vector<double>& node : pyramid.m_TopValues)
    {
        EXPECT_NEAR(node[0], 5.0, 1e-9);
        EXPECT_NEAR(node[1], -2.0, 1e-9);
    }
}

} // namespace
} // namespace KORU::QOR::TEST
