#include "dataaccess/FileAccessLOWSTDIO.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>

using KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO;
using KORU::TEST::CScratchDir;

namespace
{

// Positioned reads serve several readers of one open file: neither the
// offset they read at nor what they read depends on the file position.
TEST(PositionedReadTest, ReadsAtTheOffsetAndLeavesThePositionAlone)
{
    CScratchDir dir("readat");
    const std::string path = dir.Write("a.bin", "0123456789");
    CFileAccessLOWSTDIO file;
    ASSERT_TRUE(file.Open(path, CFileAccessLOWSTDIO::ModeReadShared));
    file.Seek(2);
    char buffer[4] = {};
    uint64_t done = 0;
    ASSERT_TRUE(file.ReadAt(6, buffer, sizeof buffer, done));
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.Tell(), 2u);
}

TEST(PositionedReadTest, ShortReadsTellHowManyBytesArrived)
{
    CScratchDir dir("readat");
    const std::string path = dir.Write("a.bin", "abc");
    CFileAccessLOWSTDIO file;
    ASSERT_TRUE(file.Open(path, CFileAccessLOWSTDIO::ModeReadShared));
    char buffer[8] = {};
    const struct
    {
        uint64_t offset;
        uint64_t expected;
    } cases[] = {{1, 2}, {3, 0}, {100, 0}, {~0ull - 2, 0}};
    for (const auto& c : cases)
    {
        uint64_t done = 99;
        const bool ok = file.ReadAt(c.offset, buffer, sizeof buffer, done);
        // An offset beyond what the system can address is a failed call.
        EXPECT_EQ(ok, c.offset < 1000) << c.offset;
        EXPECT_EQ(done, c.expected) << c.offset;
    }
}

TEST(PositionedReadTest, AClosedFileReadsNothing)
{
    CFileAccessLOWSTDIO file;
    char buffer[1] = {};
    uint64_t done = 7;
    EXPECT_FALSE(file.ReadAt(0, buffer, 1, done));
    EXPECT_EQ(done, 0u);
}

} // namespace
