#include "formats/qel/QELRecords.h"

#include "formats/qel/LayoutChecks.h"

#include <limits>

namespace KORU::OMRA::QEL
{

void AnonymousDataRecord::EncodeHead(CBlockWriter& out) const
{
    out.Head(m_Head).U32(m_HeadSize).U32(m_ItemNumber).Guid(m_KindGuid).U32(m_Reserved);
}

void AnonymousDataRecord::DecodeHead(CBlockReader& in)
{
    m_Head = in.Head();
    m_HeadSize = in.U32();
    m_ItemNumber = in.U32();
    m_KindGuid = in.Guid();
    m_Reserved = in.U32();
}

void ExtensionRecord::CheckWritable() const
{
    CheckedU16(StoredSize(), "data item size");
}

void ExtensionRecord::Encode(CBlockWriter& out)
{
    CheckWritable();
    m_HeadSize = kHeadSize;
    m_ItemSize = static_cast<uint16_t>(StoredSize());
    out.U16(m_ItemSize).U16(m_HeadSize).U32(m_Reserved).Guid(m_Guid);
    out.Bytes(m_Payload.Data(), m_Payload.GetCount());
}

void ExtensionRecord::Decode(CBlockReader& in)
{
    const uint64_t start = in.Tell();
    m_ItemSize = in.U16();
    m_HeadSize = in.U16();
    m_Reserved = in.U32();
    m_Guid = in.Guid();
    // An item shorter than its own 24-byte head would overlap the next one
    // (or itself, for size 0) and is as corrupt as one that ends beyond the
    // block.
    if (m_ItemSize < m_HeadSize || m_ItemSize < kHeadSize || m_ItemSize > in.Size() - start)
    {
        CBlockReader::ThrowIncomplete();
    }
    const uint64_t payload = m_ItemSize - m_HeadSize;
    in.Seek(start + m_HeadSize);
    m_Payload.Clear();
    m_Payload.Resize(payload);
    if (payload != 0)
    {
        in.Bytes(m_Payload.Data(), payload);
    }
    in.Seek(start + m_ItemSize);
}

std::vector<ExtensionRecord> ReadExtensionRecords(CBlockReader& in, uint64_t count)
{
    in.CheckCount(count, ExtensionRecord::kHeadSize);
    std::vector<ExtensionRecord> items;
    items.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
    {
        items.emplace_back().Decode(in);
    }
    return items;
}

} // namespace KORU::OMRA::QEL
