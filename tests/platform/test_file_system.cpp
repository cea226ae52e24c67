/*
 * Exercises file queries, directory listings, name lookup and file locks against real files in a
 * scratch folder held by the fixture. Most functions return a std::error_code, so an expected
 * false means success, and IsMissingError groups the errors that mean nothing is there. The lock
 * tests open the same file several times, since locks conflict between separate opens even within
 * one process; one test repeats this with a forked child. Objects that hold a file or a lock have
 * to stay in scope until the probe has run.
 */
#include "platform/FileSystem.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace KORU::PLATFORM;
namespace fs = std::filesystem;

namespace
{

class FileSystemTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return (fs::path(m_Dir) / name).string(); }
    // The stream is a temporary that closes at the end of its statement, so the content is in the
    // file before the path is returned. An existing file of that name is replaced.
    std::string Write(const std::string& name, const std::string& content = "data")
    {
        const std::string p = Path(name);
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

    // Has to stay before m_Dir, whose initialiser reads it; members are initialised in the order
    // of their declaration.
    KORU::TEST::CScratchDir m_Scratch{"fs"};
    std::string m_Dir = m_Scratch.Str();
};

// A descriptor of its own open file description, as another writer has it.
int OpenForWriting(const std::string& path)
{
    // Without O_CREAT the file has to exist already; on failure the result is -1, which the
    // callers put into a handle.
    return open(path.c_str(), O_WRONLY | O_CLOEXEC);
}

} // namespace

TEST_F(FileSystemTest, FileInfoTellsKindsSizeAndMissingPaths)
{
    const std::string file = Write("a.dat", "12345");
    FileInfo info;
    ASSERT_FALSE(GetFileInfo(file, info));
    EXPECT_EQ(info.kind, EntryKind::RegularFile);
    EXPECT_EQ(info.size, 5u);
    EXPECT_TRUE(info.modified.IsKnown());
    EXPECT_NE(info.inode, 0u);

    ASSERT_FALSE(GetFileInfo(m_Dir, info));
    EXPECT_EQ(info.kind, EntryKind::Directory);

    // Both a missing leaf and a leading component that is a file mean that
    // nothing exists there.
    EXPECT_TRUE(IsMissingError(GetFileInfo(Path("none"), info)));
    EXPECT_TRUE(IsMissingError(GetFileInfo(file + "/x", info)));
    EXPECT_TRUE(IsMissingError(CheckPathExists(file + "/x")));
    EXPECT_FALSE(CheckPathExists(file));
    // A path that may not be read can still exist, so a refused permission must not count as
    // missing.
    EXPECT_FALSE(IsMissingError(std::make_error_code(std::errc::permission_denied)));
}

TEST_F(FileSystemTest, FileInfoWithoutFollowingShowsALinkItself)
{
    const std::string file = Write("a.dat", "12345");
    fs::create_symlink(file, Path("link"));
    FileInfo info;
    ASSERT_FALSE(GetFileInfoNoFollow(Path("link"), info));
    // The link itself is neither a file nor a folder; the following query below reports the
    // target's kind for the same path.
    EXPECT_EQ(info.kind, EntryKind::Other);
    ASSERT_FALSE(GetFileInfo(Path("link"), info));
    EXPECT_EQ(info.kind, EntryKind::RegularFile);
    ASSERT_FALSE(GetFileInfoNoFollow(file, info));
    EXPECT_EQ(info.kind, EntryKind::RegularFile);
    EXPECT_EQ(info.size, 5u);
    ASSERT_FALSE(GetFileInfoNoFollow(m_Dir, info));
    EXPECT_EQ(info.kind, EntryKind::Directory);
    EXPECT_TRUE(IsMissingError(GetFileInfoNoFollow(Path("none"), info)));
}

