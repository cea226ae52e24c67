/*
 * Checks how the base-line, histogram-noise and top-hat parameter classes store options, and what
 * their getters report before and after a set, a refusal, a reset, a clone, an assignment or a
 * preset. Most options carry a value and a set state: a getter returns whether the option is set
 * and hands the value out by reference. Setters return false for input they do not take as given,
 * but some then keep the old state while others store a clamped value. Presets run after
 * individual setters and fill only what is still unset, so both the set state and the order of
 * calls matter.
 */
#include "toolbox/core/parameters/BaseLineParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace KORU::QOR;

TEST(BaseLineOptions, Option1ClampsAndOption2KeepsNonNegative)
{
    using Setter = bool (CBaseLineParameter::*)(double);
    using Getter = bool (CBaseLineParameter::*)(double&) const;
    // Member pointers let one loop drive both options; the calls go through the base-line class on
    // a tangential object.
    struct Case
    {
        Setter set;
        Getter get;
        double value;
        bool accepted;
        double stored;
    };
    const Setter one = &CBaseLineParameter::SetOption1;
    const Setter two = &CBaseLineParameter::SetOption2;
    const Getter getOne = &CBaseLineParameter::GetOption1;
    const Getter getTwo = &CBaseLineParameter::GetOption2;
    const double nan = std::nan("");
    // A false return does not mean that nothing was stored. SetOption1(1.5) returns false and
    // stores 1.0, while -0.2 and NaN store 0.0. Option 2 has no upper bound, so 2.5 is taken as it
    // is.
    const Case cases[] = {
        {one, getOne, -0.2, false, 0.0}, {one, getOne, 1.5, false, 1.0}, {one, getOne, 0.3, true, 0.3},
        {one, getOne, nan, false, 0.0},  {one, getOne, 0.0, true, 0.0},  {one, getOne, 1.0, true, 1.0},
        {two, getTwo, -1.0, false, 0.0}, {two, getTwo, nan, false, 0.0}, {two, getTwo, 2.5, true, 2.5},
    };
    for (const Case& c : cases)
    {
        CTangentialBaseLineParameter p;
        EXPECT_EQ((p.*c.set)(c.value), c.accepted) << c.value;
        // Lies outside every expected result, so a getter that fails to write is noticed.
        double out = -9.0;
        // The clamped value counts as set, even when the setter returned false.
        EXPECT_TRUE((p.*c.get)(out));
        EXPECT_EQ(out, c.stored) << c.value;
    }
}

TEST(BaseFilterParameter, RangeRefusesNegativeAndGettersWriteOnlySetValues)
{
    CTangentialBaseLineParameter p;
    // Start values that differ from what a cleared option might hold; they must come through the
    // failing getters untouched.
    double d = -7.0;
    bool b = true;
    EXPECT_FALSE(p.GetRangeStart(d));
    EXPECT_FALSE(p.GetRangeEnd(d));
    EXPECT_FALSE(p.GetOption1(d));
    EXPECT_FALSE(p.GetOption2(d));
    EXPECT_FALSE(p.GetOption3(b));
    EXPECT_FALSE(p.GetOption4(b));
    EXPECT_EQ(d, -7.0);
    EXPECT_TRUE(b);
    TransformatorPtr t;
    EXPECT_FALSE(p.GetCalibrationTransformator(t));
    std::unique_ptr<CCalibrator> calibrator;
    EXPECT_FALSE(p.GetCalibrator(calibrator));
    EXPECT_FALSE(calibrator);

    // Range limits are refused outright, not clamped like Options 1 and 2: after -1.0 the start is
    // still unset.
    EXPECT_FALSE(p.SetRangeStart(-1.0));
    EXPECT_FALSE(p.SetRangeEnd(std::nan("")));
    EXPECT_FALSE(p.GetRangeStart(d));
    // Zero is the lowest accepted limit.
    EXPECT_TRUE(p.SetRangeStart(0.0));
    EXPECT_TRUE(p.SetRangeEnd(500.0));
    EXPECT_TRUE(p.GetRangeEnd(d));
    EXPECT_EQ(d, 500.0);
    // A refused value leaves the stored one.
    EXPECT_FALSE(p.SetRangeEnd(-3.0));
    EXPECT_TRUE(p.GetRangeEnd(d));
    EXPECT_EQ(d, 500.0);
    // Reset drops the set state too, so the getter fails again and does not report an old or zero
    // limit.
    p.Reset();
    EXPECT_FALSE(p.GetRangeEnd(d));
}

