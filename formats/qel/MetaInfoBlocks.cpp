/*
 * Lays out and reads back the meta information of an analysis: a head, a name and optional
 * sub-blocks for the description, the parameter definitions and the calibrations. Write on the
 * outermost block runs Prepare, which also prepares the nested blocks, so that a value that does
 * not fit is refused before the first byte goes out. The description and the definitions prepare
 * themselves again when written and reach the same values. Text offsets count from the start of
 * the block or entry that holds the text. Read takes the head fields first and then follows the
 * stored offsets.
 */
#include "formats/qel/MetaInfoBlocks.h"

#include "formats/qel/BlockWalk.h"
#include "formats/qel/LayoutChecks.h"

namespace KORU::OMRA::QEL
{

namespace
{

// Collects addresses, not copies, so the array must outlive the result and stay in place while it
// is used.
template <size_t N> std::vector<const std::string*> TextPointers(const std::array<std::string, N>& texts)
{
    std::vector<const std::string*> pointers;
    for (const auto& text : texts)
    {
        pointers.push_back(&text);
    }
    return pointers;
}

// Has to match the bytes the texts take when written: texts of 3, 0 and 5 characters count 4 + 0 +
// 6 = 10.
template <size_t N> uint64_t StoredTextsSize(const std::array<std::string, N>& texts)
{
    uint64_t size = 0;
    for (const auto& text : texts)
    {
        size += StoredTextLength(text);
    }
    return size;
}

// Texts go out in array order, the order in which TextPointers listed them for the offsets.
// Another order would leave offsets pointing at the wrong texts.
template <size_t N> void WriteTexts(const CBlockSink& sink, const std::array<std::string, N>& texts)
{
    for (const auto& text : texts)
    {
        sink.WriteText(text);
    }
}

} // namespace

// --- Analysis description --------------------------------------------------

uint64_t AnalysisDescriptionBlock::ComputeSize() const
{
    // The meta information adds this to its own size, while Prepare takes the size in the head
    // from AssignTextOffsets. The two must agree, or the sizes in the two heads contradict each
    // other.
    return kHeadSize + StoredTextsSize(m_Texts);
}

void AnalysisDescriptionBlock::Prepare()
{
    std::vector<uint64_t> offsets;
    const uint64_t end = AssignTextOffsets(TextPointers(m_Texts), kHeadSize, offsets);
    // Comes before the offsets are narrowed below, which relies on no offset lying beyond this
    // end.
    m_Head = BlockHead(kType, CheckedU32(end, "analysis description size"));
    for (size_t k = 0; k < TextCount; ++k)
    {
        m_TextOffsets[k] = static_cast<uint32_t>(offsets[k]);
    }
}

void AnalysisDescriptionBlock::Write(const CBlockSink& sink)
{
    Prepare();
    CBlockWriter head;
    head.Head(m_Head);
    for (const uint32_t offset : m_TextOffsets)
    {
        head.U32(offset);
    }
    head.U16(m_DescriptionWord).U8(m_IonSourceType).U8(m_Reserved51);
    head.U16(m_InstrumentType).U16(m_FamilySecond).U32(m_FamilyThird).U8(m_FamilyFourth);
    head.Bytes(m_Reserved61.data(), m_Reserved61.size());
    sink.Write(head);
    WriteTexts(sink, m_Texts);
}

void AnalysisDescriptionBlock::Read(CBlockReader& in)
{
    ReadBlockFrame(in, kType, kHeadSize,
                   [&](CBlockReader& block, const BlockHead& head)
                   {
                       m_Head = block.Head();
                       std::vector<uint64_t> offsets;
                       // Each offset is kept as stored and also widened to 64 bits, the form
                       // ReadOffsetTexts takes for these 32-bit offsets and for the 16-bit ones of
                       // the parameter definitions.
                       for (auto& offset : m_TextOffsets)
                       {
                           offset = block.U32();
                           offsets.push_back(offset);
                       }
                       m_DescriptionWord = block.U16();
                       m_IonSourceType = block.U8();
                       m_Reserved51 = block.U8();
                       m_InstrumentType = block.U16();
                       m_FamilySecond = block.U16();
                       m_FamilyThird = block.U32();
                       m_FamilyFourth = block.U8();
                       block.Bytes(m_Reserved61.data(), m_Reserved61.size());
                       // The block size goes along because the head stores offsets but no text
                       // lengths.
                       const std::vector<std::string> texts = ReadOffsetTexts(block, offsets, head.m_Size);
                       // The copy has no bound of its own and relies on getting no more texts than
                       // offsets were handed in.
                       std::copy(texts.begin(), texts.end(), m_Texts.begin());
                   });
}

// --- Parameter definitions -------------------------------------------------

uint64_t VarTabDescEntryBlock::ComputeSize() const
{
    return kFixedSize + StoredTextsSize(m_Texts);
}

void VarTabDescEntryBlock::Prepare()
{
    std::vector<uint64_t> offsets;
    const uint64_t end = AssignTextOffsets(TextPointers(m_Texts), kFixedSize, offsets);
    // The fixed part and all texts of an entry together may take at most 65535 bytes. This also
    // bounds the offsets narrowed below.
    m_EntrySize = CheckedU16(end, "parameter definition entry size");
    for (size_t k = 0; k < TextCount; ++k)
    {
        m_TextOffsets[k] = static_cast<uint16_t>(offsets[k]);
    }
}

void VarTabDescEntryBlock::Encode(CBlockWriter& out)
{
    // Makes an entry encodable on its own; inside VarTabDescBlock::Write it repeats what the
    // table's Prepare has done.
    Prepare();
    out.U16(m_EntrySize).U16(m_Id).U8(m_ValueType).U8(m_DimensionCode).U8(m_ArrayFlag).U8(m_Reserved);
    for (const uint16_t offset : m_TextOffsets)
    {
        out.U16(offset);
    }
    for (const auto& text : m_Texts)
    {
        out.Text(text);
    }
}

void VarTabDescEntryBlock::Read(CBlockReader& in)
{
    const uint64_t start = in.Tell();
    m_EntrySize = in.U16();
    // An entry smaller than its fixed part would not move the reader on.
    if (m_EntrySize < kFixedSize || m_EntrySize > in.Size() - start)
    {
        // The size is compared with what the outer reader holds from the start of the entry: with
        // 50 bytes there, a size of 51 ends the read.
        CBlockReader::ThrowIncomplete();
    }
    // Positions in this reader count from the start of the entry, as the stored text offsets do.
    CBlockReader entry(in, start, m_EntrySize);
    // Passes over the size, which was already read through the outer reader.
    entry.Seek(2);
    m_Id = entry.U16();
    m_ValueType = entry.U8();
    m_DimensionCode = entry.U8();
    m_ArrayFlag = entry.U8();
    m_Reserved = entry.U8();
    std::vector<uint64_t> offsets;
    for (auto& offset : m_TextOffsets)
    {
        offset = entry.U16();
        offsets.push_back(offset);
    }
    const std::vector<std::string> texts = ReadOffsetTexts(entry, offsets, m_EntrySize);
    std::copy(texts.begin(), texts.end(), m_Texts.begin());
    // Moves on by the stated size, not by what was read, so bytes after the last text do not shift
    // the next entry. With start 100 and size 60 the next entry begins at 160.
    in.Seek(start + m_EntrySize);
}

uint64_t VarTabDescBlock::ComputeSize() const
{
    uint64_t size = kHeadSize;
    for (const auto& entry : m_Entries)
    {
        size += entry.ComputeSize();
    }
    return size;
}

void VarTabDescBlock::Prepare()
{
    for (auto& entry : m_Entries)
    {
        // Done for all entries before the head is built, so that an oversized last entry is
        // refused while nothing has been written.
        entry.Prepare();
    }
    m_EntryCount = CheckedU16(m_Entries.size(), "parameter definition count");
    m_FirstEntryOffset = kHeadSize;
    m_Head = BlockHead(kType, CheckedU32(ComputeSize(), "parameter definition table size"));
}

void VarTabDescBlock::Write(const CBlockSink& sink)
{
    Prepare();
    CBlockWriter head;
    head.Head(m_Head).U16(m_FirstEntryOffset).U16(m_EntryCount);
    sink.Write(head);
    for (auto& entry : m_Entries)
    {
        CBlockWriter out;
        entry.Encode(out);
        sink.Write(out);
    }
}

void VarTabDescBlock::Read(CBlockReader& in)
{
    ReadBlockFrame(in, kType, kHeadSize,
                   [&](CBlockReader& block)
                   {
                       m_Head = block.Head();
                       m_FirstEntryOffset = block.U16();
                       m_EntryCount = block.U16();
                       block.Seek(m_FirstEntryOffset);
                       block.CheckCount(m_EntryCount, VarTabDescEntryBlock::kFixedSize);
                       // Sized only after CheckCount has seen the count. Entries of an earlier
                       // read are replaced.
                       m_Entries.assign(m_EntryCount, VarTabDescEntryBlock{});
                       for (auto& entry : m_Entries)
                       {
                           // The table stores no offset per entry, so each Read must leave the
                           // reader where the next entry starts.
                           entry.Read(block);
                       }
                   });
}

// --- Meta information ------------------------------------------------------

uint64_t AnalysisMetaInfoBlock::ComputeSize() const
{
    // Measures the name itself, so this part does not depend on Prepare having set m_NameLength.
    uint64_t size = kHeadSize + StoredTextLength(m_Name);
    if (m_Description)
    {
        size += m_Description->ComputeSize();
    }
    if (m_Definitions)
    {
        size += m_Definitions->ComputeSize();
    }
    for (const auto& calibration : m_Calibrations)
    {
        size += calibration.ComputeSize();
    }
    return size;
}

void AnalysisMetaInfoBlock::Prepare()
{
    // Must come before the sub-block offset below, which is built on this length.
    m_NameLength = StoredTextLength16(m_Name, "analysis name");
    if (m_Description)
    {
        m_Description->Prepare();
    }
    if (m_Definitions)
    {
        m_Definitions->Prepare();
    }
    for (auto& calibration : m_Calibrations)
    {
        calibration.Prepare();
    }
    m_Head = BlockHead(kType, CheckedU32(ComputeSize(), "meta information size"));
    m_NameOffset = m_Name.empty() ? 0 : kHeadSize;
    const bool hasSubBlocks = m_Description || m_Definitions || !m_Calibrations.empty();
    // Points behind the name at whichever sub-block comes first, so a lone calibration takes the
    // place of the description. The fields ahead of the name take 60 bytes: the name "Run", stored
    // as 4 bytes, puts the first sub-block at 64, an empty name at 60.
    m_FirstSubBlockOffset = hasSubBlocks ? kHeadSize + m_NameLength : 0;
}

void AnalysisMetaInfoBlock::Write(const CBlockSink& sink)
{
    Prepare();
    CBlockWriter head;
    head.Head(m_Head).U32(m_FormatWord).U32(m_NameOffset).U32(m_FirstSubBlockOffset).U32(m_StartNumber);
    head.U16(m_NameLength).U16(m_Reserved26).U32(m_MetaInfoNumber).U32(m_TimeStampBase).U64(m_TimeValue);
    head.U32(m_NumberB).U8(m_Day).U8(m_Month).U16(m_Year).U16(m_UtcOffset).U16(m_Millisecond);
    head.U8(m_Second).U8(m_Minute).U8(m_Hour).U8(m_Reserved59);
    sink.Write(head);
    // The name must follow the head, and the first sub-block the name, without a gap, because
    // Prepare derived both offsets that way.
    sink.WriteText(m_Name);
    if (m_Description)
    {
        m_Description->Write(sink);
    }
    if (m_Definitions)
    {
        m_Definitions->Write(sink);
    }
    for (auto& calibration : m_Calibrations)
    {
        calibration.Write(sink);
    }
}

void AnalysisMetaInfoBlock::Read(CBlockReader& in)
{
    ReadBlockFrame(in, kType, kHeadSize,
                   [&](CBlockReader& block)
                   {
                       m_Head = block.Head();
                       m_FormatWord = block.U32();
                       m_NameOffset = block.U32();
                       m_FirstSubBlockOffset = block.U32();
                       m_StartNumber = block.U32();
                       m_NameLength = block.U16();
                       m_Reserved26 = block.U16();
                       m_MetaInfoNumber = block.U32();
                       m_TimeStampBase = block.U32();
                       m_TimeValue = block.U64();
                       m_NumberB = block.U32();
                       m_Day = block.U8();
                       m_Month = block.U8();
                       m_Year = block.U16();
                       m_UtcOffset = block.U16();
                       m_Millisecond = block.U16();
                       m_Second = block.U8();
                       m_Minute = block.U8();
                       m_Hour = block.U8();
                       m_Reserved59 = block.U8();
                       m_Name.clear();
                       // An offset or a length of 0 is enough to make the name empty; no seek is
                       // done then.
                       if (m_NameOffset != 0 && m_NameLength != 0)
                       {
                           block.Seek(m_NameOffset);
                           m_Name = block.Text(m_NameLength);
                       }
                       // The start is the stored offset, not one worked out from the name length.
                       // The three lookups below share this one walk.
                       const auto walk = WalkSubBlocks(block, m_FirstSubBlockOffset);
                       m_Description.reset();
                       m_Definitions.reset();
                       // Read into a local, so that the optional is set only when a sub-block was
                       // found. A missing description thus stays distinct from one with empty
                       // texts.
                       AnalysisDescriptionBlock description;
                       if (ReadFirstSubBlock(block, walk, description))
                       {
                           m_Description = std::move(description);
                       }
                       VarTabDescBlock definitions;
                       if (ReadFirstSubBlock(block, walk, definitions))
                       {
                           m_Definitions = std::move(definitions);
                       }
                       // All calibrations are taken, unlike the two lookups above, which stop at
                       // the first match. The assignment drops those of an earlier read.
                       m_Calibrations = ReadAllSubBlocks<CalibrationBlock>(block, walk);
                   });
}

} // namespace KORU::OMRA::QEL
