/*
 * Checks two classes of calibration constants against hand-computed numbers: how their setters
 * derive the effective coefficients, which field values validation rejects, and how the text form
 * is written and read back. The setters recompute the effective coefficients from the settings,
 * whereas several tests assign fields directly, which skips that step and lets a single bad value
 * reach CheckConstants. That method answers 1 for usable constants and 109 for the rejected ones
 * here. The text helpers are templates, so both classes take the same path from object to string
 * and back.
 */
#include "toolbox/calibration/KITECalibrationConstants.h"
#include "toolbox/calibration/PSDCalibrationConstants.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace KORU::QOR;

namespace
{

// Baseline that passes validation, so a test that spoils one field, such as a delay of -1, knows
// the cause of the resulting 109.
CTOFCalibrationConstants ValidTOF()
{
    CTOFCalibrationConstants tof;
    tof.delay = 100.0;
    tof.m_timebase = 0.5;
    tof.c0 = 0.1;
    tof.c1 = 1000.0 / 3.0;
    tof.c2 = 1e-5;
    tof.option = 2;
    return tof;
}

template <class T> std::string Text(const T& cc)
{
    std::ostringstream os;
    T::WriteText(os, cc);
    return os.str();
}

// Gives 0 when the text was read and the exception's code when it was refused. An exception of
// another type is not caught and fails the test.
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

// Reads without a catch, so a text that its own class cannot parse fails the test by exception.
template <class T> T RoundTrip(const T& cc)
{
    T back;
    std::istringstream is(Text(cc));
    T::ReadText(is, back);
    return back;
}

void ExpectVector(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // A size mismatch leaves this helper at once, which keeps the loop from indexing past the end
    // of expected. The calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(actual[i], expected[i]) << "entry " << i;
    }
}

// Effective coefficients come out as 16, 8, 4. All are positive, so the function rises and
// CheckConstants gives 1 until a test changes something.
CKITECalibrationConstants RisingKite()
{
    CKITECalibrationConstants kite;
    kite.SetAll({1.0, 1.0, 1.0}, 1000.0, 100.0, 2000.0, ValidTOF(), 16000.0, 3.5, 7, 9);
    return kite;
}

} // namespace

TEST(PSDConstants, DefaultsAndMode)
{
    CPSDCalibrationConstants psd;
    EXPECT_EQ(psd.option, 0);
    EXPECT_EQ(psd.GetCalibrationMode(), 6u);
    EXPECT_EQ(psd.GetPSDType(), 0);
    EXPECT_EQ(psd.CheckConstants(), 109u);
    EXPECT_EQ(CKITECalibrationConstants().option, 0);
    EXPECT_EQ(CKITECalibrationConstants().GetCalibrationMode(), 7u);
}

TEST(PSDConstants, TypeOneScalesTheCoefficients)
{
    CPSDCalibrationConstants psd;
    psd.SetType1(ValidTOF(), {1, 1, 1}, 1.0, 2.0, 4.0, 3, 9);
    // The scale 2 times the last setting 4 gives 8, and each further coefficient is divided by
    // sqrt(4) = 2, hence 8, 4, 2.
    ExpectVector(psd.effectiveCoefficients, {8, 4, 2});
    EXPECT_EQ(psd.GetPSDType(), 1);
    EXPECT_EQ(psd.CheckConstants(), 1u);

    // c = 0: the effective coefficients keep their content, the rest is stored.
    psd.SetType1(ValidTOF(), {5, 5}, 1.0, 3.0, 0.0, 1, 2);
    ExpectVector(psd.effectiveCoefficients, {8, 4, 2});
    EXPECT_EQ(psd.scaleSetting, 3.0);
    EXPECT_EQ(psd.coefficients1, (std::vector<double>{5, 5}));
    // The coefficients left over from the first call do not make the set valid: the stored zero
    // setting is enough for 109.
    EXPECT_EQ(psd.CheckConstants(), 109u);

    CTOFCalibrationConstants tof;
    std::vector<double> w;
    double a = 0, b = 0, c = 0;
    int32_t start = 0, end = 0;
    psd.GetType1Parameters(tof, w, a, b, c, start, end);
    EXPECT_EQ(tof, ValidTOF());
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 2);
}

