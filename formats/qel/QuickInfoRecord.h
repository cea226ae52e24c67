// The per-spectrum quick-information record (a 60-byte fixed part, the
// precursor masses and the calibration bytes) and the entry of the
// quick-information companion file that carries it with the spectrum's
// extension items.
#pragma once

#include "formats/qel/BlockView.h"
#include "formats/qel/QELRecords.h"

#include <cstdint>
#include <vector>

namespace KORU::OMRA::QEL
{

struct QuickInfoRecord
{
    static constexpr uint16_t kFixedSize = 60;

    QuickInfoRecord() = default;

    // Set when the record is stored: 60 + 4 x PrecursorCount + the
    // calibration bytes.
    uint16_t RecordSize = 0;
    // 60 when there are precursor masses, else 0.
    uint16_t PrecursorOffset = 0;
    // 60 + 4 x PrecursorCount when there are calibration bytes, else 0.
    uint16_t CalibrationOffset = 0;
    uint16_t Reserved = 0;
    // Retention time in ticks of the analysis' time-stamp base.
    uint64_t TimeStamp = 0;
    // 1-based; 0 means unset.
    uint32_t SegmentNumber = 0;
    uint32_t SpectrumNumber = 0;
    // Bit 0: the spectrum has scan data; bit 1: it has line data.
    uint32_t SpectrumKinds = 0;
    float IntervalLow = -1.0f;
    float IntervalHigh = -1.0f;
    float FirstPeakIntensity = -1.0f;
    float MaximumIntensity = -1.0f;
    float IntensitySum = -1.0f;
    uint8_t Polarity = 0xFF;
    uint8_t AcquisitionKind = 0xFF;
    // Values in PrecursorMasses as stored.
    uint8_t PrecursorCount = 0;
    uint8_t ScanMode = 0xFF;
    float ConditionValue = -1.0f;
    uint16_t CalibrationHead1 = 0;
    uint16_t CalibrationHead2 = 0;

    std::vector<float> PrecursorMasses;
    std::vector<uint8_t> CalibrationData;

    // The bytes of the stored record.
    uint64_t StoredSize() const;
    // Refuses, with COMRAContentException code 5, more than 255 precursor
    // masses or a record of 65536 bytes or more.
    void CheckWritable() const;
    // Sets RecordSize, the two offsets and PrecursorCount from the lists and
    // lays out the record.
    void Encode(CBlockWriter& out);
    // Reads the record at the reader's position: the fixed part, the
    // precursor masses when their offset and count are both set, the
    // calibration bytes when their offset is set and below RecordSize; the
    // reader is left at the record's start + RecordSize. A RecordSize below
    // 60, or arrays reaching beyond it, fail with "reading incomplete".
    void Decode(CBlockReader& in);
};

// One record of "analysis.qel_xtr": a 12-byte head, the quick-information
// record and the spectrum's extension items.
struct QuickInfoEntry
{
    static constexpr uint16_t kHeadSize = 12;

    // 12 + stored record size + stored size of all items.
    uint32_t BodySize = 0;
    // Offset of the record from the start of the entry: 12.
    uint16_t RecordOffset = 0;
    uint16_t Reserved = 0;
    // 12 + stored record size when there are items, else 0.
    uint16_t ExtensionOffset = 0;
    uint16_t ExtensionCount = 0;

    QuickInfoRecord Record;
    std::vector<ExtensionRecord> Items;

    uint64_t StoredSize() const;
    // The record's limits, and at most 65535 items behind a record that
    // leaves their offset below 65536, each item below 65536 bytes;
    // COMRAContentException code 5 otherwise.
    void CheckWritable() const;
    // Sets the head fields and lays out head, record and items.
    void Encode(CBlockWriter& out);
    // Reads an entry from the reader's position as the head's offsets and
    // counts say, everything inside its BodySize; the reader is left at the
    // entry's start + BodySize.
    void Decode(CBlockReader& in);
};

} // namespace KORU::OMRA::QEL
