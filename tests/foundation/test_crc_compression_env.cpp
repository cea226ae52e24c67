/*
 * Runs a CRC-32 engine, zlib buffer compression and guarded environment lookup against results
 * obtained in another way: a bit-by-bit CRC, zlib's own uncompress, and variables set through
 * setenv. The compression tests build their input with small helpers and often hand in an output
 * buffer that already holds text, so that a pass also shows that old contents are replaced.
 * Failure has a fixed outcome there: the call returns false and the output equals the input, which
 * for empty input means an empty output.
 */
#include "foundation/BinaryStream.h"
#include "foundation/Compression.h"
#include "foundation/Crc32.h"
#include "foundation/DrlException.h"
#include "foundation/Environment.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace KORU::DRL::GENERIC;

// ---- CRC-32 ------------------------------------------------------------

namespace
{

// Bit by bit, straight from the polynomial: the reference the engine must
// match for every length and alignment.
uint32_t BitwiseCrc(const unsigned char* p, std::size_t n, uint32_t crc)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        // The register shifts left, so each byte enters at the top and is taken highest bit first.
        crc ^= static_cast<uint32_t>(p[i]) << 24;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    // There is no final inversion, so n = 0 hands the given value back; with the start value
    // 0xFFFFFFFF this is the result expected for empty text.
    return crc;
}

} // namespace

struct CrcCase
{
    const char* text;
    uint32_t crc;
};

class Crc32Vectors : public ::testing::TestWithParam<CrcCase>
{
};

TEST_P(Crc32Vectors, ComputeGivesPublishedValue)
{
    Crc32Engine engine;
    const std::string text = GetParam().text;
    EXPECT_EQ(engine.Compute(text.data(), text.size()), GetParam().crc);
}

INSTANTIATE_TEST_SUITE_P(Mpeg2, Crc32Vectors,
                         ::testing::Values(CrcCase{"123456789", 0x0376E6E7u}, CrcCase{"abc", 0x9B73448Cu},
                                           CrcCase{"", 0xFFFFFFFFu}));

TEST(Crc32, MatchesBitwiseReferenceForEveryLengthAndOffset)
{
    std::mt19937 rng(7);
    std::vector<unsigned char> data(300);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    Crc32Engine engine;
    // Offsets 0 to 8 reach every position relative to an eight-byte boundary, and the lengths
    // start at 0, so inputs shorter than one machine word are covered too.
    for (std::size_t offset = 0; offset < 9; ++offset)
        for (std::size_t n = 0; n + offset <= 80; ++n)
            ASSERT_EQ(engine.Compute(data.data() + offset, n),
                      BitwiseCrc(data.data() + offset, n, 0xFFFFFFFFu))
                << "offset " << offset << " length " << n;
    EXPECT_EQ(engine.Compute(data.data(), data.size()), BitwiseCrc(data.data(), data.size(), 0xFFFFFFFFu));
}

TEST(Crc32, UpdateChainsPiecesAndLeavesValueForZeroLength)
{
    const std::string text = "The quick brown fox jumps over the lazy dog";
    Crc32Engine engine;
    const uint32_t whole = engine.Compute(text.data(), text.size());
    uint32_t crc = Crc32Engine::StartValue;
    std::size_t from = 0;
    // The cuts must not decrease, because cut - from is unsigned. They give pieces of 0, 3, 8, 1
    // and 31 bytes, so an empty piece and odd starting points are chained as well.
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{11}, std::size_t{12}, text.size()})
    {
        crc = engine.Update(text.data() + from, cut - from, crc);
        from = cut;
    }
    EXPECT_EQ(crc, whole);
    EXPECT_EQ(engine.Update(nullptr, 0, 0x12345678u), 0x12345678u);
    engine.Reset();
    EXPECT_EQ(engine.Compute(text.data(), text.size()), whole);
}

TEST(Crc32, NullDataWithLengthThrowsSupportCodeTwo)
{
    Crc32Engine engine;
    try
    {
        engine.Compute(nullptr, 4);
        FAIL() << "no exception";
    }
    catch (const CDrlSuppException& e)
    {
        EXPECT_EQ(e.GetSuppCode(), 2u);
    }
}

// ---- Buffer compression ------------------------------------------------