TEST(PSDConstants, TypeTwoCorrectsTheScaleAndRefusesUnusableSettings)
{
    CPSDCalibrationConstants psd;
    psd.SetType2(ValidTOF(), {1, 1}, {1, 1}, 3.0, 3.0, 2.0, 2.0, 0, 10);
    // With equal settings 3 and 3 the second polynomial adds nothing and the scale stays 3.
    ExpectVector(psd.effectiveCoefficients, {3.0, 3.0});

    psd.SetType2(ValidTOF(), {1}, {1, 1}, 3.0, 4.0, 2.0, 2.0, 0, 10);
    // Settings 3 and 4 differ, so the second polynomial 1 + x counts: at x = sqrt(1000 * 4), about
    // 63.25, a thousandth of it adds about 0.064 to the scale 4.
    ExpectVector(psd.effectiveCoefficients, {4.0 + 0.001 * (1.0 + std::sqrt(4000.0))});

    // Unlike type 1, which stores the rest when its last setting is zero, type 2 drops the whole
    // call. The arguments below differ from the stored ones in every position, so a partial store
    // would show in the comparison.
    const CPSDCalibrationConstants before = psd;
    psd.SetType2(CTOFCalibrationConstants(), {9, 9}, {}, 1.0, 1.0, 1.0, 0.0, 5, 6);
    EXPECT_EQ(psd, before);
    psd.SetType2(CTOFCalibrationConstants(), {9, 9}, {}, 1.0, 1.0, std::nan(""), 1.0, 5, 6);
    EXPECT_EQ(psd, before);
}

TEST(PSDConstants, TypeThreeAndTheSettersThatFollowTheType)
{
    CPSDCalibrationConstants psd;
    psd.SetType3(ValidTOF(), 2.0, 6.0, 1.0, 0, 4);
    // Type 3 has only the coefficient of index 2, here 6 / 2 = 3.
    ExpectVector(psd.effectiveCoefficients, {0, 0, 3});
    EXPECT_EQ(psd.CheckConstants(), 1u);
    const CPSDCalibrationConstants before = psd;
    psd.SetScaleSetting(100.0);
    psd.SetCurrentSetting(100.0);
    // Neither setting takes part in type 3, so both setters must leave the object as it was,
    // stored fields included.
    EXPECT_EQ(psd, before);

    CPSDCalibrationConstants one;
    one.SetType1(ValidTOF(), {1, 1, 1}, 1.0, 2.0, 4.0, 0, 1);
    one.SetScaleSetting(4.0);
    // Only the scale went from 2 to 4, so all coefficients double.
    ExpectVector(one.effectiveCoefficients, {16, 8, 4});
    one.SetCurrentSetting(1.0);
    // With the current setting at 1 the factor between neighbours is sqrt(1) = 1, and each
    // coefficient equals the scale 4.
    ExpectVector(one.effectiveCoefficients, {4, 4, 4});
    one.SetType1Coefficients({2.0, 2.0});
    ExpectVector(one.effectiveCoefficients, {8, 8});

    CPSDCalibrationConstants two;
    two.SetType2(ValidTOF(), {1, 1}, {}, 2.0, 2.0, 1.0, 1.0, 0, 1);
    two.SetType2Coefficients({1, 1}, {}, 4.0);
    // The new setting 4 against the current 1 gives 2 * 1/4 = 0.5, and the next coefficient gains
    // sqrt(4) = 2.
    ExpectVector(two.effectiveCoefficients, {0.5, 1.0});
    EXPECT_EQ(two.CheckConstants(), 1u);
}

TEST(PSDConstants, ValidationSteps)
{
    struct Case
    {
        const char* name;
        void (*change)(CPSDCalibrationConstants&);
    };
    // The lambdas write the fields directly. A setter could refuse the value or recompute the
    // coefficients, and the check itself would not be tested.
    const Case cases[] = {
        {"range reversed", [](CPSDCalibrationConstants& p) { p.rangeStart = 10.0, p.rangeEnd = 5.0; }},
        {"negative delay", [](CPSDCalibrationConstants& p) { p.tofConstants.delay = -1.0; }},
        {"zero timebase", [](CPSDCalibrationConstants& p) { p.tofConstants.m_timebase = 0.0; }},
        {"one coefficient", [](CPSDCalibrationConstants& p) { p.effectiveCoefficients = {1.0}; }},
        {"no type", [](CPSDCalibrationConstants& p) { p.psdType = 0; }},
        {"zero reference", [](CPSDCalibrationConstants& p) { p.referenceSetting = 0.0; }},
        {"zero scale", [](CPSDCalibrationConstants& p) { p.scaleSetting = 0.0; }},
        {"type 2 zero d", [](CPSDCalibrationConstants& p) { p.psdType = 2, p.referenceSetting2 = 0.0; }},
    };
    for (const auto& c : cases)
    {
        CPSDCalibrationConstants psd;
        psd.SetType1(ValidTOF(), {1, 1, 1}, 1.0, 2.0, 4.0, 3, 9);
        ASSERT_EQ(psd.CheckConstants(), 1u);
        c.change(psd);
        EXPECT_EQ(psd.CheckConstants(), 109u) << c.name;
    }
}

