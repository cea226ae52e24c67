/*
 * Checks four classes of calibration constants: linear, Halberd, ICR and ICR with space charge
 * correction. The template helpers drive the static WriteText and ReadText that the classes have
 * in common, so one set serves all four. The tests cover mode numbers, validity limits, equality
 * and the versioned text, where readers also accept older forms than the one written. The last
 * part feeds coefficients, correction, reference and ICR constants into the space charge class and
 * checks the effective A, B and C it derives.
 */
#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using namespace KORU::QOR;

namespace
{

template <class T> std::string Text(const T& cc)
{
    std::ostringstream os;
    T::WriteText(os, cc);
    return os.str();
}

// 0 when the text reads without an exception, else the exception's code.
template <class T> uint32_t ReadCode(const std::string& text, T& cc)
{
    std::istringstream is(text);
    try
    {
        T::ReadText(is, cc);
    }
    catch (const CQORSerializeException& e)
    {
        return e.GetCode();
    }
    return 0;
}

// The target starts with default values, so what compares equal afterwards came from the text.
template <class T> T RoundTrip(const T& cc)
{
    T back;
    std::istringstream is(Text(cc));
    T::ReadText(is, back);
    return back;
}

// Sets each field, with magnitudes far apart and values such as 1e6 / 3 that need many digits, so
// lost precision or a swapped field shows up.
CICRCalibrationConstants SampleICR(int32_t model)
{
    CICRCalibrationConstants icr;
    icr.option = model;
    icr.A = 107.123456789012345;
    icr.B = -3.25e8;
    icr.C = 0.001;
    icr.rootFlag = true;
    icr.pointCount = 524288;
    icr.lowFrequencyMode = 2;
    icr.lowFrequency = 12345.5;
    icr.bandwidth = 1.0e6 / 3.0;
    return icr;
}

} // namespace

TEST(CalibrationModes, EachClassReportsItsMode)
{
    EXPECT_EQ(CLinearCalibrationConstants().GetCalibrationMode(), 4u);
    EXPECT_EQ(CHalberdCalibrationConstants().GetCalibrationMode(), 2u);
    EXPECT_EQ(CICRCalibrationConstants().GetCalibrationMode(), 3u);
    EXPECT_EQ(CICRSpaceChargeCorrectionCalibrationConstants().GetCalibrationMode(), 11u);
    CLinearCalibrationConstants linear(1.0, 2.0);
    auto clone = linear.Clone();
    ASSERT_EQ(clone->GetCalibrationMode(), 4u);
    // The cast to a reference throws std::bad_cast if the clone is of another class, which fails
    // the test.
    EXPECT_EQ(dynamic_cast<CLinearCalibrationConstants&>(*clone), linear);
}

TEST(ConstantsValidation, ThresholdsOfLinearIonTrapAndICR)
{
    // A slope of 0 is refused and 1e-12 is still accepted; the intercept of 0 does no harm.
    EXPECT_EQ(CLinearCalibrationConstants(0.0, 0.0).CheckConstants(), 109u);
    EXPECT_EQ(CLinearCalibrationConstants(0.0, 1e-12).CheckConstants(), 1u);

    CHalberdCalibrationConstants trap;
    trap.c1 = 1.0;
    trap.samplingRate = 2.0;
    // One value at a time is bad from here on, so each 109 has a single cause.
    trap.startPoint = -0.5;
    EXPECT_EQ(trap.CheckConstants(), 109u);
    trap.startPoint = 0.0;
    EXPECT_EQ(trap.CheckConstants(), 1u);
    trap.samplingRate = 0.0;
    EXPECT_EQ(trap.CheckConstants(), 109u);
    trap.samplingRate = 2.0;
    trap.c1 = 1e-13;
    EXPECT_EQ(trap.CheckConstants(), 109u);

    // Default ICR constants pass, so setting them is enough to turn the space charge object from
    // 109 to 1 below.
    EXPECT_EQ(CICRCalibrationConstants().CheckConstants(), 1u);

    CICRSpaceChargeCorrectionCalibrationConstants sc;
    EXPECT_EQ(sc.CheckConstants(), 109u);
    sc.SetICRConstants(CICRCalibrationConstants());
    EXPECT_EQ(sc.CheckConstants(), 1u);
}

TEST(ConstantsEquality, ICRComparesScalarsWithToleranceAndIntegersExactly)
{
    const CICRCalibrationConstants a = SampleICR(4);
    CICRCalibrationConstants b = a;
    b.A *= 1.0 + 1e-16;
    EXPECT_EQ(a, b);
    b = a;
    // A relative change of 1e-12, about 1e-10 on an A of 107, is already outside the tolerance.
    b.A *= 1.0 + 1e-12;
    EXPECT_NE(a, b);
    b = a;
    b.pointCount += 1;
    EXPECT_NE(a, b);
    b = a;
    b.rootFlag = false;
    EXPECT_NE(a, b);
}

