// The candidate choice, discarding, acceptance and subtraction of the
// detection stage on hand-made peak lists over a linear axis (mass = 1000 +
// 0.1 index, 100 points, noise 1, signal-to-noise threshold 2).
#include "tests/toolbox/annotation/wisp/WispDetectionTestSupport.h"
#include "toolbox/annotation/wisp/WispPeakLookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::PeakPoint;
using KORU::TEST::Record;
using KORU::TEST::SDetectionBench;

// The search reports its end through status 411 and leaves the outputs alone, so a caller must
// test the status before reading the index.
TEST(WispNextCandidate, AnEmptyListEndsAtOnce)
{
    SDetectionBench b;
    b.SetPoints({});
    // A list index can never be -7, so finding it unchanged shows that the call did not write the
    // output.
    int32_t k = -7;
    uint32_t click = 0;
    double value = 0.0;
    EXPECT_EQ(b.Next(k, click, value), 411u);
    EXPECT_EQ(k, -7);
}

TEST(WispNextCandidate, HandsOutTheStrongestPointAndClearsItInTheCopyOnly)
{
    SDetectionBench b;
    b.SetPoints(
        {PeakPoint(10.0, 1001.0, 50.0), PeakPoint(40.2, 1004.02, 80.0), PeakPoint(70.0, 1007.0, 60.0)});
    // This differs from both the point's 80 and its neighbours in the buffer, so the returned 77
    // can only have been read from the work copy at index 40, which is position 40.2 cut to a
    // whole index.
    b.Ws().m_vBuffer1[40] = 77.0;
    int32_t k = -1;
    uint32_t click = 0;
    double value = 0.0;
    ASSERT_EQ(b.Next(k, click, value), 1u);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(click, 40u);
    EXPECT_EQ(value, 77.0);
    EXPECT_EQ(b.Ws().m_PeakListCopy[1].intensity, 0.0);
    // The choice must not wear down the work list: the cleared entry in the copy does not carry
    // over to the next call, and the same point can be handed out again until it is discarded,
    // subtracted or deactivated.
    EXPECT_EQ(b.Ws().m_WorkPeakList[1].intensity, 80.0);
}

TEST(WispNextCandidate, TheFifthChoiceInARowDeactivatesThePoint)
{
    // The masses 1001 to 1007 all lie inside the range of 1000 to 1009, so setting a range must
    // not change the outcome.
    for (const bool range : {false, true})
    {
        SDetectionBench b;
        if (range)
        {
            b.context.m_Parameter.SetMassRangeLow(1000.0);
            b.context.m_Parameter.SetMassRangeHigh(1009.0);
        }
        b.SetPoints(
            {PeakPoint(10.0, 1001.0, 50.0), PeakPoint(40.0, 1004.0, 80.0), PeakPoint(70.0, 1007.0, 60.0)});
        int32_t k = -1;
        uint32_t click = 0;
        double value = 0.0;
        // Nothing is discarded or subtracted between the calls, so the strongest point keeps
        // coming back. Four repeats are allowed; a caller that never disposes of its candidate
        // would otherwise loop on it.
        for (int choice = 1; choice <= 4; ++choice)
        {
            ASSERT_EQ(b.Next(k, click, value), 1u);
            EXPECT_EQ(k, 1) << choice;
        }
        ASSERT_EQ(b.Next(k, click, value), 1u);
        // The fifth call does not fail: it passes over point 1 within the same call and returns
        // the next strongest, 60 at index 2.
        EXPECT_EQ(k, 2) << range;
        EXPECT_EQ(b.Ws().m_WorkPeakList[1].usable, 0);
        // Deactivation works through the usable flag alone; the intensity stays, unlike for points
        // that fail the noise or window test, which are set to 0.
        EXPECT_EQ(b.Ws().m_WorkPeakList[1].intensity, 80.0);
        // Never chosen again while the other two take their turns.
        for (int choice = 0; choice < 6; ++choice)
        {
            ASSERT_EQ(b.Next(k, click, value), 1u);
            EXPECT_NE(k, 1);
        }
    }
}

