#include "foundation/TaggedRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace KORU::DRL::GENERIC;

namespace
{

int64_t SuppCodeOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const CDrlSuppException& e)
    {
        return e.GetSuppCode();
    }
    return -1;
}

std::string SuppMessageOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const CDrlSuppException& e)
    {
        return e.GetMessage();
    }
    return "";
}

std::vector<uint8_t> BytesOf(const OHeapBinary& buffer)
{
    const uint8_t* data = buffer.Data();
    return data ? std::vector<uint8_t>(data, data + buffer.GetCount()) : std::vector<uint8_t>();
}

// Little-endian bytes of a value, for building expected layouts.
template <class T> std::vector<uint8_t> LE(T value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts)
    {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

std::vector<uint8_t> Chars(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

CBinary BufferOf(const std::vector<uint8_t>& bytes, uint32_t flags = StorageFlags::Default)
{
    CBinary buffer;
    buffer.Write(bytes.data(), bytes.size());
    buffer.SetStorageFlags(flags);
    return buffer;
}

// A reading stream of unknown length (not random-access).
class CPipe : public IBinaryBase
{
public:
    explicit CPipe(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    void Read(void* buffer, uint64_t count) override
    {
        if (ReadSome(buffer, count) != count)
        {
            throw CDrlSuppException(21, "short read");
        }
    }
    uint64_t ReadSome(void* buffer, uint64_t count) override
    {
        const uint64_t n = std::min<uint64_t>(count, m_Bytes.size() - m_Position);
        if (n > 0)
        {
            std::memcpy(buffer, m_Bytes.data() + m_Position, n);
        }
        m_Position += n;
        return n;
    }
    void Skip(uint64_t count) override
    {
        m_Position += std::min<uint64_t>(count, m_Bytes.size() - m_Position);
    }
    bool AtEnd() const override { return m_Position == m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
    uint64_t m_Position = 0;
};

template <class T> T RoundTrip(const T& value, uint32_t flags = StorageFlags::Default)
{
    CBinary buffer;
    buffer.SetStorageFlags(flags);
    Write(buffer, value);
    CBinaryReader reader(buffer);
    reader.SetStorageFlags(flags);
    T read{};
    Read(reader, read);
    EXPECT_TRUE(reader.AtEnd());
    return read;
}

constexpr uint32_t kTextTag = 0xBFAB271Du;

} // namespace

// ---------------------------------------------------------------------------
// Type tags
// ---------------------------------------------------------------------------

TEST(MagicNumber, HashOfNames)
{
    static_assert(CMagicNumber::Hash("") == 0xBFA00000u);
    struct Case
    {
        const char* name;
        uint32_t value;
    };
    const Case cases[] = {{"", 0xBFA00000u}, {"abc", 0xBFA02463u}, {"CString-ASCII", kTextTag}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CMagicNumber(c.name).GetValue(), c.value) << c.name;
    }
    EXPECT_EQ(CMagicNumber(static_cast<const char*>(nullptr)).GetValue(), 0xBFA00000u);
    // Bytes are taken unsigned: 0xFF rotated once gives 0x01FE.
    EXPECT_EQ(CMagicNumber::Hash("\xff"), ((0x01FEu | 0xFBFA0000u) << 4) ^ 1u);
}

TEST(MagicNumber, FoundationTagsHaveTheirValues)
{
    EXPECT_EQ(TextMagic().GetValue(), kTextTag);
    EXPECT_EQ(ArrayMagic().GetValue(), 0xBFA00001u);
    EXPECT_EQ(TextArrayMagic().GetValue(), 0xBFA00003u);
    EXPECT_EQ(MapMagic().GetValue(), 0xBFA00004u);
    EXPECT_EQ(PairMagic().GetValue(), CMagicNumber::Hash("Tuple_2"));
    EXPECT_EQ(OptionalMagic().GetValue(), CMagicNumber::Hash("Optional"));
    EXPECT_EQ(CMagicNumber::GetName(0xBFA00001u), "CArray");
    EXPECT_EQ(CMagicNumber::GetName(0x12345678u), "<unknown number>");
}

TEST(MagicNumber, MismatchNamesBothTagsWithLocation)
{
    const CBinary bytes = BufferOf(Concat({LE<uint32_t>(0x12345678u), LE<uint32_t>(1), {0}}));
    CBinaryReader reader(bytes);
    std::string text;
    try
    {
        Read(reader, text);
        FAIL() << "no exception";
    }
    catch (const CDrlSuppException& e)
    {
        EXPECT_EQ(e.GetSuppCode(), 25u);
        EXPECT_EQ(e.GetMessage(), "Reading wrong CMagicNumber from CBinaryReader (Found 0x12345678 (<unknown "
                                  "number>) but expected 0xbfab271d (CString-ASCII))");
        EXPECT_EQ(e.GetLine(), 243);
        EXPECT_STREQ(e.GetFile(), "Magic");
        EXPECT_NE(std::string(e.GetFunction()).find("AssertMagicIs"), std::string::npos);
    }
}

TEST(MagicNumber, SecondRegistrationRenamesTheValue)
{
    const CMagicNumber abc("abc");
    const CMagicNumber expected("SomeRecordTag");
    const std::string before = SuppMessageOf([&] { expected.AssertMagicIs(abc); });
    EXPECT_NE(before.find("Found 0xbfa02463 (abc)"), std::string::npos) << before;
    CMagicNumber::Register(abc.GetValue(), "SecondName");
    const std::string after = SuppMessageOf([&] { expected.AssertMagicIs(abc); });
    EXPECT_NE(after.find("Found 0xbfa02463 (SecondName)"), std::string::npos) << after;
    CMagicNumber::Register(abc.GetValue(), "abc");
}

TEST(MagicNumber, RegistryIsSafeFromSeveralThreads)
{
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t]
            {
                for (uint32_t i = 0; i < 2000; ++i)
                {
                    const uint32_t value = 0x70000000u + t * 10000u + i;
                    CMagicNumber::Register(value, "thread tag " + std::to_string(value));
                    EXPECT_EQ(CMagicNumber::GetName(value), "thread tag " + std::to_string(value));
                    EXPECT_EQ(CMagicNumber::GetName(0xBFA00004u), "CMap");
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
}

TEST(MagicNumber, UnsetTagTakesTheValueSetAndConstTagsCheck)
{
    const CBinary bytes = BufferOf(LE<uint32_t>(0xBFA02463u));
    {
        CBinaryReader reader(bytes);
        CMagicNumber tag;
        Read(reader, tag);
        EXPECT_EQ(tag.GetValue(), 0xBFA02463u);
    }
    {
        CBinaryReader reader(bytes);
        CMagicNumber tag("abcd");
        EXPECT_EQ(SuppCodeOf([&] { Read(reader, tag); }), 25);
        EXPECT_EQ(tag, CMagicNumber("abcd"));
    }
    {
        CBinaryReader reader(bytes);
        static const CMagicNumber expected("abc");
        EXPECT_NO_THROW(reader >> expected);
    }
}

TEST(MagicNumber, ReadOneOfTwoTags)
{
    const CMagicNumber first("FirstKind");
    const CMagicNumber second("SecondKind");
    struct Case
    {
        uint32_t stored;
        int64_t result; // -1: code 25 naming the first tag
    };
    const Case cases[] = {{first.GetValue(), 0}, {second.GetValue(), 1}, {0xBFA00001u, -1}};
    for (const Case& c : cases)
    {
        const CBinary bytes = BufferOf(LE(c.stored));
        CBinaryReader reader(bytes);
        if (c.result < 0)
        {
            const std::string message = SuppMessageOf([&] { ReadMagicOneOf(reader, first, second); });
            EXPECT_NE(message.find("Found 0xbfa00001 (CArray) but expected"), std::string::npos) << message;
            EXPECT_NE(message.find("(FirstKind)"), std::string::npos) << message;
        }
        else
        {
            EXPECT_EQ(ReadMagicOneOf(reader, first, second), static_cast<size_t>(c.result));
        }
    }
}

// ---------------------------------------------------------------------------
// Version records
// ---------------------------------------------------------------------------

TEST(VersionNumber, UnsetVersionRefusesItsAccessors)
{
    const CVersionNumber unset;
    const CVersionNumber set(1, 0);
    struct Case
    {
        std::function<void()> call;
        int64_t code;
    };
    const Case cases[] = {
        {[&] { unset.AsLong(); }, 27},
        {[&] { unset.GetMajorNumber(); }, 28},
        {[&] { unset.GetMinorNumber(); }, 29},
        {[&] { static_cast<void>(unset == set); }, 30},
        {[&] { static_cast<void>(set == unset); }, 30},
        {[&] { static_cast<void>(set > unset); }, 27},
        {[&]
         {
             CBinary out;
             Write(out, unset);
         },
         31},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SuppCodeOf(c.call), c.code);
    }
}

TEST(VersionNumber, CombinedValueAndOrdering)
{
    EXPECT_EQ(CVersionNumber(2, 3).AsLong(), 2u * 65536u + 3u);
    EXPECT_EQ(CVersionNumber(65535, 65535).AsLong(), 0xFFFFFFFFu);
    EXPECT_TRUE(CVersionNumber(1, 1) > CVersionNumber(1, 0));
    EXPECT_TRUE(CVersionNumber(1, 0) < CVersionNumber(2, 0));
    EXPECT_FALSE(CVersionNumber(1, 0) > CVersionNumber(1, 0));
    EXPECT_TRUE(CVersionNumber(1, 0) == CVersionNumber(1, 0));
    EXPECT_TRUE(CVersionNumber(1, 0) != CVersionNumber(0, 1));
}

TEST(VersionNumber, ReadChecksAgainstExpected)
{
    struct Case
    {
        uint16_t major;
        uint16_t minor;
        const char* error; // nullptr: passes
    };
    const Case cases[] = {
        {1, 0, nullptr}, {1, 1, "Found V1.1 but expecting V1.0"}, {0, 0, "Found V0.0 but expecting V1.0"}};
    for (const Case& c : cases)
    {
        const CBinary bytes = BufferOf(Concat({LE(c.major), LE(c.minor)}));
        CBinaryReader reader(bytes);
        static const CVersionNumber expected(1, 0);
        const std::string message = SuppMessageOf([&] { reader >> expected; });
        if (c.error == nullptr)
        {
            EXPECT_EQ(message, "");
        }
        else
        {
            EXPECT_EQ(message,
                      std::string("Reading wrong CVersionNumber from CBinaryReader (") + c.error + ")");
        }
    }
}

TEST(VersionNumber, UnsetTargetTakesTheStoredVersion)
{
    const CBinary bytes = BufferOf(Concat({LE<uint16_t>(2), LE<uint16_t>(7)}));
    CBinaryReader reader(bytes);
    CVersionNumber version;
    Read(reader, version);
    EXPECT_TRUE(version.IsSet());
    EXPECT_EQ(version.GetMajorNumber(), 2);
    EXPECT_EQ(version.GetMinorNumber(), 7);

    CBinaryReader temporary(bytes);
    EXPECT_NO_THROW(temporary >> CVersionNumber(2, 7));
    CBinaryReader again(bytes);
    const CVersionNumber unsetExpected;
    EXPECT_EQ(SuppCodeOf([&] { Read(again, unsetExpected); }), 31);
}

TEST(VersionNumber, WrittenAsMajorThenMinor)
{
    CBinary out;
    Write(out, CVersionNumber(1, 2));
    EXPECT_EQ(BytesOf(out), (std::vector<uint8_t>{1, 0, 2, 0}));
}

// ---------------------------------------------------------------------------
// Primitives
// ---------------------------------------------------------------------------

TEST(Primitives, NaturalWidthLittleEndian)
{
    CBinary out;
    out << true << false << int8_t{-2} << uint16_t{0x0102} << int32_t{-1} << uint64_t{0x0102030405060708ull}
        << 1.5f << -2.0;
    const std::vector<uint8_t> expected = Concat(
        {{1, 0, 0xFE, 0x02, 0x01}, {0xFF, 0xFF, 0xFF, 0xFF}, {8, 7, 6, 5, 4, 3, 2, 1}, LE(1.5f), LE(-2.0)});
    EXPECT_EQ(BytesOf(out), expected);

    CBinaryReader in(out);
    bool t = false;
    bool f = true;
    int8_t i8 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint64_t u64 = 0;
    float f32 = 0;
    double f64 = 0;
    in >> t >> f >> i8 >> u16 >> i32 >> u64 >> f32 >> f64;
    EXPECT_TRUE(t);
    EXPECT_FALSE(f);
    EXPECT_EQ(i8, -2);
    EXPECT_EQ(u16, 0x0102);
    EXPECT_EQ(i32, -1);
    EXPECT_EQ(u64, 0x0102030405060708ull);
    EXPECT_EQ(f32, 1.5f);
    EXPECT_EQ(f64, -2.0);
    EXPECT_TRUE(in.AtEnd());
}

TEST(Primitives, AnyNonZeroByteIsTrue)
{
    const CBinary bytes = BufferOf({0x02, 0xFF, 0x00});
    CBinaryReader in(bytes);
    bool a = false;
    bool b = false;
    bool c = true;
    in >> a >> b >> c;
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    EXPECT_FALSE(c);
}

TEST(Primitives, ShortStreamLeavesTargetUnchanged)
{
    const CBinary bytes = BufferOf({1, 2});
    CBinaryReader in(bytes);
    uint32_t value = 77;
    EXPECT_EQ(SuppCodeOf([&] { in >> value; }), 21);
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(in.Tell(), 0);
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

TEST(Text, WrittenWithTagLengthCharactersAndZero)
{
    struct Case
    {
        uint32_t flags;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {StorageFlags::Default, Concat({LE(kTextTag), LE<uint32_t>(4), Chars("abc"), {0}})},
        {StorageFlags::Length64, Concat({LE(kTextTag), LE<uint64_t>(4), Chars("abc"), {0}})},
    };
    for (const Case& c : cases)
    {
        CBinary out;
        out.SetStorageFlags(c.flags);
        out << std::string("abc");
        EXPECT_EQ(BytesOf(out), c.expected) << c.flags;
        CBinary fromLiteral;
        fromLiteral.SetStorageFlags(c.flags);
        fromLiteral << "abc";
        EXPECT_EQ(fromLiteral, out);
    }
}

TEST(Text, ReadBackAsStandardAndAsCStringText)
{
    for (const uint32_t flags : {StorageFlags::Default, StorageFlags::Length64})
    {
        for (const std::string& text : {std::string("abc"), std::string(), std::string(70000, 'x')})
        {
            CBinary out;
            out.SetStorageFlags(flags);
            out << text;
            CBinaryReader in(out);
            in.SetStorageFlags(flags);
            std::string a;
            in >> a;
            EXPECT_EQ(a, text);
            in.Seek(SeekOrigin::Begin, 0);
            std::string b = "previous";
            ReadCString(in, b);
            EXPECT_EQ(b, text);
            EXPECT_TRUE(in.AtEnd());
        }
    }
}

TEST(Text, LegacyFormReadsOnlyWithThirtyTwoBitLengths)
{
    const std::vector<uint8_t> legacy =
        Concat({LE(CMagicNumber::Hash("std_string_ascii")), LE<uint32_t>(3), Chars("abc")});
    {
        const CBinary bytes = BufferOf(legacy);
        CBinaryReader in(bytes);
        std::string text;
        in >> text;
        EXPECT_EQ(text, "abc");
        EXPECT_TRUE(in.AtEnd());
    }
    {
        const CBinary bytes = BufferOf(legacy);
        CBinaryReader in(bytes);
        in.SetStorageFlags(StorageFlags::Length64);
        std::string text;
        EXPECT_EQ(SuppCodeOf([&] { in >> text; }), 22);
    }
    {
        // The strict reader knows only the tagged form.
        const CBinary bytes = BufferOf(legacy);
        CBinaryReader in(bytes);
        std::string text;
        EXPECT_EQ(SuppCodeOf([&] { ReadCString(in, text); }), 25);
    }
}

TEST(Text, ZeroLengthAndEmbeddedZero)
{
    const CBinary zeroLength = BufferOf(Concat({LE(kTextTag), LE<uint32_t>(0)}));
    {
        CBinaryReader in(zeroLength);
        std::string text = "x";
        EXPECT_THROW(in >> text, std::length_error);
    }
    {
        CBinaryReader in(zeroLength);
        std::string text = "x";
        ReadCString(in, text);
        EXPECT_EQ(text, "");
    }
    const CBinary embedded = BufferOf(Concat({LE(kTextTag), LE<uint32_t>(5), {'a', 0, 'b', 'c', 0}}));
    {
        CBinaryReader in(embedded);
        std::string text;
        in >> text;
        EXPECT_EQ(text, std::string("a\0bc", 4));
    }
    {
        CBinaryReader in(embedded);
        std::string text;
        ReadCString(in, text);
        EXPECT_EQ(text, "a");
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(Text, LengthBeyondTheStreamFailsBeforeAllocating)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t flags;
    };
    const Case cases[] = {
        {"tagged, 32-bit", Concat({LE(kTextTag), LE<uint32_t>(0xFFFFFFF0u), Chars("abc")}),
         StorageFlags::Default},
        {"tagged, 64-bit", Concat({LE(kTextTag), LE<uint64_t>(uint64_t{1} << 60), Chars("abc")}),
         StorageFlags::Length64},
        {"legacy", Concat({LE(CMagicNumber::Hash("std_string_ascii")), LE<uint32_t>(0xFFFFFFF0u)}),
         StorageFlags::Default},
    };
    for (const Case& c : cases)
    {
        const CBinary bytes = BufferOf(c.bytes);
        CBinaryReader in(bytes);
        in.SetStorageFlags(c.flags);
        std::string text = "kept";
        EXPECT_EQ(SuppCodeOf([&] { in >> text; }), 21) << c.what;
        EXPECT_EQ(text, "kept") << c.what;
        CBinaryReader again(bytes);
        again.SetStorageFlags(c.flags);
        if (c.what[0] == 't')
        {
            EXPECT_EQ(SuppCodeOf([&] { ReadCString(again, text); }), 21) << c.what;
        }
        // The same claim on a stream of unknown length fails once the bytes
        // run out instead of reserving gigabytes.
        CPipe pipe(c.bytes);
        pipe.SetStorageFlags(c.flags);
        EXPECT_EQ(SuppCodeOf([&] { pipe >> text; }), 21) << c.what;
    }
}

TEST(Text, SixtyFourBitLengthBeyondSignedRangeOverflows)
{
    const CBinary bytes = BufferOf(Concat({LE(kTextTag), LE<uint64_t>(0x8000000000000000ull)}));
    CBinaryReader in(bytes);
    in.SetStorageFlags(StorageFlags::Length64);
    std::string text;
    EXPECT_THROW(in >> text, boost::numeric::positive_overflow);
}

// ---------------------------------------------------------------------------
// Length fields and writers that refuse before writing
// ---------------------------------------------------------------------------

TEST(LengthField, ThirtyTwoBitFieldRefusesLargeCountsBeforeWriting)
{
    CBinary out;
    EXPECT_THROW(WriteCollectionHead(out, ArrayMagic(), uint64_t{1} << 32),
                 boost::numeric::positive_overflow);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_THROW(WriteLength(out, uint64_t{1} << 32), boost::numeric::positive_overflow);
    EXPECT_TRUE(out.IsEmpty());
    out.SetStorageFlags(StorageFlags::Length64);
    WriteCollectionHead(out, ArrayMagic(), uint64_t{1} << 32);
    EXPECT_EQ(BytesOf(out), Concat({LE(0xBFA00001u), LE<uint64_t>(uint64_t{1} << 32)}));
}

TEST(LengthField, BitTwoSelectsSixtyFourBitsEvenWithBitOne)
{
    CBinary out;
    out.SetStorageFlags(StorageFlags::Length32 | StorageFlags::Length64);
    WriteLength(out, 5);
    EXPECT_EQ(out.GetCount(), 8u);
    EXPECT_EQ(LengthFieldSize(out), 8u);
}

// ---------------------------------------------------------------------------
// Byte blocks
// ---------------------------------------------------------------------------

TEST(ByteBlock, LengthThenBytesAndReadReplacesTarget)
{
    CBinary block = BufferOf({9, 8, 7});
    for (const uint32_t flags : {StorageFlags::Default, StorageFlags::Length64})
    {
        CBinary out;
        out.SetStorageFlags(flags);
        out << block;
        const std::vector<uint8_t> length =
            flags == StorageFlags::Default ? LE<uint32_t>(3) : LE<uint64_t>(3);
        EXPECT_EQ(BytesOf(out), Concat({length, {9, 8, 7}}));

        CBinaryReader in(out);
        in.SetStorageFlags(flags);
        CBinary target = BufferOf({1, 2, 3, 4, 5}, StorageFlags::OptionalTag);
        in >> target;
        EXPECT_EQ(target, block);
        EXPECT_EQ(target.Tell(), 3);
        EXPECT_EQ(target.GetStorageFlags(), StorageFlags::OptionalTag);
    }
}

TEST(ByteBlock, EmptyBlockAndHostileLength)
{
    EXPECT_TRUE(RoundTrip(CBinary()).IsEmpty());
    const CBinary hostile = BufferOf(Concat({LE<uint32_t>(0xFFFFFFFFu), {1, 2}}));
    CBinaryReader in(hostile);
    CBinary target = BufferOf({5});
    EXPECT_EQ(SuppCodeOf([&] { in >> target; }), 21);
    EXPECT_EQ(target, BufferOf({5}));
    CPipe pipe(BytesOf(hostile));
    EXPECT_EQ(SuppCodeOf([&] { pipe >> target; }), 21);
}

// ---------------------------------------------------------------------------
// Text arrays
// ---------------------------------------------------------------------------

TEST(TextArray, TaggedCountAndTexts)
{
    const std::vector<std::string> texts{"a", "", "xyz"};
    CBinary out;
    WriteTextArray(out, texts);
    EXPECT_EQ(BytesOf(out), Concat({LE(0xBFA00003u),
                                    LE<uint32_t>(3),
                                    LE(kTextTag),
                                    LE<uint32_t>(2),
                                    {'a', 0},
                                    LE(kTextTag),
                                    LE<uint32_t>(1),
                                    {0},
                                    LE(kTextTag),
                                    LE<uint32_t>(4),
                                    Chars("xyz"),
                                    {0}}));
    CBinaryReader in(out);
    std::vector<std::string> read{"old"};
    ReadTextArray(in, read);
    EXPECT_EQ(read, texts);
}

TEST(TextArray, BadTagAndHostileCounts)
{
    {
        const CBinary bytes = BufferOf(Concat({LE(0xBFA00001u), LE<uint32_t>(0)}));
        CBinaryReader in(bytes);
        std::vector<std::string> texts;
        EXPECT_EQ(SuppCodeOf([&] { ReadTextArray(in, texts); }), 25);
    }
    {
        const CBinary bytes = BufferOf(Concat({LE(0xBFA00003u), LE<uint32_t>(0x40000000u)}));
        CBinaryReader in(bytes);
        std::vector<std::string> texts{"kept"};
        EXPECT_EQ(SuppCodeOf([&] { ReadTextArray(in, texts); }), 21);
        EXPECT_EQ(texts, std::vector<std::string>{"kept"});
    }
    {
        const CBinary bytes = BufferOf(Concat({LE(0xBFA00003u), LE<uint64_t>(0xFFFFFFFFFFFFFFFFull)}));
        CBinaryReader in(bytes);
        in.SetStorageFlags(StorageFlags::Length64);
        std::vector<std::string> texts;
        EXPECT_THROW(ReadTextArray(in, texts), boost::numeric::positive_overflow);
    }
}

// ---------------------------------------------------------------------------
// Arrays, pairs, optional values and maps
// ---------------------------------------------------------------------------

TEST(Array, PrimitivesAreOneRawBlock)
{
    CBinary out;
    out << std::vector<int32_t>{1, -1} << std::vector<float>{0.5f};
    EXPECT_EQ(BytesOf(out), Concat({LE(0xBFA00001u), LE<uint32_t>(2), LE<int32_t>(1), LE<int32_t>(-1),
                                    LE(0xBFA00001u), LE<uint32_t>(1), LE(0.5f)}));
    out.Clear();
    out.SetStorageFlags(StorageFlags::Length64);
    out << std::vector<double>{};
    EXPECT_EQ(BytesOf(out), Concat({LE(0xBFA00001u), LE<uint64_t>(0)}));
}

TEST(Array, RoundTripsOfNestedForms)
{
    const std::vector<std::vector<float>> nested{{1.f, 2.f}, {}, {3.f}};
    EXPECT_EQ(RoundTrip(nested), nested);
    EXPECT_EQ(RoundTrip(nested, StorageFlags::Length64), nested);
    const std::vector<bool> flags{true, false, true};
    EXPECT_EQ(RoundTrip(flags), flags);
    const std::vector<std::string> texts{"a", "bc"};
    EXPECT_EQ(RoundTrip(texts), texts);
    const std::vector<std::pair<float, float>> pairs{{1.f, 2.f}, {3.f, 4.f}};
    EXPECT_EQ(RoundTrip(pairs), pairs);
    EXPECT_EQ(RoundTrip(pairs, StorageFlags::TupleTag), pairs);
}

TEST(Array, TextElementsUseTheArrayTagNotTheTextArrayTag)
{
    CBinary out;
    out << std::vector<std::string>{"a"};
    CBinaryReader in(out);
    uint32_t tag = 0;
    in >> tag;
    EXPECT_EQ(tag, 0xBFA00001u);
}

TEST(Array, HostileCountFailsBeforeAllocating)
{
    struct Case
    {
        const char* what;
        std::function<void(IBinaryBase&)> read;
    };
    const Case cases[] = {
        {"raw doubles",
         [](IBinaryBase& s)
         {
             std::vector<double> v;
             s >> v;
         }},
        {"texts",
         [](IBinaryBase& s)
         {
             std::vector<std::string> v;
             s >> v;
         }},
        {"nested",
         [](IBinaryBase& s)
         {
             std::vector<std::vector<float>> v;
             s >> v;
         }},
        {"bools",
         [](IBinaryBase& s)
         {
             std::vector<bool> v;
             s >> v;
         }},
        {"map",
         [](IBinaryBase& s)
         {
             std::map<int32_t, double> m;
             s >> m;
         }},
    };
    for (const Case& c : cases)
    {
        const uint32_t tag = std::string(c.what) == "map" ? 0xBFA00004u : 0xBFA00001u;
        const std::vector<uint8_t> bytes = Concat({LE(tag), LE<uint32_t>(0xFFFFFFF0u), {1, 2, 3}});
        const CBinary buffer = BufferOf(bytes);
        CBinaryReader in(buffer);
        EXPECT_EQ(SuppCodeOf([&] { c.read(in); }), 21) << c.what;
        CPipe pipe(bytes);
        EXPECT_NE(SuppCodeOf([&] { c.read(pipe); }), -1) << c.what;
    }
}

TEST(Array, FailedReadLeavesTheTargetAsItWas)
{
    const CBinary bytes = BufferOf(Concat({LE(0xBFA00001u),
                                           LE<uint32_t>(2),
                                           LE(kTextTag),
                                           LE<uint32_t>(2),
                                           {'a', 0},
                                           LE(0xBFA00001u),
                                           LE<uint32_t>(0)}));
    CBinaryReader in(bytes);
    std::vector<std::string> target{"kept"};
    EXPECT_EQ(SuppCodeOf([&] { in >> target; }), 25);
    EXPECT_EQ(target, std::vector<std::string>{"kept"});
}

TEST(Pair, TupleTagOnlyWithBitFour)
{
    const std::pair<int32_t, int32_t> value{-1, 2};
    CBinary plain;
    plain.SetStorageFlags(StorageFlags::Length32 | StorageFlags::NoTupleTag);
    plain << value;
    EXPECT_EQ(BytesOf(plain), Concat({LE<int32_t>(-1), LE<int32_t>(2)}));

    CBinary tagged;
    tagged.SetStorageFlags(StorageFlags::Length32 | StorageFlags::TupleTag);
    tagged << value;
    EXPECT_EQ(BytesOf(tagged), Concat({LE(CMagicNumber::Hash("Tuple_2")), LE<int32_t>(-1), LE<int32_t>(2)}));

    // An untagged pair read with bit 4 set fails on its tag.
    CBinaryReader in(plain);
    in.SetStorageFlags(StorageFlags::TupleTag);
    std::pair<int32_t, int32_t> read;
    EXPECT_EQ(SuppCodeOf([&] { in >> read; }), 25);
}

TEST(Optional, TagWithBitSixteenPresentFlagAndValue)
{
    struct Case
    {
        uint32_t flags;
        std::optional<double> value;
        std::vector<uint8_t> expected;
    };
    const uint32_t optionalTag = CMagicNumber::Hash("Optional");
    const Case cases[] = {
        {StorageFlags::Default, std::nullopt, {0}},
        {StorageFlags::Default, 2.5, Concat({{1}, LE(2.5)})},
        {StorageFlags::Default | StorageFlags::OptionalTag, std::nullopt, Concat({LE(optionalTag), {0}})},
        {StorageFlags::Default | StorageFlags::OptionalTag, 2.5, Concat({LE(optionalTag), {1}, LE(2.5)})},
    };
    for (const Case& c : cases)
    {
        CBinary out;
        out.SetStorageFlags(c.flags);
        out << c.value;
        EXPECT_EQ(BytesOf(out), c.expected);
        CBinaryReader in(out);
        in.SetStorageFlags(c.flags);
        std::optional<double> read = 99.0; // an absent value clears a present one
        in >> read;
        EXPECT_EQ(read, c.value);
    }
}

TEST(Optional, OptionalArrayOfTextsUsesTheArrayForm)
{
    CBinary out;
    out.SetStorageFlags(StorageFlags::Default | StorageFlags::OptionalTag);
    out << std::optional<std::vector<std::string>>(std::vector<std::string>{"a", ""});
    EXPECT_EQ(BytesOf(out), Concat({LE(CMagicNumber::Hash("Optional")),
                                    {1},
                                    LE(0xBFA00001u),
                                    LE<uint32_t>(2),
                                    LE(kTextTag),
                                    LE<uint32_t>(2),
                                    {'a', 0},
                                    LE(kTextTag),
                                    LE<uint32_t>(1),
                                    {0}}));
}

TEST(Map, TaggedCountAndEntriesInKeyOrder)
{
    const std::map<uint32_t, std::string> values{{2, "b"}, {1, "a"}};
    CBinary out;
    out << values;
    EXPECT_EQ(BytesOf(out), Concat({LE(0xBFA00004u),
                                    LE<uint32_t>(2),
                                    LE<uint32_t>(1),
                                    LE(kTextTag),
                                    LE<uint32_t>(2),
                                    {'a', 0},
                                    LE<uint32_t>(2),
                                    LE(kTextTag),
                                    LE<uint32_t>(2),
                                    {'b', 0}}));
    EXPECT_EQ(RoundTrip(values), values);
}

TEST(Map, RepeatedKeyIsRefused)
{
    const CBinary bytes = BufferOf(
        Concat({LE(0xBFA00004u), LE<uint32_t>(2), LE<int32_t>(7), LE(1.0), LE<int32_t>(7), LE(2.0)}));
    CBinaryReader in(bytes);
    std::map<int32_t, double> read{{0, 0.0}};
    EXPECT_EQ(SuppCodeOf([&] { in >> read; }), 23);
    EXPECT_EQ(read, (std::map<int32_t, double>{{0, 0.0}}));
}

// A record of another library plugs into the array and optional forms.
namespace other
{
struct Record
{
    int32_t a = 0;
    std::string b;
    bool operator==(const Record&) const = default;
};

void Write(OBinaryBase& s, const Record& r)
{
    static const CMagicNumber tag("other::Record");
    static const CVersionNumber version(1, 0);
    s << tag << version << r.a << r.b;
}

void Read(IBinaryBase& s, Record& r)
{
    static const CMagicNumber tag("other::Record");
    static const CVersionNumber version(1, 0);
    s >> tag >> version >> r.a >> r.b;
}
} // namespace other

TEST(Records, RecordsOfOtherLibrariesNestInArraysOptionalsAndMaps)
{
    const std::vector<other::Record> records{{1, "x"}, {2, ""}};
    EXPECT_EQ(RoundTrip(records), records);
    const std::optional<other::Record> one = other::Record{3, "y"};
    EXPECT_EQ(RoundTrip(one, StorageFlags::Default | StorageFlags::OptionalTag), one);
    const std::map<std::string, other::Record> byName{{"k", {4, "z"}}};
    EXPECT_EQ(RoundTrip(byName), byName);
}

TEST(Records, ElementFunctionsForCustomElementForms)
{
    const std::vector<int32_t> values{1, 2, 3};
    CBinary out;
    WriteArray(out, values, [](OBinaryBase& s, const int32_t& v) { s << static_cast<int16_t>(v); });
    EXPECT_EQ(out.GetCount(), 4u + 4u + 3u * 2u);
    CBinaryReader in(out);
    std::vector<int32_t> read;
    ReadArray(in, read,
              [](IBinaryBase& s, int32_t& v)
              {
                  int16_t narrow = 0;
                  s >> narrow;
                  v = narrow;
              });
    EXPECT_EQ(read, values);
}

TEST(Records, CollectionHeadChecksTagAndCount)
{
    CBinary out;
    WriteCollectionHead(out, MapMagic(), 3);
    out << int32_t{1} << int32_t{2};
    CBinaryReader in(out);
    EXPECT_EQ(SuppCodeOf([&] { ReadCollectionHead(in, MapMagic(), 4); }), 21);
    in.Seek(SeekOrigin::Begin, 0);
    EXPECT_EQ(SuppCodeOf([&] { ReadCollectionHead(in, ArrayMagic(), 1); }), 25);
    in.Seek(SeekOrigin::Begin, 0);
    EXPECT_EQ(ReadCollectionHead(in, MapMagic(), 2), 3u);
}