TEST(ConstantsEquality, SpaceChargeIgnoresTheSetFlagOfTheValue)
{
    CICRSpaceChargeCorrectionCalibrationConstants a;
    CICRSpaceChargeCorrectionCalibrationConstants b;
    // Of the two set flags, only icrSet takes part in the comparison.
    b.spaceChargeSet = true;
    EXPECT_EQ(a, b);
    b.icrSet = true;
    EXPECT_NE(a, b);
}

TEST(ConstantsText, LinearIonTrapAndICRWriteTheirNewestForm)
{
    CLinearCalibrationConstants linear(0.5, 2.0);
    linear.option = 1;
    EXPECT_EQ(Text(linear), "V3.0CLinearCalibrationConstants 0.5 2 1 ");

    CHalberdCalibrationConstants trap;
    trap.c0 = 1.0;
    trap.c1 = 2.0;
    trap.c2 = 3.0;
    trap.startPoint = 4.0;
    trap.samplingRate = 5.0;
    EXPECT_EQ(Text(trap), "V3.0CHalberdCalibrationConstants 1 2 3 4 5 -1 ");

    CICRCalibrationConstants icr;
    icr.A = 1.0;
    icr.rootFlag = true;
    icr.pointCount = 8;
    icr.option = 3;
    icr.lowFrequencyMode = 1;
    icr.bandwidth = 0.1;
    // Doubles are written with 18 significant digits, so 0.1 shows the digits of its nearest
    // binary value. 17 are enough to read a double back unchanged.
    EXPECT_EQ(Text(icr), "V3.0CICRCalibrationConstants 1 0 0 1 8 3 1 0 0.100000000000000006 ");
}

TEST(ConstantsText, RoundTripsCompareEqual)
{
    CLinearCalibrationConstants linear(-1.0 / 3.0, 1.0 / 7.0);
    linear.option = 2;
    EXPECT_EQ(RoundTrip(linear), linear);

    CHalberdCalibrationConstants trap;
    trap.c0 = 1.0 / 3.0;
    trap.c1 = 2.0 / 3.0;
    trap.c2 = -1e-9;
    trap.startPoint = 12.25;
    trap.samplingRate = 1e7 / 3.0;
    trap.option = 2;
    EXPECT_EQ(RoundTrip(trap), trap);

    const CICRCalibrationConstants icr = SampleICR(5);
    EXPECT_EQ(RoundTrip(icr), icr);

    CICRSpaceChargeCorrectionCalibrationConstants sc;
    sc.SetSpaceChargeCoefficients({0.1 / 3.0, 2.0});
    sc.SetCorrection({2.0, 10.0 / 3.0});
    sc.SetSpaceChargeReference(1.5);
    sc.SetICRConstantsAndSpaceCharge(SampleICR(25), 1.75);
    // The effective values go through 16 digits and still compare equal.
    EXPECT_EQ(RoundTrip(sc), sc);
}

// One stored text with the outcome of reading it. The name goes into failure messages and also
// picks out the row that has no option to check.
struct LegacyCase
{
    const char* name;
    std::string text;
    uint32_t code; // 0: reads without an exception
};

TEST(ConstantsText, LinearReaderHandlesEveryVersion)
{
    const std::string vec = "V1.0VectorDouble 1 9 ";
    // Version 1 puts four vectors between slope and option, version 2 appends a vector and four
    // numbers after the option, and version 3 ends with the option. An early end raises 1103 in
    // versions 2 and 3 but not in version 1.
    const LegacyCase cases[] = {
        {"v3", "V3.0CLinearCalibrationConstants 0.5 2 1 ", 0},
        {"v2 with legacy block and tail", "V2.0CLinearCalibrationConstants 0.5 2 1 " + vec + "7 8 1 4 ", 0},
        {"v1 takes option after four vectors",
         "V1.0CLinearCalibrationConstants 0.5 2 " + vec + vec + vec + vec + "1 0 4 ", 0},
        {"v3 truncated", "V3.0CLinearCalibrationConstants 0.5 2", 1103},
        {"v2 without tail", "V2.0CLinearCalibrationConstants 0.5 2 1 " + vec + "7 8", 1103},
        {"v1 truncated never raises", "V1.0CLinearCalibrationConstants 0.5 2", 0},
        {"unknown version", "V4.0CLinearCalibrationConstants 0.5 2 1 ", 1103},
        {"other class", "V3.0CTOFCalibrationConstants 0.5 2 1 ", 1103},
    };
    for (const auto& c : cases)
    {
        CLinearCalibrationConstants cc;
        EXPECT_EQ(ReadCode(c.text, cc), c.code) << c.name;
        if (c.code == 0)
        {
            EXPECT_EQ(cc.intercept, 0.5) << c.name;
            EXPECT_EQ(cc.slope, 2.0) << c.name;
            // The truncated version 1 text ends before the option, so only intercept and slope can
            // be checked.
            if (std::string(c.name) != "v1 truncated never raises")
            {
                EXPECT_EQ(cc.option, 1) << c.name;
            }
        }
    }
}

