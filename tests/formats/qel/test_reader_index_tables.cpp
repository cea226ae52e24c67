/*
 * Checks the tables of block offsets that the reader builds from an index, by two routes:
 * companion records added one at a time, and whole index lists joined in one call. Both routes
 * fill the same spectrum rows of condition, line, scan and extension offset, where 0 stands for an
 * absent block. Both take a row limit and refuse spectrum number 0 with a content error. Records
 * may arrive in any order and address their row directly, whereas joined lists are sorted first
 * and then matched against the conditions.
 */
#include "dataaccess/DataAccessException.h"
#include "formats/qel/reader/IndexTables.h"

#include <gtest/gtest.h>

#include <limits>

using namespace KORU::OMRA::QEL;
using KORU::OMRA::COMRAContentException;

namespace
{

// A row limit far above the numbers used with it, so that it plays no part in those tests.
constexpr uint64_t kRoomy = 1u << 20;

IndexEntry Record(uint16_t type, uint32_t number, uint64_t offset)
{
    IndexEntry entry;
    entry.m_Type = type;
    entry.m_Number = number;
    entry.m_Offset = offset;
    return entry;
}

// Gives 0 when the call returns normally. An exception of another type is not caught and fails the
// test by itself.
uint32_t CodeOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const COMRAContentException& e)
    {
        return e.GetCode();
    }
    return 0;
}

TEST(IndexTablesTest, CompanionRecordsFillRowsByNumberAndGrowWithEmptyRows)
{
    CIndexTables tables;
    // Numbers count from 1, so number 3 lands in row 2 and the table grows to three rows, the
    // first two all zero until their own records come.
    tables.AddIndexRecord(Record(ResourceType::SpectrumCondition, 3, 3000), kRoomy);
    ASSERT_EQ(tables.m_Spectra.size(), 3u);
    EXPECT_EQ(tables.m_Spectra[0], SpectrumTableRow{});
    EXPECT_EQ(tables.m_Spectra[1], SpectrumTableRow{});
    tables.AddIndexRecord(Record(ResourceType::LineSpectrum, 1, 110), kRoomy);
    tables.AddIndexRecord(Record(ResourceType::ScanSpectrum, 1, 120), kRoomy);
    tables.AddIndexRecord(Record(ResourceType::SpectrumExtension, 1, 130), kRoomy);
    tables.AddIndexRecord(Record(ResourceType::SpectrumCondition, 1, 100), kRoomy);
    // A second record for the same cell replaces the first.
    tables.AddIndexRecord(Record(ResourceType::LineSpectrum, 1, 111), kRoomy);
    EXPECT_EQ(tables.m_Spectra.size(), 3u);
    EXPECT_EQ(tables.m_Spectra[0], (SpectrumTableRow{100, 111, 120, 130}));
    EXPECT_EQ(tables.m_Spectra[2], (SpectrumTableRow{3000, 0, 0, 0}));
}

TEST(IndexTablesTest, AnalysisBlocksAndSegmentsIgnoreTheirNumbers)
{
    CIndexTables tables;
    // Segment offsets are appended as they arrive, so the numbers 7 and 0 give 50 and then 40,
    // unsorted. For spectrum blocks, a number 0 would be an error.
    tables.AddIndexRecord(Record(ResourceType::SegmentCondition, 7, 50), kRoomy);
    tables.AddIndexRecord(Record(ResourceType::SegmentCondition, 0, 40), kRoomy);
    tables.AddIndexRecord(Record(ResourceType::InstrumentInfo, 0, 24), kRoomy);
    tables.AddIndexRecord(Record(ResourceType::AnalysisMetaInfo, 0, 31), kRoomy);
    tables.AddIndexRecord(Record(ResourceType::AnalysisCondition, 0, 23), kRoomy);
    tables.AddIndexRecord(Record(ResourceType::QInformation, 5, 99), kRoomy);
    EXPECT_EQ(tables.m_Segments, (std::vector<uint64_t>{50, 40}));
    EXPECT_EQ(tables.m_InstrumentInfoOffset, 24u);
    EXPECT_EQ(tables.m_MetaInfoOffset, 31u);
    EXPECT_EQ(tables.m_AnalysisConditionOffset, 23u);
    EXPECT_TRUE(tables.m_Spectra.empty());
}

// Number 0 would address row 0xFFFFFFFF, and a number far beyond the file
// would grow the table to gigabytes: both are content errors and leave the
// table as it was.
TEST(IndexTablesTest, SpectrumNumbersOutsideTheAnalysisAreRefused)
{
    const struct
    {
        uint16_t type;
        uint32_t number;
    } cases[] = {{ResourceType::SpectrumCondition, 0},
                 {ResourceType::LineSpectrum, 0},
                 {ResourceType::ScanSpectrum, 0},
                 {ResourceType::SpectrumExtension, 0},
                 {ResourceType::SpectrumCondition, 26},
                 {ResourceType::ScanSpectrum, std::numeric_limits<uint32_t>::max()}};
    const uint64_t limit = SpectrumRowLimit(1000 + 39);
    ASSERT_EQ(limit, 25u);
    for (const auto& c : cases)
    {
        CIndexTables tables;
        // Number 25 equals the limit and is still accepted, which fills the table completely. Each
        // refused record must then leave exactly these 25 rows, and 26 is the first number too
        // high.
        tables.AddIndexRecord(Record(ResourceType::SpectrumCondition, 25, 8), limit);
        EXPECT_EQ(CodeOf([&] { tables.AddIndexRecord(Record(c.type, c.number, 1), limit); }), 133u)
            << c.type << " " << c.number;
        EXPECT_EQ(tables.m_Spectra.size(), 25u);
    }
}

// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores. List entries are pairs of number and offset.
struct JoinCase
{
    const char* name;
    std::vector<FileIndexEntry> conditions;
    std::vector<FileIndexEntry> lines;
    std::vector<SpectrumTableRow> rows;
};

class JoinTest : public ::testing::TestWithParam<JoinCase>
{
};

TEST_P(JoinTest, RowsFollowTheConditionsAndCursorsMoveOnlyOnAMatch)
{
    const JoinCase& c = GetParam();
    FileIndexBlock index;
    index.m_Lists[FileIndexBlock::SpectrumConditions] = c.conditions;
    index.m_Lists[FileIndexBlock::LineSpectra] = c.lines;
    // The slots stand for segments, conditions, scans, lines, the unused list and extensions, in
    // that order. An offset of 0 marks a list as absent, so the lines get one only when the case
    // has some.
    index.m_Offsets = {0, 64, 0, c.lines.empty() ? 0u : 200u, 0, 0};
    CIndexTables tables;
    tables.JoinIndexLists(index, kRoomy);
    EXPECT_EQ(tables.m_Spectra, c.rows);
    EXPECT_TRUE(tables.m_Segments.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinTest,
                         ::testing::Values(JoinCase{"GapInLines",
                                                    {{1, 10}, {2, 20}, {3, 30}},
                                                    {{1, 11}, {3, 31}},
                                                    {{10, 11, 0, 0}, {20, 0, 0, 0}, {30, 31, 0, 0}}},
                                           JoinCase{"UnmatchedLineStopsTheCursor",
                                                    {{1, 10}, {3, 30}},
                                                    {{2, 21}, {3, 31}},
                                                    {{10, 0, 0, 0}, {30, 0, 0, 0}}},
                                           JoinCase{"UnsortedListsAreSortedByNumber",
                                                    {{2, 20}, {1, 10}},
                                                    {{2, 21}, {1, 11}},
                                                    {{10, 11, 0, 0}, {20, 21, 0, 0}}},
                                           JoinCase{"NoConditionsNoRows", {}, {{1, 11}}, {}}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(IndexTablesTest, JoinTakesScansExtensionsAndSegmentsInNumberOrder)
{
    FileIndexBlock index;
    index.m_Lists[FileIndexBlock::Segments] = {{2, 900}, {1, 800}};
    index.m_Lists[FileIndexBlock::SpectrumConditions] = {{1, 10}, {2, 20}};
    index.m_Lists[FileIndexBlock::ScanSpectra] = {{2, 22}};
    index.m_Lists[FileIndexBlock::Extensions] = {{1, 14}, {2, 24}};
    // List 4 is not used by the reader, whatever it holds.
    index.m_Lists[FileIndexBlock::Unused] = {{1, 77}};
    // Each list starts where the one before it ends, at 12 bytes an entry: two segments take 64 to
    // 88, two conditions 88 to 112, one scan 112 to 124. There are no lines, hence the 0.
    index.m_Offsets = {64, 88, 112, 0, 124, 136};
    CIndexTables tables;
    // Rows from before must not survive the join: two conditions leave two rows, not five.
    tables.m_Spectra.resize(5);
    tables.JoinIndexLists(index, kRoomy);
    EXPECT_EQ(tables.m_Segments, (std::vector<uint64_t>{800, 900}));
    EXPECT_EQ(tables.m_Spectra, (std::vector<SpectrumTableRow>{{10, 0, 0, 14}, {20, 0, 22, 24}}));
}

TEST(IndexTablesTest, JoinIgnoresAListWithoutOffset)
{
    FileIndexBlock index;
    index.m_Lists[FileIndexBlock::SpectrumConditions] = {{1, 10}};
    index.m_Lists[FileIndexBlock::LineSpectra] = {{1, 11}};
    // The line list has an entry but offset 0, so its 11 must not show up in the row.
    index.m_Offsets = {0, 64, 0, 0, 0, 0};
    CIndexTables tables;
    tables.JoinIndexLists(index, kRoomy);
    EXPECT_EQ(tables.m_Spectra, (std::vector<SpectrumTableRow>{{10, 0, 0, 0}}));
}

TEST(IndexTablesTest, JoinRefusesListEntriesWithoutSpectrumNumberAndKeepsTheTables)
{
    for (const size_t list : {FileIndexBlock::SpectrumConditions, FileIndexBlock::ScanSpectra,
                              FileIndexBlock::LineSpectra, FileIndexBlock::Extensions})
    {
        FileIndexBlock index;
        // One valid condition is present in each round, so the added entry with number 0 is the
        // only reason for the refusal. In the round for the conditions themselves, both entries
        // share one list.
        index.m_Lists[FileIndexBlock::SpectrumConditions] = {{1, 10}};
        index.m_Lists[list].push_back({0, 99});
        index.m_Offsets = {0, 64, 64, 64, 0, 64};
        CIndexTables tables;
        // Set beforehand to show that a refused join changes nothing. The index holds no segments,
        // so the 5 can only be the old value.
        tables.m_Segments = {5};
        EXPECT_EQ(CodeOf([&] { tables.JoinIndexLists(index, kRoomy); }), 133u) << list;
        EXPECT_EQ(tables.m_Segments, std::vector<uint64_t>{5});
    }
}

} // namespace
