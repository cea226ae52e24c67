/*
 * Checks both directions of CProfileInterpolator: GetValue turns a fractional position into a
 * table value, and GetIndex turns a value into a fractional position by searching from a hint. The
 * batch calls GetValues, GetIndices and GetRoundedIndices write one result per input into a
 * caller's vector. Small hand-made tables pin the edges, ties and missing tables; the last test
 * compares ascending input with arrays from the fixture.
 */
#include "toolbox/numerics/ProfileInterpolator.h"

#include "tests/toolbox/numerics/fixtures/profile_fixture.inc"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using KORU::QOR::CProfileInterpolator;

TEST(ProfileInterpolator, ValuesAtPositionsInterpolateAndClamp)
{
    const CProfileInterpolator interpolator({10, 20, 30}, 0);
    struct Case
    {
        double position;
        double value;
    };
    // Position 1.25 gives 20 + 0.25 * 10 = 22.5. The two ends differ: past the last entry the
    // result stays at 30, but below 0 it is 0 and not the first entry 10. NaN counts with the low
    // side and infinity with the high side.
    const Case cases[] = {
        {0.5, 15}, {2.0, 30}, {7.0, 30}, {-0.1, 0}, {0.0, 10}, {1.25, 22.5},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        EXPECT_DOUBLE_EQ(interpolator.GetValue(c.position), c.value);
    }
    // An unsigned argument reads the entry itself, and 5 in the list below is past the end and
    // gives the last entry.
    EXPECT_EQ(interpolator.GetValue(1u), 20.0);
    std::vector<double> out;
    interpolator.GetValues(std::vector<uint32_t>{0, 2, 5}, out);
    EXPECT_EQ(out, (std::vector<double>{10, 30, 30}));
}

TEST(ProfileInterpolator, IndexOfAValueFromAnyHint)
{
    struct Case
    {
        std::vector<double> table;
        double value;
        double hint;
        double index;
    };
    // The hint may lie on either side of the answer or be negative without changing it, except on
    // equal entries. There the search stops at the first 20 it meets: index 1 coming from below,
    // index 2 coming from hint 3. Values outside the table give the end positions, and a table of
    // one entry or none gives 0.
    const std::vector<Case> cases = {
        {{10, 20, 30}, 25, 0, 1.5},
        {{10, 20, 30}, 25, 2, 1.5},
        {{10, 20, 30}, 25, -1, 1.5},
        {{10, 20, 30}, 5, 1, 0},
        {{10, 20, 30}, 35, 0, 2},
        {{10, 20, 20, 30}, 20, 0, 1.0},
        {{10, 20, 20, 30}, 20, 1, 1.0},
        {{10, 20, 20, 30}, 20, 3, 2.0},
        {{42}, 42, 0, 0},
        {{}, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "value " << c.value << " hint " << c.hint);
        EXPECT_DOUBLE_EQ(CProfileInterpolator::GetIndex(c.table, c.value, c.hint), c.index);
        // The static form and the object's own table have to agree.
        EXPECT_DOUBLE_EQ(CProfileInterpolator(c.table, 0).GetIndex(c.value, c.hint), c.index);
    }
}

TEST(ProfileInterpolator, RoundedIndexRoundsAnExactHalfDown)
{
    const CProfileInterpolator interpolator({10, 20, 30}, 0);
    // 25 lies at 1.5 and goes down to 1; 25.1 lies at 1.51 and goes up to 2.
    EXPECT_EQ(interpolator.GetRoundedIndex(25.0, 0), 1u);
    EXPECT_EQ(interpolator.GetRoundedIndex(25.1, 0), 2u);
    std::vector<uint32_t> out;
    interpolator.GetRoundedIndices({12, 25, 25.1, 29, 40}, out);
    EXPECT_EQ(out, (std::vector<uint32_t>{0, 1, 2, 2, 2}));
}

TEST(ProfileInterpolator, IndicesOfAscendingValues)
{
    std::vector<double> out;
    CProfileInterpolator::GetIndices({10, 20, 30}, {15, 25, 40}, out);
    EXPECT_EQ(out, (std::vector<double>{0.5, 1.5, 2}));
    // A single entry has no interval to measure in, so values below, at and above it all get
    // position 0.
    CProfileInterpolator::GetIndices({10}, {5, 10, 15}, out);
    EXPECT_EQ(out, (std::vector<double>{0, 0, 0}));
}

TEST(ProfileInterpolator, ValueBelowItsPredecessorAfterTheTopStaysInsideTheTable)
{
    // 35 gives the top position 2; 15 then starts its upward search at the
    // last interval, not one beyond the table, and is measured from it.
    std::vector<double> out;
    CProfileInterpolator::GetIndices({10, 20, 30}, {35, 15}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], 2.0);
    // Measured from the last interval, which starts at 20, this is 1 + (15 - 20) / 10 = 0.5.
    EXPECT_DOUBLE_EQ(out[1], 0.5);
}

TEST(ProfileInterpolator, WithoutATableEveryResultIsZero)
{
    const CProfileInterpolator interpolator(0);
    EXPECT_EQ(interpolator.GetValue(1.0), 0.0);
    EXPECT_EQ(interpolator.GetIndex(5.0, 0.0), 0.0);
    EXPECT_EQ(interpolator.GetRoundedIndex(5.0, 0), 0u);
    std::vector<double> values;
    // Without a table the output still gets the length of the input, so callers may index both
    // together.
    interpolator.GetIndices({1, 2, 3}, values);
    EXPECT_EQ(values, (std::vector<double>{0, 0, 0}));
    interpolator.GetValues(std::vector<double>{0.5, 1.5}, values);
    EXPECT_EQ(values, (std::vector<double>{0, 0}));
    std::vector<uint32_t> rounded;
    interpolator.GetRoundedIndices({1, 2}, rounded);
    EXPECT_EQ(rounded, (std::vector<uint32_t>{0, 0}));
}

TEST(ProfileInterpolator, CopiesOwnTheirTable)
{
    CProfileInterpolator original({10, 20, 30}, 7);
    CProfileInterpolator copy(original);
    CProfileInterpolator assigned(0);
    assigned = original;
    // Replacing the original's table must not reach the copies: they still give 15 at 0.5, while
    // the original gives 150.
    original.SetTable({100, 200});
    EXPECT_EQ(copy.GetValue(0.5), 15.0);
    EXPECT_EQ(assigned.GetValue(0.5), 15.0);
    EXPECT_EQ(assigned.GetMode(), 7u);
    EXPECT_EQ(original.GetValue(0.5), 150.0);
    // Self-assignment has to keep the table it is copying from.
    assigned = assigned;
    EXPECT_EQ(assigned.GetValue(0.5), 15.0);
}

TEST(ProfileInterpolator, AscendingCasesAgreeWithTheReferenceInterpolation)
{
    const CProfileInterpolator interpolator(kProfileTable, 0);
    std::vector<double> indices;
    interpolator.GetIndices(kProfileValues, indices);
    ASSERT_EQ(indices.size(), kProfileIndices.size());
    for (size_t i = 0; i < indices.size(); ++i)
    {
        EXPECT_NEAR(indices[i], kProfileIndices[i], 1e-12) << "value " << kProfileValues[i];
        // A single search from hint 0 has to reach the same position as the batch call.
        EXPECT_NEAR(interpolator.GetIndex(kProfileValues[i], 0.0), kProfileIndices[i], 1e-12);
    }
    std::vector<double> values;
    interpolator.GetValues(kProfilePositions, values);
    for (size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_NEAR(values[i], kProfileAxisValues[i], 1e-9) << "position " << kProfilePositions[i];
    }
}

} // namespace