TEST(ConstantsText, LegacyReadersStopAtTheNextToken)
{
    const std::string vec = "V1.0VectorDouble 2 1.5 2.5 ";
    // Two old records with loose words after them share one stream. A reader that took too little
    // or too much of the old tail would leave something other than "next" or "after" as the
    // following word.
    std::istringstream is("V2.0CHalberdCalibrationConstants 1 2 3 4 5 2 " + vec + "7 8 0 3 next " +
                          "V1.0CICRCalibrationConstants 1 2 3 0 16 4 1 0 100 " + vec + vec + vec + vec +
                          "1 5 after");
    CHalberdCalibrationConstants trap;
    CHalberdCalibrationConstants::ReadText(is, trap);
    EXPECT_EQ(trap.samplingRate, 5.0);
    EXPECT_EQ(trap.option, 2);
    std::string word;
    is >> word;
    EXPECT_EQ(word, "next");

    CICRCalibrationConstants icr;
    CICRCalibrationConstants::ReadText(is, icr);
    EXPECT_EQ(icr.option, 4);
    EXPECT_EQ(icr.pointCount, 16);
    EXPECT_EQ(icr.bandwidth, 100.0);
    is >> word;
    EXPECT_EQ(word, "after");
}

TEST(ConstantsText, IonTrapAndICRRaiseOnTruncationExceptVersionOne)
{
    CHalberdCalibrationConstants trap;
    EXPECT_EQ(ReadCode("V3.0CHalberdCalibrationConstants 1 2 3 4 5", trap), 1103u);
    EXPECT_EQ(ReadCode("V2.0CHalberdCalibrationConstants 1 2 3 4 5 6 V1.0VectorDouble 0 1", trap), 1103u);
    EXPECT_EQ(ReadCode("V1.0CHalberdCalibrationConstants 1 2", trap), 0u);
    EXPECT_EQ(trap.c1, 2.0);
    CICRCalibrationConstants icr;
    EXPECT_EQ(ReadCode("V3.0CICRCalibrationConstants 1 2 3 1 8 3 1 0", icr), 1103u);
    EXPECT_EQ(ReadCode("V1.0CICRCalibrationConstants 1 2 3", icr), 0u);
}

TEST(ConstantsText, SpaceChargeReaderVersionsAndFailures)
{
    CICRSpaceChargeCorrectionCalibrationConstants sc;
    // Version 1 carries no correction and no option of its own. Reading clears the old correction
    // but leaves the 42 in place.
    sc.option = 42;
    sc.correction = {1.0, 2.0};
    const std::string icr = "V3.0CICRCalibrationConstants 1 2 3 0 8 14 1 0 100 ";
    EXPECT_EQ(ReadCode("V1.0CICRSCCCC 1 " + icr + "1 1.5 1 V1.0VectorDouble 1 2 5 6 7 ", sc), 0u);
    EXPECT_TRUE(sc.correction.empty());
    EXPECT_TRUE(sc.icrSet);
    EXPECT_TRUE(sc.spaceChargeSet);
    EXPECT_EQ(sc.spaceChargeValue, 1.5);
    EXPECT_EQ(sc.spaceChargeCoefficients, std::vector<double>{2.0});
    // Taken as read, not recomputed from the ICR constants.
    EXPECT_EQ(sc.effectiveA, 5.0);
    // For model 14 a recomputation would keep the nested A = 1 and C = 3.
    EXPECT_EQ(sc.effectiveC, 7.0);
    EXPECT_EQ(sc.option, 42);
    EXPECT_EQ(sc.icrConstants.option, 14);

    // Two effective values are there where three are needed. The two reads after this one fail on
    // an unknown version and on a nested record of another class.
    EXPECT_EQ(
        ReadCode("V2.0CICRSCCCC 1 " + icr + "1 1.5 1 V1.0VectorDouble 0 V1.0VectorDouble 2 1 3 5 6", sc),
        1103u);
    EXPECT_EQ(ReadCode("V3.0CICRSCCCC 1 " + icr, sc), 1103u);
    EXPECT_EQ(ReadCode("V2.0CICRSCCCC 1 V3.0CTOFCalibrationConstants", sc), 1103u);
}

