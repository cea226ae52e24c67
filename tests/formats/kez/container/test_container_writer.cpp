// Writing containers through the read-write open mode that only tests set:
// the bytes written equal the fixture writer's, write sessions close after
// 2000 blocks, disk space and read-only rules, the checksum cut and the
// in-place repair of an unfinished last session.
#include "TamrinTestSupport.h"

#include "foundation/TaggedRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace Tamrin;
using namespace Tamrin::TEST;

namespace
{

// Drives the write side of CTamrin and compares the resulting files byte for byte with what
// CFixtureWriter builds for the same blocks, which checks layout, identifiers and checksum
// together. A test adds blocks with AddDataBlockDirect or AddComment and lets the container go out
// of scope, or closes the write session, before it looks at the finished file. The fixture sets
// the read-write mode for every test; a nested CScopedOpenMode switches to read-only where a file
// must prove valid without being written again.
struct WrittenBlock
{
    uint32_t type;
    uint32_t flags;
    std::vector<int64_t> keys;
    Bytes content;
    uint32_t reserve;
};

// The fixture session the container writes for these blocks: compressed
// exactly when deflate makes the content smaller.
void AddExpected(FixtureSession& session, const WrittenBlock& written)
{
    // Empty content counts as not compressed without trying, and a result of equal size keeps the
    // plain bytes.
    const bool smaller = !written.content.empty() && Deflate(written.content).size() < written.content.size();
    session.blocks.push_back({written.type, written.flags, Keys(written.keys), written.content, smaller, written.reserve});
}

class ContainerWriterTest : public ::testing::Test
{
protected:
    KORU::TEST::CScratchDir m_Dir{"tamrin-writer"};
    // Set before the test body runs, so containers opened there are writable unless an inner scope
    // sets another mode.
    CScopedOpenMode m_Mode{CTamrin::EOpenMode::ReadWriteForTests};
    CRecordingProxy m_Proxy;
};

TEST_F(ContainerWriterTest, NewContainerIsTheEmptyFixture)
{
    const std::string path = m_Dir.File("new.kez");
    {
        // Passing false allows a path that has no file yet, and a new container is created there.
        // The scope ends before the bytes are read, so that the file is complete.
        CAcquired tamrin(path, false);
        EXPECT_TRUE(tamrin->IsChecksumValid());
        EXPECT_FALSE(tamrin->IsReadOnly());
    }
    CFixtureWriter expected;
    EXPECT_EQ(ReadFileBytes(path), expected.Build());
}

TEST_F(ContainerWriterTest, WrittenBlocksEqualTheFixtureAndReopenValid)
{
    // Chosen to differ where the written form can differ: no key up to five keys with -1 among
    // them, flags zero and set, content that shrinks, content that does not, and none at all, with
    // and without reserve.
    const std::vector<WrittenBlock> blocks = {
        {262, 0, {7}, TextBytes("analysis record"), 0},
        {316, 5, {7, 1, 1}, Bytes(3000, 'a'), 10},
        {32, 0, {-1, 4, -1, -1, 9}, Incompressible(200), 0},
        {3, 1u << 27, {}, Bytes(), 3},
    };
    const std::string path = m_Dir.File("blocks.kez");
    std::vector<uint32_t> ids;
    {
        CAcquired tamrin(path, false);
        for (const WrittenBlock& written : blocks)
        {
            CBinary content;
            if (!written.content.empty())
            {
                content.Write(written.content.data(), written.content.size());
            }
            ids.push_back(tamrin->AddDataBlockDirect(written.type, written.flags, ProductKeys(written.keys), content,
                                                     written.reserve));
        }
        // Blocks of the open write session are readable before it closes.
        EXPECT_EQ(ContentOf(*tamrin, ids[1]), Bytes(3000, 'a'));
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4}));
    CFixtureWriter expected;
    FixtureSession& session = expected.AddSession();
    for (const WrittenBlock& written : blocks)
    {
        AddExpected(session, written);
    }
    const Bytes expectedBytes = expected.Build();
    EXPECT_EQ(ReadFileBytes(path), expectedBytes);
    // Bytes 10 to 13 hold the next identifier to be given out, so the directory uses one up just
    // as a block does.
    EXPECT_EQ(GetU32(expectedBytes, 10), 6u); // the directory took identifier 5

    CScopedOpenMode readOnly(CTamrin::EOpenMode::ReadOnly);
    CAcquired reopened(path);
    EXPECT_TRUE(reopened->IsChecksumValid());
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ(ContentOf(*reopened, ids[i]), blocks[i].content) << i;
    }
}

