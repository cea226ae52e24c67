/*
 * Decodes the stored records of a spectrum table and keeps them packed until they are asked for. A
 * summary stream is split by DecodeSummary into byte blocks, AssignStored joins such blocks into
 * one buffer with offsets, and operator[] decodes a single record out of it on each access.
 * Version and identifiers are held once for the whole table, because the stored bytes do not carry
 * them. Records added already decoded take the first positions, and the stored ones follow.
 */
#include "formats/kez/KezSpectrumTable.h"

#include "foundation/TaggedRecord.h"

#include <stdexcept>

namespace KORU::OMRA::KEZ
{

using namespace KORU::DRL::GENERIC;

namespace
{

// Reads one value and moves the stream on by its size. Calls that drop the result skip a field, so
// they must stay in place for the later fields to line up.
template <typename T> T Take(IBinaryBase& stream)
{
    T value{};
    Read(stream, value);
    return value;
}

// One double per 4 bytes of a byte block of 32-bit floats (a rest is
// ignored).
std::vector<double> Floats(const CBinary& bytes)
{
    std::vector<double> values;
    const uint64_t n = bytes.GetCount() / 4;
    values.reserve(static_cast<size_t>(n));
    IHeapBinary stream(bytes.Data(), n * 4);
    for (uint64_t i = 0; i < n; ++i)
    {
        values.push_back(static_cast<double>(Take<float>(stream)));
    }
    return values;
}

} // namespace

OMRAQuickInfo DecodeSpectrumRecord(const CBinary& record, int32_t v, uint32_t position, uint32_t id1, uint32_t id2,
                                   uint32_t moduleId)
{
    return DecodeSpectrumRecord(static_cast<const uint8_t*>(record.Data()), record.GetCount(), v, position, id1, id2,
                                moduleId);
}

// Reads the fields in stored order, each version adding to the one before, except for one word
// that only version 2 has. Versions compare as signed numbers, so version 0 takes each >= branch
// and is read with the version 5 layout.
OMRAQuickInfo DecodeSpectrumRecord(const uint8_t* record, uint64_t length, int32_t v, uint32_t position,
                                   uint32_t id1, uint32_t id2, uint32_t moduleId)
{
    IHeapBinary stream(record, length);
    OMRAQuickInfo info;
    info.m_AnalysisId1 = id1;
    info.m_AnalysisId2 = id2;
    info.m_ModuleId = moduleId;
    SpectrumValues& values = info.m_Values;
    const uint32_t time32 = Take<uint32_t>(stream);
    float value[7] = {0, 0, 0, 0, 0, 0, 0};
    value[0] = Take<float>(stream);
    uint64_t time64 = 0;
    if (v >= kRecordV2)
    {
        values.m_SpectrumNumber = Take<uint32_t>(stream);
        for (int i = 1; i <= 4; ++i)
        {
            value[i] = Take<float>(stream);
        }
    }
    if (v == kRecordV2)
    {
        Take<uint32_t>(stream);
    }
    if (v >= kRecordV3)
    {
        value[5] = Take<float>(stream);
        const uint64_t low = Take<uint32_t>(stream);
        const uint64_t high = Take<uint32_t>(stream);
        // The 64-bit time is stored as two words, low one first; high is already 64 bits wide, so
        // the shift loses nothing.
        time64 = low | high << 32;
        Take<uint32_t>(stream);
        CBinary listA;
        CBinary listB;
        Read(stream, listA);
        Read(stream, listB);
        values.m_ListA = Floats(listA);
        values.m_ListB = Floats(listB);
    }
    if (v >= kRecordV5)
    {
        values.m_Value7 = Take<uint32_t>(stream);
    }
    // Both forms use the same scale, as a shift by 6 is a factor of 64: a count of 1000000 gives
    // 64.0 either way. Version 3 stores the 64-bit time too, but its retention time still comes
    // from the 32-bit one.
    values.m_RetentionTime =
        v < kRecordV4 ? static_cast<double>(time32) * 6.4e-05 : static_cast<double>(time64 << 6) * 1e-06;
    // Version 1 stores no spectrum number, so the table position, counted from 0, stands in for
    // it.
    if (v == kRecordV1)
    {
        values.m_SpectrumNumber = position;
    }
    for (int i = 0; i < 6; ++i)
    {
        values.m_Values[i] = static_cast<double>(value[i]);
    }
    // The flags tell which groups of fields the version stores, so that a stored zero can be told
    // from an absent field.
    const uint8_t a = v >= kRecordV2 ? 1 : 0;
    const uint8_t b = v >= kRecordV3 ? 1 : 0;
    info.m_FlagsA[0] = info.m_FlagsA[1] = info.m_FlagsA[2] = info.m_FlagsA[3] = a;
    info.m_FlagsB[0] = info.m_FlagsB[1] = b;
    info.m_FlagC = v >= kRecordV5 ? 1 : 0;
    return info;
}

std::vector<CBinary> DecodeSummary(const CBinary& summary)
{
    IHeapBinary stream(summary.Data(), summary.GetCount());
    // Each record is at least its 4-byte length.
    const uint64_t count = ReadCollectionHead(stream, ArrayMagic(), 4);
    std::vector<CBinary> records;
    records.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
    {
        CBinary record;
        Read(stream, record);
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace KORU::OMRA::KEZ

namespace KORU::OMRA
{

// Stored records sit behind the decoded ones, so a record added after AssignStored moves each
// stored one up by a position.
void SpectrumTable::push_back(OMRAQuickInfo record)
{
    m_Decoded.push_back(std::move(record));
}

// Replaces the stored records and leaves the decoded ones alone. Buffer and offsets are built in
// locals and moved in at the end, so an exception on the way leaves the table as it was.
void SpectrumTable::AssignStored(const std::vector<KORU::DRL::GENERIC::CBinary>& records, int32_t version,
                                 uint32_t id1, uint32_t id2, uint32_t moduleId)
{
    uint64_t total = 0;
    for (const auto& record : records)
    {
        total += record.GetCount();
    }
    // Tested before anything is copied: the offsets are 32-bit, and a larger sum would be cut off
    // in the cast below.
    if (total > UINT32_MAX)
    {
        throw std::length_error("KEZ spectrum records beyond 4 GiB");
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(total));
    std::vector<uint32_t> offsets;
    offsets.reserve(records.size() + 1);
    // The leading 0 gives n records n + 1 offsets: lengths 40 and 52 give 0, 40, 92. An empty
    // record repeats the offset before it.
    offsets.push_back(0);
    for (const auto& record : records)
    {
        const auto* data = static_cast<const uint8_t*>(record.Data());
        bytes.insert(bytes.end(), data, data + record.GetCount());
        offsets.push_back(static_cast<uint32_t>(bytes.size()));
    }
    m_Bytes = std::move(bytes);
    m_Offsets = records.empty() ? std::vector<uint32_t>() : std::move(offsets);
    m_Version = version;
    m_Id1 = id1;
    m_Id2 = id2;
    m_ModuleId = moduleId;
}

// Asks for the packed memory to be released as well, since clear alone keeps the capacity. Version
// and identifiers stay, but they matter only to stored records, and AssignStored sets them anew.
void SpectrumTable::clear()
{
    m_Decoded.clear();
    m_Bytes.clear();
    m_Bytes.shrink_to_fit();
    m_Offsets.clear();
    m_Offsets.shrink_to_fit();
}

OMRAQuickInfo SpectrumTable::operator[](size_t position) const
{
    if (position < m_Decoded.size())
    {
        return m_Decoded[position];
    }
    const size_t k = position - m_Decoded.size();
    const uint32_t from = m_Offsets.at(k);
    // For a position equal to size() this access throws std::out_of_range, because the last offset
    // has no successor.
    const uint32_t to = m_Offsets.at(k + 1);
    // The position in the whole table is passed, not k, so a version 1 record is numbered with the
    // decoded records in front of it counted.
    return KEZ::DecodeSpectrumRecord(m_Bytes.data() + from, to - from, m_Version, static_cast<uint32_t>(position),
                                     m_Id1, m_Id2, m_ModuleId);
}

} // namespace KORU::OMRA
