// Reading a container of many windows' worth of blocks: front to back (the
// window behind the current one is read ahead), backwards and at random,
// with damaged blocks among them, from two threads at once, and with
// blocks written between reads. This program also runs under
// ThreadSanitizer.
#include "TamrinTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

using namespace Tamrin;
using namespace Tamrin::TEST;

namespace
{

// Three sessions of 160 blocks of 2 to 9 KiB: about 2.3 MB, many times the
// read window and the read ahead. Every third block is deflated; every
// 37th block carries a wrong digest.
CFixtureWriter ManyBlocks()
{
    CFixtureWriter writer;
    uint32_t n = 0;
    for (int s = 0; s < 3; ++s)
    {
        FixtureSession& session = writer.AddSession();
        for (int b = 0; b < 160; ++b, ++n)
        {
            const size_t size = 2048 + (n * 2654435761u) % 7168;
            FixtureBlock block;
            block.type = 316;
            block.keys = Keys({n});
            block.compressed = n % 3 == 0;
            block.content = block.compressed ? Bytes(size, static_cast<uint8_t>('a' + n % 26)) : Incompressible(size, n + 1);
            block.reserve = n % 5 == 0 ? 300 : 0;
            block.wrongDigest = n % 37 == 36;
            session.blocks.push_back(block);
        }
    }
    return writer;
}

class ContainerReadAheadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Path = WriteFileBytes(m_Dir, "many.kez", m_Writer.Build());
        for (const FixtureSession& session : m_Writer.sessions)
        {
            m_Blocks.insert(m_Blocks.end(), session.blocks.begin(), session.blocks.end());
        }
    }

    // Reads the blocks in the order given; the number that do not come back
    // with their content and digest flag.
    static int WrongReads(CTamrin& tamrin, const std::vector<FixtureBlock>& blocks)
    {
        int wrong = 0;
        for (const FixtureBlock& block : blocks)
        {
            bool ok = false;
            if (ContentOf(tamrin, block.id, &ok) != block.content || ok == block.wrongDigest)
            {
                ++wrong;
            }
        }
        return wrong;
    }

    KORU::TEST::CScratchDir m_Dir{"tamrin-ahead"};
    CRecordingProxy m_Proxy;
    CFixtureWriter m_Writer = ManyBlocks();
    std::string m_Path;
    std::vector<FixtureBlock> m_Blocks;
};

TEST_F(ContainerReadAheadTest, EveryOrderOfReadingGivesEveryBlockExactly)
{
    std::vector<FixtureBlock> backwards(m_Blocks.rbegin(), m_Blocks.rend());
    std::vector<FixtureBlock> shuffled = m_Blocks;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    // Front to back with every other block skipped, and front to back with
    // a jump back into the middle half way.
    std::vector<FixtureBlock> skipping;
    for (size_t i = 0; i < m_Blocks.size(); i += 2)
    {
        skipping.push_back(m_Blocks[i]);
    }
    std::vector<FixtureBlock> jumping(m_Blocks.begin(), m_Blocks.begin() + 300);
    jumping.insert(jumping.end(), m_Blocks.begin() + 100, m_Blocks.end());

    CAcquired tamrin(m_Path);
    for (const auto* order : {&m_Blocks, &backwards, &shuffled, &skipping, &jumping, &m_Blocks})
    {
        EXPECT_EQ(WrongReads(*tamrin, *order), 0);
    }
    EXPECT_TRUE(tamrin->IsChecksumValid());

    // The read buffers given back in the middle of a read front to back
    // (as an analysis does after its open): the read goes on exactly.
    const auto half = static_cast<std::ptrdiff_t>(m_Blocks.size() / 2);
    EXPECT_EQ(WrongReads(*tamrin, std::vector<FixtureBlock>(m_Blocks.begin(), m_Blocks.begin() + half)), 0);
    tamrin->ReleaseReadBuffers();
    EXPECT_EQ(WrongReads(*tamrin, std::vector<FixtureBlock>(m_Blocks.begin() + half, m_Blocks.end())), 0);
    tamrin->ReleaseReadBuffers();
    tamrin->ReleaseReadBuffers();
    EXPECT_EQ(WrongReads(*tamrin, m_Blocks), 0);
}

TEST_F(ContainerReadAheadTest, TwoThreadsReadingFrontToBackBothGetEveryBlock)
{
    CAcquired tamrin(m_Path);
    CTamrin& shared = *tamrin;
    std::vector<FixtureBlock> shuffled = m_Blocks;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(9));
    int wrong1 = -1;
    int wrong2 = -1;
    std::thread first([&] {
        wrong1 = 0;
        for (int round = 0; round < 3; ++round)
        {
            wrong1 += WrongReads(shared, m_Blocks);
        }
    });
    std::thread second([&] {
        wrong2 = 0;
        for (int round = 0; round < 3; ++round)
        {
            wrong2 += WrongReads(shared, round == 1 ? shuffled : m_Blocks);
        }
    });
    first.join();
    second.join();
    EXPECT_EQ(wrong1, 0);
    EXPECT_EQ(wrong2, 0);
}

// Blocks appended while a read front to back is under way: the bytes read
// ahead before the write are not served for what the write changed, and
// the new blocks read back.
TEST_F(ContainerReadAheadTest, BlocksWrittenBetweenReadsReadBack)
{
    CScopedOpenMode mode(CTamrin::EOpenMode::ReadWriteForTests);
    CAcquired tamrin(m_Path);
    ASSERT_FALSE(tamrin->IsReadOnly());
    const auto half = static_cast<std::ptrdiff_t>(m_Blocks.size() / 2);
    EXPECT_EQ(WrongReads(*tamrin, std::vector<FixtureBlock>(m_Blocks.begin(), m_Blocks.begin() + half)), 0);
    std::vector<std::pair<uint32_t, Bytes>> added;
    for (uint32_t i = 0; i < 40; ++i)
    {
        const Bytes content = Incompressible(3000 + 100 * i, 1000 + i);
        CBinary binary;
        binary.Write(content.data(), content.size());
        added.emplace_back(tamrin->AddDataBlockDirect(316, 0, ProductKeys({10000 + i}), binary, 0), content);
        if (i % 10 == 9)
        {
            // Reading on between writes, the old blocks and the new.
            EXPECT_EQ(WrongReads(*tamrin, std::vector<FixtureBlock>(m_Blocks.begin() + half, m_Blocks.end())), 0);
            for (const auto& [id, bytes] : added)
            {
                bool ok = false;
                EXPECT_EQ(ContentOf(*tamrin, id, &ok), bytes);
                EXPECT_TRUE(ok);
            }
        }
    }
    EXPECT_EQ(WrongReads(*tamrin, m_Blocks), 0);
}

} // namespace
