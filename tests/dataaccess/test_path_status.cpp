/*
 * Checks the path routines of StdFileHelper, first those that only work on text and then those
 * that look at or change the disk. The text tests run tables of inputs and expected results. The
 * disk tests use PathOnDisk, which gives each test its own scratch folder, and compare complete
 * path strings, so the form of a returned path is checked as well as the file it names. The status
 * tests hold files open with locks while they ask, and the order of taking, asking and releasing
 * matters there. The log handler is shared by the whole process, so the test that replaces it
 * installs a plain one at the end.
 */
#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "dataaccess/PathStatus.h"
#include "platform/FileSystem.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace KORU::OMRA;
using namespace KORU::OMRA::StdFileHelper;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Text routines

struct TextCase
{
    const char* input;
    const char* expected;
};

TEST(PathText, NormalizePath)
{
    // Blanks at the ends and one trailing '/' go, and backslashes become '/'. Doubled separators
    // inside stay, and a lone "/" is kept, as removing it would turn the root into an empty path.
    const TextCase cases[] = {
        {"", ""},
        // The trailing separator was a backslash when the trailing '/' was
        // removed, so it survives the conversion.
        {"  C:\\data\\run\\  ", "C:/data/run/"},
        {"C:/data/run/", "C:/data/run"},
        {"\n /x/y \t\n", "/x/y"},
        // Only one leading line feed goes, and a line feed is not a blank.
        {"\n\nx", "\nx"},
        {"a\\b//c", "a/b//c"},
        {"/", "/"},
    };
    for (const auto& c : cases)
    {
        // The quotation marks make leading and trailing blanks visible in a failure message.
        EXPECT_EQ(NormalizePath(c.input), c.expected) << "«" << c.input << "»";
    }
}

TEST(PathText, CombineAndTrims)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* expected;
    };
    // Separators of either kind are stripped at the joint and one '/' is put in, so "a\\\\" and
    // "\\/b" give "a/b". Those elsewhere stay as they are, as in "C:\\a/b". If one side is empty,
    // the other comes back without an added separator.
    const Case cases[] = {{"C:/a/", "/b", "C:/a/b"}, {"", "b", "b"},   {"a", "", "a"},
                          {"a\\\\", "\\/b", "a/b"},  {"/", "b", "/b"}, {"C:\\a", "b", "C:\\a/b"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Combine(c.first, c.second), c.expected) << c.first << " + " << c.second;
    }
    // The second argument is a set of characters and not a suffix: both the '/' and the backslash
    // go, in whatever order they stand.
    EXPECT_EQ(TrimRightOf("abc/\\", "/\\"), "abc");
    EXPECT_EQ(TrimRightOf("///", "/"), "");
    EXPECT_EQ(TrimLeftOf("\\/abc/", "/\\"), "abc/");
    EXPECT_EQ(TrimLeftOf("", "/"), "");
}

TEST(PathText, ReduceToLeaf)
{
    // A trailing separator is dropped before the cut, so "a/b/" gives "b" and not an empty leaf.
    // The root has no leaf and becomes empty.
    const TextCase cases[] = {{"a/b/c", "c"}, {"a/b/", "b"}, {"abc", "abc"}, {"abc/", "abc"},
                              {"a\\b", "b"},  {"/", ""},     {"", ""}};
    for (const auto& c : cases)
    {
        std::string path = c.input;
        ReduceToLeaf(path);
        EXPECT_EQ(path, c.expected) << c.input;
    }
}

// The path loses its trailing separator and is then split at the last one left. Without one, the
// leaf is not assigned: "abc/" sets only the parent, to "abc", and "abc" sets neither. Callers
// have to give both outputs a value beforehand. Directly below the root the parent is "/", not an
// empty string.
TEST(PathText, SplitPath)
{
    struct Case
    {
        const char* path;
        const char* pathAfter;
        const char* leaf;
        const char* parent;
    };
    // "L" and "P" mark outputs that are left untouched.
    const Case cases[] = {
        {"abc/", "abc", "L", "abc"},
        {"a/b", "a/b", "b", "a"},
        {"a/b/", "a/b", "b", "a"},
        {"abc", "abc", "L", "P"},
        {"C:\\x\\y", "C:\\x\\y", "y", "C:\\x"},
        {"/abc", "/abc", "abc", "/"},
        {"/abc/", "/abc", "abc", "/"},
        {"/data/run/", "/data/run", "run", "/data"},
    };
    for (const auto& c : cases)
    {
        std::string path = c.path;
        std::string leaf = "L";
        std::string parent = "P";
        SplitPath(path, leaf, parent);
        EXPECT_EQ(path, c.pathAfter) << c.path;
        EXPECT_EQ(leaf, c.leaf) << c.path;
        EXPECT_EQ(parent, c.parent) << c.path;
    }
}