TEST(WispNextCandidate, NoiseAndMinimumEndOrSkipPoints)
{
    int32_t k = -1;
    uint32_t click = 0;
    double value = 0.0;
    {
        // The strongest point at or below half the minimum: the search ends.
        SDetectionBench b;
        // Half the minimum of 200 is 100, exactly the point's intensity, so this case pins down
        // that equality already ends the search.
        b.Stage().SetUp(b.context, &b.detect, 100, 0.0, 2.0, 200.0, 1e9, 0, 99);
        b.SetPoints({PeakPoint(40.0, 1004.0, 100.0)});
        EXPECT_EQ(b.Next(k, click, value), 411u);
    }
    {
        // At or below a tenth of noise x max(0.5 ThreshSN, 1.5): ends too.
        SDetectionBench b;
        // With ThreshSN 2 the factor is max(1.0, 1.5) = 1.5, so the limit is 100 x 1.5 / 10 = 15,
        // again equal to the point's intensity.
        b.noise.assign(100, 100.0);
        b.SetPoints({PeakPoint(40.0, 1004.0, 15.0)});
        EXPECT_EQ(b.Next(k, click, value), 411u);
    }
    {
        // A work copy at the noise threshold: the point goes to 0, the next
        // one is taken.
        SDetectionBench b;
        // The noise threshold is 1 x 1.5 = 1.5 here. The listed intensity of 80 wins the choice
        // first, and only then does the value in the work copy rule the point out.
        b.Ws().m_vBuffer1[40] = 1.5;
        b.SetPoints({PeakPoint(20.0, 1002.0, 50.0), PeakPoint(40.0, 1004.0, 80.0)});
        ASSERT_EQ(b.Next(k, click, value), 1u);
        EXPECT_EQ(k, 0);
        // The zero goes into the work list and not just the copy, so later calls do not try the
        // point again.
        EXPECT_EQ(b.Ws().m_WorkPeakList[1].intensity, 0.0);
    }
}

TEST(WispNextCandidate, TheWindowTestNeedsTwoPointsOnEitherSide)
{
    // The unchanged copy sums to 0 around every point, so the window test
    // fails wherever it runs: position 1 (w = 2) and 98 skip it.
    for (const double position : {1.0, 98.0, 5.0})
    {
        // A window of two points around position 1 would start at -1, and around 98 it would end
        // at 100, one past the data. Around 5 it covers 3 to 7, so the test runs there, fails and
        // empties the list's only point, which gives 411.
        SDetectionBench b;
        b.Ws().m_vBuffer2.assign(100, 0.0);
        b.SetPoints({PeakPoint(position, 1000.0 + 0.1 * position, 80.0)});
        int32_t k = -1;
        uint32_t click = 0;
        double value = 0.0;
        const uint32_t status = b.Next(k, click, value);
        if (position == 5.0)
        {
            EXPECT_EQ(status, 411u);
            EXPECT_EQ(b.Ws().m_WorkPeakList[0].intensity, 0.0);
        }
        else
        {
            EXPECT_EQ(status, 1u) << position;
        }
    }
    // Kinds 4 and 10 take three points: position 2 skips the test there.
    SDetectionBench b;
    // With three points the window around position 2 would start at -1, so the test is skipped and
    // the point is handed out despite the zero copy.
    b.context.m_Parameter.SetOption1(4);
    b.Ws().m_vBuffer2.assign(100, 0.0);
    b.SetPoints({PeakPoint(2.0, 1000.2, 80.0)});
    int32_t k = -1;
    uint32_t click = 0;
    double value = 0.0;
    EXPECT_EQ(b.Next(k, click, value), 1u);
}

