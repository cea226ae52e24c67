// Related peaks of the WISP records: the values of the records at the
// listed differences above each record, and the completion of missing
// related records by moved copies.
#include "tests/toolbox/annotation/wisp/WispDetectionTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KORU::QOR;
using KORU::TEST::Record;
using KORU::TEST::SDetectionBench;

namespace
{

// The stage with its groups open to the test.
class CGroupStage : public CWispP_DetectPeaks
{
public:
    using CWispP_DetectPeaks::m_nPoints;
    using CWispP_DetectPeaks::m_RelatedGroups;
};

// Ten points make one mass unit. Mass 1100.0 is at index 1000, and a move by 2.0 shifts an index
// by 20.
TransformatorPtr Axis()
{
    // mass = 1000 + 0.1 index
    return Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(1000.0, 0.1);
}

// Fills the fields a moved copy has to change and several it has to leave alone. Most masses get
// an offset of their own, so a field that was not moved, or was filled from another one, shows up
// in the checks.
tagWispFinderResult Placed(double mass, double absi, double s2n = 10.0)
{
    tagWispFinderResult r = Record(mass, absi, s2n, 0.2);
    // Twice the intensity, so that areas and intensities cannot be mixed up: an intensity of 50
    // goes with an area of 100.
    r.m_dWispArea = 2.0 * absi;
    r.m_dMIsoMass = mass;
    r.m_dMassExtra1 = mass;
    r.m_dMassExtra2 = mass + 0.01;
    r.m_dMassExtra3 = mass + 0.5;
    r.m_dMassExtra4 = mass - 0.5;
    r.m_dMassExtra5 = mass + 2.5;
    // Turns the mass bound into its index, with 0.5 added to round: for mass 1100.0 it is 995 +
    // 0.5, cut to 995. Masses well below 1000.5 must be avoided, as converting a negative value to
    // an unsigned integer is undefined.
    r.m_nExtra2 = static_cast<uint32_t>((mass - 0.5 - 1000.0) * 10.0 + 0.5);
    r.m_nExtra3 = static_cast<uint32_t>((mass + 2.5 - 1000.0) * 10.0 + 0.5);
    r.m_vPatternMasses = {mass, mass + 1.0};
    r.m_vPatternIntensities = {absi, absi / 2.0};
    r.m_vMassExtra1 = {mass - 0.1, mass, mass + 0.1};
    r.m_vIntensityExtra1 = {1.0, 2.0, 1.0};
    r.SetIndex(7);
    return r;
}

// Adds the records in the order given. Several tests pass them unsorted on purpose to see that the
// stage copes with it.
CWispResult ResultOf(const std::vector<tagWispFinderResult>& records)
{
    CWispResult result;
    for (const tagWispFinderResult& r : records)
    {
        result.AddWispPeak(r);
    }
    return result;
}

// Lists the masses in stored order without sorting, so a comparison checks the place of an
// appended record as well as its mass.
std::vector<double> Masses(const CWispResult& result)
{
    std::vector<double> out;
    for (const tagWispFinderResult& r : result.GetWispPeaks())
    {
        out.push_back(r.m_dMass);
    }
    return out;
}

} // namespace

TEST(WispRelatedPeaks, RecordsGetTheValuesOfTheRecordsAboveThem)
{
    CWispP_DetectPeaks stage;
    CWispResult result = ResultOf({Placed(1102.1, 20.0), Placed(1100.0, 50.0)});
    // The distance is 2.1, which matches the difference 2.0 within 0.2. The record itself comes
    // first and then the match, giving {50, 20} and the areas {100, 40}. The upper record has
    // nothing above it and stays without values.
    stage.AnnotateRelatedPeaks(result, {2.0}, false, 0.2);
    const auto& r = result.GetWispPeaks();
    ASSERT_EQ(r[0].m_dMass, 1100.0);
    EXPECT_TRUE(r[0].m_bHasVIntensityExtra2);
    EXPECT_EQ(r[0].m_vIntensityExtra2, (std::vector<double>{50.0, 20.0}));
    EXPECT_EQ(r[0].m_vAreaExtra1, (std::vector<double>{100.0, 40.0}));
    EXPECT_FALSE(r[1].m_bHasVIntensityExtra2);

    // Unsorted differences act sorted; of two matches the heavier counts.
    result = ResultOf({Placed(1100.0, 50.0), Placed(1101.0, 30.0), Placed(1101.9, 25.0), Placed(1102.05, 20.0)});
    // Both 1101.9 and 1102.05 lie within 0.2 of 1102.0. The expected 20.0 belongs to 1102.05, so
    // the greater mass wins although the other record is more intense.
    stage.AnnotateRelatedPeaks(result, {2.0, 1.0}, true, 0.2);
    EXPECT_EQ(result.GetWispPeaks()[0].m_vIntensityExtra2, (std::vector<double>{50.0, 30.0, 20.0}));
}

