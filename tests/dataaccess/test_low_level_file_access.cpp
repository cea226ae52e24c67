/*
 * Checks a file object on low-level IO, a byte buffer with a CRC, and the conversion of seconds to
 * integer time stamps. The file tests put content into a folder of their own with a plain stream,
 * act on it through CFileAccessLOWSTDIO, and then check return values, the position or the bytes
 * read back with another stream. Two ways of failing are kept apart: a refused open, a second
 * close or a refused buffer access returns false, while an unknown mode, positioning a closed file
 * or an unusable time throws. The buffer and time tests need no disk.
 */
#include "dataaccess/CRCBufferAccess.h"
#include "dataaccess/CalcRetentionTimeInSeconds.h"
#include "dataaccess/DataAccessException.h"
#include "dataaccess/FileAccessLOWSTDIO.h"
#include "dataaccess/PathStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using KORU::OMRA::CalcRetentionTimeInSeconds;
using KORU::OMRA::COMRAContentException;
using KORU::OMRA::COMRAFileException;
using KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO;
using KORU::OMRA::CONTAINER::CRCBufferAccess;
namespace fs = std::filesystem;

namespace
{

// GoogleTest builds a new fixture for each test, so each one starts in an empty folder and may
// reuse names such as "a.bin".
class LowLevelFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment variable, when set, replaces the temporary folder of the system.
        const char* base = std::getenv("KORU_TEST_TMP");
        const fs::path root = base != nullptr ? fs::path(base) : fs::temp_directory_path();
        // mkdtemp creates only the last component, so the root has to exist before it is called.
        fs::create_directories(root);
        std::string pattern = (root / "llXXXXXX").string();
        // mkdtemp overwrites the six X in place. The pattern must therefore be a writable string
        // ending in them, and it holds the real folder name only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Dir = pattern;
    }
    void TearDown() override
    {
        // The overload with an error code keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(m_Dir, ignored);
    }
    std::string Path(const std::string& name) const { return (fs::path(m_Dir) / name).string(); }
    std::string Put(const std::string& name, const std::string& content)
    {
        // The unnamed stream is destroyed at the end of this statement, so the bytes are written
        // and the file is closed before a test opens it.
        std::ofstream(Path(name), std::ios::binary) << content;
        return Path(name);
    }
    std::string Content(const std::string& name) const
    {
        // Reads with a separate stream, so the result shows what is on disk and not what the
        // object under test reports.
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string m_Dir;
};

TEST_F(LowLevelFileTest, ReadModeNeedsAnExistingRegularFile)
{
    CFileAccessLOWSTDIO file;
    EXPECT_FALSE(file.Open(Path("missing.qel"), CFileAccessLOWSTDIO::ModeReadShared));
    EXPECT_FALSE(file.IsOpen());
    // A folder is no file, although the system would open it for reading.
    EXPECT_FALSE(file.Open(m_Dir, CFileAccessLOWSTDIO::ModeReadShared));
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(LowLevelFileTest, SecondOpenOfAnOpenObjectDoesNothing)
{
    Put("a.bin", "abcdef");
    CFileAccessLOWSTDIO file;
    ASSERT_TRUE(file.Open(Path("a.bin"), CFileAccessLOWSTDIO::ModeReadShared));
    // The open object keeps its file, even for a path that does not exist.
    EXPECT_TRUE(file.Open(Path("missing.bin"), CFileAccessLOWSTDIO::ModeReadShared));
    // Six bytes are the length of "abcdef", which shows that a.bin is still the file behind the
    // object. The true from the second Open alone would not tell that.
    EXPECT_EQ(file.GetLength(), 6u);
}

TEST_F(LowLevelFileTest, ModeOutsideTheFiveThrowsInvalidAccessMode)
{
    CFileAccessLOWSTDIO file;
    // The valid modes run from 0 to 4; these two values lie just outside either end.
    for (const int32_t mode : {5, -1})
    {
        try
        {
            file.Open(Path("x"), mode);
            FAIL() << "mode " << mode;
        }
        catch (const COMRAFileException& e)
        {
            EXPECT_STREQ(e.what(), "invalid access mode");
            EXPECT_EQ(e.GetCode(), 98u);
            EXPECT_EQ(e.GetFileName(), Path("x"));
        }
    }
}

TEST_F(LowLevelFileTest, CloseTwiceReportsOnlyTheFirst)
{
    Put("a.bin", "x");
    CFileAccessLOWSTDIO file;
    ASSERT_TRUE(file.Open(Path("a.bin"), CFileAccessLOWSTDIO::ModeReadShared));
    EXPECT_TRUE(file.Close());
    // The result tells whether there was something to close, so a repeated Close is harmless but
    // returns false.
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());
}

