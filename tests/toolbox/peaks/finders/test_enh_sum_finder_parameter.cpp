// The enhanced sum finder's parameters: the second baseline parameter and
// its calibration, the shape function of the constant noise level, the
// copy and reset rules, and the peak-shape options made from mass-unit
// values for one index range.
#include "tests/support/TransformatorDoubles.h"

#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/peaks/finders/EnhSumPeakFinderParameter.h"
#include "toolbox/peaks/finders/FinderRegistration.h"

#include <gtest/gtest.h>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// mass = 100 + 0.01 i: 100 points per mass unit.
TransformatorPtr Axis()
{
    return Koru::ZOP::NewZOPObject<CLinearTransformatorDouble>(100.0, 0.01);
}

class EnhSumFinderParameter : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterPeakFinders(); }
};

// The order of the setters matters: a baseline set while there is no calibration is not held, so
// the test sets it a second time once the axis is there.
TEST_F(EnhSumFinderParameter, SecondBaselineCountsOnlyWithACalibration)
{
    CEnhSumPeakFinderParameter p;
    EXPECT_EQ(p.GetType(), 27u);
    CMedianBaseLineParameter median;
    p.SetSecondBaseLineParameter(&median);
    CBaseFilterParameter* held = nullptr;
    EXPECT_FALSE(p.GetSecondBaseLineParameter(held));
    EXPECT_EQ(held, nullptr);

    p.SetCalibrationTransformator(Axis());
    p.SetSecondBaseLineParameter(&median);
    ASSERT_TRUE(p.GetSecondBaseLineParameter(held));
    ASSERT_NE(held, nullptr);
    // The parameter set holds an object of its own, not the caller's pointer.
    EXPECT_NE(held, &median);
    TransformatorPtr handed;
    // No calibration was ever set on the median object itself; the held one got it from the
    // enclosing parameter set.
    EXPECT_TRUE(held->GetCalibrationTransformator(handed));

    // Null is the way to remove a baseline that was set before.
    p.SetSecondBaseLineParameter(nullptr);
    EXPECT_FALSE(p.GetSecondBaseLineParameter(held));
}

TEST_F(EnhSumFinderParameter, ConstantNoiseLevelAlsoBecomesTheShapeFunction)
{
    CEnhSumPeakFinderParameter p;
    CFunction shape;
    EXPECT_FALSE(p.GetShapeFunction(shape));
    p.SetOption5(4.0);
    double level = 0.0;
    EXPECT_TRUE(p.GetOption5(level));
    EXPECT_EQ(level, 4.0);
    ASSERT_TRUE(p.GetShapeFunction(shape));
    // The function is flat: the position 1234 is arbitrary and the level of 4 comes back
    // unchanged.
    EXPECT_DOUBLE_EQ(shape.GetValue(1234.0, 1), 4.0);
}

// Assign accepts other parameter classes too, and what it copies depends on the class of its
// argument. The test first fills a copy from its own class, then overwrites the same object from
// the plain sum parameter.
TEST_F(EnhSumFinderParameter, CopiesEverythingFromItsOwnClassAndTheBaseFromOthers)
{
    CEnhSumPeakFinderParameter p;
    p.SetCalibrationTransformator(Axis());
    p.SetThreshSN(3.0);
    p.SetShapePoints(4);
    p.SetShapeSecondWidth(0.5);
    CMedianBaseLineParameter median;
    p.SetSecondBaseLineParameter(&median);
    p.PeakShapeOptions().SetPoints(7);

    CEnhSumPeakFinderParameter copy;
    copy.Assign(p);
    uint32_t points = 0;
    EXPECT_TRUE(copy.GetShapePoints(points));
    EXPECT_EQ(points, 4u);
    CBaseFilterParameter* held = nullptr;
    EXPECT_TRUE(copy.GetSecondBaseLineParameter(held));
    EXPECT_EQ(copy.GetPeakShapeOptions(), p.GetPeakShapeOptions());
    const auto clone = p.Clone();
    // The cast to a reference throws if Clone returned an object of another class, so a sliced
    // copy fails here as well.
    EXPECT_EQ(dynamic_cast<CEnhSumPeakFinderParameter&>(*clone).GetPeakShapeOptions().GetPoints(), 7);

    CSumPeakFinderParameter sum;
    sum.SetThreshSN(9.0);
    // The threshold 9 replaces the copied 3, while the shape points and second baseline taken from
    // p are cleared, not left over from the earlier assignment.
    copy.Assign(sum);
    double threshold = 0.0;
    EXPECT_TRUE(copy.GetThreshSN(threshold));
    EXPECT_EQ(threshold, 9.0);
    EXPECT_FALSE(copy.GetShapePoints(points));
    EXPECT_FALSE(copy.GetSecondBaseLineParameter(held));

    // Reset clears the own flags; the options keep their contents.
    p.Reset();
    EXPECT_FALSE(p.GetShapePoints(points));
    EXPECT_FALSE(p.GetThreshSN(threshold));
    EXPECT_EQ(p.GetPeakShapeOptions().GetPoints(), 7);
}

TEST_F(EnhSumFinderParameter, ShapeOptionsComeFromMassUnitsOverTheRange)
{
    CEnhSumPeakFinderParameter p;
    p.SetPeakWidth(0.1);
    p.SetSecondIntegerWidth(0.05);
    p.SetShapeExtraValue1(2.0);
    p.SetShapeExtraValue3(0.25);
    p.SetShapeSecondWidth(1.5);
    // No calibration: nothing changes.
    p.ConfigurePeakShapeOptions(0, 1000);
    // Despite the five values set above, the options still equal a default-constructed set.
    EXPECT_EQ(p.GetPeakShapeOptions(), tagPeakShapeOptions());

    p.SetCalibrationTransformator(Axis());
    p.ConfigurePeakShapeOptions(0, 1000);
    const tagPeakShapeOptions& o = p.GetPeakShapeOptions();
    // 0.1 mass units are 10 points: half width 5, points trunc(8 + 0.5).
    EXPECT_DOUBLE_EQ(o.GetWidth(), 5.0);
    EXPECT_EQ(o.GetPoints(), 8);
    // This width is converted like the peak width but not halved: 0.05 mass units at 100 points
    // per unit are 5 points.
    EXPECT_EQ(o.GetSecondIntegerOption(), 5);
    // The 1.5 given to the setter does not pass through unchanged; the options hold 1.0.
    EXPECT_EQ(o.GetSecondWidth(), 1.0);
    // The two extra values are carried over as they are, with no conversion from mass units to
    // points.
    EXPECT_EQ(o.GetExtraValue1(), 2.0);
    EXPECT_EQ(o.GetExtraValue3(), 0.25);

    // The shape points win over the width; equal indexes take the width
    // as points.
    p.SetShapePoints(3);
    p.ConfigurePeakShapeOptions(10, 10);
    // Without the explicit 3, the count would be derived from the peak width, as in the 8 above.
    EXPECT_EQ(p.GetPeakShapeOptions().GetPoints(), 3);
    EXPECT_DOUBLE_EQ(p.GetPeakShapeOptions().GetWidth(), 0.5);

    CEnhSumPeakFinderParameter none;
    none.SetCalibrationTransformator(Axis());
    none.ConfigurePeakShapeOptions(0, 1000);
    // With a calibration but neither a peak width nor shape points, the count is 2.
    EXPECT_EQ(none.GetPeakShapeOptions().GetPoints(), 2);
}

} // namespace
} // namespace KORU::TEST::FINDERS
