// The QEL extension data: serialisable records kept by GUID in the stored
// and the quick-info list, read back through the read interface and
// through a stored extension block.
#include "LayoutTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/objects/ExtensionData.h"
#include "foundation/Guid.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace KORU::OMRA;
using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;
using KORU::DRL::GENERIC::CGuid;

namespace
{

// A record of one 32-bit value under a GUID of its own.
class CNumberRecord : public ISerializableData
{
public:
    // The byte becomes the first group of the GUID: 7 gives 00000007-0000-0000-0000-000000000000.
    // Records made with the same byte share a GUID whatever their value, which the tests use for
    // duplicates and for read targets. The text needs 36 characters and the terminator, so 40 are
    // enough.
    CNumberRecord(uint8_t guidByte, uint32_t value) : m_Value(value)
    {
        char text[40];
        std::snprintf(text, sizeof text, "%08x-0000-0000-0000-000000000000", guidByte);
        m_Guid = CGuid(std::string(text));
    }
    void GetClassGuid(CGuid& guid) const override { guid = m_Guid; }
    void Serialize(KORU::DRL::GENERIC::OBinaryBase& stream) const override { stream.Write(&m_Value, 4); }
    void Deserialize(KORU::DRL::GENERIC::IBinaryBase& stream) override
    {
        ++m_Reads;
        stream.Read(&m_Value, 4);
    }

    CGuid m_Guid;
    uint32_t m_Value;
    // Counts the calls of Deserialize, so a test can tell that a record was not touched at all,
    // rather than read back with the same value.
    int m_Reads = 0;
};

} // namespace

TEST(ExtensionData, RecordsAreKeptOncePerGuidAndReadBack)
{
    CExtensionDataImpl extension;
    extension.AddExtension(CNumberRecord(1, 11));
    extension.AddExtension(CNumberRecord(2, 22));
    try
    {
        // The same GUID with another value. The refusal must leave the first record in place: 11
        // is read back below, not 33.
        extension.AddExtension(CNumberRecord(1, 33));
        ADD_FAILURE() << "no exception";
    }
    catch (const COMRAContentException& e)
    {
        EXPECT_EQ(e.GetCode(), 2049u);
        EXPECT_EQ(e.GetText(),
                  "an extension with the guid 00000001-0000-0000-0000-000000000000 already exists");
    }
    EXPECT_EQ(extension.GetRecord().m_Items.size(), 2u);

    // Starts with 0, so the 11 can only have come from the stored payload.
    CNumberRecord target(1, 0);
    EXPECT_TRUE(extension.GetExtension(target.m_Guid, target));
    EXPECT_EQ(target.m_Value, 11u);
    CNumberRecord second(2, 0);
    EXPECT_TRUE(extension.GetExtension(second.m_Guid, second));
    EXPECT_EQ(second.m_Value, 22u);

    CNumberRecord unknown(9, 5);
    EXPECT_FALSE(extension.HasExtension(unknown.m_Guid));
    EXPECT_FALSE(extension.GetExtension(unknown.m_Guid, unknown));
    EXPECT_EQ(unknown.m_Reads, 0);
    EXPECT_EQ(unknown.m_Value, 5u);
}

TEST(ExtensionData, TheQuickInfoListIsSeparate)
{
    CExtensionDataImpl extension;
    const CNumberRecord record(4, 44);
    extension.AddExtension(record);
    // One record may stand in both lists; the second attempt on the same list is what throws.
    extension.AddQuickInfoExtension(record);
    EXPECT_THROW(extension.AddQuickInfoExtension(record), COMRAContentException);
    extension.AddQuickInfoExtension(CNumberRecord(5, 55));
    // GUID 5 went to the quick-info list alone, and HasExtension does not look there.
    EXPECT_FALSE(extension.HasExtension(CNumberRecord(5, 0).m_Guid));

    std::vector<ExtensionRecord> items;
    extension.GetQuickInfoExtensions(items);
    // Two entries, for GUIDs 4 and 5 in the order of adding; the refused duplicate left nothing
    // behind.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].m_Guid, CNumberRecord(5, 0).m_Guid);
    EXPECT_EQ(items[1].m_Payload.GetCount(), 4u);

    // Clears both lists and leaves the record with the head of type 0x4004.
    extension.Reset();
    EXPECT_FALSE(extension.HasExtension(record.m_Guid));
    extension.GetQuickInfoExtensions(items);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(extension.GetRecord().m_Head, BlockHead(0x4004));
}

TEST(ExtensionData, StoredBlockCarriesNumbersAndRecords)
{
    CExtensionDataImpl extension;
    extension.AddExtension(CNumberRecord(7, 77));
    SetParentType(extension, 0x2002);
    SetOwnNumber(extension, 3);
    extension.SetExtensionNumber(0);
    const std::vector<uint8_t> bytes = Written(extension.GetRecord());
    // Fixed byte positions in the written block. A field that moves or changes its width fails
    // here, even when writer and reader change together and the round trip below still works.
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 12), 0x2002);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 16), 4u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 20), 1u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 24), 1u);

    // A fresh object that knows nothing but the bytes, so the record found afterwards was really
    // stored in them.
    CExtensionDataImpl back;
    CBlockReader in(bytes);
    back.ReadBlock(in);
    CNumberRecord target(7, 0);
    EXPECT_TRUE(back.GetExtension(target.m_Guid, target));
    EXPECT_EQ(target.m_Value, 77u);
}

// A record whose item would not fit the 16-bit item size is refused.
TEST(ExtensionData, RecordsOf65536BytesOrMoreAreRefused)
{
    // Serialises to a payload of a chosen length under GUID 8; its content does not matter to the
    // test.
    class CBigRecord : public CNumberRecord
    {
    public:
        CBigRecord(size_t size) : CNumberRecord(8, 0), m_Size(size) {}
        void Serialize(KORU::DRL::GENERIC::OBinaryBase& stream) const override
        {
            const std::vector<uint8_t> bytes(m_Size, 1);
            stream.Write(bytes.data(), bytes.size());
        }
        size_t m_Size;
    };
    CExtensionDataImpl extension;
    // 24 bytes of the item are not payload. A payload of 65512 makes an item of 65536, one more
    // than 16 bits can hold; 65511 makes 65535, which is the largest accepted.
    EXPECT_THROW(extension.AddExtension(CBigRecord(65536 - 24)), COMRAContentException);
    // The refusal comes without a partial item, so the same GUID can be added right after.
    EXPECT_TRUE(extension.GetRecord().m_Items.empty());
    extension.AddExtension(CBigRecord(65535 - 24));
    EXPECT_EQ(extension.GetRecord().m_Items.size(), 1u);
}
