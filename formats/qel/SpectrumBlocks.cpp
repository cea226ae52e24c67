/*
 * Computes the size of, writes and reads four kinds of spectrum block: scan data, line lists,
 * extension items and instrument information. Writing sets the derived head fields (sizes, counts,
 * offsets) in the object first and then sends head and payload to the sink, so it changes the
 * record passed in. Reading goes through ReadBlockFrame, whose callback gets a reader for the
 * block and takes the fields in the order in which they were written. Line lists form a nested
 * block with offsets of its own, and scan values may stay views into a shared buffer.
 */
#include "formats/qel/SpectrumBlocks.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/BlockWalk.h"
#include "formats/qel/LayoutChecks.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace KORU::OMRA::QEL
{

namespace
{

template <class V> uint64_t SizeOf(const std::vector<V>& values)
{
    return sizeof(V) * static_cast<uint64_t>(values.size());
}

template <class V> void WriteArray(const CBlockSink& sink, const std::vector<V>& values)
{
    if (!values.empty())
    {
        sink.Write(values.data(), SizeOf(values));
    }
}

uint64_t ItemsSize(const std::vector<ExtensionRecord>& items)
{
    uint64_t size = 0;
    for (const auto& item : items)
    {
        size += item.StoredSize();
    }
    return size;
}

// Runs from the Prepare methods, so that an item that cannot be stored is refused before the
// block's head reaches the sink.
void CheckItems(const std::vector<ExtensionRecord>& items)
{
    for (const auto& item : items)
    {
        item.CheckWritable();
    }
}

// Takes the items as non-const because Encode may set their derived fields. Each item gets a
// writer of its own, so just one encoded item is held in memory at a time.
void WriteItems(const CBlockSink& sink, std::vector<ExtensionRecord>& items)
{
    for (auto& item : items)
    {
        CBlockWriter out;
        item.Encode(out);
        sink.Write(out);
    }
}

} // namespace

// --- Scan spectrum ---------------------------------------------------------

uint8_t ScanElementSize(uint8_t dataType)
{
    // The result 0 marks a data type that cannot be stored. ScanSpectrumBlockSize and
    // WriteScanSpectrumBlock test for it before they use the width, which also keeps the division
    // by the width from dividing by 0.
    switch (dataType)
    {
    case ScanDataCompressed:
        return 1;
    case ScanDataInt32:
    case ScanDataUInt32:
    case ScanDataReal32:
        return 4;
    case ScanDataInt64:
    case ScanDataReal64:
        return 8;
    default:
        return 0;
    }
}

namespace
{

// Views the values as raw bytes without copying, so the result is valid only as long as the
// holder's values are.
template <class V> std::span<const uint8_t> HolderBytes(const ValueHolder<V>& holder)
{
    const std::span<const V> values = holder.Values();
    if (values.empty())
    {
        return {};
    }
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(values.data()), values.size_bytes());
}

// The bytes of the holder of the data type (empty for another type).
std::span<const uint8_t> ScanBytes(const ScanSpectrumBlock& record)
{
    switch (record.m_DataType)
    {
    case ScanDataCompressed:
        return HolderBytes(record.m_Compressed);
    case ScanDataInt32:
        return HolderBytes(record.m_Int32);
    case ScanDataUInt32:
        return HolderBytes(record.m_UInt32);
    case ScanDataInt64:
        return HolderBytes(record.m_Int64);
    case ScanDataReal32:
        return HolderBytes(record.m_Real32);
    case ScanDataReal64:
        return HolderBytes(record.m_Real64);
    default:
        return {};
    }
}

// The count values at the block's position. Values in a shared buffer are
// viewed where they stand, the holder keeping the buffer alive, when they
// are aligned for V (a misaligned pointer is never read through) and take
// at least half of the buffer (so that a record held long keeps little
// more memory alive than its own copy would); otherwise they are copied.
template <class V>
void FillHolder(CBlockReader& block, ValueHolder<V>& holder, uint32_t count, const CSharedBytes& shared)
{
    // Cleared before anything else, so a count of 0 leaves an empty holder and no values of an
    // earlier read.
    holder.Clear();
    const uint8_t* at = block.InPlace(count, sizeof(V));
    if (count == 0)
    {
        return;
    }
    // The values came from a block of at most 2^32 - 1 bytes.
    const auto size = static_cast<uint32_t>(sizeof(V) * count);
    // A block may start anywhere in the buffer, so the address itself is tested: 8-byte values at
    // an address ending in 4 (hexadecimal) are copied, 4-byte values there can be viewed.
    const bool aligned = reinterpret_cast<std::uintptr_t>(at) % alignof(V) == 0;
    // Capacity is compared, not size, because the whole allocation stays alive with the view. In a
    // buffer of 1000 bytes, 600 bytes of values are viewed and 400 are copied. The product is
    // taken in 64 bits, since twice a size of 2^31 or more would wrap in 32. A null shared pointer
    // leads to a copy.
    if (shared && aligned && 2 * uint64_t{size} >= shared->capacity())
    {
        holder.m_pFirst = reinterpret_cast<const V*>(at);
        holder.m_Keep = shared;
    }
    else
    {
        holder.m_Own.resize(count);
        std::memcpy(holder.m_Own.data(), at, size);
        // Set after the resize, which may move the vector's storage.
        holder.m_pFirst = holder.m_Own.data();
    }
    // Kept in bytes, not in values.
    holder.m_ByteSize = size;
}

} // namespace

