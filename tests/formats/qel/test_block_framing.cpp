/*
 * Exercises the lowest layer of QEL reading and writing: complete transfers to files, buffers and
 * devices, block heads, anonymous items, extension records and the bounds checks of the block
 * reader. Many tests lay out bytes by hand with CBytes, offer them as a file or a buffer, run one
 * framing function and then check both the result and the stream position. Failing calls go
 * through CatchContent, which makes the code and text of the exception comparable. Code 100 stands
 * for an incomplete read, 101 for a refused write, 8 for a wrong type or version and 5 for an item
 * too large to encode.
 */
#include "QelTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/FixedBlocks.h"
#include "formats/qel/QELUtil.h"

#include <gtest/gtest.h>

using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;
using KORU::OMRA::COMRAContentException;
using KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO;
using KORU::OMRA::CONTAINER::CRCBufferAccess;

namespace
{

// Returns a copy of the exception, so code and text can be checked after the call. If nothing is
// thrown, ADD_FAILURE marks the test as failed without leaving it, and the returned code 0 matches
// none of the codes expected in these tests. Exceptions of other types pass through to the test
// framework.
template <typename Call> COMRAContentException CatchContent(Call call)
{
    try
    {
        call();
    }
    catch (const COMRAContentException& e)
    {
        return e;
    }
    ADD_FAILURE() << "no content exception";
    return COMRAContentException(0, "", 0, "");
}

CRCBufferAccess BufferOf(const std::vector<uint8_t>& bytes)
{
    CRCBufferAccess buffer;
    // data() of an empty vector may be null, so for empty input nothing is written at all.
    if (!bytes.empty())
    {
        buffer.Write(bytes.data(), bytes.size());
    }
    // The functions under test read from the current position, so the filled buffer has to be
    // rewound.
    buffer.SetPosition(0);
    return buffer;
}

// A sink with just a Write method, which is all WriteComplete and WriteString need. It records the
// bytes and counts the call even when m_Accept is false; the refusal shows in the return value
// alone.
struct CDevice
{
    bool Write(const void* data, uint64_t count)
    {
        ++m_Calls;
        const auto* p = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), p, p + count);
        return m_Accept;
    }
    bool m_Accept = true;
    int m_Calls = 0;
    std::vector<uint8_t> m_Bytes;
};

class BlockFramingTest : public ScratchFolderTest
{
protected:
    // Opens the bytes for reading only, which the refused-write test depends on. The method
    // returns void because ASSERT_TRUE requires it, and a failed assertion leaves this helper, not
    // the calling test.
    void OpenFile(CFileAccessLOWSTDIO& file, const std::vector<uint8_t>& bytes)
    {
        PutFile("f.bin", bytes);
        ASSERT_TRUE(file.Open(Path("f.bin"), CFileAccessLOWSTDIO::ModeReadShared));
    }
};

TEST_F(BlockFramingTest, NullDataWritesNothingInEverySink)
{
    CFileAccessLOWSTDIO file;
    ASSERT_TRUE(file.Open(Path("out.bin"), CFileAccessLOWSTDIO::ModeReadWriteCreate));
    WriteComplete(file, nullptr, 12);
    CRCBufferAccess buffer;
    WriteComplete(buffer, nullptr, 0);
    WriteComplete(buffer, nullptr, 7);
    CDevice device;
    WriteComplete(device, nullptr, 3);
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(buffer.GetSize(), 0u);
    // Zero calls show that null data is caught before the sink is reached, whatever the count
    // says.
    EXPECT_EQ(device.m_Calls, 0);
}

TEST_F(BlockFramingTest, RefusedWritesAndReadsThrowTheirTexts)
{
    CRCBufferAccess buffer;
    // With a real pointer a count of 0 is not skipped as it is for null data: the buffer refuses
    // the empty transfer, and that refusal becomes an exception.
    const auto write = CatchContent([&] { WriteComplete(buffer, "x", 0); });
    EXPECT_STREQ(write.what(), "writing incomplete");
    EXPECT_EQ(write.GetCode(), 101u);
    char target[4];
    const auto read = CatchContent([&] { ReadComplete(buffer, target, 0); });
    EXPECT_STREQ(read.what(), "reading incomplete");
    EXPECT_EQ(read.GetCode(), 100u);

    CDevice device;
    device.m_Accept = false;
    EXPECT_EQ(CatchContent([&] { WriteComplete(device, "abc", 3); }).GetCode(), 101u);

    // A read-only file refuses writes.
    CFileAccessLOWSTDIO file;
    OpenFile(file, {1, 2, 3});
    EXPECT_EQ(CatchContent([&] { WriteComplete(file, "abc", 3); }).GetCode(), 101u);
}

