/*
 * Converts the container's fixed-size headers, keys and directory between memory and the bytes on
 * disk, and names block types for messages. Both headers pass through one pair of word helpers, so
 * each is a flat run of 32-bit words whose order is fixed by its Encode and Decode together. Keys
 * have two bit encodings of opposite sense, one for directory entries and one for block headers.
 * The directory is written in one of two forms, and its version number tells the decoder which one
 * to read. The functions do no file access and take no locks.
 */
#include "formats/kez/container/TamrinLayout.h"

#include "foundation/StreamChecks.h"
#include "foundation/TaggedRecord.h"

#include <cstring>

namespace Tamrin
{

using namespace KORU::DRL::GENERIC;

const CKey WildcardKey{false, true, 0xFFFFFFFF};

namespace
{

// Names of the types 16.., 32.., 257.. and so on, in the order of their
// values from the first of each run.
struct NameRun
{
    // The type value of names[0]; names[k] belongs to type first + k, so a run cannot have gaps.
    uint32_t first;
    std::vector<const char*> names;
};

const std::vector<NameRun>& NameRuns()
{
    // Position gives the value, so a name inserted or removed inside a run renames all types after
    // it. The last run starts at 304 and has 14 names, ending at 317, the highest type the
    // directory keeps a list for.
    static const std::vector<NameRun> runs = {
        {1, {"CONTENTS", "FREE", "MISC", "SCRATCH", "COMMENT"}},
        {16,
         {"OLD_LINESPEC", "OLD_SCANSPEC", "OLD_MSCALTABLE", "OLD_MSMSCALTABLE", "OLD_VARARRAYS", "OLD_VARVALUES",
          "OLD_GLOBALDATA", "OLD_VARTABLE", "OLD_STARTMEASUREMENT", "OLD_STOPMEASUREMENT"}},
        {32,
         {"OLD_LINESPECQUICK", "OLD_SCANSPECQUICK", "OLD_LINESPECQUICKCOLLECTION",
          "OLD_SCANSPECQUICKCOLLECTION"}},
        {48, {"RESULTFILE"}},
        {257,
         {"DS_LS_USER", "DS_USER_CLASS", "DS_USER_CLASS_RIGHT", "DS_USER_RIGHT", "DS_ICON", "DS_ANALYSIS",
          "DS_ANALYSIS_TYPE", "DS_RESULT", "DS_ANALYSIS_EXTENSION"}},
        {272,
         {"DS_TASK", "DS_TASK_CLASS", "DS_BATCH", "DS_INSTRUMENT", "DS_INSTRUMENT_CLASS", "DS_COMPONENT",
          "DS_COMPONENT_CLASS", "DS_PART", "DS_PART_CLASS", "DS_METHOD"}},
        {288,
         {"DS_METHOD_CLASS", "DS_MODULE", "DS_MODULE_CLASS", "DS_METHOD_ITEM", "DS_METHOD_ITEM_CLASS",
          "DS_SAMPLE", "DS_SAMPLE_FORM", "DS_SAMPLE_ITEM", "DS_SAMPLE_ITEM_CLASS", "DS_SAMPLE_VALUE"}},
        {304,
         {"DS_SEQUENCE", "DS_SEQUENCE_STATEMENT", "DS_SEQUENCE_SAMPLE", "DS_SAMPLE_TRAY", "DS_SAMPLE_POSITION",
          "DS_UNIQUE_ID", "DS_REGISTRATION", "DS_SAMPLE_TRAY_CLASS", "DS_RESULT_CLASS",
          "DS_ANALYSIS_DATA_CLASS", "DS_ANALYSIS_DATA", "ANALYSIS_DATA_DATA", "ANALYSIS_DATA_SUMMARY",
          "ANALYSIS_DATA_SUMMARY_COLLECTION"}}};
    return runs;
}

uint32_t ReadU32(IBinaryBase& stream)
{
    uint32_t value = 0;
    Read(stream, value);
    return value;
}

// The caller must supply N * 4 readable bytes. Using the stream functions that also read the
// directory keeps one byte order for headers and directory.
template <size_t N> void ReadWords(const uint8_t* in, std::array<uint32_t, N>& words)
{
    IHeapBinary stream(in, N * 4);
    for (uint32_t& word : words)
    {
        word = ReadU32(stream);
    }
}

template <size_t N> void WriteWords(uint8_t* out, const std::array<uint32_t, N>& words)
{
    OHeapBinary stream;
    for (const uint32_t word : words)
    {
        Write(stream, word);
    }
    // Copies exactly N * 4 bytes, so out must have that much room.
    std::memcpy(out, stream.Data(), N * 4);
}

} // namespace

CString BlockTypeName(uint32_t type)
{
    // No run covers 0xFFFFFFFF, so without this test it would be reported as UNKNOWN (4294967295).
    if (type == DATABLOCK_NONE)
    {
        return "DATABLOCK_NONE";
    }
    for (const NameRun& run : NameRuns())
    {
        // Type 274 gives 274 - 272 = 2, hence DATABLOCK_DS_BATCH. Type 266 gives 266 - 257 = 9,
        // which is not below that run's 9 names, so it matches no run and ends as UNKNOWN (266).
        if (type >= run.first && type - run.first < run.names.size())
        {
            return CString("DATABLOCK_") + run.names[type - run.first];
        }
    }
    return "UNKNOWN (" + std::to_string(type) + ")";
}

// Keys {7, empty, wildcard, empty, empty} set bits 1, 3 and 4 for the empty ones and bit 10 for
// the wildcard, so the flags become 0x41A.
CKeyBlock CKeyBlock::FromKeys(const CKeys& keys)
{
    CKeyBlock block;
    // A new block starts with all keys marked empty; the loop only sets bits, so the default must
    // be cleared first.
    block.m_Flags = 0;
    for (uint32_t i = 0; i < kKeyCount; ++i)
    {
        if (keys[i].m_bEmpty)
        {
            block.m_Flags |= 1u << i;
            // Block comparison includes the values, so an empty key gets a fixed 0 to make equal
            // keys compare equal.
            block.m_Values[i] = 0;
        }
        else
        {
            if (keys[i].m_bWildcard)
            {
                block.m_Flags |= 1u << (8 + i);
            }
            block.m_Values[i] = keys[i].m_Value;
        }
    }
    return block;
}

CKey CKeyBlock::GetKey(uint32_t i) const
{
    // Empty is tested first and so wins if both bits of a key are set.
    if ((m_Flags & (1u << i)) != 0)
    {
        return CKey{true, false, 0};
    }
    if ((m_Flags & (1u << (8 + i))) != 0)
    {
        // The stored value is ignored here; a wildcard comes back as the shared constant.
        return WildcardKey;
    }
    return CKey{false, false, m_Values[i]};
}

CKeys CKeyBlock::GetKeys() const
{
    CKeys keys;
    for (uint32_t i = 0; i < kKeyCount; ++i)
    {
        keys[i] = GetKey(i);
    }
    return keys;
}

// The mask has the opposite sense to the directory's flags: a set bit means the key is present.
// Keys {7, empty, 9, empty, empty} give mask 5 here but flags 0x1A in a key block. The mask has no
// wildcard bit, so a wildcard would be stored as its plain value.
void DataBlockHeader::SetKeys(const CKeys& keys)
{
    m_KeyMask = 0;
    for (uint32_t i = 0; i < kKeyCount; ++i)
    {
        if (!keys[i].m_bEmpty)
        {
            m_KeyMask |= 1u << i;
            m_KeyValues[i] = keys[i].m_Value;
        }
        else
        {
            m_KeyValues[i] = 0;
        }
    }
}

CKeys DataBlockHeader::GetKeys() const
{
    CKeys keys;
    for (uint32_t i = 0; i < kKeyCount; ++i)
    {
        keys[i] = (m_KeyMask & (1u << i)) != 0 ? CKey{false, false, m_KeyValues[i]} : CKey{true, false, 0};
    }
    return keys;
}

void DataBlockHeader::Encode(uint8_t out[kBlockHeaderSize]) const
{
    // The order of these words is the file format and must match the indexes in Decode; 12 words
    // make the 48 bytes. The count is spelled out because it cannot be deduced from a braced list.
    WriteWords<12>(out, {m_Magic, m_StoredLength, m_Reserve, m_Type, m_Id, m_Flags, m_KeyMask, m_KeyValues[0],
                         m_KeyValues[1], m_KeyValues[2], m_KeyValues[3], m_KeyValues[4]});
}

// Accepts any bytes without checking them; callers judge the result with HasValidMagic.
DataBlockHeader DataBlockHeader::Decode(const uint8_t in[kBlockHeaderSize])
{
    std::array<uint32_t, 12> w{};
    ReadWords(in, w);
    DataBlockHeader header;
    header.m_Magic = w[0];
    header.m_StoredLength = w[1];
    header.m_Reserve = w[2];
    header.m_Type = w[3];
    header.m_Id = w[4];
    header.m_Flags = w[5];
    header.m_KeyMask = w[6];
    for (uint32_t i = 0; i < kKeyCount; ++i)
    {
        header.m_KeyValues[i] = w[7 + i];
    }
    return header;
}

void SessionHeader::Encode(uint8_t out[kSessionHeaderSize]) const
{
    // Seven words make the 28 bytes. The reserved words are carried through both ways, so a
    // decoded header encodes to the same values.
    WriteWords<7>(out, {m_Magic, m_Length, m_DirectoryOffset, m_Number, m_Reserved[0], m_Reserved[1], m_Reserved[2]});
}

SessionHeader SessionHeader::Decode(const uint8_t in[kSessionHeaderSize])
{
    std::array<uint32_t, 7> w{};
    ReadWords(in, w);
    SessionHeader header;
    header.m_Magic = w[0];
    header.m_Length = w[1];
    header.m_DirectoryOffset = w[2];
    header.m_Number = w[3];
    header.m_Reserved = {w[4], w[5], w[6]};
    return header;
}

const CMagicNumber& DirectoryMagic()
{
    static const CMagicNumber tag("CTamrin::CDirectory");
    return tag;
}

void EncodeDirectory(const std::vector<DirEntry>& entries, bool typedForm, CBinary& out)
{
    Write(out, DirectoryMagic());
    if (typedForm)
    {
        // The decoder chooses its branch by this version, so it must change together with the
        // entry layout below.
        Write(out, CVersionNumber(2, 1));
        WriteCollectionHead(out, ArrayMagic(), entries.size());
        for (const DirEntry& entry : entries)
        {
            Write(out, entry.m_Type);
            Write(out, entry.m_Position);
            Write(out, entry.m_Id);
            Write(out, entry.m_Flags);
            for (uint32_t i = 0; i < kKeyCount; ++i)
            {
                // Only the empty bits are consulted. An empty key costs one byte and a present one
                // five, so a typed entry takes 25 to 45 bytes.
                const bool empty = (entry.m_Keys.m_Flags & (1u << i)) != 0;
                Write(out, static_cast<uint8_t>(empty ? 1 : 0));
                if (!empty)
                {
                    Write(out, entry.m_Keys.m_Values[i]);
                }
            }
            Write(out, entry.m_Room);
        }
        return;
    }
    Write(out, CVersionNumber(3, 0));
    Write(out, static_cast<uint32_t>(entries.size()));
    for (const DirEntry& entry : entries)
    {
        // Wildcard bits are never stored.
        Write(out, entry.m_Type);
        Write(out, entry.m_Position);
        Write(out, entry.m_Id);
        Write(out, entry.m_Flags);
        Write(out, entry.m_Keys.m_Flags & 0x1Fu);
        // All five values are written, empty ones included, which keeps each plain entry at 11
        // words, the 44 bytes the decoder counts on.
        for (const uint32_t value : entry.m_Keys.m_Values)
        {
            Write(out, value);
        }
        Write(out, entry.m_Room);
    }
}

void DecodeDirectory(const CBinary& content, std::vector<DirEntry>& entries, bool& typedForm)
{
    IHeapBinary stream(content);
    Read(stream, DirectoryMagic());
    CVersionNumber version;
    Read(stream, version);
    // Entries are collected here and moved out at the end, so an exception part way leaves the
    // caller's list untouched. typedForm, however, is already set once the version has been read.
    std::vector<DirEntry> result;
    // Every version other than 2.1 is read as the plain form.
    typedForm = version.GetMajorNumber() == 2 && version.GetMinorNumber() == 1;
    if (typedForm)
    {
        // Smallest typed entry: four words, five empty flags, the room.
        const uint64_t count = ReadCollectionHead(stream, ArrayMagic(), 4 * 4 + 5 + 4);
        result.reserve(static_cast<size_t>(count));
        for (uint64_t n = 0; n < count; ++n)
        {
            DirEntry entry;
            entry.m_Type = ReadU32(stream);
            entry.m_Position = ReadU32(stream);
            entry.m_Id = ReadU32(stream);
            entry.m_Flags = ReadU32(stream);
            // Clears the default of all keys empty, since the loop below only adds bits. The value
            // of an empty key keeps its initial 0.
            entry.m_Keys.m_Flags = 0;
            for (uint32_t i = 0; i < kKeyCount; ++i)
            {
                uint8_t empty = 0;
                Read(stream, empty);
                if (empty != 0)
                {
                    entry.m_Keys.m_Flags |= 1u << i;
                }
                else
                {
                    entry.m_Keys.m_Values[i] = ReadU32(stream);
                }
            }
            entry.m_Room = ReadU32(stream);
            result.push_back(entry);
        }
    }
    else
    {
        const uint32_t count = ReadU32(stream);
        CheckCountFits(stream, count, kDirEntrySize);
        result.reserve(count);
        for (uint32_t n = 0; n < count; ++n)
        {
            DirEntry entry;
            entry.m_Type = ReadU32(stream);
            entry.m_Position = ReadU32(stream);
            entry.m_Id = ReadU32(stream);
            entry.m_Flags = ReadU32(stream);
            // Wildcard bits are never stored and mean nothing when read.
            entry.m_Keys.m_Flags = ReadU32(stream) & 0x1Fu;
            for (uint32_t& value : entry.m_Keys.m_Values)
            {
                value = ReadU32(stream);
            }
            entry.m_Room = ReadU32(stream);
            result.push_back(entry);
        }
    }
    entries = std::move(result);
}

uint64_t PlannedDirectorySize(uint64_t encodedSize)
{
    // The two branches meet without a jump: 9999 bytes give 14999 and 10000 give 15000. The spare
    // room is therefore never below 5000 bytes and grows with larger directories.
    return encodedSize / 2 < 5000 ? encodedSize + 5000 : encodedSize + encodedSize / 2;
}

} // namespace Tamrin
