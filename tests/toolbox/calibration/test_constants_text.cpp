/*
 * Pins the text forms of the TOF constants classes and of the double vector used in their older
 * versions, together with validation, comparison, cloning and mode numbers. Writers are checked
 * against exact strings, readers against complete, older, cut and mistagged texts. The two layers
 * report trouble differently: the vector's stream reader sets the fail state or quietly skips a
 * foreign tag, while ReadText of the constants throws CQORSerializeException.
 */
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"
#include "toolbox/calibration/VectorDoubleText.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using namespace KORU::QOR;

namespace
{

CTOFCalibrationConstants SampleTOF()
{
    CTOFCalibrationConstants cc;
    // These values have so many digits that a writer using the default stream precision of 6 would
    // not read back equal.
    cc.delay = 12345.678901234567;
    cc.m_timebase = 0.5;
    cc.c0 = -0.123456789012345678;
    cc.c1 = 987654.32109876543;
    cc.c2 = 1.5e-7;
    cc.option = 2;
    return cc;
}

template <class T> std::string Text(const T& cc)
{
    std::ostringstream os;
    T::WriteText(os, cc);
    return os.str();
}

// Returns 0 when ReadText throws nothing; for a cut V1.0 text that happens although values are
// missing.
uint32_t ReadCode(const std::string& text, CTOFCalibrationConstants& cc)
{
    std::istringstream is(text);
    try
    {
        CTOFCalibrationConstants::ReadText(is, cc);
    }
    catch (const CQORSerializeException& e)
    {
        return e.GetCode();
    }
    return 0;
}

} // namespace

TEST(VectorDoubleText, WritesTagCountAndElements)
{
    std::ostringstream os;
    os << std::vector<double>{1.5, 2.5};
    EXPECT_EQ(os.str(), "V1.0VectorDouble 2 1.5 2.5 ");
    // The operator leaves its precision on the stream, so numbers the caller writes afterwards
    // come out with up to 16 digits instead of the default 6.
    EXPECT_EQ(os.precision(), 16);
    std::ostringstream empty;
    empty << std::vector<double>{};
    EXPECT_EQ(empty.str(), "V1.0VectorDouble 0 ");
}

TEST(VectorDoubleText, ReadsTheForm)
{
    struct Case
    {
        const char* text;
        std::vector<double> expected;
        bool failed;
    };
    // A reader that sized the vector from the count 2000000000 before reading would ask for 16 GB,
    // at 8 bytes a value. The expected result is a plain stream failure.
    const Case cases[] = {
        {"V1.0VectorDouble 0", {}, false},
        {"V1.0VectorDouble 2 1.5 2.5", {1.5, 2.5}, false},
        {"  V1.0VectorDouble\n3 1 2 3 rest", {1, 2, 3}, false},
        // Another tag: nothing read, vector unchanged, no error.
        {"V2.0VectorDouble 2 1 2", {9.0}, false},
        // A negative count fails the stream and leaves the vector alone.
        {"V1.0VectorDouble -1 5", {9.0}, true},
        // A count larger than the values given: the vector stays as it was.
        {"V1.0VectorDouble 2000000000 1 2", {9.0}, true},
        {"V1.0VectorDouble x", {9.0}, true},
    };
    for (const Case& c : cases)
    {
        std::istringstream is(c.text);
        // The 9.0 marks an untouched vector. A count of 0 is a successful reading and has to clear
        // it.
        std::vector<double> v{9.0};
        is >> v;
        EXPECT_EQ(v, c.expected) << c.text;
        EXPECT_EQ(is.fail(), c.failed) << c.text;
    }
}

TEST(VectorDoubleText, BufferParser)
{
    const char* text = "V1.0VectorDouble 2 1.5 2.5 tail";
    const char* end = nullptr;
    std::vector<double> v{7.0};
    EXPECT_TRUE(ParseVectorDouble(text, end, v));
    EXPECT_EQ(v, (std::vector<double>{1.5, 2.5}));
    // The end pointer stops right behind the last number and leaves the space to the caller.
    EXPECT_STREQ(end, " tail");

    // Unlike the stream operator, the parser reports a foreign tag as a failure. The case with the
    // X shows that the tag must match as a whole word. On refusal neither the vector nor the end
    // pointer may change.
    const char* refused[] = {"V1.0VectorDouble -3 1 2 3", "Other 2 1 2", "V1.0VectorDouble 2 1 x",
                             "V1.0VectorDoubleX 1 2", "V1.0VectorDouble"};
    for (const char* r : refused)
    {
        const char* e = nullptr;
        std::vector<double> untouched{7.0};
        EXPECT_FALSE(ParseVectorDouble(r, e, untouched)) << r;
        EXPECT_EQ(untouched, (std::vector<double>{7.0})) << r;
        EXPECT_EQ(e, nullptr) << r;
    }
    const char* e = nullptr;
    std::vector<double> zero{7.0};
    EXPECT_TRUE(ParseVectorDouble("V1.0VectorDouble 0", e, zero));
    EXPECT_TRUE(zero.empty());
}

