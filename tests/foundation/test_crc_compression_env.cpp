#include "foundation/Crc32.h"
#include "foundation/DrlException.h"
#include "foundation/Environment.h"

#include <gtest/gtest.h>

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
        crc ^= static_cast<uint32_t>(p[i]) << 24;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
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

// ---- Guarded environment access ----------------------------------------

TEST(EnvironmentValue, SetEmptyAndUnsetVariablesAreTold)
{
    ASSERT_EQ(setenv("KORU_TEST_ENV_SET", "value 1", 1), 0);
    ASSERT_EQ(setenv("KORU_TEST_ENV_EMPTY", "", 1), 0);
    ASSERT_EQ(unsetenv("KORU_TEST_ENV_UNSET"), 0);

    EXPECT_EQ(GetEnvironmentValue("KORU_TEST_ENV_SET"), std::optional<std::string>("value 1"));
    const auto empty = GetEnvironmentValue("KORU_TEST_ENV_EMPTY");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "");
    EXPECT_FALSE(GetEnvironmentValue("KORU_TEST_ENV_UNSET").has_value());

    unsetenv("KORU_TEST_ENV_SET");
    unsetenv("KORU_TEST_ENV_EMPTY");
}

TEST(EnvironmentValue, NameWithZeroCharacterDoesNotReadAShorterName)
{
    ASSERT_EQ(setenv("KORU_TEST_ENV_CUT", "short", 1), 0);
    EXPECT_FALSE(GetEnvironmentValue(std::string("KORU_TEST_ENV_CUT\0X", 19)).has_value());
    EXPECT_FALSE(GetEnvironmentValue("KORU_TEST_ENV_CUT=short").has_value());
    EXPECT_FALSE(GetEnvironmentValue("").has_value());
    unsetenv("KORU_TEST_ENV_CUT");
}
