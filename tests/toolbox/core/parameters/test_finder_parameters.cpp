/*
 * Exercises the standard and summing finder parameter sets and the default noise parameter by
 * writing through setters and reading back through getters. A getter's return value tells whether
 * the option is set, and the value itself travels through an out argument, so the tests preset
 * that argument to see whether it was written. The later tests move the same values through Clone,
 * Assign, copies and Reset and check which of them arrive, are shared or are dropped. The option 5
 * test must start with the constant function kind unregistered, because it expects a failure
 * before it registers that kind.
 */
#include "tests/support/ConstantFunctionImp.h"
#include "toolbox/core/BaseException.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace KORU::QOR;

TEST(FinderParameterReset, DefaultsAfterConstructionAndReset)
{
    CStandardFinderParameter p;
    // The first pass sees the state left by the constructor, the second the state left by Reset at
    // the end of the first, so both must meet the same expectations.
    for (int pass = 0; pass < 2; ++pass)
    {
        uint32_t points = 0;
        EXPECT_FALSE(p.GetPeakWidthPoints(points));
        // Flags 4 and 5 default to true, unlike flags 1 to 3. The variable starts with the
        // opposite value, so a getter that returns true without writing is caught.
        bool flag = false;
        EXPECT_TRUE(p.GetFlag4(flag));
        EXPECT_TRUE(flag);
        flag = false;
        EXPECT_TRUE(p.GetFlag5(flag));
        EXPECT_TRUE(flag);
        for (auto get : {&CBaseFinderParameter::GetFlag1, &CBaseFinderParameter::GetFlag2,
                         &CBaseFinderParameter::GetFlag3})
        {
            flag = true;
            EXPECT_TRUE((p.*get)(flag));
            EXPECT_FALSE(flag);
        }
        // Every optional value reads as unset and leaves the out argument.
        double d = -1.0;
        for (auto get : {&CBaseFinderParameter::GetThreshSN, &CBaseFinderParameter::GetMassRangeLow,
                         &CBaseFinderParameter::GetMassRangeHigh, &CBaseFinderParameter::GetPeakWidth,
                         &CBaseFinderParameter::GetMinimumIntensity, &CBaseFinderParameter::GetMaximumIntensity,
                         &CBaseFinderParameter::GetRelativeThresholdBasePeak,
                         &CBaseFinderParameter::GetCentroidLevelPercent, &CBaseFinderParameter::GetOption5,
                         &CBaseFinderParameter::GetOption6, &CBaseFinderParameter::GetOption7})
        {
            EXPECT_FALSE((p.*get)(d));
        }
        EXPECT_EQ(d, -1.0);
        // The same 7 goes through both failing getters and must come out unchanged.
        uint32_t u = 7;
        EXPECT_FALSE(p.GetMaxNumberOfPeaks(u));
        EXPECT_FALSE(p.GetOption9(u));
        EXPECT_EQ(u, 7u);
        tagIntensityCorrection correction;
        EXPECT_FALSE(p.GetOption10(correction));
        CBaseFilterParameter* baseline = nullptr;
        EXPECT_FALSE(p.GetBaseLineParameter(baseline));

        // Fill everything, then reset for the second pass.
        p.SetThreshSN(3.0);
        p.SetPeakWidthPoints(5);
        p.SetFlag1(true);
        p.SetFlag4(false);
        p.SetMaxNumberOfPeaks(10);
        p.SetOption1(2);
        // This baseline lives only until the end of the pass. Reset runs before that, and the
        // second pass expects the finder to report no baseline.
        CTangentialBaseLineParameter tangential;
        p.SetBaseLineParameter(&tangential);
        p.Reset();
        // Option 1 belongs to the standard finder class, so this shows that Reset also clears
        // values outside the base class.
        EXPECT_FALSE(p.GetOption1(u));
    }
}

