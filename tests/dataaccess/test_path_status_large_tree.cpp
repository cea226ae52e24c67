// The search for the folders holding a file of a name in a tree of many
// folders, which is walked on several threads: it finds what the serial walk
// finds, and every tree that the threads cannot decide the same way (links
// to folders, unlistable folders) is still decided, or refused, as the
// serial walk does.
#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "dataaccess/PathStatus.h"
#include "platform/ParallelFolderWalk.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdio>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace KORU::OMRA;
using namespace KORU::OMRA::StdFileHelper;
namespace fs = std::filesystem;
namespace PF = KORU::PLATFORM;

namespace
{

// Enough spectrum folders directly below the root for the threads to take
// the tree.
constexpr int kFolders = 400;

// A tree of numbered spectrum folders, each with an "acqus" and, by its
// number, a "fid" in one of several cases, none, a folder named "fid", a
// link named "fid" to a file or to nothing, or processed data below it
// holding a "fid" of its own; the folders expected to be found are kept.
class LargeTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const char* const kCases[] = {"fid", "FID", "Fid", "fId"};
        for (int k = 1; k <= kFolders; ++k)
        {
            const std::string folder = Path(std::to_string(k));
            Write(folder + "/acqus");
            switch (k % 9)
            {
            case 0:
                break; // no data
            case 1:
                fs::create_directories(folder + "/fid"); // a folder, not a file
                break;
            case 2:
                Write(folder + "/pdata/1/fid");
                Write(folder + "/pdata/1/procs");
                fs::create_directories(folder + "/pdata/2");
                m_Expected.push_back(folder + "/pdata/1");
                break;
            case 3:
                fs::create_symlink(Path("1/acqus"), folder + "/fid");
                m_Expected.push_back(folder);
                break;
            case 4:
                fs::create_symlink(Path("nothing"), folder + "/FID");
                m_Expected.push_back(folder);
                break;
            default:
                Write(folder + "/" + kCases[k % 4]);
                m_Expected.push_back(folder);
                break;
            }
        }
        Write(Path("FID"));
        m_Expected.push_back(m_Dir);
        std::sort(m_Expected.begin(), m_Expected.end());
    }

    std::string Path(const std::string& name) const { return m_Dir + "/" + name; }
    static void Write(const std::string& path)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << "data";
    }

    static std::vector<std::string> Sorted(std::vector<std::string> paths)
    {
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    std::vector<std::string> Collected() const
    {
        FolderSet folders;
        CollectFoldersContaining(folders, m_Dir, "fid");
        return {folders.begin(), folders.end()};
    }

    KORU::TEST::CScratchDir m_Scratch{"pslarge"};
    std::string m_Dir = m_Scratch.Str();
    std::vector<std::string> m_Expected;
};