TEST_F(FileSystemTest, MakeDirectoryNeedsParentAndRefusesExisting)
{
    EXPECT_FALSE(MakeDirectory(Path("new")));
    EXPECT_TRUE(fs::is_directory(Path("new")));
    EXPECT_EQ(MakeDirectory(Path("new")), std::errc::file_exists);
    // Only the last component is created, so a missing parent "a" makes the call fail instead of
    // being added.
    EXPECT_TRUE(IsMissingError(MakeDirectory(Path("a/b"))));
}

TEST_F(FileSystemTest, ListingIsOrderedByUpperCasedNameAndFollowsLinks)
{
    Write("b.txt");
    Write("A.txt");
    Write("a.txt");
    fs::create_directory(Path("Sub"));
    fs::create_directory_symlink(Path("Sub"), Path("link"));
    fs::create_symlink(Path("gone"), Path("dangling"));

    // The leftover entry shows whether the listing replaces the vector's content or appends to it.
    std::vector<DirectoryEntry> entries{DirectoryEntry{"stale", false}};
    ASSERT_FALSE(ListDirectory(m_Dir, entries));
    std::vector<std::string> names;
    for (const auto& e : entries)
    {
        names.push_back(e.name + (e.isDirectory ? "/" : ""));
    }
    // "A.txt" and "a.txt" are equal in upper case, so their own bytes decide and 'A' comes first.
    // "Sub" comes last because S follows L once case is ignored. A link to a folder counts as a
    // folder, while a dangling link is still listed, as a non-folder.
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "a.txt", "b.txt", "dangling", "link/", "Sub/"}));

    EXPECT_TRUE(IsMissingError(ListDirectory(Path("none"), entries)));
    // A failed listing empties the vector, so entries of an earlier call cannot be taken for its
    // result.
    EXPECT_TRUE(entries.empty());
}

// Names that share their first eight upper-cased bytes, differ only in case
// or in length, and numbered names that sort by text, not by number: the
// listing's order is that of (upper-cased name, name) for all of them.
TEST_F(FileSystemTest, ListingOrderHoldsForLongSharedPrefixesAndManyNames)
{
    // The underscore lies between the upper-case and the lower-case letters. It therefore sorts
    // after H in upper case, but would sort before h if names were compared in lower case.
    std::vector<std::string> names{"ABCDEFGH", "abcdefgh", "ABCDEFGHa", "abcdefghA", "ABCDEFGHb",
                                   "abcdefg",  "ABCDEFG_", "abcdefgh1", "ABCDEFGH0", "Z"};
    for (int k = 300; k >= 1; --k)
    {
        // 7919 shares no factor with 1000, so the 300 products leave 300 different remainders, in
        // scattered order: 1 gives 919, 2 gives 838.
        names.push_back(std::to_string(k * 7919 % 1000));
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const auto& name : names)
    {
        Write(name);
    }
    const auto upper = [](std::string text)
    {
        for (char& c : text)
        {
            // The cast to unsigned char is needed because toupper is undefined for negative values
            // other than EOF, which a plain char can hold.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return text;
    };
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b)
              { return upper(a) != upper(b) ? upper(a) < upper(b) : a < b; });

    std::vector<DirectoryEntry> entries;
    ASSERT_FALSE(ListDirectory(m_Dir, entries));
    std::vector<std::string> listed;
    for (const auto& e : entries)
    {
        listed.push_back(e.name);
    }
    EXPECT_EQ(listed, expected);
    // Each neighbouring pair is compared both ways, so a comparison that calls two different names
    // equal fails as well.
    for (size_t i = 1; i < expected.size(); ++i)
    {
        EXPECT_TRUE(ListingOrderLess(expected[i - 1], expected[i])) << expected[i - 1] << " " << expected[i];
        EXPECT_FALSE(ListingOrderLess(expected[i], expected[i - 1])) << expected[i - 1] << " " << expected[i];
    }

    // The same entries unordered, taken in listing order one at a time: a
    // few first, then the rest.
    std::vector<DirectoryEntry> unordered;
    ASSERT_FALSE(ListDirectoryUnordered(m_Dir, unordered));
    ASSERT_EQ(unordered.size(), expected.size());
    CListingOrder order(unordered);
    std::vector<std::string> taken;
    for (int k = 0; k < 3; ++k)
    {
        // Next is dereferenced without a check because the size was just compared with the
        // expected list, which has far more than three names.
        taken.push_back(order.Next()->name);
    }
    EXPECT_EQ(taken, std::vector<std::string>(expected.begin(), expected.begin() + 3));
    while (const DirectoryEntry* entry = order.Next())
    {
        taken.push_back(entry->name);
    }
    EXPECT_EQ(taken, expected);
    // Asking again after the end has to give null once more, not start over or run past the
    // entries.
    EXPECT_EQ(order.Next(), nullptr);

    std::vector<DirectoryEntry> none;
    EXPECT_EQ(CListingOrder(none).Next(), nullptr);
    EXPECT_TRUE(IsMissingError(ListDirectoryUnordered(Path("none"), unordered)));
    EXPECT_TRUE(unordered.empty());
}