TEST(PSDConstants, RangeIsHandedOutRoundedHalfAwayFromZero)
{
    CPSDCalibrationConstants psd;
    // The range is held as doubles and becomes int32_t only in the getters, so fractions and huge
    // values can be stored.
    psd.rangeStart = -2.5;
    psd.rangeEnd = 1e300; // a text can carry any number; it is clamped
    CTOFCalibrationConstants tof;
    std::vector<double> w, u;
    double a, b, c, d;
    int32_t start = 0, end = 0;
    psd.GetType2Parameters(tof, w, u, a, b, c, d, start, end);
    EXPECT_EQ(start, -3);
    EXPECT_EQ(end, 2147483647);
}

TEST(PSDConstants, TextRoundTripAndVersions)
{
    CPSDCalibrationConstants psd;
    psd.SetType2(ValidTOF(), {1.0 / 3.0, 2.0}, {0.5}, 1.0, 2.0, 3.0, 4.0, -7, 11);
    // Type 2 does not use this vector. Filling it shows that the text carries the vectors of the
    // other types too.
    psd.coefficients1 = {1.5};
    psd.option = 3;
    const std::string text = Text(psd);
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(text.rfind("V3.0CPSDCalibrationConstants V3.0CTOFCalibrationConstants ", 0), 0u) << text;
    // two blanks after each vector form
    EXPECT_NE(text.find("V1.0VectorDouble 1 1.5  V1.0VectorDouble 2 "), std::string::npos) << text;
    EXPECT_EQ(RoundTrip(psd), psd);

    const std::string tof = "V3.0CTOFCalibrationConstants 1 2 3 4 5 6 ";
    // The part shared by the three known versions. They differ in what follows: version 3 has the
    // option directly, version 2 the option and more data, version 1 four vectors before the
    // option.
    const std::string body = tof + "1 1 2 3 4 5 6 V1.0VectorDouble 2 1 2 V1.0VectorDouble 0 "
                                   "V1.0VectorDouble 0 V1.0VectorDouble 0 ";
    const std::string vec = "V1.0VectorDouble 1 9 ";
    CPSDCalibrationConstants v2;
    EXPECT_EQ(ReadCode("V2.0CPSDCalibrationConstants " + body + "8 " + vec + "1 2 0 7 ", v2), 0u);
    EXPECT_EQ(v2.option, 8);
    EXPECT_EQ(v2.rangeEnd, 6.0);
    CPSDCalibrationConstants v1;
    EXPECT_EQ(ReadCode("V1.0CPSDCalibrationConstants " + body + vec + vec + vec + vec + "5 0 7 ", v1), 0u);
    EXPECT_EQ(v1.option, 5);
    // Three of the four vectors are absent, and a text that ends early gives the same code as an
    // unknown version.
    EXPECT_EQ(ReadCode("V1.0CPSDCalibrationConstants " + body + vec, v1), 1103u);
    EXPECT_EQ(ReadCode("V3.0CPSDCalibrationConstants " + body, v1), 1103u);
    EXPECT_EQ(ReadCode("V4.0CPSDCalibrationConstants " + body + "1 ", v1), 1103u);
}

TEST(KITEConstants, EffectiveCoefficientsMoveToTheParentMass)
{
    CKITECalibrationConstants kite;
    kite.SetCalibration({1.0, 1.0, 1.0}, 1000.0, 100.0, 2000.0);
    // The effective coefficients need both halves, calibration and TOF constants, so the first
    // setter alone leaves them empty.
    EXPECT_TRUE(kite.effectiveCoefficients.empty());
    kite.SetTOFConstants(ValidTOF(), 16000.0, 3.5);
    // The masses 16000 and 1000 have the ratio 16, and each higher power is halved: 16, 8, 4.
    ExpectVector(kite.effectiveCoefficients, {16, 8, 4});
    EXPECT_EQ(kite.order, 2u);
    EXPECT_TRUE(kite.tofFlag);
    EXPECT_EQ(kite.tKiteAdjusted, 3.5);
    EXPECT_EQ(kite.CheckConstants(), 1u);

    CKITECalibrationConstants withOptions = RisingKite();
    // SetAll received explicit options 7 and 9, which clears the flag that SetTOFConstants without
    // options sets.
    EXPECT_FALSE(withOptions.tofFlag);
    CTOFCalibrationConstants tof;
    double parent = 0, t = 0;
    int32_t o1 = 0, o2 = 0;
    bool flag = true;
    withOptions.GetTOFConstants(tof, parent, t, o1, o2, flag);
    EXPECT_EQ(o1, 7);
    EXPECT_EQ(o2, 9);
    EXPECT_FALSE(flag);
    withOptions.SetTKiteAdjusted(1.25);
    EXPECT_EQ(withOptions.GetTKiteAdjusted(), 1.25);
    // Adjusting changes only the adjusted value, and the original 3.5 remains available.
    EXPECT_EQ(withOptions.tKite, 3.5);
}

