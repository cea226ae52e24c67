// Opening containers: the file header, the session chain with its rebuilds
// and the file checksum, on fixtures laid out from the format's tables.
#include "TamrinTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Tamrin;
using namespace Tamrin::TEST;

namespace
{

// Gives the smallest file the writer makes, without any session, which the header tests then cut
// or change.
Bytes EmptyContainer()
{
    CFixtureWriter writer;
    return writer.Build();
}

class ContainerOpenTest : public ::testing::Test
{
protected:
    KORU::TEST::CScratchDir m_Dir{"tamrin-open"};
    CRecordingProxy m_Proxy;
};

TEST_F(ContainerOpenTest, EmptyContainerHasNoSessionsAndAValidChecksum)
{
    const Bytes bytes = EmptyContainer();
    // The header takes 18 bytes: 10 of signature, 4 of identifier counter and a reserved word of
    // 4. The file checksum adds 16.
    ASSERT_EQ(bytes.size(), 34u);
    EXPECT_EQ(GetU32(bytes, 10), 1u);
    const Bytes expected = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                            0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
    EXPECT_EQ(Bytes(bytes.end() - 16, bytes.end()), expected);
    CAcquired tamrin(WriteFileBytes(m_Dir, "analysis.kez", bytes));
    EXPECT_EQ(tamrin->GetSessionCount(), 0u);
    EXPECT_TRUE(tamrin->IsChecksumValid());
    EXPECT_TRUE(tamrin->IsReadOnly());
    EXPECT_EQ(tamrin->GetIDCounter(), 1u);
}

TEST_F(ContainerOpenTest, TwentyByteFileOpensWithTheChecksumFlagFalse)
{
    Bytes bytes = EmptyContainer();
    // The header is whole, but just 2 of the 16 checksum bytes remain. A missing checksum clears
    // the flag and does not refuse the file.
    bytes.resize(20);
    CAcquired tamrin(WriteFileBytes(m_Dir, "short.kez", bytes));
    EXPECT_EQ(tamrin->GetSessionCount(), 0u);
    EXPECT_FALSE(tamrin->IsChecksumValid());
}

TEST_F(ContainerOpenTest, RefusedPathsAndHeaders)
{
    const Bytes valid = EmptyContainer();
    struct Case
    {
        const char* name;
        size_t at;
        uint8_t value;
        uint32_t code;
    };
    // Offsets 0 and 9 are the ends of the signature, 14 and 17 the ends of the reserved word, so a
    // comparison that stops short of either end fails here.
    const Case cases[] = {
        {"signature letter", 0, 't', 0xC4000040},
        {"signature zero byte", 9, ' ', 0xC4000040},
        {"reserved word", 14, 1, 0xC4000040},
        {"reserved word high byte", 17, 0x80, 0xC4000040},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = valid;
        bytes[c.at] = c.value;
        const std::string path = WriteFileBytes(m_Dir, std::string(c.name) + ".kez", bytes);
        EXPECT_EQ(CodeOf([&] { CAcquired t(path); }), c.code) << c.name;
    }
    Bytes cut = valid;
    // One byte less than the 18 of the header, which is where a short file turns from usable into
    // refused.
    cut.resize(17);
    const std::string cutPath = WriteFileBytes(m_Dir, "cut.kez", cut);
    EXPECT_EQ(CodeOf([&] { CAcquired t(cutPath); }), 0xC4000040u);

    std::filesystem::create_directories(m_Dir.File("folder.kez"));
    EXPECT_EQ(CodeOf([&] { CAcquired t(m_Dir.File("folder.kez")); }), 0xC4000060u);
    // The closing slash must not hide that the path is a folder.
    EXPECT_EQ(CodeOf([&] { CAcquired t(m_Dir.File("folder.kez/")); }), 0xC4000060u);

    EXPECT_EQ(CodeOf([&] { CAcquired t(m_Dir.File("missing.kez")); }), 0xC4000063u);
    // Opening a missing path for reading must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("missing.kez")));
    // The list of open containers is shared by the process. A refused open has to take its entry
    // out again, or a later open of the same path could meet a container that was not read.
    EXPECT_EQ(CTamrin::GetListSize(), 0u);
}

TEST_F(ContainerOpenTest, FirstHeaderErrorCarriesThePathInItsText)
{
    Bytes bytes = EmptyContainer();
    bytes[0] = 'X';
    const std::string path = WriteFileBytes(m_Dir, "bad.kez", bytes);
    // CodeOf returns only the code, so the exception is caught here to look at its text as well.
    try
    {
        CAcquired t(path);
        FAIL() << "no exception";
    }
    catch (const CDSSException& e)
    {
        EXPECT_EQ(e.GetCode(), 0xC4000040u);
        EXPECT_EQ(e.GetMessage(), "code: C4000040, m1: '" + path + "', m2: '', m3: '', m4: '', m5: ''");
    }
}

TEST_F(ContainerOpenTest, FinishedSessionsAreReadAndTheChecksumHolds)
{
    CFixtureWriter writer = StandardFixture();
    const Bytes bytes = writer.Build();
    CAcquired tamrin(WriteFileBytes(m_Dir, "analysis.kez", bytes));
    ASSERT_EQ(tamrin->GetSessionCount(), 2u);
    EXPECT_TRUE(tamrin->IsChecksumValid());
    // The counter has to come back as written, because new identifiers are drawn from it and a
    // lower value could repeat one in use.
    EXPECT_EQ(tamrin->GetIDCounter(), writer.idCounter);
    EXPECT_TRUE(m_Proxy.errors.empty());
    for (const FixtureSession& session : writer.sessions)
    {
        for (const FixtureBlock& block : session.blocks)
        {
            // Starts as false, so a read that leaves the flag alone fails the test.
            bool ok = false;
            EXPECT_EQ(ContentOf(*tamrin, block.id, &ok), block.content) << block.id;
            EXPECT_TRUE(ok);
        }
    }
}

TEST_F(ContainerOpenTest, TypedDirectoryFormIsRead)
{
    CFixtureWriter writer = StandardFixture();
    // Has to be set before Build, which lays out the directory. The first session keeps the plain
    // form, so one file holds both.
    writer.sessions[1].typedDirectory = true;
    CAcquired tamrin(WriteFileBytes(m_Dir, "typed.kez", writer.Build()));
    ASSERT_EQ(tamrin->GetSessionCount(), 2u);
    EXPECT_TRUE(tamrin->IsChecksumValid());
    EXPECT_TRUE(tamrin->GetSession(1).m_Directory.IsTypedForm());
    EXPECT_EQ(ContentOf(*tamrin, writer.sessions[1].blocks[0].id), TextBytes("line quick"));
    // The keys of a typed directory must be searchable just like those of a plain one, not merely
    // readable by identifier.
    const CTamrin::CSearchOptions options(32, ProductKeys({5}));
    EXPECT_EQ(tamrin->FindSingleIDOf(options, true), writer.sessions[1].blocks[0].id);
}

TEST_F(ContainerOpenTest, NonZeroNextSessionWordKeepsTheSessionButClearsTheFlag)
{
    CFixtureWriter writer = StandardFixture();
    // The word has to be 0. Another value does not end the walk, since the second session is still
    // read, but the container no longer counts as intact.
    writer.sessions[0].nextWord = 5;
    CAcquired tamrin(WriteFileBytes(m_Dir, "next.kez", writer.Build()));
    EXPECT_EQ(tamrin->GetSessionCount(), 2u);
    EXPECT_FALSE(tamrin->IsChecksumValid());
    EXPECT_TRUE(m_Proxy.HasError("is not 0!"));
}

TEST_F(ContainerOpenTest, UnfinishedLastSessionIsRebuiltAndReadable)
{
    CFixtureWriter writer = StandardFixture();
    // An unfinished session has no directory position yet, so its entries are recovered from the
    // blocks themselves.
    writer.sessions[1].finished = false;
    CAcquired tamrin(WriteFileBytes(m_Dir, "unfinished.kez", writer.Build()));
    ASSERT_EQ(tamrin->GetSessionCount(), 2u);
    EXPECT_FALSE(tamrin->IsChecksumValid());
    EXPECT_TRUE(m_Proxy.HasError("has directory_offset==0!"));
    EXPECT_TRUE(m_Proxy.HasError("is marked read-only. Saving or changing data is not allowed!"));
    // The marked block is among the recovered entries, so the rebuild does not leave out what a
    // default search would skip.
    EXPECT_EQ(ContentOf(*tamrin, writer.sessions[1].blocks[1].id), TextBytes("marked"));
    EXPECT_EQ(ContentOf(*tamrin, writer.sessions[0].blocks[0].id), TextBytes("analysis record"));
}

TEST_F(ContainerOpenTest, CutLastBlockDropsOnlyTheUnfinishedSession)
{
    CFixtureWriter writer = StandardFixture();
    writer.sessions[1].finished = false;
    Bytes bytes = writer.Build();
    // Into the last block's digest (behind it lie 100 reserve bytes).
    bytes.resize(bytes.size() - 103);
    // The cut of 103 bytes takes the 100 reserve bytes and 3 of the 16 digest bytes, so the last
    // block is incomplete.
    CAcquired tamrin(WriteFileBytes(m_Dir, "cut.kez", bytes));
    ASSERT_EQ(tamrin->GetSessionCount(), 1u);
    EXPECT_FALSE(tamrin->IsChecksumValid());
    EXPECT_EQ(ContentOf(*tamrin, writer.sessions[0].blocks[2].id), Bytes(3000, 'a'));
    // The first block of the cut session is whole, but the session is dropped as a unit and none
    // of its blocks can be found.
    EXPECT_EQ(CodeOf([&] { ContentOf(*tamrin, writer.sessions[1].blocks[0].id); }), 0xC4000038u);
}

TEST_F(ContainerOpenTest, TwoDamagedSessionsEndTheWalk)
{
    CFixtureWriter writer = StandardFixture();
    writer.AddSession().blocks.push_back({3, 0, Keys({}), TextBytes("third"), false, 0});
    // One session without a directory can be rebuilt, but two in the same file end the walk, and
    // only the session before them stays.
    writer.sessions[1].withoutDirectory = true;
    writer.sessions[2].withoutDirectory = true;
    const Bytes bytes = writer.Build();
    CAcquired tamrin(WriteFileBytes(m_Dir, "two.kez", bytes));
    EXPECT_TRUE(m_Proxy.HasError("contains more than one damaged sessions!"));
    ASSERT_EQ(tamrin->GetSessionCount(), 1u);
    EXPECT_FALSE(tamrin->IsChecksumValid());
    EXPECT_EQ(ContentOf(*tamrin, writer.sessions[0].blocks[0].id), TextBytes("analysis record"));
}

TEST_F(ContainerOpenTest, OneSessionWithoutDirectoryIsRebuiltInPlaceOfItsOwn)
{
    CFixtureWriter writer = StandardFixture();
    // Unlike an unfinished session, this one is closed and lacks just its directory, so the
    // rebuild can restore it completely.
    writer.sessions[1].withoutDirectory = true;
    CAcquired tamrin(WriteFileBytes(m_Dir, "rebuilt.kez", writer.Build()));
    ASSERT_EQ(tamrin->GetSessionCount(), 2u);
    // The rebuilt session's digest record is the MD5 of its block digests,
    // so the last session's rebuild keeps the checksum valid.
    EXPECT_TRUE(tamrin->IsChecksumValid());
    EXPECT_EQ(ContentOf(*tamrin, writer.sessions[1].blocks[0].id), TextBytes("line quick"));
}

TEST_F(ContainerOpenTest, BadFileChecksumLeavesTheContainerUsable)
{
    CFixtureWriter writer = StandardFixture();
    Bytes bytes = writer.Build();
    // The last byte of the file belongs to the file checksum, so the sessions and their digests
    // stay as they were.
    bytes.back() ^= 0x01;
    CAcquired tamrin(WriteFileBytes(m_Dir, "sum.kez", bytes));
    EXPECT_FALSE(tamrin->IsChecksumValid());
    EXPECT_TRUE(m_Proxy.HasError("CTamrin::CheckChecksum(): Checksum mismatch! "));
    EXPECT_EQ(ContentOf(*tamrin, writer.sessions[1].blocks[0].id), TextBytes("line quick"));
}

TEST_F(ContainerOpenTest, DirectoryEntryTypeBeyondTheListsFailsTheOpen)
{
    CFixtureWriter writer = StandardFixture();
    // The type is changed before Build, so every digest matches and the number itself is the only
    // thing wrong. 318 is one past the last named type. No rebuild is tried: the open raises.
    writer.sessions[0].blocks[0].type = 318;
    const std::string path = WriteFileBytes(m_Dir, "type.kez", writer.Build());
    EXPECT_EQ(CodeOf([&] { CAcquired t(path); }), 0xC400005Fu);
}

TEST_F(ContainerOpenTest, DirectoryCountsBeyondTheContentRebuildTheSession)
{
    struct Case
    {
        const char* name;
        bool typed;
        uint32_t count;
    };
    // With the two huge counts a size worked out as count times entry length could wrap in 32 bits
    // and look small enough. The count of 1000 does not wrap and is simply more than the content
    // holds.
    const Case cases[] = {{"plain 0xFFFFFFFF", false, 0xFFFFFFFF},
                          {"plain one too many", false, 1000},
                          {"typed 0x7FFFFFFF", true, 0x7FFFFFFF}};
    for (const Case& c : cases)
    {
        CFixtureWriter writer = StandardFixture();
        writer.sessions[1].typedDirectory = c.typed;
        Bytes bytes = writer.Build();
        // The count follows tag and version (and the array tag of the typed form).
        const size_t countAt = writer.sessions[1].directoryPosition + 48 + 8 + (c.typed ? 4 : 0);
        SetU32(bytes, countAt, c.count);
        // A recorder for each case, so that reports of an earlier case cannot satisfy the checks.
        // It is declared before the container and therefore outlives it.
        CRecordingProxy proxy;
        CAcquired tamrin(WriteFileBytes(m_Dir, std::string(c.name) + ".kez", bytes));
        EXPECT_TRUE(proxy.HasError("Directory read error")) << c.name;
        EXPECT_TRUE(proxy.HasError("has bad directory data!")) << c.name;
        // The directory block digest no longer matches, so the rebuild stops
        // there; the blocks before it are entered.
        EXPECT_EQ(ContentOf(*tamrin, writer.sessions[0].blocks[0].id), TextBytes("analysis record")) << c.name;
    }
}

TEST_F(ContainerOpenTest, SessionHeaderDamageStopsTheWalkBeforeIt)
{
    CFixtureWriter writer = StandardFixture();
    Bytes bytes = writer.Build();
    // The magic is off by one in its last digit. Without it the place is not taken for a session
    // at all, so nothing is rebuilt and the walk ends with the sessions read so far.
    SetU32(bytes, writer.sessions[1].start, 0xEE000BFB);
    CAcquired tamrin(WriteFileBytes(m_Dir, "magic.kez", bytes));
    EXPECT_EQ(tamrin->GetSessionCount(), 1u);
    EXPECT_FALSE(tamrin->IsChecksumValid());
    EXPECT_TRUE(m_Proxy.HasError("Session: Magic mismatch @ " + std::to_string(writer.sessions[1].start) +
                                 " is: 0xee000bfb but should be: 0xee000bfa"));
}

TEST_F(ContainerOpenTest, WrongSessionLengthIsReportedAndTheDigestRecordRecomputed)
{
    CFixtureWriter writer = StandardFixture();
    Bytes bytes = writer.Build();
    const uint32_t length = GetU32(bytes, writer.sessions[0].start + 4);
    // Only the stored length changes, by 4; the blocks stay where they are, so the length counted
    // from them disagrees with it.
    SetU32(bytes, writer.sessions[0].start + 4, length + 4);
    CAcquired tamrin(WriteFileBytes(m_Dir, "len.kez", bytes));
    // The report gives the stored length as what it should be and the length found in the file as
    // what it is.
    EXPECT_TRUE(m_Proxy.HasError("Len wrong! Should be " + std::to_string(length + 4) + " but is: " +
                                 std::to_string(length) + "!"));
    EXPECT_FALSE(tamrin->IsChecksumValid());
    // The session is kept despite its wrong length, and its digest record has its full 32 bytes.
    EXPECT_EQ(tamrin->GetSession(0).m_DigestRecord.GetCount(), 32u);
}

} // namespace
