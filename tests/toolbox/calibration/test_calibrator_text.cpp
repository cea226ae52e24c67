/*
 * Checks the text form of CCalibrator in both directions: what the stream operator and Serialize
 * write, and how texts of several versions are read back. Helpers turn a facade or its constants
 * into text and a reading into an error code, so tests can splice a header, an HPC record and
 * constants into one string. A failed reading is judged twice, by the code of the exception and by
 * the status left in the facade.
 */
#include "CalibratorTestSupport.h"

#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace KORU::QOR;
using namespace CalibratorTest;

namespace
{

std::string Text(CCalibrator& f)
{
    std::ostringstream os;
    os << f;
    return os.str();
}

// Returns 0 when nothing was thrown, which is weaker than a successful reading: a header with an
// unknown tag does not throw either. Exceptions of other types pass through and fail the test.
uint32_t ReadCode(const std::string& text, CCalibrator& f)
{
    std::istringstream is(text);
    try
    {
        is >> f;
    }
    catch (const CQORSerializeException& e)
    {
        return e.GetCode();
    }
    return 0;
}

// The record of a facade without HPC data. It starts and ends with a space, so it fits between a
// header and constants without further separators.
const char* const kDefaultHPC =
    " V1.0CHPCData  Order 0 vCoeff V1.0VectorDouble 0  c2 0 c0 0 minMass 0 maxMass 0 bUse 0 endCHPCData ";

std::string TOFText(const CTOFCalibrationConstants& cc)
{
    std::ostringstream os;
    CTOFCalibrationConstants::WriteText(os, cc);
    return os.str();
}

} // namespace

TEST(FacadeText, WriterProducesVersion3)
{
    CTOFCalibrationConstants cc = TOFConstants(0.125);
    cc.c0 = 0.5;
    cc.c1 = 1100000.0;
    CCalibrator f(cc);
    f.SaveCalibConstants();
    f.SetIndexOffset(-3);
    f.SetIndexBounds(5, 700);
    // The header holds mode 1, status 1, offset -3, a flag 1 for bounds that were set, and the
    // bounds 5 and 700. Current and saved constants are equal because nothing changed them after
    // SaveCalibConstants. Of the two spaces at the end, one belongs to the constants and one to
    // the facade.
    const std::string expected = std::string("V3.0CCalibrator 1 1 -3 1 5 700 ") + kDefaultHPC +
                                 "V3.0CTOFCalibrationConstants 1000 0.5 0.5 1100000 0.125 2 " +
                                 "V3.0CTOFCalibrationConstants 1000 0.5 0.5 1100000 0.125 2  ";
    EXPECT_EQ(Text(f), expected);
    std::string serialized;
    f.Serialize(serialized);
    EXPECT_EQ(serialized, expected);
}

TEST(FacadeText, Version3RoundTrip)
{
    CCalibrator f = CalibratedFacade(1e-3);
    f.SaveCalibConstants();
    // Changing the main constants after the save makes current and saved differ, so a reader that
    // swapped or duplicated them would fail.
    f.SetMainCalibConstants(0.7, 1.2e6, -2e-4);
    f.SetIndexOffset(4);
    f.SetIndexBounds(-1, 900);
    f.SetHPCData(CHPCData({0.01, 1e-5}, 0.5, 0.25, 100.0, 3000.0, true));
    const std::string text = Text(f);
    CCalibrator back(5u);
    std::istringstream is(text);
    is >> back;
    EXPECT_TRUE(back == f);
    EXPECT_EQ(back.GetIndexOffset(), 4);
    CTOFCalibrationConstants saved, expectedSaved;
    back.GetSavedCalibConstants(saved);
    f.GetSavedCalibConstants(expectedSaved);
    EXPECT_EQ(saved, expectedSaved);
    EXPECT_TRUE(back.HPC_IsSet());
    EXPECT_EQ(Text(back), text);
}