TEST_F(BlockFramingTest, ShortFileReadThrowsReadingIncomplete)
{
    CFileAccessLOWSTDIO file;
    OpenFile(file, {1, 2, 3});
    uint8_t target[4] = {};
    const auto e = CatchContent([&] { ReadComplete(file, target, 4); });
    EXPECT_EQ(e.GetCode(), 100u);
    // Rewinding avoids relying on where the failed read left the position. Reading exactly the
    // three existing bytes then succeeds.
    file.Seek(0);
    ReadComplete(file, target, 3);
    EXPECT_EQ(target[2], 3);
}

TEST_F(BlockFramingTest, WriteStringAddsTheZeroByte)
{
    CDevice device;
    WriteString("ab", device);
    WriteString("", device);
    EXPECT_EQ(device.m_Bytes, (std::vector<uint8_t>{'a', 'b', 0, 0}));
    // One call for each string: text and zero byte go out together, and an empty string still
    // writes its zero.
    EXPECT_EQ(device.m_Calls, 2);
}

TEST_F(BlockFramingTest, BlockCheckNamesBothTypesAndVersions)
{
    BlockHead found(ResourceType::SpectrumCondition, 40);
    EXPECT_EQ(CheckBlockHead(found, ResourceType::SpectrumCondition, 0), 0xBFA0);
    // The types differ (0x1002 is 4098, 0x2002 is 8194) while the versions agree, yet the text
    // lists both pairs. The offset is just the number passed in.
    const auto e = CatchContent([&] { CheckBlockHead(found, ResourceType::LineSpectrum, 1000); });
    EXPECT_EQ(e.GetCode(), 8u);
    EXPECT_STREQ(e.what(),
                 "QEL: expected resource type: 4098, got: 8194 current offset: 1000; expected version: "
                 "49056, got: 49056");
    found.m_Version = 0xBFA1;
    const std::string text =
        CatchContent([&] { CheckBlockHead(found, ResourceType::SpectrumCondition, 0); }).GetText();
    EXPECT_TRUE(text.ends_with("expected version: 49056, got: 49057")) << text;
}

TEST_F(BlockFramingTest, ProbeReadsOnlyTheExpectedBlock)
{
    CBytes bytes;
    // 8 bytes of head, 4 for the number and three times 8 for the offsets give the 36 that the
    // head claims. The end record adds 12, so the file has 48 bytes.
    bytes.Head(36, ResourceType::FileHeader).U32(0xBFA00005u).U64(100).U64(200).U64(300);
    bytes.Head(12, ResourceType::EndRecord).U32(0);
    CFileAccessLOWSTDIO file;
    OpenFile(file, bytes.Bytes());

    QInformation q;
    // Another block type is an answer, not an error: the probe returns false and leaves the
    // position at 0, so the next type can be tried at the same place.
    EXPECT_FALSE(ProbeBlock(file, q));
    EXPECT_EQ(file.Tell(), 0u);
    FileHeader header;
    ASSERT_TRUE(ProbeBlock(file, header));
    EXPECT_EQ(file.Tell(), 36u);
    EXPECT_EQ(header.m_MetaInfoOffset, 100u);
    EXPECT_EQ(header.m_IndexOffset, 300u);

    // Fewer than 8 bytes left: no probe at all.
    file.Seek(bytes.Size() - 7);
    EXPECT_FALSE(ProbeBlock(file, header));
    EXPECT_EQ(file.Tell(), bytes.Size() - 7);
}