namespace
{

enum class Content
{
    Repetitive,
    Random
};

// Seeding with the size gives the same bytes on each run. Repetitive content is runs of seven
// equal bytes with values 0 to 12, so it repeats after 91 bytes and packs well, while random
// content hardly shrinks.
CBinary MakeBuffer(std::size_t size, Content content)
{
    std::vector<unsigned char> bytes(size);
    std::mt19937 rng(static_cast<unsigned>(size));
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = content == Content::Random ? static_cast<unsigned char>(rng())
                                              : static_cast<unsigned char>((i / 7) % 13);
    CBinary b;
    b.Write(bytes.data(), bytes.size());
    return b;
}

CBinary BinaryOf(const std::string& text)
{
    CBinary b;
    b.Write(text.data(), text.size());
    return b;
}

// A failed compression is recorded without ending the calling test, which goes on with whatever
// the output holds.
CBinary Compressed(const CBinary& plain, int level = 1)
{
    CBinary out;
    EXPECT_TRUE(CompressBinary(plain, out, level));
    return out;
}

} // namespace

struct RoundTripCase
{
    std::size_t size;
    Content content;
    // On zlib's scale -1 is the default, 0 stores without compressing and 9 is the strongest.
    int level;
};

class CompressionRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(CompressionRoundTrip, ExpandGivesTheInputBack)
{
    const CBinary plain = MakeBuffer(GetParam().size, GetParam().content);
    CBinary packed;
    ASSERT_TRUE(CompressBinary(plain, packed, GetParam().level));
    // A zlib stream: header with the deflate method and a valid check value.
    ASSERT_GE(packed.GetCount(), 6u);
    EXPECT_EQ(packed.Data()[0] & 0x0F, 8);
    // Read as one big-endian number, the two header bytes must divide by 31, for example 0x78 0x01
    // = 30721 = 31 * 991.
    EXPECT_EQ((packed.Data()[0] * 256 + packed.Data()[1]) % 31, 0);

    // zlib's own one-shot inflate agrees.
    std::vector<Bytef> check(plain.GetCount());
    // In and out value: uncompress reads the capacity and writes the size produced. The capacity
    // is exactly the plain size, so a stream that expands to more is an error.
    uLongf checkSize = static_cast<uLongf>(check.size());
    ASSERT_EQ(uncompress(check.data(), &checkSize, packed.Data(), static_cast<uLong>(packed.GetCount())),
              Z_OK);
    ASSERT_EQ(checkSize, plain.GetCount());
    EXPECT_TRUE(std::equal(check.begin(), check.end(), plain.Data()));

    CBinary unpacked;
    unpacked.Write("stale", 5);
    ASSERT_TRUE(DecompressBinary(packed, unpacked));
    EXPECT_EQ(unpacked, plain);
}

// Sizes below, at and beyond the 100000-byte output chunk; random content
// also makes the compressed form span several chunks.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CompressionRoundTrip,
    ::testing::Values(RoundTripCase{1, Content::Random, 1}, RoundTripCase{1000, Content::Repetitive, 1},
                      RoundTripCase{100000, Content::Repetitive, 1},
                      RoundTripCase{100001, Content::Random, 1}, RoundTripCase{350000, Content::Random, 1},
                      RoundTripCase{2500000, Content::Repetitive, 1},
                      RoundTripCase{300000, Content::Random, -1}, RoundTripCase{300000, Content::Random, 0},
                      RoundTripCase{300000, Content::Repetitive, 9}));

TEST(Compression, EmptyInputFailsWithEmptyOutput)
{
    CBinary empty;
    CBinary out;
    out.Write("old", 3);
    EXPECT_FALSE(CompressBinary(empty, out, 1));
    EXPECT_TRUE(out.IsEmpty());
    out.Write("old", 3);
    EXPECT_FALSE(DecompressBinary(empty, out));
    EXPECT_TRUE(out.IsEmpty());
}

TEST(Compression, IllegalLevelFailsWithCopyOfInput)
{
    const CBinary plain = MakeBuffer(5000, Content::Repetitive);
    // 10 and -2 lie just outside zlib's range of -1 to 9.
    for (int level : {10, -2, 100})
    {
        CBinary out;
        out.Write("old", 3);
        EXPECT_FALSE(CompressBinary(plain, out, level)) << level;
        EXPECT_EQ(out, plain) << level;
    }
}

