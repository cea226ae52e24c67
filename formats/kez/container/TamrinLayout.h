// The byte layout of a Tamrin container file: file header, session header,
// block header, directory entries and their two encodings, keys and key
// blocks, the planned size of a directory block and the names of the block
// types.
//
// A container is one file of independently addressable data blocks. It
// grows by sessions, each holding the blocks of one write session, a
// directory of them and a digest; the file ends with an MD5 over the
// sessions' digests. Every block carries its own MD5 and may be compressed
// with zlib. All integers are unsigned 32-bit little-endian.
#pragma once

#include "formats/kez/container/DSSException.h"
#include "foundation/BinaryStream.h"
#include "foundation/TaggedRecord.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Tamrin
{

using KORU::DRL::GENERIC::CBinary;

inline constexpr char kSignature[10] = {'T', 'a', 'm', 'r', 'i', 'n', '1', '.', '1', '\0'};
inline constexpr uint32_t kFileHeaderSize = 18;
inline constexpr uint32_t kChecksumSize = 16;
inline constexpr uint32_t kSessionHeaderSize = 28;
inline constexpr uint32_t kBlockHeaderSize = 48;
inline constexpr uint32_t kDigestSize = 16;
inline constexpr uint32_t kDirEntrySize = 44;
inline constexpr uint32_t kSessionMagic = 0xEE000BFA;
inline constexpr uint32_t kPlainMagic = 0xDADA0BFA;
inline constexpr uint32_t kCompressedMagic = 0xDBDB0BFA;
// The directory keeps one list per block type 0 to 317.
inline constexpr uint32_t kTypeCount = 318;
// Entries whose flags have this bit are skipped by searches unless asked.
inline constexpr uint32_t kMarkedFlag = 1u << 27;
inline constexpr uint32_t kKeyCount = 5;
// Blocks are always compressed at this zlib level.
inline constexpr int kCompressionLevel = 1;

enum eDataBlockType : uint32_t
{
    DATABLOCK_NONE = 0xFFFFFFFF,
    DATABLOCK_CONTENTS = 1,
    DATABLOCK_FREE = 2,
    DATABLOCK_MISC = 3,
    DATABLOCK_SCRATCH = 4,
    DATABLOCK_COMMENT = 5,
    DATABLOCK_OLD_LINESPECQUICK = 32,
    DATABLOCK_OLD_SCANSPECQUICK = 33,
    DATABLOCK_OLD_LINESPECQUICKCOLLECTION = 34,
    DATABLOCK_OLD_SCANSPECQUICKCOLLECTION = 35,
    DATABLOCK_ANALYSIS_DATA_SUMMARY = 316,
    DATABLOCK_ANALYSIS_DATA_SUMMARY_COLLECTION = 317
};

// "DATABLOCK_<name>" of a named type, else "UNKNOWN (<decimal>)".
CString BlockTypeName(uint32_t type);

// One key as callers pass it: empty, a wildcard (search options only: any
// value) or a value.
struct CKey
{
    bool m_bEmpty = true;
    bool m_bWildcard = false;
    uint32_t m_Value = 0;

    static CKey Value(uint32_t value) { return CKey{false, false, value}; }
    static CKey Empty() { return CKey{}; }
    bool operator==(const CKey&) const = default;
};

using CKeys = std::array<CKey, kKeyCount>;

inline CKeys EmptyKeys()
{
    return CKeys{};
}

// The process-wide wildcard key {not empty, wildcard, 0xFFFFFFFF}.
extern const CKey WildcardKey;

// The five keys as a directory entry stores them: a flags word (bit i: key
// i empty; bit 8 + i: key i a wildcard, never stored) and five values.
struct CKeyBlock
{
    uint32_t m_Flags = 0x1F;
    std::array<uint32_t, kKeyCount> m_Values{};

    static CKeyBlock FromKeys(const CKeys& keys);
    CKey GetKey(uint32_t i) const;
    CKeys GetKeys() const;
    bool HasWildcard() const { return (m_Flags & 0x1F00u) != 0; }
    bool operator==(const CKeyBlock&) const = default;
};

// The 48-byte block header.
struct DataBlockHeader
{
    uint32_t m_Magic = kPlainMagic;
    uint32_t m_StoredLength = 0;
    uint32_t m_Reserve = 0;
    uint32_t m_Type = 0;
    uint32_t m_Id = 0;
    uint32_t m_Flags = 0;
    uint32_t m_KeyMask = 0;
    std::array<uint32_t, kKeyCount> m_KeyValues{};

    bool HasValidMagic() const { return m_Magic == kPlainMagic || m_Magic == kCompressedMagic; }
    bool IsCompressed() const { return m_Magic == kCompressedMagic; }
    void SetKeys(const CKeys& keys);
    CKeys GetKeys() const;
    void Encode(uint8_t out[kBlockHeaderSize]) const;
    static DataBlockHeader Decode(const uint8_t in[kBlockHeaderSize]);
};

// One directory entry (44 bytes in the plain form).
struct DirEntry
{
    uint32_t m_Type = 0;
    uint32_t m_Position = 0;
    uint32_t m_Id = 0;
    uint32_t m_Flags = 0;
    CKeyBlock m_Keys;
    uint32_t m_Room = 0;
    bool operator==(const DirEntry&) const = default;
};

// The type tag of a directory block's content ("CTamrin::CDirectory").
const KORU::DRL::GENERIC::CMagicNumber& DirectoryMagic();

// Encodes tag, version (2.1 typed, else 3.0 plain) and the entries.
void EncodeDirectory(const std::vector<DirEntry>& entries, bool typedForm, CBinary& out);
// Decodes a directory block's content; typedForm tells which form it had.
// Every count is checked against the bytes left before anything is
// allocated; damage throws a foundation exception.
void DecodeDirectory(const CBinary& content, std::vector<DirEntry>& entries, bool& typedForm);

// The stored length of a directory block whose encoding has s bytes: s +
// 5000 while s / 2 is below 5000, else s + s / 2.
uint64_t PlannedDirectorySize(uint64_t encodedSize);

// The 28-byte session header.
struct SessionHeader
{
    uint32_t m_Magic = kSessionMagic;
    uint32_t m_Length = 0;
    uint32_t m_DirectoryOffset = 0;
    uint32_t m_Number = 0;
    std::array<uint32_t, 3> m_Reserved{};

    void Encode(uint8_t out[kSessionHeaderSize]) const;
    static SessionHeader Decode(const uint8_t in[kSessionHeaderSize]);
};

} // namespace Tamrin
