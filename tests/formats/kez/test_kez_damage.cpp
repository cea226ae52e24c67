// Runs the KEZ reader's fuzz entry point over a seed corpus: the fixture
// analysis' blocks and, block by block, their cuts, inverted bytes and
// 32-bit fields set to edge values, always inside a container whose digests
// hold, so that every decoder meets the damage. The program runs with an
// allocation limit (see the container's test support), so that an
// allocation of a claimed size fails it.
#include "KezTestSupport.h"

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

using namespace KORU::OMRA::KEZ::TEST;

namespace
{

// The input form of the fuzz entry: every block as length and bytes.
Bytes InputOf(const std::vector<Bytes>& contents)
{
    Bytes input;
    for (const Bytes& content : contents)
    {
        PutU32(input, static_cast<uint32_t>(content.size()));
        input.insert(input.end(), content.begin(), content.end());
    }
    return input;
}

std::vector<Bytes> FixtureContents()
{
    std::vector<Bytes> contents;
    const CFixtureWriter writer = StandardKez().Container();
    for (const FixtureBlock& block : writer.sessions[0].blocks)
    {
        contents.push_back(block.content);
    }
    return contents;
}

void RunEntry(const std::vector<Bytes>& contents)
{
    const Bytes input = InputOf(contents);
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
}

TEST(KezDamageTest, SeedAndEmptyBlocks)
{
    RunEntry(FixtureContents());
    const std::vector<Bytes> seed = FixtureContents();
    for (size_t b = 0; b < seed.size(); ++b)
    {
        std::vector<Bytes> contents = seed;
        contents[b].clear();
        RunEntry(contents);
    }
    const Bytes nothing;
    EXPECT_EQ(LLVMFuzzerTestOneInput(nothing.data(), 0), 0);
}

TEST(KezDamageTest, EveryBlockCut)
{
    const std::vector<Bytes> seed = FixtureContents();
    for (size_t b = 0; b < seed.size(); ++b)
    {
        for (size_t length = 1; length < seed[b].size(); length += (length < 128 ? 1 : 16))
        {
            std::vector<Bytes> contents = seed;
            contents[b].resize(length);
            RunEntry(contents);
        }
    }
}

TEST(KezDamageTest, EveryByteInvertedAndFieldsSetToEdgeValues)
{
    const std::vector<Bytes> seed = FixtureContents();
    for (size_t b = 0; b < seed.size(); ++b)
    {
        for (size_t at = 0; at < seed[b].size(); ++at)
        {
            std::vector<Bytes> contents = seed;
            contents[b][at] ^= 0xFF;
            RunEntry(contents);
        }
        for (size_t at = 0; at + 4 <= seed[b].size(); at += 4)
        {
            for (const uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu})
            {
                std::vector<Bytes> contents = seed;
                Tamrin::TEST::SetU32(contents[b], at, value);
                RunEntry(contents);
            }
        }
    }
}

} // namespace
