// The folder data-set dump: which data file it writes and how it scales
// it, the exponent it leaves in the processing parameters so that the data
// read back as written, and what it refuses or reports.
#include "tests/toolbox/tools/ToolsTestSupport.h"

#include "toolbox/tools/DumpFolderDataSet.h"
#include "toolbox/tools/FolderDataSet.h"

#include <filesystem>

namespace KORU::TEST::TOOLS
{
namespace
{

using KORU::QOR::UNSUPPORTED::CIoTOF;
using KORU::QOR::UNSUPPORTED::dump_torve;

// Goes the whole way round: dump_torve stores scaled integers and the exponent, then a fresh
// CIoTOF reads both files and has to arrive at the scaled values again.
TEST(FolderDataSetDump, ProcessedDataIsScaledByTheExponentAndReadsBackWithIt)
{
    // The exponent line is rewritten where procs has one and added where it
    // has none; either way the stored quarter values read back times four.
    for (const char* procs : {"##$SI= 2\n##$NC_proc= -1\n", "##$SI= 2\n"})
    {
        SCOPED_TRACE(procs);
        const CScratchDir dir("dump-torve-scaled");
        // The members are, in order, the text of acqus, the text of procs, the values of fid and
        // the values of 1r. The sevens and zeros differ from what is dumped, so an untouched file
        // can be told from a written one.
        CDataSetFiles files{"##$TD= 2\n", procs, {0, 0}, {7, 7}};
        const std::string raw = files.Write(dir);

        // With exponent 2 the values are divided by 4: 10 / 4 = 2.5, which rounds away from zero
        // to 3, and -2.5 to -3. Reading back gives 3 x 4 = 12, so the difference from 10 is the
        // expected rounding loss.
        EXPECT_EQ(dump_torve(raw.c_str(), "1", {10.0, -10.0}, false, true, 2), 1);

        EXPECT_EQ(DataValues(dir.File("run/pdata/1/1r")), (std::vector<int32_t>{3, -3}));
        EXPECT_EQ(DataValues(dir.File("run/fid")), (std::vector<int32_t>{0, 0}));
        CIoTOF back(".\\", ".\\", raw, "1");
        ASSERT_EQ(back.LoadSpec(false, true), 1);
        // Had the old -1 stayed in procs, or had the line not been added, the stored 3 would load
        // as 1.5.
        EXPECT_EQ(back.m_ncproc, 2);
        EXPECT_EQ(back.m_intensities, (std::vector<double>{12.0, -12.0}));
    }
}

TEST(FolderDataSetDump, TheChoiceOfDataFile)
{
    // The path in written is relative to the scratch folder and names the one file that the two
    // flags must select.
    struct Case
    {
        const char* name;
        bool writeRaw;
        bool writeProcessed;
        const char* written;
        std::vector<int32_t> values;
    };
    // Raw data is stored unscaled; processed data by 2^-exponent.
    const std::vector<Case> cases = {
        {"raw wins over processed", true, true, "run/fid", {10, 20}},
        {"raw alone", true, false, "run/fid", {10, 20}},
        {"the real processed file", false, true, "run/pdata/1/1r", {5, 10}},
        {"else the imaginary processed file", false, false, "run/pdata/1/1i", {5, 10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("dump-torve-choice");
        // Both files start as 1, 1, values that no case writes, so a file still holding them was
        // not touched.
        CDataSetFiles files{"##$TD= 2\n", "##$SI= 2\n", {1, 1}, {1, 1}};
        const std::string raw = files.Write(dir);

        ASSERT_EQ(dump_torve(raw.c_str(), "1", {10.0, 20.0}, c.writeRaw, c.writeProcessed, 1), 1);

        // With exponent 1 the processed files hold 10 / 2 = 5 and 20 / 2 = 10, while the raw file
        // keeps 10 and 20.
        EXPECT_EQ(DataValues(dir.File(c.written)), c.values);
        for (const char* other : {"run/fid", "run/pdata/1/1r"})
        {
            // Skips the file that was meant to change. When the imaginary file is the target, both
            // of the others are checked.
            if (std::string(other) != c.written)
            {
                EXPECT_EQ(DataValues(dir.File(other)), (std::vector<int32_t>{1, 1})) << other;
            }
        }
    }
}

// The data file is written before procs is updated. A failure in the second step is reported, but
// it does not take back the first.
TEST(FolderDataSetDump, AMissingProcessedFolderKeepsTheWrittenRawFileAndSays203)
{
    const CScratchDir dir("dump-torve-no-pdata");
    CDataSetFiles files{"##$TD= 2\n", "", {0, 0}};
    // Without procs there is nothing to rewrite the exponent into, which leads to 203 although the
    // raw file was stored.
    files.writeProcs = false;
    files.writeReal = false;
    const std::string raw = files.Write(dir);

    EXPECT_EQ(dump_torve(raw.c_str(), "1", {4.0, 5.0}, true, false, 0), 203);
    EXPECT_EQ(DataValues(dir.File("run/fid")), (std::vector<int32_t>{4, 5}));
}

TEST(FolderDataSetDump, RefusalsLeaveWhatStoodThere)
{
    const CScratchDir dir("dump-torve-refused");
    CDataSetFiles files{"##$TD= 2\n", "##$SI= 2\n##$NC_proc= -1\n", {0, 0}, {7, 8}};
    const std::string raw = files.Write(dir);
    // Kept so that the end of the test can compare the whole file: a refused dump may not change
    // the exponent either, or the old data would load with the wrong scale.
    const std::string procs = FileContent(dir.File("run/pdata/1/procs"));

    EXPECT_EQ(dump_torve(nullptr, "1", {1.0}, false, true, 0), 303);
    EXPECT_EQ(dump_torve(raw.c_str(), nullptr, {1.0}, false, true, 0), 303);
    // A value that does not fit the 32-bit file refuses the whole dump.
    EXPECT_EQ(dump_torve(raw.c_str(), "1", {1.0, 1e12}, false, true, 0), 303);
    // An exponent whose power of two would overflow.
    EXPECT_EQ(dump_torve(raw.c_str(), "1", {1.0, 2.0}, false, true, 2000), 303);
    // In the third call the first value, 1.0, would have fitted. Finding 7 and 8 here shows that
    // no part of a refused dump reaches the file.
    EXPECT_EQ(DataValues(dir.File("run/pdata/1/1r")), (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(FileContent(dir.File("run/pdata/1/procs")), procs);
}

TEST(FolderDataSetDump, ALinkOrFolderAtTheDataFileIsRefused)
{
    const CScratchDir dir("dump-torve-link");
    CDataSetFiles files{"##$TD= 2\n", "##$SI= 2\n", {0, 0}};
    // Leaves the name 1r free, since creating a link fails where a file already exists.
    files.writeReal = false;
    const std::string raw = files.Write(dir);
    const std::string elsewhere = dir.Write("elsewhere", "keep");
    // The link leads to a file outside the run folder. The dump must neither write through it into
    // that file nor put a new file in its place.
    std::filesystem::create_symlink(elsewhere, dir.File("run/pdata/1/1r"));
    std::filesystem::create_directory(dir.File("run/pdata/1/1i"));

    EXPECT_EQ(dump_torve(raw.c_str(), "1", {1.0, 2.0}, false, true, 0), 303);
    // With both flags false the target is 1i, which is a folder here.
    EXPECT_EQ(dump_torve(raw.c_str(), "1", {1.0, 2.0}, false, false, 0), 303);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("run/pdata/1/1r")));
    EXPECT_EQ(FileContent(elsewhere), "keep");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("run/pdata/1/1i")));
}

// Both calls replace an existing file, but only the first may say so. The second still has to
// write its values.
TEST(FolderDataSetDump, AReplacedDataFileIsReportedOnce)
{
    const CScratchDir dir("dump-torve-replaced");
    CDataSetFiles files{"##$TD= 2\n", "##$SI= 2\n", {0, 0}, {1, 1}};
    const std::string raw = files.Write(dir);
    const std::string target = dir.File("run/pdata/1/1r");

    // The expectation runs inside the lambda, so the status is checked while the error stream is
    // being captured.
    const std::string first =
        CapturedStderr([&] { EXPECT_EQ(dump_torve(raw.c_str(), "1", {2.0, 2.0}, false, true, 0), 1); });
    const std::string second =
        CapturedStderr([&] { EXPECT_EQ(dump_torve(raw.c_str(), "1", {3.0, 3.0}, false, true, 0), 1); });

    EXPECT_EQ(first, "debug dump replaces " + target + "\n");
    EXPECT_EQ(second, "");
    // The silent second call did its work: with exponent 0 the values 3.0 are stored as 3.
    EXPECT_EQ(DataValues(target), (std::vector<int32_t>{3, 3}));
}

} // namespace
} // namespace KORU::TEST::TOOLS
