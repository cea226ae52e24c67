// Sharing containers by path and by file, reference counts, the
// housekeeping on the seconds clock, change detection, the descriptor
// limit and use from two threads.
#include "TamrinTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <sys/resource.h>
#include <thread>

using namespace Tamrin;
using namespace Tamrin::TEST;

namespace
{

// Checks how CTamrin hands one container to several holders, counts their references, and closes
// or drops containers that sit idle or whose file changed. A test writes fixture files into the
// scratch directory with Put, then takes references either through CAcquired, which holds one for
// its scope, or through GetTamrin and ReleaseTamrin directly. Time is the fake clock's, so a test
// moves it by hand and then touches another file to let the housekeeping run. The container list
// is shared by the whole process, so sizes are compared with a value taken earlier in the same
// test.
class ContainerSharingTest : public ::testing::Test
{
protected:
    // Overwrites a file of the same name, which several tests use to change a file behind a
    // container. The writer comes by value and is kept in m_Writer, because building it gives the
    // blocks the identifiers that reads need.
    std::string Put(const std::string& name, CFixtureWriter writer = StandardFixture())
    {
        m_Writer = writer;
        return WriteFileBytes(m_Dir, name, m_Writer.Build());
    }
    // Refers to the fixture of the latest Put, which must have a block in its first session; after
    // a Put of an empty writer there is nothing to index.
    uint32_t FirstId() const { return m_Writer.sessions[0].blocks[0].id; }