// The two methods judge the list differently. AnnotateRelatedPeaks gives no values as soon as one
// difference is zero or negative, while AddMissingGroupMembers still works when the first one is
// positive.
TEST(WispRelatedPeaks, ZeroOrNegativeDifferencesDoNothing)
{
    CWispP_DetectPeaks stage;
    // The group completion tests only the first listed difference.
    for (const std::vector<double>& differences : {std::vector<double>{2.0, 0.0}, std::vector<double>{0.0, 2.0},
                                                   std::vector<double>{-1.0, 2.0}, std::vector<double>{}})
    {
        CWispResult result = ResultOf({Placed(1100.0, 50.0), Placed(1102.0, 20.0), Placed(1099.0, 20.0)});
        stage.AnnotateRelatedPeaks(result, differences, false, 0.2);
        for (const tagWispFinderResult& r : result.GetWispPeaks())
        {
            EXPECT_FALSE(r.m_bHasVIntensityExtra2);
        }
        CGroupStage groups;
        // A hand-made group: position 0 names a record by index, and -1 at position 1 marks the
        // member for the first difference as missing.
        groups.m_RelatedGroups = {{0, -1}};
        const size_t before = result.GetWispPeaks().size();
        groups.AddMissingGroupMembers(Axis(), result, differences, 0.2);
        // Just {2.0, 0.0} gains a record. The test for an empty list has to come first, as
        // differences[0] must not be read then.
        EXPECT_EQ(result.GetWispPeaks().size(), differences.empty() || differences[0] <= 0.0 ? before : before + 1);
    }
}

TEST(WispRelatedPeaks, MissingRelatedRecordsAreAppendedAsMovedCopies)
{
    CWispP_DetectPeaks stage;
    const tagWispFinderResult base = Placed(1100.0, 50.0);
    CWispResult result = ResultOf({Placed(1103.0, 10.0), Placed(1101.0, 30.0), base});
    // From 1100 the difference 1.0 is met by 1101, while 2.0 finds nothing and yields the copy at
    // 1102. The 0.0 adds none, and no copy is expected above 1103 either.
    stage.AddMissingRelatedPeaks(Axis(), result, {1.0, 2.0, 0.0}, 0.2);
    ASSERT_EQ(Masses(result), (std::vector<double>{1100.0, 1101.0, 1103.0, 1102.0}));
    // The copy goes to the end, behind 1103, so the list is no longer in mass order and must not
    // be treated as if it were.
    EXPECT_FALSE(result.IsSorted());
    const tagWispFinderResult& copy = result.GetWispPeaks().back();
    // Masses, mass bounds and index bounds move; nothing else.
    EXPECT_DOUBLE_EQ(copy.m_dMIsoMass, 1102.0);
    EXPECT_DOUBLE_EQ(copy.m_dMassExtra1, 1102.0);
    EXPECT_DOUBLE_EQ(copy.m_dMassExtra2, 1102.01);
    EXPECT_DOUBLE_EQ(copy.m_dMassExtra3, 1102.5);
    EXPECT_DOUBLE_EQ(copy.m_dMassExtra4, 1101.5);
    EXPECT_DOUBLE_EQ(copy.m_dMassExtra5, 1104.5);
    // Not moved but worked out again from the new mass: 1102.0 / 0.2 = 5510.
    EXPECT_DOUBLE_EQ(copy.m_dWidthExtra4, 1102.0 / 0.2);
    // These bounds are the indices of the moved mass bounds: 1101.5 gives 1015 and 1104.5 gives
    // 1045.
    EXPECT_NEAR(copy.m_dWispLeftIndex, 1015.0, 1e-6);
    EXPECT_NEAR(copy.m_dWispRightIndex, 1045.0, 1e-6);
    EXPECT_EQ(copy.m_nExtra2, base.m_nExtra2 + 20);
    EXPECT_EQ(copy.m_nExtra3, base.m_nExtra3 + 20);
    EXPECT_EQ(copy.m_vPatternMasses, (std::vector<double>{1102.0, 1103.0}));
    ASSERT_EQ(copy.m_vMassExtra1.size(), 3u);
    EXPECT_DOUBLE_EQ(copy.m_vMassExtra1[0], 1101.9);
    EXPECT_EQ(copy.m_dAbsIntensity, base.m_dAbsIntensity);
    EXPECT_EQ(copy.m_dSignalToNoise, base.m_dSignalToNoise);
    // The copy shares the index 7 with its source, so this index does not tell the two apart.
    EXPECT_EQ(copy.m_nIndex, base.m_nIndex);
    EXPECT_EQ(copy.m_vPatternIntensities, base.m_vPatternIntensities);
    EXPECT_EQ(copy.m_vIntensityExtra1, base.m_vIntensityExtra1);
    EXPECT_EQ(copy.m_nCharge, base.m_nCharge);
}