TEST(WispNextCandidate, APointOffTheDataIsSetToZeroAndPassed)
{
    SDetectionBench b;
    // The three bad points are all stronger than the good one, so the search meets each of them
    // first and must get past them in a single call. NAN fails every ordered comparison, so a
    // range check has to be written so that it catches it too.
    b.SetPoints({PeakPoint(-3.0, 999.7, 500.0), PeakPoint(40.0, 1004.0, 80.0),
                 PeakPoint(150.0, 1015.0, 900.0), PeakPoint(NAN, 1016.0, 700.0)});
    int32_t k = -1;
    uint32_t click = 0;
    double value = 0.0;
    ASSERT_EQ(b.Next(k, click, value), 1u);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(click, 40u);
    EXPECT_EQ(b.Ws().m_WorkPeakList[0].intensity, 0.0);
    EXPECT_EQ(b.Ws().m_WorkPeakList[2].intensity, 0.0);
    EXPECT_EQ(b.Ws().m_WorkPeakList[3].intensity, 0.0);
}

TEST(WispNextCandidate, AStuckPointZeroEndsTheSearch)
{
    // A negative minimum and negative noise let an emptied point 0 pass the
    // end tests; the choice stops instead of turning for ever.
    SDetectionBench b;
    // Half of this minimum is -5 and the noise limit is -1 x 1.5 / 10 = -0.15. An intensity of 0
    // lies above both, so neither end test can stop the search.
    b.Stage().SetUp(b.context, &b.detect, 100, 0.0, 2.0, -10.0, 1e9, 0, 99);
    b.noise.assign(100, -1.0);
    // At -50 the work copy is below the noise threshold of -1.5, so point 0 is set to 0. It is
    // still stronger than the other point's -5 and would be picked again without end.
    b.Ws().m_vBuffer1.assign(100, -50.0);
    b.SetPoints({PeakPoint(40.0, 1004.0, 0.0), PeakPoint(60.0, 1006.0, -5.0)});
    int32_t k = -1;
    uint32_t click = 0;
    double value = 0.0;
    EXPECT_EQ(b.Next(k, click, value), 411u);
}

TEST(WispDiscardCandidate, ClearsTheMassWidthOrTenPointsAndThePointsInside)
{
    struct SCase
    {
        // In mass units, unlike the position, which is an index into the data; at 0.1 per point a
        // width of 0.5 makes 5 points.
        double width;
        double position;
        size_t first;
        // One past the last cleared index. Windows are cut at the data: 0.5 around position 1
        // would span -1 to 3 and keeps 0 to 3, while a position wholly outside leaves an empty
        // range at the nearer end.
        size_t end;
    };
    // A mass width of 0.5 spans 5 points; 0.05 half a point, so ten points.
    const SCase cases[] = {{0.5, 50.0, 48, 53},      {0.05, 50.0, 45, 55},  {NAN, 50.0, 45, 55},
                           {INFINITY, 50.0, 45, 55}, {0.5, 1.0, 0, 4},      {0.05, 97.0, 92, 100},
                           {0.5, -40.0, 0, 0},       {0.5, 500.0, 100, 100}};
    for (const SCase& c : cases)
    {
        SDetectionBench b;
        // The fixed points at 44 and 56 sit one index outside the widest window around 50, so a
        // window that grows by a point or two on either side shows up.
        std::vector<tagWispPeakPoint> points = {PeakPoint(44.0, 1004.4, 10.0),
                                                PeakPoint(c.position, 1000.0 + 0.1 * c.position, 20.0),
                                                PeakPoint(56.0, 1005.6, 30.0)};
        // The middle point's mass runs from 996 to 1050 over the cases, so it may belong before,
        // between or after the fixed ones, and the list has to be in mass order.
        SortPeakPointsByMass(points);
        b.SetPoints(points);
        b.Stage().ClearCandidateRegion(b.Ws().m_WorkPeakList, b.Ws(), b.Ws().m_vBuffer1, c.width, c.position);
        for (size_t i = 0; i < 100; ++i)
        {
            const bool cleared = i >= c.first && i < c.end;
            ASSERT_EQ(b.Ws().m_vBuffer1[i], cleared ? 0.0 : 100.0)
                << c.width << " " << c.position << " " << i;
        }
        // The points whose masses lie between those of both ends.
        for (const tagWispPeakPoint& p : b.Ws().m_WorkPeakList)
        {
            const double index = (p.mass - 1000.0) / 0.1;
            // The tolerance absorbs the rounding from turning masses back into indices. The test
            // on the end keeps an empty window at the front of the data from counting as one that
            // holds index 0.
            const bool inside = index >= static_cast<double>(c.first) - 1e-9 &&
                                index <= static_cast<double>(c.end) + 1e-9 && c.end > 0;
            EXPECT_EQ(p.intensity == 0.0, inside) << c.width << " " << c.position << " " << p.mass;
        }
    }
    // DiscardCandidate clears around the point's own position.
    SDetectionBench b;
    b.SetPoints({PeakPoint(30.0, 1003.0, 10.0)});
    b.Stage().DiscardCandidate(b.Ws().m_WorkPeakList, b.Ws().m_vBuffer1, 0, 0.5, b.Ws());
    EXPECT_EQ(b.Ws().m_vBuffer1[30], 0.0);
    EXPECT_EQ(b.Ws().m_WorkPeakList[0].intensity, 0.0);
    // The list has one point, so index 5 is out of range; the check is simply that the call
    // returns.
    b.Stage().DiscardCandidate(b.Ws().m_WorkPeakList, b.Ws().m_vBuffer1, 5, 0.5, b.Ws());
}