TEST_F(BlockFramingTest, ProbeOfACutOffHeadThrows)
{
    CBytes bytes;
    // The head claims 36 bytes but only 8 + 4 + 8 = 20 follow. Since the type matches, running out
    // of bytes is an error here and not a false result.
    bytes.Head(36, ResourceType::FileHeader).U32(0xBFA00005u).U64(1);
    CFileAccessLOWSTDIO file;
    OpenFile(file, bytes.Bytes());
    FileHeader header;
    EXPECT_EQ(CatchContent([&] { ProbeBlock(file, header); }).GetCode(), 100u);

    // The same in a buffer, and a matching type with a wrong version.
    CRCBufferAccess buffer = BufferOf(bytes.Bytes());
    EXPECT_EQ(CatchContent([&] { ProbeBlock(buffer, header); }).GetCode(), 100u);
    CRCBufferAccess frame = BufferOf(CBytes().Head(12, ResourceType::FrameHead, 0xBFA1).U32(40).Bytes());
    FrameHead head;
    const auto e = CatchContent([&] { ProbeBlock(frame, head); });
    EXPECT_EQ(e.GetCode(), 8u);
    // The offset of the check is the position after the head.
    EXPECT_NE(e.GetText().find("current offset: 12;"), std::string::npos) << e.GetText();
}

TEST_F(BlockFramingTest, GetLengthInTheMiddleOfAFile)
{
    CFileAccessLOWSTDIO file;
    OpenFile(file, std::vector<uint8_t>(50, 1));
    file.Seek(20);
    EXPECT_EQ(file.GetLength(), 50u);
    EXPECT_EQ(file.Tell(), 20u);
}

// Builds one item: 16 bytes up to the item number 7, 16 bytes of GUID and a 4-byte zero make the
// fixed 36, and a larger headSize is filled up with zeros. The total is written as given, without
// comparing it to the payload, so that callers can make it wrong on purpose.
std::vector<uint8_t> AnonymousItem(uint32_t total, uint32_t headSize, const std::vector<uint8_t>& payload)
{
    CBytes b;
    b.Head(total, ResourceType::AnonymousData).U32(headSize).U32(7);
    b.U32(0x11223344).U16(0x5566).U16(0x7788).U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7).U8(8).U32(0);
    b.Zeros(headSize > 36 ? headSize - 36 : 0);
    b.Raw(payload);
    return b.Bytes();
}

TEST_F(BlockFramingTest, AnonymousItemsHonourTheirHeadAndTotalSizes)
{
    struct Case
    {
        uint32_t headSize;
        std::vector<uint8_t> payload;
    };
    // A plain head with payload (total 39), a head 4 bytes longer than the fixed part (total 42),
    // and no payload at all (total 36).
    const Case cases[] = {{36, {9, 8, 7}}, {40, {1, 2}}, {36, {}}};
    for (const Case& c : cases)
    {
        const uint32_t total = c.headSize + static_cast<uint32_t>(c.payload.size());
        std::vector<uint8_t> bytes = AnonymousItem(total, c.headSize, c.payload);
        // The next item must be found at the total size.
        const std::vector<uint8_t> next = AnonymousItem(38, 36, {0xAA, 0xBB});
        bytes.insert(bytes.end(), next.begin(), next.end());
        CRCBufferAccess buffer = BufferOf(bytes);

        AnonymousDataRecord first;
        ReadAnonymousDataItem(buffer, first);
        EXPECT_EQ(first.m_ItemNumber, 7u);
        EXPECT_EQ(first.m_KindGuid.ToString(), "11223344-5566-7788-0102-030405060708");
        EXPECT_EQ(
            std::vector<uint8_t>(first.m_Payload.Data(), first.m_Payload.Data() + first.m_Payload.GetCount()),
            c.payload);
        EXPECT_EQ(buffer.GetPosition(), total);
        AnonymousDataRecord second;
        ReadAnonymousDataItem(buffer, second);
        EXPECT_EQ(second.m_Payload.GetCount(), 2u);
    }
}

