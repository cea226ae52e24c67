// The clean-up of the accepted records: related records by listed mass
// differences (pairwise or by groups), the goodness, neighbour and
// threshold filters and the mass corrections.
#include "tests/toolbox/annotation/wisp/WispDetectionTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KORU::QOR;
using KORU::TEST::Record;
using KORU::TEST::SDetectionBench;

namespace
{

// The defaults pass the signal to noise threshold of 2.0, so a test varies just the value it is
// about. The line count needs its flag set as well to be marked as present.
tagWispFinderResult Rated(double mass, double goodness, double s2n = 10.0, double absi = 100.0, int32_t lines = 3)
{
    tagWispFinderResult r = Record(mass, absi, s2n);
    r.SetGoodness(goodness);
    r.m_nExtra4 = lines;
    r.m_bHasExtra4 = true;
    return r;
}

std::vector<double> Masses(const CWispResult& result)
{
    std::vector<double> out;
    for (const tagWispFinderResult& r : result.GetWispPeaks())
    {
        out.push_back(r.m_dMass);
    }
    return out;
}

// Also checks that each record has been judged at all, so an unset flag cannot pass for
// "unrelated". EXPECT does not stop the loop, and the vector comes back complete even after a
// failure.
std::vector<bool> RelatedFlags(const CWispResult& result)
{
    std::vector<bool> out;
    for (const tagWispFinderResult& r : result.GetWispPeaks())
    {
        EXPECT_TRUE(r.m_bHasFlagExtra2);
        out.push_back(r.m_bFlagExtra2);
    }
    return out;
}

} // namespace

TEST(WispRelatedFlags, TheWeakerOfTwoRecordsOneDifferenceApartIsRelated)
{
    SDetectionBench b;
    b.context.m_Parameter.SetMassDifferenceList({18.0});
    b.context.m_Result.AddWispPeak(Rated(500.0, 10.0, 20.0));
    b.context.m_Result.AddWispPeak(Rated(518.011, 10.0, 5.0));
    b.context.m_Result.AddWispPeak(Rated(600.0, 10.0, 1.0));
    // The first two are 18.011 apart, close enough to 18.0. Goodness and intensity are equal, so
    // the signal to noise of 5 against 20 makes the second one the weaker. The third has no
    // partner and is marked as not related.
    b.Stage().FlagRelatedPeaks(b.context);
    EXPECT_EQ(RelatedFlags(b.context.m_Result), (std::vector<bool>{false, true, false}));

    // Without a list nothing is touched.
    SDetectionBench none;
    // The same kind of pair, exactly 18.0 apart, so the empty list is the reason that no flag is
    // set.
    none.context.m_Result.AddWispPeak(Rated(500.0, 10.0, 20.0));
    none.context.m_Result.AddWispPeak(Rated(518.0, 10.0, 5.0));
    none.Stage().FlagRelatedPeaks(none.context);
    for (const tagWispFinderResult& r : none.context.m_Result.GetWispPeaks())
    {
        EXPECT_FALSE(r.m_bHasFlagExtra2);
        EXPECT_FALSE(r.m_bFlagExtra2);
    }
}