uint64_t ScanSpectrumBlockSize(const ScanSpectrumBlock& record)
{
    if (ScanElementSize(record.m_DataType) == 0)
    {
        throw COMRAContentException(kLayoutCode, __FILE__, __LINE__, "ScanSpectrumBlock::size");
    }
    return ScanSpectrumBlock::kHeadSize + ScanBytes(record).size();
}

void WriteScanSpectrumBlock(const CBlockSink& sink, ScanSpectrumBlock& record)
{
    // The width follows from the data type; what m_ElementWidth held before is overwritten below
    // and has no say.
    const uint8_t elementSize = ScanElementSize(record.m_DataType);
    if (elementSize == 0)
    {
        throw COMRAContentException(kLayoutCode, __FILE__, __LINE__,
                                    "writing scan: unknown data type for intensities");
    }
    // Views the one holder that belongs to m_DataType; values in another holder are not written.
    const std::span<const uint8_t> data = ScanBytes(record);
    // 4000 bytes of 4-byte values give a count of 1000; for compressed data, with width 1, the
    // count is the number of bytes.
    const uint32_t count = CheckedU32(data.size() / elementSize, "scan element count");
    const uint32_t total = CheckedU32(ScanSpectrumBlock::kHeadSize + data.size(), "scan spectrum size");
    record.m_Head = BlockHead(ScanSpectrumBlock::kType, total);
    record.m_HeadSize = ScanSpectrumBlock::kHeadSize;
    record.m_ElementWidth = elementSize;
    record.m_NumberOfEntries = count;
    // Field order and widths here must match ReadScanSpectrumBlock, which reads the same fields
    // one after another.
    CBlockWriter head;
    head.Head(record.m_Head).U32(record.m_HeadSize).U32(record.m_ParentNumber).U32(record.m_OwnNumber);
    head.U8(record.m_DataType)
        .U8(record.m_ElementWidth)
        .U8(record.m_UncompressedDataType)
        .U8(record.m_Reserved);
    head.U32(record.m_NumberOfEntries).U32(record.m_ProfileCount);
    head.F32(record.m_LowIntensity).F32(record.m_HighIntensity).F32(record.m_ProfileValue);
    sink.Write(head);
    // The values follow the head directly, which is why the reader can look for them at kHeadSize.
    sink.Write(data.data(), data.size());
}

