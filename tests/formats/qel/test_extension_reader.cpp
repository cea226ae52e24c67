/*
 * Writes extension files into the scratch folder and reads them back by kind GUID through
 * CAnalysisReadExtensionImpl. CExtensionFile appends intact records through the writable file
 * class, while Framed lays out the same framing by hand for records with wrong lengths or
 * checksums. GetAnonymousData begins a query for one kind and GetMoreAnonymousData carries it on
 * with the same list. Where a test patches the bytes on disk, the writer is destroyed first,
 * because the closed file ends with a block of its own that the patch has to respect.
 */
#include "QelAdapterTestSupport.h"
#include "QelTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/ParameterValueCollection.h"
#include "formats/qel/adapters/AnalysisExtension.h"

#include <gtest/gtest.h>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

const char* const kKindA = "0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9";
const char* const kKindB = "11111111-2222-4333-8444-555555555555";

using ExtensionReaderTest = ScratchFolderTest;

// One item body: the 36-byte head and the payload.
std::vector<uint8_t> ItemBody(uint32_t number, const char* kind, const std::vector<uint8_t>& payload)
{
    AnonymousDataRecord record;
    // The item size counts the head as well: one payload byte gives 37.
    record.m_Head.m_Size = static_cast<uint32_t>(AnonymousDataRecord::kHeadSize + payload.size());
    record.m_HeadSize = AnonymousDataRecord::kHeadSize;
    record.m_ItemNumber = number;
    record.m_KindGuid = KORU::DRL::GENERIC::CGuid(kind);
    CBlockWriter out;
    record.EncodeHead(out);
    out.Bytes(payload.data(), payload.size());
    return out.ToVector();
}

// The framing of one record as the companion writer lays it out.
std::vector<uint8_t> Framed(const std::vector<uint8_t>& body, uint32_t framedLength, uint32_t crc)
{
    // The body sits between two blocks of 12 bytes, the first carrying the framed length and the
    // second the CRC. A correct framed length includes both: a body of 37 bytes gives 61. Length
    // and CRC are parameters so that a test can pass wrong ones.
    CBytes bytes;
    bytes.Head(12, 0x5001).U32(framedLength).Raw(body).Head(12, 0x5002).U32(crc);
    return bytes.Bytes();
}

// Keeps the file open from construction to destruction. Tests put it in a block of its own when
// the file must be closed before reading. Add returns the object, so records can be chained, and
// they land in the file in that order.
class CExtensionFile
{
public:
    explicit CExtensionFile(const std::string& folder) : m_Writer(ResourceType::ExtensionFileHead)
    {
        // The GUID given here is the one the reader reports as the file GUID.
        m_Writer.Open(folder, "extension.qel", kAdapterAnalysis);
    }
    // The default payload is one byte, 0xAB; the test with the corrupt record looks for exactly
    // this byte.
    CExtensionFile& Add(uint32_t number, const char* kind, const std::vector<uint8_t>& payload = {0xAB})
    {
        const std::vector<uint8_t> body = ItemBody(number, kind, payload);
        m_Writer.WriteFramed(body.data(), body.size());
        return *this;
    }

private:
    CAcquisitionWritableFile m_Writer;
};

// Takes the item numbers in list order, so one comparison covers which items were found and their
// sequence.
std::vector<int32_t> Numbers(const AnonymousDataList& items)
{
    std::vector<int32_t> numbers;
    for (const auto& item : items)
    {
        numbers.push_back(item.first);
    }
    return numbers;
}

TEST_F(ExtensionReaderTest, FileWithoutItemsGivesNothing)
{
    {
        CExtensionFile file(m_Dir);
    }
    CAnalysisReadExtensionImpl reader(m_Dir);
    AnonymousDataList items;
    EXPECT_FALSE(reader.GetAnonymousData(items, kKindA));
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(reader.GetFileGuid(), kAdapterAnalysis.ToString());
    EXPECT_FALSE(reader.GetMoreAnonymousData(items)) << "an empty list";
}

