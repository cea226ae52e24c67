/*
 * Checks the table that loads the quick-information companion of an analysis folder into columns
 * with one element per entry. Most tests write entries with CQuickInfoFileWriter into a scratch
 * folder, open a table on it and read the columns back; Refresh later appends what was written
 * since. The table is given the folder, a time-stamp base that multiplies the stored stamps, and a
 * flag that selects a compatibility rule for MS/MS lists. Extension items of an entry feed the
 * MS/MS records and the parameters, which are asked for by entry index. One test builds the table
 * from records alone, without a file.
 */
#include "QelAdapterTestSupport.h"
#include "QelTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/MsMsPrecursor.h"
#include "dataaccess/ParameterValueCollection.h"
#include "formats/qel/reader/QuickInfoCollection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

using QuickInfoTableTest = ScratchFolderTest;

// Builds a record with one node whose lists all hold different values, so that a getter returning
// the wrong list is noticed.
EnhancedMSMSDataEx MsMsRecord()
{
    EnhancedMSMSDataEx record;
    record.SetHeaderCode(7);
    record.SetFirstPair({1, 2});
    record.SetSecondPair({3, 4});
    EnhancedMSMSDataNode node;
    // The unset isolation mode. It comes back as -1 with compatibility flag 0 and as 1 with flag
    // 1.
    node.m_IsolationMode = -1;
    node.m_IsolationMasses = {500.25f};
    node.m_FragmentationMode = 1;
    node.m_FragmentationMasses = {20.5f};
    node.m_ThirdModeCode = 9;
    node.m_ThirdValues = {1.5f};
    record.AddPrecursor(node);
    record.SetFloatPairs({{0.5f, 1.5f}});
    return record;
}

ParameterValueCollectionEx<int> IntParameters(int32_t key, int value)
{
    ParameterValueCollectionEx<int> values;
    values.emplace_back(key, value);
    return values;
}

TEST_F(QuickInfoTableTest, CompanionWithoutEntriesGivesAnEmptyTable)
{
    {
        // The writer lives only for this block, which leaves a companion without entries and no
        // writer open on it when the table is built.
        CQuickInfoFileWriter writer(m_Dir);
    }
    CQuickInfoCollectionImpl table(m_Dir, 1, 0);
    EXPECT_EQ(table.GetOpenStatus(), 0u);
    EXPECT_EQ(table.GetNumberOfEntries(), 0u);
    EXPECT_FALSE(table.HasTimeStamps());
    // Segment indexes are refused only when an entry lacks its number, so a table without entries
    // has them. Polarities need an entry that sets one and are therefore absent.
    EXPECT_TRUE(table.HasSegmentIndexes());
    EXPECT_TRUE(table.HasPrecursorCounts());
    EXPECT_FALSE(table.HasMsMsRecords());
    EXPECT_FALSE(table.HasPolarities());
}

TEST_F(QuickInfoTableTest, ColumnsFollowTheRecordsOfTheEntries)
{
    {
        CQuickInfoFileWriter writer(m_Dir);
        // The arguments are time stamp, spectrum number and segment number, as the columns below
        // show.
        QuickInfoEntry first = EntryOf(1000, 1, 1);
        first.Record.Polarity = 255;
        first.Record.SpectrumKinds = 3;
        first.Record.IntervalLow = 10.0f;
        first.Record.IntervalHigh = 20.0f;
        first.Record.PrecursorMasses = {500.2f, 250.1f};
        // Spectrum number 0 means that there is none; it is used to show what the index column
        // then holds.
        QuickInfoEntry second = EntryOf(2500, 0, 2);
        second.Record.Polarity = 0;
        second.Record.MaximumIntensity = 99.5f;
        writer.Add(first).Add(second);
    }
    CQuickInfoCollectionImpl table(m_Dir, 2, 0);
    ASSERT_EQ(table.GetNumberOfEntries(), 2u);

    std::vector<uint64_t> stamps;
    table.GetTimeStamps(stamps);
    // The base of 2 multiplies the stored stamps: 1000 becomes 2000 and 2500 becomes 5000.
    EXPECT_EQ(stamps, (std::vector<uint64_t>{2000, 5000}));
    std::vector<uint32_t> spectra;
    table.GetSpectrumIndexes(spectra);
    // Numbers are stored from 1 and the columns count from 0. Number 1 gives index 0, while number
    // 0 wraps around to 0xFFFFFFFF, so users of this column must test for that value before
    // indexing with it.
    EXPECT_EQ(spectra, (std::vector<uint32_t>{0, 0xFFFFFFFFu}));
    std::vector<uint32_t> segments;
    table.GetSegmentIndexes(segments);
    EXPECT_EQ(segments, (std::vector<uint32_t>{0, 1}));
    std::vector<uint32_t> counts;
    table.GetPrecursorCounts(counts);
    // The test sets only the mass list of the first entry and not its count, yet the column
    // reports the length of that list.
    EXPECT_EQ(counts, (std::vector<uint32_t>{2, 0}));
    FloatLists masses;
    table.GetPrecursorMassLists(masses);
    ASSERT_EQ(masses.size(), 2u);
    EXPECT_EQ(masses[0], (std::vector<float>{500.2f, 250.1f}));
    EXPECT_TRUE(masses[1].empty());

    EXPECT_TRUE(table.HasTimeStamps());
    EXPECT_TRUE(table.HasSegmentIndexes());
    EXPECT_TRUE(table.HasPolarities()) << "one entry with polarity 0";
    EXPECT_TRUE(table.HasSpectrumKinds());
    EXPECT_TRUE(table.HasMeasurementIntervals());
    EXPECT_TRUE(table.HasMaximumIntensities());
    // A column whose value is unset in both entries counts as absent, although the table has
    // entries.
    EXPECT_FALSE(table.HasFirstPeakIntensities());
    EXPECT_FALSE(table.HasScanModes());
    EXPECT_TRUE(table.HasPrecursorMassLists());
    EXPECT_FALSE(table.HasCalibrations());
}