TEST(ConstantsText, SpaceChargeWriterPutsTheEffectiveValuesAtSixteenDigits)
{
    CICRSpaceChargeCorrectionCalibrationConstants sc;
    sc.effectiveA = 1.0 / 3.0;
    // The same 1/3 goes into both fields so that the two digit counts stand side by side: 18 for
    // the value, 16 for the effective coefficient.
    sc.spaceChargeValue = 1.0 / 3.0;
    const std::string text = Text(sc);
    EXPECT_EQ(text.rfind("V2.0CICRSCCCC 0 V3.0CICRCalibrationConstants ", 0), 0u) << text;
    EXPECT_NE(
        text.find(" 0 0.333333333333333315 1 V1.0VectorDouble 0 V1.0VectorDouble 0 0.3333333333333333 0 0 "),
        std::string::npos)
        << text;
}

namespace
{

struct EffectiveCase
{
    const char* name;
    int32_t model;
    // Space charge coefficients. An empty list also switches the correction off, so rows that test
    // only t pass a single 0.0, which adds nothing itself.
    std::vector<double> k;
    // Correction: the first element selects its kind and the second gives the amount. Kind 1
    // shifts B in models 4 and 5 but not in 3, and kind 2 scales by parts per million. A kind of
    // 1.4 counts as 1, while 3, NaN and 1e300 change nothing.
    std::vector<double> t;
    bool valueSet;
    double value;
    double reference;
    double a, b, c; // expected effective values
};

} // namespace

class SpaceChargeEffective : public ::testing::TestWithParam<EffectiveCase>
{
};

