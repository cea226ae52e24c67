// The tables through which the QEL analysis reader finds every block of
// "analysis.qel": the segment table, the spectrum table and the offsets of
// the three blocks of the whole analysis. They are built either record by
// record from the index companion "analysis.qel_idx" (and grow while an
// acquisition appends to it) or once from the in-file index block.
//
// Numbers in index records and lists are 1-based. A spectrum-level entry
// with number 0 has no row, and a number above what the analysis file can
// hold would only grow the table: both are refused with
// COMRAContentException code 133 before the table changes.
#pragma once

#include "formats/qel/FileBlocks.h"
#include "formats/qel/FixedBlocks.h"

#include <cstdint>
#include <vector>

namespace KORU::OMRA::QEL
{

// The blocks of one spectrum; 0 = absent.
struct SpectrumTableRow
{
    uint64_t m_Condition = 0;
    uint64_t m_Line = 0;
    uint64_t m_Scan = 0;
    uint64_t m_Extension = 0;

    bool operator==(const SpectrumTableRow&) const = default;
};

// Code of the content exceptions of the index and the file header.
inline constexpr uint32_t kIndexContentCode = 133;

// The most spectra an analysis file of that length can hold: every spectrum
// has a spectrum-condition block of at least its 40-byte head.
uint64_t SpectrumRowLimit(uint64_t analysisFileLength);

class CIndexTables
{
public:
    // Offsets of the segment-condition blocks; position = segment index.
    std::vector<uint64_t> m_Segments;
    // Position = spectrum index.
    std::vector<SpectrumTableRow> m_Spectra;
    uint64_t m_InstrumentInfoOffset = 0;
    uint64_t m_MetaInfoOffset = 0;
    uint64_t m_AnalysisConditionOffset = 0;

    // Room for 10 segments and 1000 spectra, as an index companion starts.
    void Reserve();
    // Gives back the room the tables hold beyond their rows, which they
    // took while growing record by record.
    void Fit();

    // Applies one index-companion record: spectrum-level blocks go into the
    // row of their number (the table grows with empty rows up to it; a later
    // record for the same cell replaces the earlier offset), segment
    // conditions are appended in record order, the three analysis blocks set
    // their offset, other types are ignored. rowLimit: SpectrumRowLimit of
    // the analysis file.
    void AddIndexRecord(const IndexEntry& record, uint64_t rowLimit);

    // Rebuilds both tables from the lists of the in-file index: segments in
    // the order of their numbers; one row per spectrum condition in the
    // order of their numbers, each taking the line, scan and extension entry
    // of the same number that its list's cursor stands on (a cursor moves on
    // only when it matches). A list with offset 0 counts as empty. The lists
    // are sorted in place.
    void JoinIndexLists(FileIndexBlock& index, uint64_t rowLimit);
};

} // namespace KORU::OMRA::QEL
