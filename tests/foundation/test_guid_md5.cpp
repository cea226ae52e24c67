/*
 * Checks a GUID value type and an MD5 digest class against fixed texts, fixed byte arrays and
 * known digests. The GUID tests go from text to value semantics and then through CBinary and
 * CBinaryReader, with kSample as the usual value. The MD5 tests feed a message whole, in pieces,
 * as a CBinary or from a file and expect the same digest each way, compared as hex text. The two
 * halves meet where the 16 digest bytes are read back as a GUID. Failure cases also check what the
 * target holds afterwards.
 */
#include "foundation/BinaryStream.h"
#include "foundation/DrlException.h"
#include "foundation/Guid.h"
#include "foundation/Md5.h"
#include "foundation/TaggedRecord.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace KORU::DRL::GENERIC;

namespace
{

// All 16 bytes of the sample differ from one another, so a lost or swapped byte shows up in both
// the text and the wire form. kSampleText spells the same value and must change together with it.
const GUID kSample{0x6F53011E, 0xF635, 0x45CE, {0x98, 0xB3, 0xAA, 0x4B, 0x69, 0xA4, 0x42, 0x47}};
const char* const kSampleText = "6f53011e-f635-45ce-98b3-aa4b69a44247";

} // namespace

// ---- GUID text form ----------------------------------------------------