    KORU::TEST::CScratchDir m_Dir{"tamrin-share"};
    CRecordingProxy m_Proxy;
    CScopedFakeClock m_Clock;
    CFixtureWriter m_Writer;
};

TEST_F(ContainerSharingTest, PathsOfOneFileShareOneContainer)
{
    const std::string path = Put("a.kez");
    std::filesystem::create_symlink(path, m_Dir.File("link.kez"));
    std::filesystem::create_hard_link(path, m_Dir.File("hard.kez"));
    CAcquired first(path);
    // A doubled slash, a backslash and a symbolic link can all be resolved to the first path, but
    // a hard link cannot: its name is as good as the original, so the file itself has to be
    // compared.
    const struct
    {
        std::string path;
        bool shared;
    } cases[] = {
        {path, true},
        {m_Dir.Str() + "//a.kez", true},
        {m_Dir.Str() + "\\a.kez", true},
        {m_Dir.File("link.kez"), true},
        {m_Dir.File("hard.kez"), true},
    };
    int32_t expected = 1;
    for (const auto& c : cases)
    {
        // Held as a bare pointer, so the reference stays taken after the loop body; the count
        // climbs from 2 to 6 over the five cases.
        CTamrin* other = CTamrin::GetTamrin(c.path, true);
        EXPECT_EQ(other == first.Get(), c.shared) << c.path;
        EXPECT_EQ(first->GetReferenceCount(), ++expected) << c.path;
    }
    // Starts at 1 to leave the reference that first owns: five releases take 6 down to 1. Asking
    // for destruction has no effect while references remain.
    for (int32_t i = 1; i < expected; ++i)
    {
        CTamrin::ReleaseTamrin(first.Get(), true, false);
    }
    EXPECT_EQ(first->GetReferenceCount(), 1);
}

TEST_F(ContainerSharingTest, NamesDifferingInCaseAreDifferentFiles)
{
    // The contents differ, two sessions against none, so the counts below show which file each
    // container really opened. This needs a file system that tells case apart.
    const std::string lower = Put("a.kez");
    CFixtureWriter empty;
    const std::string upper = Put("A.kez", empty);
    CAcquired a(lower);
    CAcquired b(upper);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(a->GetSessionCount(), 2u);
    EXPECT_EQ(b->GetSessionCount(), 0u);
}

TEST_F(ContainerSharingTest, ReleaseCountsAndDestroys)
{
    const std::string path = Put("a.kez");
    const size_t before = CTamrin::GetListSize();
    CTamrin* tamrin = CTamrin::GetTamrin(path, true);
    EXPECT_EQ(CTamrin::GetListSize(), before + 1);
    // Released without destroy-now it stays, unreferenced, and is handed out again.
    CTamrin::ReleaseTamrin(tamrin, false, true);
    // Destroy-now was false, so the pointer is still valid here; the third argument, true, is what
    // closed the file.
    EXPECT_EQ(tamrin->GetReferenceCount(), 0);
    EXPECT_FALSE(tamrin->IsFileOpen());
    // A second release is reported and leaves the count at 0.
    CTamrin::ReleaseTamrin(tamrin, false, false);
    EXPECT_TRUE(m_Proxy.HasError("CTamrin::ReleaseTamrin(" + tamrin->GetPath() + "): Reference Count is 0!"));
    EXPECT_EQ(tamrin->GetReferenceCount(), 0);
    EXPECT_EQ(CTamrin::GetTamrin(path, true), tamrin);
    EXPECT_EQ(tamrin->GetReferenceCount(), 1);
    // The count goes from 1 to 0 with destroy-now set, so the container leaves the list at once
    // and the pointer must not be used afterwards.
    CTamrin::ReleaseTamrin(tamrin, true, false);
    EXPECT_EQ(CTamrin::GetListSize(), before);
}

TEST_F(ContainerSharingTest, UnreferencedContainerOfAChangedFileIsReplaced)
{
    const std::string path = Put("a.kez");
    CTamrin* tamrin = CTamrin::GetTamrin(path, true);
    CTamrin::ReleaseTamrin(tamrin, false, true);
    CFixtureWriter empty;
    Put("a.kez", empty);
    CAcquired again(path);
    // The session count proves the replacement. Comparing pointers would not, as a new container
    // may get the address of the destroyed one.
    EXPECT_EQ(again->GetSessionCount(), 0u);
    EXPECT_EQ(again->GetReferenceCount(), 1);
    EXPECT_TRUE(m_Proxy.HasError("CTamrin::WasChangedWithoutUs: File " + again->GetPath() + " was changed. "));
}

TEST_F(ContainerSharingTest, AHeldContainerIsNotSharedOnceItsPathNamesAnotherFile)
{
    const std::string path = Put("a.kez");
    CAcquired held(path);
    ASSERT_EQ(held->GetSessionCount(), 2u);
    const size_t before = CTamrin::GetListSize();
    CFixtureWriter empty;
    const std::string other = Put("b.kez", empty);
    // The rename puts a different file at the path, while the file that held has open lives on
    // without a name.
    std::filesystem::rename(other, path);
    {
        CAcquired fresh(path);
        EXPECT_NE(fresh.Get(), held.Get());
        EXPECT_EQ(fresh->GetSessionCount(), 0u);
        // The first holder keeps its container, listed still.
        EXPECT_EQ(held->GetSessionCount(), 2u);
        EXPECT_EQ(held->GetReferenceCount(), 1);
        EXPECT_EQ(CTamrin::GetListSize(), before + 1);
        // A further open of the path shares the new container.
        CAcquired third(path);
        EXPECT_EQ(third.Get(), fresh.Get());
    }
    // The file at the path rewritten in place, to another size, is another
    // file too for a new open, while a holder keeps its container.
    CAcquired second(path);
    ASSERT_EQ(second->GetSessionCount(), 0u);
    Put("a.kez");
    CAcquired rewritten(path);
    EXPECT_NE(rewritten.Get(), second.Get());
    EXPECT_EQ(rewritten->GetSessionCount(), 2u);
}

TEST_F(ContainerSharingTest, IdleFileIsClosedAndAReplacedFileIsRefused)
{
    const std::string path = Put("a.kez");
    const std::string other = Put("b.kez");
    CAcquired tamrin(path);
    const uint32_t id = FirstId();
    EXPECT_TRUE(tamrin->IsFileOpen());
    // The limit is passed after 20 seconds, not at it: a file idle for exactly 20 stays open, and
    // the one second added below closes it.
    m_Clock->Advance(20);
    { CAcquired touch(other); }
    EXPECT_TRUE(tamrin->IsFileOpen());
    m_Clock->Advance(1);
    { CAcquired touch(other); }
    EXPECT_FALSE(tamrin->IsFileOpen());
    // Reopened on demand while the file is unchanged.
    EXPECT_EQ(ContentOf(*tamrin, id), TextBytes("analysis record"));
    EXPECT_TRUE(tamrin->IsFileOpen());

    // The read above used the file at second 21, so the idle time starts again from there and
    // another 21 seconds are needed.
    m_Clock->Advance(21);
    { CAcquired touch(other); }
    EXPECT_FALSE(tamrin->IsFileOpen());
    CFixtureWriter changed = StandardFixture();
    // As long as the text it replaces, 15 bytes, so the length of the content does not give the
    // change away. The held container must refuse the file instead of reading it by its old
    // directory.
    changed.sessions[0].blocks[0].content = TextBytes("another record!");
    Put("a.kez", changed);
    EXPECT_EQ(CodeOf([&] { ContentOf(*tamrin, id); }), 0xC4000032u);
}

TEST_F(ContainerSharingTest, IdleUnreferencedContainersGoAfterFiveMinutes)
{
    const std::string path = Put("a.kez");
    const std::string other = Put("b.kez");
    const size_t before = CTamrin::GetListSize();
    CTamrin::ReleaseTamrin(CTamrin::GetTamrin(path, true), false, false);
    EXPECT_EQ(CTamrin::GetListSize(), before + 1);
    m_Clock->Advance(300);
    { CAcquired touch(other); }
    // The touched container is destroyed when its scope ends, so the one extra entry is the idle
    // container: kept at 300 seconds, gone at 301.
    EXPECT_EQ(CTamrin::GetListSize(), before + 1);
    m_Clock->Advance(1);
    { CAcquired touch(other); }
    EXPECT_EQ(CTamrin::GetListSize(), before);
}

TEST_F(ContainerSharingTest, VanishedFileIsReportedAsChanged)
{
    const std::string path = Put("a.kez");
    CAcquired tamrin(path);
    // With the file closed, the check has to look at the path; an open descriptor would still
    // reach a removed file.
    tamrin->CloseFile();
    std::filesystem::remove(path);
    EXPECT_TRUE(tamrin->WasChangedWithoutUs());
    EXPECT_TRUE(m_Proxy.HasInfo("CTamrin::WasChangedWithoutUs: " + tamrin->GetPath() +
                                " does not exist - clearing cache-entry - returning true"));
}

TEST_F(ContainerSharingTest, OutOfDescriptorsClosesTheOldestFileAndGoesOn)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i)
    {
        paths.push_back(Put("c" + std::to_string(i) + ".kez"));
    }
    // All eight files hold the same standard fixture, so one identifier serves for each of them.
    const uint32_t id = FirstId();
    const Bytes expected = TextBytes("analysis record");
    size_t used = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        (void)entry;
        ++used;
    }
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // The count includes the descriptor of the directory listing itself, closed again by now. If
    // it came to 10, nine remain, the limit is 13 and about four are free, too few for eight open
    // files.
    low.rlim_cur = used + 3;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<std::unique_ptr<CAcquired>> held;
    bool allRead = true;
    // Nothing may leave the test before the old limit is restored, or later tests would run out of
    // descriptors; an exception is therefore recorded here and the code goes on.
    try
    {
        for (const auto& path : paths)
        {
            // Gives each container its own time of last use, so that there is a single oldest file
            // to close.
            m_Clock->Advance(1);
            held.push_back(std::make_unique<CAcquired>(path));
        }
        // Files closed to make room have to be reopened for this, which closes others in turn.
        for (const auto& each : held)
        {
            allRead = allRead && ContentOf(**each, id) == expected;
        }
    }
    catch (const std::exception& e)
    {
        allRead = false;
        ADD_FAILURE() << e.what();
    }
    held.clear();
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(allRead);
}

