// The folder data set: its parameter keys, the point counts and data files
// it accepts, the intensity scaling on loading and saving, the rewriting of
// the processing parameters, and the helper functions of its module.
#include "tests/toolbox/tools/ToolsTestSupport.h"

#include "toolbox/tools/FolderDataSet.h"
#include "toolbox/tools/FolderDataSetHelpers.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

namespace KORU::TEST::TOOLS
{
namespace
{

using KORU::QOR::UNSUPPORTED::CIoTOF;

// Opens the run folder with processing number "1", so the processed files lie in
// rawFolder/pdata/1. Nothing is loaded here, and the saving tests fill the members by hand before
// they call SaveSpec or UpdateProcs.
CIoTOF DataSet(const std::string& rawFolder)
{
    return CIoTOF(".\\", ".\\", rawFolder, "1");
}

// Fixes the starting values as well as the paths, since a key that is absent from the parameter
// files leaves its member as it was.
TEST(FolderDataSet, ConstructionFormsThePathsJoinedWithSlashes)
{
    CIoTOF set("", "", "/data/run", "7");
    EXPECT_FALSE(set.IsBad());
    EXPECT_EQ(set.GetRawPath(), "/data/run");
    EXPECT_EQ(set.m_procPath, "/data/run/pdata/7");
    EXPECT_EQ(set.m_si, -1);
    // This start value has an effect: a procs without NC_proc scales by 2^-1, so a stored 6 loads
    // as 3.0.
    EXPECT_EQ(set.m_ncproc, -1);
    EXPECT_EQ(set.m_tilt, -1);
    EXPECT_DOUBLE_EQ(set.m_dw, -1.0);
    EXPECT_DOUBLE_EQ(set.m_delay, -1.0);
    EXPECT_DOUBLE_EQ(set.m_ml1, 0.0);
}

// Loads raw data with one or two extra keys at a time and checks the member each of them fills.
TEST(FolderDataSet, TheKeysOfBothParameterFilesFillTheirMembers)
{
    // The acqus text is added after the TD line that every load needs. The check gets the loaded
    // set, so each case looks only at its own members.
    struct Case
    {
        const char* name;
        std::string acqus;
        std::string procs;
        std::function<void(const CIoTOF&)> check;
    };
    // For ID, the text after the "<" is "abcd>", and dropping two characters leaves "abc". "a>"
    // has only two and stays whole. The CRLF case depends on the carriage return being removed
    // first: "xyz12>" loses two characters and gives "xyz1", whereas with the carriage return
    // still there the result would be "xyz12".
    const std::vector<Case> cases = {
        {"TILT is 1 only for a blank and yes", "", "##$TILT= yes\n",
         [](const CIoTOF& s) { EXPECT_EQ(s.m_tilt, 1); }},
        {"TILT without the blank", "", "##$TILT=yes\n", [](const CIoTOF& s) { EXPECT_EQ(s.m_tilt, 0); }},
        {"TILT no", "", "##$TILT= no\n", [](const CIoTOF& s) { EXPECT_EQ(s.m_tilt, 0); }},
        {"ID loses its last two characters", "", "##$ID= <abcd>\n",
         [](const CIoTOF& s) { EXPECT_EQ(s.m_id, "abc"); }},
        {"a short ID keeps them", "", "##$ID= <a>\n", [](const CIoTOF& s) { EXPECT_EQ(s.m_id, "a>"); }},
        {"integers truncate toward zero", "##$NC= 3.9\n##$NoSHOTS= -3.9\n", "",
         [](const CIoTOF& s)
         {
             // Both directions are tested because rounding down would turn -3.9 into -4.
             EXPECT_EQ(s.m_nc, 3);
             EXPECT_EQ(s.m_noshots, -3);
         }},
        {"a real without digits is 0", "##$DW= x1\n", "",
         [](const CIoTOF& s) { EXPECT_DOUBLE_EQ(s.m_dw, 0.0); }},
        {"the calibrator text keeps its leading blank", "##$QORCal= V3.0CCalibrator 1 1\n", "",
         [](const CIoTOF& s) { EXPECT_EQ(s.m_calibDefinition, " V3.0CCalibrator 1 1"); }},
        {"procs DM replaces acqus DM", "##$DM= 4\n", "##$DM= 1\n",
         [](const CIoTOF& s) { EXPECT_EQ(s.m_dm, 1); }},
        {"CRLF lines read like LF lines",
         "##$DW= 0.5\r\n##$DELAY= 1234.9\r\n##$ML1= 7\r\n##$Parent= 1500.5\r\n##$Urefl= 15000\r\n"
         "##$RefFull= 20000\r\n##$TKite= 2.5\r\n##$SW_h= 9\r\n##$BYTORDA= 1\r\n##$Calmet= 3\r\n",
         "##$BYTORDP= 1\r\n##$ID= <xyz12>\r\n",
         [](const CIoTOF& s)
         {
             EXPECT_DOUBLE_EQ(s.m_dw, 0.5);
             EXPECT_DOUBLE_EQ(s.m_delay, 1234.9);
             EXPECT_DOUBLE_EQ(s.m_ml1, 7.0);
             EXPECT_DOUBLE_EQ(s.m_parent, 1500.5);
             EXPECT_DOUBLE_EQ(s.m_urefl, 15000.0);
             EXPECT_DOUBLE_EQ(s.m_reffull, 20000.0);
             EXPECT_DOUBLE_EQ(s.m_tkite, 2.5);
             EXPECT_DOUBLE_EQ(s.m_swh, 9.0);
             EXPECT_EQ(s.m_bytorda, 1);
             EXPECT_EQ(s.m_calmet, 3);
             EXPECT_EQ(s.m_bytordp, 1);
             EXPECT_EQ(s.m_id, "xyz1");
             // This procs has no SI, and a raw load sets the count from TD, which is 2.
             EXPECT_EQ(s.m_si, 2);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("dataset-keys");
        // The TD line ends in CRLF and the added lines mostly in LF, so the reader also meets both
        // line ends in one file.
        CDataSetFiles files{"##$TD= 2\r\n" + c.acqus, c.procs, {1, 2}};
        CIoTOF set = DataSet(files.Write(dir));
        // A failed load would leave the members unread, so the check is worth running only after
        // success.
        ASSERT_EQ(set.LoadSpec(true, true), 1);
        c.check(set);
    }
}

// A loaded intensity is the stored integer times 2^NC_proc, and a missing exponent counts as -1.
TEST(FolderDataSet, ProcessedDataIsScaledByTwoToTheNcProc)
{
    struct Case
    {
        std::string procs;
        std::vector<int32_t> stored;
        std::vector<double> loaded;
    };
    // With exponent 2 the stored 5 becomes 5 x 4 = 20, and with none given 6 becomes 6 / 2 = 3.
    // The exponents -1023 and 1023 are the outermost ones accepted. 2^-1023 is below the normal
    // range of a double but is still held exactly.
    const std::vector<Case> cases = {
        {"##$SI= 2\n##$NC_proc= 2\n", {5, -3}, {20.0, -12.0}},
        {"##$SI= 2\n", {6, -3}, {3.0, -1.5}},
        {"##$SI= 2\n##$NC_proc= 0\n", {6, -3}, {6.0, -3.0}},
        {"##$SI= 1\n##$NC_proc= -1023\n", {1}, {std::ldexp(1.0, -1023)}},
        {"##$SI= 1\n##$NC_proc= 1023\n", {-1}, {-std::ldexp(1.0, 1023)}},
        // As an editor saves it: the mark, CRLF, no last line end.
        {kByteOrderMark + "##$SI= 2\r\n##$NC_proc= 1", {5, -3}, {10.0, -6.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.procs);
        const CScratchDir dir("dataset-scale");
        CDataSetFiles files{"##$TD= 8\n", c.procs, {}, c.stored};
        // A processed load has to manage without fid. TD is 8 here while two values are stored, so
        // the count must come from SI.
        files.writeFid = false;
        CIoTOF set = DataSet(files.Write(dir));
        ASSERT_EQ(set.LoadSpec(false, true), 1);
        EXPECT_EQ(set.m_intensities, c.loaded);
        // The integers stay available unscaled beside the scaled intensities.
        EXPECT_EQ(set.m_procData, c.stored);
    }
}

// Saving is the reverse of loading: the intensity is multiplied by 2^-NC_proc and rounded to a
// whole number, halves going away from zero.
TEST(FolderDataSet, SavingRoundsToTheNearestDataValueAfterScaling)
{
    struct Case
    {
        int32_t exponent;
        bool raw;
        std::vector<double> intensities;
        std::vector<int32_t> stored;
    };
    // With exponent 2, 21.9 / 4 = 5.475 is stored as 5 and 22 / 4 = 5.5 as 6. With exponent 0,
    // -2.5 becomes -3, which rounding halves up would turn into -2.
    const std::vector<Case> cases = {
        {2, false, {20.0, 21.9, 22.0}, {5, 5, 6}},
        {-1, false, {3.0, -1.5}, {6, -3}},
        {0, false, {2.5, -2.5, -2.7, 2.4}, {3, -3, -3, 2}},
        // Raw data is stored unscaled, as it is loaded.
        {2, true, {100.0, -2.7}, {100, -3}},
        {0, false, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "exponent " << c.exponent << (c.raw ? " raw" : " processed"));
        const CScratchDir dir("dataset-save");
        // Only the folders are made. SaveSpec needs no parameter files and takes the exponent from
        // the member set below.
        std::filesystem::create_directories(dir.File("run/pdata/1"));
        CIoTOF set = DataSet(dir.File("run"));
        set.m_ncproc = c.exponent;
        set.m_intensities = c.intensities;
        ASSERT_EQ(set.SaveSpec(c.raw, true), 1);
        const std::string path = c.raw ? dir.File("run/fid") : dir.File("run/pdata/1/1r");
        // For the case without intensities this shows that a file holding no values was written,
        // rather than no file.
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(DataValues(path), c.stored);
        // The integers just stored are left in m_rawData, for processed data too.
        EXPECT_EQ(set.m_rawData, c.stored);
    }
}

TEST(FolderDataSet, SavingTheImaginaryPartWritesOneI)
{
    const CScratchDir dir("dataset-imaginary");
    std::filesystem::create_directories(dir.File("run/pdata/1"));
    CIoTOF set = DataSet(dir.File("run"));
    // The start value of -1 would double the intensity on saving and store 14 instead of 7.
    set.m_ncproc = 0;
    set.m_intensities = {7.0};
    ASSERT_EQ(set.SaveSpec(false, false), 1);
    EXPECT_EQ(DataValues(dir.File("run/pdata/1/1i")), std::vector<int32_t>{7});
    // The second argument chooses between 1r and 1i, and only the chosen one may appear.
    EXPECT_FALSE(std::filesystem::exists(dir.File("run/pdata/1/1r")));
}

// The whole series is checked before the file is touched, so one bad value cannot cost the earlier
// data.
TEST(FolderDataSet, AValueThatNoDataValueHoldsIsRefusedBeforeAnythingIsWritten)
{
    // 2147483647.5 rounds to 2147483648, one more than a 32-bit integer holds, so the check has to
    // look at the rounded value. -3e9 lies below the smallest one.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), 2147483647.5, -3e9})
    {
        SCOPED_TRACE(bad);
        const CScratchDir dir("dataset-bad-value");
        dir.Write("run/pdata/1/1r", DataBytes({1, 2}));
        CIoTOF set = DataSet(dir.File("run"));
        set.m_ncproc = 0;
        // The good value comes first, so a save that wrote while it was checking would already
        // have changed the file.
        set.m_intensities = {1.0, bad};
        EXPECT_EQ(set.SaveSpec(false, true), 202);
        EXPECT_EQ(DataValues(dir.File("run/pdata/1/1r")), (std::vector<int32_t>{1, 2}));
    }
}

// Loading multiplies by 2^n and saving by 2^-n, so the accepted exponents run from -1023 to 1023
// in both directions, and UpdateProcs keeps to the same range.
TEST(FolderDataSet, AnExponentWhosePowerOfTwoOverflowsIsRefusedEverywhere)
{
    // The last value is the smallest 32-bit integer, written as a difference because 2147483648
    // does not fit an int. Its negation does not fit either, so the range has to be tested before
    // the sign is turned.
    for (const int32_t exponent : {1024, -1024, -2147483647 - 1})
    {
        SCOPED_TRACE(exponent);
        const CScratchDir dir("dataset-exponent");
        const std::string procs = "##$SI= 1\n##$NC_proc= " + std::to_string(exponent) + "\n";
        CDataSetFiles files{"##$TD= 1\n", procs, {9}, {5}};
        CIoTOF loaded = DataSet(files.Write(dir));
        EXPECT_EQ(loaded.LoadSpec(false, true), 202);
        // Nothing had been loaded before, and the refused load must not leave values behind.
        EXPECT_TRUE(loaded.m_intensities.empty());

        CIoTOF saved = DataSet(dir.File("run"));
        saved.m_ncproc = exponent;
        saved.m_intensities = {1.0};
        EXPECT_EQ(saved.SaveSpec(false, true), 202);
        EXPECT_EQ(saved.UpdateProcs(), 202);
        // The data and procs are compared together, since an unchanged data file with a changed
        // exponent would load as different values.
        EXPECT_EQ(DataValues(dir.File("run/pdata/1/1r")), std::vector<int32_t>{5});
        EXPECT_EQ(FileContent(dir.File("run/pdata/1/procs")), procs);
    }
}

// 2^1023 itself is finite, but 3 x 2^1023 and -2 x 2^1023 are not: such a
// value is refused as the exponent out of range is, on load and on save.
TEST(FolderDataSet, AValueWhoseScalingIsNotFiniteIsRefused)
{
    // In the second series 1 x 2^1023 is still finite and only the later -2 fails, so it is not
    // enough to test the first value.
    for (const std::vector<int32_t>& stored : {std::vector<int32_t>{3, -1}, std::vector<int32_t>{1, -2}})
    {
        SCOPED_TRACE(stored[0]);
        const CScratchDir dir("dataset-overflow");
        CDataSetFiles files{"##$TD= 2\n", "##$SI= 2\n##$NC_proc= 1023\n", {}, stored};
        files.writeFid = false;
        CIoTOF set = DataSet(files.Write(dir));
        int32_t status = 0;
        const std::string message = CapturedStderr([&] { status = set.LoadSpec(false, true); });
        EXPECT_EQ(status, 202);
        // Even values that could be scaled are not handed over when another one fails.
        EXPECT_TRUE(set.m_intensities.empty());
        EXPECT_NE(message.find("is not finite"), std::string::npos) << message;
    }
    // Saving is tested with the outermost exponent: a value is acceptable only if its rounded
    // integer also loads back as a finite number.
    struct Case
    {
        double value;
        int32_t status;
    };
    // The largest double rounds to 2, which would load as infinity; 2^1023
    // is stored as 1 and loads back exactly.
    const std::vector<Case> cases = {
        {std::numeric_limits<double>::max(), 202},
        {-std::numeric_limits<double>::max(), 202},
        {std::ldexp(1.0, 1023), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const CScratchDir dir("dataset-overflow-save");
        // The 4 marks the earlier file. No case would store it, so it stays only where the save
        // was refused.
        dir.Write("run/pdata/1/1r", DataBytes({4}));
        CIoTOF set = DataSet(dir.File("run"));
        set.m_ncproc = 1023;
        set.m_intensities = {c.value};
        CapturedStderr([&] { EXPECT_EQ(set.SaveSpec(false, true), c.status); });
        // An accepted save replaces the 4 with 2^1023 / 2^1023 = 1.
        EXPECT_EQ(DataValues(dir.File("run/pdata/1/1r")), std::vector<int32_t>{c.status == 1 ? 1 : 4});
    }
}

// A fid with half of the points is filled up with zeros to TD, and surplus values are ignored. Any
// other shortage is refused with a message that gives both counts.
TEST(FolderDataSet, RawDataMustHoldTheWholeOrExactlyHalfOfTd)
{
    struct Case
    {
        int32_t td;
        size_t stored;
        int32_t status;
        const char* message;
    };
    // The cases around 500 show that only the exact half passes: 499 and 501 are both refused. For
    // a TD of 1 the half in whole numbers is 0, so an empty fid is accepted and gives a single
    // 0.0.
    const std::vector<Case> cases = {
        {1000, 1000, 1, ""},
        {1000, 1200, 1, ""},
        {1000, 500, 1, ""},
        {1000, 499, 202, "Can't read expected number of data-points499/1000\n"},
        {1000, 501, 202, "Can't read expected number of data-points501/1000\n"},
        {1, 0, 1, ""},
        {0, 0, 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.stored << " of " << c.td);
        const CScratchDir dir("dataset-half");
        std::vector<int32_t> fid(c.stored);
        for (size_t i = 0; i < fid.size(); ++i)
        {
            // Starting at 1 keeps the stored values apart from the zeros used as filling.
            fid[i] = static_cast<int32_t>(i) + 1;
        }
        CDataSetFiles files{"##$TD= " + std::to_string(c.td) + "\n", "##$TILT= yes\n", fid};
        CIoTOF set = DataSet(files.Write(dir));
        int32_t status = 0;
        EXPECT_EQ(CapturedStderr([&] { status = set.LoadSpec(true, true); }), c.message);
        ASSERT_EQ(status, c.status);
        if (status == 1)
        {
            // The size is TD even when half or more than TD was stored.
            ASSERT_EQ(set.m_intensities.size(), static_cast<size_t>(c.td));
            // Up to here the values come from the file and behind it they must be 0. For 500 of
            // 1000 points the limit is 500, for 1200 of 1000 it is 1000.
            const size_t read = std::min(c.stored, static_cast<size_t>(c.td));
            for (size_t i = 0; i < set.m_intensities.size(); ++i)
            {
                EXPECT_EQ(set.m_intensities[i], i < read ? static_cast<double>(i + 1) : 0.0) << i;
            }
        }
        else
        {
            EXPECT_TRUE(set.m_intensities.empty());
        }
    }
}

// A count from a damaged text may ask for gigabytes. It has to be compared with what the file
// holds before memory is set aside for it.
TEST(FolderDataSet, DamagedPointCountsAreRefusedBeforeAnythingIsSized)
{
    struct Case
    {
        const char* name;
        std::string acqus;
        std::string procs;
        bool raw;
        std::string message;
    };
    // Cases with an empty message fail on the parameter itself, because it is absent, negative,
    // not a number or beyond 32 bits. The others have a valid count that the four stored values
    // cannot meet, and the message tells how many were found. The last case shows that an integer
    // with no bearing on the count is also enough to refuse the load.
    const std::vector<Case> cases = {
        {"no TD, although procs holds SI", "##$DW= 1\n", "##$SI= 4\n", false, ""},
        {"a negative TD", "##$TD= -5\n", "", true, ""},
        {"TD beyond 32 bits", "##$TD= 3e9\n", "", true, ""},
        {"TD not a number", "##$TD= nan\n", "", true, ""},
        {"TD far beyond the fid", "##$TD= 2147483647\n", "", true,
         "Can't read expected number of data-points4/2147483647\n"},
        {"a negative SI", "##$TD= 4\n", "##$SI= -2\n", false, ""},
        {"SI beyond 32 bits", "##$TD= 4\n", "##$SI= 1e12\n", false, ""},
        {"SI far beyond 1r", "##$TD= 4\n", "##$SI= 2147483647\n", false,
         "Can't read expected number of data-points : 4\n"},
        {"1r cut short", "##$TD= 4\n", "##$SI= 5\n", false,
         "Can't read expected number of data-points : 4\n"},
        {"another integer beyond 32 bits", "##$TD= 4\n##$NoSHOTS= 1e10\n", "", true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("dataset-count");
        CDataSetFiles files{c.acqus, c.procs, {1, 2, 3, 4}, {1, 2, 3, 4}};
        CIoTOF set = DataSet(files.Write(dir));
        // A marker from before the load. It would be gone if the intensities were cleared or
        // resized before the count was accepted.
        set.m_intensities = {42.0};
        int32_t status = 0;
        EXPECT_EQ(CapturedStderr([&] { status = set.LoadSpec(c.raw, true); }), c.message);
        EXPECT_EQ(status, 202);
        EXPECT_EQ(set.m_intensities, std::vector<double>{42.0});
    }
}

// Supplies the files one after the other, so that each load gets one step further and stops at the
// next missing file.
TEST(FolderDataSet, MissingFilesGiveTheirMessages)
{
    const CScratchDir dir("dataset-missing");
    {
        CIoTOF set = DataSet(dir.File("run"));
        // No folder exists yet. A missing acqus gives 202 without a message.
        EXPECT_EQ(CapturedStderr([&] { EXPECT_EQ(set.LoadSpec(true, true), 202); }), "");
    }
    CDataSetFiles files{"##$TD= 0\n", "##$SI= 0\n", {}, {}};
    // Only acqus is left. The counts of 0 make sure that the failures below come from files that
    // cannot be opened and not from too few points.
    files.writeProcs = false;
    files.writeFid = false;
    files.writeReal = false;
    const std::string raw = files.Write(dir);
    {
        CIoTOF set = DataSet(raw);
        // Raw data is asked for, yet procs must be there too, and it is looked for before fid.
        EXPECT_EQ(CapturedStderr([&] { EXPECT_EQ(set.LoadSpec(true, true), 202); }),
                  "CIoTOF::LoadSpec(), can't open file " + raw + "/pdata/1/procs\n");
    }
    dir.Write("run/pdata/1/procs", "##$SI= 0\n");
    {
        CIoTOF set = DataSet(raw);
        // With procs in place the load now gets as far as fid.
        EXPECT_EQ(CapturedStderr([&] { EXPECT_EQ(set.LoadSpec(true, true), 202); }),
                  "Can't open fid: " + raw + "/fid \n");
    }
    {
        // A processed file that cannot be opened fails also for no points.
        CIoTOF set = DataSet(raw);
        EXPECT_EQ(CapturedStderr([&] { EXPECT_EQ(set.LoadSpec(false, true), 202); }),
                  "Can't read expected number of data-points : 0\n");
    }
    {
        CIoTOF set = DataSet(dir.File("elsewhere"));
        set.m_intensities = {1.0};
        // Saving does not create a missing run folder.
        EXPECT_EQ(CapturedStderr([&] { EXPECT_EQ(set.SaveSpec(true, true), 202); }),
                  "Can't open fid: " + dir.File("elsewhere") + "/fid \n");
    }
}

// FR_low must not let the SI of procs replace the point count of a raw load.
TEST(FolderDataSet, WithFrLowRawDataKeepsTdAndProcessedDataTakesSi)
{
    const CScratchDir dir("dataset-frlow");
    // TD and SI differ, so the size of the result shows which of the two was used.
    CDataSetFiles files{"##$TD= 4\n##$FR_low= 12.5\n", "##$SI= 2\n##$NC_proc= 0\n", {1, 2, 3, 4}, {7, 8}};
    const std::string raw = files.Write(dir);
    CIoTOF rawSet = DataSet(raw);
    ASSERT_EQ(rawSet.LoadSpec(true, true), 1);
    EXPECT_EQ(rawSet.m_si, 4);
    EXPECT_EQ(rawSet.m_intensities, (std::vector<double>{1, 2, 3, 4}));
    // A new object, so that no count or exponent from the raw load can carry over.
    CIoTOF processedSet = DataSet(raw);
    ASSERT_EQ(processedSet.LoadSpec(false, true), 1);
    EXPECT_EQ(processedSet.m_si, 2);
    EXPECT_EQ(processedSet.m_intensities, (std::vector<double>{7, 8}));
}

// The exponent has to reach procs in any case, as saved data without it would load with the
// default of -1.
TEST(FolderDataSet, UpdateProcsWritesTheExponentAlsoIntoAProcsWithoutOne)
{
    struct Case
    {
        const char* name;
        std::string procs;
        std::string rewritten;
    };
    // The other lines keep their text and order, but CRLF becomes LF and a last line without an
    // end gets one. The new line goes before "##END=" where there is one, so that it stays inside
    // the parameter block.
    const std::vector<Case> cases = {
        {"an exponent line is replaced", "##$SI= 4\n##$NC_proc= -1\n##END=\n",
         "##$SI= 4\n##$NC_proc= 2\n##END=\n"},
        {"without one it goes before the end line", "##$SI= 4\r\n##$TILT= yes\r\n##END=\r\n",
         "##$SI= 4\n##$TILT= yes\n##$NC_proc= 2\n##END=\n"},
        {"without an end line it goes last", "##$SI= 4\nlast", "##$SI= 4\nlast\n##$NC_proc= 2\n"},
        {"a key without equals sign is not an exponent line", "##$NC_proc 7\n",
         "##$NC_proc 7\n##$NC_proc= 2\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("dataset-update");
        const std::string path = dir.Write("run/pdata/1/procs", c.procs);
        CIoTOF set = DataSet(dir.File("run"));
        // Set by hand without loading, so UpdateProcs writes the member and not what procs held
        // before.
        set.m_ncproc = 2;
        ASSERT_EQ(set.UpdateProcs(), 1);
        EXPECT_EQ(FileContent(path), c.rewritten);
    }
}

// Saves processed and raw data into one run and reads both back. Each has to return exactly what
// was saved although only the processed part is scaled.
TEST(FolderDataSet, SavedDataReadsBackWithTheExponentItWasSavedWith)
{
    for (const char* procs : {"##$SI= 3\n", "##$SI= 3\n##$NC_proc= -1\n##END=\n"})
    {
        SCOPED_TRACE(procs);
        const CScratchDir dir("dataset-roundtrip");
        CDataSetFiles files{"##$TD= 3\n", procs, {}, {}};
        files.writeFid = false;
        files.writeReal = false;
        const std::string raw = files.Write(dir);
        CIoTOF saved = DataSet(raw);
        saved.m_ncproc = 2;
        // All three are multiples of 4, so they are stored exactly as 25, -2 and 1 and no rounding
        // loss blurs the comparison.
        saved.m_intensities = {100.0, -8.0, 4.0};
        ASSERT_EQ(saved.SaveSpec(false, true), 1);
        // SaveSpec writes only the data file. Without this call the stored 25 would load with the
        // exponent -1 as 12.5 instead of 100.
        ASSERT_EQ(saved.UpdateProcs(), 1);
        saved.m_intensities = {100.0, 200.0, 300.0};
        // The exponent is still 2 here. Raw data ignores it both when saved and when loaded.
        ASSERT_EQ(saved.SaveSpec(true, true), 1);

        CIoTOF processed = DataSet(raw);
        ASSERT_EQ(processed.LoadSpec(false, true), 1);
        EXPECT_EQ(processed.m_intensities, (std::vector<double>{100.0, -8.0, 4.0}));
        CIoTOF rawData = DataSet(raw);
        ASSERT_EQ(rawData.LoadSpec(true, true), 1);
        EXPECT_EQ(rawData.m_intensities, (std::vector<double>{100.0, 200.0, 300.0}));
    }
}

// Tells the two failures apart: 203 when procs can be read but not replaced, 202 when there is
// none to read. Both give the same message with the path of procs.
TEST(FolderDataSet, AProcsThatCannotBeRewrittenStaysAsItWas)
{
    const CScratchDir dir("dataset-procs-blocked");
    const std::string path = dir.Write("run/pdata/1/procs", "##$SI= 4\n");
    // The new procs is written beside the old one first; a folder in its
    // way makes that fail.
    std::filesystem::create_directories(path + ".partial");
    CIoTOF set = DataSet(dir.File("run"));
    set.m_ncproc = 3;
    EXPECT_EQ(CapturedStderr([&] { EXPECT_EQ(set.UpdateProcs(), 203); }),
              "CIoTOF::LoadSpec(), can't open file " + path + "\n");
    // The old text survives because the new one is complete in its own file before it takes the
    // place of procs.
    EXPECT_EQ(FileContent(path), "##$SI= 4\n");
    EXPECT_EQ(CapturedStderr([&] { EXPECT_EQ(DataSet(dir.File("none")).UpdateProcs(), 202); }),
              "CIoTOF::LoadSpec(), can't open file " + dir.File("none") + "/pdata/1/procs\n");
}

TEST(FolderDataSet, AFailedSaveLeavesTheEarlierDataFile)
{
    const CScratchDir dir("dataset-save-blocked");
    const std::string path = dir.Write("run/fid", DataBytes({1, 2, 3}));
    // A folder at the name of the temporary file keeps the new data from being written, in the
    // same way as for procs.
    std::filesystem::create_directories(path + ".partial");
    CIoTOF set = DataSet(dir.File("run"));
    set.m_intensities = {9.0};
    EXPECT_EQ(set.SaveSpec(true, true), 202);
    // Had the save opened fid itself, the three earlier values would already be lost.
    EXPECT_EQ(DataValues(path), (std::vector<int32_t>{1, 2, 3}));
}

// A reader takes what follows the key, wherever in the line the key stands, and reports by its
// result whether it found a usable value.
TEST(FolderDataSet, TheValueReadersFindTheKeyAnywhereAndRefuseIntegersOutsideTheRange)
{
    std::string text;
    EXPECT_TRUE(CIoTOF::ReadStringValue("##$QORCal= V1.0CCalibrator 4", "##$QORCal=", text));
    // The blank after the equals sign belongs to the text, whereas the number readers skip it.
    EXPECT_EQ(text, " V1.0CCalibrator 4");
    double real = 0.0;
    EXPECT_TRUE(KORU::QOR::UNSUPPORTED::ReadJcampDouble("note ##FIRSTX= 4000 Hz", "##FIRSTX=", real));
    EXPECT_DOUBLE_EQ(real, 4000.0);
    // The key has to match character for character, so a blank inside it means that it is not
    // found.
    EXPECT_FALSE(KORU::QOR::UNSUPPORTED::ReadJcampDouble("##FIRST X= 4000", "##FIRSTX=", real));
    int32_t integer = 5;
    EXPECT_TRUE(KORU::QOR::UNSUPPORTED::ReadJcampInt("##NPOINTS= 8.9", "##NPOINTS=", integer));
    EXPECT_EQ(integer, 8);
    EXPECT_FALSE(CIoTOF::ReadIntValue("##$TD= 1e10", "##$TD=", integer));
    EXPECT_FALSE(KORU::QOR::UNSUPPORTED::ReadJcampInt("##NPOINTS= -1e10", "##NPOINTS=", integer));
    // Both refused values leave the result of the last successful read in place, so a caller's
    // earlier value survives a failure.
    EXPECT_EQ(integer, 8);
}

// The search has to go on behind the text just put in. Otherwise "a" replaced by "aa" would find
// its own result again and never end.
TEST(FolderDataSet, ReplaceAllReplacesEveryOccurrenceAndAlwaysEnds)
{
    struct Case
    {
        const char* search;
        const char* replacement;
        const char* text;
        const char* expected;
    };
    // The empty search text would match at every position and is taken as nothing to do, so "abc"
    // stays as it is.
    const std::vector<Case> cases = {
        {"\t", " ", "a\t\tb", "a  b"},   {",", " ", ",,", "  "},  {"a", "aa", "xay", "xaay"},
        {"ab", "xab", "abab", "xabxab"}, {"", "x", "abc", "abc"}, {"q", "", "qqaq", "a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string target = c.text;
        KORU::QOR::UNSUPPORTED::ReplaceAll(c.search, c.replacement, target);
        EXPECT_EQ(target, c.expected);
    }
}

// Compares with the compiler's own byte swaps, element by element, so an error at the edge of a
// block shows at its index.
TEST(FolderDataSet, TheByteOrderFunctionsReverseEveryElement)
{
    // 40 elements: more than one 32-byte block of every size.
    std::vector<uint16_t> two(40);
    std::vector<uint32_t> four(40);
    std::vector<uint64_t> eight(40);
    for (size_t i = 0; i < 40; ++i)
    {
        // The bytes of each pattern differ from one another, so a wrong order cannot look right by
        // chance, and adding i tells the elements apart.
        two[i] = static_cast<uint16_t>(0x0102 + i);
        four[i] = static_cast<uint32_t>(0x01020304 + i);
        eight[i] = 0x0102030405060708ull + i;
    }
    KORU::QOR::UNSUPPORTED::SwapByteOrder2(40, two.data());
    KORU::QOR::UNSUPPORTED::SwapByteOrder4(40, four.data());
    // One element fewer than the array holds: 39 x 8 = 312 bytes are nine full blocks of 32 and a
    // rest of 24. The last element must keep its order, which shows that the rest is not handled
    // as a full block.
    KORU::QOR::UNSUPPORTED::SwapByteOrder8(39, eight.data());
    for (size_t i = 0; i < 40; ++i)
    {
        EXPECT_EQ(two[i], __builtin_bswap16(static_cast<uint16_t>(0x0102 + i)));
        EXPECT_EQ(four[i], __builtin_bswap32(static_cast<uint32_t>(0x01020304 + i)));
        EXPECT_EQ(eight[i],
                  i < 39 ? __builtin_bswap64(0x0102030405060708ull + i) : 0x0102030405060708ull + i);
    }
    // A count of 0 or less must return before the pointer is used. A negative count turned into an
    // unsigned one would become a huge length.
    KORU::QOR::UNSUPPORTED::SwapByteOrder4(0, nullptr);
    KORU::QOR::UNSUPPORTED::SwapByteOrder4(-3, nullptr);
}

} // namespace
} // namespace KORU::TEST::TOOLS
