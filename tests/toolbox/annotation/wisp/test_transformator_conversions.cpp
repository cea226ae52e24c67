// What the WISP stages rely on of a spectrum's transformator, on a linear
// and a TOF calibration: masses rise with the index, the fractional
// conversions invert each other, integer and fractional indexes agree, the
// width conversions follow the slope of the mass and invert each other; and
// the range restriction keeps the numbering and reports its window.
#include "tests/wun/WunTestSupport.h"
#include "toolbox/annotation/wisp/WispTransformator.h"
#include "toolbox/calibration/WUN2QORConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace KORU::QOR;

namespace
{

struct SCalibration
{
    const char* name;
    CCalibrator calibrator;
    int32_t first;
    int32_t last;
};

std::vector<SCalibration> Calibrations()
{
    return {{"linear", CCalibrator(KORU::TEST::WUN::LinearConstants()), 0, 40000},
            {"TOF", CCalibrator(KORU::TEST::WUN::TOFConstants()), 100, 40000}};
}

TransformatorPtr Transformator(const CCalibrator& calibrator)
{
    KORU::TEST::WUN::RegisterClasses();
    return Koru::WUN::Transformation::ToTransformator(calibrator);
}

// The slope of the mass at a fractional index, by a central difference.
double Slope(const TransformatorPtr& t, double index)
{
    const double h = 1e-3;
    return (t->DIndexToMass(index + h) - t->DIndexToMass(index - h)) / (2.0 * h);
}

} // namespace

TEST(WispConversions, MassRisesWithTheIndexAndTheFractionalConversionsInvert)
{
    for (const SCalibration& c : Calibrations())
    {
        const TransformatorPtr t = Transformator(c.calibrator);
        ASSERT_TRUE(t) << c.name;
        double previous = -INFINITY;
        for (int32_t i = c.first; i <= c.last; i += 97)
        {
            const double mass = t->IndexToMass(i);
            EXPECT_GT(mass, previous) << c.name << " " << i;
            previous = mass;
            EXPECT_EQ(mass, t->DIndexToMass(static_cast<double>(i))) << c.name << " " << i;
            const double fractional = static_cast<double>(i) + 0.37;
            EXPECT_NEAR(t->MassToDIndex(t->DIndexToMass(fractional)), fractional, 1e-6) << c.name << " " << i;
            EXPECT_EQ(t->MassToIndex(t->DIndexToMass(fractional)), i) << c.name << " " << i;
            EXPECT_EQ(t->MassToIndex(t->DIndexToMass(static_cast<double>(i) + 0.63)), i + 1) << c.name << " " << i;
        }
        std::vector<double> masses;
        t->IndexRangeToMasses(c.first, c.first + 9, masses);
        ASSERT_EQ(masses.size(), 10u);
        for (int32_t k = 0; k < 10; ++k)
        {
            EXPECT_EQ(masses[static_cast<size_t>(k)], t->IndexToMass(c.first + k)) << c.name;
        }
    }
}

TEST(WispConversions, WidthConversionsFollowTheSlopeOfTheMassAndInvertEachOther)
{
    for (const SCalibration& c : Calibrations())
    {
        const TransformatorPtr t = Transformator(c.calibrator);
        ASSERT_TRUE(t) << c.name;
        for (int32_t i = c.first + 10; i <= c.last; i += 1999)
        {
            const double mass = t->IndexToMass(i);
            const double slope = Slope(t, static_cast<double>(i));
            const double massWidth = t->IndexWidthToMassWidth(mass, 2.5);
            EXPECT_NEAR(massWidth, 2.5 * slope, 1e-4 * 2.5 * slope) << c.name << " " << i;
            // The mass of one point spans one point.
            EXPECT_NEAR(t->MassWidthToIndexWidth(mass, slope), 1.0, 1e-4) << c.name << " " << i;
            EXPECT_NEAR(t->MassWidthToIndexWidth(mass, massWidth), 2.5, 1e-9) << c.name << " " << i;
        }
    }
}

TEST(WispConversions, RestrictedTransformatorKeepsTheNumberingAndReportsItsWindow)
{
    for (const SCalibration& c : Calibrations())
    {
        const TransformatorPtr t = Transformator(c.calibrator);
        const uint32_t low = static_cast<uint32_t>(c.first) + 200;
        const uint32_t high = low + 799;
        const TransformatorPtr restricted = RestrictToIndexRange(t, low, high);
        ASSERT_TRUE(restricted) << c.name;
        for (int32_t i : {static_cast<int32_t>(low), static_cast<int32_t>(low) + 333, static_cast<int32_t>(high)})
        {
            EXPECT_EQ(restricted->IndexToMass(i), t->IndexToMass(i)) << c.name;
        }
        const auto utilities = Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationUtilities>(
            Koru::ZOP::CreateZOPObject(Koru::WUN::CalibrationUtilitiesClassId, KORU::TEST::WUN::kVersion));
        ASSERT_TRUE(utilities);
        int32_t first = -1;
        int32_t last = -1;
        EXPECT_FALSE(utilities->GetIndexBounds(t, first, last)) << c.name;
        ASSERT_TRUE(utilities->GetIndexBounds(restricted, first, last)) << c.name;
        EXPECT_EQ(first, static_cast<int32_t>(low));
        EXPECT_EQ(last, static_cast<int32_t>(high));
        // Indexes from masses stay inside the window.
        EXPECT_EQ(restricted->MassToIndex(t->IndexToMass(static_cast<int32_t>(high) + 500)), static_cast<int32_t>(high));
        EXPECT_EQ(restricted->MassToIndex(t->IndexToMass(c.first)), static_cast<int32_t>(low));

        // A restriction of a restricted one takes the new window.
        const TransformatorPtr narrower = RestrictToIndexRange(restricted, low + 100, low + 199);
        ASSERT_TRUE(utilities->GetIndexBounds(narrower, first, last));
        EXPECT_EQ(first, static_cast<int32_t>(low) + 100);
        EXPECT_EQ(last, static_cast<int32_t>(low) + 199);
    }
    EXPECT_FALSE(RestrictToIndexRange(TransformatorPtr(), 0, 10));
}
