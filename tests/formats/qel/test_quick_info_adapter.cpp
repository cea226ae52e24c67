/*
 * Checks how CQelReadQuickInfo turns the columns of a quick-information table into the units and
 * types of the read interface. Records are built in memory and given to a table, the adapter wraps
 * that table, and its getters fill vectors owned by the caller. Status 2 stands for data that is
 * available and 0 for data that is not. The vectors are often filled beforehand, because the
 * getters differ in whether they empty a list or leave it alone when there is nothing to deliver.
 * Mass intervals additionally need a calibration for each entry, which a derived table supplies.
 */
#include "QelAdapterTestSupport.h"
#include "QelTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/adapters/QelReadQuickInfo.h"

#include <gtest/gtest.h>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

using KORU::OMRA::READ::MSPrecursorRecord;
using KORU::OMRA::READ::ValueInterval;

// The count is taken from the member because the parameter has been moved from by then. It is
// narrowed to one byte, so a list of 256 masses would give a count of 0; callers stay at 255 or
// below.
QuickInfoRecord RecordOf(uint64_t timeStamp, std::vector<float> precursors, float low, float high)
{
    QuickInfoRecord record;
    record.TimeStamp = timeStamp;
    record.SpectrumNumber = 1;
    record.SegmentNumber = 1;
    record.PrecursorMasses = std::move(precursors);
    record.PrecursorCount = static_cast<uint8_t>(record.PrecursorMasses.size());
    record.IntervalLow = low;
    record.IntervalHigh = high;
    record.MaximumIntensity = 7.25f;
    return record;
}

// A table of records whose calibration column is given by the test.
class CCalibratedTable : public CQuickInfoCollectionImpl
{
public:
    // The calibrations are not compared with the records in number, so a test can pass too few of
    // them or an empty pointer. The base gets a time-stamp base of 1, which leaves the stamps
    // unscaled.
    CCalibratedTable(const std::vector<QuickInfoRecord>& records,
                     std::vector<CalibrationTransformatorPtr> calibrations)
        : CQuickInfoCollectionImpl(records, 1), m_Calibrations(std::move(calibrations))
    {
    }
    // Goes by the list alone: a list with an empty pointer in it still counts as available, which
    // lets a test reach the getter's own handling of a missing calibration.
    bool HasCalibrations() override { return !m_Calibrations.empty(); }
    void GetCalibrations(std::vector<CalibrationTransformatorPtr>& out) override { out = m_Calibrations; }

    std::vector<CalibrationTransformatorPtr> m_Calibrations;
};

TEST(QelReadQuickInfo, EmptyPointerIsRefused)
{
    try
    {
        CQelReadQuickInfo adapter(nullptr);
        FAIL() << "no exception";
    }
    catch (const COMRAContentException& e)
    {
        EXPECT_EQ(e.GetCode(), 136u);
        EXPECT_STREQ(e.what(), "CQelReadQuickInfo::CQelReadQuickInfo");
    }
}

TEST(QelReadQuickInfo, ColumnsAreConvertedToTheInterfaceUnits)
{
    // With a base of 1 the stamps are microseconds, so 2500000 becomes 2.5 seconds. The fractions
    // used here are exact in binary, which is why the floats can be compared for equality after
    // widening to double.
    auto table = std::make_shared<CQuickInfoCollectionImpl>(
        std::vector<QuickInfoRecord>{RecordOf(2500000, {500.5f, 250.25f}, 1.5f, 2.5f),
                                     RecordOf(0, {}, 3.0f, 4.0f)},
        1);
    CQelReadQuickInfo adapter(table);
    EXPECT_EQ(adapter.GetNumberOfEntries(), 2u);
    EXPECT_EQ(adapter.HasRetentionTimes(), 2u);

    // Three old values against two entries show that the getter replaces the list and neither
    // appends to it nor leaves a tail.
    std::vector<double> seconds{9.0, 9.0, 9.0};
    adapter.GetRetentionTimes(seconds);
    EXPECT_EQ(seconds, (std::vector<double>{2.5, 0.0}));
    std::vector<double> maxima;
    adapter.GetMaxIntensities(maxima);
    EXPECT_EQ(maxima, (std::vector<double>{7.25, 7.25}));
    std::vector<ValueInterval> intervals;
    adapter.GetMeasurementIntervals(intervals);
    EXPECT_EQ(intervals, (std::vector<ValueInterval>{{1.5, 2.5}, {3.0, 4.0}}));

    // The stored precursor count, not increased by 1.
    EXPECT_EQ(adapter.HasMSLevels(), 2u);
    std::vector<int32_t> levels;
    adapter.GetMSLevels(levels);
    EXPECT_EQ(levels, (std::vector<int32_t>{2, 0}));
    std::vector<MSPrecursorRecord> precursors;
    adapter.GetMSPrecursors(precursors);
    ASSERT_EQ(precursors.size(), 2u);
    EXPECT_EQ(precursors[0].second, (std::vector<double>{500.5, 250.25}));
    EXPECT_TRUE(precursors[1].second.empty());
}

