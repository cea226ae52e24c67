// The peak-shape table against direct evaluation of its Gaussians, and the
// peak-shape model built on it.
#include "toolbox/functions/PeakShapeModel.h"
#include "toolbox/functions/PeakShapeTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace KORU::QOR;

namespace
{

// Fills the fields directly rather than through the setters, so a width below the setters' floor
// of 0.5, such as the 0.02 used further down, reaches the table's constructor as given.
tagPeakShapeOptions Options(double width, int32_t margin, int32_t points, int32_t dataPoints = 0)
{
    tagPeakShapeOptions o;
    o.width = width;
    o.margin = margin;
    o.points = points;
    o.dataPointCount = dataPoints;
    return o;
}

} // namespace

// Rebuilds each table entry from its closed form, so that rounding errors piled up by a recurrence
// would show at the far indices.
TEST(PeakShapeTable, RecurrenceTablesMatchDirectExponentials)
{
    struct SCase
    {
        double width;
        int32_t margin, points, dataPoints;
    };
    const SCase cases[] = {{2.5, 5, 1, 0}, {2.0, 5, 3, 100}, {7.3, 2, 8, 1000}, {0.5, 5, 4, 0}, {1.0, 0, 2, 40}};
    for (const auto& c : cases) {
        PeakShapeTable t(Options(c.width, c.margin, c.points, c.dataPoints));
        const int32_t n = t.GetSampleCount();
        const int32_t l = t.GetSumCount();
        const int32_t centre = t.GetCentreIndex();
        // Sum i covers samples i to i + P - 1. With n = l + P the last window ends at sample n -
        // 2, so the reads of the samples stay inside the table.
        ASSERT_EQ(n, l + c.points);
        // With this k a sample at distance W from the centre is exp(-ln 2) = 0.5, so the width is
        // half the full width at half maximum.
        const double k = -std::log(2.0) / (c.width * c.width);
        const double* a = t.GetSamples();
        const double* b = t.GetShiftedSamples();
        const double* sa = t.GetSums();
        const double* sb = t.GetShiftedSums();
        ASSERT_TRUE(a && b && sa && sb);
        for (int32_t i = 0; i < n; ++i) {
            const double d = i - centre;
            EXPECT_NEAR(a[i], std::exp(k * d * d), 1e-12) << c.width << " sample " << i;
            // The shifted table samples the same Gaussian half a point further right: its entry at
            // the centre is exp(k / 4), not 1.
            EXPECT_NEAR(b[i], std::exp(k * (d + 0.5) * (d + 0.5)), 1e-12) << c.width << " shifted " << i;
        }
        for (int32_t i = 0; i < l; ++i) {
            double direct = 0.0;
            double shifted = 0.0;
            for (int32_t j = i; j < i + c.points; ++j) {
                direct += std::exp(k * (j - centre) * (j - centre));
                shifted += std::exp(k * (j - centre + 0.5) * (j - centre + 0.5));
            }
            // Compared relative to the largest sum, which is at most P.
            EXPECT_NEAR(sa[i], direct, 1e-12 * c.points) << c.width << " sum " << i;
            EXPECT_NEAR(sb[i], shifted, 1e-12 * c.points) << c.width << " shifted sum " << i;
            // The tolerance above would let a sum of -1e-13 pass, so the sign is checked on its
            // own.
            EXPECT_GE(sa[i], 0.0) << c.width << " sum " << i;
            EXPECT_GE(sb[i], 0.0) << c.width << " shifted sum " << i;
        }
        EXPECT_FALSE(t.HasError());
    }
}

TEST(PeakShapeTable, NarrowCaseOfOnePointWindows)
{
    // Two points from the centre the sample is 2^(-4 / 6.25) = 2^-0.64 = 0.6417. With one-point
    // windows each sum is just its own sample.
    PeakShapeTable t(Options(2.5, 5, 1));
    EXPECT_EQ(t.GetCentreIndex(), 7);
    const double* a = t.GetSamples();
    EXPECT_DOUBLE_EQ(a[7], 1.0);
    EXPECT_NEAR(a[5], 0.6417129487814521, 1e-15);
    EXPECT_NEAR(a[9], 0.6417129487814521, 1e-15);
    const double* sa = t.GetSums();
    for (int32_t i = 0; i < t.GetSumCount(); ++i)
        EXPECT_NEAR(sa[i], a[i], 1e-15) << i;
    EXPECT_NEAR(t.GetTopPairSum(), a[6] + a[7], 1e-15);
    // Far offsets give the first or the last sum.
    EXPECT_EQ(t.GetLeftSum(-1000), sa[0]);
    // Offsets beyond the table are clamped to its ends, so a caller may pass an offset that leaves
    // the window without reading outside the arrays.
    EXPECT_EQ(t.GetRightSum(1000), sa[t.GetSumCount() - 1]);

    // A width of exactly two points puts the half height on a sample.
    PeakShapeTable half(Options(2.0, 5, 1));
    const double* h = half.GetSamples();
    const int32_t c = half.GetCentreIndex();
    EXPECT_NEAR(h[c - 2], 0.5, 1e-15);
    EXPECT_NEAR(h[c + 2], 0.5, 1e-15);
}