void ReadScanSpectrumBlock(CBlockReader& in, ScanSpectrumBlock& record, const CSharedBytes& shared)
{
    ReadBlockFrame(in, ScanSpectrumBlock::kType, ScanSpectrumBlock::kHeadSize,
                   [&](CBlockReader& block)
                   {
                       record.m_Head = block.Head();
                       record.m_HeadSize = block.U32();
                       record.m_ParentNumber = block.U32();
                       record.m_OwnNumber = block.U32();
                       record.m_DataType = block.U8();
                       record.m_ElementWidth = block.U8();
                       record.m_UncompressedDataType = block.U8();
                       record.m_Reserved = block.U8();
                       record.m_NumberOfEntries = block.U32();
                       record.m_ProfileCount = block.U32();
                       record.m_LowIntensity = block.F32();
                       record.m_HighIntensity = block.F32();
                       record.m_ProfileValue = block.F32();
                       // The switch below fills one holder only, so the values are cleared first;
                       // a reused record must not keep values of another data type.
                       record.ClearValues();
                       // The values are looked for at the constant head size; the stored
                       // m_HeadSize is kept in the record but does not steer the read.
                       block.Seek(ScanSpectrumBlock::kHeadSize);
                       const uint32_t count = record.m_NumberOfEntries;
                       // The data type alone decides how wide the values are read. The stored
                       // m_ElementWidth is not consulted.
                       switch (record.m_DataType)
                       {
                       // Passing null for the shared buffer sends FillHolder to its copying
                       // branch, so compressed bytes end up in the holder's own vector.
                       case ScanDataCompressed:
                           // The expander takes the bytes as a list of their own.
                           FillHolder(block, record.m_Compressed, count, nullptr);
                           break;
                       case ScanDataInt32:
                           FillHolder(block, record.m_Int32, count, shared);
                           break;
                       case ScanDataUInt32:
                           FillHolder(block, record.m_UInt32, count, shared);
                           break;
                       case ScanDataInt64:
                           FillHolder(block, record.m_Int64, count, shared);
                           break;
                       case ScanDataReal32:
                           FillHolder(block, record.m_Real32, count, shared);
                           break;
                       case ScanDataReal64:
                           FillHolder(block, record.m_Real64, count, shared);
                           break;
                       // At this point the head fields have already been replaced, so after this
                       // exception the record no longer describes its former contents.
                       default:
                           throw COMRAContentException(kLayoutCode, __FILE__, __LINE__,
                                                       "reading scan: unknown data type for intensities");
                       }
                   });
}

// --- Extended line block ---------------------------------------------------

