/*
 * Runs the file copy, move and open calls against real files in a scratch folder, then checks the
 * program folder, library loading and sleeping without one. The fixture makes a new folder before
 * each file test and removes it afterwards, so the tests share no files. Most file calls return an
 * error code, so a false result means success. After a refused call the tests also look at the
 * disk, because a refusal must leave existing files as they were and create no new ones.
 */
#include "platform/Clock.h"
#include "platform/DynamicLibrary.h"
#include "platform/LowLevelFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace KORU::PLATFORM;
namespace fs = std::filesystem;

namespace
{

class LowLevelFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("KORU_TEST_TMP");
        const fs::path root = base != nullptr ? fs::path(base) : fs::temp_directory_path();
        // mkdtemp makes only the last folder of its path, so a root that does not exist yet has to
        // be made first.
        fs::create_directories(root);
        // mkdtemp replaces the six X in place, so the pattern must be a writable string;
        // afterwards it holds the real folder name.
        std::string pattern = (root / "lfXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Dir = pattern;
    }
    void TearDown() override
    {
        // With an error code passed in, a failed removal does not throw out of the teardown.
        std::error_code ignored;
        fs::remove_all(m_Dir, ignored);
    }
    std::string Path(const std::string& name) const { return (fs::path(m_Dir) / name).string(); }
    std::string Content(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string m_Dir;
};

TEST_F(LowLevelFileTest, CopyReplacesTheTargetAndMoveReplacesInOneStep)
{
    const std::string big(200000, 'q');
    std::ofstream(Path("a"), std::ios::binary) << big;
    std::ofstream(Path("b"), std::ios::binary) << "old content that is longer than nothing";
    ASSERT_FALSE(CopyFileReplacing(Path("a"), Path("b")));
    EXPECT_EQ(Content("b"), big);

    std::ofstream(Path("c"), std::ios::binary) << "ccc";
    ASSERT_FALSE(MoveFileReplacing(Path("c"), Path("b")));
    EXPECT_EQ(Content("b"), "ccc");
    EXPECT_FALSE(fs::exists(Path("c")));
    // Here true is the error: a missing source fails the copy and must not leave an empty target
    // behind.
    EXPECT_TRUE(CopyFileReplacing(Path("missing"), Path("d")));
    EXPECT_FALSE(fs::exists(Path("d")));
}

TEST_F(LowLevelFileTest, WriterOpenNeverCutsAFileAnotherWriterHolds)
{
    std::ofstream(Path("a"), std::ios::binary) << "payload";
    FileOpenOptions write;
    write.write = true;
    write.denyOtherWriters = true;
    COsFile first;
    ASSERT_FALSE(first.Open(Path("a"), write));
    FileOpenOptions create = write;
    // Truncating belongs to this open, so the refusal has to come before the file is cut;
    // otherwise the payload would be gone although the open failed.
    create.createOrTruncate = true;
    COsFile second;
    EXPECT_EQ(second.Open(Path("a"), create), std::errc::resource_unavailable_try_again);
    EXPECT_EQ(Content("a"), "payload");
}

TEST_F(LowLevelFileTest, CreateNewOpenMakesAFreshFileAndOpensNothingThatStandsThere)
{
    FileOpenOptions fresh;
    fresh.read = false;
    fresh.write = true;
    fresh.createNew = true;
    COsFile file;
    ASSERT_FALSE(file.Open(Path("new"), fresh));
    uint64_t done = 0;
    ASSERT_FALSE(file.Write("abc", 3, done));
    // Close reports success as true, the reverse of the error codes that Open and Write return.
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(Content("new"), "abc");

    // An existing file, a folder, a link to a file and a dangling link all
    // refuse the open and stay as they were.
    fs::create_directory(Path("folder"));
    fs::create_symlink(Path("new"), Path("link"));
    // An open that followed this link would create its target, which is why "nowhere" must still
    // be missing after the loop.
    fs::create_symlink(Path("nowhere"), Path("dangling"));
    for (const char* name : {"new", "folder", "link", "dangling"})
    {
        COsFile again;
        EXPECT_EQ(again.Open(Path(name), fresh), std::errc::file_exists) << name;
        EXPECT_FALSE(again.IsOpen());
    }
    EXPECT_EQ(Content("new"), "abc");
    EXPECT_FALSE(fs::exists(Path("nowhere")));

    // Creating a new file without write access, or together with createOrTruncate, is an invalid
    // combination, refused before anything appears on disk.
    FileOpenOptions readOnly = fresh;
    readOnly.read = true;
    readOnly.write = false;
    COsFile refused;
    EXPECT_EQ(refused.Open(Path("other"), readOnly), std::errc::invalid_argument);
    FileOpenOptions both = fresh;
    both.createOrTruncate = true;
    EXPECT_EQ(refused.Open(Path("other"), both), std::errc::invalid_argument);
    EXPECT_FALSE(fs::exists(Path("other")));
}

TEST_F(LowLevelFileTest, ExclusiveReadOpenAdmitsNoOtherExclusiveOpenOrWriterUntilClosed)
{
    std::ofstream(Path("a"), std::ios::binary) << "payload";
    FileOpenOptions exclusive;
    exclusive.exclusive = true;
    COsFile first;
    ASSERT_FALSE(first.Open(Path("a"), exclusive));
    COsFile second;
    EXPECT_EQ(second.Open(Path("a"), exclusive), std::errc::resource_unavailable_try_again);
    FileOpenOptions write;
    write.write = true;
    write.denyOtherWriters = true;
    COsFile writer;
    EXPECT_EQ(writer.Open(Path("a"), write), std::errc::resource_unavailable_try_again);
    // A plain reader is not held off.
    COsFile reader;
    EXPECT_FALSE(reader.Open(Path("a"), FileOpenOptions{}));

    char bytes[7] = {};
    uint64_t done = 0;
    EXPECT_FALSE(first.Read(bytes, sizeof(bytes), done));
    EXPECT_EQ(done, sizeof(bytes));
    ASSERT_TRUE(first.Close());
    // The same object whose open was refused above can be opened once the first holder has closed.
    EXPECT_FALSE(second.Open(Path("a"), exclusive));
}

TEST(PlatformServicesTest, HostFolderHoldsTheRunningProgram)
{
    const std::string folder = GetHostExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    // Compares the folders by identity on disk, not by spelling; /proc/self/exe is the kernel's
    // link to the running program.
    EXPECT_TRUE(fs::equivalent(fs::path(folder), fs::canonical("/proc/self/exe").parent_path()));
}

TEST(PlatformServicesTest, LibrariesLoadOnlyByAbsolutePath)
{
    CDynamicLibrary library;
    std::string error;
    EXPECT_FALSE(library.Load("libz.so.1", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(library.IsLoaded());
}

// Notes each duration instead of waiting, so the test can compare the exact calls.
class CRecordingSleeper : public ISleeper
{
public:
    void SleepFor(std::chrono::milliseconds duration) override { m_Waits.push_back(duration.count()); }
    std::vector<long long> m_Waits;
};

TEST(PlatformServicesTest, SleepsGoThroughTheInstalledSleeper)
{
    auto sleeper = std::make_shared<CRecordingSleeper>();
    {
        CScopedSleeper scoped(sleeper);
        SleepFor(std::chrono::milliseconds(200));
        SleepFor(std::chrono::milliseconds(100));
    }
    // The scope has ended, so this wait must not reach the recorder: the list stays at 200 and
    // 100.
    SleepFor(std::chrono::milliseconds(1));
    EXPECT_EQ(sleeper->m_Waits, (std::vector<long long>{200, 100}));
}

} // namespace