TEST(TOFConstantsText, DefaultTextIsExact)
{
    // The order is delay, m_timebase, c0, c1, c2, option; the TOF2 form has seven numbers before
    // the option. The -1 is the default option.
    EXPECT_EQ(Text(CTOFCalibrationConstants()), "V3.0CTOFCalibrationConstants 0 0 0 0 0 -1 ");
    EXPECT_EQ(Text(CTOF2CalibrationConstants()), "V1.0CTOF2CalibrationConstants 0 0 0 0 0 0 0 -1 ");
}

TEST(TOFConstantsText, WrittenObjectReadsBackEqual)
{
    const CTOFCalibrationConstants cc = SampleTOF();
    std::istringstream is(Text(cc));
    CTOFCalibrationConstants back;
    CTOFCalibrationConstants::ReadText(is, back);
    // operator== tolerates small relative differences, hence the separate exact check of c0.
    EXPECT_EQ(back, cc);
    EXPECT_EQ(back.c0, cc.c0); // 18 digits reproduce the double exactly

    CTOF2CalibrationConstants cc2(cc);
    cc2.c3 = -2.5e-12;
    cc2.dm = 0.003;
    std::istringstream is2(Text(cc2));
    CTOF2CalibrationConstants back2;
    CTOF2CalibrationConstants::ReadText(is2, back2);
    EXPECT_EQ(back2, cc2);
}

TEST(TOFConstantsText, OlderVersionsAndTheirFailures)
{
    CTOFCalibrationConstants cc;
    // After the option, this V2.0 text carries a tail of one vector and four numbers: {9}, then 7
    // 8 1 3. The reader must consume all of it, or the following token would not be the word next.
    std::istringstream v2("V2.0CTOFCalibrationConstants 1 2 3 4 5 1 V1.0VectorDouble 1 9 7 8 1 3 next");
    CTOFCalibrationConstants::ReadText(v2, cc);
    EXPECT_EQ(cc.delay, 1.0);
    EXPECT_EQ(cc.c2, 5.0);
    EXPECT_EQ(cc.option, 1);
    std::string rest;
    v2 >> rest;
    EXPECT_EQ(rest, "next");

    // The V1.0 tail is four vectors and two numbers, here 0 and 7.
    std::istringstream v1("V1.0CTOFCalibrationConstants 1 2 3 4 5 0 V1.0VectorDouble 0 V1.0VectorDouble 1 2 "
                          "V1.0VectorDouble 0 V1.0VectorDouble 0 0 7 next");
    CTOFCalibrationConstants::ReadText(v1, cc);
    EXPECT_EQ(cc.option, 0);
    v1 >> rest;
    EXPECT_EQ(rest, "next");

    struct Case
    {
        const char* text;
        uint32_t code;
    };
    const Case cases[] = {
        {"V2.0CTOFCalibrationConstants 1 2 3 4 5", 1103},
        {"V3.0CTOFCalibrationConstants 1 2 3", 1103},
        {"V2.0CTOFCalibrationConstants 1 2 3 4 5 1 V1.0VectorDouble 0 1 2", 1103}, // no legacy tail
        {"V1.0CTOFCalibrationConstants 1 2 3 4 5", 0},                             // V1.0 never raises
        {"V4.0CTOFCalibrationConstants 1 2 3 4 5 1", 1103},
        {"", 1103},
    };
    for (const Case& c : cases)
    {
        CTOFCalibrationConstants target;
        EXPECT_EQ(ReadCode(c.text, target), c.code) << c.text;
    }
    // Fields read before the failure keep their new values.
    CTOFCalibrationConstants partial;
    // The reader stores into the target as it goes, so a caller that catches the exception holds a
    // mix: 7, 8 and 9 went to delay, m_timebase and c0, while c1 still has its default.
    ReadCode("V3.0CTOFCalibrationConstants 7 8 9", partial);
    EXPECT_EQ(partial.delay, 7.0);
    EXPECT_EQ(partial.c0, 9.0);
    EXPECT_EQ(partial.c1, 0.0);
}

TEST(TOFConstantsText, TOF2AcceptsOnlyItsVersion)
{
    for (const char* tag : {"V2.0CTOF2CalibrationConstants", "V1.1CTOF2CalibrationConstants"})
    {
        // Eight values follow, a complete set, so the version alone causes the refusal.
        std::istringstream is(std::string(tag) + " 1 2 3 4 5 6 7 1");
        CTOF2CalibrationConstants cc;
        try
        {
            CTOF2CalibrationConstants::ReadText(is, cc);
            ADD_FAILURE() << tag;
        }
        catch (const CQORSerializeException& e)
        {
            EXPECT_EQ(e.GetCode(), 1103u);
        }
    }
}