TEST(WispRelatedFlags, GroupsNeedAPartnerBesidesTheirBase)
{
    struct Case
    {
        const char* name;
        std::vector<double> masses;
        std::vector<double> s2n;
        std::vector<bool> related;
    };
    // Differences {2.0, 5.0}, Option6 unset: n = 1 partner.
    const Case cases[] = {
        {"lone records stay unrelated", {500.0, 700.0, 900.0}, {10.0, 10.0, 10.0}, {false, false, false}},
        {"a partner at 2.0 relates both", {500.0, 502.0, 900.0}, {10.0, 10.0, 10.0}, {true, true, false}},
        {"a partner below the threshold does not count", {500.0, 502.0, 900.0}, {10.0, 1.0, 10.0},
         {false, false, false}},
    };
    for (const Case& c : cases)
    {
        SDetectionBench b;
        const std::vector<double> differences = {2.0, 5.0};
        b.context.m_Parameter.SetMassDifferenceList(differences);
        // The pairwise tests leave this option unset. With it the flags come from the groups,
        // where both partners are related and not just the weaker one.
        b.context.m_Parameter.SetOption5(true);
        for (size_t i = 0; i < c.masses.size(); ++i)
        {
            b.context.m_Result.AddWispPeak(Rated(c.masses[i], 10.0, c.s2n[i]));
        }
        std::vector<std::vector<int32_t>> groups;
        // Called directly to look at the shape of the groups. The result goes to a local vector
        // and is not what the flags below are taken from.
        b.Stage().GroupRelatedPeaks(b.context.m_Result, differences, 1, 0.2, groups);
        for (const std::vector<int32_t>& g : groups)
        {
            // One position for the record itself and one for each of the two differences. A
            // missing partner keeps its place, so a position always tells which difference it
            // stands for.
            ASSERT_EQ(g.size(), 3u);
        }
        // The stage's own groups, as the detection run builds them.
        b.Stage().RegroupRelatedPeaks(b.context);
        // Regrouping has to come before this call, since the flags are derived from the groups the
        // stage holds at that moment.
        b.Stage().FlagRelatedPeaks(b.context);
        EXPECT_EQ(RelatedFlags(b.context.m_Result), c.related) << c.name;
    }
}

TEST(WispRelatedFlags, GroupsNamingRemovedRecordsSkipThem)
{
    SDetectionBench b;
    const std::vector<double> differences = {2.0};
    b.context.m_Parameter.SetMassDifferenceList(differences);
    b.context.m_Parameter.SetOption5(true);
    for (const double m : {500.0, 502.0, 504.0})
    {
        b.context.m_Result.AddWispPeak(Rated(m, 10.0, 10.0));
    }
    b.Stage().RegroupRelatedPeaks(b.context);
    // Without any group the check below would hold for the wrong reason.
    ASSERT_FALSE(b.Stage().GetRelatedGroups().empty());
    // Shrinks the list behind the stage's back. The groups name records by index, so entries for
    // the two removed ones now point past the end and have to be passed over instead of read.
    b.context.m_Result.GetWispPeaks().resize(1);
    b.Stage().FlagRelatedGroups(b.context);
    // The record left has no partner any more among the usable entries.
    EXPECT_EQ(RelatedFlags(b.context.m_Result), (std::vector<bool>{false}));
}

TEST(WispResultFilters, RelatedRecordsSurviveTheGoodnessFilter)
{
    SDetectionBench b;
    b.context.m_Result.AddWispPeak(Rated(500.0, 0.001));
    tagWispFinderResult related = Rated(518.0, 0.001, 1.5);
    // Set by hand in place of a flagging run. This is the one point that matters to the goodness
    // filter in which the record differs from the one at 500.0.
    related.m_bFlagExtra2 = true;
    related.m_bHasFlagExtra2 = true;
    b.context.m_Result.AddWispPeak(related);
    b.context.m_Result.AddWispPeak(Rated(600.0, 0.01));
    // The limit itself is kept: 600.0 has exactly 0.01 and stays, while 500.0 with 0.001 goes. The
    // related record has the same 0.001 and stays because of its flag.
    b.Stage().FilterByGoodness(b.context, 0.01);
    EXPECT_EQ(Masses(b.context.m_Result), (std::vector<double>{518.0, 600.0}));
    // Judged against Option4 (default 2.0) afterwards: 1.5 fails it.
    b.Stage().FilterByThresholds(b.context);
    EXPECT_EQ(Masses(b.context.m_Result), (std::vector<double>{600.0}));
}

