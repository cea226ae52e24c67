// The filter module's parameter classes and the spectrum data parameter.

#include "FilterTestSupport.h"

#include "toolbox/filters/SpectrumDataParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace KORU::TEST::FILTERS
{
namespace
{

TEST(FilterParameters, TypeIdsAndClonesKeepTheClass)
{
    const CMeanBaselineParameter mean;
    const CRunningMedianParameter median;
    const CFeatureExtractionParameter feature;
    const CWaveletFeatureExtractionParameter wavelet;
    const CSpectrumDataParameter data;
    // The cases hold references to the base class, so GetType and Clone are called through it. A
    // clone cut down to a base class would show another id.
    const struct
    {
        const CParameter& parameter;
        uint32_t type;
    } cases[] = {{mean, 10}, {median, 55}, {feature, 52}, {wavelet, 53}, {data, 43}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.parameter.GetType(), c.type);
        EXPECT_EQ(c.parameter.Clone()->GetType(), c.type);
    }
}

// The setters bring values into range and still return true, so a caller cannot tell from the
// return value that a value was changed.
TEST(RunningMedianParameter, SettersClampAndResetRestoresTheDefaults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double given;
        // NaN ends at 0 like a negative fraction, and 1.7 is cut to 1. The window has only a lower
        // bound here: 0 and 1 become 3, 11 stays.
        double stored;
    } fractions[] = {{-0.2, 0.0}, {0.0, 0.0}, {nan, 0.0}, {0.3, 0.3}, {1.0, 1.0}, {1.7, 1.0}};
    CRunningMedianParameter parameter;
    double fraction = -1.0;
    for (const auto& c : fractions)
    {
        EXPECT_TRUE(parameter.SetFraction(c.given));
        EXPECT_TRUE(parameter.GetFraction(fraction));
        EXPECT_EQ(fraction, c.stored) << c.given;
    }
    uint32_t window = 0;
    for (const auto& [given, stored] : {std::pair{0u, 3u}, {1u, 3u}, {3u, 3u}, {11u, 11u}})
    {
        EXPECT_TRUE(parameter.SetWindow(given));
        parameter.GetWindow(window);
        EXPECT_EQ(window, stored);
    }
    EXPECT_TRUE(parameter.SetFlag(false));

    // Before the reset the fraction is 1, the window 11 and the flag false, so all three differ
    // from the defaults checked below.
    parameter.Reset();
    bool flag = false;
    parameter.GetFraction(fraction);
    parameter.GetWindow(window);
    parameter.GetFlag(flag);
    EXPECT_EQ(fraction, 0.5);
    EXPECT_EQ(window, 10000u);
    EXPECT_TRUE(flag);
}

TEST(RunningMedianParameter, AssignCopiesOnlyFromItsOwnClass)
{
    CRunningMedianParameter source;
    source.SetWindow(7);
    CRunningMedianParameter target;
    target.Assign(source);
    uint32_t window = 0;
    target.GetWindow(window);
    EXPECT_EQ(window, 7u);

    // Assigning from another class does not leave the target alone: the window 7 is lost and the
    // default 10000 returns.
    target.Assign(CMeanBaselineParameter());
    target.GetWindow(window);
    EXPECT_EQ(window, 10000u);
}

// Assign replaces the whole state and does not merge. From another baseline class only the shared
// part, calibration and range, arrives, and the target's own options are cleared.
TEST(MeanBaselineParameter, AssignFromAnotherBaselineTakesOnlyCalibrationAndRange)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    CSlidingBaseLineParameter sliding;
    ASSERT_TRUE(sliding.SetCalibrator(TOFCalibrator()));
    ASSERT_TRUE(sliding.SetRangeStart(100.0));
    sliding.SetOption1(0.4);
    sliding.SetOption3(true);

    CMeanBaselineParameter mean;
    // Set beforehand to show that the target's old option goes as well, not only that the options
    // of the sliding parameter are left out.
    mean.SetOption2(5.0);
    mean.Assign(sliding);
    double value = 0.0;
    bool flag = false;
    TransformatorPtr transformator;
    EXPECT_TRUE(mean.GetCalibrationTransformator(transformator));
    EXPECT_TRUE(mean.GetRangeStart(value));
    EXPECT_EQ(value, 100.0);
    EXPECT_FALSE(mean.GetOption1(value));
    EXPECT_FALSE(mean.GetOption2(value));
    EXPECT_FALSE(mean.GetOption3(flag));

    CMeanBaselineParameter other;
    other.SetOption1(0.25);
    // The source is of the same class, so its options arrive now. It has no calibration, and
    // therefore the one taken from the sliding parameter disappears.
    mean.Assign(other);
    EXPECT_TRUE(mean.GetOption1(value));
    EXPECT_EQ(value, 0.25);
    EXPECT_FALSE(mean.GetCalibrationTransformator(transformator));
}

