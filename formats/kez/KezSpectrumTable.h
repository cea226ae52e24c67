// The per-spectrum records of a KEZ analysis (the spectrum table): one
// OMRAQuickInfo per stored spectrum record, in stored order; a record's
// position is the spectrum's index everywhere.
#pragma once

#include "foundation/BinaryStream.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace KORU::OMRA
{

namespace KEZ
{

struct SpectrumValues
{
    double m_RetentionTime = 0.0;
    uint32_t m_SpectrumNumber = 0;
    double m_Values[6] = {0, 0, 0, 0, 0, 0};
    // Precursor values, from record version 0xBFA00003 on.
    std::vector<double> m_ListA;
    uint32_t m_Value7 = 0;
    // Polarity (element 2), scan mode (3), condition value (4).
    std::vector<double> m_ListB;
};

// The codes stored in list B: polarity 0 or 1, scan mode 0 to 3; 255 is
// "unknown".
inline constexpr uint32_t kHighestPolarityCode = 1;
inline constexpr uint32_t kHighestScanModeCode = 3;
inline constexpr uint32_t kUnknownCode = 255;

// The code of a list-B element: the element (plus 0.5 when rounded)
// truncated toward zero. A value that is not finite or gives no code from 0
// to highest is "unknown": a float of the file may be NaN, infinite or far
// beyond any integer type.
inline uint32_t CodeOfListBElement(double element, bool rounded, uint32_t highest)
{
    const double value = std::trunc(rounded ? element + 0.5 : element);
    // NaN fails the test as well.
    if (!(value >= 0.0 && value <= static_cast<double>(highest)))
    {
        return kUnknownCode;
    }
    return static_cast<uint32_t>(value);
}

// Record versions of the stored spectrum records; they compare as signed
// 32-bit numbers, so 0 (no acquisition method block) is newer than all.
inline constexpr int32_t kRecordV1 = static_cast<int32_t>(0xBFA00001u);
inline constexpr int32_t kRecordV2 = static_cast<int32_t>(0xBFA00002u);
inline constexpr int32_t kRecordV3 = static_cast<int32_t>(0xBFA00003u);
inline constexpr int32_t kRecordV4 = static_cast<int32_t>(0xBFA00004u);
inline constexpr int32_t kRecordV5 = static_cast<int32_t>(0xBFA00005u);

} // namespace KEZ

struct OMRAQuickInfo
{
    uint32_t m_AnalysisId1 = 0;
    uint32_t m_AnalysisId2 = 0;
    uint32_t m_ModuleId = 0;
    KEZ::SpectrumValues m_Values;
    uint8_t m_FlagsA[4] = {0, 0, 0, 0};
    uint8_t m_FlagsB[2] = {0, 0};
    uint8_t m_FlagC = 0;
};

namespace KEZ
{

// Decodes one stored record of version v at table position; fields the
// version does not store stay zero. Short data fails in the stream.
OMRAQuickInfo DecodeSpectrumRecord(const KORU::DRL::GENERIC::CBinary& record, int32_t version, uint32_t position,
                                   uint32_t id1, uint32_t id2, uint32_t moduleId);
OMRAQuickInfo DecodeSpectrumRecord(const uint8_t* record, uint64_t length, int32_t version, uint32_t position,
                                   uint32_t id1, uint32_t id2, uint32_t moduleId);

} // namespace KEZ

// The spectrum table. An opened analysis keeps its records as stored, packed
// into one buffer with an offset each, and decodes a record whenever it is
// asked for: listing a hundred thousand spectra keeps a few bytes beyond the
// stored records per spectrum instead of every decoded record. Records
// given decoded (push_back) come first. A record is given by value.
class SpectrumTable
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = OMRAQuickInfo;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = OMRAQuickInfo;

        const_iterator(const SpectrumTable& table, size_t index) : m_Table(&table), m_Index(index) {}
        OMRAQuickInfo operator*() const { return (*m_Table)[m_Index]; }
        const_iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_Index == other.m_Index; }
        bool operator!=(const const_iterator& other) const { return m_Index != other.m_Index; }

    private:
        const SpectrumTable* m_Table;
        size_t m_Index;
    };

    // A decoded record, after those given before.
    void push_back(OMRAQuickInfo record);
    // The stored records and what decoding them needs: the record version
    // and the identifiers every record carries. Each record must decode
    // (the caller has decoded it once); the bytes are copied. Records of
    // more than 4 GiB together throw std::length_error.
    void AssignStored(const std::vector<KORU::DRL::GENERIC::CBinary>& records, int32_t version, uint32_t id1,
                      uint32_t id2, uint32_t moduleId);
    void clear();

    size_t size() const { return m_Decoded.size() + StoredCount(); }
    bool empty() const { return size() == 0; }
    // The record at the position; the position must be below size().
    OMRAQuickInfo operator[](size_t position) const;
    OMRAQuickInfo front() const { return (*this)[0]; }
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, size()); }

private:
    size_t StoredCount() const { return m_Offsets.empty() ? 0 : m_Offsets.size() - 1; }

    std::vector<OMRAQuickInfo> m_Decoded;
    // Record k of the stored ones spans [m_Offsets[k], m_Offsets[k + 1]);
    // 32-bit offsets, as the records of one analysis come from blocks of
    // 32-bit lengths.
    std::vector<uint8_t> m_Bytes;
    std::vector<uint32_t> m_Offsets;
    int32_t m_Version = 0;
    uint32_t m_Id1 = 0;
    uint32_t m_Id2 = 0;
    uint32_t m_ModuleId = 0;
};

using SpectrumTablePtr = std::shared_ptr<SpectrumTable>;

namespace KEZ
{

// The records of a summary stream ("CArray" tag, count, byte blocks).
std::vector<KORU::DRL::GENERIC::CBinary> DecodeSummary(const KORU::DRL::GENERIC::CBinary& summary);

} // namespace KEZ

} // namespace KORU::OMRA