// Collects the lines that reach the log handler while it lives.
class CapturingHandler : public COMRALogHandler
{
public:
    void HandleLogLine(const std::string& line, uint32_t) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

TEST_F(LargeTree, ThreadsFindWhatTheSerialWalkFinds)
{
    std::vector<std::string> found{"kept"};
    ASSERT_TRUE(PF::CollectFoldersHoldingInParallel(m_Dir, "FID", found));
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), "kept");
    found.erase(found.begin());
    EXPECT_EQ(Sorted(found), m_Expected);

    // The same tree with a link back to the root below a spectrum folder:
    // the threads leave it to the serial walk, which enters the root once
    // and so finds the same folders.
    const std::vector<std::string> byThreads = Collected();
    EXPECT_EQ(byThreads, m_Expected);
    fs::create_directory_symlink(m_Dir, Path("7/up"));
    std::vector<std::string> none;
    EXPECT_FALSE(PF::CollectFoldersHoldingInParallel(m_Dir, "FID", none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(Collected(), byThreads);

    // In numeric order of the last component, as the reader lists them.
    NumericFolderSet numeric;
    CollectFoldersContaining(numeric, m_Dir + "/", "FID");
    const NumericFolderSet expected(m_Expected.begin(), m_Expected.end());
    EXPECT_EQ(std::vector<std::string>(numeric.begin(), numeric.end()),
              std::vector<std::string>(expected.begin(), expected.end()));
    std::vector<std::string> inOrder{"stale"};
    CollectFoldersContaining(inOrder, m_Dir, "fid");
    EXPECT_EQ(inOrder, std::vector<std::string>(expected.begin(), expected.end()));
}

TEST_F(LargeTree, FolderReachedTwiceCountsUnderThePathWalkedFirst)
{
    // "0link" sorts before the folder "5" it names, so the serial walk takes
    // the folder under the link's path and skips "5" when it meets it again.
    fs::create_directory_symlink(Path("5"), Path("0link"));
    std::vector<std::string> expected = m_Expected;
    std::replace(expected.begin(), expected.end(), Path("5"), Path("0link"));
    EXPECT_EQ(Collected(), Sorted(expected));
}

TEST_F(LargeTree, UndecidedTreesAreLeftToTheSerialWalk)
{
    // Each link names a folder that the serial walk has entered before it
    // meets the link, so it finds what it finds without the link.
    struct Case
    {
        const char* link;
        const char* target;
    };
    const Case cases[] = {
        {"9x", "11/pdata"},    // a link to a folder in the root
        {"2/pdata/2/x", "11"}, // a link to a folder deeper down
    };
    for (const Case& c : cases)
    {
        fs::create_directory_symlink(Path(c.target), Path(c.link));
        std::vector<std::string> found;
        EXPECT_FALSE(PF::CollectFoldersHoldingInParallel(m_Dir, "FID", found)) << c.link;
        EXPECT_TRUE(found.empty()) << c.link;
        EXPECT_EQ(Collected(), m_Expected) << c.link;
        fs::remove(Path(c.link));
    }

    std::vector<std::string> found;
    EXPECT_FALSE(PF::CollectFoldersHoldingInParallel(Path("none"), "FID", found));
    // A root of a few folders is not worth the threads.
    EXPECT_FALSE(PF::CollectFoldersHoldingInParallel(Path("2"), "FID", found));
    EXPECT_TRUE(found.empty());
}

// Runs the body in a child process without the rights to read any folder
// regardless of its permissions (the capabilities that let a privileged user,
// as the tests run in CI, list every folder); the child's failures are
// printed by it and reported through its exit status.
void WithoutOverridingRights(const std::function<void()>& body)
{
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        bool dropped = syscall(SYS_capget, &header, data) == 0;
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        {
            const auto bit = static_cast<uint32_t>(1u << (cap % 32));
            data[cap / 32].effective &= ~bit;
            data[cap / 32].permitted &= ~bit;
            data[cap / 32].inheritable &= ~bit;
        }
        dropped = dropped && syscall(SYS_capset, &header, data) == 0;
        if (!dropped)
        {
            ADD_FAILURE() << "the child could not drop its rights";
        }
        else
        {
            body();
        }
        std::fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended abnormally";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed (see its messages above)";
}

TEST_F(LargeTree, UnlistableFolderFailsAsInTheSerialWalk)
{
    ASSERT_EQ(chmod(Path("123").c_str(), 0), 0);
    WithoutOverridingRights(
        [this]
        {
            auto handler = std::make_shared<CapturingHandler>();
            COMRALogHandler::SetLogHandler(handler);
            std::vector<std::string> found;
            EXPECT_FALSE(PF::CollectFoldersHoldingInParallel(m_Dir, "FID", found));
            try
            {
                Collected();
                ADD_FAILURE() << "no exception for an unlistable folder";
            }
            catch (const COMRAFileException& e)
            {
                EXPECT_EQ(e.GetCode(), 97u);
                EXPECT_EQ(e.GetFileName(), Path("123") + "/*.*");
            }
            EXPECT_EQ(handler->lines.size(), 1u);
            COMRALogHandler::SetLogHandler(std::make_shared<COMRALogHandler>());
        });
    chmod(Path("123").c_str(), 0755);
}

} // namespace
