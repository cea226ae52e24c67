/*
 * Turns the table, precursor mass and calibration blocks into stored bytes and back. Each Write
 * first runs its Prepare, which derives sizes, offsets and counts from the data held, so a caller
 * changes only the contents and never has to keep those fields in step. Table reads all go through
 * ReadTable, which decodes the head and checks the entry count before a per-table callback fills
 * the entries. Text and typed entries vary in length, so their readers step from entry to entry by
 * the stored entry size, while value entries have a fixed width.
 */
#include "formats/qel/VarTabBlocks.h"

#include "formats/qel/LayoutChecks.h"

namespace KORU::OMRA::QEL
{

namespace
{

// Four 16-bit fields, or three and two single bytes in typed tables: 8 bytes either way, so one
// head reader serves both kinds.
constexpr uint32_t kEntryHeadSize = 8;

// The field order here must mirror DecodeHead. The basic form comes to 8 + 4 + 2 + 1 + 1 = 16
// bytes and the 4 key bytes make it 20, matching the kHeadSize of the table classes.
void EncodeHead(CBlockWriter& out, const VarTabHead& head, bool extended)
{
    out.Head(head.m_Head).U32(head.m_FirstEntryOffset).U16(head.m_EntryCount).U8(head.m_ValueType);
    out.U8(head.m_Reserved);
    if (extended)
    {
        out.Bytes(head.m_Key.data(), head.m_Key.size());
    }
}

// Reads the table head and checks the first-entry offset against the block.
VarTabHead DecodeHead(CBlockReader& block, bool extended)
{
    VarTabHead head;
    head.m_Head = block.Head();
    head.m_FirstEntryOffset = block.U32();
    head.m_EntryCount = block.U16();
    head.m_ValueType = block.U8();
    head.m_Reserved = block.U8();
    if (extended)
    {
        block.Bytes(head.m_Key.data(), head.m_Key.size());
    }
    // Entries are read from where the head places them, not from wherever the fixed fields happen
    // to end.
    block.Seek(head.m_FirstEntryOffset);
    return head;
}

// Fills only the derived fields. The key and the reserved byte stay as the owner set them, and
// size and count arrive as 64-bit values so that the checks see them before they are narrowed.
void PrepareHead(VarTabHead& head, uint16_t type, uint32_t headSize, uint64_t size, uint64_t count,
                 uint8_t valueType)
{
    head.m_Head.m_Type = type;
    head.m_Head.m_Version = kBlockVersion;
    head.m_Head.m_Size = CheckedU32(size, "variable table size");
    head.m_FirstEntryOffset = headSize;
    head.m_EntryCount = CheckedU16(count, "variable table entry count");
    head.m_ValueType = valueType;
}

// An entry's 8-byte head; the entry must hold at least its head and the
// content the head declares, so that every entry moves the reader on and no
// entry reads outside itself.
struct EntryHead
{
    // Position of the entry within its block; start + size is where the next entry begins.
    uint64_t start = 0;
    uint16_t size = 0;
    // The second and fourth words are named by their byte offset because their meaning depends on
    // the table: here the parameter identifier, at offset 6 either the extra word of a text entry
    // or the flag and reserved bytes of a typed one.
    uint16_t field2 = 0;
    uint16_t count = 0;
    uint16_t field6 = 0;
};

EntryHead ReadEntryHead(CBlockReader& block)
{
    EntryHead head;
    head.start = block.Tell();
    head.size = block.U16();
    head.field2 = block.U16();
    head.count = block.U16();
    head.field6 = block.U16();
    // The lower bound guarantees progress: a size of 0 would send the closing Seek back to the
    // same entry. The upper bound keeps the entry inside the block; for an entry at 16 in a block
    // of 40 bytes the largest accepted size is 24.
    if (head.size < kEntryHeadSize || head.size > block.Size() - head.start)
    {
        CBlockReader::ThrowIncomplete();
    }
    return head;
}

void RequireContent(const EntryHead& head, uint64_t contentBytes)
{
    // The subtraction cannot wrap because ReadEntryHead has already refused sizes below 8. An
    // entry of size 20 leaves 12 bytes: three 32-bit integers fit, two doubles (16 bytes) do not.
    if (contentBytes > static_cast<uint64_t>(head.size) - kEntryHeadSize)
    {
        CBlockReader::ThrowIncomplete();
    }
}

// Writes a table's head as its own piece.
void WriteHead(const CBlockSink& sink, const VarTabHead& head, bool extended)
{
    CBlockWriter out;
    EncodeHead(out, head, extended);
    sink.Write(out);
}

// Reads a table block: checks its head, decodes the table head, checks that
// the declared entries can fit (entryBytes each at least), hands the block to
// readEntries and moves `in` past the block.
template <class ReadEntries>
void ReadTable(CBlockReader& in, uint16_t type, uint32_t headSize, bool extended, uint64_t entryBytes,
               VarTabHead& header, ReadEntries&& readEntries)
{
    ReadBlockFrame(in, type, headSize,
                   [&](CBlockReader& block)
                   {
                       header = DecodeHead(block, extended);
                       // Must come before readEntries, which sizes its vector by this count.
                       block.CheckCount(header.m_EntryCount, entryBytes);
                       readEntries(block);
                   });
}

// Byte size of a value list exactly as the typed Write emits it; the two must change together, or
// the entry sizes no longer match the bytes. The texts "ab" and "" take 3 + 1 = 4 bytes, since an
// empty text still stores its zero byte here, unlike in the text tables.
template <class T> uint64_t StoredValuesSize(const std::vector<T>& values)
{
    if constexpr (std::is_same_v<T, std::string>)
    {
        uint64_t size = 0;
        for (const auto& text : values)
        {
            size += text.size() + 1;
        }
        return size;
    }
    else
    {
        return sizeof(T) * static_cast<uint64_t>(values.size());
    }
}

} // namespace

// --- Value tables ----------------------------------------------------------

template <class Header> uint64_t VarTabValueBlock_Generic<Header>::ComputeSize() const
{
    // 10 is the 2-byte identifier plus 8 value bytes. Three entries give 46 bytes in the basic
    // form and 50 in the extended one.
    return kHeadSize + 10 * static_cast<uint64_t>(m_Entries.size());
}

template <class Header> void VarTabValueBlock_Generic<Header>::Prepare()
{
    PrepareHead(m_Header, kType, kHeadSize, ComputeSize(), m_Entries.size(), 0);
}

template <class Header> void VarTabValueBlock_Generic<Header>::Write(const CBlockSink& sink)
{
    Prepare();
    // Entries are small and of fixed width, so head and entries go to the sink as one piece; the
    // text and typed tables send a piece per entry instead.
    CBlockWriter out;
    EncodeHead(out, m_Header, Header::kExtended);
    for (const auto& entry : m_Entries)
    {
        out.U16(entry.m_Id).Bytes(entry.m_Value.data(), entry.m_Value.size());
    }
    sink.Write(out);
}

template <class Header> void VarTabValueBlock_Generic<Header>::Read(CBlockReader& in)
{
    ReadTable(in, kType, kHeadSize, Header::kExtended, 10, m_Header,
              [this](CBlockReader& block)
              {
                  // Replaces whatever the object held before, so a block can be read into
                  // repeatedly; a count of 0 leaves the list empty.
                  m_Entries.assign(m_Header.m_EntryCount, VarTabValueEntry{});
                  for (auto& entry : m_Entries)
                  {
                      entry.m_Id = block.U16();
                      block.Bytes(entry.m_Value.data(), entry.m_Value.size());
                  }
              });
}

// --- Text tables -----------------------------------------------------------

template <class Header> uint64_t VarTabStringBlock_Generic<Header>::ComputeSize() const
{
    uint64_t size = kHeadSize;
    for (const auto& entry : m_Entries)
    {
        // "abc" adds 8 + 4 = 12 bytes, an empty text only the 8-byte head.
        size += kEntryHeadSize + StoredTextLength(entry.m_Text);
    }
    return size;
}

template <class Header> void VarTabStringBlock_Generic<Header>::Prepare()
{
    for (auto& entry : m_Entries)
    {
        entry.m_TextLength = StoredTextLength16(entry.m_Text, "text of a text table entry");
        // This is the tighter of the two limits: the entry size has to fit 16 bits, so the stored
        // text, zero byte included, can take at most 65535 - 8 = 65527 bytes.
        entry.m_EntrySize = CheckedU16(kEntryHeadSize + entry.m_TextLength, "text table entry size");
    }
    PrepareHead(m_Header, kType, kHeadSize, ComputeSize(), m_Entries.size(), 0);
}

template <class Header> void VarTabStringBlock_Generic<Header>::Write(const CBlockSink& sink)
{
    // Goes through every entry before the first piece reaches the sink, so a text that is too long
    // is refused with nothing written.
    Prepare();
    WriteHead(sink, m_Header, Header::kExtended);
    for (const auto& entry : m_Entries)
    {
        CBlockWriter out;
        out.U16(entry.m_EntrySize)
            .U16(entry.m_Id)
            .U16(entry.m_TextLength)
            .U16(entry.m_Extra)
            .Text(entry.m_Text);
        sink.Write(out);
    }
}

template <class Header> void VarTabStringBlock_Generic<Header>::Read(CBlockReader& in)
{
    ReadTable(in, kType, kHeadSize, Header::kExtended, kEntryHeadSize, m_Header,
              [this](CBlockReader& block)
              {
                  m_Entries.clear();
                  m_Entries.reserve(m_Header.m_EntryCount);
                  for (uint32_t i = 0; i < m_Header.m_EntryCount; ++i)
                  {
                      const EntryHead entryHead = ReadEntryHead(block);
                      // For text entries the count word is a byte length, so it is compared with
                      // the entry's content directly.
                      RequireContent(entryHead, entryHead.count);
                      VarTabStringEntry& entry = m_Entries.emplace_back();
                      entry.m_EntrySize = entryHead.size;
                      entry.m_Id = entryHead.field2;
                      entry.m_TextLength = entryHead.count;
                      entry.m_Extra = entryHead.field6;
                      if (entry.m_TextLength != 0)
                      {
                          entry.m_Text = block.Text(entry.m_TextLength);
                      }
                      // Moves to the declared end of the entry, not the end of the text. An entry
                      // at 16 with size 14 and text length 4 has its text end at 28, yet the next
                      // entry starts at 30.
                      block.Seek(entryHead.start + entryHead.size);
                  }
              });
}

// --- Typed tables ----------------------------------------------------------

template <class Header, class T> uint64_t TypedVarTabValueBlock_Generic<Header, T>::ComputeSize() const
{
    uint64_t size = kHeadSize;
    for (const auto& entry : m_Entries)
    {
        size += kEntryHeadSize + StoredValuesSize(entry.m_Values);
    }
    return size;
}

template <class Header, class T> void TypedVarTabValueBlock_Generic<Header, T>::Prepare()
{
    // The array flag is not derived here: it stays as the owner set it, even when the number of
    // values changes.
    for (auto& entry : m_Entries)
    {
        entry.m_Count = CheckedU16(entry.m_Values.size(), "value count of a typed table entry");
        // The 16-bit entry size limits a list well before the count does: at most 16381 integers
        // or 8190 doubles fit in one entry.
        entry.m_EntrySize =
            CheckedU16(kEntryHeadSize + StoredValuesSize(entry.m_Values), "typed table entry size");
    }
    PrepareHead(m_Header, kType, kHeadSize, ComputeSize(), m_Entries.size(), kValueType);
}

template <class Header, class T> void TypedVarTabValueBlock_Generic<Header, T>::Write(const CBlockSink& sink)
{
    Prepare();
    WriteHead(sink, m_Header, Header::kExtended);
    for (const auto& entry : m_Entries)
    {
        CBlockWriter out;
        out.U16(entry.m_EntrySize)
            .U16(entry.m_Id)
            .U16(entry.m_Count)
            .U8(entry.m_ArrayFlag)
            .U8(entry.m_Reserved);
        for (const auto& value : entry.m_Values)
        {
            if constexpr (std::is_same_v<T, std::string>)
            {
                // Every text with its zero byte, an empty one as the zero
                // byte alone, so that splitting at zeros finds them all.
                out.Bytes(value.data(), value.size()).U8(0);
            }
            else if constexpr (std::is_same_v<T, int>)
            {
                // Keeps the bit pattern, so -1 is stored as 0xFFFFFFFF and comes back as -1 when
                // Read takes the value as int32_t.
                out.U32(static_cast<uint32_t>(value));
            }
            else
            {
                out.F64(value);
            }
        }
        sink.Write(out);
    }
}

template <class Header, class T> void TypedVarTabValueBlock_Generic<Header, T>::Read(CBlockReader& in)
{
    ReadTable(in, kType, kHeadSize, Header::kExtended, kEntryHeadSize, m_Header,
              [this](CBlockReader& block)
              {
                  m_Entries.clear();
                  m_Entries.reserve(m_Header.m_EntryCount);
                  for (uint32_t i = 0; i < m_Header.m_EntryCount; ++i)
                  {
                      const EntryHead entryHead = ReadEntryHead(block);
                      TypedVarTabEntry<T>& entry = m_Entries.emplace_back();
                      entry.m_EntrySize = entryHead.size;
                      entry.m_Id = entryHead.field2;
                      entry.m_Count = entryHead.count;
                      // Write emits the flag and the reserved byte separately, but ReadEntryHead
                      // took them as one word; the flag comes first and is therefore the low byte.
                      // A word of 0x0001 means flag 1, reserved 0.
                      entry.m_ArrayFlag = static_cast<uint8_t>(entryHead.field6 & 0xFF);
                      entry.m_Reserved = static_cast<uint8_t>(entryHead.field6 >> 8);
                      if constexpr (std::is_same_v<T, std::string>)
                      {
                          // Texts carry no lengths of their own, so the whole rest of the entry is
                          // taken and split; ReadEntryHead has already kept it inside the block.
                          const uint64_t payload = entryHead.size - kEntryHeadSize;
                          if (payload != 0 && entry.m_Count != 0)
                          {
                              const std::vector<uint8_t> bytes = block.ByteVector(payload);
                              std::string current;
                              for (const uint8_t byte : bytes)
                              {
                                  // A text is added only on reaching its zero byte. The bytes 61
                                  // 62 00 00 give "ab" and an empty text, which matches a count of
                                  // 2.
                                  if (byte == 0)
                                  {
                                      entry.m_Values.push_back(current);
                                      current.clear();
                                  }
                                  else
                                  {
                                      current.push_back(static_cast<char>(byte));
                                  }
                              }
                              // On a mismatch the texts cannot be assigned reliably, so the list
                              // is dropped and reading goes on with the next entry. m_Count still
                              // shows the declared number until Prepare sets it again.
                              if (entry.m_Values.size() != entry.m_Count)
                              {
                                  entry.m_Values.clear();
                              }
                          }
                      }
                      else
                      {
                          // Here the count word is a number of values, so it is turned into bytes
                          // before the comparison, and this happens before any value is fetched.
                          RequireContent(entryHead, sizeof(T) * static_cast<uint64_t>(entry.m_Count));
                          if (entry.m_Count != 0)
                          {
                              if constexpr (std::is_same_v<T, int>)
                              {
                                  const std::vector<int32_t> values = block.Values<int32_t>(entry.m_Count);
                                  entry.m_Values.assign(values.begin(), values.end());
                              }
                              else
                              {
                                  entry.m_Values = block.Values<double>(entry.m_Count);
                              }
                          }
                      }
                      block.Seek(entryHead.start + entryHead.size);
                  }
              });
}

// The member definitions are in this source file, so other files can link only against the
// combinations instantiated here. A new header kind or value type needs its own line.
template class VarTabValueBlock_Generic<_VAR_TAB_HEADER>;
template class VarTabValueBlock_Generic<_VAR_TAB_HEADER_EXTENDED>;
template class VarTabStringBlock_Generic<_STRING_TAB_HEADER>;
template class VarTabStringBlock_Generic<_STRING_TAB_HEADER_EXTENDED>;
template class TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER, int>;
template class TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER, double>;
template class TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER, std::string>;
template class TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER_EXTENDED, int>;
template class TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER_EXTENDED, double>;
template class TypedVarTabValueBlock_Generic<_TYPED_VAR_TAB_HEADER_EXTENDED, std::string>;

// --- MS/MS parameters ------------------------------------------------------

uint64_t MSMSParameterBlock::ComputeSize() const
{
    return kHeadSize + 4 * static_cast<uint64_t>(m_Masses.size());
}

void MSMSParameterBlock::Prepare()
{
    // Checked first because it also bounds the size: with at most 255 masses the block is no
    // larger than 16 + 4 * 255 = 1036 bytes, so the plain cast on the next line loses nothing.
    m_Count = CheckedU8(m_Masses.size(), "precursor mass count (at most 255)");
    m_Head = BlockHead(kType, static_cast<uint32_t>(ComputeSize()));
    m_ValuesOffset = kHeadSize;
}

void MSMSParameterBlock::Write(const CBlockSink& sink)
{
    Prepare();
    CBlockWriter head;
    head.Head(m_Head).U32(m_ValuesOffset).U8(m_Count).Bytes(m_Reserved.data(), m_Reserved.size());
    sink.Write(head);
    CBlockWriter values;
    for (const float mass : m_Masses)
    {
        values.F32(mass);
    }
    sink.Write(values);
}

void MSMSParameterBlock::Read(CBlockReader& in)
{
    ReadBlockFrame(in, kType, kHeadSize, false,
                   [&](CBlockReader& block)
                   {
                       m_Head = block.Head();
                       m_ValuesOffset = block.U32();
                       m_Count = block.U8();
                       block.Bytes(m_Reserved.data(), m_Reserved.size());
                       m_Masses.clear();
                       // A zero offset or a zero count means no masses, and the list cleared above
                       // stays empty. Otherwise the values are taken from the stored offset, which
                       // need not be 16.
                       if (m_ValuesOffset != 0 && m_Count != 0)
                       {
                           block.Seek(m_ValuesOffset);
                           m_Masses = block.Values<float>(m_Count);
                       }
                   });
}

// --- Calibration -----------------------------------------------------------

uint64_t CalibrationBlock::ComputeSize() const
{
    return kHeadSize + m_Payload.GetCount();
}

void CalibrationBlock::Prepare()
{
    m_Head = BlockHead(kType, CheckedU32(ComputeSize(), "calibration block size"));
}

void CalibrationBlock::Write(const CBlockSink& sink)
{
    Prepare();
    CBlockWriter head;
    head.Head(m_Head).U16(m_FormatWord).U16(m_Reserved);
    sink.Write(head);
    // The payload goes out straight from its own buffer, without a copy through a CBlockWriter.
    sink.Write(m_Payload.Data(), m_Payload.GetCount());
}

void CalibrationBlock::Read(CBlockReader& in)
{
    ReadBlockFrame(in, kType, kHeadSize,
                   [&](CBlockReader& block, const BlockHead& head)
                   {
                       m_Head = block.Head();
                       m_FormatWord = block.U16();
                       m_Reserved = block.U16();
                       m_Payload.Clear();
                       // The payload has no length field; its size is whatever the block holds
                       // beyond the 12-byte head. A block of 30 bytes carries 18 payload bytes,
                       // one of exactly 12 carries none and leaves the payload cleared.
                       if (head.m_Size != kHeadSize)
                       {
                           const uint64_t size = head.m_Size - kHeadSize;
                           m_Payload.Resize(size);
                           block.Bytes(m_Payload.Data(), size);
                       }
                   });
}

} // namespace KORU::OMRA::QEL