namespace
{

// The order of the lists here is the order of m_ListOffsets. WriteLines and ReadLines follow the
// same order, so a change in one of the three needs the same change in the others.
template <class T, class U> std::array<uint64_t, 6> ListBytes(const ExtendedLineBlock<T, U>& block)
{
    return {SizeOf(block.m_Positions), SizeOf(block.m_Intensities), SizeOf(block.m_ValuesA),
            SizeOf(block.m_ValuesB),   SizeOf(block.m_ValuesC),     SizeOf(block.m_ValuesD)};
}

// Sets the line count and list offsets from the lists. It must run before WriteLines, which writes
// these fields as it finds them.
template <class T, class U> void PrepareLines(ExtendedLineBlock<T, U>& block)
{
    block.m_LineCount = CountLines(block);
    block.m_CountValid = block.m_LineCount != 0 ? 1 : 0;
    const std::array<uint64_t, 6> sizes = ListBytes(block);
    uint64_t position = ExtendedLineBlock<T, U>::kHeadSize;
    // Offsets count from the start of this list block, not of the surrounding spectrum block. With
    // 10 lines, 80 bytes of positions and 40 bytes in m_ValuesA alone, the offsets are kHeadSize,
    // 0, kHeadSize + 80, 0, 0, 0.
    for (size_t k = 0; k < sizes.size(); ++k)
    {
        // An offset of 0 marks a list that is not stored. It is written anew each time, as the
        // block may hold offsets from an earlier read or write.
        block.m_ListOffsets[k] = 0;
        if (block.m_LineCount != 0 && sizes[k] != 0)
        {
            block.m_ListOffsets[k] = CheckedU32(position, "line list offset");
            position += sizes[k];
        }
    }
}

template <class T, class U> void WriteLines(const CBlockSink& sink, const ExtendedLineBlock<T, U>& block)
{
    CBlockWriter head;
    head.U32(block.m_LineCount);
    for (const uint32_t offset : block.m_ListOffsets)
    {
        head.U32(offset);
    }
    head.Bytes(block.m_Reserved.data(), block.m_Reserved.size());
    // The width of this field depends on U, 8 bytes for double and 4 otherwise; ReadLines makes
    // the same choice.
    if constexpr (std::is_same_v<U, double>)
    {
        head.F64(block.m_BlockValue);
    }
    else
    {
        head.F32(block.m_BlockValue);
    }
    sink.Write(head);
    // CountLines gives 0 only when all six lists are empty, so nothing is lost here. The head is
    // still written, as ExtendedLineBlockSize counts it for an empty block too.
    if (block.m_LineCount == 0)
    {
        return;
    }
    // Written without gaps and in the order of ListBytes, so that each list lands at the offset
    // PrepareLines gave it. Empty lists write nothing and take no offset.
    WriteArray(sink, block.m_Positions);
    WriteArray(sink, block.m_Intensities);
    WriteArray(sink, block.m_ValuesA);
    WriteArray(sink, block.m_ValuesB);
    WriteArray(sink, block.m_ValuesC);
    WriteArray(sink, block.m_ValuesD);
}

// Reads a list block at the reader's position (the reader covers the line
// spectrum block); lists with offset 0, or all lists when the count is 0,
// stay empty.
template <class T, class U> void ReadLines(CBlockReader& in, ExtendedLineBlock<T, U>& block)
{
    // The reader covers the whole line spectrum block, so this position must be added to the list
    // offsets, which count from here.
    const uint64_t start = in.Tell();
    // The whole head is required up front, before any field of the block is changed.
    if (in.Remaining() < ExtendedLineBlock<T, U>::kHeadSize)
    {
        CBlockReader::ThrowIncomplete();
    }
    block.m_LineCount = in.U32();
    for (auto& offset : block.m_ListOffsets)
    {
        offset = in.U32();
    }
    in.Bytes(block.m_Reserved.data(), block.m_Reserved.size());
    if constexpr (std::is_same_v<U, double>)
    {
        block.m_BlockValue = in.F64();
    }
    else
    {
        block.m_BlockValue = in.F32();
    }
    // The lists after the positions share the element type U and can be read in one loop. Entry k
    // - 1 here belongs to offset k, because offset 0 is that of the positions.
    std::vector<U>* others[5] = {&block.m_Intensities, &block.m_ValuesA, &block.m_ValuesB, &block.m_ValuesC,
                                 &block.m_ValuesD};
    block.m_Positions.clear();
    // Lists that are not stored are skipped below, so they have to be emptied here.
    for (auto* list : others)
    {
        list->clear();
    }
    if (block.m_LineCount == 0)
    {
        return;
    }
    // Each list is decoded from the block's bytes straight into its vector.
    if (block.m_ListOffsets[0] != 0)
    {
        in.Seek(start + block.m_ListOffsets[0]);
        in.ValuesInto(block.m_LineCount, block.m_Positions);
    }
    // Each list is found by its own offset, so this does not rely on the lists standing next to
    // each other; each one present holds exactly m_LineCount values.
    for (size_t k = 1; k < block.m_ListOffsets.size(); ++k)
    {
        if (block.m_ListOffsets[k] != 0)
        {
            in.Seek(start + block.m_ListOffsets[k]);
            in.ValuesInto(block.m_LineCount, *others[k - 1]);
        }
    }
}

// The list block that a read fills: the one already held when nothing else
// holds it (reset to a new block's values, its lists keeping their
// capacity), else a new one, so that a copy handed out earlier never sees
// the new lines.
template <class T, class U>
ExtendedLineBlock<T, U>& TakeLineBlock(std::shared_ptr<ExtendedLineBlock<T, U>>& slot)
{
    // A use count of 1 means that this slot is the sole owner, so no one else can see the lines
    // being replaced.
    if (!slot || slot.use_count() != 1)
    {
        slot = std::make_shared<ExtendedLineBlock<T, U>>();
        return *slot;
    }
    slot->Clear();
    return *slot;
}

} // namespace

// Finds the common length of the lists that are not empty, and 0 when all are empty. Lengths 5, 5,
// 0, 5, 0, 0 give 5, while 5, 4, 0, 0, 0, 0 throw.
template <class T, class U> uint32_t CountLines(const ExtendedLineBlock<T, U>& block)
{
    const uint64_t lengths[6] = {block.m_Positions.size(), block.m_Intensities.size(),
                                 block.m_ValuesA.size(),   block.m_ValuesB.size(),
                                 block.m_ValuesC.size(),   block.m_ValuesD.size()};
    uint64_t count = 0;
    for (const uint64_t length : lengths)
    {
        if (length == 0)
        {
            // An empty list counts as not present, not as a list of a different length.
            continue;
        }
        if (count != 0 && length != count)
        {
            throw COMRAContentException(kLayoutCode, __FILE__, __LINE__,
                                        "QEL: line lists of different lengths cannot be stored");
        }
        count = length;
    }
    return CheckedU32(count, "line count");
}