TEST(FinderParameterValues, CompanionsAndClearing)
{
    CStandardFinderParameter p;
    p.SetPeakWidthPoints(6);
    // Setting the width drops the point count set just before: after 6 points and then 0.2, only
    // 0.2 can be read.
    p.SetPeakWidth(0.2);
    uint32_t points = 0;
    EXPECT_FALSE(p.GetPeakWidthPoints(points));
    double width = 0.0;
    EXPECT_TRUE(p.GetPeakWidth(width));
    EXPECT_EQ(width, 0.2);

    p.SetMaxNumberOfPeaks(50);
    p.SetOption9(3);
    // Clearing the peak limit takes option 9 with it, so a caller who still needs the 3 must set
    // it again.
    p.ClearMaxNumberOfPeaks();
    uint32_t u = 0;
    EXPECT_FALSE(p.GetMaxNumberOfPeaks(u));
    EXPECT_FALSE(p.GetOption9(u));

    const tagIntensityCorrection in{4, {1.0, 0.5}, 2.0, 3.0};
    p.SetOption10(in);
    tagIntensityCorrection out;
    EXPECT_TRUE(p.GetOption10(out));
    EXPECT_EQ(out.scanCount, 4u);
    EXPECT_EQ(out.coefficients, in.coefficients);
    EXPECT_EQ(out.offsetDivisor, 2.0);
    EXPECT_EQ(out.offsetNumerator, 3.0);
}

TEST(FinderParameterValues, Option5IsAlsoAConstantNoiseFunction)
{
    CStandardFinderParameter p;
    // Without the constant element the function cannot be made: nothing is
    // stored.
    EXPECT_THROW(p.SetOption5(12.5), EXCEPTION::CBaseException);
    double d = -1.0;
    EXPECT_FALSE(p.GetOption5(d));
    CFunction f;
    EXPECT_FALSE(p.GetOption5Function(f));

    // Has to stay below the throwing call: once the kind is registered, the same SetOption5
    // succeeds and stores both the number and the function.
    KORU::TEST::RegisterConstantFunctionKind();
    p.SetOption5(12.5);
    EXPECT_TRUE(p.GetOption5(d));
    EXPECT_EQ(d, 12.5);
    EXPECT_TRUE(p.GetOption5Function(f));
    EXPECT_EQ(f.GetKind(), 1u);
    // A constant function gives 12.5 even at an argument of 1e6.
    EXPECT_EQ(f.GetValue(1e6, 1), 12.5);
}

TEST(StandardFinderParameter, AssignmentCopiesOwnValuesOnlyFromItsOwnClass)
{
    CStandardFinderParameter standard;
    standard.SetOption1(1);
    standard.SetOption2(3);
    standard.SetThreshSN(4.0);
    EXPECT_EQ(standard.GetType(), 29u);
    const std::unique_ptr<CParameter> clone = standard.Clone();
    // A cast to a reference throws on a wrong dynamic type, so a clone of another class fails here
    // instead of giving a null pointer.
    auto& copy = dynamic_cast<CStandardFinderParameter&>(*clone);
    uint32_t u = 0;
    EXPECT_TRUE(copy.GetOption2(u));
    EXPECT_EQ(u, 3u);

    CSumPeakFinderParameter sum;
    sum.SetThreshSN(9.0);
    // The source is of another class, so only the shared base values are taken: the threshold goes
    // from 4.0 to 9.0, while options 1 and 2 are unset rather than kept.
    standard.Assign(sum);
    double sn = 0.0;
    EXPECT_TRUE(standard.GetThreshSN(sn));
    EXPECT_EQ(sn, 9.0);
    EXPECT_FALSE(standard.GetOption1(u));
    EXPECT_FALSE(standard.GetOption2(u));
}