TEST_F(ContainerSharingTest, TwoThreadsReadOneContainer)
{
    CFixtureWriter writer;
    FixtureSession& session = writer.AddSession();
    for (uint32_t i = 0; i < 50; ++i)
    {
        // Each block has its own length and its own byte value, so a block mixed up with another
        // by the two readers cannot pass; the even ones are deflated.
        session.blocks.push_back({3, 0, Keys({i}), Bytes(100 + i, static_cast<uint8_t>(i)), i % 2 == 0, 0});
    }
    const std::string path = Put("t.kez", writer);
    CAcquired tamrin(path);
    // Taken from m_Writer and not from the local writer: Put built a copy, and that copy has the
    // identifiers.
    const std::vector<FixtureBlock> blocks = m_Writer.sessions[0].blocks;
    CTamrin& shared = *tamrin;
    auto reader = [&shared, &blocks](bool& ok) {
        ok = true;
        for (int round = 0; round < 20; ++round)
        {
            for (const FixtureBlock& block : blocks)
            {
                ok = ok && ContentOf(shared, block.id) == block.content;
            }
        }
    };
    bool ok1 = false;
    bool ok2 = false;
    // Each thread writes its own flag, read after the joins, so the flags need no lock. std::ref
    // is required because std::thread copies its arguments.
    std::thread t1(reader, std::ref(ok1));
    std::thread t2(reader, std::ref(ok2));
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}

