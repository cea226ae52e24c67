// The WISP result: its sorting, the removal of weak peaks inside patterns,
// its pattern records, calibration and comparison, and its conversions.

#include "tests/wun/WunTestSupport.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace KORU::TEST::PEAKS
{
namespace
{

using namespace KORU::QOR;

// Never compare against this with ==, since NaN differs even from itself; the checks below use
// std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Goes through the setters so that the presence flags for mass and intensity are set along with
// the values. Other fields keep their defaults, and several tests rely on goodness or area being
// absent.
tagWispFinderResult Peak(double mass, double intensity)
{
    tagWispFinderResult r;
    r.SetMass(mass);
    r.SetAbsIntensity(intensity);
    return r;
}

// Reads the masses in stored order without looking at their presence flags. The tests give records
// distinct masses, so this list shows both which records are left and how they are ordered.
std::vector<double> Masses(const CWispResult& result)
{
    std::vector<double> masses;
    for (const tagWispFinderResult& r : result.GetWispPeaks())
    {
        masses.push_back(r.m_dMass);
    }
    return masses;
}

TEST(WispResult, NewResultIsEmptyUnsortedWithKeyEightAndNoPatterns)
{
    CWispResult result;
    EXPECT_EQ(result.GetType(), 2u);
    EXPECT_EQ(result.GetNumPeaks(), 0u);
    EXPECT_EQ(result.GetSortKey(), 8u);
    EXPECT_FALSE(result.IsSorted());
    // Starts with two elements so that a failed copy can be seen to leave the caller's vector
    // alone; a cleared one would have size 0.
    std::vector<tagWispPatternRecord> out(2);
    EXPECT_FALSE(result.CopyPatternRecords(out));
    EXPECT_EQ(out.size(), 2u);
    EXPECT_FALSE(result.GetCalibrationTransformator());
    // An empty result sorts to true and keeps its key.
    EXPECT_TRUE(result.SortByKey(3));
    EXPECT_EQ(result.GetSortKey(), 8u);
}

TEST(WispResult, SortsByWispAreaAndBreaksGoodnessTiesByIt)
{
    CWispResult result;
    const double areas[] = {5.0, 9.0, 1.0};
    for (int i = 0; i < 3; ++i)
    {
        // Masses 100, 101 and 102 carry WISP areas 5, 9 and 1, so the order of the masses reveals
        // the order of the areas.
        tagWispFinderResult r = Peak(100.0 + i, 1.0);
        r.m_dWispArea = areas[i];
        r.m_bHasWispArea = true;
        // Equal goodness everywhere leaves key 8 nothing but the tie-break to order by.
        r.SetGoodness(0.5);
        r.SetArea(100.0 - areas[i]); // the plain area must not be the key
        result.AppendWispPeak(r);
    }
    ASSERT_TRUE(result.SortByKey(2));
    // Key 2 sorts downwards: areas 9, 5, 1 belong to masses 101, 100, 102. The plain areas 95, 91,
    // 99 would give 102, 100, 101.
    EXPECT_EQ(Masses(result), (std::vector<double>{101.0, 100.0, 102.0}));
    EXPECT_TRUE(result.IsSorted());
    // This step also reverses the records before key 8 runs. Key 8 expects the same order as key
    // 2, so directly after key 2 it would pass without moving anything.
    ASSERT_TRUE(result.SortByKey(9));
    EXPECT_EQ(Masses(result), (std::vector<double>{102.0, 100.0, 101.0}));
    ASSERT_TRUE(result.SortByKey(8));
    EXPECT_EQ(Masses(result), (std::vector<double>{101.0, 100.0, 102.0}));
}

TEST(WispResult, UnusableKeysAreStoredAndReportedFalse)
{
    CWispResult result;
    result.AppendWispPeak(Peak(300.0, 1.0));
    result.AppendWispPeak(Peak(100.0, 2.0));
    // A successful sort comes first so that the sorted flag is true when key 12 is refused. The
    // refusal stores 12 yet leaves the flag, so a true flag does not prove that the records follow
    // the stored key.
    ASSERT_TRUE(result.SortByKey(1));
    EXPECT_FALSE(result.SortByKey(12));
    EXPECT_EQ(result.GetSortKey(), 12u);
    EXPECT_TRUE(result.IsSorted());
    // Key 10 needs the WISP index, which the first record lacks.
    EXPECT_FALSE(result.SortAndTruncate(10, 1));
    // The limit was 1, but a failed sort must not truncate, so both records remain.
    EXPECT_EQ(result.GetNumPeaks(), 2u);
}

// A plain greater-than makes NaN equivalent to every number, which breaks the strict weak ordering
// that standard sorts require. The data mixes NaN, unset flags and many ties to exercise this.
TEST(WispResult, SortingWithUnsetAndNaNKeysEndsAndPutsThemLast)
{
    // The seed fixes the generator, but the standard does not fix the distribution's exact output.
    // The checks therefore test properties of the order and no particular sequence.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(0.0, 100.0);
    CWispResult result;
    for (int i = 0; i < 2000; ++i)
    {
        tagWispFinderResult r = Peak(static_cast<double>(i), 1.0);
        // Rounding down to whole numbers, such as 57.3 to 5, leaves about ten distinct values
        // among 2000 records, so the tie-break is used heavily.
        r.SetGoodness(i % 7 == 0 ? kNaN : std::floor(value(random) / 10.0));
        // Must follow SetGoodness, to override the flag for every eleventh record. Record 0 keeps
        // its flag, because a key missing from the first record can make the sort refuse; its
        // goodness is still NaN.
        r.m_bHasGoodness = i % 11 != 0 || i == 0;
        r.m_dWispArea = i % 5 == 0 ? kNaN : value(random);
        result.AppendWispPeak(r);
    }
    ASSERT_TRUE(result.SortByKey(8));
    const auto& peaks = result.GetWispPeaks();
    size_t keyed = 0;
    // Counts the leading block of usable keys; the next loop then proves that no usable key comes
    // after it.
    while (keyed < peaks.size() && peaks[keyed].m_bHasGoodness && !std::isnan(peaks[keyed].m_dGoodness))
    {
        ++keyed;
    }
    for (size_t i = keyed; i < peaks.size(); ++i)
    {
        EXPECT_TRUE(!peaks[i].m_bHasGoodness || std::isnan(peaks[i].m_dGoodness));
    }
    for (size_t i = 1; i < keyed; ++i)
    {
        ASSERT_GE(peaks[i - 1].m_dGoodness, peaks[i].m_dGoodness);
        // Within a tie, a numeric area may not follow a NaN one. If the later area is NaN, any
        // predecessor is acceptable and nothing is compared.
        if (peaks[i - 1].m_dGoodness == peaks[i].m_dGoodness && !std::isnan(peaks[i].m_dWispArea))
        {
            ASSERT_FALSE(std::isnan(peaks[i - 1].m_dWispArea));
            ASSERT_GE(peaks[i - 1].m_dWispArea, peaks[i].m_dWispArea);
        }
    }
    // Truncation keeps the strongest.
    ASSERT_TRUE(result.SortAndTruncate(4, 10));
    EXPECT_EQ(result.GetNumPeaks(), 10u);
}

TEST(WispResult, ClearKeepsPatternsTransformatorAndPeakList)
{
    CWispResult result;
    result.AppendWispPeak(Peak(100.0, 1.0));
    result.SetPatternRecords(std::vector<tagWispPatternRecord>(2));
    std::vector<double> data{1.0, 2.0};
    // The null second column reads back as empty, while the first returns the data.
    result.SetIntensityData(&data, nullptr, &data);
    result.AppendPeak(tagPeakFinderResult());
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    const CCalibrator original(KORU::TEST::WUN::ICRConstants());
    result.SetCalibrationTransformator(original);
    ASSERT_TRUE(result.GetCalibrationTransformator());
    EXPECT_EQ(result.GetIntensityData1(), data);
    EXPECT_TRUE(result.GetIntensityData2().empty());

    // Drops the WISP records and the intensity data only. A reused result keeps its old patterns,
    // calibration and plain peak list until they are replaced.
    result.Clear();
    EXPECT_EQ(result.GetNumPeaks(), 0u);
    EXPECT_TRUE(result.GetIntensityData1().empty());
    EXPECT_EQ(result.GetPatternRecords().size(), 2u);
    EXPECT_TRUE(result.GetCalibrationTransformator());
    EXPECT_EQ(result.GetPeaks().size(), 1u);

    CCalibrator back(5u);
    EXPECT_TRUE(result.GetCalibrator(back));
    EXPECT_TRUE(back == original);
    EXPECT_FALSE(CWispResult().GetCalibrator(back));
    EXPECT_EQ(back.GetCalibrationMode(), 5u);
}

TEST(WispResult, FillBorderIntensitiesWorksOnThePeakListOnly)
{
    CWispResult result;
    tagWispFinderResult r = Peak(100.0, 1.0);
    // Both border indexes lie inside the three values of y, so the flag stays unset because WISP
    // records are not visited, not because the indexes are out of range.
    r.SetLeftIndex(1.0);
    r.SetRightIndex(2.0);
    result.AppendWispPeak(r);
    const std::vector<double> y{10.0, 20.0, 30.0};
    result.FillBorderIntensities(&y);
    EXPECT_FALSE(result.GetWispPeaks()[0].m_bHasLeftY);
}

TEST(WispResult, RemovePeaksWithinPatternsExample)
{
    CWispResult result;
    tagWispFinderResult withPattern = Peak(500.0, 1000.0);
    withPattern.m_vPatternMasses = {500.0, 501.0, 502.0};
    withPattern.m_vPatternIntensities = {1000.0, 600.0, 200.0};
    result.AppendWispPeak(withPattern);
    // Lies between pattern masses 501 and 502 without being near either, and goes; 503.0 lies
    // beyond the last one and stays.
    result.AppendWispPeak(Peak(501.3, 50.0));
    result.AppendWispPeak(Peak(503.0, 50.0));
    // Near a pattern peak and below 5 f times its intensity.
    result.AppendWispPeak(Peak(501.05, 250.0));
    // Its intensity is below 0.5 * 1000, but it is 0.9 away from the pattern's first mass and
    // outside the pattern, so it stays.
    result.AppendWispPeak(Peak(499.1, 150.0));
    // With f = 0.1 the limit at mass 501 is 5 * 0.1 * 600 = 300, so the 250 at 501.05 goes. Two of
    // five records are removed although the call returns 1: the result is not a removal count.
    EXPECT_EQ(result.RemovePeaksWithinPatterns(0.1), 1u);
    EXPECT_EQ(Masses(result), (std::vector<double>{500.0, 503.0, 499.1}));

    // A record without mass anywhere stops it before anything goes.
    CWispResult lacking;
    lacking.AppendWispPeak(withPattern);
    lacking.AppendWispPeak(Peak(501.3, 50.0));
    tagWispFinderResult noMass;
    noMass.SetAbsIntensity(1.0);
    // The record without mass comes last, so a check made during removal would already have
    // dropped 501.3. Three remaining records show that the check runs first.
    lacking.AppendWispPeak(noMass);
    lacking.RemovePeaksWithinPatterns(0.1);
    EXPECT_EQ(lacking.GetNumPeaks(), 3u);
}

TEST(WispResult, SetWispPeaksAndResetClearTheSortedState)
{
    CWispResult result;
    result.AppendWispPeak(Peak(2.0, 1.0));
    result.AppendWispPeak(Peak(1.0, 1.0));
    ASSERT_TRUE(result.SortByKey(1));
    // Appending clears the sorted flag but keeps key 1, whereas SetWispPeaks below puts the key
    // back to 8.
    result.AppendWispPeak(Peak(0.5, 1.0));
    EXPECT_FALSE(result.IsSorted());
    EXPECT_EQ(result.GetSortKey(), 1u);
    result.SetWispPeaks(result.GetWispPeakList());
    EXPECT_EQ(result.GetSortKey(), 8u);
    // Resets the fields of each record but keeps the records, so the count stays 3.
    result.ResetAllWispPeaks();
    EXPECT_EQ(result.GetNumPeaks(), 3u);
    EXPECT_FALSE(result.GetWispPeaks()[0].m_bHasMass);
}

TEST(WispResult, PerPeakAndColumnOperationsAndRemovePeaksWorkOnTheWispRecords)
{
    CWispResult result;
    result.AppendWispPeak(Peak(100.0, 1.0));
    result.AppendWispPeak(Peak(200.0, 2.0));
    result.AppendWispPeak(Peak(300.0, 3.0));
    EXPECT_EQ(result.GetMass(1), 200.0);
    // Index 3 is one past the end and gives NaN, as does a field that was never set.
    EXPECT_TRUE(std::isnan(result.GetMass(3)));
    EXPECT_TRUE(std::isnan(result.GetArea(0)));
    result.SetGoodnesses({0.1, 0.2, 0.3});
    std::vector<double> goodness;
    result.GetGoodnesses(goodness);
    EXPECT_TRUE(goodness.empty()); // the first record lacks it: the flags stay
    // The getter goes by the first record's flag alone: once it is set, all three values come
    // back, though the other two flags are still unset.
    result.GetWispPeaks()[0].SetGoodness(0.1);
    result.GetGoodnesses(goodness);
    EXPECT_EQ(goodness, (std::vector<double>{0.1, 0.2, 0.3}));
    std::vector<uint32_t> gone{1};
    EXPECT_EQ(result.RemovePeaks(gone), 1u);
    EXPECT_EQ(Masses(result), (std::vector<double>{100.0, 300.0}));
    EXPECT_TRUE(result.GetPeaks().empty());
}

TEST(WispResult, CopiesAndComparisons)
{
    CWispResult result;
    result.AppendWispPeak(Peak(100.0, 1.0));
    tagWispPatternRecord pattern;
    pattern.SetFittedValue(99.0);
    result.SetPatternRecords({pattern});
    std::vector<double> data{1.0, 2.0};
    result.SetIntensityData(&data, nullptr, nullptr);
    CWispResult copy(result);
    EXPECT_TRUE(copy.IsEqual(result, 1e-9, 1e-9, 1e-9, 1e-9, 1e-9, 1e-9, 1e-9, 1e-9, 1e-9));
    std::vector<tagWispPatternRecord> patterns;
    EXPECT_TRUE(copy.CopyPatternRecords(patterns));

    CWispResult other;
    other = result;
    std::vector<double> changed{1.0, 2.5};
    other.SetIntensityData(&changed, nullptr, nullptr);
    // The third tolerance governs the intensity data: 2.0 against 2.5 exceeds 0.1. A negative
    // tolerance switches its comparison off, so the next call finds the results equal.
    EXPECT_FALSE(result.IsEqual(other, -1, -1, 0.1, -1, -1, -1, -1, -1, -1));
    EXPECT_TRUE(result.IsEqual(other, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    // Restores the data so that only the pattern differs; the first tolerance then catches 99.0
    // against 99.5.
    other.SetIntensityData(&data, nullptr, nullptr);
    other.GetPatternRecords()[0].SetFittedValue(99.5);
    EXPECT_FALSE(result.IsEqual(other, 0.1, -1, -1, -1, -1, -1, -1, -1, -1));
    other = result;
    other.SetSorted(true);
    // The sorted flag is compared even with every tolerance switched off.
    EXPECT_FALSE(result.IsEqual(other, -1, -1, -1, -1, -1, -1, -1, -1, -1));
}

TEST(WispResult, ConvertsIntoPlainRecordsAndColumns)
{
    CWispResult result;
    tagWispFinderResult r = Peak(100.0, 5.0);
    r.m_nWispIndex = 17;
    r.m_dWispArea = 40.0;
    r.SetArea(3.0);
    result.AppendWispPeak(r);
    result.AppendWispPeak(tagWispFinderResult());
    ASSERT_TRUE(result.SortByKey(5));

    // The peak list takes the WISP index and area, with all seven flags.
    const CPeakFinderResult list(result);
    ASSERT_EQ(list.GetNumPeaks(), 2u);
    EXPECT_FALSE(list.IsSorted());
    EXPECT_EQ(list.GetPeaks()[0].m_nIndex, 17u);
    EXPECT_EQ(list.GetPeaks()[0].m_dArea, 40.0);
    // The source record was default-built, so its flags are set by the conversion and do not mean
    // that the values were measured.
    EXPECT_TRUE(list.GetPeaks()[1].m_bHasGoodness);

    // The columns take the peak-record part, and the sorted state.
    const CSumPeakFinderResult sum(result);
    EXPECT_TRUE(sum.IsSorted());
    EXPECT_EQ(sum.GetSortKey(), 5u);
    std::vector<double> areas;
    sum.GetAreas(areas);
    // The unset area comes through as its default of -1.0, so callers cannot take every entry for
    // a real area.
    EXPECT_EQ(areas, (std::vector<double>{3.0, -1.0}));
    // The WISP index 17 does not fill this column; SetIndex was never called on either record.
    EXPECT_FALSE(sum.HoldsColumn(SumColumn::Index));
}

} // namespace
} // namespace KORU::TEST::PEAKS