TEST(PathText, GetExtensionTakesAtMostThreeCharacters)
{
    // A longer extension counts as none and is not cut short: "x.json" gives "", not "jso". The
    // text after the last dot decides, and its case is kept.
    const TextCase cases[] = {
        {"x.DLL", "DLL"}, {"x.json", ""}, {"analysis.qel", "qel"}, {"analysis.qel_idx", ""},
        {"noext", ""},    {"x.", ""},     {"a.b.c", "c"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetExtension(c.input), c.expected) << c.input;
    }
}

TEST(PathText, NumericLeafOrder)
{
    // The number at the start of the leaf decides first, whatever the folder: "/q/5" comes before
    // "/p/7". A leaf without digits counts as 0, so "x" precedes "1". Equal numbers, as in "7b"
    // and "7c", fall back to comparing the text.
    const NumericLeafOrder less;
    EXPECT_TRUE(less("/p/2", "/p/10"));
    EXPECT_FALSE(less("/p/10", "/p/2"));
    EXPECT_TRUE(less("/p/a", "/p/b")); // both 0: plain text
    EXPECT_TRUE(less("/p/x", "/p/1"));
    EXPECT_TRUE(less("/q/5", "/p/7"));
    EXPECT_TRUE(less("/p/7b", "/p/7c"));
    // Digit runs far beyond 64 bits neither overflow nor break the order.
    const std::string huge(40, '9');
    EXPECT_TRUE(less("/p/5", "/p/" + huge));
    EXPECT_TRUE(less("/p/" + huge + "a", "/p/" + huge + "b"));
}

// ---------------------------------------------------------------------------
// Routines on the file system

namespace
{

class PathOnDisk : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return m_Dir + "/" + name; }
    std::string Write(const std::string& name)
    {
        const std::string p = Path(name);
        // Creates the folders above the file too, so a test can set up a deep tree with a single
        // name.
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << "data";
        return p;
    }

    // Must stay declared before m_Dir: members are initialised in the order of their declaration,
    // and m_Dir takes its value from this object.
    KORU::TEST::CScratchDir m_Scratch{"ps"};
    std::string m_Dir = m_Scratch.Str();
};

// Collects the lines that reach the log handler while it lives.
class CapturingHandler : public COMRALogHandler
{
public:
    void HandleLogLine(const std::string& line, uint32_t) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

} // namespace

TEST_F(PathOnDisk, StatusOfFoldersFilesAndMissingPaths)
{
    const std::string file = Write("analysis.qel");
    EXPECT_EQ(GetPathStatus(m_Dir), PathIsFolder);
    EXPECT_EQ(GetPathStatus(m_Dir + "/"), PathIsFolder);
    EXPECT_EQ(GetPathStatus(file), PathIsFreeFile);
    // The path is normalized before the lookup, so surrounding blanks, a line feed or backslashes
    // do not make an existing file look missing.
    EXPECT_EQ(GetPathStatus("  " + file + "\n"), PathIsFreeFile);
    EXPECT_EQ(GetPathStatus(m_Dir + "\\analysis.qel"), PathIsFreeFile);
    EXPECT_EQ(GetPathStatus(Path("none")), PathIsMissing);
    // A path that leads through a regular file counts as missing, not as an error.
    EXPECT_EQ(GetPathStatus(file + "/below"), PathIsMissing);
    EXPECT_EQ(GetPathStatus(""), PathIsMissing);
    EXPECT_EQ(GetPathStatus("/"), PathIsFolder);

    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0666), 0);
    EXPECT_EQ(GetPathStatus(Path("fifo")), PathStatusOther);
    // A name of 300 characters exceeds the 255 bytes that common Linux file systems allow. The
    // lookup then fails for a reason other than absence, which gives the status "other" instead of
    // "missing".
    EXPECT_EQ(GetPathStatus(Path(std::string(300, 'x'))), PathStatusOther);

    EXPECT_TRUE(IsFile(file));
    EXPECT_FALSE(IsFile(m_Dir));
    EXPECT_FALSE(IsFile(Path("none")));
}

