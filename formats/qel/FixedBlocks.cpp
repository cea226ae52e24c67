/*
 * Copies the fixed-size records field by field between their structs and the byte stream. Encode
 * and Decode of a type must name the same fields in the same order and widths, since only its
 * position tells a field apart. Lengths, offsets and CRC values are written as they stand in the
 * struct, so the caller sets them before Encode.
 */
#include "formats/qel/FixedBlocks.h"

#include <algorithm>
#include <cstring>

namespace KORU::OMRA::QEL
{

void FileHeader::Encode(CBlockWriter& out) const
{
    out.Head(m_Head).U32(m_FormatWord).U64(m_MetaInfoOffset).U64(m_QuickInfoTableOffset).U64(m_IndexOffset);
}

void FileHeader::Decode(CBlockReader& in)
{
    m_Head = in.Head();
    m_FormatWord = in.U32();
    m_MetaInfoOffset = in.U64();
    m_QuickInfoTableOffset = in.U64();
    m_IndexOffset = in.U64();
}

std::string QInformation::GetIdentity() const
{
    // If the field has no zero byte, which Decode can bring in, all 32 characters are returned.
    const auto end = std::find(m_Identity.begin(), m_Identity.end(), '\0');
    return std::string(m_Identity.begin(), end);
}

void QInformation::SetIdentity(const std::string& identity)
{
    // Clears what an earlier, longer identity left behind, as the copy writes just n characters.
    m_Identity.fill('\0');
    // Keeps the last byte zero: of 40 characters the first 31 are stored.
    const size_t n = std::min(identity.size(), kIdentitySize - 1);
    std::copy_n(identity.begin(), n, m_Identity.begin());
}

QInformation QInformation::WriterPreset()
{
    QInformation q;
    q.SetIdentity(std::string("OMRA") + kLibraryVersion);
    // This covers the compression flag too, where 1 is kNoCompression.
    q.m_Flags.fill(1);
    return q;
}

void QInformation::Encode(CBlockWriter& out) const
{
    out.Head(m_Head).Bytes(m_Identity.data(), m_Identity.size()).Bytes(m_Reserved.data(), m_Reserved.size());
    out.Guid(m_AnalysisGuid).Bytes(m_Flags.data(), m_Flags.size());
}

void QInformation::Decode(CBlockReader& in)
{
    m_Head = in.Head();
    in.Bytes(m_Identity.data(), m_Identity.size());
    in.Bytes(m_Reserved.data(), m_Reserved.size());
    m_AnalysisGuid = in.Guid();
    in.Bytes(m_Flags.data(), m_Flags.size());
}

void FrameHead::Encode(CBlockWriter& out) const
{
    out.Head(m_Head).U32(m_FramedLength);
}

void FrameHead::Decode(CBlockReader& in)
{
    m_Head = in.Head();
    m_FramedLength = in.U32();
}

void FrameTail::Encode(CBlockWriter& out) const
{
    out.Head(m_Head).U32(m_Crc);
}

void FrameTail::Decode(CBlockReader& in)
{
    m_Head = in.Head();
    m_Crc = in.U32();
}

void EndRecord::Encode(CBlockWriter& out) const
{
    out.Head(m_Head).U32(m_Zero);
}

void EndRecord::Decode(CBlockReader& in)
{
    m_Head = in.Head();
    m_Zero = in.U32();
}

void CompanionFileHead::Encode(CBlockWriter& out) const
{
    out.Head(m_Head).U32(m_FormatWord).U64(m_FirstRecordOffset).U64(m_Reserved);
}

void CompanionFileHead::Decode(CBlockReader& in)
{
    m_Head = in.Head();
    m_FormatWord = in.U32();
    m_FirstRecordOffset = in.U64();
    m_Reserved = in.U64();
}

void IndexTableHead::Encode(CBlockWriter& out) const
{
    // The 64-bit field starts at byte 10, directly after the 16-bit length, giving 8 + 2 + 8 = 18
    // bytes. Copying the struct as a whole would bring in padding.
    out.Head(m_Head).U16(m_FramedLength).U64(m_Reserved);
}

void IndexTableHead::Decode(CBlockReader& in)
{
    m_Head = in.Head();
    m_FramedLength = in.U16();
    m_Reserved = in.U64();
}

void QuickInfoTableHead::Encode(CBlockWriter& out) const
{
    out.Head(m_Head).U16(m_FramedLength).Bytes(m_Reserved.data(), m_Reserved.size());
}

void QuickInfoTableHead::Decode(CBlockReader& in)
{
    m_Head = in.Head();
    m_FramedLength = in.U16();
    in.Bytes(m_Reserved.data(), m_Reserved.size());
}

void IndexEntry::Encode(CBlockWriter& out) const
{
    out.U32(m_Type).Zeros(4).U32(m_Number).U32(m_Sequence).U64(m_Offset);
}

void IndexEntry::Decode(CBlockReader& in)
{
    m_Type = in.U32();
    // These bytes are not kept, so an entry decoded and encoded again has zeros here.
    in.Skip(4);
    m_Number = in.U32();
    m_Sequence = in.U32();
    m_Offset = in.U64();
}

} // namespace KORU::OMRA::QEL
