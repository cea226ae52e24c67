/*
 * Checks the random byte source, the GUIDs built by CreateRandomGuid and the ordering of GUID
 * values. The random tests look for fixed bits, unfilled ranges and repeats, since the values
 * themselves cannot be predicted. The set of seen GUIDs relies on the ordering that the last test
 * covers.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace KORU::PLATFORM;

TEST(RandomBytes, LargeRequestIsFilledToTheEnd)
{
    // Far beyond what one getrandom call delivers, so that the loop over
    // partial reads is exercised. Zero-filled first: a tail left unfilled
    // would stay zero.
    std::vector<unsigned char> bytes(4 << 20, 0);
    ASSERT_TRUE(FillRandomBytes(bytes.data(), bytes.size()));
    const auto tail = std::vector<unsigned char>(bytes.end() - 4096, bytes.end());
    // One nonzero byte is enough: 4096 random bytes that are all zero are practically impossible.
    EXPECT_TRUE(std::any_of(tail.begin(), tail.end(), [](unsigned char b) { return b != 0; }));
    EXPECT_TRUE(std::any_of(bytes.begin(), bytes.begin() + 4096, [](unsigned char b) { return b != 0; }));
}

TEST(RandomBytes, ZeroCountSucceedsAndNullBufferFails)
{
    EXPECT_TRUE(FillRandomBytes(nullptr, 0));
    EXPECT_FALSE(FillRandomBytes(nullptr, 16));
}

TEST(RandomGuid, CarriesVersionFourAndVariantBitsAndIsUnique)
{
    std::set<GUID> seen;
    uint8_t orOfFreeBits = 0;
    for (int i = 0; i < 2000; ++i)
    {
        GUID g{};
        ASSERT_TRUE(CreateRandomGuid(g));
        // The shift leaves the top four bits, so 0x4ABC gives 4.
        EXPECT_EQ(g.Data3 >> 12, 4) << "version nibble";
        // The mask keeps the top two bits, which must be 10: the byte lies between 0x80 and 0xBF.
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80) << "variant bits";
        orOfFreeBits |= static_cast<uint8_t>(g.Data4[0] & 0x3F);
        EXPECT_TRUE(seen.insert(g).second) << "duplicate GUID";
    }
    // The six low bits of the variant byte stay random.
    EXPECT_EQ(orOfFreeBits, 0x3F);
}

TEST(GuidStruct, OrdersByData1ThenData2ThenData3ThenDataBytes)
{
    const GUID base{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    struct Case
    {
        GUID larger;
        const char* what;
    };
    // Where fields follow the deciding one, they are smaller than in base, so comparing in the
    // wrong order would fail. 0x80000000 would be negative if Data1 were compared as signed.
    const Case cases[] = {
        {{0x80000000u, 0, 0, {}}, "Data1 compared unsigned"},
        {{1, 0xFFFF, 0, {}}, "Data2 after equal Data1"},
        {{1, 2, 4, {}}, "Data3 after equal Data2"},
        {{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 12}}, "last Data4 byte"},
        {{1, 2, 3, {0xFF, 0, 0, 0, 0, 0, 0, 0}}, "first Data4 byte decides"},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(base < c.larger) << c.what;
        EXPECT_FALSE(c.larger < base) << c.what;
        EXPECT_FALSE(base == c.larger) << c.what;
    }
    EXPECT_TRUE(base == (GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}));
}