// Eight threads ask at once for one file, by its path and by a link: the
// container is built once and every thread gets it; eight threads asking
// for eight files get eight containers, each of its own file.
TEST_F(ContainerSharingTest, ThreadsAcquiringAtOnceShareByFileAndBuildEachFileOnce)
{
    constexpr size_t kThreads = 8;
    const std::string path = Put("shared.kez");
    std::filesystem::create_symlink(path, m_Dir.File("link.kez"));
    std::vector<std::string> own;
    for (size_t t = 0; t < kThreads; ++t)
    {
        // Put changes m_Writer, so all files are written before the first thread starts.
        own.push_back(Put("own" + std::to_string(t) + ".kez"));
    }
    const size_t before = CTamrin::GetListSize();
    // Sized beforehand so that each thread stores into its own element and the vectors never
    // reallocate under the others.
    std::vector<CTamrin*> shared(kThreads, nullptr);
    std::vector<CTamrin*> separate(kThreads, nullptr);
    // The count must equal the number of threads started; with fewer arrivals they would all wait
    // forever.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                shared[t] = CTamrin::GetTamrin(t % 2 == 0 ? path : m_Dir.File("link.kez"), true);
                separate[t] = CTamrin::GetTamrin(own[t], true);
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    // One container for the shared file, under both its names, plus eight for the separate files:
    // nine more than before.
    EXPECT_EQ(CTamrin::GetListSize(), before + 1 + kThreads);
    ASSERT_NE(shared[0], nullptr);
    EXPECT_EQ(shared[0]->GetReferenceCount(), static_cast<int32_t>(kThreads));
    for (size_t t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(shared[t], shared[0]) << t;
        ASSERT_NE(separate[t], nullptr);
        EXPECT_EQ(separate[t]->GetPath(), own[t]);
        EXPECT_EQ(separate[t]->GetReferenceCount(), 1);
        EXPECT_EQ(ContentOf(*separate[t], FirstId()), TextBytes("analysis record"));
    }
    for (size_t t = 0; t < kThreads; ++t)
    {
        // The entries of shared are all the same pointer, released once per thread; the eighth
        // release brings the count to 0 and destroys it.
        CTamrin::ReleaseTamrin(shared[t], true, false);
        CTamrin::ReleaseTamrin(separate[t], true, false);
    }
    EXPECT_EQ(CTamrin::GetListSize(), before);
}

// A container that cannot be built leaves no trace: asking again fails
// the same way instead of waiting for it, and once the file exists it opens.
TEST_F(ContainerSharingTest, FailedBuildLeavesNothingBehind)
{
    // Names a path without creating the file, so both requests below fail while building the
    // container.
    const std::string path = m_Dir.File("late.kez");
    const size_t before = CTamrin::GetListSize();
    EXPECT_EQ(CodeOf([&] { CTamrin::GetTamrin(path, true); }), Codes::kMissing);
    EXPECT_EQ(CodeOf([&] { CTamrin::GetTamrin(path, true); }), Codes::kMissing);
    EXPECT_EQ(CTamrin::GetListSize(), before);
    Put("late.kez");
    CAcquired tamrin(path);
    EXPECT_EQ(tamrin->GetSessionCount(), 2u);
}

} // namespace