TEST(BaseLineClasses, RefusalsAndClampsOfTheirOwnOptions)
{
    CLocalHistogramBaseLineParameter local;
    double d = -1.0;
    // The overlap must lie strictly between 0 and 1. Both ends and NaN are refused without a
    // clamped value being stored, so the option stays unset.
    for (double overlap : {0.0, 1.0, -0.5, std::nan("")})
    {
        EXPECT_FALSE(local.SetWindowOverlap(overlap)) << overlap;
        EXPECT_FALSE(local.GetWindowOverlap(d));
    }
    EXPECT_TRUE(local.SetWindowOverlap(0.5));
    EXPECT_TRUE(local.GetWindowOverlap(d));
    EXPECT_EQ(d, 0.5);
    // Returns the option itself, not whether it is set; it is true without having been set.
    EXPECT_TRUE(local.GetSubtractBaseLine());

    CHierarchBaseLineParameter hierarch;
    uint32_t mode = 7;
    // Mode 0 is refused and leaves the option unset; 1 is accepted.
    EXPECT_FALSE(hierarch.SetSeqMode(0));
    EXPECT_FALSE(hierarch.GetSeqMode(mode));
    EXPECT_EQ(mode, 7u);
    EXPECT_TRUE(hierarch.SetSeqMode(1));
    EXPECT_TRUE(hierarch.GetSeqMode(mode));
    EXPECT_EQ(mode, 1u);
    // Its own Option1 takes any value and is unset after reset.
    EXPECT_FALSE(hierarch.GetOption1(d));
    // The base-line Option1 would clamp -5.0 to 0.0; this class stores it unchanged.
    EXPECT_TRUE(hierarch.SetOption1(-5.0));
    EXPECT_TRUE(hierarch.GetOption1(d));
    EXPECT_EQ(d, -5.0);
    // Clamped, not refused: the setter returns false, yet 0.0 is stored and reads as set.
    EXPECT_FALSE(hierarch.SetCentreMassPerWindow(-2.0));
    EXPECT_TRUE(hierarch.GetCentreMassPerWindow(d));
    EXPECT_EQ(d, 0.0);
    bool isSet = true;
    std::pair<double, double> range{-1.0, -1.0};
    // Reports the set state through its first argument, and leaves the range alone while none is
    // set.
    hierarch.GetSectionRange(isSet, range);
    EXPECT_FALSE(isSet);
    EXPECT_EQ(range.first, -1.0);
    hierarch.SetSectionRange(100.0, 200.0);
    hierarch.GetSectionRange(isSet, range);
    EXPECT_TRUE(isSet);
    EXPECT_EQ(range, std::make_pair(100.0, 200.0));
    CRecursiveProgress progress(nullptr);
    IProgressEvent* event = nullptr;
    // The parameter keeps the plain pointer and does not own the object, which lives on this
    // test's stack. Passing null below clears the option, so no pointer is left behind when
    // progress is destroyed before hierarch.
    hierarch.SetProgressEvent(&progress);
    EXPECT_TRUE(hierarch.GetProgressEvent(event));
    EXPECT_EQ(event, &progress);
    hierarch.SetProgressEvent(nullptr);
    EXPECT_FALSE(hierarch.GetProgressEvent(event));

    CHalberdHistBaseLineParameter ionTrap;
    int32_t order = 9;
    // The setter and its getter have different names: this one is read through GetStartDerivative,
    // SetDerivativeOrder through GetDerivative. The refused -3 is stored as 0.
    EXPECT_FALSE(ionTrap.SetInputDerivativeOrder(-3));
    EXPECT_TRUE(ionTrap.GetStartDerivative(order));
    EXPECT_EQ(order, 0);
    EXPECT_TRUE(ionTrap.SetDerivativeOrder(2));
    EXPECT_TRUE(ionTrap.GetDerivative(order));
    EXPECT_EQ(order, 2);
    // Two distinct values show that analog noise ends up in level floor A and electronic noise in
    // B, not the other way round.
    ionTrap.SetAnalogNoise(1.5);
    ionTrap.SetElectronicNoise(2.5);
    EXPECT_TRUE(ionTrap.GetLevelFloorA(d));
    EXPECT_EQ(d, 1.5);
    EXPECT_TRUE(ionTrap.GetLevelFloorB(d));
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(ionTrap.GetLimitHalfHeightSearch());

    CMedianBaseLineParameter median;
    EXPECT_FALSE(median.GetPercentile(d));
    EXPECT_FALSE(median.SetCentreMassPerWindow(-1.0));
    EXPECT_TRUE(median.GetCentreMassPerWindow(d));
    EXPECT_EQ(d, 0.0);
}