TEST(PeakShapeTable, NonPositiveSymmetryRatioGivesTheFallbackAndTheErrorFlag)
{
    // Width 0.02 points: the right sums next to the centre are 0.
    PeakShapeTable t(Options(0.02, 5, 2));
    // One point from the centre the sample would be 2^-2500, which underflows to 0. The ratio then
    // has no usable logarithm, so -100 stands in, the error flag is set and the corrected ratio
    // becomes 1.
    EXPECT_EQ(t.GetLogSymmetryRatio(), -100.0);
    EXPECT_TRUE(t.HasError());
    EXPECT_EQ(t.GetSymmetryCorrectedRatio(), 1.0);
    t.Reset();
    EXPECT_FALSE(t.HasError());
}

TEST(PeakShapeTable, NewOptionsRecomputeAndGrowTheTables)
{
    PeakShapeTable t(Options(2.0, 5, 3));
    const int32_t small = t.GetSumCount();
    // Asks for the sums at the small size first, so that the later call has to replace tables
    // already in use.
    t.GetSums();
    t.SetOptions(Options(9.0, 5, 6, 400));
    const int32_t large = t.GetSumCount();
    ASSERT_GT(large, small);
    // The pointer is fetched after SetOptions, because one taken earlier could refer to the
    // smaller table.
    const double* sa = t.GetSums();
    const double k = -std::log(2.0) / 81.0;
    const int32_t c = t.GetCentreIndex();
    double last = 0.0;
    // The last sum has the furthest window, six samples starting at large - 1, and so shows
    // whether the grown part was filled for the new width of 9.
    for (int32_t j = large - 1; j < large - 1 + 6; ++j)
        last += std::exp(k * (j - c) * (j - c));
    EXPECT_NEAR(sa[large - 1], last, 1e-12);
}

TEST(PeakShapeModel, FieldsFollowTheTable)
{
    const tagPeakShapeOptions o = Options(2.5, 5, 1);
    PeakShapeModel model(o);
    EXPECT_EQ(model.pairOffsets, (std::array<int32_t, 4>{-1, -2, 1, 0}));
    EXPECT_EQ(model.GetForwardTail(0.0), model.forwardTail0);
    EXPECT_EQ(model.GetBackwardTail(0.0), model.backwardTail0);
    EXPECT_EQ(model.sumCount, model.table->GetSumCount());
    // The model holds a pointer into the table's own array, not a copy, so the table must outlive
    // any use of it.
    EXPECT_EQ(model.sums, model.table->GetSums());
    EXPECT_DOUBLE_EQ(model.topToRight * model.rightToTop, 1.0);
    // Centre 7 less half of one point, rounded down to 0 and up to 1, gives 7 and 6.
    EXPECT_EQ(model.centreLessHalf, 7);
    EXPECT_EQ(model.centreLessUpperHalf, 6);
    EXPECT_FALSE(model.error);

    PeakShapeModel same(o);
    // Updating with equal options must leave the derived values bit for bit the same, hence the
    // exact comparisons.
    same.Update(o);
    EXPECT_EQ(same.symmetryCorrected, model.symmetryCorrected);
    EXPECT_EQ(same.effectiveExponent, model.effectiveExponent);
    EXPECT_EQ(same.flankThreshold, model.flankThreshold);
    EXPECT_EQ(same.areaToTop, model.areaToTop);

    // The result is false although the options do change, so it can't be read as a sign that
    // something was recomputed.
    EXPECT_FALSE(same.Update(Options(6.0, 5, 5, 300)));
    EXPECT_EQ(same.points, 5);
    EXPECT_EQ(same.sums, same.table->GetSums());
    same.ReleaseTable();
    // Releasing the table also clears the borrowed pointer, so nothing is left pointing at freed
    // sums.
    EXPECT_EQ(same.sums, nullptr);
}
