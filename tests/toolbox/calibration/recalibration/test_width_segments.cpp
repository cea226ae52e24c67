// Index-range width segments: one segment for every whole width in points
// that a peak of resolution D takes over the range, and the fixed-width
// segment of one mass width.
#include "ToolsTestSupport.h"

#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace KORU::TEST::RECALIBRATION;
using KORU::QOR::CCalibrationTools;
namespace CODES = KORU::QOR::CALIBRATION_TOOLS;
using Indices = std::vector<uint32_t>;

namespace
{

struct SegmentCase
{
    const char* name;
    uint32_t first, last;
    double resolution;
    uint32_t smallest;
    Indices boundaries, widths;
};

// mass = 100 + 0.25 index: 4 points per mass unit, so a peak of width m / D
// is 4 m / D points wide, and the width k - 0.5 is reached at index
// 4 ((k - 0.5) D / 4 - 100).
const SegmentCase kSegments[] = {
    // 4 to 8 points over 100 to 200: every width from 4 to 8 has its
    // segment, the last one included.
    {"widths 4 to 8", 0, 400, 100.0, 2, {0, 50, 150, 250, 350, 400}, {4, 5, 6, 7, 8}},
    {"same width at both ends", 0, 20, 100.0, 2, {0, 20}, {4}},
    {"smallest width above both ends", 0, 400, 100.0, 10, {0, 400}, {10}},
    // p0 = 0.4, p1 = 0.8: the smallest width 2, and 0 counts as 2.
    {"smallest width 0 counts as 2", 0, 400, 1000.0, 0, {0, 400}, {2}},
};

} // namespace

TEST(WidthSegments, OneSegmentForEveryWholeWidthTheRangeTakes)
{
    const CCalibrationTools tools;
    CCalibrator linear = LinearFacade(100.0, 0.25);
    ASSERT_DOUBLE_EQ(linear.IndexToMass(4), 101.0);
    for (const SegmentCase& c : kSegments)
    {
        SCOPED_TRACE(c.name);
        Indices boundaries{99};
        Indices widths{99};
        EXPECT_EQ(tools.IndexRangeToWidthSegments(linear, c.first, c.last, c.resolution, c.smallest, boundaries,
                                                  widths),
                  CODES::kDone);
        EXPECT_EQ(boundaries, c.boundaries);
        EXPECT_EQ(widths, c.widths);
    }
}

TEST(WidthSegments, AResolutionBelowOneCountsAsOne)
{
    const CCalibrationTools tools;
    const CCalibrator linear = LinearFacade(100.0625, 0.25);
    Indices halfB, halfW, oneB, oneW;
    ASSERT_EQ(tools.IndexRangeToWidthSegments(linear, 0, 4, 0.5, 2, halfB, halfW), CODES::kDone);
    ASSERT_EQ(tools.IndexRangeToWidthSegments(linear, 0, 4, 1.0, 2, oneB, oneW), CODES::kDone);
    EXPECT_EQ(oneW, (Indices{400, 401, 402, 403, 404}));
    EXPECT_EQ(oneB, (Indices{0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(halfB, oneB);
    EXPECT_EQ(halfW, oneW);
}

TEST(WidthSegments, ARangeWithoutMassSpanOrTransformatorLeavesTheVectors)
{
    const CCalibrationTools tools;
    Indices boundaries{7};
    Indices widths{8};
    EXPECT_EQ(tools.IndexRangeToWidthSegments(LinearFacade(100.0, 0.25), 10, 10, 100.0, 2, boundaries, widths),
              CODES::kRangeTooShort);
    EXPECT_EQ(tools.IndexRangeToWidthSegments(CCalibrator(5), 0, 10, 100.0, 2, boundaries, widths),
              CODES::kEmptyTransformator);
    const auto failing = Line(100.0, 0.25);
    failing->m_bThrow = true;
    EXPECT_EQ(tools.IndexRangeToWidthSegments(failing, 0, 10, 100.0, 2, boundaries, widths),
              CODES::kExceptionCaught);
    EXPECT_EQ(boundaries, Indices{7});
    EXPECT_EQ(widths, Indices{8});
}

TEST(WidthSegments, ASearchAcrossAJumpingWidthEndsInsideTheRangeAndTheVectorsStayOrdered)
{
    // 1 point per mass unit over 100 to 200 with D = 50: 2 to 4 points at the
    // ends, but the width in points jumps from 3 to 6 at mass 150, so the
    // width 3.5 is never within 0.1 and the search must stop by itself.
    const CCalibrationTools tools;
    const auto jumping = Line(100.0, 1.0);
    jumping->m_WidthInPoints = [](double m, double w) { return m < 150.0 ? w : 2.0 * w; };
    Indices boundaries;
    Indices widths;
    ASSERT_EQ(tools.IndexRangeToWidthSegments(jumping, 0, 100, 50.0, 2, boundaries, widths), CODES::kDone);
    ASSERT_EQ(widths, (Indices{2, 3, 4}));
    ASSERT_EQ(boundaries.size(), 4U);
    EXPECT_EQ(boundaries[1], 25U);
    EXPECT_NEAR(static_cast<double>(boundaries[2]), 50.0, 1.0);
    EXPECT_TRUE(std::is_sorted(boundaries.begin(), boundaries.end()));
    EXPECT_EQ(boundaries.front(), 0U);
    EXPECT_EQ(boundaries.back(), 100U);

    // A width that keeps growing past the range: boundaries clamp to it.
    const auto steep = Line(100.0, 1.0);
    steep->m_WidthInPoints = [](double, double) { return 0.0; };
    ASSERT_EQ(tools.IndexRangeToWidthSegments(steep, 10, 100, 50.0, 2, boundaries, widths), CODES::kDone);
    EXPECT_TRUE(std::all_of(boundaries.begin(), boundaries.end(), [](uint32_t b) { return b >= 10 && b <= 100; }));
    EXPECT_EQ(boundaries.size(), widths.size() + 1);
}

TEST(WidthSegments, TheFixedWidthSegmentTakesThePointsOfTheMassWidthAtLeastTwo)
{
    const CCalibrationTools tools;
    const CCalibrator linear = LinearFacade(100.0, 0.25);
    const struct
    {
        double width;
        uint32_t points;
    } cases[] = {{1.0, 4}, {0.625, 3}, {0.3, 2}, {0.36, 2}, {0.0, 2}, {-1.0, 2}};
    for (const auto& c : cases)
    {
        Indices boundaries;
        Indices widths;
        EXPECT_EQ(tools.IndexRangeToFixedWidthSegment(linear, 5, 405, c.width, boundaries, widths), CODES::kDone);
        EXPECT_EQ(boundaries, (Indices{5, 405})) << c.width;
        EXPECT_EQ(widths, Indices{c.points}) << c.width;
    }
    Indices boundaries{1};
    Indices widths{2};
    EXPECT_EQ(tools.IndexRangeToFixedWidthSegment(linear, 7, 7, 1.0, boundaries, widths), CODES::kEmptyRange);
    EXPECT_EQ(tools.IndexRangeToFixedWidthSegment(linear, 8, 7, 1.0, boundaries, widths), CODES::kEmptyRange);
    const auto failing = Line(100.0, 0.25);
    failing->m_bThrow = true;
    EXPECT_EQ(tools.IndexRangeToFixedWidthSegment(failing, 0, 7, 1.0, boundaries, widths), CODES::kExceptionCaught);
    EXPECT_EQ(boundaries, Indices{1});
    EXPECT_EQ(widths, Indices{2});
}
