// The QEL records of fixed size: the file header and the q-information of
// "analysis.qel", the framing records of the companion files, the companion
// file heads, the two table heads and the index entry.
//
// Each record lays itself out with Encode and takes itself from exactly
// kSize bytes with Decode; checking the head against the expected type is
// the caller's (CheckBlockHead).
#pragma once

#include "formats/qel/BlockView.h"
#include "formats/qel/QELBlockHead.h"
#include "foundation/Guid.h"

#include <array>
#include <cstdint>
#include <string>

namespace KORU::OMRA::QEL
{

// First block of "analysis.qel".
struct FileHeader
{
    static constexpr uint16_t kType = ResourceType::FileHeader;
    static constexpr uint32_t kSize = 36;

    BlockHead m_Head{kType, kSize};
    uint32_t m_FormatWord = kFormatWord;
    uint64_t m_MetaInfoOffset = 0;
    uint64_t m_QuickInfoTableOffset = 0;
    uint64_t m_IndexOffset = 0;

    void Encode(CBlockWriter& out) const;
    void Decode(CBlockReader& in);
};

// Second block of "analysis.qel" and of every companion file.
struct QInformation
{
    static constexpr uint16_t kType = ResourceType::QInformation;
    static constexpr uint32_t kSize = 76;
    static constexpr size_t kIdentitySize = 32;
    // Index of the compression flag in m_Flags (byte 74 of the block).
    static constexpr size_t kCompressionFlag = 2;
    static constexpr uint8_t kNoCompression = 1;
    static constexpr uint8_t kCompressed = 2;

    BlockHead m_Head{kType};
    // Zero-padded writer identity; at most 31 characters.
    std::array<char, kIdentitySize> m_Identity{};
    std::array<uint8_t, 16> m_Reserved{};
    KORU::DRL::GENERIC::CGuid m_AnalysisGuid;
    std::array<uint8_t, 4> m_Flags{};

    // The identity text up to its first zero byte.
    std::string GetIdentity() const;
    // Copies at most 31 characters; the rest of the field is zeros.
    void SetIdentity(const std::string& identity);
    // The q-information as the library's writers preset it: identity "OMRA"
    // followed by the library version, the four flag bytes 1.
    static QInformation WriterPreset();

    void Encode(CBlockWriter& out) const;
    void Decode(CBlockReader& in);
};

// The library version in the writer identity of the q-information.
inline constexpr const char* kLibraryVersion = "4.9.443.0";

// Head of a CRC-framed companion record.
struct FrameHead
{
    static constexpr uint16_t kType = ResourceType::FrameHead;
    static constexpr uint32_t kSize = 12;

    BlockHead m_Head{kType, kSize};
    // Frame head, body and frame tail: body size + 24.
    uint32_t m_FramedLength = 0;

    void Encode(CBlockWriter& out) const;
    void Decode(CBlockReader& in);
};

// Tail of a CRC-framed companion record.
struct FrameTail
{
    static constexpr uint16_t kType = ResourceType::FrameTail;
    static constexpr uint32_t kSize = 12;

    BlockHead m_Head{kType, kSize};
    // CRC-32 of the body bytes.
    uint32_t m_Crc = 0;

    void Encode(CBlockWriter& out) const;
    void Decode(CBlockReader& in);
};

// The 12 bytes that end a complete companion file (not framed).
struct EndRecord
{
    static constexpr uint16_t kType = ResourceType::EndRecord;
    static constexpr uint32_t kSize = 12;

    BlockHead m_Head{kType, kSize};
    uint32_t m_Zero = 0;

    void Encode(CBlockWriter& out) const;
    void Decode(CBlockReader& in);
};

// The first record of a companion file: type 0x7001 ("analysis.qel_idx"),
// 0x7003 ("analysis.qel_xtr") or 0x6001 ("extension.qel").
struct CompanionFileHead
{
    static constexpr uint32_t kSize = 28;

    explicit CompanionFileHead(uint16_t type = ResourceType::IndexFileHead) : m_Head(type) {}

    BlockHead m_Head;
    uint32_t m_FormatWord = kFormatWord;
    // Absolute file offset of the first data record.
    uint64_t m_FirstRecordOffset = 0;
    uint64_t m_Reserved = 0;

    void Encode(CBlockWriter& out) const;
    void Decode(CBlockReader& in);
};

// Head of the index table in "analysis.qel_idx".
struct IndexTableHead
{
    static constexpr uint16_t kType = ResourceType::IndexTableHead;
    static constexpr uint32_t kSize = 18;

    BlockHead m_Head{kType, kSize};
    // The framed length of this record: 12 + 18 + 12.
    uint16_t m_FramedLength = 42;
    uint64_t m_Reserved = 0;

    void Encode(CBlockWriter& out) const;
    void Decode(CBlockReader& in);
};

// Head of the quick-information table in "analysis.qel_xtr".
struct QuickInfoTableHead
{
    static constexpr uint16_t kType = ResourceType::QuickInfoTableHead;
    static constexpr uint32_t kSize = 20;

    BlockHead m_Head{kType, kSize};
    // The framed length of this record: 12 + 20 + 12.
    uint16_t m_FramedLength = 44;
    std::array<uint8_t, 10> m_Reserved{};

    void Encode(CBlockWriter& out) const;
    void Decode(CBlockReader& in);
};

// One entry of "analysis.qel_idx": the type, numbers and file offset of one
// block of "analysis.qel". It carries no block head of its own.
struct IndexEntry
{
    static constexpr uint32_t kSize = 24;

    // Written as 16 bits followed by zeros, and compared as the 32-bit
    // value of the first four bytes: a record with non-zero bytes 2 and 3
    // names no known type.
    uint32_t m_Type = 0;
    // 1-based segment or spectrum number; 0 for the blocks of the analysis.
    uint32_t m_Number = 0;
    // Position among the blocks of its type, from 0.
    uint32_t m_Sequence = 0;
    uint64_t m_Offset = 0;

    void Encode(CBlockWriter& out) const;
    void Decode(CBlockReader& in);
};

} // namespace KORU::OMRA::QEL
