// The payload buffer of QEL records and the two kinds of data item: the
// anonymous data item of "extension.qel" (36-byte head with block head) and
// the extension record inside instrument information, spectrum extensions
// and quick-information records (24-byte item head without block head).
#pragma once

#include "formats/qel/BlockView.h"
#include "formats/qel/QELBlockHead.h"
#include "foundation/BinaryStream.h"
#include "foundation/Guid.h"

#include <cstdint>
#include <vector>

namespace KORU::OMRA::QEL
{

// The payload of a record with a variable part: a growable in-memory
// output stream whose bytes a reader sizes once and fills in one read.
class BinaryBlock : public KORU::DRL::GENERIC::OHeapBinary
{
public:
    BinaryBlock() = default;
    BinaryBlock(const BinaryBlock&) = default;
    BinaryBlock(BinaryBlock&&) noexcept = default;
    BinaryBlock& operator=(const BinaryBlock&) = default;
    BinaryBlock& operator=(BinaryBlock&&) noexcept = default;
    ~BinaryBlock() override { Clear(); }

    bool operator==(const BinaryBlock& other) const { return m_Data == other.m_Data; }
};

// One anonymous data item: a 36-byte head and the payload.
struct AnonymousDataRecord
{
    static constexpr uint16_t kType = ResourceType::AnonymousData;
    static constexpr uint32_t kHeadSize = 36;

    BlockHead m_Head{kType};
    // Offset 8: size of the head; the payload starts there.
    uint32_t m_HeadSize = 0;
    // Offset 12: the item's number.
    uint32_t m_ItemNumber = 0;
    // Offset 16: the GUID of the kind of data in the payload.
    KORU::DRL::GENERIC::CGuid m_KindGuid;
    // Offset 32: not interpreted.
    uint32_t m_Reserved = 0;
    BinaryBlock m_Payload;

    void EncodeHead(CBlockWriter& out) const;
    void DecodeHead(CBlockReader& in);
};

// One data item inside a block: a 24-byte item head and the payload.
struct ExtensionRecord
{
    static constexpr uint16_t kHeadSize = 24;

    // Offset 0: head and payload; offset 2: the head size.
    uint16_t m_ItemSize = 0;
    uint16_t m_HeadSize = 0;
    // Offset 4: 0 as the data objects create their items.
    uint32_t m_Reserved = 0;
    // Offset 8: the GUID that names the payload's kind.
    KORU::DRL::GENERIC::CGuid m_Guid;
    BinaryBlock m_Payload;

    // The bytes of the item as written: 24 + payload.
    uint64_t StoredSize() const { return kHeadSize + m_Payload.GetCount(); }
    // Refuses an item of 65536 bytes or more (its size field is 16 bits)
    // with COMRAContentException code 5; nothing is written by it.
    void CheckWritable() const;
    // Sets the item size and head size and lays out head and payload.
    void Encode(CBlockWriter& out);
    // Reads one item at the reader's position: the 24-byte head, the payload
    // of item size - head size bytes at the head size, and leaves the reader
    // at the item size. An item size below its head size, below 24 or
    // beyond the bytes left fails with "reading incomplete" before anything
    // is allocated.
    void Decode(CBlockReader& in);
};

// Reads count items from the reader's position.
std::vector<ExtensionRecord> ReadExtensionRecords(CBlockReader& in, uint64_t count);

} // namespace KORU::OMRA::QEL
