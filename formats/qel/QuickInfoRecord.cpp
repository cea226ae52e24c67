/*
 * Turns a spectrum's quick-information record, and the entry that wraps it with extension items,
 * into bytes and back. Encode first checks the limits, then derives sizes, offsets and counts from
 * the lists and stores them in the object, so it changes what it writes. Decode checks the stored
 * size against the bytes at hand, reads through a second reader confined to the record or entry,
 * and at the end moves the caller's reader behind it. The entry hands its inner part to the
 * record's own methods in both directions.
 */
#include "formats/qel/QuickInfoRecord.h"

#include "formats/qel/LayoutChecks.h"

#include <limits>
#include <string>

namespace KORU::OMRA::QEL
{

namespace
{

constexpr uint64_t kU16Max = std::numeric_limits<uint16_t>::max();

} // namespace

uint64_t QuickInfoRecord::StoredSize() const
{
    return kFixedSize + 4 * static_cast<uint64_t>(PrecursorMasses.size()) + CalibrationData.size();
}

void QuickInfoRecord::CheckWritable() const
{
    if (PrecursorMasses.size() > std::numeric_limits<uint8_t>::max())
    {
        RefuseLayout("precursor count of a quick-information record");
    }
    // Both the size and the offsets are stored in 16 bits. With the full 255 masses the fixed part
    // and the masses take 60 + 1020 = 1080 bytes, which leaves 64455 for calibration bytes.
    if (StoredSize() > kU16Max)
    {
        RefuseLayout("quick-information record size");
    }
}

void QuickInfoRecord::Encode(CBlockWriter& out)
{
    // The narrowing casts below lose nothing because the limits are checked first.
    CheckWritable();
    const uint16_t masses = static_cast<uint16_t>(4 * PrecursorMasses.size());
    RecordSize = static_cast<uint16_t>(StoredSize());
    PrecursorOffset = PrecursorMasses.empty() ? 0 : kFixedSize;
    // With 2 masses and 5 calibration bytes the record takes 73 bytes, the masses start at 60 and
    // the calibration bytes at 68. Without masses the calibration bytes start at 60.
    CalibrationOffset = CalibrationData.empty() ? 0 : static_cast<uint16_t>(kFixedSize + masses);
    PrecursorCount = static_cast<uint8_t>(PrecursorMasses.size());
    out.U16(RecordSize).U16(PrecursorOffset).U16(CalibrationOffset).U16(Reserved);
    out.U64(TimeStamp).U32(SegmentNumber).U32(SpectrumNumber).U32(SpectrumKinds);
    out.F32(IntervalLow).F32(IntervalHigh).F32(FirstPeakIntensity).F32(MaximumIntensity).F32(IntensitySum);
    out.U8(Polarity).U8(AcquisitionKind).U8(PrecursorCount).U8(ScanMode);
    out.F32(ConditionValue).U16(CalibrationHead1).U16(CalibrationHead2);
    for (const float mass : PrecursorMasses)
    {
        out.F32(mass);
    }
    out.Bytes(CalibrationData.data(), CalibrationData.size());
}

void QuickInfoRecord::Decode(CBlockReader& in)
{
    const uint64_t start = in.Tell();
    RecordSize = in.U16();
    // A record holds at least its fixed part, and its arrays lie inside it,
    // so that no count or offset reaches other bytes.
    if (RecordSize < kFixedSize || RecordSize > in.Size() - start)
    {
        CBlockReader::ThrowIncomplete();
    }
    // Stored offsets count from the record's start, so they serve directly as positions in this
    // reader; the seek to 2 skips the size already read.
    CBlockReader record(in, start, RecordSize);
    record.Seek(2);
    PrecursorOffset = record.U16();
    CalibrationOffset = record.U16();
    Reserved = record.U16();
    TimeStamp = record.U64();
    SegmentNumber = record.U32();
    SpectrumNumber = record.U32();
    SpectrumKinds = record.U32();
    IntervalLow = record.F32();
    IntervalHigh = record.F32();
    FirstPeakIntensity = record.F32();
    MaximumIntensity = record.F32();
    IntensitySum = record.F32();
    Polarity = record.U8();
    AcquisitionKind = record.U8();
    PrecursorCount = record.U8();
    ScanMode = record.U8();
    ConditionValue = record.F32();
    CalibrationHead1 = record.U16();
    CalibrationHead2 = record.U16();
    // A reused object must not keep lists from an earlier read when an offset is 0.
    PrecursorMasses.clear();
    CalibrationData.clear();
    if (PrecursorOffset != 0 && PrecursorCount != 0)
    {
        record.Seek(PrecursorOffset);
        PrecursorMasses = record.Values<float>(PrecursorCount);
    }
    // The calibration bytes run from their offset to the end of the record;
    // an offset beyond the record makes the record as bad as a cut one.
    if (CalibrationOffset > RecordSize)
    {
        CBlockReader::ThrowIncomplete();
    }
    // An offset equal to RecordSize is accepted and gives no calibration bytes.
    if (CalibrationOffset != 0 && RecordSize > CalibrationOffset)
    {
        record.Seek(CalibrationOffset);
        CalibrationData = record.ByteVector(RecordSize - CalibrationOffset);
    }
    in.Seek(start + RecordSize);
}

uint64_t QuickInfoEntry::StoredSize() const
{
    uint64_t size = kHeadSize + Record.StoredSize();
    for (const auto& item : Items)
    {
        size += item.StoredSize();
    }
    return size;
}

void QuickInfoEntry::CheckWritable() const
{
    Record.CheckWritable();
    for (const auto& item : Items)
    {
        item.CheckWritable();
    }
    if (!Items.empty())
    {
        if (Items.size() > kU16Max)
        {
            RefuseLayout("data item count of a quick-information entry");
        }
        // The items' offset is a 16-bit field, so with items the record may take at most 65523
        // bytes; without them the offset is 0 and the record's own limit of 65535 holds.
        if (kHeadSize + Record.StoredSize() > kU16Max)
        {
            RefuseLayout("data item offset of a quick-information entry");
        }
    }
    if (StoredSize() > std::numeric_limits<uint32_t>::max())
    {
        RefuseLayout("quick-information entry size");
    }
}

void QuickInfoEntry::Encode(CBlockWriter& out)
{
    CheckWritable();
    BodySize = static_cast<uint32_t>(StoredSize());
    RecordOffset = kHeadSize;
    ExtensionOffset = Items.empty() ? 0 : static_cast<uint16_t>(kHeadSize + Record.StoredSize());
    ExtensionCount = static_cast<uint16_t>(Items.size());
    out.U32(BodySize).U16(RecordOffset).U16(Reserved).U16(ExtensionOffset).U16(ExtensionCount);
    Record.Encode(out);
    for (auto& item : Items)
    {
        item.Encode(out);
    }
}

void QuickInfoEntry::Decode(CBlockReader& in)
{
    const uint64_t start = in.Tell();
    BodySize = in.U32();
    if (BodySize < kHeadSize || BodySize > in.Size() - start)
    {
        CBlockReader::ThrowIncomplete();
    }
    CBlockReader entry(in, start, BodySize);
    entry.Seek(4);
    RecordOffset = entry.U16();
    Reserved = entry.U16();
    ExtensionOffset = entry.U16();
    ExtensionCount = entry.U16();
    entry.Seek(RecordOffset);
    Record.Decode(entry);
    // Encode stores offset 0 and count 0 for an entry without items, so the seek then goes to the
    // entry's start.
    entry.Seek(ExtensionOffset);
    Items = ReadExtensionRecords(entry, ExtensionCount);
    in.Seek(start + BodySize);
}

} // namespace KORU::OMRA::QEL