TEST(WispAcceptCandidate, TheThresholdsOfARecord)
{
    struct SCase
    {
        const char* name;
        tagWispFinderResult record;
        bool found;
    };
    const SCase cases[] = {
        {"plain", Record(1004.0, 500.0, 10.0), true},
        {"signal to noise at 0.8 x 2", Record(1004.0, 500.0, 1.6), false},
        {"signal to noise above 0.8 x 2", Record(1004.0, 500.0, 1.61), true},
        {"below the minimum intensity", Record(1004.0, 4.0, 10.0), false},
        {"above the maximum intensity", Record(1004.0, 2e4, 10.0), false},
        {"below the low mass", Record(999.0, 500.0, 10.0), false},
        {"charge 3 above MaxAcceptedCharge 2", Record(1004.0, 500.0, 10.0, 0.1, 3), false},
        {"in an excluded interval", Record(1010.5, 500.0, 10.0), false},
        {"on an interval's border", Record(1011.0, 500.0, 10.0), true},
        {"beyond the trailing odd value", Record(1030.0, 500.0, 10.0), true},
    };
    for (const SCase& c : cases)
    {
        SDetectionBench b;
        // The mass range, charge limit and interval list are set after SetUp and still take
        // effect, so acceptance reads them from the context when it is called.
        b.Stage().SetUp(b.context, &b.detect, 100, 0.0, 2.0, 5.0, 1e4, 0, 99);
        b.context.m_Parameter.SetMassRangeLow(1000.0);
        b.context.m_Parameter.SetMaxAcceptedCharge(2);
        // Values are taken in pairs as open intervals: 1010 to 1011 excludes 1010.5 but not 1011
        // itself. The unpaired 1020 opens no interval, so 1030 passes.
        b.context.m_Parameter.SetPairList({1010.0, 1011.0, 1020.0});
        tagWispFinderResult record = c.record;
        bool found = false;
        b.Stage().AcceptCandidate(b.context, record, found);
        EXPECT_EQ(found, c.found) << c.name;
        // The flag is set on rejected records as well as accepted ones, so it says nothing about
        // the outcome.
        EXPECT_TRUE(record.m_bHasFlagExtra2) << c.name;
    }
}