TEST_F(ContainerWriterTest, EmptyWriteSessionIsClosedWithAFreeBlock)
{
    const std::string path = m_Dir.File("free.kez");
    {
        CAcquired tamrin(path, false);
        tamrin->OpenWriteSession(0);
        tamrin->CloseWriteSession();
        EXPECT_EQ(tamrin->GetSessionCount(), 1u);
    }
    CFixtureWriter expected;
    // A session without blocks is not left empty: closing it adds this block of type 2, with four
    // zero bytes as content and no keys.
    expected.AddSession().blocks.push_back({2, 3, Keys({}), Bytes(4, 0), false, 0});
    EXPECT_EQ(ReadFileBytes(path), expected.Build());
}

TEST_F(ContainerWriterTest, TheTwoThousandthBlockClosesTheSession)
{
    const std::string path = m_Dir.File("many.kez");
    {
        CAcquired tamrin(path, false);
        CBinary content;
        Write(content, uint32_t{42});
        for (uint32_t i = 0; i < 2000; ++i)
        {
            tamrin->AddDataBlockDirect(3, 0, ProductKeys({i}), content, 0);
        }
        // Still one session: closing at the 2000th block does not open the next, which begins with
        // the 2001st block. Identifiers 1 to 2000 went to the blocks and 2001 to the directory.
        EXPECT_EQ(tamrin->GetSessionCount(), 1u);
        // Closed: the next identifier follows the directory's.
        EXPECT_EQ(tamrin->GetIDCounter(), 2002u);
        EXPECT_EQ(tamrin->AddDataBlockDirect(3, 0, ProductKeys({2000}), content, 0), 2002u);
        EXPECT_EQ(tamrin->GetSessionCount(), 2u);
    }
    CScopedOpenMode readOnly(CTamrin::EOpenMode::ReadOnly);
    CAcquired reopened(path);
    EXPECT_TRUE(reopened->IsChecksumValid());
    ASSERT_EQ(reopened->GetSessionCount(), 2u);
    EXPECT_EQ(reopened->GetSession(0).m_Directory.GetEntries().size(), 2000u);
    // The second session was closed with its single block when the container was released.
    EXPECT_EQ(reopened->GetSession(1).m_Directory.GetEntries().size(), 1u);
}

TEST_F(ContainerWriterTest, TooLittleDiskSpaceRefusesTheBlockAfterTakingItsIdentifier)
{
    const std::string path = m_Dir.File("full.kez");
    CAcquired tamrin(path, false);
    uint64_t freeBytes = 1000000;
    // The query reads freeBytes by reference, so the test changes the reported space by assigning
    // to the variable.
    const auto previous = CFileHelper::SetFreeSpaceQuery([&](const CString&, uint64_t& bytes) {
        bytes = freeBytes;
        return std::error_code();
    });
    CBinary content;
    content.Write("abcd", 4);
    // Opens the write session while there is plenty of space, so the refusal below concerns the
    // second block alone.
    tamrin->AddDataBlockDirect(3, 0, EmptyKeys(), content, 0);
    // Needed: stored 4 + reserve 6 + planned directory (2 entries * 45) + 2 + 100000.
    freeBytes = 4 + 6 + 90 + 2 + 100000 - 1;
    // The sum is 100102 and 100101 bytes are reported, one too few. The refused block has used up
    // identifier 2 but has no directory entry.
    EXPECT_EQ(CodeOf([&] { tamrin->AddDataBlockDirect(3, 0, EmptyKeys(), content, 6); }), 0xC400007Eu);
    EXPECT_EQ(tamrin->GetIDCounter(), 3u);
    EXPECT_EQ(tamrin->GetSession(0).m_Directory.GetEntries().size(), 1u);
    freeBytes += 1;
    // Exactly the needed amount is enough. The block gets 3, and identifier 2 stays a gap.
    EXPECT_EQ(tamrin->AddDataBlockDirect(3, 0, EmptyKeys(), content, 6), 3u);
    // Must come before the end of the test: freeBytes is destroyed before tamrin, so a query made
    // while the container closes would read a variable that is gone.
    CFileHelper::SetFreeSpaceQuery(previous);
}