TEST_P(SpaceChargeEffective, UpdateGivesTheModelsCoefficients)
{
    const EffectiveCase& p = GetParam();
    CICRCalibrationConstants icr;
    icr.option = p.model;
    icr.A = 10.0;
    icr.B = 20.0;
    icr.C = 30.0;
    CICRSpaceChargeCorrectionCalibrationConstants sc;
    sc.SetSpaceChargeCoefficients(p.k);
    sc.SetCorrection(p.t);
    sc.SetSpaceChargeReference(p.reference);
    if (p.valueSet)
    {
        sc.SetICRConstantsAndSpaceCharge(icr, p.value);
    }
    else
    {
        // Without a value the space charge terms drop out, as in model13NoValue, where B stays 20.
        sc.SetICRConstants(icr);
    }
    EXPECT_DOUBLE_EQ(sc.effectiveA, p.a);
    EXPECT_DOUBLE_EQ(sc.effectiveB, p.b);
    EXPECT_DOUBLE_EQ(sc.effectiveC, p.c);
    EXPECT_TRUE(std::isfinite(sc.effectiveA) && std::isfinite(sc.effectiveB) && std::isfinite(sc.effectiveC));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The ratio is value / reference - 1, so 1.5 over 1.0 gives 0.5. Model 14 adds 2 * 0.5 = 1 to B,
// and model 26 adds 4 * 0.5 = 2 to A. Model 33 adds 2 * 0.5 = 1 and 3 / 0.5 = 6 to A. A value of 0
// gives the ratio -1 and lowers B to 18, while a reference of 0 drops the term. Kind 2 with 10
// multiplies by 1 + 10e-6, so 10 becomes 10.0001; model 3 scales B as well, model 4 does not.
INSTANTIATE_TEST_SUITE_P(
    Models, SpaceChargeEffective,
    ::testing::Values(
        EffectiveCase{"model14", 14, {2.0}, {}, true, 1.5, 1.0, 10.0, 21.0, 30.0},
        EffectiveCase{"model13NoValue", 13, {2.0}, {}, false, 0.0, 1.0, 10.0, 20.0, 30.0},
        EffectiveCase{"model26", 26, {4.0}, {}, true, 3.0, 2.0, 12.0, 20.0, 30.0},
        EffectiveCase{"model25", 25, {2.0, 4.0}, {}, true, 1.5, 1.0, 10.0, 21.0, 32.0},
        EffectiveCase{"model33", 33, {2.0, 0.0, 3.0}, {}, true, 1.5, 1.0, 10.0 + 1.0 + 6.0, 20.0, 30.0},
        EffectiveCase{"otherModel", 7, {2.0}, {}, true, 1.5, 1.0, 10.0, 20.0, 30.0},
        EffectiveCase{"emptyKIgnoresT", 4, {}, {1.0, 0.25}, true, 1.5, 1.0, 10.0, 20.0, 30.0},
        EffectiveCase{"model4Kind1", 4, {0.0}, {1.4, 0.25}, false, 0.0, 1.0, 10.0, 19.75, 30.0},
        EffectiveCase{"model4Kind2", 4, {0.0}, {2.0, 10.0}, false, 0.0, 1.0, 10.00010, 20.0, 30.00030},
        EffectiveCase{"model3Kind2", 3, {0.0}, {2.0, 10.0}, false, 0.0, 1.0, 10.00010, 20.00020, 30.00030},
        EffectiveCase{"model3Kind1", 3, {0.0}, {1.0, 10.0}, false, 0.0, 1.0, 10.0, 20.0, 30.0},
        EffectiveCase{"model5NonZeroA", 5, {0.0}, {1.0, 0.5}, false, 0.0, 1.0, 10.0, 20.5, 30.0},
        EffectiveCase{"kind3ChangesNothing", 4, {0.0}, {3.0, 10.0}, false, 0.0, 1.0, 10.0, 20.0, 30.0},
        EffectiveCase{"nanKindChangesNothing", 4, {0.0}, {kNaN, 10.0}, false, 0.0, 1.0, 10.0, 20.0, 30.0},
        EffectiveCase{"hugeKindChangesNothing", 4, {0.0}, {1e300, 10.0}, false, 0.0, 1.0, 10.0, 20.0, 30.0},
        // Terms whose coefficient is missing or whose ratio is zero are left out.
        EffectiveCase{"model25OneK", 25, {2.0}, {}, true, 1.5, 1.0, 10.0, 21.0, 30.0},
        EffectiveCase{"model33TwoK", 33, {2.0, 1.0}, {}, true, 1.5, 1.0, 11.0, 20.0, 30.0},
        EffectiveCase{"model33ZeroRatio", 33, {2.0, 0.0, 3.0}, {}, true, 1.0, 1.0, 10.0, 20.0, 30.0},
        EffectiveCase{"model33NoValue", 33, {2.0, 0.0, 3.0}, {}, false, 0.0, 1.0, 10.0, 20.0, 30.0},
        EffectiveCase{"zeroReference", 14, {2.0}, {}, true, 1.5, 0.0, 10.0, 20.0, 30.0},
        EffectiveCase{"zeroValue", 14, {2.0}, {}, true, 0.0, 1.0, 10.0, 18.0, 30.0}),
    [](const ::testing::TestParamInfo<EffectiveCase>& caseInfo) { return std::string(caseInfo.param.name); });

// icr.A keeps its default 0, and with it model 5 subtracts the amount: 20 - 0.5 = 19.5. The row
// model5NonZeroA in the table above has A = 10 and gets 20.5.
TEST(SpaceChargeConstants, Model5WithZeroEffectiveASubtracts)
{
    CICRCalibrationConstants icr;
    icr.option = 5;
    icr.B = 20.0;
    CICRSpaceChargeCorrectionCalibrationConstants sc;
    // The list must not be empty, or the correction would be skipped.
    sc.SetSpaceChargeCoefficients({0.0});
    sc.SetCorrection({1.0, 0.5});
    sc.SetICRConstants(icr);
    EXPECT_DOUBLE_EQ(sc.effectiveB, 19.5);
}

TEST(SpaceChargeConstants, GettersWriteOnlyWhatIsSet)
{
    CICRSpaceChargeCorrectionCalibrationConstants sc;
    // Prefilled outputs show that a getter leaves its output alone when the part it reads is not
    // set.
    CICRCalibrationConstants out = SampleICR(9);
    double value = -7.0;
    EXPECT_FALSE(sc.GetICRConstants(out));
    EXPECT_FALSE(sc.GetSpaceChargeValue(value));
    EXPECT_EQ(out, SampleICR(9));
    EXPECT_EQ(value, -7.0);
    sc.SetICRConstants(SampleICR(3));
    // The combined getter returns false yet has written the ICR part, so false does not mean that
    // both outputs are untouched.
    EXPECT_FALSE(sc.GetICRConstantsAndSpaceCharge(out, value));
    EXPECT_EQ(out, SampleICR(3));
    EXPECT_EQ(value, -7.0);
    sc.SetSpaceChargeValue(2.5);
    EXPECT_TRUE(sc.GetICRConstantsAndSpaceCharge(out, value));
    EXPECT_EQ(value, 2.5);
    double reference = 0.0;
    sc.GetSpaceChargeReference(reference);
    // No reference was set, so this is the default of 1.
    EXPECT_EQ(reference, 1.0);
}