TEST(KITEConstants, ValidationRequiresARisingFunction)
{
    struct Case
    {
        const char* name;
        void (*change)(CKITECalibrationConstants&);
        uint32_t status;
    };
    const Case cases[] = {
        {"rising", [](CKITECalibrationConstants&) {}, 1},
        {"flat range", [](CKITECalibrationConstants& k) { k.rangeHigh = k.rangeLow; }, 109},
        {"falling part",
         [](CKITECalibrationConstants& k) {
             // 10 sqrt(x) - x has its maximum at x = 25 and falls beyond it.
             k.effectiveCoefficients = {0.0, 10.0, -1.0};
         },
         109},
        {"calibration not set", [](CKITECalibrationConstants& k) { k.calibrationSet = 0; }, 109},
        {"tof not set", [](CKITECalibrationConstants& k) { k.tofSet = 0; }, 109},
        {"order zero", [](CKITECalibrationConstants& k) { k.order = 0; }, 109},
        {"zero parent mass", [](CKITECalibrationConstants& k) { k.parentMass = 0.0; }, 109},
        {"negative delay", [](CKITECalibrationConstants& k) { k.tofConstants.delay = -1.0; }, 109},
        // x - sqrt(x) falls below x = 0.25, the first steps of [0, 1]
        {"falling near the start of the range",
         [](CKITECalibrationConstants& k)
         {
             k.rangeLow = 0.0;
             k.rangeHigh = 1.0;
             k.effectiveCoefficients = {0.0, -1.0, 1.0};
         },
         109},
    };
    for (const auto& c : cases)
    {
        CKITECalibrationConstants kite = RisingKite();
        c.change(kite);
        EXPECT_EQ(kite.CheckConstants(), c.status) << c.name;
    }
}

TEST(KITEConstants, TextRoundTripAndVersions)
{
    CKITECalibrationConstants kite = RisingKite();
    kite.option = 4;
    const std::string text = Text(kite);
    EXPECT_EQ(text.rfind("V3.0CKITECalibrationConstants V3.0CTOFCalibrationConstants ", 0), 0u) << text;
    // The two ones after the vectors are the set marks of calibration and TOF constants, followed
    // by the option 4.
    EXPECT_NE(text.find("V1.0VectorDouble 3 1 1 1  V1.0VectorDouble 3 16 8 4  1 1 4 "), std::string::npos)
        << text;
    EXPECT_EQ(RoundTrip(kite), kite);

    const std::string head = "V3.0CTOFCalibrationConstants 1 2 3 4 5 6 2 11 12 ";
    const std::string tail = "1 2 3 4 5 6 V1.0VectorDouble 1 1 V1.0VectorDouble 1 2 1 1 ";
    const std::string vec = "V1.0VectorDouble 1 9 ";
    CKITECalibrationConstants v2;
    // Version 2.0 has no flag in its text. Starting from true shows that reading leaves the member
    // alone, whereas 2.1 supplies it between head and tail.
    v2.tofFlag = true;
    EXPECT_EQ(ReadCode("V2.0CKITECalibrationConstants " + head + tail + "5 6 " + vec + "1 2 1 3 ", v2), 0u);
    EXPECT_TRUE(v2.tofFlag);
    EXPECT_EQ(v2.option, 6);
    EXPECT_EQ(v2.tofOption2, 12);
    EXPECT_EQ(v2.parentMass, 6.0);

    CKITECalibrationConstants v21;
    EXPECT_EQ(
        ReadCode("V2.1CKITECalibrationConstants " + head + "1 " + tail + "5 6 " + vec + "1 2 1 3 ", v21), 0u);
    EXPECT_TRUE(v21.tofFlag);
    EXPECT_EQ(v21.option, 6);

    CKITECalibrationConstants v1;
    // In version 1.0 the option comes after four vectors, so 8 is expected and not the 5 before
    // them.
    EXPECT_EQ(
        ReadCode("V1.0CKITECalibrationConstants " + head + tail + "5 " + vec + vec + vec + vec + "8 0 3 ",
                 v1),
        0u);
    EXPECT_EQ(v1.option, 8);
    EXPECT_EQ(ReadCode("V1.0CKITECalibrationConstants " + head + tail + "5 " + vec, v1), 1103u);
    EXPECT_EQ(ReadCode("V3.0CKITECalibrationConstants " + head + "1 1 2 3", v1), 1103u);
    EXPECT_EQ(ReadCode("V2.2CKITECalibrationConstants " + head, v1), 1103u);
}