TEST_F(QuickInfoTableTest, AvailabilityDependsOnBaseAndNumbers)
{
    {
        CQuickInfoFileWriter writer(m_Dir);
        // The third argument leaves the entry without a segment number, and this single entry is
        // enough to withdraw the whole column.
        QuickInfoEntry entry = EntryOf(1000, 1, 0);
        entry.Record.ConditionValue = std::numeric_limits<float>::quiet_NaN();
        writer.Add(entry);
    }
    // A base of 0 would turn each stamp into 0, so the time column is reported as missing although
    // the entry stores 1000.
    CQuickInfoCollectionImpl table(m_Dir, 0, 0);
    EXPECT_FALSE(table.HasTimeStamps()) << "a time-stamp base of 0";
    EXPECT_FALSE(table.HasSegmentIndexes()) << "an entry without segment number";
    EXPECT_TRUE(table.HasConditionValues()) << "a NaN differs from the absent value";
}

TEST_F(QuickInfoTableTest, ExtensionItemsFillTheMsMsRecordsAndParameters)
{
    {
        CQuickInfoFileWriter writer(m_Dir);
        QuickInfoEntry plain = EntryOf(1, 1, 1);
        QuickInfoEntry msms = EntryOf(2, 2, 1);
        msms.Items.push_back(ItemOf(MsMsRecord()));
        // This entry carries two collections with different value types. Both have to be kept, and
        // their keys 42 and 5 are found independently of the type.
        QuickInfoEntry parameters = EntryOf(3, 3, 1);
        parameters.Items.push_back(ItemOf(IntParameters(42, -7)));
        ParameterValueCollectionEx<std::vector<double>> vectors;
        vectors.emplace_back(5, std::vector<double>{1.0, 2.0});
        parameters.Items.push_back(ItemOf(vectors));
        writer.Add(plain).Add(msms).Add(parameters);
    }
    CQuickInfoCollectionImpl table(m_Dir, 1, 0);
    ASSERT_EQ(table.GetNumberOfEntries(), 3u);
    EXPECT_TRUE(table.HasMsMsRecords());
    EXPECT_TRUE(table.HasParameter(42));
    EXPECT_TRUE(table.HasParameter(5));
    EXPECT_FALSE(table.HasParameter(6));

    int32_t code = 0;
    // The getter delivers the second pair before the first. Both have the same type, so exchanging
    // the arguments would compile; the different values 3, 4 and 1, 2 make it visible.
    MsMsCodePair second{0, 0};
    MsMsCodePair first{0, 0};
    // An entry without an MS/MS record gives false and no exception, even though another entry of
    // the table has one.
    EXPECT_FALSE(table.GetMsMsHeader(code, second, first, 0));
    ASSERT_TRUE(table.GetMsMsHeader(code, second, first, 1));
    EXPECT_EQ(code, 7);
    EXPECT_EQ(second, (MsMsCodePair{3, 4}));
    EXPECT_EQ(first, (MsMsCodePair{1, 2}));
    std::vector<int32_t> modes;
    ASSERT_TRUE(table.GetMsMsList1(modes, 1));
    EXPECT_EQ(modes, std::vector<int32_t>{-1}) << "no compatibility rule with flag 0";
    FloatLists lists;
    ASSERT_TRUE(table.GetMsMsList4(lists, 1));
    // The outer list has one element per node, so the record's single node gives one inner list.
    EXPECT_EQ(lists, (FloatLists{{20.5f}}));
    std::vector<MsMsFloatPair> pairs;
    ASSERT_TRUE(table.GetMsMsList7(pairs, 1));
    EXPECT_EQ(pairs, (std::vector<MsMsFloatPair>{{0.5f, 1.5f}}));

    int value = 0;
    EXPECT_FALSE(table.GetIntParameter(value, 42, 1)) << "the MS/MS entry has no parameters";
    ASSERT_TRUE(table.GetIntParameter(value, 42, 2));
    EXPECT_EQ(value, -7);
    std::vector<double> vector;
    ASSERT_TRUE(table.GetDoubleVectorParameter(vector, 5, 2));
    EXPECT_EQ(vector, (std::vector<double>{1.0, 2.0}));
    // Key 42 exists in this entry but holds an int. Asking for it as a double gives false without
    // conversion and leaves the caller's value as it was.
    double real = 3.0;
    EXPECT_FALSE(table.GetDoubleParameter(real, 42, 2));
    EXPECT_EQ(real, 3.0);
}

