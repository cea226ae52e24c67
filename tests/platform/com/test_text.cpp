/*
 * Exercises the text helpers: length-prefixed UTF-16 strings and their owning wrapper, conversion
 * between UTF-8 and UTF-16, the text form of GUIDs, and the message lines of result codes. Strings
 * from the SysAlloc functions are freed by hand, while the wrapper is checked for deep copies and
 * for moves that empty the source. Malformed input is expected to end in a replacement character,
 * a null, an empty result or an error code.
 */
#include "platform/com/Bstr.h"
#include "platform/com/GuidText.h"
#include "platform/com/MessageText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace KORU::PLATFORM;

namespace
{

TEST(Bstr, IsUtf16TextAfterItsByteLengthAndBeforeAZero)
{
    const char16_t text[] = u"ab\0c";
    // The explicit length carries the zero inside the text along: 4 units give a byte prefix of 8,
    // and the terminator lands at index 4.
    BSTR bstr = SysAllocStringLen(text, 4);
    ASSERT_NE(bstr, nullptr);
    uint32_t prefix = 0;
    std::memcpy(&prefix, reinterpret_cast<const char*>(bstr) - 4, 4);
    EXPECT_EQ(prefix, 8u);
    EXPECT_EQ(SysStringLen(bstr), 4u);
    EXPECT_EQ(SysStringByteLen(bstr), 8u);
    EXPECT_EQ(bstr[2], u'\0');
    EXPECT_EQ(bstr[3], u'c');
    EXPECT_EQ(bstr[4], u'\0');
    SysFreeString(bstr);
}

TEST(Bstr, NullBstrIsTheEmptyString)
{
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
    EXPECT_TRUE(BstrView(nullptr).empty());
}

TEST(Bstr, OddByteLengthKeepsAWholeTerminator)
{
    BSTR bstr = SysAllocStringByteLen("abc", 3);
    ASSERT_NE(bstr, nullptr);
    EXPECT_EQ(SysStringByteLen(bstr), 3u);
    // Three bytes hold one whole UTF-16 unit, so the length in units rounds down to 1; the
    // two-byte terminator starts at the odd offset 3.
    EXPECT_EQ(SysStringLen(bstr), 1u);
    EXPECT_EQ(reinterpret_cast<const char*>(bstr)[3], '\0');
    EXPECT_EQ(reinterpret_cast<const char*>(bstr)[4], '\0');
    SysFreeString(bstr);
}

TEST(Bstr, LengthBeyondTheByteCountIsRefused)
{
    // 0x80000000 units of two bytes are 2^32 bytes, one more than the 32-bit length prefix can
    // express.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
    EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST(Bstr, ReAllocCopiesFromInsideTheOldString)
{
    BSTR bstr = SysAllocString(u"hello world");
    // The source lies inside the string being replaced, so it has to be copied before the old
    // block is freed.
    ASSERT_EQ(SysReAllocString(&bstr, bstr + 6), 1);
    EXPECT_EQ(BstrView(bstr), u"world");
    SysFreeString(bstr);
}

TEST(CComBSTR, CopiesAndMovesOwnership)
{
    CComBSTR a("Grüße");
    CComBSTR b = a;
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(b.Utf8(), "Grüße");
    CComBSTR c = std::move(a);
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(c.View(), u"Grüße");
}

struct Utf8Case
{
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

void PrintTo(const Utf8Case& c, std::ostream* os)
{
    *os << c.name;
}

class Utf8ToUtf16Cases : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P(Utf8ToUtf16Cases, Converts)
{
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

// Each malformed sequence here yields a single U+FFFD, not one per byte, and the next good
// character survives: E2 82 followed by 'z' gives U+FFFD and 'z'. The case with a zero inside
// passes its length 3, since a plain literal would stop at the zero.
INSTANTIATE_TEST_SUITE_P(
    Text, Utf8ToUtf16Cases,
    ::testing::Values(Utf8Case{"ascii", "abc", u"abc"}, Utf8Case{"two_bytes", "\xC3\xA9", u"\u00E9"},
                      Utf8Case{"three_bytes", "\xE2\x82\xAC", u"\u20AC"},
                      Utf8Case{"four_bytes_become_a_pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
                      Utf8Case{"stray_continuation", "a\x80z", u"a\uFFFDz"},
                      Utf8Case{"overlong_slash", "\xC0\xAF", u"\uFFFD"},
                      Utf8Case{"encoded_surrogate", "\xED\xA0\x80", u"\uFFFD"},
                      Utf8Case{"above_unicode", "\xF4\x90\x80\x80", u"\uFFFD"},
                      Utf8Case{"truncated_at_end", "ab\xE2\x82", u"ab\uFFFD"},
                      Utf8Case{"truncated_before_ascii", "\xE2\x82z", u"\uFFFDz"},
                      Utf8Case{"embedded_zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(Utf16ToUtf8, PairsJoinAndLoneSurrogatesAreReplaced)
{
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(u"Grüße €"), "Grüße €");
}

TEST(GuidText, RoundTripsThroughTheRegistryForm)
{
    constexpr GUID guid = MakeGuid("012A4BEB-99EC-4A65-A4AF-7D09A20B5034");
    EXPECT_EQ(guid.Data1, 0x012A4BEBu);
    EXPECT_EQ(guid.Data2, 0x99ECu);
    EXPECT_EQ(guid.Data4[7], 0x34u);
    EXPECT_EQ(GuidToString(guid), "{012A4BEB-99EC-4A65-A4AF-7D09A20B5034}");
    EXPECT_EQ(ParseGuid("{012a4beb-99ec-4a65-a4af-7d09a20b5034}"), guid);

    OLECHAR text[39];
    // The registry form has 38 characters, and the zero makes 39, which the result counts; a
    // buffer of 38 is refused with 0 below.
    ASSERT_EQ(StringFromGUID2(guid, text, 39), 39);
    CLSID parsed{};
    ASSERT_EQ(CLSIDFromString(text, &parsed), S_OK);
    EXPECT_EQ(parsed, guid);
    EXPECT_EQ(StringFromGUID2(guid, text, 38), 0);
}

TEST(GuidText, MalformedTextsAreRefused)
{
    // In turn: no braces, a digit short, a digit too many, a plus for a hyphen, a letter beyond F,
    // and nothing.
    for (const char* text :
         {"012A4BEB-99EC-4A65-A4AF-7D09A20B5034", "{012A4BEB-99EC-4A65-A4AF-7D09A20B503}",
          "{012A4BEB-99EC-4A65-A4AF-7D09A20B50345}", "{012A4BEB+99EC-4A65-A4AF-7D09A20B5034}",
          "{012A4BEB-99EC-4A65-A4AF-7D09A20B503G}", ""})
        EXPECT_FALSE(ParseGuid(text).has_value()) << text;

    CLSID out{};
    EXPECT_EQ(CLSIDFromString(u"{012A4BEB-99EC-4A65-A4AF-7D09A20B5034}x", &out), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromString(u"{012A4BEB-99EC-4A65-A4AF-7D09A20B50\u00E94}", &out), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromString(nullptr, &out), CO_E_CLASSSTRING);
}

TEST(MessageText, KnownCodesHaveTheirLineAndOthersNone)
{
    EXPECT_EQ(FormatSystemMessage(DISP_E_BADINDEX), "Invalid index.\r\n");
    EXPECT_EQ(FormatSystemMessage(E_FAIL), "Unspecified error\r\n");
    EXPECT_EQ(FormatSystemMessage(MakeHResult(0x80041234)), "");
}

} // namespace