// Zero is refused too, and so is NaN, which fails every comparison: a test for value <= 0 alone
// would let it through. A refusal keeps the earlier 2.5 instead of clearing it.
TEST(WaveletFeatureParameter, Option6RefusesValuesNotAboveZeroAndKeepsItsState)
{
    CWaveletFeatureExtractionParameter parameter;
    double value = 0.0;
    EXPECT_FALSE(parameter.SetOption6(0.0));
    EXPECT_FALSE(parameter.GetOption6(value));
    EXPECT_TRUE(parameter.SetOption6(2.5));
    for (const double refused : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    {
        EXPECT_FALSE(parameter.SetOption6(refused));
    }
    EXPECT_TRUE(parameter.GetOption6(value));
    EXPECT_EQ(value, 2.5);
}

TEST(WaveletFeatureParameter, AssignTakesOptionsOnlyFromItsOwnClassAndResetClearsThem)
{
    CWaveletFeatureExtractionParameter source;
    source.SetOption1(4);
    source.SetOption5(9);
    ASSERT_TRUE(source.SetRangeEnd(500.0));
    CWaveletFeatureExtractionParameter target;
    target.SetOption2(1);
    target.Assign(source);
    uint32_t option = 0;
    // GetWaveletType reads what SetOption1 stored, and GetLevels what SetOption5 stored: two names
    // for the same field.
    EXPECT_TRUE(target.GetWaveletType(option));
    EXPECT_EQ(option, 4u);
    EXPECT_TRUE(target.GetLevels(option));
    EXPECT_EQ(option, 9u);
    // The target had option 2 set and the source did not, so Assign also carries over that a field
    // is unset.
    EXPECT_FALSE(target.GetOption2(option));

    CFeatureExtractionParameter plain;
    ASSERT_TRUE(plain.SetRangeStart(10.0));
    // The plain class has a range but none of these options. The range is taken, and the options
    // received from the first source are cleared.
    target.Assign(plain);
    double start = 0.0;
    EXPECT_TRUE(target.GetRangeStart(start));
    EXPECT_FALSE(target.GetOption1(option));

    source.Reset();
    double end = 0.0;
    EXPECT_FALSE(source.GetOption5(option));
    EXPECT_FALSE(source.GetRangeEnd(end));
}

// --- Spectrum data parameter.

TEST(SpectrumDataParameter, DefaultHasNothingSetAndKeepsTheWeightOne)
{
    const CSpectrumDataParameter parameter;
    // Preset to 1: the getter returns false for an unset weight, yet the caller is left with 1 and
    // can go on with it.
    double weight = 1.0;
    EXPECT_FALSE(parameter.GetWeight(weight));
    EXPECT_EQ(weight, 1.0);
    TransformatorPtr transformator;
    EXPECT_FALSE(parameter.GetCalibrationTransformator(transformator));
    ExtraColumnList columns;
    EXPECT_FALSE(parameter.GetExtraColumns(columns));
}

// Here zero is a valid value, unlike for option 6 of the wavelet parameter. Negative numbers and
// NaN are refused, and a field never set stays unset.
TEST(SpectrumDataParameter, OptionsRefuseValuesThatAreNotAtLeastZero)
{
    CSpectrumDataParameter parameter;
    double value = 0.0;
    EXPECT_FALSE(parameter.SetOption1(-0.5));
    EXPECT_FALSE(parameter.SetOption2(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(parameter.GetOption1(value));
    EXPECT_FALSE(parameter.GetOption2(value));
    EXPECT_TRUE(parameter.SetOption1(0.0));
    EXPECT_TRUE(parameter.GetOption1(value));
}

TEST(SpectrumDataParameter, CalibrationThroughFacadeAndTransformator)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    CSpectrumDataParameter parameter;
    TransformatorPtr transformator;
    // A mode-5 calibrator is refused when set directly, while an empty transformator is accepted
    // below and then read back as a calibrator of mode 5.
    EXPECT_FALSE(parameter.SetCalibrator(CCalibrator(5u)));
    EXPECT_FALSE(parameter.GetCalibrationTransformator(transformator));

    EXPECT_TRUE(parameter.SetCalibrationTransformator({}));
    std::unique_ptr<CCalibrator> calibrator;
    ASSERT_TRUE(parameter.GetCalibrator(calibrator));
    EXPECT_EQ(calibrator->GetCalibrationMode(), 5u);

    ASSERT_TRUE(parameter.SetCalibrator(TOFCalibrator()));
    ASSERT_TRUE(parameter.CreateCalibrator(calibrator));
    EXPECT_EQ(calibrator->GetCalibrationMode(), 1u);
    // A fractional index is compared, so the calibrator made from the stored calibration must also
    // agree with the original between whole points.
    EXPECT_DOUBLE_EQ(calibrator->DIndexToMass(1234.5), TOFCalibrator().DIndexToMass(1234.5));
}

TEST(SpectrumDataParameter, ExtraColumnsWithAnEmptyPointerAreRefusedAndClearTheField)
{
    CSpectrumDataParameter parameter;
    const auto column = std::make_shared<std::vector<double>>(3, 1.0);
    EXPECT_TRUE(parameter.SetExtraColumns({column}));
    // One empty pointer is enough to refuse the whole list, and the list accepted just before is
    // lost with it. An empty list, by contrast, is valid and counts as set.
    EXPECT_FALSE(parameter.SetExtraColumns({column, nullptr, column}));
    ExtraColumnList out;
    EXPECT_FALSE(parameter.GetExtraColumns(out));
    EXPECT_TRUE(parameter.SetExtraColumns({}));
    EXPECT_TRUE(parameter.GetExtraColumns(out));
    EXPECT_TRUE(out.empty());
}

// Copies treat the two kinds of pointer differently: the extra columns are shared with the source,
// while the calibration is cloned. A change to a column's values is therefore seen through both
// objects.
TEST(SpectrumDataParameter, CopiesCarryFlagsCalibrationAndSharedColumns)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    CSpectrumDataParameter source;
    source.SetWeight(0.25);
    const auto column = std::make_shared<std::vector<double>>(2, 4.0);
    source.SetExtraColumns({column});
    ASSERT_TRUE(source.SetCalibrator(TOFCalibrator()));

    const std::unique_ptr<CParameter> clone = source.Clone();
    const auto& copy = dynamic_cast<const CSpectrumDataParameter&>(*clone);
    double weight = 0.0;
    EXPECT_TRUE(copy.GetWeight(weight));
    EXPECT_EQ(weight, 0.25);
    ExtraColumnList columns;
    ASSERT_TRUE(copy.GetExtraColumns(columns));
    EXPECT_EQ(columns.at(0), column);
    TransformatorPtr mine;
    TransformatorPtr theirs;
    ASSERT_TRUE(source.GetCalibrationTransformator(mine));
    ASSERT_TRUE(copy.GetCalibrationTransformator(theirs));
    EXPECT_NE(mine.get(), theirs.get()); // a clone, not the same object

    CSpectrumDataParameter target;
    target.SetOption1(3.0);
    // Assigning a default parameter clears the option: an unset field in the source overrides a
    // set one in the target.
    target.Assign(CSpectrumDataParameter());
    double option = 0.0;
    EXPECT_FALSE(target.GetOption1(option));
    EXPECT_FALSE(target.GetCalibrationTransformator(theirs));
}

} // namespace
} // namespace KORU::TEST::FILTERS
