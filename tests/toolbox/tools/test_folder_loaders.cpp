// The folder spectrum loaders: each kind of calibrator they build, the
// outputs they hand out, and the data sets they refuse with every output
// left as it was.
#include "tests/toolbox/tools/ToolsTestSupport.h"

#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/core/QORException.h"
#include "toolbox/tools/FolderSpectrumLoaders.h"

#include <cmath>
#include <functional>
#include <sstream>

namespace KORU::TEST::TOOLS
{
namespace
{

namespace TOOLS = KORU::QOR::UNSUPPORTED;
using KORU::QOR::CCalibrator;
using TOOLS::CalibratorSlot;

// Acquisition values of a TOF spectrum whose mass of index i is i * i.
const std::string kSquareAcqus = "##$TD= 4\n##$DW= 1\n##$DELAY= 0\n##$ML1= 1e12\n##$ML2= 0\n##$ML3= 0\n";

// The outputs of a loader, filled with markers that show whether they were
// touched.
struct COutputs
{
    // The two markers differ, so an output that was cleared, resized or filled with the other
    // one's values shows up. Loaders take the addresses of all three members, and the calibrator
    // slot owns its facade, so a loader replaces it by assigning a new one.
    std::vector<double> masses{-7.0};
    std::vector<double> intensities{-8.0};
    CalibratorSlot calibrator = std::make_unique<CCalibrator>(4);

