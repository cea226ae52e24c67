// Runs the container's fuzz entry point over a seed corpus: fixtures and
// deterministic mutations of them (cut at every length, every byte
// inverted, 32-bit fields set to edge values). The program runs with an
// allocation limit (max_allocation_size_mb), so that an allocation of a
// claimed size fails it; the entry must return for every input. With
// KORU_FUZZ_SEED_DIR set the seeds are written there, as the starting
// corpus of a campaign of the libFuzzer program.
#include "TamrinTestSupport.h"
#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

using namespace Tamrin;
using namespace Tamrin::TEST;

namespace
{

void RunEntry(const Bytes& input)
{
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
}

// Small fixtures, so that every mutation of every byte stays quick: one
// finished session, a compressed block, a summary collection, and an
// unfinished last session.
std::vector<Bytes> Seeds()
{
    CFixtureWriter finished;
    FixtureSession& one = finished.AddSession();
    one.blocks.push_back({262, 0, Keys({7}), TextBytes("record"), false, 2});
    one.blocks.push_back({316, 0, Keys({7, 1, 1}), Bytes(64, 'a'), true, 0});
    Bytes collection;
    PutU32(collection, 1);
    PutU32(collection, 2);
    collection.insert(collection.end(), {'o', 'k'});
    one.blocks.push_back({34, 0, Keys({3}), collection, false, 0});
    CFixtureWriter unfinished;
    unfinished.AddSession().blocks.push_back({3, 0, Keys({}), TextBytes("first"), false, 0});
    FixtureSession& open = unfinished.AddSession();
    open.finished = false;
    open.blocks.push_back({32, 0, Keys({3}), TextBytes("quick"), true, 0});
    CFixtureWriter typed;
    FixtureSession& t = typed.AddSession();
    t.typedDirectory = true;
    t.blocks.push_back({32, 0, Keys({1, -1, 2}), TextBytes("typed"), false, 0});
    return {finished.Build(), unfinished.Build(), typed.Build()};
}

// A session of 48 blocks of 2 to 9 KiB that do not compress, about 260 KB
// and several read windows long: the entry reads its blocks front to back,
// so the container reads the window behind the current one ahead on its
// background thread. Too long for the byte-by-byte mutations below; it is
// run once and kept as a seed.
Bytes ManyWindowsSeed()
{
    CFixtureWriter writer;
    FixtureSession& session = writer.AddSession();
    for (uint32_t n = 0; n < 48; ++n)
    {
        const size_t size = 2048 + (n * 2654435761u) % 7168;
        session.blocks.push_back({316, 0, Keys({n}), Incompressible(size, n + 1), n % 5 == 0, 0});
    }
    return writer.Build();
}

// Directory blocks are padded with 5000 spaces; the mutations skip the
// padding, which no reader looks at.
bool InPadding(const Bytes& seed, size_t at)
{
    return at + 8 <= seed.size() && seed[at] == 0x20 && seed[at + 1] == 0x20 && seed[at + 4] == 0x20 &&
           at >= 8 && seed[at - 8] == 0x20;
}

TEST(ContainerDamageTest, SeedsAndTinyInputs)
{
    RunEntry({});
    RunEntry(Bytes(7, 0));
    RunEntry(Bytes(34, 0));
    for (const Bytes& seed : Seeds())
    {
        RunEntry(seed);
    }
    const Bytes many = ManyWindowsSeed();
    // Four of the reader's 64 KiB windows.
    ASSERT_GT(many.size(), 4u * 64u * 1024u);
    RunEntry(many);
    KORU::TEST::KeepFuzzSeeds("tamrin", Seeds());
    KORU::TEST::KeepFuzzSeeds("tamrin-long", {many});
}

TEST(ContainerDamageTest, EveryCutOfEverySeed)
{
    for (const Bytes& seed : Seeds())
    {
        for (size_t length = 0; length < seed.size(); ++length)
        {
            if (!InPadding(seed, length))
            {
                RunEntry(Bytes(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(length)));
            }
        }
    }
}

TEST(ContainerDamageTest, EveryByteInvertedAndFieldsSetToEdgeValues)
{
    for (const Bytes& seed : Seeds())
    {
        for (size_t at = 0; at < seed.size(); ++at)
        {
            if (InPadding(seed, at))
            {
                continue;
            }
            Bytes mutated = seed;
            mutated[at] ^= 0xFF;
            RunEntry(mutated);
        }
        for (size_t at = 0; at + 4 <= seed.size(); ++at)
        {
            if (InPadding(seed, at))
            {
                continue;
            }
            for (const uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu})
            {
                Bytes mutated = seed;
                SetU32(mutated, at, value);
                RunEntry(mutated);
            }
        }
    }
}

} // namespace