template <class T, class U> uint64_t ExtendedLineBlockSize(const ExtendedLineBlock<T, U>& block)
{
    // The count is also a check: lists of different lengths throw here, so asking for the size
    // already refuses a block that cannot be written.
    if (CountLines(block) == 0)
    {
        return ExtendedLineBlock<T, U>::kHeadSize;
    }
    uint64_t size = ExtendedLineBlock<T, U>::kHeadSize;
    for (const uint64_t bytes : ListBytes(block))
    {
        size += bytes;
    }
    return size;
}

// The two templates are defined in this source file, so other source files can link only to the
// types instantiated here. Another pair of T and U needs its own lines.
template uint32_t CountLines(const LineBlockFF&);
template uint32_t CountLines(const LineBlockDD&);
template uint32_t CountLines(const LineBlockDF&);
template uint64_t ExtendedLineBlockSize(const LineBlockFF&);
template uint64_t ExtendedLineBlockSize(const LineBlockDD&);
template uint64_t ExtendedLineBlockSize(const LineBlockDF&);

// --- Line spectrum ---------------------------------------------------------

uint64_t LineSpectrumBlockSize(const LineSpectrumBlock& record)
{
    // If more than one list block is set, the first in this order counts: float/float,
    // double/double, double/float. WriteLineSpectrumBlock tests in the same order; if the two
    // differed, the size in the head would not fit the bytes that follow.
    if (record.m_pFloatFloat)
    {
        return LineSpectrumBlock::kHeadSize + ExtendedLineBlockSize(*record.m_pFloatFloat);
    }
    if (record.m_pDoubleDouble)
    {
        return LineSpectrumBlock::kHeadSize + ExtendedLineBlockSize(*record.m_pDoubleDouble);
    }
    if (record.m_pDoubleFloat)
    {
        return LineSpectrumBlock::kHeadSize + ExtendedLineBlockSize(*record.m_pDoubleFloat);
    }
    return LineSpectrumBlock::kHeadSize;
}

void WriteLineSpectrumBlock(const CBlockSink& sink, LineSpectrumBlock& record)
{
    // Computed before the record is touched, because lists of different lengths throw here, when
    // neither the record nor the sink has changed.
    const uint32_t total = CheckedU32(LineSpectrumBlockSize(record), "line spectrum size");
    record.m_LayoutCode = LineLayoutNone;
    record.m_LineCount = 0;
    // Without a list block the head size is stored as 0, although the head itself is written in
    // full and counted in the total.
    record.m_HeadSize = 0;
    // The parameter is auto because the three list blocks are different types. Even a list block
    // without lines sets its layout code and the head size; only the line count is then 0.
    const auto prepare = [&record](auto& lines, uint32_t code)
    {
        PrepareLines(lines);
        record.m_LayoutCode = code;
        record.m_LineCount = lines.m_LineCount;
        record.m_HeadSize = LineSpectrumBlock::kHeadSize;
    };
    if (record.m_pFloatFloat)
    {
        prepare(*record.m_pFloatFloat, LineLayoutFloatFloat);
    }
    else if (record.m_pDoubleDouble)
    {
        prepare(*record.m_pDoubleDouble, LineLayoutDoubleDouble);
    }
    else if (record.m_pDoubleFloat)
    {
        prepare(*record.m_pDoubleFloat, LineLayoutDoubleFloat);
    }
    record.m_Head = BlockHead(LineSpectrumBlock::kType, total);
    // The head repeats the line count of the list block, so it can be written only after prepare
    // has run.
    CBlockWriter head;
    head.Head(record.m_Head).U32(record.m_HeadSize).U32(record.m_ParentNumber).U32(record.m_OwnNumber);
    head.U32(record.m_LayoutCode).U32(record.m_LineCount).U32(record.m_LineAttribute);
    head.F32(record.m_FirstPosition).F32(record.m_LastPosition).F32(record.m_LowIntensity);
    head.F32(record.m_HighIntensity).F32(record.m_SumIntensity);
    sink.Write(head);
    // Must choose the same list block as the chain above, since only that one was prepared and its
    // layout code is already in the head.
    if (record.m_pFloatFloat)
    {
        WriteLines(sink, *record.m_pFloatFloat);
    }
    else if (record.m_pDoubleDouble)
    {
        WriteLines(sink, *record.m_pDoubleDouble);
    }
    else if (record.m_pDoubleFloat)
    {
        WriteLines(sink, *record.m_pDoubleFloat);
    }
}