// Each case sets a record of goodness 1 beside a better one at a varying distance. The reach is
// not symmetric: it goes further when the better record lies below than when it lies above.
TEST(WispResultFilters, NeighbourFilterDropsWeakRecordsBesideMuchBetterOnes)
{
    struct Case
    {
        const char* name;
        std::vector<double> masses;
        std::vector<double> goodness;
        std::vector<int32_t> lines;
        std::vector<double> kept;
    };
    // In the first case the better record is 2.5 below and reaches the weak one, in the second it
    // is 4.0 below and does not. With 0 lines a ratio of 34 still acts at a distance of 1.4.
    // Above, 0.4 is within reach and 0.6 is not.
    const Case cases[] = {
        {"within the envelope below", {997.5, 1000.0}, {150.0, 1.0}, {3, 3}, {997.5}},
        {"beyond the envelope below", {996.0, 1000.0}, {150.0, 1.0}, {3, 3}, {996.0, 1000.0}},
        {"33 times within 1.5 below", {998.6, 1000.0}, {34.0, 1.0}, {0, 0}, {998.6}},
        {"33 times within 0.5 above", {1000.0, 1000.4}, {1.0, 34.0}, {3, 3}, {1000.4}},
        {"0.6 above is out of reach", {1000.0, 1000.6}, {1.0, 34.0}, {3, 3}, {1000.0, 1000.6}},
    };
    for (const Case& c : cases)
    {
        SDetectionBench b;
        for (size_t i = 0; i < c.masses.size(); ++i)
        {
            // Signal to noise and intensity are the same for both records, which leaves mass,
            // goodness and line count to decide.
            b.context.m_Result.AddWispPeak(Rated(c.masses[i], c.goodness[i], 10.0, 100.0, c.lines[i]));
        }
        b.Stage().FilterNeighbours(b.context);
        EXPECT_EQ(Masses(b.context.m_Result), c.kept) << c.name;
    }
}

// Checks values exactly on the limits. Intensities equal to the minimum or maximum are kept,
// whereas a signal to noise equal to its threshold is dropped.
TEST(WispResultFilters, IntensityThresholdsAreStrict)
{
    SDetectionBench b;
    // Minimum intensity 50, maximum 200, signal to noise 2.
    b.Stage().SetUp(b.context, &b.detect, 100, 0.0, 2.0, 50.0, 200.0, 0, 99);
    for (const double absi : {49.9, 50.0, 200.0, 200.1})
    {
        // The mass carries the intensity, so the masses that remain name the survivors: 550 stands
        // for 50.0 and 700 for 200.0, while 549.9 and 700.1 are gone.
        b.context.m_Result.AddWispPeak(Rated(500.0 + absi, 10.0, 10.0, absi));
    }
    // Its intensity of 100 is well inside the limits, so the signal to noise of exactly 2.0 is
    // what removes it.
    b.context.m_Result.AddWispPeak(Rated(900.0, 10.0, 2.0, 100.0));
    b.Stage().FilterByThresholds(b.context);
    EXPECT_EQ(Masses(b.context.m_Result), (std::vector<double>{550.0, 700.0}));
}

TEST(WispResultFilters, MassCorrectionsMoveTheThreeMasses)
{
    SDetectionBench b;
    tagWispFinderResult corrected = Rated(500.0, 10.0);
    corrected.m_dMIsoMass = 499.0;
    corrected.m_dMassExtra2 = 500.1;
    corrected.m_dWidthExtra5 = 0.25;
    corrected.m_bHasWidthExtra5 = true;
    tagWispFinderResult plain = corrected;
    // The value 0.25 is still in the record. That its masses stay put shows that the flag decides,
    // not the number.
    plain.m_bHasWidthExtra5 = false;
    b.context.m_Result.AddWispPeak(corrected);
    b.context.m_Result.AddWispPeak(plain);
    uint32_t status = 0;
    b.Stage().ApplyMassCorrections(b.context, status);
    EXPECT_EQ(status, 1u);
    const auto& r = b.context.m_Result.GetWispPeaks();
    // The records are read in the order they were added, although the first is now the heavier
    // one: the correction is not expected to sort them again.
    EXPECT_DOUBLE_EQ(r[0].m_dMass, 500.25);
    EXPECT_DOUBLE_EQ(r[0].m_dMIsoMass, 499.25);
    EXPECT_DOUBLE_EQ(r[0].m_dMassExtra2, 500.35);
    EXPECT_EQ(r[1].m_dMass, 500.0);
    EXPECT_EQ(r[1].m_dMIsoMass, 499.0);
    EXPECT_EQ(r[1].m_dMassExtra2, 500.1);
}
