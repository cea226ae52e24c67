// Hand-built byte fixtures of QEL analyses for the reader tests: every block
// is laid out field by field here, independently of the layout writers, so
// that the tests state what the reader must find at which offset.
#pragma once

#include "QelTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/BlockView.h"
#include "foundation/Crc32.h"
#include "foundation/Guid.h"

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KORU::OMRA::QEL::TEST
{

using Bytes = std::vector<uint8_t>;

// The code of the content exception that call throws, 0 when it throws
// none; its text into text when given.
inline uint32_t ContentCodeOf(const std::function<void()>& call, std::string* text = nullptr)
{
    try
    {
        call();
    }
    catch (const KORU::OMRA::COMRAContentException& e)
    {
        if (text != nullptr)
        {
            *text = e.what();
        }
        return e.GetCode();
    }
    return 0;
}

inline Bytes GuidBytes(const KORU::DRL::GENERIC::CGuid& guid)
{
    return CBlockWriter().Guid(guid).ToVector();
}

// The block with its total size written into its first four bytes.
inline Bytes Sized(Bytes bytes)
{
    const auto size = static_cast<uint32_t>(bytes.size());
    for (size_t i = 0; i < 4; ++i)
    {
        bytes[i] = static_cast<uint8_t>(size >> (8 * i));
    }
    return bytes;
}

inline Bytes Concat(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& part : parts)
    {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

template <typename T> Bytes ValueBytes(const std::vector<T>& values)
{
    CBytes out;
    for (const T v : values)
    {
        out.Put(v);
    }
    return out.Bytes();
}

// --- Sub-blocks ------------------------------------------------------------

// Typed table of 32-bit integers (17, or 33 with a key) or reals (18, 34).
template <typename T>
Bytes TypedTable(uint16_t type, const std::vector<std::pair<uint16_t, std::vector<T>>>& entries,
                 std::optional<std::array<uint8_t, 4>> key = std::nullopt)
{
    const uint32_t headSize = key ? 20 : 16;
    CBytes b;
    b.Head(0, type).U32(headSize).U16(static_cast<uint16_t>(entries.size()));
    b.U8(std::is_same_v<T, double> ? 10 : 5).U8(0);
    if (key)
    {
        b.Raw(Bytes(key->begin(), key->end()));
    }
    for (const auto& [id, values] : entries)
    {
        b.U16(static_cast<uint16_t>(8 + sizeof(T) * values.size()))
            .U16(id)
            .U16(static_cast<uint16_t>(values.size()));
        b.U8(values.size() == 1 ? 0 : 1).U8(0).Raw(ValueBytes(values));
    }
    return Sized(b.Bytes());
}

// Typed text table (19, or 35 with a key): the entries' declared count and
// their payload as stored.
inline Bytes TypedTextTable(uint16_t type,
                            const std::vector<std::tuple<uint16_t, uint16_t, std::string>>& entries,
                            std::optional<std::array<uint8_t, 4>> key = std::nullopt)
{
    const uint32_t headSize = key ? 20 : 16;
    CBytes b;
    b.Head(0, type).U32(headSize).U16(static_cast<uint16_t>(entries.size())).U8(11).U8(0);
    if (key)
    {
        b.Raw(Bytes(key->begin(), key->end()));
    }
    for (const auto& [id, count, payload] : entries)
    {
        b.U16(static_cast<uint16_t>(8 + payload.size())).U16(id).U16(count).U8(1).U8(0);
        b.Raw(Bytes(payload.begin(), payload.end()));
    }
    return Sized(b.Bytes());
}

// Value table (1, or 13 with a key): 10-byte entries of an identifier and a
// 64-bit real.
inline Bytes ValueTable(uint16_t type, const std::vector<std::pair<uint16_t, double>>& entries,
                        std::optional<std::array<uint8_t, 4>> key = std::nullopt)
{
    const uint32_t headSize = key ? 20 : 16;
    CBytes b;
    b.Head(0, type).U32(headSize).U16(static_cast<uint16_t>(entries.size())).U8(0).U8(0);
    if (key)
    {
        b.Raw(Bytes(key->begin(), key->end()));
    }
    for (const auto& [id, value] : entries)
    {
        b.U16(id).F64(value);
    }
    return Sized(b.Bytes());
}

inline Bytes MsmsBytes(const std::vector<float>& masses)
{
    CBytes b;
    b.Head(0, 5).U32(masses.empty() ? 0 : 16).U8(static_cast<uint8_t>(masses.size())).Zeros(3);
    b.Raw(ValueBytes(masses));
    return Sized(b.Bytes());
}

inline Bytes CalibrationBlockBytes(const Bytes& payload)
{
    return Sized(CBytes().Head(0, 6).U16(16).U16(0).Raw(payload).Bytes());
}

// The serialised form that the test serialisation factory makes back into a
// linear transformator (mass = offset + slope x raw).
inline Bytes TestCalibrationPayload(double offset, double slope)
{
    CBytes b;
    b.U8('T').F64(offset).F64(slope).U8(0).Zeros(4).Zeros(4);
    return b.Bytes();
}

// A data item: 24-byte item head, then the payload.
inline Bytes DataItem(const KORU::DRL::GENERIC::CGuid& guid, const std::string& payload)
{
    CBytes b;
    b.U16(static_cast<uint16_t>(24 + payload.size())).U16(24).U32(0).Raw(GuidBytes(guid));
    b.Raw(Bytes(payload.begin(), payload.end()));
    return b.Bytes();
}

// Texts one after another from start, each with its zero byte: their
// offsets (0 for an empty text) and the bytes.
inline std::pair<std::vector<uint32_t>, Bytes> LaidOutTexts(const std::vector<std::string>& texts,
                                                            uint32_t start)
{
    std::vector<uint32_t> offsets;
    CBytes b;
    uint32_t position = start;
    for (const std::string& text : texts)
    {
        if (text.empty())
        {
            offsets.push_back(0);
            continue;
        }
        offsets.push_back(position);
        b.Text(text);
        position += static_cast<uint32_t>(text.size() + 1);
    }
    return {offsets, b.Bytes()};
}

// --- Containers ------------------------------------------------------------

inline Bytes SpectrumConditionBytes(uint32_t segmentNumber, uint32_t spectrumNumber, uint64_t timeStamp,
                                    uint8_t polarity, const std::vector<Bytes>& subBlocks)
{
    CBytes b;
    b.Head(0, 0x2002).U32(subBlocks.empty() ? 0 : 40).U32(segmentNumber).U32(spectrumNumber).U32(0);
    b.U64(timeStamp).U8(polarity).U8(1).U8(2).U8(0).F32(0.5f);
    b.Raw(Concat(subBlocks));
    return Sized(b.Bytes());
}

inline Bytes SegmentConditionBytes(uint32_t segmentNumber, const std::vector<Bytes>& subBlocks)
{
    CBytes b;
    b.Head(0, 0x2001).U32(subBlocks.empty() ? 0 : 20).U32(0).U32(segmentNumber).Raw(Concat(subBlocks));
    return Sized(b.Bytes());
}

inline Bytes AnalysisConditionBytes(const std::vector<Bytes>& subBlocks)
{
    CBytes b;
    b.Head(0, 0x2003).U32(subBlocks.empty() ? 0 : 20).U32(0).U32(0).Raw(Concat(subBlocks));
    return Sized(b.Bytes());
}

// The ten texts of the analysis description, in stored order.
inline Bytes DescriptionBytes(const std::array<std::string, 10>& texts)
{
    const auto [offsets, textBytes] = LaidOutTexts(std::vector<std::string>(texts.begin(), texts.end()), 64);
    CBytes b;
    b.Head(0, 0x3003);
    for (const uint32_t offset : offsets)
    {
        b.U32(offset);
    }
    b.U16(0x0102).U8(3).U8(0).U16(4).U16(5).U32(6).U8(7).Zeros(3).Raw(textBytes);
    return Sized(b.Bytes());
}

// One parameter definition: identifier, value type and its six texts (name,
// group, display name, enumeration text, format, unit).
struct DefinitionFixture
{
    uint16_t id;
    uint8_t valueType;
    std::array<std::string, 6> texts;
};

inline Bytes DefinitionsBytes(const std::vector<DefinitionFixture>& definitions)
{
    CBytes b;
    b.Head(0, 0x3002).U16(12).U16(static_cast<uint16_t>(definitions.size()));
    for (const DefinitionFixture& d : definitions)
    {
        const auto [offsets, textBytes] =
            LaidOutTexts(std::vector<std::string>(d.texts.begin(), d.texts.end()), 20);
        CBytes entry;
        entry.U16(static_cast<uint16_t>(20 + textBytes.size())).U16(d.id).U8(d.valueType).U8(0).U8(0).U8(0);
        for (const uint32_t offset : offsets)
        {
            entry.U16(static_cast<uint16_t>(offset));
        }
        entry.Raw(textBytes);
        b.Raw(entry.Bytes());
    }
    return Sized(b.Bytes());
}

// startNumber: the meta information's own number (1-based); timeStampBase:
// microseconds per time-stamp unit.
inline Bytes MetaInfoBytes(const std::string& name, uint32_t startNumber, uint32_t timeStampBase,
                           const std::vector<Bytes>& subBlocks)
{
    const uint32_t nameLength = name.empty() ? 0 : static_cast<uint32_t>(name.size() + 1);
    CBytes b;
    b.Head(0, 0x3001).U32(0xBFA00005u).U32(name.empty() ? 0 : 60);
    b.U32(subBlocks.empty() ? 0 : 60 + nameLength)
        .U32(startNumber)
        .U16(static_cast<uint16_t>(nameLength))
        .U16(0);
    b.U32(9).U32(timeStampBase).U64(0).U32(0);
    // 14 March 2023, 10:20:30.400, UTC offset 60 minutes.
    b.U8(14).U8(3).U16(2023).U16(60).U16(400).U8(30).U8(20).U8(10).U8(0);
    if (!name.empty())
    {
        b.Text(name);
    }
    b.Raw(Concat(subBlocks));
    return Sized(b.Bytes());
}

inline Bytes InstrumentInfoBytes(uint32_t first, uint32_t second, const std::array<std::string, 3>& texts,
                                 const std::vector<Bytes>& items)
{
    const auto [offsets, textBytes] = LaidOutTexts(std::vector<std::string>(texts.begin(), texts.end()), 40);
    CBytes b;
    b.Head(0, 0x24).U32(first).U32(second);
    for (const uint32_t offset : offsets)
    {
        b.U32(offset);
    }
    b.U32(items.empty() ? 0 : static_cast<uint32_t>(40 + textBytes.size()));
    for (const std::string& text : texts)
    {
        b.U16(text.empty() ? 0 : static_cast<uint16_t>(text.size() + 1));
    }
    b.U16(static_cast<uint16_t>(items.size())).Raw(textBytes).Raw(Concat(items));
    return Sized(b.Bytes());
}

inline Bytes ExtensionBytes(uint32_t spectrumNumber, uint32_t ownNumber, const std::vector<Bytes>& items)
{
    CBytes b;
    b.Head(0, 0x4004).U16(28).U16(0).U16(0x2002).U16(0).U32(spectrumNumber).U32(ownNumber);
    b.U32(static_cast<uint32_t>(items.size())).Raw(Concat(items));
    return Sized(b.Bytes());
}

// --- Spectra ---------------------------------------------------------------

// dataType at offset 20, element width at 21, the type of compressed values
// at 22, count at 24, then the data.
inline Bytes ScanBytes(uint32_t spectrumNumber, uint32_t ownNumber, uint8_t dataType, uint8_t elementWidth,
                       uint8_t uncompressedType, uint32_t count, const Bytes& data)
{
    CBytes b;
    b.Head(0, 0x1001).U32(44).U32(spectrumNumber).U32(ownNumber);
    b.U8(dataType).U8(elementWidth).U8(uncompressedType).U8(0).U32(count).U32(0);
    b.F32(-1.0f).F32(-1.0f).F32(-1.0f).Raw(data);
    return Sized(b.Bytes());
}

inline Bytes PlainScanBytes(uint32_t spectrumNumber, uint32_t ownNumber, const std::vector<float>& values)
{
    return ScanBytes(spectrumNumber, ownNumber, 9, 4, 255, static_cast<uint32_t>(values.size()),
                     ValueBytes(values));
}

// The six lists of a line block; an absent list has offset 0.
struct LineLists
{
    std::vector<double> positions;
    std::array<std::optional<std::vector<double>>, 5> others;
};

// layoutCode 1 (float, float), 2 (double, double) or 3 (double, float);
// any other code writes no list block.
inline Bytes LineBytes(uint32_t spectrumNumber, uint32_t ownNumber, uint32_t layoutCode,
                       const LineLists& lists)
{
    const uint32_t n = static_cast<uint32_t>(lists.positions.size());
    CBytes b;
    b.Head(0, 0x1002).U32(52).U32(spectrumNumber).U32(ownNumber).U32(layoutCode).U32(n).U32(255);
    b.F32(-1.0f).F32(-1.0f).F32(-1.0f).F32(-1.0f).F32(-1.0f);
    if (layoutCode < 1 || layoutCode > 3)
    {
        return Sized(b.Bytes());
    }
    const bool doublePositions = layoutCode != 1;
    const bool doubleValues = layoutCode == 2;
    const uint32_t headSize = doubleValues ? 44 : 40;
    const auto listBytes = [](const std::vector<double>& values, bool asDouble)
    {
        if (asDouble)
        {
            return ValueBytes(values);
        }
        std::vector<float> floats(values.begin(), values.end());
        return ValueBytes(floats);
    };
    std::array<uint32_t, 6> offsets{};
    Bytes data;
    offsets[0] = n == 0 ? 0 : headSize;
    const Bytes positions = listBytes(lists.positions, doublePositions);
    data.insert(data.end(), positions.begin(), positions.end());
    for (size_t k = 0; k < 5; ++k)
    {
        if (!lists.others[k])
        {
            continue;
        }
        offsets[k + 1] = headSize + static_cast<uint32_t>(data.size());
        const Bytes values = listBytes(*lists.others[k], doubleValues);
        data.insert(data.end(), values.begin(), values.end());
    }
    b.U32(n);
    for (const uint32_t offset : offsets)
    {
        b.U32(offset);
    }
    b.Zeros(8);
    if (doubleValues)
    {
        b.F64(-1.0);
    }
    else
    {
        b.F32(-1.0f);
    }
    b.Raw(data);
    return Sized(b.Bytes());
}

// --- File blocks -----------------------------------------------------------

inline Bytes FileHeaderBytes(uint64_t metaOffset, uint64_t quickInfoOffset, uint64_t indexOffset)
{
    return CBytes()
        .Head(36, 9)
        .U32(0xBFA00005u)
        .U64(metaOffset)
        .U64(quickInfoOffset)
        .U64(indexOffset)
        .Bytes();
}

inline Bytes QInformationBytes(const KORU::DRL::GENERIC::CGuid& guid, uint8_t compressionFlag)
{
    CBytes b;
    b.Head(76, 0x4001).Zeros(32).Zeros(16).Raw(GuidBytes(guid)).U8(1).U8(1).U8(compressionFlag).U8(1);
    return b.Bytes();
}

struct CompressionFixture
{
    uint32_t resourceType;
    KORU::DRL::GENERIC::CGuid guid;
    std::string name;
};

inline Bytes CompressionDescriptionBytes(const std::vector<CompressionFixture>& entries)
{
    CBytes b;
    b.Head(0, 0x4003).U16(entries.empty() ? 0 : 12).U8(static_cast<uint8_t>(entries.size())).U8(0);
    for (const CompressionFixture& e : entries)
    {
        // The name with two trailing zero bytes, which the reader removes.
        const uint16_t nameLength = static_cast<uint16_t>(e.name.size() + 2);
        b.U16(static_cast<uint16_t>(24 + nameLength))
            .U16(nameLength)
            .U32(e.resourceType)
            .Raw(GuidBytes(e.guid));
        b.Raw(Bytes(e.name.begin(), e.name.end())).U8(0).U8(0);
    }
    return Sized(b.Bytes());
}

// The six lists of the in-file index as (number, absolute offset) entries.
inline Bytes FileIndexBytes(const std::array<std::vector<std::pair<uint32_t, uint64_t>>, 6>& lists)
{
    CBytes head;
    Bytes entries;
    head.Head(0, 10);
    for (const auto& list : lists)
    {
        head.U32(static_cast<uint32_t>(list.size()));
        head.U32(list.empty() ? 0 : static_cast<uint32_t>(64 + entries.size()));
        for (const auto& [number, offset] : list)
        {
            const Bytes e = CBytes().U32(number).U64(offset).Bytes();
            entries.insert(entries.end(), e.begin(), e.end());
        }
    }
    head.U64(0).Raw(entries);
    return Sized(head.Bytes());
}

struct QuickInfoFixture
{
    uint64_t timeStamp;
    uint32_t segmentNumber;
    uint32_t spectrumNumber;
    uint32_t kinds;
    std::vector<float> precursors;
};

inline Bytes QuickInfoRecordBytes(const QuickInfoFixture& q)
{
    const uint16_t size = static_cast<uint16_t>(60 + 4 * q.precursors.size());
    CBytes b;
    b.U16(size).U16(q.precursors.empty() ? 0 : 60).U16(0).U16(0).U64(q.timeStamp);
    b.U32(q.segmentNumber).U32(q.spectrumNumber).U32(q.kinds);
    b.F32(100.0f).F32(900.0f).F32(-1.0f).F32(-1.0f).F32(-1.0f);
    b.U8(0).U8(1).U8(static_cast<uint8_t>(q.precursors.size())).U8(2).F32(-1.0f).U16(0).U16(0);
    b.Raw(ValueBytes(q.precursors));
    return b.Bytes();
}

inline Bytes QuickInfoTableBytes(uint32_t tableValue, const std::vector<QuickInfoFixture>& records)
{
    CBytes b;
    b.Head(0, 8).U16(20).U16(0).U32(tableValue).U32(static_cast<uint32_t>(records.size()));
    for (const QuickInfoFixture& q : records)
    {
        b.Raw(QuickInfoRecordBytes(q));
    }
    return Sized(b.Bytes());
}

// --- Companion files -------------------------------------------------------

inline Bytes FramedRecord(const Bytes& body)
{
    const uint32_t crc = KORU::DRL::GENERIC::Crc32Engine().Compute(body.data(), body.size());
    return CBytes()
        .Head(12, 0x5001)
        .U32(static_cast<uint32_t>(body.size() + 24))
        .Raw(body)
        .Head(12, 0x5002)
        .U32(crc)
        .Bytes();
}

struct IndexRecordFixture
{
    uint16_t type;
    uint32_t number;
    uint64_t offset;
};

inline Bytes IndexRecordBody(const IndexRecordFixture& r)
{
    return CBytes().U32(r.type).U32(0).U32(r.number).U32(0).U64(r.offset).Bytes();
}

inline const Bytes kEndRecord = CBytes().Head(12, 0x5003).U32(0).Bytes();

// "analysis.qel_idx": framed file head and q-information, framed index table
// head, the framed records, and the end record when finished.
inline Bytes IndexCompanion(const KORU::DRL::GENERIC::CGuid& guid,
                            const std::vector<IndexRecordFixture>& records, bool finished = true)
{
    Bytes file = Concat({FramedRecord(CBytes().Head(28, 0x7001).U32(0xBFA00005u).U64(152).U64(0).Bytes()),
                         FramedRecord(QInformationBytes(guid, 1)),
                         FramedRecord(CBytes().Head(18, 0x7002).U16(42).U64(0).Bytes())});
    for (const IndexRecordFixture& r : records)
    {
        const Bytes framed = FramedRecord(IndexRecordBody(r));
        file.insert(file.end(), framed.begin(), framed.end());
    }
    if (finished)
    {
        file.insert(file.end(), kEndRecord.begin(), kEndRecord.end());
    }
    return file;
}

// --- A whole analysis ------------------------------------------------------

// Appends blocks to "analysis.qel" and remembers where each went, so that
// the in-file index, the index companion and the header can name them.
class CAnalysisBytes
{
public:
    // Appends the block and returns its offset.
    uint64_t Add(const Bytes& block)
    {
        const uint64_t offset = m_Bytes.size();
        m_Bytes.insert(m_Bytes.end(), block.begin(), block.end());
        return offset;
    }
    // Writes the 36-byte header at the start (the header must have been
    // added first).
    void PatchHeader(uint64_t metaOffset, uint64_t quickInfoOffset, uint64_t indexOffset)
    {
        const Bytes header = FileHeaderBytes(metaOffset, quickInfoOffset, indexOffset);
        std::copy(header.begin(), header.end(), m_Bytes.begin());
    }
    const Bytes& Get() const { return m_Bytes; }
    Bytes& Get() { return m_Bytes; }

private:
    Bytes m_Bytes;
};

} // namespace KORU::OMRA::QEL::TEST
