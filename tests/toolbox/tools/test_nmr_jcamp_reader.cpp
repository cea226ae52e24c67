// The NMR JCAMP-DX reader: header keys, the ordinates of the data lines in
// the order of the shifts, and the headers and files it refuses.
#include "tests/toolbox/tools/ToolsTestSupport.h"

#include "toolbox/tools/NmrJcampReader.h"

namespace KORU::TEST::TOOLS
{
namespace
{

namespace TOOLS = KORU::QOR::UNSUPPORTED;
using KORU::QOR::CCalibrator;
using Column = std::vector<double>;

// A shift is the abscissa divided by the observe frequency: the first point lies at 4000 / 400 =
// 10, and each further one 1 / 400 = 0.0025 lower. The XYDATA key has to stay last because the
// lines after it are read as data.
std::string Header(const std::string& points, const std::string& more = "")
{
    return "##TITLE= test\n##.OBSERVE FREQUENCY= 400\n##FIRSTX= 4000\n##DELTAX= -1\n##XFACTOR= "
           "1\n##NPOINTS= " +
           points + "\n" + more + "##XYDATA= (X++(Y..Y))\n";
}

TEST(NmrJcampReader, IntensityAndShiftOfOneIndexDescribeOnePoint)
{
    const CScratchDir dir("jcamp");
    const std::string path = dir.Write("spectrum.dx", Header("4") + "4000 10 20 30 40\n##END=\n");
    Column shifts;
    Column intensities;
    std::unique_ptr<CCalibrator> calibrator;
    ASSERT_EQ(TOOLS::ReadNmrJcamp(path.c_str(), shifts, intensities, calibrator), 1);
    ASSERT_EQ(shifts.size(), 4u);
    // Shifts rise with the index although the file runs downwards: index 0 is the file's last
    // point, 3997 / 400 = 9.9925.
    const Column expected = {9.9925, 9.995, 9.9975, 10.0};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(shifts[i], expected[i], 1e-12) << i;
    }
    // The first ordinate belongs to FIRSTX, the shift of the last index.
    EXPECT_EQ(intensities, (Column{40, 30, 20, 10}));
    ASSERT_NE(calibrator, nullptr);
    EXPECT_EQ(calibrator->GetCalibrationMode(), 4u);
    // The facade is compared at both ends, since a linear one that ran in the file's direction
    // would swap 10.0 and 9.9925.
    EXPECT_NEAR(calibrator->IndexToMass(3u), 10.0, 1e-12);
    EXPECT_NEAR(calibrator->IndexToMass(0u), 9.9925, 1e-12);
}

TEST(NmrJcampReader, EveryOrdinateAfterALinesAbscissaIsReadUntilAllAreStored)
{
    struct Case
    {
        const char* name;
        std::string text;
        Column intensities;
    };
    // The first number of each line is the abscissa and is dropped, so "1 5 6" gives two
    // ordinates. Storing runs from the last index down: ten points out of three lines of four
    // ignore 11 and 12, and an END line after four of eight leaves the zeros at the low indices,
    // still with status 1. Headers without FIRSTX, DELTAX or XFACTOR load too, with the ordinates
    // unscaled. In the last case the E of 1E2 must be taken as an exponent, although the same
    // letter is a SQZ digit in compressed data.
    const std::vector<Case> cases = {
        {"the last ordinates of a count that is no multiple of four",
         Header("10") + "4000 1 2 3 4\n3996 5 6 7 8\n3992 9 10 11 12\n",
         {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"fewer points than one line holds", Header("3") + "4000 1 2 3 4\n", {3, 2, 1}},
        {"lines of any length", Header("6") + "4000 1 2 3 4 5 6\n", {6, 5, 4, 3, 2, 1}},
        {"an end line before all ordinates",
         Header("8") + "4000 1 2 3 4\n##END=\n",
         {0, 0, 0, 0, 4, 3, 2, 1}},
        {"a blank line is skipped", Header("4") + "\n   \n4000 1 2 3 4\n", {4, 3, 2, 1}},
        {"CRLF lines", "##.OBSERVE FREQUENCY= 400\r\n##NPOINTS= 2\r\n##XYDATA= x\r\n1 5 6\r\n", {6, 5}},
        {"a key after other text still matches",
         "x ##NPOINTS= 2 ##.OBSERVE FREQUENCY= 400\n##XYDATA=\n1 5 6\n",
         {6, 5}},
        {"the integer key truncates", Header("2.9") + "4000 1 2 3\n", {2, 1}},
        {"a byte-order mark, CRLF and no last line end",
         kByteOrderMark + "##.OBSERVE FREQUENCY= 400\r\n##NPOINTS= 2\r\n##XYDATA= x\r\n1 5 6",
         {6, 5}},
        {"blanks at line ends and trailing blank lines",
         Header("4") + "4000 1 2 \t\n3996 3 4  \r\n\n\n",
         {4, 3, 2, 1}},
        {"exponents are plain numbers", Header("2") + "4000 1E2 2.5e-1\n", {0.25, 100}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("jcamp-lines");
        const std::string path = dir.Write("spectrum.dx", c.text);
        Column shifts;
        Column intensities;
        std::unique_ptr<CCalibrator> calibrator;
        ASSERT_EQ(TOOLS::ReadNmrJcamp(path.c_str(), shifts, intensities, calibrator), 1);
        EXPECT_EQ(intensities, c.intensities);
        // The sizes must match even where the file held fewer ordinates than announced.
        EXPECT_EQ(shifts.size(), c.intensities.size());
    }
}

TEST(NmrJcampReader, UnusableHeadersGive303WithNothingSized)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    // The count 2147483647 still fits 32 bits, so it passes a range check and has to be refused by
    // comparing it with the data at hand, before memory for it is taken. An observe frequency of 0
    // would be a divisor, and a missing one is refused alike.
    const std::vector<Case> cases = {
        {"no points", Header("0") + "4000 1 2\n"},
        {"no point count", "##.OBSERVE FREQUENCY= 400\n##XYDATA=\n4000 1 2\n"},
        {"a negative point count", Header("-1") + "4000 1 2 3 4\n"},
        {"a point count beyond 32 bits", Header("1e10") + "4000 1 2 3 4\n"},
        {"a point count the data lines cannot hold", Header("2147483647") + "4000 1 2 3 4\n"},
        {"no observe frequency", "##NPOINTS= 2\n##XYDATA=\n4000 1 2\n"},
        {"an observe frequency of 0", "##.OBSERVE FREQUENCY= 0\n##NPOINTS= 2\n##XYDATA=\n4000 1 2\n"},
        {"a key with a character inserted does not match",
         "##.OBSERVE  FREQUENCY= 400\n##NPOINTS= 2\n##XYDATA=\n1 2 3\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("jcamp-header");
        const std::string path = dir.Write("spectrum.dx", c.text);
        Column shifts{7};
        Column intensities{8};
        auto calibrator = std::make_unique<CCalibrator>(1);
        EXPECT_EQ(TOOLS::ReadNmrJcamp(path.c_str(), shifts, intensities, calibrator), 303);
        // The markers survive, which shows that a header is judged before any output is resized.
        // Compressed data, by contrast, leaves the vectors empty.
        EXPECT_EQ(shifts, Column{7});
        EXPECT_EQ(intensities, Column{8});
        EXPECT_EQ(calibrator->GetCalibrationMode(), 1u);
    }
}

// The ASDF forms hold their ordinates in letters and symbols; read as plain
// numbers they would give zeros. The reader refuses them by name.
TEST(NmrJcampReader, CompressedDataLinesGiveTheFormatStatusNamingTheForm)
{
    struct Case
    {
        const char* name;
        std::string data;
        const char* form;
    };
    // The first compressed symbol met gives the form its name: "3996A1%J2" also holds the DIF
    // symbols % and J, but A comes first. A SQZ letter stands for a sign and a leading digit, so
    // it can follow the abscissa without a blank.
    const std::vector<Case> cases = {
        {"SQZ digits right after the abscissa", "4000A1B2C3D4\n", "SQZ"},
        {"SQZ digits after a blank", "4000 @A1b2\n", "SQZ"},
        {"DIF digits", "4000 1J2K3\n", "DIF"},
        {"DIF after plain ordinates", "4000 1 2 J3\n", "DIF"},
        {"DUP digits", "4000 1 2 3S\n", "DUP"},
        {"a plain line, then a compressed one", "4000 1 2 3 4\n3996A1%J2\n", "SQZ"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("jcamp-asdf");
        const std::string path = dir.Write("spectrum.dx", Header("8") + c.data + "##END=\n");
        Column shifts{7};
        Column intensities{8};
        auto calibrator = std::make_unique<CCalibrator>(1);
        int32_t status = 0;
        const std::string message = CapturedStderr(
            [&] { status = TOOLS::ReadNmrJcamp(path.c_str(), shifts, intensities, calibrator); });
        EXPECT_EQ(status, 304);
        // The vectors are emptied even where a plain line came first and its four ordinates were
        // already readable, so a caller never gets part of a spectrum. The calibrator isn't
        // replaced.
        EXPECT_TRUE(shifts.empty());
        EXPECT_TRUE(intensities.empty());
        EXPECT_EQ(calibrator->GetCalibrationMode(), 1u);
        EXPECT_NE(message.find(std::string("ASDF ") + c.form + " compressed form"), std::string::npos)
            << message;
    }
}

TEST(NmrJcampReader, NoOrdinatesOrShiftsBeyondTheDoubleRangeGive303)
{
    // An END line before the first ordinate is refused, whereas one after some ordinates is
    // accepted. In the second text the last abscissa is 1e308 + 1e308, beyond the double limit of
    // about 1.8e308. In the third, 4000 / 1e-305 = 4e308 overflows although the frequency isn't 0.
    const std::vector<std::string> texts = {
        Header("4") + "##END=\n",
        "##.OBSERVE FREQUENCY= 400\n##FIRSTX= 1e308\n##DELTAX= 1e308\n##NPOINTS= 2\n##XYDATA=\n1 5 6\n",
        "##.OBSERVE FREQUENCY= 1e-305\n##FIRSTX= 4000\n##NPOINTS= 2\n##XYDATA=\n1 5 6\n",
    };
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        const CScratchDir dir("jcamp-none");
        const std::string path = dir.Write("spectrum.dx", text);
        Column shifts;
        Column intensities;
        std::unique_ptr<CCalibrator> calibrator;
        EXPECT_EQ(TOOLS::ReadNmrJcamp(path.c_str(), shifts, intensities, calibrator), 303);
        EXPECT_TRUE(shifts.empty());
        EXPECT_TRUE(intensities.empty());
        EXPECT_EQ(calibrator, nullptr);
    }
}

TEST(NmrJcampReader, AFileEndingBeforeAllOrdinatesGives303WithTheCalibratorUntouched)
{
    const CScratchDir dir("jcamp-short");
    // Here the file just stops, without an END line: after four of six ordinates, or still within
    // the header. The second text is wrapped in std::string because both elements of the braced
    // list need one type for the loop to compile.
    for (const std::string& text :
         {Header("6") + "4000 1 2 3 4\n", std::string("##.OBSERVE FREQUENCY= 400\n##NPOINTS= 4\n  ")})
    {
        SCOPED_TRACE(text);
        const std::string path = dir.Write("spectrum.dx", text);
        Column shifts;
        Column intensities;
        auto calibrator = std::make_unique<CCalibrator>(1);
        EXPECT_EQ(TOOLS::ReadNmrJcamp(path.c_str(), shifts, intensities, calibrator), 303);
        EXPECT_EQ(calibrator->GetCalibrationMode(), 1u);
    }
    Column shifts;
    Column intensities;
    std::unique_ptr<CCalibrator> calibrator;
    // A file that doesn't exist gets the same status, and an empty calibrator slot stays empty.
    EXPECT_EQ(TOOLS::ReadNmrJcamp(dir.File("none.dx").c_str(), shifts, intensities, calibrator), 303);
    EXPECT_EQ(calibrator, nullptr);
}

} // namespace
} // namespace KORU::TEST::TOOLS
