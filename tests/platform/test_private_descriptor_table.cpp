// A thread's own descriptor table: what stays open in it, what the thread
// opens, and files that other threads close meanwhile.
#include "platform/ParallelFolderWalk.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace KORU::PLATFORM;

namespace
{

// Runs first on a thread of its own that takes a private table keeping
// keep, then second on the calling thread while that thread waits, then
// third on the started thread; the steps run one after the other.
class CTableThread
{
public:
    void Run(int keep, const std::function<void(bool taken)>& first, const std::function<void()>& second,
             const std::function<void()>& third)
    {
        std::thread thread(
            [&]
            {
                first(TakePrivateDescriptorTable(keep));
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

TEST_F(PrivateDescriptorTableTest, KeepsTheGivenDescriptorAndTheStandardStreamsOnly)
{
    const int other = OpenFile("other.txt");
    const int keep = OpenFile("keep.txt");
    const ino_t keptInode = InodeOf(keep);
    bool taken = false;
    bool keptOpen = false;
    bool otherOpen = true;
    bool streamsAsBefore = false;
    const bool streams[3] = {IsOpen(0), IsOpen(1), IsOpen(2)};
    ino_t ownInode = 0;
    int own = -1;
    CTableThread().Run(
        keep,
        [&](bool took)
        {
            taken = took;
            keptOpen = InodeOf(keep) == keptInode;
            otherOpen = IsOpen(other);
            streamsAsBefore = IsOpen(0) == streams[0] && IsOpen(1) == streams[1] && IsOpen(2) == streams[2];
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
    if (!taken)
    {
        GTEST_SKIP() << "the kernel refuses a table of the thread's own";
    }
    EXPECT_TRUE(keptOpen);
    EXPECT_FALSE(otherOpen);
    EXPECT_TRUE(streamsAsBefore);
    // The thread's closing of its copies leaves the process's own open.
    EXPECT_TRUE(IsOpen(other));
    EXPECT_EQ(InodeOf(keep), keptInode);
    close(other);
    close(keep);
}

TEST_F(PrivateDescriptorTableTest, AFileClosedElsewhereIsReleasedWhileTheThreadRuns)
{
    // A writer's lock on its open file goes with the file's last
    // descriptor: a thread on its own table must not hold a copy of it.
    const int keep = OpenFile("keep.txt");
    const int locked = OpenFile("locked.txt");
    ASSERT_TRUE(LockForWriting(locked));
    bool taken = false;
    bool relocked = false;
    CTableThread().Run(
        keep, [&](bool took) { taken = took; },
        [&]
        {
            close(locked);
            const int again = open(m_Dir.File("locked.txt").c_str(), O_RDWR | O_CLOEXEC);
            relocked = LockForWriting(again);
            close(again);
        },
        [] {});
    if (!taken)
    {
        GTEST_SKIP() << "the kernel refuses a table of the thread's own";
    }
    EXPECT_TRUE(relocked) << "the thread kept the closed file, and its lock, open";
    close(keep);
}

TEST_F(PrivateDescriptorTableTest, RefusesANegativeDescriptor)
{
    bool taken = true;
    bool stillShared = false;
    const int probe = OpenFile("probe.txt");
    CTableThread().Run(
        -1,
        [&](bool took)
        {
            taken = took;
            stillShared = IsOpen(probe);
        },
        [] {}, [] {});
    EXPECT_FALSE(taken);
    EXPECT_TRUE(stillShared);
    close(probe);
}