TEST(GuidText, NilGuidIsAllZeroAndFalse)
{
    CGuid nil;
    EXPECT_EQ(nil.ToString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(nil.IsNil());
    EXPECT_TRUE(nil.IsEmpty());
    EXPECT_FALSE(static_cast<bool>(nil));
}

// The first three groups print Data1 to Data3 as numbers, most significant digit first. Data4
// prints in array order, its first two bytes as the fourth group and the other six as the last:
// {0, 1, 0, 0, 0, 0, 0, 0xA} gives 0001-00000000000a.
TEST(GuidText, ToStringIsLowerCaseGroupsOfDataFields)
{
    CGuid g(kSample);
    EXPECT_EQ(g.ToString(), kSampleText);
    EXPECT_FALSE(g.IsNil());
    EXPECT_TRUE(static_cast<bool>(g));
    // Leading zeros of each field are kept.
    EXPECT_EQ(CGuid(GUID{0x1, 0x2, 0x3, {0, 1, 0, 0, 0, 0, 0, 0xA}}).ToString(),
              "00000001-0002-0003-0001-00000000000a");
}

struct ParseCase
{
    const char* text;
    bool ok;
};

class GuidParse : public ::testing::TestWithParam<ParseCase>
{
};

// Whichever form is accepted, the value must equal kSample, so letter case and enclosing
// characters leave no trace in it. A refused text must yield the nil GUID and not a partly filled
// one.
TEST_P(GuidParse, AcceptsOnlyTheGuidForms)
{
    // Starts as the opposite of the expected answer, so the check fails if TryParse leaves the
    // flag unset, on success as well as on refusal.
    bool ok = !GetParam().ok;
    CGuid g = CGuid::TryParse(GetParam().text, ok);
    EXPECT_EQ(ok, GetParam().ok);
    if (GetParam().ok)
        EXPECT_EQ(g, CGuid(kSample));
    else
        EXPECT_TRUE(g.IsNil());
}

// In the case that begins 6f53011ef-635 the first dash stands one place late while the text keeps
// its 36 characters. It is refused because of where the dash is, not because of a length or a
// missing dash.
INSTANTIATE_TEST_SUITE_P(Forms, GuidParse,
                         ::testing::Values(ParseCase{"6f53011e-f635-45ce-98b3-aa4b69a44247", true},
                                           ParseCase{"6F53011E-F635-45CE-98B3-AA4B69A44247", true},
                                           ParseCase{"6f53011E-F635-45ce-98B3-aa4b69A44247", true},
                                           ParseCase{"{6f53011e-f635-45ce-98b3-aa4b69a44247}", true},
                                           ParseCase{"(6F53011E-F635-45CE-98B3-AA4B69A44247)", true},
                                           // Mixed enclosing characters.
                                           ParseCase{"(6f53011e-f635-45ce-98b3-aa4b69a44247}", false},
                                           ParseCase{"{6f53011e-f635-45ce-98b3-aa4b69a44247)", false},
                                           ParseCase{"[6f53011e-f635-45ce-98b3-aa4b69a44247]", false},
                                           // 35, 37 and 39 characters.
                                           ParseCase{"6f53011e-f635-45ce-98b3-aa4b69a4424", false},
                                           ParseCase{"{6f53011e-f635-45ce-98b3-aa4b69a44247", false},
                                           ParseCase{"{6f53011e-f635-45ce-98b3-aa4b69a44247}x", false},
                                           ParseCase{"", false},
                                           // Right length, wrong content.
                                           ParseCase{"6f53011e-f635-45ce-98b3-aa4b69a4424g", false},
                                           ParseCase{"6f53011e+f635-45ce-98b3-aa4b69a44247", false},
                                           ParseCase{"6f53011ef-635-45ce-98b3-aa4b69a44247", false},
                                           ParseCase{"6f53011e-f635-45ce-98b3aaa4b69a44247-", false},
                                           ParseCase{"6f53011e-f635-45ce-98b3- a4b69a44247a", false},
                                           ParseCase{"{6f53011e-f635-45ce-98b3-aa4b69a4424 }", false}));

// Construction from text takes the plain and the braced form as TryParse does, but reports a
// refusal by exception because it has no flag to return.
TEST(GuidText, StringConstructorParsesOrThrows)
{
    EXPECT_EQ(CGuid(std::string(kSampleText)), CGuid(kSample));
    EXPECT_EQ(CGuid("{6F53011E-F635-45CE-98B3-AA4B69A44247}"), CGuid(kSample));
    EXPECT_THROW(CGuid(std::string("not a guid")), GuidGenerationException);
    // A null text is refused with the same exception type as an unparsable one, so callers need
    // one handler for both.
    EXPECT_THROW(CGuid(static_cast<const char*>(nullptr)), GuidGenerationException);
    try
    {
        CGuid bad("(6f53011e-f635-45ce-98b3-aa4b69a44247}");
        // FAIL records a failure and returns from the test, so a constructor that accepts the
        // mixed brackets cannot pass by never reaching the handler.
        FAIL() << "no exception";
    }
    catch (const GuidGenerationException& e)
    {
        // The message is a fixed text and the line is -1, so neither tells a caller which input
        // was refused.
        EXPECT_STREQ(e.what(), "DRL Base Exception");
        EXPECT_EQ(e.GetLine(), -1);
    }
}

TEST(GuidText, TextRoundTripsThroughParse)
{
    // Generated values bring in digits and leading zeros that the fixed sample lacks. The flag is
    // declared inside the loop, so the success of one round cannot stand in for the next.
    for (int i = 0; i < 50; ++i)
    {
        const CGuid g = CGuid::Generate();
        bool ok = false;
        EXPECT_EQ(CGuid::TryParse(g.ToString(), ok), g);
        EXPECT_TRUE(ok);
    }
}

// ---- GUID value semantics ----------------------------------------------

TEST(GuidValue, CopiesAndGetGuidKeepAllSixteenBytes)
{
    CGuid a(kSample);
    CGuid b;
    b = a;
    CGuid c(b);
    // Assigning an object to itself must keep its bytes. The value has by now passed through
    // assignment (b) and copy construction (c), so the final comparison covers all three paths.
    c = c;
    GUID out{};
    c.GetGuid(out);
    EXPECT_EQ(out, kSample);
    EXPECT_EQ(a, c);
}

TEST(GuidValue, OrderingFollowsFieldsAsUnsignedNumbers)
{
    // Data1 with the top bit set orders after Data1 = 1.
    EXPECT_TRUE(CGuid(GUID{1, 0, 0, {}}) < CGuid(GUID{0x80000000u, 0, 0, {}}));
    // If Data1 were compared as a signed 32-bit number, 0x80000000 would be negative and this
    // would be true.
    EXPECT_FALSE(CGuid(GUID{0x80000000u, 0, 0, {}}) < CGuid(GUID{1, 0, 0, {}}));
    // Only Data4 differs: the first differing byte decides, not a later one.
    const CGuid low(GUID{7, 7, 7, {1, 2, 3, 4, 5, 6, 7, 0xFF}});
    const CGuid high(GUID{7, 7, 7, {1, 2, 3, 5, 0, 0, 0, 0}});
    // The fourth byte of Data4 decides with 4 against 5. The bytes after it point the other way,
    // ending in 0xFF against 0, so a comparison that started from the end would give the opposite
    // order.
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    // std::map treats two keys as equal when neither is less than the other, so a value must never
    // be less than itself.
    EXPECT_FALSE(low < low);

    // A map keyed by GUID keeps distinct keys apart.
    std::map<CGuid, int> byGuid{{low, 1}, {high, 2}, {CGuid(), 3}};
    EXPECT_EQ(byGuid.size(), 3u);
    // The nil GUID was inserted last but comes first, since its Data1 of 0 is below the 7 of the
    // other two keys.
    EXPECT_EQ(byGuid.begin()->second, 3);
}

TEST(GuidValue, GeneratedGuidsAreDistinctVersionFour)
{
    const CGuid a = CGuid::Generate();
    const CGuid b = CGuid::Generate();
    EXPECT_FALSE(a.IsNil());
    EXPECT_FALSE(a == b);
    // Index 14 is the first digit of the third group: eight digits, a dash, four digits and a dash
    // come before it. That digit holds the version number of a GUID.
    EXPECT_EQ(a.ToString()[14], '4');
}

// ---- GUID wire form ----------------------------------------------------

TEST(GuidWire, SixteenBytesInStorageOrder)
{
    CBinary out;
    out << CGuid(kSample);
    // Data1 to Data3 are stored least significant byte first, so 0x6F53011E becomes 1E 01 53 6F,
    // while Data4 keeps its order. The first eight bytes therefore differ in order from the text
    // form.
    const uint8_t expected[16] = {0x1E, 0x01, 0x53, 0x6F, 0x35, 0xF6, 0xCE, 0x45,
                                  0x98, 0xB3, 0xAA, 0x4B, 0x69, 0xA4, 0x42, 0x47};
    ASSERT_EQ(out.GetCount(), 16u);
    EXPECT_TRUE(std::equal(expected, expected + 16, out.Data()));

    CBinaryReader in(out);
    CGuid back;
    in >> back;
    EXPECT_EQ(back, CGuid(kSample));
    EXPECT_TRUE(in.AtEnd());
}

// A read that fails for want of one byte must be all or nothing: the target keeps its former value
// and the reader stays at position 0, so none of the 15 bytes present is consumed.
TEST(GuidWire, ShortStreamThrowsAndLeavesTarget)
{
    CBinary out;
    out << CGuid(kSample);
    CBinary cut;
    cut.Write(out.Data(), 15);
    CBinaryReader in(cut);
    // A generated value is used because a nil target could not show whether the failed read had
    // cleared it.
    const CGuid before = CGuid::Generate();
    CGuid target = before;
    try
    {
        in >> target;
        FAIL() << "no exception";
    }
    catch (const CDrlSuppException& e)
    {
        EXPECT_EQ(e.GetSuppCode(), 21u);
    }
    EXPECT_EQ(target, before);
    EXPECT_EQ(in.Tell(), 0);
}

TEST(GuidWire, ArrayOfGuidsRoundTrips)
{
    // The nil GUID in the middle must come back as an element of its own and not be skipped as
    // empty.
    const std::vector<CGuid> guids{CGuid(kSample), CGuid(), CGuid::Generate()};
    CBinary out;
    out << guids;
    std::vector<CGuid> back;
    CBinaryReader in(out);
    in >> back;
    EXPECT_EQ(back, guids);
    EXPECT_TRUE(in.AtEnd());
}

TEST(GuidWire, DigestBytesBecomeGuidFieldsInStorageOrder)
{
    CMd5Digest md5;
    md5.Update("abc", 3);
    CBinary digest = md5.GetDigest();
    CBinaryReader in(digest);
    CGuid fromDigest;
    in >> fromDigest;
    // 900150983cd24fb0d6963f7d28e17f72 read as little-endian fields.
    EXPECT_EQ(fromDigest.ToString(), "98500190-d23c-b04f-d696-3f7d28e17f72");
}

// ---- MD5 ---------------------------------------------------------------

namespace
{

std::string Hex(const CBinary& bytes)
{
    std::string text;
    // Room for two digits and the terminating zero. The format pads with a zero, so 0x0c gives
    // "0c" and a 16-byte digest always has 32 characters to compare.
    char two[3];
    for (uint64_t i = 0; i < bytes.GetCount(); ++i)
    {
        std::snprintf(two, sizeof two, "%02x", bytes.Data()[i]);
        text += two;
    }
    return text;
}

CBinary BinaryOf(const std::string& text)
{
    CBinary b;
    b.Write(text.data(), text.size());
    return b;
}

// Feeds the whole text to a fresh object in one call. The tests that cut or copy messages use this
// as their reference value.
std::string DigestOf(const std::string& text)
{
    CMd5Digest md5;
    md5.Update(text.data(), text.size());
    return Hex(md5.GetDigest());
}

// GoogleTest constructs a new fixture object for each test, so the scratch folder object is also
// created anew for each one.
class Md5File : public ::testing::Test
{
protected:
    std::string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const auto path = m_Dir / name;
        // The stream is a local object, so it is flushed and closed on return, before the caller
        // opens the path for reading.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    // Seeded with the length, so a given size yields the same bytes on each run and a failure can
    // be repeated. A length of 0 gives an empty vector.
    static std::vector<unsigned char> Pattern(std::size_t n)
    {
        std::vector<unsigned char> bytes(n);
        std::mt19937 rng(static_cast<unsigned>(n));
        for (auto& b : bytes)
            b = static_cast<unsigned char>(rng());
        return bytes;
    }
    static std::string DigestOfBytes(const std::vector<unsigned char>& bytes)
    {
        CMd5Digest md5;
        md5.Update(bytes.data(), bytes.size());
        return Hex(md5.GetDigest());
    }

    // Must stay declared before m_Dir: members are initialized in declaration order, and m_Dir
    // takes its path from this object.
    KORU::TEST::CScratchDir m_Scratch{"md5"};
    std::filesystem::path m_Dir = m_Scratch.Path();
};

} // namespace

struct Md5Vector
{
    const char* message;
    const char* digest;
};

class Md5Rfc1321 : public ::testing::TestWithParam<Md5Vector>
{
};

// Runs each message through both Update overloads, pointer with length and CBinary, so the two
// cannot drift apart.
TEST_P(Md5Rfc1321, MemoryAndBufferGiveTheTestSuiteDigest)
{
    const std::string message = GetParam().message;
    EXPECT_EQ(DigestOf(message), GetParam().digest);
    CMd5Digest md5;
    md5.Update(BinaryOf(message));
    EXPECT_EQ(Hex(md5.GetDigest()), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    TestSuite, Md5Rfc1321,
    ::testing::Values(Md5Vector{"", "d41d8cd98f00b204e9800998ecf8427e"},
                      Md5Vector{"a", "0cc175b9c0f1b6a831c399e269772661"},
                      Md5Vector{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                      Md5Vector{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                      Md5Vector{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
                      Md5Vector{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                                "d174ab98d277d9f5a5611c2c9f419d9f"},
                      Md5Vector{
                          "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                          "57edf4a22be3c955ac49da2e2107b67a"}));

TEST(Md5, MillionAsFedInUnevenPieces)
{
    const std::string million(1000000, 'a');
    CMd5Digest md5;
    std::size_t pos = 0;
    // Pieces grow as 1, 4, 13, 40, 121 and so on, so feeds start and end in the middle of 64-byte
    // blocks. std::min cuts the last one to what is left: after twelve pieces 398574 bytes are
    // fed, and the thirteenth is 601426 instead of 797161.
    for (std::size_t piece = 1; pos < million.size(); piece = piece * 3 + 1)
    {
        const std::size_t n = std::min(piece, million.size() - pos);
        md5.Update(million.data() + pos, n);
        pos += n;
    }
    EXPECT_EQ(Hex(md5.GetDigest()), "7707d6ae4e027c70eea2a935c2296f21");
}

// Padding adds one marker byte and an eight-byte length. A message of 55 bytes therefore just
// fills one block (55 + 1 + 8 = 64), while 56 bytes need a second; 119 and 120 are the same step
// one block later.
TEST(Md5, SplitAtBlockAndPaddingBoundariesGivesWholeDigest)
{
    // Message lengths around the 56-byte padding limit and the 64-byte block.
    for (std::size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 200u})
    {
        std::string message(length, '\0');
        for (std::size_t i = 0; i < length; ++i)
            message[i] = static_cast<char>('A' + i % 26);
        const std::string whole = DigestOf(message);
        for (std::size_t cut : {0u, 1u, 55u, 56u, 63u, 64u, 65u})
        {
            // Both numbers are unsigned, so length - cut would wrap round to a huge count. A cut
            // equal to the length is allowed and makes the second feed empty.
            if (cut > length)
                continue;
            CMd5Digest md5;
            md5.Update(message.data(), cut);
            md5.Update(message.data() + cut, length - cut);
            EXPECT_EQ(Hex(md5.GetDigest()), whole) << "length " << length << " cut " << cut;
        }
    }
}

// Asking for a digest must not pad or close the running state itself. If it did, the "c" fed
// afterwards would follow the padding and the result would not be the digest of "abc".
TEST(Md5, GetDigestLeavesTheRunningMessageOpen)
{
    CMd5Digest md5;
    md5.Update("ab", 2);
    const CBinary first = md5.GetDigest();
    unsigned char raw[16];
    md5.GetDigest(raw);
    EXPECT_EQ(first, md5.GetDigest());
    EXPECT_EQ(first.GetCount(), 16u);
    EXPECT_TRUE(std::equal(raw, raw + 16, first.Data()));
    md5.Update("c", 1);
    EXPECT_EQ(Hex(md5.GetDigest()), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, ResetAndCopiesKeepMessagesApart)
{
    CMd5Digest md5;
    md5.Update("xyz", 3);
    // The copy is taken while "xyz" is pending, so it must still give that digest after the source
    // is reset and fed something else.
    CMd5Digest copy(md5);
    md5.Reset();
    md5.Update("abc", 3);
    EXPECT_EQ(Hex(md5.GetDigest()), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Hex(copy.GetDigest()), DigestOf("xyz"));
    copy = md5;
    EXPECT_EQ(copy.GetDigest(), md5.GetDigest());
    EXPECT_EQ(md5.GetDigestSize(), 16);
}

TEST(Md5, MatchesNeedsExactlyTheSixteenDigestBytes)
{
    CMd5Digest md5;
    md5.Update("abc", 3);
    CBinary expected = md5.GetDigest();
    EXPECT_TRUE(md5.Matches(expected));

    CBinary wrong = expected;
    // Changes a single bit of the last byte, which a comparison that stops early would miss.
    wrong.Data()[15] ^= 1;
    CBinary shorter;
    shorter.Write(expected.Data(), 15);
    CBinary longer = expected;
    // The first 16 bytes are still right, so only a check of the length can refuse this one.
    longer.Write("\0", 1);
    for (const CBinary* other : {&wrong, &shorter, &longer})
        EXPECT_FALSE(md5.Matches(*other)) << Hex(*other);
    EXPECT_FALSE(md5.Matches(CBinary()));
}

// A null pointer is accepted as long as the length is 0, which lets callers pass the data() of an
// empty container. With a length of 3 it is refused with code 2.
TEST(Md5, EmptyFeedsChangeNothingAndNullDataThrows)
{
    CMd5Digest md5;
    md5.Update(nullptr, 0);
    md5.Update(CBinary());
    EXPECT_EQ(Hex(md5.GetDigest()), "d41d8cd98f00b204e9800998ecf8427e");
    try
    {
        md5.Update(nullptr, 3);
        FAIL() << "no exception";
    }
    catch (const CDrlSuppException& e)
    {
        EXPECT_EQ(e.GetSuppCode(), 2u);
    }
}

TEST_F(Md5File, FileDigestEqualsMemoryDigest)
{
    // 25 bytes, an empty file, and sizes around the read block.
    for (std::size_t size :
         {std::size_t{25}, std::size_t{0}, std::size_t{1} << 20, (std::size_t{3} << 20) + 7})
    {
        const auto bytes = Pattern(size);
        const std::string path = WriteFile("f" + std::to_string(size), bytes);
        CMd5Digest md5;
        ASSERT_TRUE(md5.UpdateFromFile(path)) << size;
        EXPECT_EQ(Hex(md5.GetDigest()), DigestOfBytes(bytes)) << size;
    }
}

// UpdateFromFile adds to the message and does not start a new one: "ab" from memory and "c" from
// the file give the digest of "abc".
TEST_F(Md5File, FileContinuesTheRunningMessage)
{
    const std::string path = WriteFile("tail", {'c'});
    CMd5Digest md5;
    md5.Update("ab", 2);
    ASSERT_TRUE(md5.UpdateFromFile(path));
    EXPECT_EQ(Hex(md5.GetDigest()), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(Md5File, UnreadableFileReportsFailureAndLeavesTheMessage)
{
    // A missing file cannot be opened; a folder opens but every read fails.
    const std::string missing = (m_Dir / "missing").string();
    const std::string folder = m_Dir.string();
    for (const std::string& path : {missing, folder})
    {
        CMd5Digest md5;
        md5.Update("ab", 2);
        EXPECT_FALSE(md5.UpdateFromFile(path)) << path;
        // Feeding "c" after the failure must give the digest of "abc", which proves that the
        // failed call neither added bytes nor reset the "ab" before it.
        md5.Update("c", 1);
        EXPECT_EQ(Hex(md5.GetDigest()), "900150983cd24fb0d6963f7d28e17f72") << path;
    }
}