TEST_F(ExtensionReaderTest, ItemsOfOneKindInFileOrderWhateverTheCase)
{
    {
        CExtensionFile file(m_Dir);
        // The last item has no payload at all; it must still be listed, and its payload is looked
        // at further down.
        file.Add(1, kKindA).Add(2, kKindB).Add(3, kKindA).Add(4, kKindB).Add(5, kKindA, {});
    }
    CAnalysisReadExtensionImpl reader(m_Dir);
    AnonymousDataList items;
    ASSERT_TRUE(reader.GetAnonymousData(items, kKindA));
    EXPECT_EQ(Numbers(items), (std::vector<int32_t>{1, 3, 5}));
    std::string upper = kKindB;
    for (char& c : upper)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The list still holds the items of the first kind at this point. Afterwards it has 2 and 4
    // alone, so a new query replaces the content instead of adding to it.
    ASSERT_TRUE(reader.GetAnonymousData(items, upper));
    EXPECT_EQ(Numbers(items), (std::vector<int32_t>{2, 4}));

    // Payloads: bytes copied out; an empty payload leaves the target alone.
    ASSERT_TRUE(reader.GetAnonymousData(items, kKindA));
    KORU::DRL::GENERIC::OHeapBinary bytes;
    items[0].second->GetData(bytes);
    ASSERT_EQ(bytes.GetCount(), 1u);
    EXPECT_EQ(bytes.Data()[0], 0xAB);
    // GetData replaces what the target held, here one byte by none. Deserialize differs: with an
    // empty payload it leaves the collection below with its one entry.
    items[2].second->GetData(bytes);
    EXPECT_EQ(bytes.GetCount(), 0u);
    ParameterValueCollectionEx<int> target;
    target.emplace_back(1, 2);
    items[2].second->Deserialize(target);
    EXPECT_EQ(target.size(), 1u);
}

TEST_F(ExtensionReaderTest, ItemsAreReadBackIntoSerialisableRecords)
{
    ParameterValueCollectionEx<double> values;
    values.emplace_back(9, 1.25);
    KORU::DRL::GENERIC::OHeapBinary payload;
    // The payload is made by the collection's own Serialize, so the test covers the way from one
    // object through the file into another.
    values.Serialize(payload);
    {
        CExtensionFile file(m_Dir);
        file.Add(1, kKindA, std::vector<uint8_t>(payload.Data(), payload.Data() + payload.GetCount()));
    }
    CAnalysisReadExtensionImpl reader(m_Dir);
    AnonymousDataList items;
    ASSERT_TRUE(reader.GetAnonymousData(items, kKindA));
    ParameterValueCollectionEx<double> read;
    items[0].second->Deserialize(read);
    double value = 0.0;
    ASSERT_TRUE(read.FindValue(value, 9));
    EXPECT_EQ(value, 1.25);
}

TEST_F(ExtensionReaderTest, CorruptRecordStopsReadingAndIsTriedAgain)
{
    {
        CExtensionFile file(m_Dir);
        file.Add(1, kKindA).Add(2, kKindA).Add(3, kKindA);
    }
    // Flip one payload byte of the second item: its CRC no longer matches.
    std::vector<uint8_t> bytes = FileBytes("extension.qel");
    // 152 bytes stand before the first record, which takes 12 + 37 + 12 = 61, so the second starts
    // at 213. Its payload byte follows the 12-byte block and the 36-byte item head, at 261.
    const size_t record = 152 + (12 + 37 + 12);
    const size_t payloadByte = record + 12 + 36;
    // Guards the computed offset: if the layout changes, the test stops here instead of damaging
    // some other byte.
    ASSERT_EQ(bytes[payloadByte], 0xAB);
    bytes[payloadByte] = 0xAC;
    PutFile("extension.qel", bytes);

    CAnalysisReadExtensionImpl reader(m_Dir);
    AnonymousDataList items;
    // True because item 1 was found before the failure. Item 3 is intact but lies behind the
    // corrupt record and is not reached.
    ASSERT_TRUE(reader.GetAnonymousData(items, kKindA));
    EXPECT_EQ(Numbers(items), std::vector<int32_t>{1});
    // The result is true although no item was added; the reader stays in front of the failing
    // record and does not skip it.
    EXPECT_TRUE(reader.GetMoreAnonymousData(items));
    EXPECT_EQ(Numbers(items), std::vector<int32_t>{1}) << "the same record fails again";
}