TEST(QelReadQuickInfo, EmptyTableEmptiesTheWideningGettersAndKeepsMzIntervals)
{
    CQelReadQuickInfo adapter(std::make_shared<CQuickInfoCollectionImpl>(std::vector<QuickInfoRecord>{}, 1));
    std::vector<double> values{1.0};
    adapter.GetRetentionTimes(values);
    EXPECT_TRUE(values.empty());
    // Filled beforehand to tell a list that is left alone from one that is emptied. A caller that
    // reuses a list must therefore look at the status before trusting its content.
    std::vector<ValueInterval> mz{{1.0, 2.0}};
    adapter.GetMZMeasurementIntervals(mz);
    EXPECT_EQ(mz, (std::vector<ValueInterval>{{1.0, 2.0}}));
    EXPECT_EQ(adapter.HasMSLevels(), 2u);
    EXPECT_EQ(adapter.HasMZMeasurementIntervals(), 0u);
}

TEST(QelReadQuickInfo, MzIntervalsNeedACalibrationPerEntry)
{
    const std::vector<QuickInfoRecord> records{RecordOf(1, {}, 1.0f, 2.0f), RecordOf(2, {}, 3.0f, 4.0f),
                                               RecordOf(3, {}, 5.0f, 6.0f)};
    {
        CQelReadQuickInfo adapter(std::make_shared<CCalibratedTable>(
            records, std::vector<CalibrationTransformatorPtr>{MakeLinear(100.0, 2.0), MakeLinear(0.0, 1.0),
                                                              MakeLinear(0.0, 10.0)}));
        EXPECT_EQ(adapter.HasMZMeasurementIntervals(), 2u);
        std::vector<ValueInterval> mz;
        EXPECT_EQ(adapter.GetMZMeasurementIntervals(mz), 2u);
        // Each entry is converted with its own calibration, offset + slope x value: the first
        // gives 100 + 2 x 1 = 102 and 100 + 2 x 2 = 104, the third 10 x 5 = 50 and 10 x 6 = 60.
        EXPECT_EQ(mz, (std::vector<ValueInterval>{{102.0, 104.0}, {3.0, 4.0}, {50.0, 60.0}}));
    }
    {
        // One calibration for three records cannot be matched to the entries, so nothing is
        // converted and the caller's list keeps its content without an exception.
        CQelReadQuickInfo adapter(std::make_shared<CCalibratedTable>(
            records, std::vector<CalibrationTransformatorPtr>{MakeLinear(100.0, 2.0)}));
        std::vector<ValueInterval> mz{{9.0, 9.0}};
        adapter.GetMZMeasurementIntervals(mz);
        EXPECT_EQ(mz, (std::vector<ValueInterval>{{9.0, 9.0}})) << "columns of different lengths";
    }
    {
        CQelReadQuickInfo adapter(std::make_shared<CCalibratedTable>(
            records, std::vector<CalibrationTransformatorPtr>{
                         MakeLinear(100.0, 2.0), CalibrationTransformatorPtr(), MakeLinear(0.0, 10.0)}));
        std::vector<ValueInterval> mz;
        try
        {
            adapter.GetMZMeasurementIntervals(mz);
            FAIL() << "no exception";
        }
        catch (const COMRACalibrationException& e)
        {
            EXPECT_EQ(e.GetCode(), 66u);
            EXPECT_EQ(e.GetAdditionalValue(), 5u);
            EXPECT_STREQ(e.what(), "MZ measurement intervals not available");
        }
        // The list is sized for all entries first and then filled in order, and the exception does
        // not undo that. Entry 0 is converted, entry 1 has no calibration, and entry 2 stays at
        // zero although its calibration exists.
        EXPECT_EQ(mz, (std::vector<ValueInterval>{{102.0, 104.0}, {0.0, 0.0}, {0.0, 0.0}}));
    }
}

TEST(QelReadQuickInfo, PerEntryOperationsMapToStatus)
{
    CQelReadQuickInfo adapter(std::make_shared<CQuickInfoCollectionImpl>(
        std::vector<QuickInfoRecord>{RecordOf(1, {}, 1.0f, 2.0f)}, 1));
    std::vector<int32_t> modes;
    EXPECT_EQ(adapter.GetIsolationModes(modes, 0), 0u);
    int32_t value = 0;
    // A valid entry without the parameter gives status 0, whereas an index equal to the number of
    // entries throws.
    EXPECT_EQ(adapter.GetIntParameter(value, 1, 0), 0u);
    EXPECT_THROW(adapter.GetIntParameter(value, 1, 1), COMRAInvalidIndexException);
}

} // namespace
} // namespace KORU::OMRA::QEL::TEST