TEST_F(PathOnDisk, StatusOfFilesInUse)
{
    const std::string file = Write("analysis.qel");

    // Another open file description holds the writer's lock.
    {
        // The lock is declared after the handle and is therefore destroyed first, while the
        // descriptor is still open.
        KORU::PLATFORM::CFileHandle writer(open(file.c_str(), O_WRONLY | O_CLOEXEC));
        KORU::PLATFORM::CWriteLock lock;
        // Lock returns something that tests true on failure, so false means that the lock was
        // obtained.
        ASSERT_FALSE(lock.Lock(writer.Get()));
        EXPECT_EQ(GetPathStatus(file), PathIsBeingWritten);
        // A file in use is still a file: IsFile must not depend on the status being "free".
        EXPECT_TRUE(IsFile(file));
    }
    EXPECT_EQ(GetPathStatus(file), PathIsFreeFile);

    // A reader that refuses writers.
    {
        std::error_code error;
        KORU::PLATFORM::CFileHandle reader = KORU::PLATFORM::OpenReadExclusive(file, error);
        ASSERT_FALSE(error);
        EXPECT_EQ(GetPathStatus(file), PathIsNotExclusive);
    }

    // A read-only file that nobody holds.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Missing write permission gives the same status as a reader that refuses writers, so a caller
    // cannot tell the two apart by it.
    EXPECT_EQ(GetPathStatus(file), PathIsNotExclusive);
    EXPECT_TRUE(IsFile(file));
}

TEST_F(PathOnDisk, FileWrittenByAnotherProcessHasStatusFour)
{
    const std::string file = Write("analysis.qel");
    // Two pipes keep the processes in step: the child reports on the first that it holds the lock,
    // and waits on the second until the parent has asked for the status.
    int ready[2];
    int finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        KORU::PLATFORM::CFileHandle writer(open(file.c_str(), O_WRONLY | O_APPEND));
        KORU::PLATFORM::CWriteLock lock;
        // A true result from Lock is a failure, hence 'n' for true.
        const char ok = lock.Lock(writer.Get()) ? 'n' : 'y';
        (void)!write(ready[1], &ok, 1);
        char c = 0;
        (void)!read(finish[0], &c, 1);
        // _exit leaves without running destructors or exit handlers. A normal return would let the
        // child go on with the test run and remove the scratch folder that the parent still uses.
        _exit(0);
    }
    char ok = 0;
    // Blocks until the child has tried to lock the file; asking for the status earlier would be a
    // race.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    EXPECT_EQ(GetPathStatus(file), PathIsBeingWritten);
    const char c = 'x';
    ASSERT_EQ(write(finish[1], &c, 1), 1);
    int status = 0;
    // Waiting for the exit makes sure the child's descriptor and its lock are gone before the
    // status is asked again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(GetPathStatus(file), PathIsFreeFile);
    for (int fd : {ready[0], ready[1], finish[0], finish[1]})
    {
        close(fd);
    }
}

TEST_F(PathOnDisk, FileInFolderIsFoundIgnoringCase)
{
    Write("analysis.qel");
    fs::create_directory(Path("FID"));
    // The listing is compared without regard to case, so the upper-case name below also matches on
    // a file system that tells cases apart.
    EXPECT_TRUE(IsFileInFolder("analysis.qel", m_Dir));
    EXPECT_TRUE(IsFileInFolder("ANALYSIS.QEL", m_Dir));
    EXPECT_TRUE(IsFileInFolder("ANALYSIS.QEL", m_Dir + "/"));
    // A folder of the name is no file, in either case.
    EXPECT_FALSE(IsFileInFolder("FID", m_Dir));
    EXPECT_FALSE(IsFileInFolder("fid", m_Dir));
    EXPECT_FALSE(IsFileInFolder("ANALYSIS.KEZ", m_Dir));
    // A missing folder is simply a "no" and throws nothing.
    EXPECT_FALSE(IsFileInFolder("analysis.qel", Path("none")));
}