TEST(BaseLineClasses, OptionsThatAClassDoesNotTakeAlwaysReadAsUnset)
{
    CConvexHullV2BaseLineParameter v2;
    CConvexHullV3BaseLineParameter v3;
    CTopHatBaseLineParameter topHat;
    // The calls go through base pointers, as generic code would make them, so the class's own
    // behaviour must also hold there. The value 0.5 is valid for both base options, so the false
    // results come from the class and not from the range check.
    CBaseLineParameter* withoutOption1[] = {&v2, &topHat};
    CBaseLineParameter* withoutOption2[] = {&v2, &v3, &topHat};
    double d = -1.0;
    for (CBaseLineParameter* p : withoutOption1)
    {
        EXPECT_FALSE(p->SetOption1(0.5));
        EXPECT_FALSE(p->GetOption1(d));
    }
    for (CBaseLineParameter* p : withoutOption2)
    {
        EXPECT_FALSE(p->SetOption2(0.5));
        EXPECT_FALSE(p->GetOption2(d));
    }
    // None of the refused reads wrote to the output.
    EXPECT_EQ(d, -1.0);
    // Version 3 keeps Option1.
    CBaseLineParameter& v3Line = v3;
    EXPECT_TRUE(v3Line.SetOption1(0.5));
    EXPECT_TRUE(v3Line.GetOption1(d));

    // Version 2's options are unset after construction.
    bool clip = false;
    uint64_t segments = 0;
    EXPECT_FALSE(v2.GetClipNegative(clip));
    EXPECT_FALSE(v2.GetNoiseMaxSegments(segments));
    EXPECT_TRUE(v2.SetNoiseMaxSegments(50));
    EXPECT_TRUE(v2.GetNoiseMaxSegments(segments));
    EXPECT_EQ(segments, 50u);
}

TEST(BaseLineClasses, TypeIdsCloneAndAssignment)
{
    struct Case
    {
        // The owning pointer makes a case movable but not copyable, hence the loop over
        // references.
        std::unique_ptr<CBaseLineParameter> p;
        uint32_t type;
    };
    Case cases[] = {
        {std::make_unique<CSlidingBaseLineParameter>(), 2},
        {std::make_unique<CMedianBaseLineParameter>(), 3},
        {std::make_unique<CHierarchBaseLineParameter>(), 4},
        {std::make_unique<CConvexHullBaseLineParameter>(), 5},
        {std::make_unique<CConvexHullV2BaseLineParameter>(), 6},
        {std::make_unique<CConvexHullV3BaseLineParameter>(), 7},
        {std::make_unique<CTangentialBaseLineParameter>(), 8},
        {std::make_unique<CHalberdHistBaseLineParameter>(), 9},
        {std::make_unique<CLocalHistogramBaseLineParameter>(), 48},
        {std::make_unique<CTopHatBaseLineParameter>(), 50},
    };
    for (Case& c : cases)
    {
        EXPECT_EQ(c.p->GetType(), c.type);
        // One range value and one option, set away from their unset state, show that the clone
        // carries data as well as the type.
        c.p->SetRangeStart(12.0);
        c.p->SetOption4(true);
        const std::unique_ptr<CParameter> clone = c.p->Clone();
        EXPECT_EQ(clone->GetType(), c.type);
        // A borrowed view; the clone still owns the object. The assertion after it stops the test
        // before a null pointer could be used.
        auto* line = dynamic_cast<CBaseLineParameter*>(clone.get());
        ASSERT_NE(line, nullptr);
        double start = 0.0;
        bool option4 = false;
        EXPECT_TRUE(line->GetRangeStart(start));
        EXPECT_EQ(start, 12.0);
        EXPECT_TRUE(line->GetOption4(option4));
        EXPECT_TRUE(option4);
    }

    // Assignment from the same class copies every option; from another
    // class only the shared base part, the own options ending reset.
    CMedianBaseLineParameter median;
    median.SetNoiseMode(4);
    median.SetRangeEnd(900.0);
    CMedianBaseLineParameter medianCopy;
    medianCopy.Assign(median);
    uint32_t mode = 0;
    EXPECT_TRUE(medianCopy.GetNoiseMode(mode));
    EXPECT_EQ(mode, 4u);

    CTopHatBaseLineParameter topHat;
    // Set before the assignment so that its later absence shows a reset, and not merely an option
    // that was never set.
    topHat.SetClipNegative(true);
    topHat.SetRangeEnd(5.0);
    topHat.Assign(median);
    double end = 0.0;
    bool clip = false;
    EXPECT_TRUE(topHat.GetRangeEnd(end));
    // The shared range end is overwritten: 5.0 gives way to the 900.0 of median.
    EXPECT_EQ(end, 900.0);
    EXPECT_FALSE(topHat.GetClipNegative(clip));
    // Self-assignment changes nothing.
    topHat.Assign(topHat);
    EXPECT_TRUE(topHat.GetRangeEnd(end));
}