TEST(Compression, DamagedStreamFailsWithCopyOfInput)
{
    const CBinary packed = Compressed(MakeBuffer(250000, Content::Random));
    auto cut = [&](uint64_t n)
    {
        CBinary b;
        b.Write(packed.Data(), n);
        return b;
    };
    CBinary badCheck = packed;
    // The last byte belongs to the four-byte Adler-32 trailer, so the deflate data stay intact and
    // it is the final check that fails.
    badCheck.Data()[packed.GetCount() - 1] ^= 0x55;
    CBinary badHeader = packed;
    // Flipping the lowest bit moves the 16-bit header value by one, so it no longer divides by 31.
    badHeader.Data()[1] ^= 0x01;

    const struct
    {
        const char* what;
        CBinary bytes;
    } cases[] = {
        {"not a zlib stream", BinaryOf("plain text, no zlib header")},
        {"header only", cut(2)},
        {"cut in the first output chunk", cut(1000)},
        {"cut after several output chunks", cut(packed.GetCount() - 100)},
        {"trailer cut", cut(packed.GetCount() - 1)},
        {"wrong Adler-32", badCheck},
        {"wrong header check", badHeader},
    };
    for (const auto& c : cases)
    {
        CBinary out;
        out.Write("old", 3);
        EXPECT_FALSE(DecompressBinary(c.bytes, out)) << c.what;
        EXPECT_EQ(out, c.bytes) << c.what;
    }
}

// The 120000 bytes need more than one 100000-byte chunk on expansion, so the input must stay
// readable while output is produced. The plain bytes begin with zeros, whose low four bits are not
// 8, so expanding them a second time is refused.
TEST(Compression, InputAndOutputMayBeTheSameBuffer)
{
    const CBinary plain = MakeBuffer(120000, Content::Repetitive);
    CBinary buffer = plain;
    ASSERT_TRUE(CompressBinary(buffer, buffer, 1));
    EXPECT_LT(buffer.GetCount(), plain.GetCount());
    ASSERT_TRUE(DecompressBinary(buffer, buffer));
    EXPECT_EQ(buffer, plain);

    // Failing in place leaves the bytes as they were.
    EXPECT_FALSE(DecompressBinary(buffer, buffer));
    EXPECT_EQ(buffer, plain);
    EXPECT_FALSE(CompressBinary(buffer, buffer, 10));
    EXPECT_EQ(buffer, plain);
}

// ---- Guarded environment access ----------------------------------------

TEST(EnvironmentValue, SetEmptyAndUnsetVariablesAreTold)
{
    ASSERT_EQ(setenv("KORU_TEST_ENV_SET", "value 1", 1), 0);
    ASSERT_EQ(setenv("KORU_TEST_ENV_EMPTY", "", 1), 0);
    // Cleared first, because the environment the test program inherits might contain it.
    ASSERT_EQ(unsetenv("KORU_TEST_ENV_UNSET"), 0);

    EXPECT_EQ(GetEnvironmentValue("KORU_TEST_ENV_SET"), std::optional<std::string>("value 1"));
    const auto empty = GetEnvironmentValue("KORU_TEST_ENV_EMPTY");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "");
    EXPECT_FALSE(GetEnvironmentValue("KORU_TEST_ENV_UNSET").has_value());

    // The environment belongs to the whole process, so later tests would see these variables.
    unsetenv("KORU_TEST_ENV_SET");
    unsetenv("KORU_TEST_ENV_EMPTY");
}

TEST(EnvironmentValue, NameWithZeroCharacterDoesNotReadAShorterName)
{
    ASSERT_EQ(setenv("KORU_TEST_ENV_CUT", "short", 1), 0);
    // The explicit length 19 keeps the zero and the X, where a plain literal would end at the
    // zero. A bare getenv would stop there too and find "short".
    EXPECT_FALSE(GetEnvironmentValue(std::string("KORU_TEST_ENV_CUT\0X", 19)).has_value());
    EXPECT_FALSE(GetEnvironmentValue("KORU_TEST_ENV_CUT=short").has_value());
    EXPECT_FALSE(GetEnvironmentValue("").has_value());
    unsetenv("KORU_TEST_ENV_CUT");
}