// One row states what a mode must do: whether Open creates a missing file, whether it empties an
// existing one, and which transfers work afterwards.
struct ModeCase
{
    int32_t mode;
    bool opensMissing;
    bool truncatesExisting;
    bool canRead;
    bool canWrite;
};

class OpenModeTest : public LowLevelFileTest, public ::testing::WithParamInterface<ModeCase>
{
};

// Runs once per row. It opens a missing file, then an existing one of five bytes, and tries a read
// and a write on the latter.
TEST_P(OpenModeTest, ModeDecidesCreationTruncationAndAccess)
{
    const ModeCase c = GetParam();
    {
        CFileAccessLOWSTDIO missing;
        EXPECT_EQ(missing.Open(Path("new.bin"), c.mode), c.opensMissing);
    }
    Put("old.bin", "12345");
    CFileAccessLOWSTDIO file;
    ASSERT_TRUE(file.Open(Path("old.bin"), c.mode));
    EXPECT_EQ(file.GetLength(), c.truncatesExisting ? 0u : 5u);
    char buffer[2] = {};
    uint64_t done = 0;
    // Success alone is not enough, since a read may succeed with fewer bytes than asked for; both
    // bytes must arrive.
    const bool read = file.Read(buffer, 2, done) && done == 2;
    // A truncating mode leaves nothing to read. For mode 3 canRead is true, but the file is empty
    // by now, so the expected value is false.
    EXPECT_EQ(read, c.canRead && !c.truncatesExisting);
    // Puts the write at the start of the file, wherever the read attempt left the position.
    file.Seek(0);
    const bool written = file.Write("ab", 2, done) && done == 2;
    EXPECT_EQ(written, c.canWrite);
}

// The columns follow the fields of ModeCase. The last row, for example, creates, truncates and
// writes but cannot read.
INSTANTIATE_TEST_SUITE_P(AllModes, OpenModeTest,
                         ::testing::Values(ModeCase{0, false, false, true, false},
                                           ModeCase{1, false, false, true, true},
                                           ModeCase{2, false, false, false, true},
                                           ModeCase{3, true, true, true, true},
                                           ModeCase{4, true, true, false, true}));

TEST_F(LowLevelFileTest, WritingModesKeepOtherWritersOutAndMarkTheFileAsBeingWritten)
{
    Put("a.bin", "data");
    CFileAccessLOWSTDIO writer;
    ASSERT_TRUE(writer.Open(Path("a.bin"), CFileAccessLOWSTDIO::ModeReadWriteExisting));
    // The status is asked from the same process that holds the file, and the writer is noticed all
    // the same.
    EXPECT_EQ(KORU::OMRA::StdFileHelper::GetPathStatus(Path("a.bin")),
              KORU::OMRA::StdFileHelper::PathIsBeingWritten);

    CFileAccessLOWSTDIO second;
    // Creating would cut the file: refused, and the content stays.
    EXPECT_FALSE(second.Open(Path("a.bin"), CFileAccessLOWSTDIO::ModeReadWriteCreate));
    // Intact content shows that the refusal comes before the truncation. Emptying the file first
    // and checking for other writers afterwards would lose the data.
    EXPECT_EQ(Content("a.bin"), "data");
    // Readers share with writers.
    CFileAccessLOWSTDIO reader;
    EXPECT_TRUE(reader.Open(Path("a.bin"), CFileAccessLOWSTDIO::ModeReadShared));

    writer.Close();
    EXPECT_EQ(KORU::OMRA::StdFileHelper::GetPathStatus(Path("a.bin")),
              KORU::OMRA::StdFileHelper::PathIsFreeFile);
}

TEST_F(LowLevelFileTest, GetLengthKeepsThePositionInTheMiddle)
{
    Put("a.bin", std::string(100, 'x'));
    CFileAccessLOWSTDIO file;
    ASSERT_TRUE(file.Open(Path("a.bin"), CFileAccessLOWSTDIO::ModeReadShared));
    // A position of 40 in 100 bytes exposes a length query that moves to the end and does not
    // return: Tell would then give 100, or 0 after a rewind.
    file.Seek(40);
    EXPECT_EQ(file.GetLength(), 100u);
    EXPECT_EQ(file.Tell(), 40u);
}