TEST(HistogramNoisePreset, EachModeFillsItsDefaults)
{
    struct Case
    {
        // The fields o1 to o8 are the values expected after the preset; withMode1Options tells
        // whether Options 11 to 13 are filled as well.
        int32_t mode;
        bool o1;
        uint64_t o2;
        double o3;
        bool o4, o5, o6, o7, o8;
        bool withMode1Options;
    };
    // Mode 1 alone has Option 3 at 0.0, Options 7 and 8 on and Options 11 to 13 filled. Modes 3
    // and 5 differ in Option 2, with 40 and 5 against the usual 20. Modes 0 and 7 are not refused:
    // they are remembered as given and get one common set of values, with Option 6 on.
    const Case cases[] = {
        {1, false, 20, 0.0, false, false, false, true, true, true},
        {2, false, 20, 1.0, false, false, false, false, false, false},
        {3, false, 40, 1.0, false, false, false, false, false, false},
        {4, false, 20, 1.0, false, false, false, false, false, false},
        {5, false, 5, 1.0, false, false, true, false, false, false},
        {6, false, 20, 1.0, false, false, false, false, false, false},
        {0, false, 20, 1.0, false, false, true, false, false, false},
        {7, false, 20, 1.0, false, false, true, false, false, false},
    };
    for (const Case& c : cases)
    {
        CHistogramNoiseParameter p;
        EXPECT_TRUE(p.SetPreset(c.mode));
        EXPECT_EQ(p.GetPreset(), c.mode);
        // The outputs start at values other than the expected ones, so a getter that returns true
        // without writing is caught.
        bool o1 = true, o4 = true, o11 = false;
        uint64_t o2 = 0;
        double o3 = -1.0, o12 = 0.0;
        uint32_t o13 = 0;
        EXPECT_TRUE(p.GetOption1(o1)) << c.mode;
        EXPECT_TRUE(p.GetOption2(o2)) << c.mode;
        EXPECT_TRUE(p.GetOption3(o3)) << c.mode;
        EXPECT_TRUE(p.GetOption4(o4)) << c.mode;
        EXPECT_EQ(o1, c.o1) << c.mode;
        EXPECT_EQ(o2, c.o2) << c.mode;
        EXPECT_EQ(o3, c.o3) << c.mode;
        EXPECT_EQ(o4, c.o4) << c.mode;
        // Options 5 to 8 are returned directly, so these checks cover the value only and not
        // whether it is set.
        EXPECT_EQ(p.GetOption5(), c.o5) << c.mode;
        EXPECT_EQ(p.GetOption6(), c.o6) << c.mode;
        EXPECT_EQ(p.GetOption7(), c.o7) << c.mode;
        EXPECT_EQ(p.GetOption8(), c.o8) << c.mode;
        // Outside mode 1 these getters must return false, which shows that the preset left the
        // options unset.
        EXPECT_EQ(p.GetOption11(o11), c.withMode1Options) << c.mode;
        EXPECT_EQ(p.GetOption12(o12), c.withMode1Options) << c.mode;
        EXPECT_EQ(p.GetOption13(o13), c.withMode1Options) << c.mode;
        if (c.withMode1Options)
        {
            EXPECT_TRUE(o11);
            EXPECT_EQ(o12, 1.1);
            EXPECT_EQ(o13, 10u);
        }
        // No mode fills Option 10.
        EXPECT_FALSE(p.HasOption10());
    }
}

