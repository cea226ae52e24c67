// Runs the reader's fuzz entry point over a seed corpus: the analysis
// fixtures and deterministic mutations of them (cut at every length, every
// byte inverted, 32-bit fields replaced by edge values, and seeded random
// mutations). Under the sanitizers of the test build any out-of-bounds read,
// overflow or leak fails the program; the entry itself must return for
// every input.
#include "ReaderAnalysisFixture.h"
#include "ReaderTestEnvironment.h"
#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

using namespace KORU::OMRA::QEL::TEST;

namespace
{

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CReaderEnvironment);

void RunEntry(const Bytes& input)
{
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
}

std::vector<Bytes> Seeds()
{
    FixtureOptions compressed;
    compressed.compressed = true;
    FixtureOptions legacy;
    legacy.software = "other";
    return {CAnalysisFixture().m_File.Get(), CAnalysisFixture(compressed).m_File.Get(),
            CAnalysisFixture(legacy).m_File.Get()};
}

TEST(ReaderFuzzCorpusTest, SeedsAndEmptyInputs)
{
    RunEntry({});
    RunEntry(Bytes(7, 0));
    RunEntry(FileHeaderBytes(0, 0, 0));
    for (const Bytes& seed : Seeds())
    {
        RunEntry(seed);
    }
    // The starting corpus of a campaign of the libFuzzer program.
    KORU::TEST::KeepFuzzSeeds("seed", Seeds());
}

TEST(ReaderFuzzCorpusTest, EveryCutOfTheFixture)
{
    const Bytes seed = CAnalysisFixture().m_File.Get();
    for (size_t length = 0; length < seed.size(); ++length)
    {
        RunEntry(Bytes(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(length)));
    }
}

TEST(ReaderFuzzCorpusTest, SingleBytesAndFieldsReplacedByEdgeValues)
{
    const Bytes seed = CAnalysisFixture().m_File.Get();
    for (size_t at = 0; at < seed.size(); ++at)
    {
        Bytes mutated = seed;
        mutated[at] ^= 0xFF;
        RunEntry(mutated);
    }
    for (size_t at = 0; at + 4 <= seed.size(); at += 4)
    {
        for (const uint32_t value : {0u, 0xFFFFFFFFu, static_cast<uint32_t>(seed.size())})
        {
            Bytes mutated = seed;
            for (size_t i = 0; i < 4; ++i)
            {
                mutated[at + i] = static_cast<uint8_t>(value >> (8 * i));
            }
            RunEntry(mutated);
        }
    }
}

TEST(ReaderFuzzCorpusTest, SeededRandomMutations)
{
    std::mt19937 random(20240611);
    for (const Bytes& seed : Seeds())
    {
        for (int round = 0; round < 300; ++round)
        {
            Bytes mutated = seed;
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int c = 0; c < changes; ++c)
            {
                mutated[random() % mutated.size()] = static_cast<uint8_t>(random());
            }
            if (random() % 4 == 0)
            {
                mutated.resize(random() % mutated.size());
            }
            RunEntry(mutated);
        }
    }
}

} // namespace