TEST(TOFConstantsValidation, Cases)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double timebase, c0, c1, c2;
        uint32_t tof, tof2;
    };
    // 1 means accepted and 109 refused. With c1 = 1000, a c2 of -1000 still passes and 1001 does
    // not. NaN or infinity in m_timebase or c1 is refused by both classes.
    const Case cases[] = {
        {1.0, 0.0, 1000.0, 0.0, 1, 1},     {0.0, 0.0, 1000.0, 0.0, 109, 109},
        {1.0, 0.0, 0.0, 0.0, 109, 109},    {1.0, 2000.0, 1000.0, 0.0, 109, 1}, // c0 is not tested by TOF2
        {1.0, 0.0, 1000.0, -1000.0, 1, 1}, {1.0, 0.0, 1000.0, 1001.0, 109, 109},
        {nan, 0.0, 1000.0, 0.0, 109, 109}, {1.0, nan, 1000.0, 0.0, 109, 1},
        {1.0, 0.0, nan, 0.0, 109, 109},    {1.0, 0.0, 1000.0, nan, 109, 109},
        {1.0, 0.0, inf, 0.0, 109, 109},    {inf, 0.0, 1000.0, 0.0, 109, 109},
        {1.0, -inf, 1000.0, 0.0, 109, 1},
    };
    for (const Case& c : cases)
    {
        CTOFCalibrationConstants cc;
        cc.m_timebase = c.timebase;
        cc.c0 = c.c0;
        cc.c1 = c.c1;
        cc.c2 = c.c2;
        EXPECT_EQ(cc.CheckConstants(), c.tof) << c.timebase << " " << c.c0 << " " << c.c1 << " " << c.c2;
        EXPECT_EQ(CTOF2CalibrationConstants(cc).CheckConstants(), c.tof2);
    }
    EXPECT_EQ(CTOFCalibrationConstants().CheckConstants(), 109u);
    EXPECT_EQ(CCalibrationConstants().CheckConstants(), 109u);
}

TEST(TOFConstantsCompare, ToleranceScalesWithTheLeftOperand)
{
    CTOFCalibrationConstants a = SampleTOF();
    CTOFCalibrationConstants b = a;
    EXPECT_TRUE(a == b);
    // The relative limit lies between 1e-15 and 1e-13: for c1 near 987654 a change of about 1e-9
    // is accepted and one of about 1e-7 is not.
    b.c1 *= 1.0 + 1e-15;
    EXPECT_TRUE(a == b);
    b.c1 = a.c1 * (1.0 + 1e-13);
    EXPECT_TRUE(a != b);
    b = a;
    b.option = 1;
    EXPECT_TRUE(a != b);
    // Two NaN fields count as equal, although NaN == NaN is false for plain doubles.
    a.c2 = b.c2 = std::nan("");
    b.option = a.option;
    EXPECT_TRUE(a == b);
    // A left value of 0 scales the tolerance to 0, so even 1e-300 is a difference.
    CTOFCalibrationConstants zero;
    CTOFCalibrationConstants tiny;
    tiny.c0 = 1e-300;
    EXPECT_TRUE(zero != tiny);
}

TEST(TOFConstants, CloneAndModes)
{
    const CTOFCalibrationConstants cc = SampleTOF();
    const auto clone = cc.Clone();
    ASSERT_TRUE(dynamic_cast<CTOFCalibrationConstants*>(clone.get()));
    EXPECT_EQ(*dynamic_cast<CTOFCalibrationConstants*>(clone.get()), cc);
    EXPECT_EQ(cc.GetCalibrationMode(), 1u);
    EXPECT_EQ(CTOF2CalibrationConstants().GetCalibrationMode(), 12u);
    EXPECT_EQ(CTOFTemperatureCompensatedCalibrationConstants().GetCalibrationMode(), 9u);
    EXPECT_EQ(CTOF2TemperatureCompensatedCalibrationConstants().GetCalibrationMode(), 13u);
    EXPECT_EQ(CCalibrationConstants().GetCalibrationMode(), 5u);
    EXPECT_EQ(CCalibrationConstants().option, -1);

    CTOF2CalibrationConstants two;
    two.c3 = 4.0;
    two.dm = 5.0;
    // Assigning TOF constants resets c3 and dm, which the source lacks, so old TOF2 values do not
    // linger beside the new ones.
    two = cc;
    EXPECT_EQ(two.c3, 0.0);
    EXPECT_EQ(two.dm, 0.0);
    EXPECT_EQ(two.c1, cc.c1);
    EXPECT_EQ(two.option, cc.option);
}