TEST_F(PathOnDisk, ContainsFileBelowSearchesTheWholeTree)
{
    Write("a/b/c/fid");
    Write("a/other.txt");
    EXPECT_TRUE(ContainsFileBelow(m_Dir, "FID"));
    // The folder the search starts in is searched itself, not only those below it.
    EXPECT_TRUE(ContainsFileBelow(Path("a/b/c"), "fid"));
    EXPECT_FALSE(ContainsFileBelow(m_Dir, "ser"));
    // A folder named like the file does not count.
    EXPECT_FALSE(ContainsFileBelow(m_Dir, "c"));
    EXPECT_FALSE(ContainsFileBelow(Path("none"), "fid"));

    // A link back to a folder above ends the walk instead of looping.
    fs::create_directory_symlink(m_Dir, Path("a/b/up"));
    // A name that is not there forces the walk through the whole tree, so this call shows that the
    // link does not trap it. A search that finds its file might stop before reaching the link.
    EXPECT_FALSE(ContainsFileBelow(m_Dir, "ser"));
    EXPECT_TRUE(ContainsFileBelow(m_Dir, "fid"));
}

TEST_F(PathOnDisk, CollectFoldersInTextAndNumericOrder)
{
    Write("1r");
    Write("pdata/1/1r");
    Write("pdata/2/1R");
    Write("pdata/10/1r");
    Write("pdata/x/procs");
    fs::create_directory(Path("pdata/3"));
    fs::create_directory(Path("pdata/3/1r")); // a folder, not a file

    FolderSet plain;
    // The start folder holds a "1r" and is part of the result, without the trailing separator
    // given here. In plain text order "pdata/10" comes before "pdata/2".
    CollectFoldersContaining(plain, m_Dir + "/", "1r");
    EXPECT_EQ(std::vector<std::string>(plain.begin(), plain.end()),
              (std::vector<std::string>{m_Dir, Path("pdata/1"), Path("pdata/10"), Path("pdata/2")}));

    NumericFolderSet numeric;
    // The file name is matched without regard to case, and the leaf numbers now put 2 before 10.
    CollectFoldersContaining(numeric, Path("pdata"), "1R");
    EXPECT_EQ(std::vector<std::string>(numeric.begin(), numeric.end()),
              (std::vector<std::string>{Path("pdata/1"), Path("pdata/2"), Path("pdata/10")}));

    // Results are added to what the set holds already.
    CollectFoldersContaining(plain, Path("pdata/x"), "procs");
    // Four folders from the first walk plus "pdata/x".
    EXPECT_EQ(plain.size(), 5u);

    // A folder reached twice counts once, under the path walked first: the
    // link "0link" is listed before the folder "2" it names.
    fs::create_directory_symlink(Path("pdata/2"), Path("pdata/0link"));
    // "0link" leads the result because its leaf starts with the number 0, ahead of 1 and 10.
    NumericFolderSet linked;
    CollectFoldersContaining(linked, Path("pdata"), "1r");
    EXPECT_EQ(std::vector<std::string>(linked.begin(), linked.end()),
              (std::vector<std::string>{Path("pdata/0link"), Path("pdata/1"), Path("pdata/10")}));
}

TEST_F(PathOnDisk, ListFilesWithExtensionIsFlatAndIgnoresCase)
{
    Write("a.DLL");
    Write("b.dll");
    Write("c.so");
    Write("d.dllx");
    Write("sub/e.dll");
    fs::create_directory(Path("f.dll"));
    // The old entry must vanish: the listing replaces the content of the vector, whereas the
    // folder sets above are added to.
    std::vector<std::string> paths{"stale"};
    ListFilesWithExtension(paths, m_Dir, "dll");
    // Sorting keeps the check independent of the order in which the system lists a folder.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{Path("a.DLL"), Path("b.dll")}));

    ListFilesWithExtension(paths, Path("none"), "dll");
    // A missing folder also clears the result and raises no exception.
    EXPECT_TRUE(paths.empty());
}