TEST_F(FileSystemTest, DirectoryOpensChildrenByNameWithTheirIdentity)
{
    fs::create_directories(Path("a/b"));
    fs::create_directory_symlink(Path("a/b"), Path("a/link"));
    Write("a/file");

    CDirectory root;
    ASSERT_FALSE(CDirectory::Open(Path("a"), root));
    struct Case
    {
        const char* child;
        const char* identityOf;
    };
    // The link has to open the folder it points at, so both children are expected to have the
    // device and inode of "a/b".
    for (const Case& c : {Case{"b", "a/b"}, Case{"link", "a/b"}})
    {
        CDirectory child;
        ASSERT_FALSE(root.OpenChild(c.child, child)) << c.child;
        FileInfo info;
        ASSERT_FALSE(GetFileInfo(Path(c.identityOf), info));
        uint64_t device = 0;
        uint64_t inode = 0;
        ASSERT_FALSE(child.GetIdentity(device, inode));
        EXPECT_EQ(device, info.device) << c.child;
        EXPECT_EQ(inode, info.inode) << c.child;
    }
    CDirectory b;
    ASSERT_FALSE(root.OpenChild("b", b));
    // Created after the folder was opened, so the listing has to show the folder as it is when
    // List is called.
    Write("a/b/inner");
    std::vector<DirectoryEntry> entries;
    ASSERT_FALSE(b.List(entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "inner");

    // A missing entry and a file are not folders to open.
    for (const char* name : {"none", "file"})
    {
        CDirectory child;
        // A regular file in place of a folder counts as missing too, and the output handle stays
        // closed.
        EXPECT_TRUE(IsMissingError(root.OpenChild(name, child))) << name;
        EXPECT_FALSE(child.IsOpen()) << name;
    }
    CDirectory missing;
    EXPECT_TRUE(IsMissingError(CDirectory::Open(Path("none"), missing)));
}

TEST_F(FileSystemTest, CaseInsensitiveLookupPrefersTheExactName)
{
    Write("CALIBRATOR.AMI");
    // The result carries the spelling found on disk, not the one asked for, so that the path can
    // be opened.
    EXPECT_EQ(FindFileCaseInsensitive(m_Dir, "Calibrator.ami"), Path("CALIBRATOR.AMI"));
    EXPECT_EQ(FindFileCaseInsensitive(m_Dir + "/", "calibrator.ami"), Path("CALIBRATOR.AMI"));

    Write("Calibrator.ami");
    // The exact name wins although "CALIBRATOR.AMI" comes earlier in listing order.
    EXPECT_EQ(FindFileCaseInsensitive(m_Dir, "Calibrator.ami"), Path("Calibrator.ami"));
    // Two case variants and no exact one: the first in listing order, also
    // when the entries are handed over in another order.
    EXPECT_EQ(FindFileCaseInsensitive(m_Dir, "calibrator.ami"), Path("CALIBRATOR.AMI"));
    Write("CaLiBrAtOr.AmI");
    std::vector<DirectoryEntry> entries;
    ASSERT_FALSE(ListDirectory(m_Dir, entries));
    // The folder holds three entries and each turn moves the first to the end, so each variant is
    // at the front once. The answer must not depend on that.
    for (int turn = 0; turn < 3; ++turn)
    {
        EXPECT_EQ(FindFileCaseInsensitive(m_Dir, "calibrator.ami", entries), Path("CALIBRATOR.AMI")) << turn;
        std::rotate(entries.begin(), entries.begin() + 1, entries.end());
    }

    EXPECT_EQ(FindFileCaseInsensitive(m_Dir, "other.ami"), std::nullopt);
    EXPECT_EQ(FindFileCaseInsensitive(Path("none"), "Calibrator.ami"), std::nullopt);
    EXPECT_EQ(FindFileCaseInsensitive(m_Dir, ""), std::nullopt);

    fs::create_directory(Path("pdata"));
    Write("pdata/1R");
    EXPECT_EQ(FindFileCaseInsensitive(m_Dir, "pdata/1R"), Path("pdata/1R"));
    // Case is not ignored across a folder part: "pdata/1R" is found as spelled, this spelling is
    // not.
    EXPECT_EQ(FindFileCaseInsensitive(m_Dir, "PDATA/1r"), std::nullopt);
}

TEST(JoinChildPath, OnlyASlashSeparatesABackslashIsPartOfTheName)
{
    struct Case
    {
        const char* folder;
        const char* name;
        const char* path;
    };
    // A slash is added unless the folder is empty or already ends in one. A trailing backslash
    // does not count, so "run/a\" and "7" are joined with a slash, and an empty folder leaves the
    // name relative.
    const Case cases[] = {
        {"run", "1", "run/1"},
        {"run/", "1", "run/1"},
        {"/", "run", "/run"},
        {"", "run", "run"},
        {"run/a\\", "7", "run/a\\/7"},
        {"run/\\", "7", "run/\\/7"},
        {"run/\\\\", "\\", "run/\\\\/\\"},
        {"run\\a", "\\7", "run\\a/\\7"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(JoinChildPath(c.folder, c.name), c.path) << c.folder << " + " << c.name;
    }
}

TEST_F(FileSystemTest, DiskSpaceOfAnExistingFolder)
{
    DiskSpace space;
    ASSERT_FALSE(GetDiskSpace(m_Dir, space));
    EXPECT_GT(space.total, 0u);
    EXPECT_LE(space.totalFree, space.total);
    // File systems can reserve free blocks for privileged users, so the space a caller may use can
    // be smaller than all that is free.
    EXPECT_LE(space.availableToCaller, space.totalFree);
    EXPECT_TRUE(IsMissingError(GetDiskSpace(Path("none/x"), space)));
}

TEST_F(FileSystemTest, FileHandleClosesOnceAndMovesOwnership)
{
    CFileHandle a(open(Write("f").c_str(), O_RDONLY));
    ASSERT_TRUE(a.IsOpen());
    CFileHandle b(std::move(a));
    // The moved-from handle has to let go of the descriptor; otherwise both would close the same
    // number, which may by then belong to another file.
    EXPECT_FALSE(a.IsOpen());
    EXPECT_TRUE(b.Close());
    // Nothing is left to close, and the second call says so by returning false.
    EXPECT_FALSE(b.Close());
}

// The probe of one file while another open of it is in the stated use.
struct UseCase
{
    const char* name;
    int holder; // 0 nobody, 1 a writer's lock, 2 an exclusive reader, 3 read-only file, 4 plain reader
    FileUse expected;
};

class FileUseProbe : public FileSystemTest, public ::testing::WithParamInterface<UseCase>
{
};

TEST_P(FileUseProbe, TellsHowAnotherOpenUsesTheFile)
{
    const std::string file = Write("analysis.qel");
    // Declared outside the switch so that whatever a case opens or locks is still held when the
    // probe runs at the end.
    CFileHandle writer;
    CWriteLock lock;
    CFileHandle reader;
    std::error_code error;
    switch (GetParam().holder)
    {
    case 1:
        writer = CFileHandle(OpenForWriting(file));
        ASSERT_FALSE(lock.Lock(writer.Get()));
        break;
    case 2:
        reader = OpenReadExclusive(file, error);
        ASSERT_FALSE(error);
        break;
    case 3:
        // Nobody holds the file here. Missing write permission alone has to give the same answer
        // as an exclusive reader.
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        break;
    case 4:
        // A plain open takes no lock, so the probe cannot tell this reader from nobody and reports
        // the file as free.
        reader = CFileHandle(open(file.c_str(), O_RDONLY));
        break;
    default:
        break;
    }
    EXPECT_EQ(ProbeFileUse(file), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Holders, FileUseProbe,
                         ::testing::Values(UseCase{"Nobody", 0, FileUse::Free},
                                           UseCase{"Writer", 1, FileUse::NotReadableDenyingWriters},
                                           UseCase{"ExclusiveReader", 2, FileUse::NotWritableExclusively},
                                           UseCase{"ReadOnlyFile", 3, FileUse::NotWritableExclusively},
                                           UseCase{"PlainReader", 4, FileUse::Free}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(FileSystemTest, ProbeOfMissingOrSpecialFilesIsUnknown)
{
    EXPECT_EQ(ProbeFileUse(Path("none")), FileUse::Unknown);
    EXPECT_EQ(ProbeFileUse(m_Dir), FileUse::Unknown);
    // A blocking open of a FIFO for reading waits for a writer, and there is none here, so the
    // probe has to answer without waiting.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0666), 0);
    EXPECT_EQ(ProbeFileUse(Path("fifo")), FileUse::Unknown);
}

TEST_F(FileSystemTest, WriteLockAndExclusiveReadRefuseEachOther)
{
    const std::string file = Write("analysis.qel_idx");
    CFileHandle writer(OpenForWriting(file));
    CWriteLock lock;
    ASSERT_FALSE(lock.Lock(writer.Get()));
    EXPECT_TRUE(lock.IsLocked());

    std::error_code error;
    CFileHandle reader = OpenReadExclusive(file, error);
    EXPECT_EQ(error, std::errc::resource_unavailable_try_again);
    EXPECT_FALSE(reader.IsOpen());

    // A second writer of the same file is refused too.
    CFileHandle second(OpenForWriting(file));
    CWriteLock secondLock;
    EXPECT_EQ(secondLock.Lock(second.Get()), std::errc::resource_unavailable_try_again);
    EXPECT_FALSE(secondLock.IsLocked());

    // Releasing the lock frees the file although the writer keeps its
    // descriptor open.
    lock.Unlock();
    reader = OpenReadExclusive(file, error);
    EXPECT_FALSE(error);
    ASSERT_TRUE(reader.IsOpen());
    // The roles are now swapped: the exclusive reader opened above keeps the second writer from
    // locking.
    EXPECT_EQ(secondLock.Lock(second.Get()), std::errc::resource_unavailable_try_again);

    // Exclusive readers share the file with each other.
    CFileHandle other = OpenReadExclusive(file, error);
    EXPECT_FALSE(error);
    char c = 0;
    // Reads the 'd' of the default content "data", which shows that the shared handle is usable
    // and starts at the beginning of the file.
    EXPECT_EQ(read(other.Get(), &c, 1), 1);
    EXPECT_EQ(c, 'd');
}

TEST_F(FileSystemTest, WriteLockLastsAsLongAsTheObject)
{
    const std::string file = Write("analysis.qel");
    {
        CWriteLock lock;
        {
            CFileHandle writer(OpenForWriting(file));
            ASSERT_FALSE(lock.Lock(writer.Get()));
        }
        // The writer's descriptor is closed; the lock object still holds.
        EXPECT_EQ(ProbeFileUse(file), FileUse::NotReadableDenyingWriters);
        CWriteLock moved(std::move(lock));
        // The source no longer holds the lock, so its destruction cannot end what the new object
        // now holds.
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_EQ(ProbeFileUse(file), FileUse::NotReadableDenyingWriters);
    }
    EXPECT_EQ(ProbeFileUse(file), FileUse::Free);

    // Destroying the lock while the writer's descriptor stays open ends it.
    CFileHandle writer(OpenForWriting(file));
    {
        CWriteLock lock;
        ASSERT_FALSE(lock.Lock(writer.Get()));
    }
    EXPECT_EQ(ProbeFileUse(file), FileUse::Free);
}

TEST_F(FileSystemTest, WriteLockNeedsADescriptorOpenForWriting)
{
    CFileHandle reader(open(Write("f").c_str(), O_RDONLY));
    CWriteLock lock;
    EXPECT_EQ(lock.Lock(reader.Get()), std::errc::bad_file_descriptor);
    // A number that is no descriptor gives the same error as a read-only one, so callers may pass
    // on the result of a failed open.
    EXPECT_EQ(lock.Lock(-1), std::errc::bad_file_descriptor);
    EXPECT_FALSE(lock.IsLocked());
}

TEST_F(FileSystemTest, LockOfAnotherProcessIsSeen)
{
    const std::string file = Write("analysis.qel");
    // One pipe for each direction: the child reports through toParent that it has tried the lock,
    // and waits on toChild until it may end.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Opened after the fork, so the parent shares neither this descriptor nor its lock and
        // sees them as those of a stranger.
        CFileHandle writer(OpenForWriting(file));
        CWriteLock lock;
        // Lock returns an error code, which is true on failure, hence 'n' for true.
        const char ok = lock.Lock(writer.Get()) ? 'n' : 'y';
        (void)!write(toParent[1], &ok, 1);
        // Blocks until the parent has finished its probes; without this wait the child would exit
        // and its lock would vanish too early.
        char done = 0;
        (void)!read(toChild[0], &done, 1);
        // Ends the child without running destructors or exit handlers, so its copies of the
        // fixture and of the test framework do nothing. The kernel closes its descriptors, and the
        // lock goes with them.
        _exit(0);
    }
    char ok = 0;
    // Waits for the child's attempt, since a probe made before the lock was taken would find the
    // file free.
    ASSERT_EQ(read(toParent[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    EXPECT_EQ(ProbeFileUse(file), FileUse::NotReadableDenyingWriters);
    std::error_code error;
    EXPECT_FALSE(OpenReadExclusive(file, error).IsOpen());
    EXPECT_EQ(error, std::errc::resource_unavailable_try_again);

    const char done = 'x';
    ASSERT_EQ(write(toChild[1], &done, 1), 1);
    int status = 0;
    // The lock is certain to be gone only once the child has ended, so the last probe has to come
    // after this wait.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(ProbeFileUse(file), FileUse::Free);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
    {
        close(fd);
    }
}

TEST_F(FileSystemTest, ExclusiveReadRefusesFoldersAndSpecialFiles)
{
    std::error_code error;
    // A plain open of a folder for reading succeeds on POSIX systems, so the refusal needs a check
    // of its own.
    EXPECT_FALSE(OpenReadExclusive(m_Dir, error).IsOpen());
    EXPECT_EQ(error, std::errc::is_a_directory);

    // A FIFO must neither hang the open nor pass as a file.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0666), 0);
    EXPECT_FALSE(OpenReadExclusive(Path("fifo"), error).IsOpen());
    EXPECT_EQ(error, std::errc::invalid_argument);

    EXPECT_FALSE(OpenReadExclusive(Path("none"), error).IsOpen());
    EXPECT_TRUE(IsMissingError(error));

    // The handle of a regular file reads normally (blocking mode restored).
    CFileHandle file = OpenReadExclusive(Write("f", "xy"), error);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(fcntl(file.Get(), F_GETFL) & O_NONBLOCK, 0);
}