    // The pointer check is fatal because the next line dereferences it. A fatal failure in a
    // helper returns from the helper only, so a caller looping over cases still goes on to its
    // next case.
    void ExpectUntouched() const
    {
        EXPECT_EQ(masses, std::vector<double>{-7.0});
        EXPECT_EQ(intensities, std::vector<double>{-8.0});
        ASSERT_NE(calibrator, nullptr);
        EXPECT_EQ(calibrator->GetCalibrationMode(), 4u);
    }
};

TEST(FolderLoaders, TheTofLoaderGivesTheTransformsMassesAndTheSameTofCalibration)
{
    const CScratchDir dir("loader-tof");
    // The two data lists differ so that the intensities tell which file was read. With no NC_proc
    // key the processed values come out halved, 1 as 0.5; the tests that write NC_proc= 0 get them
    // unscaled.
    const std::string raw = CDataSetFiles(kSquareAcqus, "##$SI= 4\n", {5, 6, 7, 8}, {1, 2, 3, 4}).Write(dir);
    for (const bool loadRaw : {true, false})
    {
        SCOPED_TRACE(loadRaw);
        COutputs out;
        ASSERT_EQ(TOOLS::get_TOFbyIoTOF(raw.c_str(), "1", &out.masses, &out.intensities, &out.calibrator,
                                        true, loadRaw),
                  1);
        // The vector must hold the squares exactly, index 3 giving 3 * 3 = 9. The facade checked
        // below works the mass out again from its constants and only has to agree within 1e-9.
        EXPECT_EQ(out.masses, (std::vector<double>{0.0, 1.0, 4.0, 9.0}));
        EXPECT_EQ(out.intensities,
                  loadRaw ? (std::vector<double>{5, 6, 7, 8}) : (std::vector<double>{0.5, 1, 1.5, 2}));
        ASSERT_EQ(out.calibrator->GetCalibrationMode(), 1u);
        // As with the status of the loaders, 1 is the value expected of a good result, not an
        // error number.
        EXPECT_EQ(out.calibrator->GetCalibrationError(), 1u);
        EXPECT_NEAR(out.calibrator->IndexToMass(3u), 9.0, 1e-9);
        KORU::QOR::CTOFCalibrationConstants constants;
        out.calibrator->GetCalibConstants(constants);
        EXPECT_DOUBLE_EQ(constants.c1, 1e12);
        EXPECT_DOUBLE_EQ(constants.m_timebase, 1.0);
    }
}

TEST(FolderLoaders, DataSetsThatCannotBeLoadedOrCalibratedLeaveEveryOutput)
{
    // The loaders differ in their argument lists, so each case carries a wrapper that reduces its
    // loader to the path and the outputs. One loop can then hold all of them to the same refusal.
    struct Case
    {
        const char* name;
        std::string acqus;
        std::function<int32_t(const char*, COutputs&)> load;
    };
    auto tof = [](const char* raw, COutputs& out)
    { return TOOLS::get_TOFbyIoTOF(raw, "1", &out.masses, &out.intensities, &out.calibrator, false, true); };
    auto any = [](const char* raw, COutputs& out)
    { return TOOLS::get_ANYbyIoTOF(raw, "1", &out.masses, &out.intensities, &out.calibrator, true); };
    auto ftms = [](const char* raw, COutputs& out)
    { return TOOLS::get_FTMSbyIoTOF(raw, "1", &out.masses, &out.intensities, &out.calibrator, false, true); };
    auto psd = [](const char* raw, COutputs& out)
    { return TOOLS::get_PSDbyIoTOF(raw, "1", &out.masses, &out.intensities, &out.calibrator); };
    auto kite = [](const char* raw, COutputs& out)
    {
        // The KITE loader has a fourth output, which COutputs doesn't cover. The marker 55.0 is
        // therefore checked here, on each call, to hold the refusal to the parent value too.
        double parent = 55.0;
        const int32_t status =
            TOOLS::get_KITEbyIoTOF(raw, "1", &out.masses, &out.intensities, &out.calibrator, &parent, true);
        EXPECT_EQ(parent, 55.0);
        return status;
    };
    // Each case spoils the acquisition text alone; the data files hold four good values
    // throughout. A DW of nan needs its own case because comparisons with nan are false, so a
    // plain test for zero or less would let it pass. The DELAY of 3e9 is above the signed limit
    // 2147483647, though it would fit an unsigned 32-bit number. One PSD point leaves no interval
    // to divide by, as 1 - 1 = 0, and equal end masses give a step of 0.
    const std::vector<Case> cases = {
        {"no TD: nothing loads", "##$DW= 1\n", any},
        {"no TD for the KITE loader", "##$DW= 1\n", kite},
        {"no TD for the FT loader", "##$DW= 1\n", ftms},
        {"a DW of 0", "##$TD= 4\n##$DW= 0\n##$ML1= 1e12\n", tof},
        {"a DW that is not a number", "##$TD= 4\n##$DW= nan\n##$ML1= 1e12\n", tof},
        {"no ML1", "##$TD= 4\n##$DW= 1\n", tof},
        {"a DELAY beyond 32 bits", "##$TD= 4\n##$DW= 1\n##$ML1= 1e12\n##$DELAY= 3e9\n", tof},
        {"TOF constants that do not validate", "##$TD= 4\n##$DW= 1\n##$ML1= 1e12\n##$ML2= 2e12\n", tof},
        {"a PSD segment of one point", "##$TD= 1\n##$ML1= 1000\n##$ML2= 2000\n", psd},
        {"a PSD segment whose last mass is its first", "##$TD= 4\n##$ML1= 1000\n##$ML2= 1000\n", psd},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("loader-refused");
        const std::string raw =
            CDataSetFiles(c.acqus, "##$NC_proc= 0\n", {1, 2, 3, 4}, {1, 2, 3, 4}).Write(dir);
        COutputs out;
        // The messages of a refusal are taken off the test log and dropped. Each capture has to be
        // closed before the next case starts one, since GoogleTest allows a single stderr capture
        // at a time.
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.load(raw.c_str(), out), 303);
        testing::internal::GetCapturedStderr();
        out.ExpectUntouched();
    }
    // Null arguments get the same status as bad data, for an input path as well as for an output.
    // Both calls share one set of outputs, so the final check covers the two together.
    COutputs out;
    EXPECT_EQ(TOOLS::get_TOFbyIoTOF(nullptr, "1", &out.masses, &out.intensities, &out.calibrator, true, true),
              303);
    EXPECT_EQ(TOOLS::get_ANYbyIoTOF("x", "1", nullptr, &out.intensities, &out.calibrator, true), 303);
    out.ExpectUntouched();
}

TEST(FolderLoaders, TheCalibratorTextCountsOnlyAboveTenCharacters)
{
    const std::string text = LinearCalibratorText();
    // The text is written as the value of one key on one line of the acquisition file. A line
    // break inside it would end the value early and the cases would test a shortened text.
    ASSERT_EQ(text.find('\n'), std::string::npos);
    struct Case
    {
        const char* name;
        std::string qorCal;
        int32_t points;
        uint32_t mode;
        std::vector<double> masses;
    };
    // The first character after the equals sign, a blank or an angle bracket, isn't part of the
    // count: "<123456789X" has eleven characters but ten that count. The ten and eleven character
    // texts both end in mode 5 with zero masses, so their results are alike. The linear text
    // starts at 100 with a step of 0.5, yet with a single point the mass stays 0 rather than 100.
    const std::vector<Case> cases = {
        {"no text", "", 3, 5, {0, 0, 0}},
        {"ten characters count as absent", "<123456789X", 3, 5, {0, 0, 0}},
        {"eleven characters are read (this one is no calibrator)", "<123456789XY", 3, 5, {0, 0, 0}},
        {"a calibrator text", " " + text, 3, 4, {100.0, 100.5, 101.0}},
        {"one point keeps the mass 0", " " + text, 1, 4, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("loader-any");
        // The key is left out altogether when there is no text, which is a different input from a
        // key with an empty value.
        const std::string acqus = "##$TD= " + std::to_string(c.points) + "\n" +
                                  (c.qorCal.empty() ? "" : "##$QORCal=" + c.qorCal + "\n");
        // The file holds three values whatever TD says, so the one-point case also shows that TD
        // sets the length of both vectors.
        const std::string raw = CDataSetFiles(acqus, "", std::vector<int32_t>(3, 9)).Write(dir);
        COutputs out;
        ASSERT_EQ(
            TOOLS::get_ANYbyIoTOF(raw.c_str(), "1", &out.masses, &out.intensities, &out.calibrator, true), 1);
        EXPECT_EQ(out.calibrator->GetCalibrationMode(), c.mode);
        EXPECT_EQ(out.masses, c.masses);
        EXPECT_EQ(out.intensities, std::vector<double>(static_cast<size_t>(c.points), 9.0));
    }
}

TEST(FolderLoaders, ABadCalibratorTextRaisesWithTheNewFacadeInstalled)
{
    const CScratchDir dir("loader-bad-text");
    // The text opens like a serialized calibrator and then breaks off into something unreadable.
    // That is what raises; the eleven-character text of the previous test, which has no such
    // opening, is passed over without an exception.
    const std::string raw = CDataSetFiles("##$TD= 2\n##$QORCal= V1.0CCalibrator x\n", "", {1, 2}).Write(dir);
    COutputs out;
    try
    {
        TOOLS::get_ANYbyIoTOF(raw.c_str(), "1", &out.masses, &out.intensities, &out.calibrator, true);
        ADD_FAILURE() << "no exception";
    }
    catch (const KORU::QOR::CQORSerializeException& e)
    {
        EXPECT_EQ(e.GetCode(), 1102u);
    }
    // The loader puts its new facade into the slot before it parses the text. A caller that
    // catches the exception thus finds mode 5 in place of the marker's 4, next to masses that are
    // still the old ones, and must not use the two together.
    ASSERT_NE(out.calibrator, nullptr);
    EXPECT_EQ(out.calibrator->GetCalibrationMode(), 5u);
    EXPECT_EQ(out.masses, std::vector<double>{-7.0});
}

TEST(FolderLoaders, TheKiteLoaderHandsOutTheAcquisitionValues)
{
    const CScratchDir dir("loader-kite");
    const std::string raw =
        CDataSetFiles(kSquareAcqus + "##$Parent= 1234.5\n##$NoSHOTS= 20\n", "", {1, 2, 3, 4}).Write(dir);
    COutputs out;
    KORU::QOR::UNSUPPORTED::TOFSpectrumParameters record;
    // The same argument place accepts the whole parameter record or, as in the second call, the
    // address of a lone double that receives just the parent mass.
    ASSERT_EQ(TOOLS::get_KITEbyIoTOF(raw.c_str(), "1", &out.masses, &out.intensities, &out.calibrator,
                                     &record, true),
              1);
    EXPECT_DOUBLE_EQ(record.parent, 1234.5);
    EXPECT_EQ(record.noShots, 20);
    EXPECT_EQ(record.td, 4);
    // The TOF constants in this acquisition would give 0, 1, 4, 9 through the TOF loader. Here
    // they are not applied: without a calibrator text the facade stays in mode 5 and each mass is
    // 0.
    EXPECT_EQ(out.masses, std::vector<double>(4, 0.0));
    EXPECT_EQ(out.calibrator->GetCalibrationMode(), 5u);
    double parent = 0.0;
    ASSERT_EQ(TOOLS::get_KITEbyIoTOF(raw.c_str(), "1", &out.masses, &out.intensities, &out.calibrator,
                                     &parent, true),
              1);
    EXPECT_DOUBLE_EQ(parent, 1234.5);
}

// An FT acquisition of 1000 points over the frequencies 999 (index 0) down
// to 0 (index 999), model 0: mass = ML1 / (ML2 + frequency).
std::string FtAcqus(double lowestFrequency)
{
    std::ostringstream acqus;
    acqus << "##$TD= 1000\n##$Calmet= 0\n##$ML1= 1e8\n##$ML2= 100\n##$ML3= 0\n##$DM= 4\n##$SW_h= 999\n"
          << "##$FR_low= " << lowestFrequency << "\n";
    return acqus.str();
}

TEST(FolderLoaders, TheFtLoaderCutsProcessedDataAtTheLowestFrequency)
{
    struct Case
    {
        const char* name;
        double lowestFrequency;
        bool loadRaw;
        int32_t dm;
        size_t kept;
    };
    // The frequency falls by 1 per index from 999, so 900 lies at index 999 - 900 = 99 and indices
    // 0 to 99 stay, 100 points. A lowest frequency of 0 lies at index 999 and keeps all 1000. The
    // cut needs processed data and DM 1 together; the second and third cases each take one of the
    // two away.
    const std::vector<Case> cases = {
        {"the lowest frequency at index 99", 900.0, false, 1, 100},
        {"raw data is never cut", 900.0, true, 1, 1000},
        {"without DM 1 nothing is cut", 900.0, false, 4, 1000},
        {"the lowest frequency at the last index", 0.0, false, 1, 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("loader-ftms");
        std::vector<int32_t> values(1000);
        // Each value equals its index, so the check on intensities proves that points are dropped
        // from the end and that none are shifted.
        for (size_t i = 0; i < values.size(); ++i)
        {
            values[i] = static_cast<int32_t>(i);
        }
        // This DM differs from the 4 of the acquisition text in the cases that cut. The calibrator
        // is expected to carry the processing value, also when raw data is loaded.
        const std::string procs = "##$NC_proc= 0\n##$DM= " + std::to_string(c.dm) + "\n";
        const std::string raw = CDataSetFiles(FtAcqus(c.lowestFrequency), procs, values, values).Write(dir);
        COutputs out;
        // The raw switch comes before the last flag here, whereas get_TOFbyIoTOF takes it last.
        // Both are bool, so swapped arguments would compile without a warning.
        ASSERT_EQ(TOOLS::get_FTMSbyIoTOF(raw.c_str(), "1", &out.masses, &out.intensities, &out.calibrator,
                                         c.loadRaw, true),
                  1);
        ASSERT_EQ(out.masses.size(), c.kept);
        ASSERT_EQ(out.intensities.size(), c.kept);
        // The masses of an ICR facade given the acquisition's constants.
        KORU::QOR::CICRCalibrationConstants expected;
        expected.option = 0;
        // The names cross over: B takes ML2 and C takes ML1, giving mass = C / (B + frequency).
        expected.B = 100.0;
        expected.C = 1e8;
        expected.rootFlag = true;
        expected.pointCount = 1000;
        expected.lowFrequencyMode = c.dm;
        expected.lowFrequency = c.lowestFrequency;
        expected.bandwidth = 999.0;
        CCalibrator reference(3);
        reference.SetCalibConstants(expected);
        std::vector<double> masses;
        // All 1000 masses are computed first and shortened afterwards, because the cut must not
        // change the mass of any index it keeps. Using the same arithmetic on both sides is what
        // allows the exact comparison.
        reference.IndexRangeToMasses(0, 999, masses);
        masses.resize(c.kept);
        EXPECT_EQ(out.masses, masses);
        for (size_t i = 0; i < c.kept; ++i)
        {
            // From the frequency 999 - i (the axis starts at 0 in DM 1); the
            // last index is the calibrator's own.
            if (c.dm == 1 && i < 999)
            {
                // Index 99 has the frequency 900, so its mass is 1e8 / (100 + 900) = 100000.
                EXPECT_NEAR(out.masses[i], 1e8 / (100.0 + 999.0 - static_cast<double>(i)), 1e-6) << i;
            }
            EXPECT_EQ(out.intensities[i], static_cast<double>(i));
        }
        ASSERT_EQ(out.calibrator->GetCalibrationMode(), 3u);
        EXPECT_EQ(out.calibrator->GetCalibrationError(), 1u);
        KORU::QOR::CICRCalibrationConstants constants;
        out.calibrator->GetCalibConstants(constants);
        // The facade goes on describing the full axis after a cut to 100 points, so an index means
        // the same mass in the vectors and in the calibrator.
        EXPECT_EQ(constants.pointCount, 1000);
        EXPECT_EQ(constants.lowFrequencyMode, c.dm);
        EXPECT_TRUE(constants.rootFlag);
        EXPECT_DOUBLE_EQ(constants.lowFrequency, c.lowestFrequency);
    }
}

TEST(FolderLoaders, TheCutKeepsUpToTheIndexOfTheLowestFrequency)
{
    struct Case
    {
        int32_t k;
        size_t kept;
    };
    // The index k itself is kept, hence k + 1 points: 99 keeps 100 and 0 keeps 1. Beyond the end
    // the size must stay 1000, as resizing to 5001 would append zeros. Negative indices must give
    // empty vectors; -7 is there because -7 + 1 = -6 would turn into a huge size if converted to
    // an unsigned type.
    for (const Case& c :
         std::vector<Case>{{99, 100}, {998, 999}, {999, 1000}, {5000, 1000}, {0, 1}, {-1, 0}, {-7, 0}})
    {
        SCOPED_TRACE(c.k);
        std::vector<double> masses(1000, 1.0);
        std::vector<double> intensities(1000, 2.0);
        TOOLS::CutAtLowestFrequency(c.k, masses, intensities);
        EXPECT_EQ(masses.size(), c.kept);
        EXPECT_EQ(intensities.size(), c.kept);
    }
}

TEST(FolderLoaders, ThePsdSegmentLoaderSpansTheFirstToTheLastMass)
{
    const CScratchDir dir("loader-psd");
    // The raw list is empty and the processed one is filled, so the threes can only come from the
    // processed data. This loader has no switch between the two.
    const std::string raw = CDataSetFiles("##$TD= 11\n##$ML1= 1000\n##$ML2= 2000\n", "##$NC_proc= 0\n", {},
                                          std::vector<int32_t>(11, 3))
                                .Write(dir);
    COutputs out;
    ASSERT_EQ(TOOLS::get_PSDbyIoTOF(raw.c_str(), "1", &out.masses, &out.intensities, &out.calibrator), 1);
    ASSERT_EQ(out.masses.size(), 11u);
    for (size_t i = 0; i < 11; ++i)
    {
        // Eleven points have ten intervals, so the step is (2000 - 1000) / 10 = 100 and index 10
        // falls on the last mass.
        EXPECT_NEAR(out.masses[i], 1000.0 + 100.0 * static_cast<double>(i), 1e-9);
    }
    EXPECT_EQ(out.intensities, std::vector<double>(11, 3.0));
    EXPECT_EQ(out.calibrator->GetCalibrationMode(), 4u);
    EXPECT_NEAR(out.calibrator->IndexToMass(10u), 2000.0, 1e-9);
}

} // namespace
} // namespace KORU::TEST::TOOLS