void ReadLineSpectrumBlock(CBlockReader& in, LineSpectrumBlock& record)
{
    ReadBlockFrame(in, LineSpectrumBlock::kType, LineSpectrumBlock::kHeadSize,
                   [&](CBlockReader& block)
                   {
                       record.m_Head = block.Head();
                       record.m_HeadSize = block.U32();
                       record.m_ParentNumber = block.U32();
                       record.m_OwnNumber = block.U32();
                       record.m_LayoutCode = block.U32();
                       record.m_LineCount = block.U32();
                       record.m_LineAttribute = block.U32();
                       record.m_FirstPosition = block.F32();
                       record.m_LastPosition = block.F32();
                       record.m_LowIntensity = block.F32();
                       record.m_HighIntensity = block.F32();
                       record.m_SumIntensity = block.F32();
                       // Only the list block of the layout stays.
                       const uint32_t layout = record.m_LayoutCode;
                       // Resetting gives up this record's share only; a list block that someone
                       // else still holds lives on. The block of the matching layout is kept so
                       // that TakeLineBlock may reuse its memory.
                       if (layout != LineLayoutFloatFloat)
                       {
                           record.m_pFloatFloat.reset();
                       }
                       if (layout != LineLayoutDoubleDouble)
                       {
                           record.m_pDoubleDouble.reset();
                       }
                       if (layout != LineLayoutDoubleFloat)
                       {
                           record.m_pDoubleFloat.reset();
                       }
                       // The list block starts right after the constant head. The stored
                       // m_HeadSize would not do as a position, as it is 0 in blocks written
                       // without lines.
                       block.Seek(LineSpectrumBlock::kHeadSize);
                       switch (layout)
                       {
                       case LineLayoutFloatFloat:
                           ReadLines(block, TakeLineBlock(record.m_pFloatFloat));
                           break;
                       case LineLayoutDoubleDouble:
                           ReadLines(block, TakeLineBlock(record.m_pDoubleDouble));
                           break;
                       case LineLayoutDoubleFloat:
                           ReadLines(block, TakeLineBlock(record.m_pDoubleFloat));
                           break;
                       // LineLayoutNone and codes not listed here leave all three pointers null
                       // and raise no error, unlike an unknown data type in a scan block.
                       default:
                           break;
                       }
                   });
}

// --- Spectrum extension ----------------------------------------------------

uint64_t ExtensionBlock::ComputeSize() const
{
    return kHeadSize + ItemsSize(m_Items);
}

// Sets the item count, the first item's offset and the head, which Write then stores as they are.
// The items are checked first, so one that cannot be stored stops the write before any of these
// fields change.
void ExtensionBlock::Prepare()
{
    CheckItems(m_Items);
    m_ItemCount = CheckedU32(m_Items.size(), "extension item count");
    m_FirstItemOffset = kHeadSize;
    m_Head = BlockHead(kType, CheckedU32(ComputeSize(), "extension size"));
}

void ExtensionBlock::Write(const CBlockSink& sink)
{
    // Has to come before the head is laid out, since the head holds the size, count and offset set
    // there.
    Prepare();
    CBlockWriter head;
    head.Head(m_Head).U16(m_FirstItemOffset).U16(m_Reserved10).U16(m_ParentType).U16(m_Reserved14);
    head.U32(m_OwnerNumber).U32(m_OwnNumber).U32(m_ItemCount);
    sink.Write(head);
    WriteItems(sink, m_Items);
}