TEST(WispAcceptCandidate, AnyChargeLimitsOfTwoToTheThirtyFirstAndAboveAcceptEveryCharge)
{
    // Read as signed 32-bit numbers the first two limits would be -2147483648 and -1, and charge 3
    // would exceed both. The limit of 3 shows that a charge equal to it is accepted.
    for (const uint32_t limit : {0x80000000u, 0xFFFFFFFFu, 3u})
    {
        SDetectionBench b;
        b.context.m_Parameter.SetMaxAcceptedCharge(limit);
        tagWispFinderResult record = Record(1004.0, 500.0, 10.0, 0.1, 3);
        bool found = false;
        b.Stage().AcceptCandidate(b.context, record, found);
        EXPECT_TRUE(found) << limit;
    }
}

TEST(WispAcceptCandidate, WidePeaksAreRejectedForKinds3579Only)
{
    for (uint32_t kind = 1; kind <= 10; ++kind)
    {
        SDetectionBench b;
        b.context.m_Parameter.SetOption1(kind);
        b.context.m_Parameter.SetMaxAcceptedCharge(5);
        // The result holds no records, so the spacing rule of kinds 4 and 10 cannot reject this
        // one and only the value 0.9 decides.
        tagWispFinderResult record = Record(1004.0, 500.0, 10.0, 0.9);
        bool found = false;
        b.Stage().AcceptCandidate(b.context, record, found);
        // Kind 6 belongs to the rejecting kinds along with the odd ones from 3 up; kind 1 lets the
        // record through.
        const bool rejected = kind == 3 || kind == 5 || kind == 6 || kind == 7 || kind == 9;
        EXPECT_EQ(found, !rejected) << kind;
    }
}

TEST(WispAcceptCandidate, KindFourKeepsItsNeighboursApart)
{
    struct SCase
    {
        double mass;
        double absi;
        bool found;
    };
    // A record at 1000.0 with intensity 100.
    const SCase cases[] = {{1001.0, 1000.0, false},
                           {1002.0, 40.0, false},
                           {1002.0, 60.0, true},
                           {998.0, 40.0, false},
                           {1003.0, 10.0, true}};
    // Kinds 4 and 10 share the rule; kind 1 is the control, for which every case is accepted.
    for (const uint32_t kind : {4u, 10u, 1u})
    {
        for (const SCase& c : cases)
        {
            SDetectionBench b;
            b.context.m_Parameter.SetOption1(kind);
            b.context.m_Parameter.SetMaxAcceptedCharge(1);
            // The neighbour must be in the result before the call, since the candidate is compared
            // with the records accepted so far. One unit away is refused even at ten times its
            // intensity; two units away, on either side, 40 against 100 fails while 60 passes;
            // three units away even 10 passes.
            b.context.m_Result.AddWispPeak(Record(1000.0, 100.0, 10.0));
            tagWispFinderResult record = Record(c.mass, c.absi, 10.0);
            bool found = false;
            b.Stage().AcceptCandidate(b.context, record, found);
            EXPECT_EQ(found, kind == 1 || c.found) << kind << " " << c.mass << " " << c.absi;
        }
    }
}

