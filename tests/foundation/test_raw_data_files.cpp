// Whole files of the folder data sets: value files counted and read with
// their counts checked, files replaced only once completely written.
#include "foundation/RawDataFiles.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace KORU::TEST
{
namespace
{

using KORU::DRL::GENERIC::FileAccess;

// Binary mode keeps line ends as stored. A file that cannot be opened gives an empty string, the
// same as an empty file.
std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(RawDataFiles, ValuesAreCountedWholeAndReadLittleEndian)
{
    const CScratchDir dir("raw-values");
    // Two values and two bytes of a third.
    const std::string path = dir.Write("fid", std::string("\x01\x00\x00\x00\xfe\xff\xff\xff\x07\x07", 10));
    uint64_t count = 0;
    ASSERT_TRUE(KORU::DRL::GENERIC::CountFileValues(path, sizeof(int32_t), count).Ok());
    EXPECT_EQ(count, 2u);
    std::vector<int32_t> values;
    ASSERT_TRUE(KORU::DRL::GENERIC::ReadFileValues(path, count, values).Ok());
    EXPECT_EQ(values, (std::vector<int32_t>{1, -2}));
}

TEST(RawDataFiles, ACountBeyondTheFileFailsAndLeavesTheValues)
{
    const CScratchDir dir("raw-beyond");
    const std::string path = dir.Write("fid", std::string(8, '\0'));
    std::vector<int32_t> values = {5};
    // Asks for 4 GiB of values from a file of 8 bytes. The caller's vector must keep its 5 and not
    // be resized before the failure is known.
    const auto result = KORU::DRL::GENERIC::ReadFileValues(path, 1u << 30, values);
    EXPECT_EQ(result.status, FileAccess::CannotRead);
    EXPECT_EQ(values, std::vector<int32_t>{5});
}

// The reading into the caller's storage gives the same values in the
// storage the vector already had (a shorter file shrinks it), and a count
// beyond the file fails without allocating for it.
TEST(RawDataFiles, ValuesReadIntoTheirVectorReuseItsStorage)
{
    const CScratchDir dir("raw-into");
    const std::string longer = dir.Write("long", std::string("\x01\x00\x00\x00\xfe\xff\xff\xff\x03\x00\x00\x00", 12));
    const std::string shorter = dir.Write("short", std::string("\x09\x00\x00\x00", 4));
    std::vector<int32_t> values;
    ASSERT_TRUE(KORU::DRL::GENERIC::ReadFileValuesInto(longer, 3, values).Ok());
    EXPECT_EQ(values, (std::vector<int32_t>{1, -2, 3}));
    const int32_t* storage = values.data();
    ASSERT_TRUE(KORU::DRL::GENERIC::ReadFileValuesInto(shorter, 1, values).Ok());
    EXPECT_EQ(values, std::vector<int32_t>{9});
    // The storage for three values is enough for one, so the address must not change. A caller
    // that reads many files into one vector relies on this to avoid new allocations.
    EXPECT_EQ(values.data(), storage);
    EXPECT_EQ(KORU::DRL::GENERIC::ReadFileValuesInto(shorter, 1u << 30, values).status, FileAccess::CannotRead);
    EXPECT_EQ(KORU::DRL::GENERIC::ReadFileValuesInto(dir.File("none"), 1, values).status, FileAccess::CannotOpen);
}

TEST(RawDataFiles, ATextFileIsReadWithoutItsByteOrderMark)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const std::string mark = "\xEF\xBB\xBF";
    const std::vector<Case> cases = {
        {"a mark before the first line", mark + "##$SI= 4\r\n", "##$SI= 4\r\n"},
        {"a mark alone", mark, ""},
        {"only the first mark goes", mark + mark + "x", mark + "x"},
        {"a mark inside the text stays", "a" + mark, "a" + mark},
        {"part of a mark stays", "\xEF\xBB", "\xEF\xBB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScratchDir dir("raw-text");
        // The old content makes the case of a lone mark meaningful: the result must be empty, so
        // the text is replaced even when nothing follows the mark.
        std::string text = "old";
        ASSERT_TRUE(KORU::DRL::GENERIC::ReadTextFile(dir.Write("procs", c.bytes), text).Ok());
        EXPECT_EQ(text, c.text);
    }
}

// A folder is reported as one that cannot be opened, like a missing file, and the count of 9 shows
// that the output is left alone on both failures.
TEST(RawDataFiles, MissingFilesAndFoldersCannotBeOpened)
{
    const CScratchDir dir("raw-missing");
    uint64_t count = 9;
    EXPECT_EQ(KORU::DRL::GENERIC::CountFileValues(dir.File("none"), 4, count).status, FileAccess::CannotOpen);
    EXPECT_EQ(KORU::DRL::GENERIC::CountFileValues(dir.Str(), 4, count).status, FileAccess::CannotOpen);
    std::string text;
    EXPECT_EQ(KORU::DRL::GENERIC::ReadTextFile(dir.File("none"), text).status, FileAccess::CannotOpen);
    EXPECT_EQ(count, 9u);
}

TEST(RawDataFiles, AWriteReplacesTheFileWholeAndLeavesNoPartialFile)
{
    const CScratchDir dir("raw-write");
    const std::string path = dir.Write("1r", "old content");
    // The 256 shows the byte order on disk, 00 01 00 00, which a value like 0 could not.
    const std::vector<int32_t> values = {1, 256};
    ASSERT_TRUE(KORU::DRL::GENERIC::WriteFileReplacing(path, values).Ok());
    EXPECT_EQ(Content(path), std::string("\x01\x00\x00\x00\x00\x01\x00\x00", 8));
    // The data goes to a file with this suffix beside the target before it takes the target's
    // name, so nothing may remain under it after success.
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
}

TEST(RawDataFiles, AFailedWriteLeavesWhatStoodThere)
{
    const CScratchDir dir("raw-fail");
    // A folder in the way: the data is written beside it but cannot be
    // renamed over it.
    const std::string folder = dir.File("procs");
    // The inner folder shows afterwards that the blocked target was not emptied or removed to make
    // way for the file.
    std::filesystem::create_directories(folder + "/inside");
    const auto blocked = KORU::DRL::GENERIC::WriteFileReplacing(folder, "text", 4);
    EXPECT_EQ(blocked.status, FileAccess::CannotWrite);
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside"));
    // The file written beside the target must also be cleaned up when the rename fails.
    EXPECT_FALSE(std::filesystem::exists(folder + ".partial"));

    // The parent folder is missing, so the file cannot even be started. The status differs from
    // that of the blocked rename, and the folder is not created on the way.
    const auto unreachable = KORU::DRL::GENERIC::WriteFileReplacing(dir.File("none/fid"), "x", 1);
    EXPECT_EQ(unreachable.status, FileAccess::CannotOpen);
    EXPECT_FALSE(std::filesystem::exists(dir.File("none")));
}

TEST(RawDataFiles, DataValuesRoundHalvesAwayFromZeroAndMustFit32Bits)
{
    struct Case
    {
        double value;
        bool fits;
        int32_t rounded;
    };
    // The range is judged after rounding: 2147483647.4 becomes 2147483647 and fits, while
    // 2147483647.5 would become 2147483648 and does not. On the negative side -2147483648.4 still
    // rounds to the smallest value. NaN and infinity are refused as well.
    const std::vector<Case> cases = {
        {2.5, true, 3},
        {-2.5, true, -3},
        {-2.7, true, -3},
        {2.4999, true, 2},
        {2147483647.4, true, 2147483647},
        {2147483647.5, false, 0},
        {-2147483648.4, true, -2147483647 - 1},
        {-2147483648.5, false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
        {-std::numeric_limits<double>::infinity(), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        int32_t rounded = 0;
        EXPECT_EQ(KORU::DRL::GENERIC::RoundToInt32(c.value, rounded), c.fits);
        EXPECT_EQ(rounded, c.rounded);
    }
}

} // namespace
} // namespace KORU::TEST