TEST_F(QuickInfoTableTest, EntryIndexAtTheCountIsRefused)
{
    {
        CQuickInfoFileWriter writer(m_Dir);
        writer.Add(EntryOf(1, 1, 1)).Add(EntryOf(2, 2, 1));
    }
    CQuickInfoCollectionImpl table(m_Dir, 1, 0);
    std::vector<int32_t> modes;
    try
    {
        // With two entries the valid indexes are 0 and 1, so an index equal to the count is the
        // first one refused.
        table.GetMsMsList1(modes, 2);
        FAIL() << "no exception";
    }
    catch (const COMRAInvalidIndexException& e)
    {
        EXPECT_EQ(e.GetCode(), 32u);
        EXPECT_STREQ(e.what(), "invalid quick info index : 2 , maximum number of entries : 2");
    }
    int value = 0;
    // The same limit holds for parameters: a wrong index throws, whereas an unknown key in a valid
    // entry only gives false.
    EXPECT_THROW(table.GetIntParameter(value, 1, 2), COMRAInvalidIndexException);
}

// An unreadable payload used to throw out of the refresh after the record had
// been appended; the next refresh then emptied every column.
TEST_F(QuickInfoTableTest, UnreadablePayloadIsSkippedAndTheEntryKept)
{
    CQuickInfoCollectionImpl* table = nullptr;
    // The table is built inside the writer's block but used after the writer is gone, so it has to
    // be owned outside that block.
    std::unique_ptr<CQuickInfoCollectionImpl> owner;
    {
        CQuickInfoFileWriter writer(m_Dir);
        QuickInfoEntry bad = EntryOf(10, 1, 1);
        // Three bytes cannot hold a parameter collection, though the item carries the type of one.
        // The readable item behind it shows that reading goes on after the failure.
        bad.Items.push_back(ItemWithPayload(ParameterValueCollectionEx<int>(), {1, 2, 3}));
        bad.Items.push_back(ItemOf(MsMsRecord()));
        writer.Add(EntryOf(5, 1, 1)).Add(bad);
        owner = std::make_unique<CQuickInfoCollectionImpl>(m_Dir, 1, 0);
        table = owner.get();
        EXPECT_EQ(table->GetNumberOfEntries(), 2u);
        // Written after the table has loaded the first two entries, so that the later Refresh has
        // something to append behind the entry with the bad item.
        writer.Add(EntryOf(20, 3, 1));
    }
    table->Refresh();
    ASSERT_EQ(table->GetNumberOfEntries(), 3u);
    std::vector<uint64_t> stamps;
    table->GetTimeStamps(stamps);
    // Each stamp appears once and in file order: the bad item neither drops its entry nor causes
    // loaded entries to be read again.
    EXPECT_EQ(stamps, (std::vector<uint64_t>{5, 10, 20}));
    int32_t code = 0;
    MsMsCodePair a;
    MsMsCodePair b;
    EXPECT_TRUE(table->GetMsMsHeader(code, a, b, 1)) << "the readable item of the entry stays";
    int value = 0;
    EXPECT_FALSE(table->GetIntParameter(value, 1, 1));
    // One message for the one bad item, although the table has been loaded and refreshed.
    EXPECT_EQ(m_Log->CountAtLevel(16), 1u);
}

