// The temporary folder and the append that never follows a link: what it
// writes, and the paths it refuses without writing anything.
#include "platform/ScratchFiles.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace KORU::PLATFORM;
namespace fs = std::filesystem;

namespace
{

// Keeps TMPDIR as it was before each test and puts it back afterwards, so a test may change it
// freely. The optional tells a variable that was unset from one that was empty.
class ScratchFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("TMPDIR"))
        {
            // Stores a copy, because a later setenv may invalidate the text that getenv returned.
            m_SavedTmpDir = old;
        }
    }
    void TearDown() override
    {
        if (m_SavedTmpDir)
        {
            setenv("TMPDIR", m_SavedTmpDir->c_str(), 1);
        }
        else
        {
            unsetenv("TMPDIR");
        }
    }
    std::string Path(const std::string& name) const { return m_Scratch.File(name); }
    std::string Content(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    KORU::TEST::CScratchDir m_Scratch{"sf"};
    // Initialised from m_Scratch, so it has to be declared after it.
    const std::string m_Dir = m_Scratch.Str();
    std::optional<std::string> m_SavedTmpDir;
};

TEST_F(ScratchFilesTest, TemporaryFolderIsTmpDirOrTheSystemDefault)
{
    setenv("TMPDIR", m_Dir.c_str(), 1);
    EXPECT_EQ(GetTemporaryFolder(), m_Dir);
    // An empty variable is treated like one that is not set.
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(GetTemporaryFolder(), "/tmp");
    unsetenv("TMPDIR");
    EXPECT_EQ(GetTemporaryFolder(), "/tmp");
}

TEST_F(ScratchFilesTest, AppendCreatesAPrivateFileAndAddsAtItsEnd)
{
    // The result converts to true on an error, so ASSERT_FALSE means that the append succeeded.
    ASSERT_FALSE(AppendToFileNoFollow(Path("log"), "one\n"));
    ASSERT_FALSE(AppendToFileNoFollow(Path("log"), "two\n"));
    ASSERT_FALSE(AppendToFileNoFollow(Path("log"), ""));
    EXPECT_EQ(Content("log"), "one\ntwo\n");
    struct stat st = {};
    ASSERT_EQ(stat(Path("log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "no access for group and others";
}

TEST_F(ScratchFilesTest, LinksFoldersFifosAndSecondNamesAreRefusedUntouched)
{
    // The unnamed stream is closed at the end of the statement, so "keep" is in the file before
    // the links are made.
    std::ofstream(Path("victim"), std::ios::binary) << "keep";
    fs::create_symlink(Path("victim"), Path("link"));
    EXPECT_TRUE(AppendToFileNoFollow(Path("link"), "x"));
    // A dangling link does not create its target either.
    fs::create_symlink(Path("absent"), Path("dangling"));
    EXPECT_TRUE(AppendToFileNoFollow(Path("dangling"), "x"));
    EXPECT_FALSE(fs::exists(Path("absent")));

    fs::create_directory(Path("folder"));
    EXPECT_TRUE(AppendToFileNoFollow(Path("folder"), "x"));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // The fifo has no reader. An ordinary blocking open for writing would wait here without end,
    // so the refusal has to come at once.
    EXPECT_TRUE(AppendToFileNoFollow(Path("fifo"), "x"));
    // A hard link looks like a regular file; what sets it apart is that the file now has two
    // names.
    fs::create_hard_link(Path("victim"), Path("second"));
    EXPECT_TRUE(AppendToFileNoFollow(Path("second"), "x"));
    EXPECT_EQ(Content("victim"), "keep");
}

TEST_F(ScratchFilesTest, AFileOfAnotherOwnerIsRefused)
{
    if (geteuid() != 0)
    {
        GTEST_SKIP() << "giving a file away needs root";
    }
    std::ofstream(Path("theirs"), std::ios::binary) << "keep";
    ASSERT_EQ(chown(Path("theirs").c_str(), 65534, 65534), 0);
    // Root is normally allowed to write to this file, so the refusal comes from the owner and not
    // from the file's permission bits.
    EXPECT_EQ(AppendToFileNoFollow(Path("theirs"), "x"), std::errc::permission_denied);
    EXPECT_EQ(Content("theirs"), "keep");
}

} // namespace
