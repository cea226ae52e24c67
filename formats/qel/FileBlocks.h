// The blocks of "analysis.qel" that describe the file as a whole: the
// compression description (0x4003), the in-file quick-information table
// (type 8) and the in-file index (type 10).
#pragma once

#include "formats/qel/BlockSink.h"
#include "formats/qel/BlockView.h"
#include "formats/qel/QELBlockHead.h"
#include "formats/qel/QuickInfoRecord.h"
#include "foundation/Guid.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace KORU::OMRA::QEL
{

// One compressor named by the compression description.
struct CompressionEntry
{
    static constexpr uint16_t kFixedSize = 24;

    // Set when written: 24 + the name length.
    uint16_t m_EntrySize = 0;
    // Set when written: characters + 1, 0 for an empty name.
    uint16_t m_NameLength = 0;
    // The blocks whose data the compressor packs: 0x1001.
    uint32_t m_ResourceType = ResourceType::ScanSpectrum;
    KORU::DRL::GENERIC::CGuid m_Guid;
    // The compressor's description.
    std::string m_Name;
};

// Third block of "analysis.qel", written also without entries.
class CompressionDescriptionBlock
{
public:
    static constexpr uint16_t kType = ResourceType::CompressionDescription;
    static constexpr uint32_t kHeadSize = 12;

    BlockHead m_Head{kType};
    // Offset of the first entry: 12.
    uint16_t m_FirstEntryOffset = 0;
    uint8_t m_EntryCount = 0;
    uint8_t m_Reserved = 0;
    std::vector<CompressionEntry> m_Entries;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    void Read(CBlockReader& in);
};

// The quick-information records of all spectra (20-byte head), written
// when the analysis is finished.
class QuickInfoTableBlock
{
public:
    static constexpr uint16_t kType = ResourceType::QuickInfoTable;
    static constexpr uint32_t kHeadSize = 20;

    BlockHead m_Head{kType};
    // Offset of the first record: 20.
    uint16_t m_FirstRecordOffset = 0;
    // The first field of the meta information's instrument-family record.
    uint16_t m_InstrumentFamily = 0;
    // A 32-bit value of the meta information.
    uint32_t m_MetaValue = 0;
    uint32_t m_RecordCount = 0;
    std::vector<QuickInfoRecord> m_Records;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    void Read(CBlockReader& in);
};

// One entry of an in-file index list (12 bytes).
struct FileIndexEntry
{
    // 1-based segment or spectrum number.
    uint32_t m_Number = 0;
    // Absolute offset of the block in "analysis.qel".
    uint64_t m_Offset = 0;

    bool operator==(const FileIndexEntry&) const = default;
};

// The in-file index (64-byte head, six lists), written when the analysis is
// finished.
class FileIndexBlock
{
public:
    static constexpr uint16_t kType = ResourceType::FileIndex;
    static constexpr uint32_t kHeadSize = 64;

    // The six lists.
    enum List : size_t
    {
        Segments = 0,
        SpectrumConditions,
        ScanSpectra,
        LineSpectra,
        // Always empty.
        Unused,
        Extensions,
        ListCount
    };

    BlockHead m_Head{kType};
    std::array<uint32_t, ListCount> m_Counts{};
    // Offsets of the lists from the block start; 0 for an empty list.
    std::array<uint32_t, ListCount> m_Offsets{};
    uint64_t m_Reserved = 0;
    std::array<std::vector<FileIndexEntry>, ListCount> m_Lists;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    void Read(CBlockReader& in);
};

} // namespace KORU::OMRA::QEL
