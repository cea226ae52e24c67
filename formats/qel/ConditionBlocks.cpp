/*
 * Sizes, writes and reads three condition blocks, each a fixed head followed by whichever
 * sub-blocks are present. Writing starts with Prepare, which prepares the sub-blocks, adds up
 * their sizes and fills in the head; then the head and the sub-blocks go to the sink in the same
 * order. Reading takes the head fields, walks the sub-blocks once and loads each member by its
 * type, so the order of different types in the file does not matter. A new sub-block member has to
 * be added to the lists in ComputeSize, Prepare, Write and Read alike.
 */
#include "formats/qel/ConditionBlocks.h"

#include "formats/qel/BlockWalk.h"
#include "formats/qel/LayoutChecks.h"

namespace KORU::OMRA::QEL
{

namespace
{

// The present sub-blocks of a container, visited in writing order.
template <class Visit, class... Parts> void ForEachPresent(Visit&& visit, Parts&... parts)
{
    // Handles one member: an optional is visited if it holds a value, a vector element by element,
    // so an empty member of either kind adds nothing. The auto& parameter keeps constness, which
    // lets the const ComputeSize methods share this with the modifying Prepare and Write.
    const auto one = [&visit](auto& part)
    {
        using Part = std::decay_t<decltype(part)>;
        if constexpr (requires { part.has_value(); })
        {
            if (part)
            {
                visit(*part);
            }
        }
        else if constexpr (requires { part.begin(); })
        {
            for (auto& block : part)
            {
                visit(block);
            }
        }
        else
        {
            // The condition depends on Part, so it fails only when a member of an unsupported kind
            // is passed in, not whenever the template is parsed.
            static_assert(sizeof(Part) == 0, "sub-blocks are optional or vectors");
        }
    };
    (one(parts), ...);
}

// Prepares every present sub-block; returns their total size and whether
// there was any.
template <class... Parts> uint64_t PrepareSubBlocks(bool& any, Parts&... parts)
{
    uint64_t size = 0;
    any = false;
    ForEachPresent(
        [&](auto& block)
        {
            // Each block is prepared before it is measured, so the sum rests on its updated state.
            block.Prepare();
            size += block.ComputeSize();
            any = true;
        },
        parts...);
    return size;
}

// Measures without preparing, as the const ComputeSize methods need; it takes the sub-blocks in
// their present state.
template <class... Parts> uint64_t SubBlocksSize(const Parts&... parts)
{
    uint64_t size = 0;
    ForEachPresent([&](const auto& block) { size += block.ComputeSize(); }, parts...);
    return size;
}

template <class... Parts> void WriteSubBlocks(const CBlockSink& sink, Parts&... parts)
{
    ForEachPresent([&](auto& block) { block.Write(sink); }, parts...);
}

// Fills target from the walk, or leaves it empty if the type does not occur. The old value is
// dropped first and the block is read into a local, so an exception during reading leaves target
// empty rather than half filled.
template <class Block>
void LoadOne(CBlockReader& block, const std::multimap<uint16_t, uint64_t>& walk, std::optional<Block>& target)
{
    target.reset();
    Block read;
    if (ReadFirstSubBlock(block, walk, read))
    {
        target = std::move(read);
    }
}

} // namespace

// --- Analysis condition ----------------------------------------------------

uint64_t AnalysisConditionBlock::ComputeSize() const
{
    return kHeadSize + SubBlocksSize(m_IntTable, m_DoubleTable, m_StringTable);
}

void AnalysisConditionBlock::Prepare()
{
    bool any = false;
    const uint64_t subBlocks = PrepareSubBlocks(any, m_IntTable, m_DoubleTable, m_StringTable);
    // The sum is kept in 64 bits and narrowed through CheckedU32, because the size field of the
    // head has 32 bits. A lone sub-block of 48 bytes gives size 68 and first offset 20; with no
    // sub-block the size is 20 and the offset 0.
    m_Head = BlockHead(kType, CheckedU32(kHeadSize + subBlocks, "analysis condition size"));
    m_FirstSubBlockOffset = any ? kHeadSize : 0;
}

void AnalysisConditionBlock::Write(const CBlockSink& sink)
{
    // Repeated here so that the size and offset in the head match the members as they are now,
    // even if they changed after an earlier Prepare.
    Prepare();
    CBlockWriter head;
    // 8 bytes of block head and three 4-byte fields make up the 20 of kHeadSize, which is also
    // where the first sub-block starts.
    head.Head(m_Head).U32(m_FirstSubBlockOffset).U32(m_Reserved12).U32(m_Reserved16);
    sink.Write(head);
    WriteSubBlocks(sink, m_IntTable, m_DoubleTable, m_StringTable);
}

void AnalysisConditionBlock::Read(CBlockReader& in)
{
    ReadBlockFrame(in, kType, kHeadSize,
                   [&](CBlockReader& block)
                   {
                       m_Head = block.Head();
                       m_FirstSubBlockOffset = block.U32();
                       m_Reserved12 = block.U32();
                       m_Reserved16 = block.U32();
                       // The frame's reader begins at this block's first byte, so the stored
                       // offset can be used directly. An offset of 0 gives an empty walk, and the
                       // tables below are then cleared.
                       const auto walk = WalkSubBlocks(block, m_FirstSubBlockOffset);
                       LoadOne(block, walk, m_IntTable);
                       LoadOne(block, walk, m_DoubleTable);
                       LoadOne(block, walk, m_StringTable);
                   });
}

// --- Segment condition -----------------------------------------------------

uint64_t SegmentConditionBlock::ComputeSize() const
{
    return kHeadSize + SubBlocksSize(m_ValueTable, m_StringTable, m_IntTable, m_DoubleTable, m_TextTable,
                                     m_ValueTables, m_StringTables, m_IntTables, m_DoubleTables,
                                     m_TextTables);
}

void SegmentConditionBlock::Prepare()
{
    bool any = false;
    // The argument order must match the one in Write: single tables first, then the vectors of
    // extended tables.
    const uint64_t subBlocks =
        PrepareSubBlocks(any, m_ValueTable, m_StringTable, m_IntTable, m_DoubleTable, m_TextTable,
                         m_ValueTables, m_StringTables, m_IntTables, m_DoubleTables, m_TextTables);
    m_Head = BlockHead(kType, CheckedU32(kHeadSize + subBlocks, "segment condition size"));
    m_FirstSubBlockOffset = any ? kHeadSize : 0;
}

void SegmentConditionBlock::Write(const CBlockSink& sink)
{
    // Must come before the head is laid out, since it sets m_Head and m_FirstSubBlockOffset.
    Prepare();
    CBlockWriter head;
    head.Head(m_Head).U32(m_FirstSubBlockOffset).U32(m_StartNumber).U32(m_SegmentNumber);
    sink.Write(head);
    WriteSubBlocks(sink, m_ValueTable, m_StringTable, m_IntTable, m_DoubleTable, m_TextTable, m_ValueTables,
                   m_StringTables, m_IntTables, m_DoubleTables, m_TextTables);
}

void SegmentConditionBlock::Read(CBlockReader& in)
{
    ReadBlockFrame(in, kType, kHeadSize,
                   [&](CBlockReader& block)
                   {
                       m_Head = block.Head();
                       m_FirstSubBlockOffset = block.U32();
                       m_StartNumber = block.U32();
                       m_SegmentNumber = block.U32();
                       const auto walk = WalkSubBlocks(block, m_FirstSubBlockOffset);
                       LoadOne(block, walk, m_ValueTable);
                       LoadOne(block, walk, m_StringTable);
                       LoadOne(block, walk, m_IntTable);
                       LoadOne(block, walk, m_DoubleTable);
                       LoadOne(block, walk, m_TextTable);
                       // Assigning the returned vector replaces tables from an earlier Read, so
                       // reading into a used object does not pile them up.
                       m_ValueTables = ReadAllSubBlocks<VarTabValueBlockExtended>(block, walk);
                       m_StringTables = ReadAllSubBlocks<VarTabStringBlockExtended>(block, walk);
                       m_IntTables = ReadAllSubBlocks<TypedIntBlockExtended>(block, walk);
                       m_DoubleTables = ReadAllSubBlocks<TypedDoubleBlockExtended>(block, walk);
                       m_TextTables = ReadAllSubBlocks<TypedStringBlockExtended>(block, walk);
                   });
}

// --- Spectrum condition ----------------------------------------------------

uint64_t SpectrumConditionBlock::ComputeSize() const
{
    return kHeadSize + SubBlocksSize(m_ValueTable, m_StringTable, m_Calibration, m_MSMS, m_IntTable,
                                     m_DoubleTable, m_TextTable);
}

void SpectrumConditionBlock::Prepare()
{
    bool any = false;
    const uint64_t subBlocks = PrepareSubBlocks(any, m_ValueTable, m_StringTable, m_Calibration, m_MSMS,
                                                m_IntTable, m_DoubleTable, m_TextTable);
    m_Head = BlockHead(kType, CheckedU32(kHeadSize + subBlocks, "spectrum condition size"));
    m_FirstSubBlockOffset = any ? kHeadSize : 0;
}

void SpectrumConditionBlock::Write(const CBlockSink& sink)
{
    Prepare();
    CBlockWriter head;
    // The fields add up to kHeadSize: 8 for the block head and four 4-byte fields reach offset 24,
    // the time stamp ends at 32, the four single bytes fill 32 to 35 and the float ends at 40. A
    // changed field width would shift everything after it, and Read must follow the same sequence.
    head.Head(m_Head).U32(m_FirstSubBlockOffset).U32(m_SegmentNumber).U32(m_SpectrumNumber);
    head.U32(m_SpectrumContent).U64(m_TimeStamp).U8(m_Polarity).U8(m_AcquisitionMode).U8(m_ScanMode);
    head.U8(m_Reserved35).F32(m_ConditionValue);
    sink.Write(head);
    WriteSubBlocks(sink, m_ValueTable, m_StringTable, m_Calibration, m_MSMS, m_IntTable, m_DoubleTable,
                   m_TextTable);
}

void SpectrumConditionBlock::Read(CBlockReader& in)
{
    ReadBlockFrame(in, kType, kHeadSize,
                   [&](CBlockReader& block)
                   {
                       m_Head = block.Head();
                       m_FirstSubBlockOffset = block.U32();
                       m_SegmentNumber = block.U32();
                       m_SpectrumNumber = block.U32();
                       m_SpectrumContent = block.U32();
                       m_TimeStamp = block.U64();
                       m_Polarity = block.U8();
                       m_AcquisitionMode = block.U8();
                       m_ScanMode = block.U8();
                       m_Reserved35 = block.U8();
                       m_ConditionValue = block.F32();
                       // Walked only after the fixed fields are read, because WalkSubBlocks moves
                       // the reader's position. Sub-blocks of types not loaded below are passed
                       // over and not kept.
                       const auto walk = WalkSubBlocks(block, m_FirstSubBlockOffset);
                       LoadOne(block, walk, m_ValueTable);
                       LoadOne(block, walk, m_StringTable);
                       LoadOne(block, walk, m_Calibration);
                       LoadOne(block, walk, m_MSMS);
                       LoadOne(block, walk, m_IntTable);
                       LoadOne(block, walk, m_DoubleTable);
                       LoadOne(block, walk, m_TextTable);
                   });
}

} // namespace KORU::OMRA::QEL