void ExtensionBlock::Read(CBlockReader& in)
{
    ReadBlockFrame(in, kType, kHeadSize,
                   [&](CBlockReader& block)
                   {
                       m_Head = block.Head();
                       m_FirstItemOffset = block.U16();
                       m_Reserved10 = block.U16();
                       m_ParentType = block.U16();
                       m_Reserved14 = block.U16();
                       m_OwnerNumber = block.U32();
                       m_OwnNumber = block.U32();
                       m_ItemCount = block.U32();
                       // The items are read from where the stored offset points, not from
                       // kHeadSize, so a block with its items further back is read as well.
                       block.Seek(m_FirstItemOffset);
                       m_Items = ReadExtensionRecords(block, m_ItemCount);
                   });
}

// --- Instrument information ------------------------------------------------

uint64_t InstrumentInfoBlock::ComputeSize() const
{
    // Counts the head, all items and the stored length of each text. This must agree with what
    // Write sends to the sink, because the sum becomes the block size in the head.
    uint64_t size = kHeadSize + ItemsSize(m_Items);
    for (const auto& text : m_Texts)
    {
        size += StoredTextLength(text);
    }
    return size;
}

void InstrumentInfoBlock::Prepare()
{
    // The lengths are stored in 16 bits, so each text is checked against that width before offsets
    // are worked out.
    for (size_t k = 0; k < m_Texts.size(); ++k)
    {
        m_TextLengths[k] = StoredTextLength16(m_Texts[k], "instrument information text");
    }
    CheckItems(m_Items);
    m_ItemCount = CheckedU16(m_Items.size(), "instrument information item count");
    std::vector<uint64_t> offsets;
    // Texts are laid out from the end of the head onward. The returned end of the last one is
    // where the items start. The three texts are listed by index here, while the loops use
    // m_Texts.size(), so another text would need a change here too.
    const uint64_t end = AssignTextOffsets({&m_Texts[0], &m_Texts[1], &m_Texts[2]}, kHeadSize, offsets);
    for (size_t k = 0; k < m_Texts.size(); ++k)
    {
        m_TextOffsets[k] = static_cast<uint32_t>(offsets[k]);
    }
    // An offset of 0 says that there are no items. The casts to 32 bits here and above come before
    // the check of the whole size in the next statement, which must therefore stay in Prepare.
    m_ItemsOffset = m_Items.empty() ? 0 : static_cast<uint32_t>(end);
    m_Head = BlockHead(kType, CheckedU32(ComputeSize(), "instrument information size"));
}

void InstrumentInfoBlock::Write(const CBlockSink& sink)
{
    Prepare();
    CBlockWriter head;
    head.Head(m_Head).U32(m_FirstNumber).U32(m_SecondNumber);
    for (const uint32_t offset : m_TextOffsets)
    {
        head.U32(offset);
    }
    head.U32(m_ItemsOffset);
    for (const uint16_t length : m_TextLengths)
    {
        head.U16(length);
    }
    head.U16(m_ItemCount);
    sink.Write(head);
    // Texts come first and items last, the order in which Prepare gave out the offsets.
    for (const auto& text : m_Texts)
    {
        sink.WriteText(text);
    }
    WriteItems(sink, m_Items);
}

void InstrumentInfoBlock::Read(CBlockReader& in)
{
    ReadBlockFrame(in, kType, kHeadSize,
                   [&](CBlockReader& block)
                   {
                       m_Head = block.Head();
                       m_FirstNumber = block.U32();
                       m_SecondNumber = block.U32();
                       for (auto& offset : m_TextOffsets)
                       {
                           offset = block.U32();
                       }
                       m_ItemsOffset = block.U32();
                       for (auto& length : m_TextLengths)
                       {
                           length = block.U16();
                       }
                       m_ItemCount = block.U16();
                       for (size_t k = 0; k < m_Texts.size(); ++k)
                       {
                           // Emptied first, so that a text with offset 0 or length 0 comes out
                           // empty even when the object is reused.
                           m_Texts[k].clear();
                           if (m_TextOffsets[k] != 0 && m_TextLengths[k] != 0)
                           {
                               // Each text is found by its own offset, counted from the start of
                               // the block, so the texts may stand in any order.
                               block.Seek(m_TextOffsets[k]);
                               m_Texts[k] = block.Text(m_TextLengths[k]);
                           }
                       }
                       // For a block without items, Write stores both this offset and the item
                       // count as 0, so the seek then goes to the block's start.
                       block.Seek(m_ItemsOffset);
                       m_Items = ReadExtensionRecords(block, m_ItemCount);
                   });
}

} // namespace KORU::OMRA::QEL
