// A thread's own descriptor table: what stays open in it, what the thread
// opens, and files that other threads close meanwhile.
#include "platform/ParallelFolderWalk.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace KORU::PLATFORM;

namespace
{

FolderIdentity IdentityOf(const std::string& path)
{
    struct stat st = {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// Runs first on a thread of its own that takes a private table with the
// folder at path of the identity, then second on the calling thread while
// that thread waits, then third on the started thread; the steps run one
// after the other.
class CTableThread
{
public:
    void Run(const std::string& path, const FolderIdentity& identity,
             const std::function<void(PrivateTable result, const CFileHandle& own)>& first,
             const std::function<void()>& second, const std::function<void()>& third)
    {
        std::thread thread(
            [&]
            {
                CFileHandle own;
                const PrivateTable result = TakePrivateDescriptorTable(path, identity, own);
                first(result, own);
                Pass(1);
                Wait(2);
                third();
            });
        Wait(1);
        second();
        Pass(2);
        thread.join();
    }

private:
    void Pass(int step)
    {
        {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            m_Step = step;
        }
        m_Changed.notify_all();
    }

    void Wait(int step)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Step >= step; });
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Step = 0;
};

ino_t InodeOf(int fd)
{
    struct stat st = {};
    return fstat(fd, &st) == 0 ? st.st_ino : 0;
}

bool IsOpen(int fd)
{
    return fcntl(fd, F_GETFD) != -1;
}

bool LockForWriting(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

class PrivateDescriptorTableTest : public ::testing::Test
{
protected:
    int OpenFile(const std::string& name)
    {
        const int fd = open(m_Dir.Write(name, "bytes").c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0) << name;
        return fd;
    }

    KORU::TEST::CScratchDir m_Dir;
};

} // namespace

TEST_F(PrivateDescriptorTableTest, HoldsTheFolderOpenedAgainAndNothingOfTheProcess)
{
    const int other = OpenFile("other.txt");
    const ino_t otherInode = InodeOf(other);
    const std::string folder = m_Dir.Str();
    PrivateTable result = PrivateTable::Refused;
    ino_t ownFolderInode = 0;
    bool otherOpen = true;
    bool streamsOpen = true;
    ino_t ownInode = 0;
    int own = -1;
    CTableThread().Run(
        folder, IdentityOf(folder),
        [&](PrivateTable took, const CFileHandle& ownFolder)
        {
            result = took;
            ownFolderInode = InodeOf(ownFolder.Get());
            // The numbers of the process's descriptors name nothing, or
            // what the thread opened itself.
            otherOpen = InodeOf(other) == otherInode;
            streamsOpen = (IsOpen(0) && ownFolder.Get() != 0) || (IsOpen(1) && ownFolder.Get() != 1) ||
                          (IsOpen(2) && ownFolder.Get() != 2);
            own = open(m_Dir.Write("own.txt", "own").c_str(), O_RDONLY | O_CLOEXEC);
            ownInode = InodeOf(own);
        },
        [&]
        {
            // What the thread opened is not in the process's table: its
            // number is free there or names another file.
            EXPECT_GE(own, 0);
            EXPECT_NE(InodeOf(own), ownInode);
        },
        [&] { close(own); });
    if (result == PrivateTable::Refused)
    {
        GTEST_SKIP() << "the kernel refuses a table of the thread's own";
    }
    EXPECT_EQ(result, PrivateTable::Taken);
    EXPECT_EQ(ownFolderInode, IdentityOf(folder).inode);
    EXPECT_FALSE(otherOpen);
    EXPECT_FALSE(streamsOpen);
    // The thread's table going leaves the process's descriptors open.
    EXPECT_EQ(InodeOf(other), otherInode);
    EXPECT_TRUE(IsOpen(2));
    close(other);
}

TEST_F(PrivateDescriptorTableTest, AFileClosedElsewhereIsReleasedWhileTheThreadRuns)
{
    // A writer's lock on its open file goes with the file's last
    // descriptor: a thread on its own table must not hold a copy of it.
    const int locked = OpenFile("locked.txt");
    ASSERT_TRUE(LockForWriting(locked));
    const std::string folder = m_Dir.Str();
    PrivateTable result = PrivateTable::Refused;
    bool relocked = false;
    CTableThread().Run(
        folder, IdentityOf(folder), [&](PrivateTable took, const CFileHandle&) { result = took; },
        [&]
        {
            close(locked);
            const int again = open(m_Dir.File("locked.txt").c_str(), O_RDWR | O_CLOEXEC);
            relocked = LockForWriting(again);
            close(again);
        },
        [] {});
    if (result == PrivateTable::Refused)
    {
        GTEST_SKIP() << "the kernel refuses a table of the thread's own";
    }
    EXPECT_TRUE(relocked) << "the thread kept the closed file, and its lock, open";
}

TEST_F(PrivateDescriptorTableTest, AFolderMovedSinceIsLost)
{
    // The path now names another folder than the one the walk opened: the
    // thread must not walk it as the root.
    const std::string folder = m_Dir.File("root");
    std::filesystem::create_directories(folder);
    const FolderIdentity before = IdentityOf(folder);
    std::filesystem::rename(folder, m_Dir.File("moved"));
    std::filesystem::create_directories(folder);
    PrivateTable result = PrivateTable::Taken;
    bool ownOpen = true;
    CTableThread().Run(
        folder, before,
        [&](PrivateTable took, const CFileHandle& own)
        {
            result = took;
            ownOpen = own.IsOpen();
        },
        [] {}, [] {});
    if (result == PrivateTable::Refused)
    {
        GTEST_SKIP() << "the kernel refuses a table of the thread's own";
    }
    EXPECT_EQ(result, PrivateTable::Lost);
    EXPECT_FALSE(ownOpen);
}