TEST(WispSubtractAcceptedPattern, TakesTheProfileOutOfTheWorkCopyAndThePoints)
{
    SDetectionBench b;
    b.SetPoints({PeakPoint(10.0, 1001.0, 90.0), PeakPoint(21.0, 1002.1, 90.0), PeakPoint(22.0, 1002.2, 90.0),
                 PeakPoint(40.0, 1004.0, 90.0)});
    // Lowered from 100 so that the floor is reached here: 50 - 10 - 1.2 x 50 = -20 becomes 0,
    // where 100 would have left 30.
    b.Ws().m_vBuffer1[21] = 50.0;
    // A reference, because the subtraction takes its record from the context and a local copy
    // would never reach it.
    tagWispFinderResult& r = b.context.m_CurrentPeak;
    r = Record(1002.1, 300.0, 10.0);
    // Profile from index 20 (left index 19.6 rounds to 20): base 10.
    r.m_dWispLeftIndex = 19.6;
    r.m_vIntensityExtra1 = {10.0, 60.0, 110.0, 10.0};
    ASSERT_EQ(b.Stage().SubtractAcceptedPattern(b.context), 1u);
    EXPECT_EQ(b.Stage().GetBasePeak(), 300.0);
    EXPECT_EQ(b.detect[19], 0.0);
    // The detected sum receives the profile as it is, base included and without the factor 1.2.
    // Its four values cover indices 20 to 23, so 19 and 24 stay 0.
    EXPECT_EQ(b.detect[20], 10.0);
    EXPECT_EQ(b.detect[22], 110.0);
    EXPECT_EQ(b.detect[24], 0.0);
    // work - base - 1.2 (p - base), not below 0.
    EXPECT_DOUBLE_EQ(b.Ws().m_vBuffer1[20], 90.0);
    EXPECT_DOUBLE_EQ(b.Ws().m_vBuffer1[21], 0.0);
    EXPECT_DOUBLE_EQ(b.Ws().m_vBuffer1[22], 0.0);
    EXPECT_DOUBLE_EQ(b.Ws().m_vBuffer1[23], 90.0);
    // The points under the profile may go below 0.
    EXPECT_DOUBLE_EQ(b.Ws().m_WorkPeakList[1].intensity, 90.0 - 10.0 - 1.2 * 50.0);
    EXPECT_DOUBLE_EQ(b.Ws().m_WorkPeakList[2].intensity, 90.0 - 10.0 - 1.2 * 100.0);
    EXPECT_EQ(b.Ws().m_WorkPeakList[0].intensity, 90.0);
    EXPECT_EQ(b.Ws().m_WorkPeakList[3].intensity, 90.0);
}

TEST(WispSubtractAcceptedPattern, ProfilesOffTheDataOrMissingChangeNoPoint)
{
    struct SCase
    {
        double left;
        std::vector<double> profile;
    };
    // In turn: no profile, a left index that cannot be rounded, one whose two values end before
    // the data, and one far beyond the range of a 32-bit or 64-bit index.
    const SCase cases[] = {{20.0, {}}, {NAN, {1.0, 5.0}}, {-50.0, {1.0, 5.0}}, {1e30, {1.0, 5.0}}};
    for (const SCase& c : cases)
    {
        SDetectionBench b;
        b.SetPoints({PeakPoint(20.0, 1002.0, 90.0)});
        b.context.m_CurrentPeak = Record(1002.0, 300.0, 10.0);
        b.context.m_CurrentPeak.m_dWispLeftIndex = c.left;
        b.context.m_CurrentPeak.m_vIntensityExtra1 = c.profile;
        // An unusable profile is not an error: the status stays 1 and the base peak is still taken
        // from the record's intensity.
        ASSERT_EQ(b.Stage().SubtractAcceptedPattern(b.context), 1u) << c.left;
        EXPECT_EQ(b.Stage().GetBasePeak(), 300.0);
        EXPECT_EQ(b.Ws().m_vBuffer1, std::vector<double>(100, 100.0));
        EXPECT_EQ(b.detect, std::vector<double>(100, 0.0));
        EXPECT_EQ(b.Ws().m_WorkPeakList[0].intensity, 90.0);
    }
    // A profile that reaches past the end touches only the data.
    SDetectionBench b;
    b.context.m_CurrentPeak = Record(1009.9, 300.0, 10.0);
    b.context.m_CurrentPeak.m_dWispLeftIndex = 98.0;
    b.context.m_CurrentPeak.m_vIntensityExtra1 = {0.0, 10.0, 20.0, 30.0};
    ASSERT_EQ(b.Stage().SubtractAcceptedPattern(b.context), 1u);
    // The profile starts at 98, so index 99 gets its second value, 10; the values 20 and 30 would
    // fall on 100 and 101 and are dropped.
    EXPECT_EQ(b.detect[99], 10.0);
}