TEST_F(BlockFramingTest, AnonymousItemSizesBeyondTheBufferAreRefused)
{
    struct Case
    {
        uint32_t total;
        uint32_t headSize;
    };
    // A total below the head size, a total beyond the bytes, and a huge total
    // that must not be allocated.
    for (const Case c : {Case{30, 36}, Case{100, 36}, Case{0xFFFFFFF0u, 36}})
    {
        CRCBufferAccess buffer = BufferOf(AnonymousItem(c.total, c.headSize, {1, 2, 3, 4}));
        AnonymousDataRecord record;
        EXPECT_EQ(CatchContent([&] { ReadAnonymousDataItem(buffer, record); }).GetCode(), 100u) << c.total;
        EXPECT_EQ(record.m_Payload.GetCount(), 0u);
    }
    // Another block type where an item is expected.
    CRCBufferAccess buffer = BufferOf(CBytes().Head(36, ResourceType::FrameHead).Zeros(28).Bytes());
    AnonymousDataRecord record;
    const auto e = CatchContent([&] { ReadAnonymousDataItem(buffer, record); });
    EXPECT_EQ(e.GetCode(), 8u);
    EXPECT_NE(e.GetText().find("current offset: 0;"), std::string::npos);
}

TEST_F(BlockFramingTest, ExtensionRecordsRoundTripAndRefuseBadSizes)
{
    ExtensionRecord item;
    item.m_Guid = KORU::DRL::GENERIC::CGuid("00112233-4455-6677-8899-aabbccddeeff");
    item.m_Payload.Write("xyz", 3);
    CBlockWriter out;
    item.Encode(out);
    const std::vector<uint8_t> bytes = out.ToVector();
    // 24 bytes of head plus the 3 payload bytes. Both sizes are stored as 16-bit values, the whole
    // item first and the head size second.
    ASSERT_EQ(bytes.size(), 27u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 0), 27u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 2), 24u);
    EXPECT_EQ(bytes[8], 0x33); // Data1 little-endian
    CBlockReader in(bytes);
    ExtensionRecord back;
    back.Decode(in);
    EXPECT_EQ(back.m_Guid, item.m_Guid);
    EXPECT_EQ(back.m_Payload, item.m_Payload);

    const std::vector<std::vector<uint8_t>> corrupt = {
        CBytes().U16(20).U16(24).Zeros(20).Bytes(), // item below its head size
        CBytes().U16(0).U16(0).Zeros(20).Bytes(),   // would never advance
        CBytes().U16(90).U16(24).Zeros(20).Bytes(), // beyond the block
    };
    for (const auto& c : corrupt)
    {
        CBlockReader reader(c);
        EXPECT_EQ(CatchContent([&] { ExtensionRecord().Decode(reader); }).GetCode(), 100u);
    }
    // A count of items that the bytes cannot hold is refused before reserving.
    CBlockReader reader(bytes);
    // The 27 bytes hold a single item, so 60000 of them cannot follow.
    EXPECT_EQ(CatchContent([&] { ReadExtensionRecords(reader, 60000); }).GetCode(), 100u);

    ExtensionRecord big;
    // Head and payload add up to 65536, one more than the 16-bit size field can hold. Encode has
    // to notice this before it writes, because the writer must stay empty.
    big.m_Payload.Resize(65536 - 24);
    CBlockWriter ignored;
    EXPECT_EQ(CatchContent([&] { big.Encode(ignored); }).GetCode(), 5u);
    EXPECT_EQ(ignored.Size(), 0u);
}

TEST_F(BlockFramingTest, BlockReaderRefusesEverythingBeyondItsBytes)
{
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    CBlockReader in(bytes);
    EXPECT_EQ(in.U32(), 0x04030201u);
    EXPECT_EQ(CatchContent([&] { in.U16(); }).GetCode(), 100u);
    // A refused read must not consume anything: one byte is left, U16 needs two, and the position
    // stays at 4.
    EXPECT_EQ(in.Tell(), 4u);
    EXPECT_EQ(CatchContent([&] { in.Seek(6); }).GetCode(), 100u);
    EXPECT_EQ(CatchContent([&] { in.Values<double>(1); }).GetCode(), 100u);
    // 0x4000000000000000 floats of 4 bytes are 2^64 bytes, which wraps to 0 in 64 bits. A check
    // that simply multiplied would let this count pass.
    EXPECT_EQ(CatchContent([&] { in.Values<float>(0x4000000000000000ull); }).GetCode(), 100u);
    // Seeking to the end itself is allowed; position 6 above was the first one refused.
    in.Seek(5);
    EXPECT_EQ(in.Remaining(), 0u);
}

} // namespace