TEST(FacadeText, Version1Text)
{
    const CTOFCalibrationConstants current = TOFConstants(1e-4);
    const CTOFCalibrationConstants saved = TOFConstants(2e-4);
    CCalibrator f = CalibratedFacade();
    f.SetIndexBounds(3, 30);
    f.SetIndexOffset(2);
    // A V1.0 header has just mode and status, with no offset, bounds or HPC record. The offset 2
    // therefore falls back to 0, while the upper bound 30 set before survives the reading.
    std::istringstream is("V1.0CCalibrator 1 1 " + TOFText(current) + TOFText(saved) + " next");
    is >> f;
    EXPECT_EQ(f.GetCalibrationMode(), 1u);
    EXPECT_EQ(f.GetCalibrationError(), 1u);
    EXPECT_EQ(f.GetIndexOffset(), 0); // a new implementation
    EXPECT_FALSE(f.HPC_IsSet());
    int32_t lo = 0, hi = 0;
    EXPECT_TRUE(f.GetIndexBounds(lo, hi));
    EXPECT_EQ(hi, 30);
    CTOFCalibrationConstants c, s;
    f.GetCalibConstants(c);
    f.GetSavedCalibConstants(s);
    EXPECT_EQ(c, current);
    EXPECT_EQ(s, saved);
    std::string rest;
    is >> rest;
    EXPECT_EQ(rest, "next");
}

TEST(FacadeText, Version4EndTag)
{
    CCalibrator f = CalibratedFacade();
    const std::string v3 = Text(f);
    const std::string v4 = "V4.0" + v3.substr(4);
    CCalibrator back(5u);
    EXPECT_EQ(ReadCode(v4 + " V4.0CCalibEnd", back), 0u);
    EXPECT_TRUE(back == f);
    // The closing tag must carry the version of the header. The constants before it are intact,
    // yet the status becomes 101; in mode 5, which has no constants, a missing tag gives 100.
    EXPECT_EQ(ReadCode(v4 + " V3.0CCalibEnd", back), 1102u);
    EXPECT_EQ(back.GetCalibrationError(), 101u);
    CCalibrator none(5u);
    EXPECT_EQ(ReadCode(std::string("V4.0CCalibrator 5 1 0 0 0 0") + kDefaultHPC, none), 1102u);
    EXPECT_EQ(none.GetCalibrationError(), 100u);
}

TEST(FacadeText, ModeFiveIsHeaderOnly)
{
    CCalibrator f(5u);
    const std::string text = Text(f);
    EXPECT_EQ(text, std::string("V3.0CCalibrator 5 100 0 0 -2147483648 2147483647 ") + kDefaultHPC + " ");
    CCalibrator back = CalibratedFacade();
    EXPECT_EQ(ReadCode(text, back), 0u);
    EXPECT_EQ(back.GetCalibrationMode(), 5u);
    EXPECT_FALSE(back.IsCalibrated());
}

TEST(FacadeText, ModeEightReadsAsModeNine)
{
    std::ostringstream os;
    CTOFTemperatureCompensatedCalibrationConstants::WriteText(
        os, CTOFTemperatureCompensatedCalibrationConstants());
    const std::string constants = os.str();
    CCalibrator f(1u);
    EXPECT_EQ(ReadCode(std::string("V3.0CCalibrator 8 1 0 0 0 0") + kDefaultHPC + constants + constants, f),
              0u);
    EXPECT_EQ(f.GetCalibrationMode(), 9u);
}