TEST_F(QuickInfoTableTest, RefreshAppendsEntriesWrittenMeanwhile)
{
    CQuickInfoFileWriter writer(m_Dir);
    writer.Add(EntryOf(1, 1, 1));
    CQuickInfoCollectionImpl table(m_Dir, 1, 0);
    ASSERT_EQ(table.GetNumberOfEntries(), 1u);
    // With nothing new in the file a refresh must not add the loaded entry a second time.
    table.Refresh();
    EXPECT_EQ(table.GetNumberOfEntries(), 1u);
    writer.Add(EntryOf(2, 2, 1)).Add(EntryOf(3, 3, 1));
    table.Refresh();
    std::vector<uint64_t> stamps;
    table.GetTimeStamps(stamps);
    EXPECT_EQ(stamps, (std::vector<uint64_t>{1, 2, 3}));
}

TEST_F(QuickInfoTableTest, CompatibilityRuleForEarlyAcquisitions)
{
    {
        CQuickInfoFileWriter writer(m_Dir);
        QuickInfoEntry entry = EntryOf(1, 1, 1);
        entry.Record.PrecursorMasses = {500.2f, 250.1f};
        entry.Items.push_back(ItemOf(MsMsRecord()));
        writer.Add(entry).Add(EntryOf(2, 2, 1));
    }
    // The last argument is the flag that switches the rule on. The masses then come from the
    // record, 500.2 and 250.1, and not from the MS/MS item, which holds 500.25.
    CQuickInfoCollectionImpl table(m_Dir, 1, 1);
    // Holds one list beforehand because this getter appends under the rule; a caller that reuses
    // the variable keeps the earlier lists in front.
    FloatLists lists{{1.0f}};
    ASSERT_TRUE(table.GetMsMsList2(lists, 0));
    EXPECT_EQ(lists, (FloatLists{{1.0f}, {500.2f}, {250.1f}})) << "appended, one list per precursor mass";
    FloatLists none;
    // The second entry has no extension item, and the rule does not supply this list in its place.
    EXPECT_FALSE(table.GetMsMsList4(none, 1));
    std::vector<int32_t> modes;
    ASSERT_TRUE(table.GetMsMsList1(modes, 0));
    EXPECT_EQ(modes, std::vector<int32_t>{1}) << "an unset mode becomes 1";

    // With flag 2 the list is refused for the same entry that delivered it with flag 1, so the
    // flag is not a plain on-off switch.
    CQuickInfoCollectionImpl other(m_Dir, 1, 2);
    EXPECT_FALSE(other.GetMsMsList2(lists, 0));
}

TEST_F(QuickInfoTableTest, MissingCompanionLeavesAnEmptyTableWithAWarning)
{
    CQuickInfoCollectionImpl table(m_Dir, 1, 0);
    EXPECT_NE(table.GetOpenStatus(), 0u);
    EXPECT_EQ(table.GetNumberOfEntries(), 0u);
    // Refreshing a table that could not be opened is allowed and changes nothing. The count below
    // shows that it logs no second message either.
    table.Refresh();
    EXPECT_EQ(table.GetNumberOfEntries(), 0u);
    ASSERT_EQ(m_Log->CountAtLevel(16), 1u);
    EXPECT_NE(m_Log->m_Lines[0].first.find("table open failed"), std::string::npos);
}

TEST_F(QuickInfoTableTest, TableOfRecordsHasNoExtensionObjects)
{
    QuickInfoRecord record;
    record.TimeStamp = 4;
    record.SpectrumNumber = 1;
    record.SegmentNumber = 1;
    // The same record twice stays two entries, and the base applies without a file as well: 4 x 3
    // = 12.
    CQuickInfoCollectionImpl table(std::vector<QuickInfoRecord>{record, record}, 3);
    EXPECT_EQ(table.GetNumberOfEntries(), 2u);
    EXPECT_EQ(table.GetOpenStatus(), CQuickInfoCollectionImpl::kNotOpened);
    std::vector<uint64_t> stamps;
    table.GetTimeStamps(stamps);
    EXPECT_EQ(stamps, (std::vector<uint64_t>{12, 12}));
    std::vector<int32_t> modes;
    // Index 1 is valid, so the answer is false and no exception; a table of records only has no
    // items to read MS/MS data from.
    EXPECT_FALSE(table.GetMsMsList1(modes, 1));
    int value = 0;
    EXPECT_FALSE(table.GetIntParameter(value, 1, 0));
    EXPECT_FALSE(table.HasMsMsRecords());
}

} // namespace
} // namespace KORU::OMRA::QEL::TEST
