// The binary and xy-ascii spectrum readers with their calibrators.
#include "tests/toolbox/tools/ToolsTestSupport.h"

#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/core/QORException.h"
#include "toolbox/tools/BinaryXyAsciiReaders.h"

#include <sstream>

namespace KORU::TEST::TOOLS
{
namespace
{

namespace TOOLS = KORU::QOR::UNSUPPORTED;
using KORU::QOR::CCalibrator;
using Column = std::vector<double>;

// The masses are not stored in the binary file: the calibrator from the second file computes each
// one from the index of its value. The linear calibrator text gives 100 + 0.5 * index, so indices
// 0, 1 and 2 become 100, 100.5 and 101.
TEST(BinaryXyReaders, ABinarySpectrumTakesItsMassesFromTheCalibrator)
{
    struct Case
    {
        const char* name;
        std::string calibrator;
    };
    // Both texts must produce the same masses and mode, so whatever follows the first comma has no
    // influence on the calibrator.
    const std::vector<Case> cases = {
        {"the calibrator text alone", LinearCalibratorText()},
        {"text after a comma is ignored", LinearCalibratorText() + ",anything, more"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("binary");
        // Three doubles and a trailing part of five bytes.
        const std::string binary = dir.Write("spectrum.bin", DoubleBytes({1.5, -2.0, 3.25}) + "12345");
        const std::string calibratorPath = dir.Write("spectrum.cal", c.calibrator);
        Column masses;
        Column intensities;
        std::unique_ptr<CCalibrator> calibrator;
        ASSERT_EQ(TOOLS::ReadBinarySpectrum(binary.c_str(), calibratorPath.c_str(), masses, intensities,
                                            calibrator),
                  1);
        // The file holds 3 * 8 + 5 = 29 bytes, which is three whole doubles; the five bytes left
        // over are dropped and the status is still 1.
        EXPECT_EQ(intensities, (Column{1.5, -2.0, 3.25}));
        EXPECT_EQ(masses, (Column{100.0, 100.5, 101.0}));
        // The pointer went in empty, so the reader itself must have installed a calibrator. The
        // assertion ends the test before the next line could dereference null.
        ASSERT_NE(calibrator, nullptr);
        EXPECT_EQ(calibrator->GetCalibrationMode(), 4u);
    }
}

// The file is 1500000 * 8 = 12000000 bytes long. Neighbouring values differ, so a block that is
// lost, doubled or misplaced shows up in the comparison, and multiples of 0.25 of this size are
// exact in a double, so plain equality is enough.
TEST(BinaryXyReaders, ABinarySpectrumIsReadWhole)
{
    const CScratchDir dir("binary-large");
    Column values(1500000);
    for (size_t i = 0; i < values.size(); ++i)
    {
        values[i] = static_cast<double>(i) * 0.25;
    }
    const std::string binary = dir.Write("spectrum.bin", DoubleBytes(values));
    const std::string calibratorPath = dir.Write("spectrum.cal", LinearCalibratorText());
    Column masses;
    Column intensities;
    std::unique_ptr<CCalibrator> calibrator;
    ASSERT_EQ(
        TOOLS::ReadBinarySpectrum(binary.c_str(), calibratorPath.c_str(), masses, intensities, calibrator),
        1);
    EXPECT_EQ(intensities, values);
    // The size is asserted first because back() on an empty vector is undefined. The last index,
    // 1499999, must give 850099.5.
    ASSERT_EQ(masses.size(), values.size());
    EXPECT_DOUBLE_EQ(masses.back(), 100.0 + 0.5 * 1499999.0);
}

// One calibrator of mode 1 is passed through all the failing calls in turn; the mode check at the
// end shows that none of them replaced it.
TEST(BinaryXyReaders, BinaryFailuresKeepTheCallersCalibrator)
{
    const CScratchDir dir("binary-fail");
    const std::string calibratorPath = dir.Write("spectrum.cal", LinearCalibratorText());
    const std::string binary = dir.Write("spectrum.bin", DoubleBytes({1.0, 2.0}));
    Column masses;
    Column intensities;
    auto calibrator = std::make_unique<CCalibrator>(1);

    const std::string missing = dir.File("none.bin");
    EXPECT_EQ(CapturedStderr(
                  [&]
                  {
                      EXPECT_EQ(TOOLS::ReadBinarySpectrum(missing.c_str(), calibratorPath.c_str(), masses,
                                                          intensities, calibrator),
                                202);
                  }),
              "Can't open binary file: " + missing + " \n");
    // Seven bytes are one short of a double, so no value results. This gives 303, while a binary
    // file that cannot be opened gives 202 and a message on stderr.
    const std::string empty = dir.Write("empty.bin", "1234567");
    EXPECT_EQ(
        TOOLS::ReadBinarySpectrum(empty.c_str(), calibratorPath.c_str(), masses, intensities, calibrator),
        303);
    EXPECT_TRUE(intensities.empty());

    const std::string emptyCalibrator = dir.Write("empty.cal", "");
    EXPECT_EQ(
        TOOLS::ReadBinarySpectrum(binary.c_str(), emptyCalibrator.c_str(), masses, intensities, calibrator),
        303);
    // The intensities are read before the calibrator, so they are complete although the call
    // fails. The masses already have the matching size but hold zeros, so a caller must look at
    // the status before using them.
    EXPECT_EQ(intensities, (Column{1.0, 2.0}));
    EXPECT_EQ(masses, (Column{0.0, 0.0}));
    const std::string noCalibrator = dir.File("none.cal");
    EXPECT_EQ(
        TOOLS::ReadBinarySpectrum(binary.c_str(), noCalibrator.c_str(), masses, intensities, calibrator),
        303);
    EXPECT_EQ(calibrator->GetCalibrationMode(), 1u);
}

// Unlike the failures that return a status, an unreadable calibrator text throws, and by then the
// caller's mode 1 calibrator has been replaced. Code that catches the exception must not expect
// its old calibrator back.
TEST(BinaryXyReaders, ABadCalibratorTextRaisesWithTheNewFacadeInstalled)
{
    const CScratchDir dir("binary-bad-text");
    const std::string binary = dir.Write("spectrum.bin", DoubleBytes({1.0}));
    const std::string calibratorPath = dir.Write("spectrum.cal", "V2.0CCalibrator 4 x");
    Column masses;
    Column intensities;
    auto calibrator = std::make_unique<CCalibrator>(1);
    try
    {
        TOOLS::ReadBinarySpectrum(binary.c_str(), calibratorPath.c_str(), masses, intensities, calibrator);
        // Reached when the call returns normally. ADD_FAILURE records the failure without leaving
        // the test, so the checks after the catch still run.
        ADD_FAILURE() << "no exception";
    }
    catch (const KORU::QOR::CQORSerializeException& e)
    {
        EXPECT_EQ(e.GetCode(), 1102u);
    }
    EXPECT_NE(calibrator->GetCalibrationError(), 1u);
    EXPECT_EQ(calibrator->GetCalibrationMode(), 4u);
}

TEST(BinaryXyReaders, XyAsciiFindsTheDataAndCalibratorFilesByItsBaseName)
{
    const CScratchDir dir("xy");
    dir.Write("run1.dat", "500 1\n501 2\n");
    dir.Write("run1.Calibrator", LinearCalibratorText());
    Column masses;
    Column intensities;
    std::unique_ptr<CCalibrator> calibrator;
    ASSERT_EQ(TOOLS::ReadXyAscii(dir.File("run1").c_str(), masses, intensities, calibrator), 1);
    // The masses come from the first column of the data file; the calibrator would have given 100
    // and 100.5 instead.
    EXPECT_EQ(masses, (Column{500, 501}));
    EXPECT_EQ(intensities, (Column{1, 2}));
    EXPECT_EQ(calibrator->GetCalibrationMode(), 4u);
    EXPECT_EQ(TOOLS::ReadXyAscii(dir.File("run2").c_str(), masses, intensities, calibrator), 303);
}

TEST(BinaryXyReaders, TheIonTrapReaderSpansTheFirstToTheLastMass)
{
    const CScratchDir dir("xy-halberd");
    const std::string path = dir.Write("trap.dat", "100 1\n101 2\n103 3\n");
    Column masses;
    Column intensities;
    std::unique_ptr<CCalibrator> calibrator;
    ASSERT_EQ(TOOLS::ReadXyAsciiHalberd(path.c_str(), masses, intensities, calibrator), 1);
    ASSERT_EQ(calibrator->GetCalibrationMode(), 2u);
    KORU::QOR::CHalberdCalibrationConstants constants;
    calibrator->GetCalibConstants(constants);
    EXPECT_DOUBLE_EQ(constants.c0, 100.0);
    // The step is the mass span over the number of intervals: (103 - 100) / (3 - 1) = 1.5. Index 2
    // therefore meets 103, but a straight line puts index 1 at 101.5, not at the 101 of the file.
    EXPECT_DOUBLE_EQ(constants.c1, 1.5);
    EXPECT_DOUBLE_EQ(constants.samplingRate, 1.0);
    EXPECT_DOUBLE_EQ(calibrator->IndexToMass(2u), 103.0);

    // Fitted to all three pairs, the calibrator meets the middle mass too.
    ASSERT_EQ(TOOLS::ReadXyAsciiHalberdCalibrated(path.c_str(), masses, intensities, calibrator), 1);
    EXPECT_NEAR(calibrator->IndexToMass(1u), 101.0, 1e-6);
    EXPECT_NEAR(calibrator->IndexToMass(2u), 103.0, 1e-6);
}

// A single row has no interval to take a step from, and "100" alone is not even a complete row.
// Both readers must refuse such files and leave the caller's mode 4 calibrator in place.
TEST(BinaryXyReaders, TheIonTrapReadersNeedTwoRows)
{
    for (const char* text : {"100 1\n", "", "100\n"})
    {
        SCOPED_TRACE(text);
        const CScratchDir dir("xy-short");
        const std::string path = dir.Write("trap.dat", text);
        Column masses;
        Column intensities;
        auto calibrator = std::make_unique<CCalibrator>(4);
        EXPECT_EQ(TOOLS::ReadXyAsciiHalberd(path.c_str(), masses, intensities, calibrator), 303);
        EXPECT_EQ(TOOLS::ReadXyAsciiHalberdCalibrated(path.c_str(), masses, intensities, calibrator), 303);
        EXPECT_EQ(calibrator->GetCalibrationMode(), 4u);
    }
}

// The two files share neither masses nor row count, yet the constants must be identical, so they
// do not depend on the data. One row is enough here, unlike for the ion trap readers.
TEST(BinaryXyReaders, TheBirchReaderInstallsTheSameTofConstantsForEveryFile)
{
    const CScratchDir dir("xy-birch");
    for (const char* text : {"1000 5\n1001 6\n", "7 7\n"})
    {
        SCOPED_TRACE(text);
        const std::string path = dir.Write("birch.dat", text);
        Column masses;
        Column intensities;
        std::unique_ptr<CCalibrator> calibrator;
        ASSERT_EQ(TOOLS::ReadXyAsciiBirch(path.c_str(), masses, intensities, calibrator), 1);
        ASSERT_EQ(calibrator->GetCalibrationMode(), 1u);
        KORU::QOR::CTOFCalibrationConstants constants;
        calibrator->GetCalibConstants(constants);
        EXPECT_DOUBLE_EQ(constants.delay, 7368.0);
        EXPECT_DOUBLE_EQ(constants.m_timebase, 0.5);
        EXPECT_DOUBLE_EQ(constants.c0, 202.3626);
        EXPECT_DOUBLE_EQ(constants.c1, 389499.2386);
        EXPECT_DOUBLE_EQ(constants.c2, 0.0032);
    }
    Column masses;
    Column intensities;
    std::unique_ptr<CCalibrator> calibrator;
    // A missing file installs no calibrator, so a pointer that went in empty stays empty and must
    // not be dereferenced after 303.
    EXPECT_EQ(TOOLS::ReadXyAsciiBirch(dir.File("none").c_str(), masses, intensities, calibrator), 303);
    EXPECT_EQ(calibrator, nullptr);
}

} // namespace
} // namespace KORU::TEST::TOOLS