TEST_F(ContainerWriterTest, ReadOnlyContainersRefuseWrites)
{
    CFixtureWriter writer = StandardFixture();
    const Bytes original = writer.Build();
    const std::string path = WriteFileBytes(m_Dir, "ro.kez", original);
    {
        CScopedOpenMode readOnly(CTamrin::EOpenMode::ReadOnly);
        CAcquired tamrin(path);
        EXPECT_EQ(CodeOf([&] { tamrin->OpenWriteSession(0); }), 0xC4000061u);
        // The product's open is read-only: a write fails and changes nothing.
        EXPECT_NE(CodeOf([&] { tamrin->AddComment("no"); }), 0u);
    }
    EXPECT_EQ(ReadFileBytes(path), original);
    // The mode is read-write again here, so now the file's permissions alone make the container
    // read-only; opening still succeeds and the write is what fails.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    {
        CAcquired tamrin(path);
        EXPECT_TRUE(tamrin->IsReadOnly());
        EXPECT_EQ(CodeOf([&] { tamrin->AddComment("no"); }), 0xC4000061u);
    }
    EXPECT_EQ(ReadFileBytes(path), original);
}

TEST_F(ContainerWriterTest, FileEndsRightBehindARewrittenChecksum)
{
    CFixtureWriter writer = StandardFixture();
    Bytes bytes = writer.Build();
    // Bytes behind the checksum that belong to nothing; the write has to leave none of them at the
    // end of the file.
    bytes.insert(bytes.end(), 50, 0x55);
    const std::string path = WriteFileBytes(m_Dir, "tail.kez", bytes);
    CAcquired tamrin(path);
    tamrin->AddComment("appended");
    tamrin->CloseWriteSession();
    // The checksum takes 16 bytes behind the last session. The size is taken with the container
    // still open, so the cut is done by closing the session.
    EXPECT_EQ(std::filesystem::file_size(path), tamrin->GetChainEnd() + 16);
}

TEST_F(ContainerWriterTest, UnfinishedLastSessionIsRepairedInPlace)
{
    CFixtureWriter writer = StandardFixture();
    // Lays out the second session as a writer would leave it when it stopped before finishing.
    writer.sessions[1].finished = false;
    const std::string path = WriteFileBytes(m_Dir, "analysis.kez", writer.Build());
    {
        CAcquired tamrin(path);
        // The repair is part of opening: the message is there before the test calls anything on
        // the container.
        EXPECT_TRUE(m_Proxy.HasInfo("auto-repair of tamrin in " + tamrin->GetPath() + " succeeded!"));
        EXPECT_TRUE(tamrin->IsChecksumValid());
    }
    CScopedOpenMode readOnly(CTamrin::EOpenMode::ReadOnly);
    CAcquired reopened(path);
    EXPECT_TRUE(reopened->IsChecksumValid());
    // The two sessions of the fixture and one more, which the repair appended with its comment.
    EXPECT_EQ(reopened->GetSessionCount(), 3u);
    for (const FixtureSession& session : writer.sessions)
    {
        for (const FixtureBlock& block : session.blocks)
        {
            // The blocks of the repaired session must keep their identifiers, content and valid
            // digests too, not just those of the finished one.
            bool ok = false;
            EXPECT_EQ(ContentOf(*reopened, block.id, &ok), block.content);
            EXPECT_TRUE(ok);
        }
    }
    CTamrin::CSearchOptions comments;
    comments.m_bMatchType = true;
    comments.m_Type = DATABLOCK_COMMENT;
    const uint32_t id = reopened->FindSingleIDOf(comments, true);
    const Bytes content = ContentOf(*reopened, id);
    // The comment is stored as a serialized string, so it is read back through the stream instead
    // of being compared as raw bytes.
    KORU::DRL::GENERIC::IHeapBinary stream(content.data(), content.size());
    std::string text;
    KORU::DRL::GENERIC::Read(stream, text);
    // The time differs on every run, so the form alone is checked, including the two spaces
    // between date and time.
    EXPECT_TRUE(std::regex_match(text, std::regex("auto-repaired on (Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|"
                                                  "Sunday), [0-9]{4}-[0-9]{2}-[0-9]{2}  [0-9]{2}:[0-9]{2}:[0-9]{2} UTC")))
        << text;
}

} // namespace