// Unlike AnnotateRelatedPeaks, this method accepts a negative difference: 1100.0 - 1.0 gives a
// copy at 1099.0, again placed at the end in spite of its lower mass.
TEST(WispRelatedPeaks, NegativeDifferencesCreateRecordsBelow)
{
    CWispP_DetectPeaks stage;
    CWispResult result = ResultOf({Placed(1100.0, 50.0)});
    stage.AddMissingRelatedPeaks(Axis(), result, {-1.0}, 0.2);
    EXPECT_EQ(Masses(result), (std::vector<double>{1100.0, 1099.0}));
}

TEST(WispRelatedPeaks, GroupsCompleteFromTheirStrongestMemberOnce)
{
    // Differences {1.0, 2.0}: the group of 1100 misses 1102, the group of
    // 1101 misses 1102 as well; one copy, of 1100, moved by 2.0.
    SDetectionBench b;
    b.context.m_Parameter.SetMassDifferenceList({1.0, 2.0});
    b.context.m_Parameter.SetOption5(true);
    for (const tagWispFinderResult& r : {Placed(1100.0, 50.0), Placed(1101.0, 40.0), Placed(1103.0, 5.0)})
    {
        b.context.m_Result.AddWispPeak(r);
    }
    // The groups have to be built first, because AddMissingGroupMembers reads them from the stage
    // and they refer to the records as they stand now.
    b.Stage().RegroupRelatedPeaks(b.context);
    ASSERT_EQ(b.Stage().GetRelatedGroups().size(), 2u);
    b.Stage().AddMissingGroupMembers(Axis(), b.context.m_Result, {1.0, 2.0}, 0.2);
    EXPECT_EQ(Masses(b.context.m_Result), (std::vector<double>{1100.0, 1101.0, 1103.0, 1102.0}));
    // The intensity tells which record was copied: 50 is that of 1100, while a copy of 1101 would
    // carry 40.
    EXPECT_EQ(b.context.m_Result.GetWispPeaks().back().m_dAbsIntensity, 50.0);
}

TEST(WispRelatedPeaks, UnusableGroupsAreSkipped)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> group;
        size_t appended;
    };
    // Two differences allow three positions, the base and one for each. A group with four is
    // skipped whole, and one of -1 entries has nothing to copy. In the last case the gap at
    // position 1 is filled with a copy at 1101.
    const Case cases[] = {{"no member", {-1, -1, -1}, 0},
                          {"more positions than differences", {0, -1, -1, -1}, 0},
                          {"unusable negative and beyond the records", {-5, 7, 0}, 0},
                          {"base and one missing", {0, -1, 1}, 1}};
    for (const Case& c : cases)
    {
        CGroupStage stage;
        stage.m_RelatedGroups = {c.group};
        CWispResult result = ResultOf({Placed(1100.0, 50.0), Placed(1102.0, 20.0)});
        stage.AddMissingGroupMembers(Axis(), result, {1.0, 2.0}, 0.2);
        EXPECT_EQ(result.GetWispPeaks().size(), 2 + c.appended) << c.name;
    }
}

TEST(WispRelatedPeaks, IndexBoundsOfACopyStayOnTheData)
{
    // 100 points from mass 1000: bounds moved below 0 or past 99 are cut.
    CGroupStage stage;
    // Set by hand because this test runs no set-up. The last valid index follows from it as 99.
    stage.m_nPoints = 100;
    tagWispFinderResult low = Placed(1000.6, 50.0);
    low.m_nExtra2 = 1;
    low.m_nExtra3 = 98;
    // A move by -1.0 is 10 points down: 98 becomes 88, while 1 would become -9 and is held at 0.
    // The cut matters because the field is unsigned, where a negative index would turn into a huge
    // one.
    const tagWispFinderResult down = stage.ShiftedRecord(*Axis(), low, -1.0);
    EXPECT_EQ(down.m_nExtra2, 0u);
    EXPECT_EQ(down.m_nExtra3, 88u);
    // Upwards 1 becomes 11, and 98 would become 108 and is held at 99.
    const tagWispFinderResult up = stage.ShiftedRecord(*Axis(), low, 1.0);
    EXPECT_EQ(up.m_nExtra2, 11u);
    EXPECT_EQ(up.m_nExtra3, 99u);
}
