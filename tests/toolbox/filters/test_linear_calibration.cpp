// Linear calibrations of an x axis and the index window of a transformator.

#include "FilterTestSupport.h"

#include "objectmodel/ZopClassRegistry.h"
#include "objectmodel/ZopException.h"
#include "objectmodel/ZopValues.h"
#include "objectmodel/wun/WunClassIds.h"
#include "toolbox/filters/LinearCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace KORU::TEST::FILTERS
{
namespace
{



class LinearCalibration : public ::testing::Test
{
protected:
    // Runs once before the first test of this fixture, so the calibration classes are registered
    // before a test creates objects from them.
    static void SetUpTestSuite() { Koru::WUN::RegisterCalibrationInterfaceClasses(); }

    // Joins the constants for one axis with the physical constants. If the axis is refused, the
    // empty pointer goes on into the transformator factory, which answers with an empty pointer
    // too.
    static LinearTransformatorPtr Make(double firstX, double step)
    {
        return CreateLinearCalibrationTransformator(CreateFunctionalLinearCalibrationConstants(firstX, step),
                                                    CreatePhysicalLinearCalibrationConstants());
    }
};

TEST_F(LinearCalibration, TransformatorMapsIndexToFirstXPlusStepTimesIndexInEveryOperation)
{
    const double x0 = 200.0;
    // A power of two, so the masses used here are exact in binary. Index 17, for example, lies at
    // 200 + 17 * 0.125 = 202.125.
    const double step = 0.125;
    const LinearTransformatorPtr t = Make(x0, step);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetCalibrationMode(), 4);
    for (const int32_t i : {0, 1, 17, 4000})
    {
        const double mass = x0 + step * i;
        EXPECT_DOUBLE_EQ(t->IndexToMass(i), mass);
        EXPECT_EQ(t->MassToIndex(mass), i);
        // An offset of 0.4 steps still belongs to index i, whereas MassToDIndex keeps the
        // fraction: 0.25 steps past index 17 gives 17.25.
        EXPECT_EQ(t->MassToIndex(mass + 0.4 * step), i);
        EXPECT_DOUBLE_EQ(t->MassToDIndex(mass + 0.25 * step), i + 0.25);
        EXPECT_DOUBLE_EQ(t->MassToRaw(mass), static_cast<double>(i));
        EXPECT_DOUBLE_EQ(t->RawToMass(static_cast<double>(i)), mass);
    }
    std::vector<double> masses;
    // Both ends of the range count, so 3 to 6 gives four masses, from 200.375 to 200.75.
    t->IndexRangeToMasses(3, 6, masses);
    EXPECT_EQ(masses, (std::vector<double>{x0 + 3 * step, x0 + 4 * step, x0 + 5 * step, x0 + 6 * step}));
    // A width is divided by the step without the first x entering: 1.0 / 0.125 = 8 indexes.
    EXPECT_DOUBLE_EQ(t->MassWidthToIndexWidth(300.0, 1.0), 8.0);
}

TEST_F(LinearCalibration, AxisWithoutAPositiveFiniteStepGivesEmptyPointers)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double firstX;
        // The step must be finite and greater than 0, and the first x must be finite as well; the
        // last two cases have a valid step and fail on the first x alone.
        double step;
    } refused[] = {{100.0, 0.0}, {100.0, -0.5}, {100.0, inf}, {100.0, nan}, {nan, 1.0}, {inf, 1.0}};
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.step);
        EXPECT_FALSE(CreateFunctionalLinearCalibrationConstants(c.firstX, c.step));
        EXPECT_FALSE(Make(c.firstX, c.step));
    }
    EXPECT_FALSE(CreateLinearCalibrationTransformator({}, CreatePhysicalLinearCalibrationConstants()));
}

// The object model reports a refused axis by throwing, while the Create functions above report it
// with an empty pointer. Callers that go to the object model directly must be ready to catch.
TEST_F(LinearCalibration, ObjectModelRefusesTheSameAxesWhenAskedDirectly)
{
    // The arguments go by position: first x, then step. The step of 0.0 is what gets this axis
    // refused.
    const Koru::ZOP::ZOPArguments arguments{Koru::ZOP::CZOPPtr<Koru::ZOP::IObject>(Koru::ZOP::MakeReal64(100.0)),
                                      Koru::ZOP::CZOPPtr<Koru::ZOP::IObject>(Koru::ZOP::MakeReal64(0.0))};
    EXPECT_THROW(Koru::ZOP::CreateZOPObjectWithArgs(Koru::WUN::FunctionalLinearCalibrationConstantsClassId,
                                              Koru::WUN::WunClassVersion, arguments),
                 Koru::ZOP::CZOPPtr<Koru::ZOP::IException>);
}

