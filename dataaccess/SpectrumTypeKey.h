// The kind of a spectrum under which calibration information is stored and
// per-spectrum parameters are looked up: polarity, acquisition mode, further
// (scan) mode and one 32-bit value. The coded fields use 254 as wildcard and
// 255 as invalid; the value uses 0 as wildcard and 0xFFFFFFFF as invalid.
#pragma once

#include "foundation/TaggedRecord.h"

#include <cstdint>

namespace KORU::OMRA
{

struct SpectrumTypeKey
{
    static constexpr uint32_t AnyCode = 254;
    static constexpr uint32_t InvalidCode = 255;
    static constexpr uint32_t AnyValue = 0;
    static constexpr uint32_t InvalidValue = 0xFFFFFFFFu;

    // The fully general key: three wildcards and the wildcard value.
    SpectrumTypeKey() = default;
    SpectrumTypeKey(uint32_t polarity, uint32_t acquisitionMode, uint32_t furtherMode, uint32_t value)
        : PolarityCode(polarity), AcquisitionModeCode(acquisitionMode), FurtherModeCode(furtherMode),
          KeyValue(value)
    {
    }

    bool IsValid() const;
    // Number of coded wildcards, plus one when the value is the wildcard.
    uint32_t WildcardCount() const;

    // Field by field: equal values stay, a wildcard takes the other side's
    // value, any other difference gives the invalid marker.
    static SpectrumTypeKey Merge(const SpectrumTypeKey& a, const SpectrumTypeKey& b);

    bool operator==(const SpectrumTypeKey& other) const = default;
    // Fewer wildcards first, then the four fields in order.
    bool operator<(const SpectrumTypeKey& other) const;

    // Record: tag "SpectrumTypeKey", version 1.0, the four fields as 32-bit
    // values. Reading accepts any version; one older than 1.0 leaves the key
    // unchanged after tag and version.
    void Write(KORU::DRL::GENERIC::OBinaryBase& stream) const;
    void Read(KORU::DRL::GENERIC::IBinaryBase& stream);

    // Bytes of the record: tag, version and four fields.
    static constexpr uint64_t RecordSize = 24;

    uint32_t PolarityCode = AnyCode;
    uint32_t AcquisitionModeCode = AnyCode;
    uint32_t FurtherModeCode = AnyCode;
    uint32_t KeyValue = AnyValue;
};

// The record form for the typed stream operations (and the maps keyed by
// SpectrumTypeKey).
void Write(KORU::DRL::GENERIC::OBinaryBase& stream, const SpectrumTypeKey& key);
void Read(KORU::DRL::GENERIC::IBinaryBase& stream, SpectrumTypeKey& key);

// Filled by the instrument-family operation of the meta-information read
// interface; the first field carries the instrument family code in its low
// 16 bits. Constructed zeroed.
struct InstrumentFamilyRecord
{
    uint32_t m_First = 0;
    uint32_t m_Second = 0;
    uint32_t m_Third = 0;
};

// Sets the three fields to 0 (callers do so before asking a reader again).
inline void InitZeroTriple(InstrumentFamilyRecord& record)
{
    record = InstrumentFamilyRecord{};
}

} // namespace KORU::OMRA

template <> struct KORU::DRL::GENERIC::WireMinSize<KORU::OMRA::SpectrumTypeKey>
{
    static constexpr uint64_t value = KORU::OMRA::SpectrumTypeKey::RecordSize;
};