TEST(SumPeakFinderParameter, DefaultsAfterConstruction)
{
    const CSumPeakFinderParameter p;
    EXPECT_EQ(p.GetType(), 26u);
    // The 99 makes a written 0 visible. It is put back before option 4 is read, because the
    // version getter has left 1 in the variable.
    uint32_t u = 99;
    EXPECT_TRUE(p.GetOption3(u));
    EXPECT_EQ(u, 0u);
    EXPECT_TRUE(p.GetAreaWidthVersion(u));
    EXPECT_EQ(u, 1u);
    u = 99;
    EXPECT_TRUE(p.GetOption4(u));
    EXPECT_EQ(u, 0u);
    double r = -1.0;
    uint32_t points = 0;
    EXPECT_FALSE(p.HasOption1());
    EXPECT_FALSE(p.GetOption1(r, points));
    double a = -1.0, b = -1.0;
    EXPECT_FALSE(p.HasOption6());
    EXPECT_FALSE(p.GetOption6(a, b, u));
    bool flag = true;
    EXPECT_FALSE(p.GetOption5(flag));
    EXPECT_TRUE(p.HasOption7());
    EXPECT_FALSE(p.GetParabolicDetection());
    EXPECT_FALSE(p.GetUseSumIntensity());
    EXPECT_FALSE(p.GetMultiPass(u));
    EXPECT_FALSE(p.IsMultiPassSet());
    EXPECT_FALSE(p.GetPeakWidthPoints(u));
    ASSERT_TRUE(p.GetNoiseParameter());
    EXPECT_EQ(p.GetNoiseParameter()->GetType(), 56u);
    EXPECT_EQ(p.GetNoiseParameter()->GetNoiseKind(), 0);
    EXPECT_EQ(p.GetNoiseParameter()->GetNoiseFactor(), 3.0);
}

TEST(SumPeakFinderParameter, CopiesShareTheNoiseParameterAndResetClearsOwnFlags)
{
    CSumPeakFinderParameter p;
    p.SetOption1(20000.0, 3);
    // A pass count of 0 is the same as not set; 2 switches the option on.
    p.SetMultiPass(0);
    EXPECT_FALSE(p.IsMultiPassSet());
    p.SetMultiPass(2);
    EXPECT_TRUE(p.IsMultiPassSet());
    // True is the default for option 7, so only false can show that the copies really took the
    // value over.
    p.SetOption7(false);

    // Copy construction, the assignment operator and the Assign slot are separate paths that must
    // give the same result.
    CSumPeakFinderParameter copy(p);
    CSumPeakFinderParameter assigned;
    assigned = p;
    CSumPeakFinderParameter viaSlot;
    viaSlot.Assign(p);
    for (const CSumPeakFinderParameter* q : {&copy, &assigned, &viaSlot})
    {
        EXPECT_EQ(q->GetNoiseParameter().get(), p.GetNoiseParameter().get());
        double r = 0.0;
        uint32_t points = 0;
        EXPECT_TRUE(q->GetOption1(r, points));
        EXPECT_EQ(r, 20000.0);
        EXPECT_EQ(points, 3u);
        EXPECT_FALSE(q->HasOption7());
    }
    // A change through one parameter set is seen by its copies.
    p.GetNoiseParameter()->SetNoiseFactor(5.0);
    EXPECT_EQ(copy.GetNoiseParameter()->GetNoiseFactor(), 5.0);

    // Reset does not restore the constructed state here: option 3 and the area width version read
    // 0 and 1 after construction but are unset now, while option 7 returns to true.
    p.Reset();
    EXPECT_FALSE(p.HasOption1());
    uint32_t u = 0;
    EXPECT_FALSE(p.GetOption3(u));
    EXPECT_FALSE(p.GetAreaWidthVersion(u));
    EXPECT_FALSE(p.IsMultiPassSet());
    EXPECT_TRUE(p.HasOption7());
}

TEST(NoiseParameterDefault, ReportsItsTypeKindAndFactor)
{
    CNoiseParameterDefault noise;
    EXPECT_EQ(noise.GetType(), 56u);
    EXPECT_EQ(noise.GetNoiseKind(), 0);
    EXPECT_EQ(noise.GetNoiseFactor(), 3.0);
    // Moves the factor away from its default of 3.0, so that the clone's 4.5 must come from the
    // source.
    noise.SetNoiseFactor(4.5);
    const std::unique_ptr<CParameter> clone = noise.Clone();
    auto* copy = dynamic_cast<CNoiseParameterDefault*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetNoiseFactor(), 4.5);
}
