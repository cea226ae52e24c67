#include "formats/qel/QuickInfoRecord.h"

#include "dataaccess/DataAccessException.h"

#include <limits>
#include <string>

namespace KORU::OMRA::QEL
{

namespace
{

constexpr uint32_t kValueDoesNotFit = 5;

[[noreturn]] void Refuse(const std::string& what)
{
    throw COMRAContentException(kValueDoesNotFit, __FILE__, __LINE__, "QEL: " + what);
}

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
        Refuse("more than 255 precursor masses in a quick-information record");
    }
    if (StoredSize() > kU16Max)
    {
        Refuse("quick-information record of 65536 bytes or more");
    }
}

void QuickInfoRecord::Encode(CBlockWriter& out)
{
    CheckWritable();
    const uint16_t masses = static_cast<uint16_t>(4 * PrecursorMasses.size());
    RecordSize = static_cast<uint16_t>(StoredSize());
    PrecursorOffset = PrecursorMasses.empty() ? 0 : kFixedSize;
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
    PrecursorOffset = in.U16();
    CalibrationOffset = in.U16();
    Reserved = in.U16();
    TimeStamp = in.U64();
    SegmentNumber = in.U32();
    SpectrumNumber = in.U32();
    SpectrumKinds = in.U32();
    IntervalLow = in.F32();
    IntervalHigh = in.F32();
    FirstPeakIntensity = in.F32();
    MaximumIntensity = in.F32();
    IntensitySum = in.F32();
    Polarity = in.U8();
    AcquisitionKind = in.U8();
    PrecursorCount = in.U8();
    ScanMode = in.U8();
    ConditionValue = in.F32();
    CalibrationHead1 = in.U16();
    CalibrationHead2 = in.U16();
    PrecursorMasses.clear();
    CalibrationData.clear();
    if (PrecursorOffset != 0 && PrecursorCount != 0)
    {
        in.Seek(start + PrecursorOffset);
        PrecursorMasses = in.Values<float>(PrecursorCount);
    }
    if (CalibrationOffset != 0 && RecordSize > CalibrationOffset)
    {
        in.Seek(start + CalibrationOffset);
        CalibrationData = in.ByteVector(RecordSize - CalibrationOffset);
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
            Refuse("more than 65535 data items in a quick-information entry");
        }
        if (kHeadSize + Record.StoredSize() > kU16Max)
        {
            Refuse("data items of a quick-information entry start at 65536 or beyond");
        }
    }
    if (StoredSize() > std::numeric_limits<uint32_t>::max())
    {
        Refuse("quick-information entry of 4 GiB or more");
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
    RecordOffset = in.U16();
    Reserved = in.U16();
    ExtensionOffset = in.U16();
    ExtensionCount = in.U16();
    in.Seek(start + RecordOffset);
    Record.Decode(in);
    in.Seek(start + ExtensionOffset);
    Items = ReadExtensionRecords(in, ExtensionCount);
    in.Seek(start + BodySize);
}

} // namespace KORU::OMRA::QEL