TEST_F(PathOnDisk, FailedListingIsAFileExceptionThatIsLogged)
{
    auto handler = std::make_shared<CapturingHandler>();
    COMRALogHandler::SetLogHandler(handler);
    // The overlong name makes the listing fail with an error other than "missing", which the walks
    // would accept silently.
    const std::string unlistable = Path(std::string(300, 'x'));

    struct Walk
    {
        const char* text;
        std::function<void()> run;
    };
    FolderSet folders;
    std::vector<std::string> paths;
    const Walk walks[] = {
        {"", [&] { ContainsFileBelow(unlistable, "fid"); }},
        {"GetPathOfImpl", [&] { CollectFoldersContaining(folders, unlistable, "1r"); }},
        {"", [&] { ListFilesWithExtension(paths, unlistable, "dll"); }},
    };
    for (const auto& walk : walks)
    {
        // Each walk starts with an empty record, so the count below covers its own line only.
        handler->lines.clear();
        try
        {
            walk.run();
            ADD_FAILURE() << "no exception for «" << walk.text << "»";
        }
        catch (const COMRAFileException& e)
        {
            EXPECT_EQ(e.GetCode(), 97u);
            // The exception names the search pattern inside the folder, not the folder alone.
            EXPECT_EQ(e.GetFileName(), unlistable + "/*.*");
            EXPECT_STREQ(e.what(), walk.text);
        }
        ASSERT_EQ(handler->lines.size(), 1u);
        // Only the end of the line is compared, so whatever the log puts in front of it does not
        // matter.
        EXPECT_TRUE(handler->lines[0].ends_with(std::string(" OMRA error: ") + walk.text))
            << handler->lines[0];
    }
    COMRALogHandler::SetLogHandler(std::make_shared<COMRALogHandler>());
}

TEST_F(PathOnDisk, CreateFolderTreeCreatesMissingParents)
{
    // True means that something was created; a path that exists already gives false, as the calls
    // further down show.
    EXPECT_TRUE(CreateFolderTree(Path("a/b/c")));
    EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
    EXPECT_TRUE(CreateFolderTree(Path("a/x/")));
    EXPECT_TRUE(fs::is_directory(Path("a/x")));
    EXPECT_TRUE(CreateFolderTree(m_Dir + "\\w\\v"));
    EXPECT_TRUE(fs::is_directory(Path("w/v")));

    // Something exists already: nothing is created.
    EXPECT_FALSE(CreateFolderTree(Path("a")));
    Write("file");
    EXPECT_FALSE(CreateFolderTree(Path("file")));
    EXPECT_FALSE(CreateFolderTree(Path("file/sub")));
    EXPECT_FALSE(fs::exists(Path("file/sub")));
}

// A relative path is created from the working folder, its first component
// included, as an absolute one is; a failure tells why.
TEST_F(PathOnDisk, CreateFolderTreeOfRelativePaths)
{
    const KORU::TEST::CWorkingFolder working(m_Dir);
    // Covers one component, several, a trailing separator, a leading "./" and a backslash, which
    // has to act as a separator and not become part of the name.
    for (const char* path : {"single", "top/sub/leaf", "trailing/", "./dotted", "back\\slashed"})
    {
        std::error_code reason;
        EXPECT_TRUE(CreateFolderTree(path, reason)) << path << ": " << reason.message();
    }
    EXPECT_TRUE(fs::is_directory(Path("single")));
    EXPECT_TRUE(fs::is_directory(Path("top/sub/leaf")));
    EXPECT_TRUE(fs::is_directory(Path("trailing")));
    EXPECT_TRUE(fs::is_directory(Path("dotted")));
    EXPECT_TRUE(fs::is_directory(Path("back/slashed")));

    Write("file");
    // "single" is refused only because the loop above created it, so these cases have to come
    // second. The empty path is an invalid argument and does not stand for the working folder.
    const struct
    {
        const char* path;
        std::errc reason;
    } refused[] = {
        {"single", std::errc::file_exists},
        {"file", std::errc::file_exists},
        {"file/sub", std::errc::not_a_directory},
        {"", std::errc::invalid_argument},
    };
    for (const auto& c : refused)
    {
        std::error_code reason;
        EXPECT_FALSE(CreateFolderTree(c.path, reason)) << c.path;
        // Comparing an error_code with std::errc goes by the general meaning of the error and not
        // by its raw number.
        EXPECT_TRUE(reason == c.reason) << c.path << ": " << reason.message();
    }
}
