/*
 * Converts three blocks between members and stored bytes: compressor entries, quick-information
 * records and lists of numbered block offsets. In each class Write first calls Prepare, which
 * derives sizes, counts and offsets from the vectors and throws when one does not fit its field,
 * so a block refused there leaves the sink untouched. Then the head and the entries go out in the
 * order Prepare assumed. Read works inside ReadBlockFrame: it takes the head fields, seeks to the
 * stored offsets and replaces the vectors. Sizes are summed in 64 bits so that the width checks
 * see the true total.
 */
#include "formats/qel/FileBlocks.h"

#include "formats/qel/LayoutChecks.h"

namespace KORU::OMRA::QEL
{

// --- Compression description -----------------------------------------------

uint64_t CompressionDescriptionBlock::ComputeSize() const
{
    // Works from the names themselves, not from m_NameLength, so the result holds before Prepare
    // has run. Names of 3 and 0 characters give 12 + (24 + 4) + (24 + 0) = 64.
    uint64_t size = kHeadSize;
    for (const auto& entry : m_Entries)
    {
        size += CompressionEntry::kFixedSize + StoredTextLength(entry.m_Name);
    }
    return size;
}

void CompressionDescriptionBlock::Prepare()
{
    for (auto& entry : m_Entries)
    {
        entry.m_NameLength = StoredTextLength16(entry.m_Name, "compressor name");
        // The length alone may fit while the sum does not: a stored name of 65535 bytes gives
        // 65559 and is refused. The longest stored name that passes takes 65511 bytes.
        entry.m_EntrySize =
            CheckedU16(CompressionEntry::kFixedSize + entry.m_NameLength, "compression entry size");
    }
    // The count has one byte: 255 entries pass, 256 are refused.
    m_EntryCount = CheckedU8(m_Entries.size(), "compression entry count");
    m_FirstEntryOffset = kHeadSize;
    m_Head = BlockHead(kType, CheckedU32(ComputeSize(), "compression description size"));
}

void CompressionDescriptionBlock::Write(const CBlockSink& sink)
{
    Prepare();
    CBlockWriter head;
    head.Head(m_Head).U16(m_FirstEntryOffset).U8(m_EntryCount).U8(m_Reserved);
    sink.Write(head);
    for (const auto& entry : m_Entries)
    {
        CBlockWriter out;
        out.U16(entry.m_EntrySize).U16(entry.m_NameLength).U32(entry.m_ResourceType).Guid(entry.m_Guid);
        out.Text(entry.m_Name);
        sink.Write(out);
    }
}

void CompressionDescriptionBlock::Read(CBlockReader& in)
{
    ReadBlockFrame(in, kType, kHeadSize,
                   [&](CBlockReader& block)
                   {
                       m_Head = block.Head();
                       m_FirstEntryOffset = block.U16();
                       m_EntryCount = block.U8();
                       m_Reserved = block.U8();
                       // Entries are appended below, so a second Read into the same object would
                       // otherwise keep the old ones.
                       m_Entries.clear();
                       if (m_EntryCount != 0)
                       {
                           // Without entries the stored offset is not followed, so its value does
                           // not matter then.
                           block.Seek(m_FirstEntryOffset);
                           block.CheckCount(m_EntryCount, CompressionEntry::kFixedSize);
                       }
                       for (uint32_t i = 0; i < m_EntryCount; ++i)
                       {
                           // Kept because the end of the entry is measured from here, not from the
                           // end of the name.
                           const uint64_t entryStart = block.Tell();
                           // The reference holds only until the next emplace_back, which may move
                           // the vector's storage.
                           CompressionEntry& entry = m_Entries.emplace_back();
                           entry.m_EntrySize = block.U16();
                           entry.m_NameLength = block.U16();
                           entry.m_ResourceType = block.U32();
                           entry.m_Guid = block.Guid();
                           // The entry holds at least its fixed part and its name.
                           if (entry.m_EntrySize < CompressionEntry::kFixedSize ||
                               entry.m_NameLength > entry.m_EntrySize - CompressionEntry::kFixedSize ||
                               entry.m_EntrySize > block.Size() - entryStart)
                           {
                               // An entry size of 28 leaves room for a stored name of 4 bytes, so
                               // a name length of 5 ends the read here. The entries read so far,
                               // this one included, stay in m_Entries.
                               CBlockReader::ThrowIncomplete();
                           }
                           if (entry.m_NameLength != 0)
                           {
                               entry.m_Name = block.Text(entry.m_NameLength);
                           }
                           // Bytes between the name and the end of the entry are passed over: size
                           // 40 with a 4-byte name leaves 12 unread. The size is at least 24 here,
                           // so each pass moves forward.
                           block.Seek(entryStart + entry.m_EntrySize);
                       }
                   });
}

// --- In-file quick-information table ---------------------------------------

uint64_t QuickInfoTableBlock::ComputeSize() const
{
    uint64_t size = kHeadSize;
    for (const auto& record : m_Records)
    {
        size += record.StoredSize();
    }
    return size;
}

void QuickInfoTableBlock::Prepare()
{
    for (const auto& record : m_Records)
    {
        // Checked ahead of Write's first output; a refusal inside Encode would come after the head
        // was out.
        record.CheckWritable();
    }
    m_RecordCount = CheckedU32(m_Records.size(), "quick-information record count");
    m_FirstRecordOffset = kHeadSize;
    m_Head = BlockHead(kType, CheckedU32(ComputeSize(), "quick-information table size"));
}

void QuickInfoTableBlock::Write(const CBlockSink& sink)
{
    Prepare();
    CBlockWriter head;
    head.Head(m_Head).U16(m_FirstRecordOffset).U16(m_InstrumentFamily).U32(m_MetaValue).U32(m_RecordCount);
    sink.Write(head);
    for (auto& record : m_Records)
    {
        CBlockWriter out;
        // Encode has to produce exactly StoredSize bytes, because the block size in the head
        // already written is the sum of those.
        record.Encode(out);
        sink.Write(out);
    }
}

void QuickInfoTableBlock::Read(CBlockReader& in)
{
    ReadBlockFrame(in, kType, kHeadSize,
                   [&](CBlockReader& block)
                   {
                       m_Head = block.Head();
                       m_FirstRecordOffset = block.U16();
                       m_InstrumentFamily = block.U16();
                       m_MetaValue = block.U32();
                       m_RecordCount = block.U32();
                       // Unlike in the compression description, the offset is followed even for a
                       // count of 0.
                       block.Seek(m_FirstRecordOffset);
                       block.CheckCount(m_RecordCount, QuickInfoRecord::kFixedSize);
                       // Sized only after CheckCount, so that a count refused there allocates
                       // nothing.
                       m_Records.assign(m_RecordCount, QuickInfoRecord{});
                       for (auto& record : m_Records)
                       {
                           // Records have no offsets of their own, so each Decode must leave the
                           // reader at the start of the next one.
                           record.Decode(block);
                       }
                   });
}

// --- In-file index ---------------------------------------------------------

uint64_t FileIndexBlock::ComputeSize() const
{
    uint64_t size = kHeadSize;
    for (const auto& list : m_Lists)
    {
        // An entry takes 12 bytes: a 4-byte number and an 8-byte offset.
        size += 12 * static_cast<uint64_t>(list.size());
    }
    return size;
}

void FileIndexBlock::Prepare()
{
    // Checked first: no list starts beyond the total, so narrowing the position below loses no
    // bits.
    const uint32_t total = CheckedU32(ComputeSize(), "in-file index size");
    uint64_t position = kHeadSize;
    for (size_t k = 0; k < ListCount; ++k)
    {
        m_Counts[k] = CheckedU32(m_Lists[k].size(), "in-file index list length");
        // An empty list gets 0 and takes no room. With 2 segments and 3 scan spectra as the only
        // entries, the segments start at 64, the scan spectra at 64 + 24 = 88, and the block ends
        // at 124.
        m_Offsets[k] = m_Lists[k].empty() ? 0 : static_cast<uint32_t>(position);
        position += 12 * static_cast<uint64_t>(m_Lists[k].size());
    }
    m_Head = BlockHead(kType, total);
}

void FileIndexBlock::Write(const CBlockSink& sink)
{
    Prepare();
    CBlockWriter head;
    head.Head(m_Head);
    for (size_t k = 0; k < ListCount; ++k)
    {
        head.U32(m_Counts[k]).U32(m_Offsets[k]);
    }
    head.U64(m_Reserved);
    sink.Write(head);
    // The lists must go out in index order, the order in which Prepare assigned their offsets.
    for (const auto& list : m_Lists)
    {
        CBlockWriter out;
        for (const auto& entry : list)
        {
            out.U32(entry.m_Number).U64(entry.m_Offset);
        }
        sink.Write(out);
    }
}

void FileIndexBlock::Read(CBlockReader& in)
{
    ReadBlockFrame(in, kType, kHeadSize,
                   [&](CBlockReader& block)
                   {
                       m_Head = block.Head();
                       for (size_t k = 0; k < ListCount; ++k)
                       {
                           m_Counts[k] = block.U32();
                           m_Offsets[k] = block.U32();
                       }
                       m_Reserved = block.U64();
                       for (size_t k = 0; k < ListCount; ++k)
                       {
                           m_Lists[k].clear();
                           // A list with count or offset 0 is empty, and
                           // the unused list is never read: neither can
                           // make the open fail.
                           if (m_Counts[k] == 0 || m_Offsets[k] == 0 || k == Unused)
                           {
                               // The list is already cleared, so nothing from an earlier read
                               // remains. m_Counts and m_Offsets keep the stored values until the
                               // next Prepare, so a count may stand beside an empty list.
                               continue;
                           }
                           // Each list is found by its own offset, so the lists may be stored in
                           // any order.
                           block.Seek(m_Offsets[k]);
                           block.CheckCount(m_Counts[k], 12);
                           m_Lists[k].resize(m_Counts[k]);
                           for (auto& entry : m_Lists[k])
                           {
                               entry.m_Number = block.U32();
                               entry.m_Offset = block.U64();
                           }
                       }
                   });
}

} // namespace KORU::OMRA::QEL