TEST_F(ExtensionReaderTest, ItemsAppendedLaterAreFoundByTheNextCall)
{
    // Stays open for the whole test, unlike in the others: the reader has to cope with a file that
    // is still being written.
    CExtensionFile file(m_Dir);
    file.Add(1, kKindA);
    CAnalysisReadExtensionImpl reader(m_Dir);
    AnonymousDataList items;
    ASSERT_TRUE(reader.GetAnonymousData(items, kKindA));
    file.Add(2, kKindB).Add(3, kKindA);
    // Continues behind item 1 and keeps it in the list. The kind is remembered from the query
    // before, so item 2 is passed over.
    EXPECT_TRUE(reader.GetMoreAnonymousData(items));
    EXPECT_EQ(Numbers(items), (std::vector<int32_t>{1, 3}));
}

// Framed and item lengths below their heads, or beyond the file, are
// records that fail; nothing of their size is read or allocated.
TEST_F(ExtensionReaderTest, HostileLengthsAreFailedRecords)
{
    const std::vector<uint8_t> body = ItemBody(2, kKindA, {0xAB});
    std::vector<uint8_t> shortItem = body;
    // Changes the lowest byte of the size from 37 to 8, less than the 36 bytes of the head.
    shortItem[0] = 8; // total size below the head size
    KORU::OMRA::CONTAINER::CRCBufferAccess crc;
    crc.Write(shortItem.data(), shortItem.size());
    // Computed over the changed bytes, so this record has a matching CRC and can fail for its item
    // size alone.
    const uint32_t shortCrc = crc.ComputeCRC();

    const struct
    {
        const char* name;
        std::vector<uint8_t> record;
    } cases[] = {
        {"framed length 0", Framed(body, 0, 0)},
        {"framed length below head and tail", Framed(body, 20, 0)},
        {"framed length beyond the file", Framed(body, 0xFFFFFFF0u, 0)},
        {"item size below its head",
         Framed(shortItem, static_cast<uint32_t>(24 + shortItem.size()), shortCrc)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a new file. In the first round there is nothing to remove, which
        // fs::remove accepts without an exception.
        fs::remove(Path("extension.qel"));
        {
            CExtensionFile file(m_Dir);
            file.Add(1, kKindA);
        }
        std::vector<uint8_t> bytes = FileBytes("extension.qel");
        // Takes off the 12 bytes that closed the file, so the bad record follows item 1 directly;
        // a 12-byte block is put behind it again.
        bytes.resize(bytes.size() - 12);
        bytes.insert(bytes.end(), c.record.begin(), c.record.end());
        bytes.insert(bytes.end(), {12, 0, 0, 0, 0x03, 0x50, 0xA0, 0xBF, 0, 0, 0, 0});
        PutFile("extension.qel", bytes);
        CAnalysisReadExtensionImpl reader(m_Dir);
        AnonymousDataList items;
        // The intact item in front of the bad record is still delivered, and the failure does not
        // surface as an exception.
        ASSERT_TRUE(reader.GetAnonymousData(items, kKindA));
        EXPECT_EQ(Numbers(items), std::vector<int32_t>{1});
    }
}

TEST_F(ExtensionReaderTest, MissingFilePassesTheFileException)
{
    // The folder exists but has no extension file. The exception has to reach the caller rather
    // than turn into a null reader.
    EXPECT_THROW(CreateAnalysisExtensionReader(m_Dir), COMRAFileException);
}

} // namespace
} // namespace KORU::OMRA::QEL::TEST