TEST_F(LinearCalibration, AxisFormTakesFirstXAndMeanStepOrTheIndexes)
{
    const std::vector<double> x{10.0, 10.5, 11.2, 11.5};
    const LinearTransformatorPtr fromAxis = CreateLinearCalibrationFromAxis(&x, x.size());
    ASSERT_TRUE(fromAxis);
    // The mean step is (11.5 - 10.0) / 3 = 0.5, so index 3 gives 10.0 + 3 * 0.5 = 11.5. The uneven
    // point 11.2 is not reproduced, since index 2 lies at 11.0 on this line.
    EXPECT_DOUBLE_EQ(fromAxis->IndexToMass(3), 11.5);
    EXPECT_DOUBLE_EQ(fromAxis->IndexToMass(1), 10.5);

    // Without an axis the indexes themselves serve as x: first x 0 and step 1.
    const LinearTransformatorPtr indexes = CreateLinearCalibrationFromAxis(nullptr, 0);
    ASSERT_TRUE(indexes);
    EXPECT_DOUBLE_EQ(indexes->IndexToMass(42), 42.0);

    const std::vector<double> flat{5.0, 5.0, 5.0};
    const std::vector<double> descending{5.0, 4.0};
    const std::vector<double> single{5.0};
    // The flat axis has mean step 0, the descending one -1, and a single point gives no step at
    // all. The last call asks for five points from a vector of four.
    EXPECT_FALSE(CreateLinearCalibrationFromAxis(&flat, flat.size()));
    EXPECT_FALSE(CreateLinearCalibrationFromAxis(&descending, descending.size()));
    EXPECT_FALSE(CreateLinearCalibrationFromAxis(&single, single.size()));
    EXPECT_FALSE(CreateLinearCalibrationFromAxis(&x, x.size() + 1));
}

TEST_F(LinearCalibration, CopiesAndReleasesBalanceTheReferenceCount)
{
    LinearTransformatorPtr t = Make(0.0, 1.0);
    ASSERT_TRUE(t);
    const Koru::ZOP::IObject* object = t.GetObject();
    // Release returns the count that remains, so an AddRef and Release pair reads the count
    // without changing it. A lone Release would drop the reference that t owns. The raw pointer
    // adds no reference of its own.
    object->AddRef();
    EXPECT_EQ(object->Release(), 1u);
    {
        // The copy shares the object and raises the count to 2; leaving the block gives that
        // reference back.
        const LinearTransformatorPtr copy = t; // NOLINT(performance-unnecessary-copy-initialization)
        object->AddRef();
        EXPECT_EQ(object->Release(), 2u);
    }
    object->AddRef();
    EXPECT_EQ(object->Release(), 1u);
}

TEST_F(LinearCalibration, IndexBoundsAreFoundOnlyForABoundsChecker)
{
    const LinearTransformatorPtr t = Make(100.0, 0.5);
    // Start values that no bounds would give here. A lookup that finds no bounds must leave the
    // caller's variable as it was.
    int32_t first = -7;
    int32_t last = -7;
    EXPECT_FALSE(GetTransformatorIndexBounds(t, first, last));
    EXPECT_FALSE(GetTransformatorIndexBounds({}, first, last));
    EXPECT_EQ(first, -7);

    // The checker wraps an existing transformator and takes the lower and upper index after it.
    // They are passed as reals and come back as the integers 10 and 90.
    const Koru::ZOP::ZOPArguments arguments{Koru::ZOP::CZOPPtr<Koru::ZOP::IObject>(t),
                                      Koru::ZOP::CZOPPtr<Koru::ZOP::IObject>(Koru::ZOP::MakeReal64(10.0)),
                                      Koru::ZOP::CZOPPtr<Koru::ZOP::IObject>(Koru::ZOP::MakeReal64(90.0))};
    const Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformator> checker(Koru::ZOP::CreateZOPObjectWithArgs(
        Koru::WUN::CalibrationTransformatorIndexBoundsCheckerClassId, Koru::WUN::WunClassVersion, arguments));
    ASSERT_TRUE(checker);
    EXPECT_TRUE(GetTransformatorIndexBounds(checker, first, last));
    EXPECT_EQ(first, 10);
    EXPECT_EQ(last, 90);
}

} // namespace
} // namespace KORU::TEST::FILTERS