TEST_F(LowLevelFileTest, ShortReadAtTheEndTellsHowManyArrived)
{
    Put("a.bin", "abc");
    CFileAccessLOWSTDIO file;
    ASSERT_TRUE(file.Open(Path("a.bin"), CFileAccessLOWSTDIO::ModeReadShared));
    file.Seek(1);
    char buffer[8] = {};
    uint64_t done = 0;
    // From position 1 of three bytes only two remain, yet the read of eight succeeds. A caller has
    // to look at done to learn how much of the buffer is valid.
    EXPECT_TRUE(file.Read(buffer, sizeof buffer, done));
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(std::string(buffer, 2), "bc");
}

TEST_F(LowLevelFileTest, PositioningOfAClosedFileThrowsTheLowLevelTexts)
{
    CFileAccessLOWSTDIO file;
    // Takes the operation as a callable so that it runs inside the try block. FAIL returns from
    // this lambda only, so the remaining operations are still checked.
    const auto expectFailure = [](auto call, const char* text)
    {
        try
        {
            call();
            FAIL() << text;
        }
        catch (const COMRAFileException& e)
        {
            EXPECT_STREQ(e.what(), text);
            EXPECT_EQ(e.GetCode(), 116u);
            // The object was never opened, and the exception carries an empty file name.
            EXPECT_EQ(e.GetFileName(), "");
        }
    };
    expectFailure([&] { (void)file.GetLength(); }, "file length failed for low level IO");
    expectFailure([&] { (void)file.Tell(); }, "telling failed for low level IO");
    expectFailure([&] { file.Seek(0); }, "seeking failed for low level IO");
}

TEST_F(LowLevelFileTest, SetLengthCutsTheFile)
{
    Put("a.bin", "abcdef");
    CFileAccessLOWSTDIO file;
    ASSERT_TRUE(file.Open(Path("a.bin"), CFileAccessLOWSTDIO::ModeReadWriteExisting));
    EXPECT_TRUE(file.SetLength(2));
    file.Close();
    EXPECT_EQ(Content("a.bin"), "ab");
}

TEST_F(LowLevelFileTest, DestructorClosesAndReleasesTheWriterLock)
{
    Put("a.bin", "x");
    {
        // The inner scope ends the writer's life without a call to Close. The Open after it is the
        // probe: a lock that outlived the object would make it fail.
        CFileAccessLOWSTDIO writer;
        ASSERT_TRUE(writer.Open(Path("a.bin"), CFileAccessLOWSTDIO::ModeWriteExisting));
    }
    CFileAccessLOWSTDIO next;
    EXPECT_TRUE(next.Open(Path("a.bin"), CFileAccessLOWSTDIO::ModeWriteExisting));
}

// --- CRC buffer ----------------------------------------------------------

std::vector<uint8_t> BytesOf(const CRCBufferAccess& buffer)
{
    // Copies the whole content, whatever the current position is.
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

TEST(CRCBufferAccessTest, WriteInsertsAtThePosition)
{
    CRCBufferAccess buffer;
    ASSERT_TRUE(buffer.Write("abc", 3));
    // Position 1 lies between 'a' and 'b'. The write shifts "bc" back instead of replacing 'b',
    // and the position ends at 2, just behind the inserted byte.
    buffer.SetPosition(1);
    ASSERT_TRUE(buffer.Write("X", 1));
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{'a', 'X', 'b', 'c'}));
    EXPECT_EQ(buffer.GetPosition(), 2u);
}