TEST(FacadeText, StatusTokenIsMapped)
{
    // The HPC record that follows is damaged, so the reading stops with the
    // status as the header gave it.
    struct Case
    {
        const char* status;
        uint32_t mapped;
    };
    // 1, 100 and 105 are kept; 42, 110 and -3 become 0 instead of raising an error of their own.
    const Case cases[] = {{"42", 0}, {"105", 105}, {"1", 1}, {"-3", 0}, {"110", 0}, {"100", 100}};
    for (const Case& c : cases)
    {
        CCalibrator f = CalibratedFacade();
        EXPECT_EQ(ReadCode(std::string("V3.0CCalibrator 1 ") + c.status + " 0 0 0 0 damaged", f), 1101u);
        EXPECT_EQ(f.GetCalibrationError(), c.mapped) << c.status;
    }
    // With its constants, the validation replaces the mapped status.
    const std::string tail =
        " 0 0 0 0" + std::string(kDefaultHPC) + TOFText(TOFConstants()) + TOFText(TOFConstants());
    CCalibrator f = CalibratedFacade();
    EXPECT_EQ(ReadCode("V3.0CCalibrator 1 42" + tail, f), 0u);
    EXPECT_EQ(f.GetCalibrationError(), 1u);
}

TEST(FacadeText, IncompleteHeaderGives1102)
{
    struct Case
    {
        const char* text;
        uint32_t status;
    };
    // The code is 1102 in all four cases, and the status depends on the mode: 100 where the header
    // gave mode 5, otherwise 101.
    const Case cases[] = {
        {"V3.0CCalibrator 1", 101},
        {"V3.0CCalibrator x", 101},
        {"V2.0CCalibrator 1 1 0 1 5", 101},
        {"V2.0CCalibrator 5 1 0 1 5", 100},
    };
    for (const Case& c : cases)
    {
        CCalibrator f = CalibratedFacade();
        EXPECT_EQ(ReadCode(c.text, f), 1102u) << c.text;
        EXPECT_EQ(f.GetCalibrationError(), c.status) << c.text;
    }
    // The mode could not be read: it stays as it was.
    CCalibrator g = CalibratedFacade();
    ReadCode("V3.0CCalibrator x", g);
    EXPECT_EQ(g.GetCalibrationMode(), 1u);
}

TEST(FacadeText, ErrorsInsideEmbeddedTexts)
{
    // 1101 stands for damage in the HPC record and 1103 for damage in the constants, so the code
    // tells how far the reading came.
    CCalibrator f = CalibratedFacade();
    EXPECT_EQ(ReadCode("V3.0CCalibrator 1 1 0 0 0 0 V1.0CHPCDatum", f), 1101u);
    EXPECT_EQ(
        ReadCode(std::string("V3.0CCalibrator 1 1 0 0 0 0") + kDefaultHPC + "V3.0CTOFCalibrationConstants 1",
                 f),
        1103u);
    // Constants of a calibrator kind whose class is not available here.
    EXPECT_EQ(
        ReadCode(std::string("V3.0CCalibrator 3 1 0 0 0 0") + kDefaultHPC + "V1.0CICRCalibrationConstants",
                 f),
        1103u);
}

TEST(FacadeText, UnknownTagLeavesTheFacadeUntouched)
{
    CCalibrator f = CalibratedFacade();
    const CCalibrator before = f;
    std::istringstream is("V5.0CCalibrator 1 1 0");
    is >> f;
    EXPECT_TRUE(f == before);
    // Extraction takes the tag and stops with the stream still good, so the next number is the 1
    // that followed the tag. A caller cannot notice the refusal from the stream state.
    EXPECT_FALSE(is.fail());
    int next = 0;
    is >> next;
    EXPECT_EQ(next, 1);
}

TEST(FacadeText, StatusThatHidesTheConstants)
{
    CCalibrator f = CalibratedFacade();
    // Status 107 makes the writer stop after the HPC record, although the mode is still 1.
    f.SetStatus(107);
    EXPECT_EQ(Text(f),
              std::string("V3.0CCalibrator 1 107 0 0 -2147483648 2147483647 ") +
                  " V1.0CHPCData  Order 0 vCoeff V1.0VectorDouble 0  c2 0 c0 0 minMass 0 maxMass 0 bUse 0 "
                  "endCHPCData  ");
}
