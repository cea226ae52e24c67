/*
 * Builds the tables that lead from a spectrum to the file offsets of its blocks, in one of two
 * ways. AddIndexRecord takes single records in any order and places those of spectra by number.
 * JoinIndexLists instead replaces the segment and spectrum tables by merging whole lists, with one
 * row per condition entry. Both check spectrum numbers against a row limit, such as
 * SpectrumRowLimit derives from the file length, before a number can size or change a table.
 */
#include "formats/qel/reader/IndexTables.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/ConditionBlocks.h"

#include <algorithm>
#include <string>

namespace KORU::OMRA::QEL
{

namespace
{

// The row position of a 1-based spectrum number, after the checks.
size_t RowOf(uint32_t number, uint64_t rowLimit)
{
    if (number == 0)
    {
        throw COMRAContentException(kIndexContentCode, __FILE__, __LINE__,
                                    "index entry without spectrum number");
    }
    if (number > rowLimit)
    {
        throw COMRAContentException(kIndexContentCode, __FILE__, __LINE__,
                                    "index entry for spectrum " + std::to_string(number) +
                                        " beyond what the analysis file holds");
    }
    return static_cast<size_t>(number) - 1;
}

// Grows the table up to the wanted row, so numbers may arrive in any order: number 5 on an empty
// table makes five rows and returns the last. The reference holds only until the table grows
// again.
SpectrumTableRow& RowFor(std::vector<SpectrumTableRow>& table, uint32_t number, uint64_t rowLimit)
{
    const size_t row = RowOf(number, rowLimit);
    if (table.size() <= row)
    {
        table.resize(row + 1);
    }
    return table[row];
}

void SortByNumber(std::vector<FileIndexEntry>& list)
{
    std::sort(list.begin(), list.end(),
              [](const FileIndexEntry& a, const FileIndexEntry& b) { return a.m_Number < b.m_Number; });
}

} // namespace

// Each spectrum takes up at least a condition head in the file, so the quotient bounds how many
// there can be; a remainder shorter than a head adds no row.
uint64_t SpectrumRowLimit(uint64_t analysisFileLength)
{
    return analysisFileLength / SpectrumConditionBlock::kHeadSize;
}

void CIndexTables::Reserve()
{
    m_Segments.reserve(10);
    m_Spectra.reserve(1000);
}

void CIndexTables::Fit()
{
    m_Segments.shrink_to_fit();
    m_Spectra.shrink_to_fit();
}

// A later record of the same type and spectrum overwrites the earlier offset, whereas segment
// offsets are appended in arrival order and their number is not used. Types without a case are
// ignored.
void CIndexTables::AddIndexRecord(const IndexEntry& record, uint64_t rowLimit)
{
    switch (record.m_Type)
    {
    case ResourceType::SpectrumCondition:
        RowFor(m_Spectra, record.m_Number, rowLimit).m_Condition = record.m_Offset;
        break;
    case ResourceType::LineSpectrum:
        RowFor(m_Spectra, record.m_Number, rowLimit).m_Line = record.m_Offset;
        break;
    case ResourceType::ScanSpectrum:
        RowFor(m_Spectra, record.m_Number, rowLimit).m_Scan = record.m_Offset;
        break;
    case ResourceType::SpectrumExtension:
        RowFor(m_Spectra, record.m_Number, rowLimit).m_Extension = record.m_Offset;
        break;
    case ResourceType::SegmentCondition:
        m_Segments.push_back(record.m_Offset);
        break;
    case ResourceType::InstrumentInfo:
        m_InstrumentInfoOffset = record.m_Offset;
        break;
    case ResourceType::AnalysisMetaInfo:
        m_MetaInfoOffset = record.m_Offset;
        break;
    case ResourceType::AnalysisCondition:
        m_AnalysisConditionOffset = record.m_Offset;
        break;
    default:
        break;
    }
}

void CIndexTables::JoinIndexLists(FileIndexBlock& index, uint64_t rowLimit)
{
    auto& lists = index.m_Lists;
    for (size_t k = 0; k < FileIndexBlock::ListCount; ++k)
    {
        // An offset of 0 marks the list as absent, so entries still in it must not reach the
        // tables.
        if (index.m_Offsets[k] == 0)
        {
            lists[k].clear();
        }
    }
    // Every row is checked before the tables change.
    for (const size_t k : {FileIndexBlock::SpectrumConditions, FileIndexBlock::ScanSpectra,
                           FileIndexBlock::LineSpectra, FileIndexBlock::Extensions})
    {
        for (const FileIndexEntry& entry : lists[k])
        {
            (void)RowOf(entry.m_Number, rowLimit);
        }
    }
    m_Segments.clear();
    m_Spectra.clear();
    for (const size_t k :
         {FileIndexBlock::Segments, FileIndexBlock::SpectrumConditions, FileIndexBlock::LineSpectra,
          FileIndexBlock::ScanSpectra, FileIndexBlock::Extensions})
    {
        // The merge below relies on ascending numbers; the sort reorders the caller's index
        // itself.
        SortByNumber(lists[k]);
    }
    m_Segments.reserve(lists[FileIndexBlock::Segments].size());
    for (const FileIndexEntry& entry : lists[FileIndexBlock::Segments])
    {
        m_Segments.push_back(entry.m_Offset);
    }

    struct Cursor
    {
        const std::vector<FileIndexEntry>& m_List;
        uint64_t SpectrumTableRow::*m_Column;
        size_t m_Position = 0;
    };
    Cursor cursors[] = {{lists[FileIndexBlock::LineSpectra], &SpectrumTableRow::m_Line},
                        {lists[FileIndexBlock::ScanSpectra], &SpectrumTableRow::m_Scan},
                        {lists[FileIndexBlock::Extensions], &SpectrumTableRow::m_Extension}};
    const auto& conditions = lists[FileIndexBlock::SpectrumConditions];
    m_Spectra.reserve(conditions.size());
    for (const FileIndexEntry& condition : conditions)
    {
        SpectrumTableRow& row = m_Spectra.emplace_back();
        row.m_Condition = condition.m_Offset;
        // Each cursor moves on only when its entry matches. With conditions 1, 2, 3 and scans 1,
        // 3, the first row takes scan 1, the second leaves m_Scan as it was created, and the third
        // takes scan 3.
        for (Cursor& cursor : cursors)
        {
            if (cursor.m_Position < cursor.m_List.size() &&
                cursor.m_List[cursor.m_Position].m_Number == condition.m_Number)
            {
                row.*cursor.m_Column = cursor.m_List[cursor.m_Position].m_Offset;
                ++cursor.m_Position;
            }
        }
    }
}

} // namespace KORU::OMRA::QEL