TEST(CRCBufferAccessTest, RefusedWritesAndReadsChangeNothing)
{
    CRCBufferAccess buffer;
    EXPECT_FALSE(buffer.Write("a", 0));
    EXPECT_FALSE(buffer.Write(nullptr, 1));
    ASSERT_TRUE(buffer.Write("abcd", 4));
    // A position beyond the bytes would leave a gap of unknown bytes.
    buffer.SetPosition(9);
    EXPECT_FALSE(buffer.Write("z", 1));
    EXPECT_EQ(buffer.GetSize(), 4u);

    buffer.SetPosition(2);
    char target[4] = {'-', '-', '-', '-'};
    EXPECT_FALSE(buffer.Read(target, 0));
    // From position 2 of four bytes only two are left, so asking for three fails as a whole.
    // Unlike the file object, the buffer gives no short reads: the position and the target stay as
    // they were.
    EXPECT_FALSE(buffer.Read(target, 3));
    EXPECT_EQ(buffer.GetPosition(), 2u);
    EXPECT_EQ(target[0], '-');
    EXPECT_TRUE(buffer.Read(target, 2));
    EXPECT_EQ(std::string(target, 2), "cd");
    EXPECT_EQ(buffer.GetPosition(), 4u);
    // Beyond the end there is nothing to read.
    buffer.SetPosition(10);
    EXPECT_FALSE(buffer.Read(target, 1));
}

TEST(CRCBufferAccessTest, CrcOfKnownContent)
{
    CRCBufferAccess buffer;
    // An empty buffer has a CRC of 0.
    EXPECT_EQ(buffer.ComputeCRC(), 0u);
    ASSERT_TRUE(buffer.Write("abc", 3));
    EXPECT_EQ(buffer.ComputeCRC(), 0x9B73448Cu);
    // The CRC covers all bytes, wherever the position stands.
    buffer.SetPosition(1);
    EXPECT_EQ(buffer.ComputeCRC(), 0x9B73448Cu);
}

TEST(CRCBufferAccessTest, ClearEmptiesAndRewinds)
{
    CRCBufferAccess buffer;
    // Reserving room adds no bytes: the content checked further down is just what Write put in.
    buffer.Reserve(100);
    ASSERT_TRUE(buffer.Write("abc", 3));
    buffer.Clear();
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.GetPosition(), 0u);
    EXPECT_EQ(buffer.ComputeCRC(), 0u);
    ASSERT_TRUE(buffer.Write("abc", 3));
    // The same bytes give the same value as in a new buffer, so nothing of the earlier content
    // lingers after Clear.
    EXPECT_EQ(buffer.ComputeCRC(), 0x9B73448Cu);
}

// --- Retention-time base -------------------------------------------------

TEST(CalcRetentionTimeInSecondsTest, SecondsBecomeTimeStampsOfTheBase)
{
    // The stamp is seconds times 1000000 divided by the base, so the base is the length of one
    // unit in microseconds. 1.5 s with base 1000 gives 1500000 / 1000 = 1500.
    struct Case
    {
        int32_t base;
        double seconds;
        uint64_t stamp;
    };
    const Case cases[] = {
        {1000, 1.5, 1500},
        {1, 2.5, 2500000},
        {1000000, 7.9, 7},                  // truncated towards zero
        {1000, -0.0004, 0},                 // above -1 unit truncates to 0
        {1, 1e13, 10000000000000000000ull}, // above 2^63 keeps its top bit
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CalcRetentionTimeInSeconds(c.base).ToTimeStamp(c.seconds), c.stamp)
            << c.base << " " << c.seconds;
    }
}

TEST(CalcRetentionTimeInSecondsTest, ZeroBaseThrows)
{
    try
    {
        // The constructor itself refuses the zero, before it could serve as a divisor in a
        // conversion.
        CalcRetentionTimeInSeconds calc(0);
        FAIL();
    }
    catch (const COMRAContentException& e)
    {
        EXPECT_STREQ(e.what(), "invalid time stamp base");
        EXPECT_EQ(e.GetCode(), 18u);
    }
}

TEST(CalcRetentionTimeInSecondsTest, UnrepresentableTimeStampsAreRefused)
{
    // With base 1 a stamp counts microseconds. 2e13 s would need 2e19, which is above the 64-bit
    // limit of about 1.8e19, while 1e13 s still fits. -1 s gives -1000000, and NaN and infinity
    // have no integer value.
    const CalcRetentionTimeInSeconds calc(1);
    for (const double seconds : {-1.0, -5.0, std::nan(""), 2e13, std::numeric_limits<double>::infinity()})
    {
        EXPECT_THROW((void)calc.ToTimeStamp(seconds), COMRAContentException) << seconds;
    }
    // A negative base turns positive times negative.
    EXPECT_THROW((void)CalcRetentionTimeInSeconds(-1000).ToTimeStamp(1.0), COMRAContentException);
}

} // namespace