TEST(HistogramNoisePreset, FillsOnlyUnsetOptions)
{
    CHistogramNoiseParameter p;
    EXPECT_EQ(p.GetOption5(), true); // reset value, unset
    p.SetOption2(99);
    p.SetOption7(true);
    // Mode 3 would bring 40 for Option 2 and false for Option 7; both were set beforehand and must
    // stay 99 and true.
    p.SetPreset(3);
    uint64_t o2 = 0;
    EXPECT_TRUE(p.GetOption2(o2));
    EXPECT_EQ(o2, 99u);
    EXPECT_TRUE(p.GetOption7());
    // Option 5 read true before, but only as a reset value that does not count as set, so the
    // preset replaces it.
    EXPECT_FALSE(p.GetOption5());
}

TEST(TopHatPreset, EachModeFillsTheUnsetTopHatOptions)
{
    struct Case
    {
        int32_t mode;
        bool clip;
        double width;
        uint64_t noiseOption2; // shows that the histogram preset ran
    };
    // Only modes 4 and 5 clip negative values, and only mode 1 gives a width other than 0. Mode 9
    // is accepted too and gets the same values as mode 2.
    const Case cases[] = {
        {1, false, 0.1, 20}, {2, false, 0.0, 20}, {3, false, 0.0, 40}, {4, true, 0.0, 20},
        {5, true, 0.0, 5},   {6, false, 0.0, 20}, {9, false, 0.0, 20},
    };
    for (const Case& c : cases)
    {
        CTopHatBaseLineParameter p;
        // Set before the preset, which must leave it off.
        p.SetUseIonNoise(false);
        EXPECT_TRUE(p.SetPreset(c.mode));
        EXPECT_EQ(p.GetPreset(), c.mode);
        // Each flag starts as the opposite of its expected value.
        bool clip = !c.clip, preFilter = false, medianOffset = true;
        double width = -1.0;
        EXPECT_TRUE(p.GetClipNegative(clip)) << c.mode;
        EXPECT_TRUE(p.GetPreFilter(preFilter)) << c.mode;
        EXPECT_TRUE(p.GetMedianOffset(medianOffset)) << c.mode;
        EXPECT_TRUE(p.GetMinimumRelativeWidth(width)) << c.mode;
        EXPECT_EQ(clip, c.clip) << c.mode;
        EXPECT_TRUE(preFilter) << c.mode;
        EXPECT_FALSE(medianOffset) << c.mode;
        EXPECT_EQ(width, c.width) << c.mode;
        EXPECT_FALSE(p.GetUseIonNoise()) << c.mode;
        uint64_t o2 = 0;
        // The qualifier picks the histogram-noise Option 2, a count, and not the base-line Option
        // 2 that the top-hat class refuses.
        EXPECT_TRUE(p.CHistogramNoiseParameter::GetOption2(o2));
        EXPECT_EQ(o2, c.noiseOption2) << c.mode;
    }

    // Set options survive the preset; the pre-filter is set by the reset.
    CTopHatBaseLineParameter p;
    double width = -1.0;
    EXPECT_FALSE(p.GetMinimumRelativeWidth(width));
    EXPECT_EQ(width, 0.0); // written although unset
    p.SetPreFilter(false);
    // SetOption5 sets the value that GetMinimumRelativeWidth reads. Mode 1 would fill in 0.1, so
    // the 0.3 found at the end shows that the set value won.
    p.SetOption5(0.3);
    p.SetPreset(1);
    bool preFilter = true;
    EXPECT_TRUE(p.GetPreFilter(preFilter));
    EXPECT_FALSE(preFilter);
    EXPECT_TRUE(p.GetMinimumRelativeWidth(width));
    EXPECT_EQ(width, 0.3);
}
