// The pattern operations of the WISP peak stage on a hand-made workspace
// over a linear axis (mass = 1000 + 0.1 index, 100 points): placement,
// window means, the annotated-mass test, the data check in both check
// modes and the fit segments.
#include "tests/support/TransformatorDoubles.h"
#include "toolbox/annotation/wisp/WispPatternChecks.h"
#include "toolbox/annotation/wisp/WispPeak.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr uint32_t kPoints = 100;

CWispWorkspace Workspace()
{
    CWispWorkspace ws(nullptr, Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(1000.0, 0.1));
    ws.m_nPoints = kPoints;
    ws.m_vBuffer1.assign(kPoints, 100.0);
    ws.m_vBuffer2.assign(kPoints, 100.0);
    return ws;
}

// A charge-2 pattern at indexes 20 and 30, its reference peak first.
tagWispInputPattern Pattern(std::vector<double> masses = {1002.0, 1003.0},
                            std::vector<double> heights = {1.0, 0.5})
{
    tagWispInputPattern p;
    p.charge = 2;
    p.massesTheory = std::move(masses);
    p.intensities = std::move(heights);
    return p;
}

void Fill(std::vector<double>& b, size_t first, size_t last, double value)
{
    for (size_t i = first; i <= last; ++i)
    {
        b[i] = value;
    }
}

tagWispPeakPoint PeakAt(double mass, double width)
{
    tagWispPeakPoint p;
    p.mass = mass;
    p.width = width;
    p.intensity = 1.0;
    p.usable = 1;
    return p;
}

} // namespace

TEST(WispPatternPlacement, AlignsTheFirstTheoreticalMassAndLeavesAnEqualOneAlone)
{
    const CWispP_WispPeak stage;
    CWispWorkspace ws = Workspace();
    // A first mass that a shift by (m - first) would not give back exactly.
    ws.patterns = {Pattern({1002.1, 1003.3}), Pattern({500.0, 501.0})};
    ws.m_nPatternIndex = 0;
    AlignPatternToMass(stage, ws, 1002.1);
    EXPECT_EQ(ws.patterns[0].massesTheory, (std::vector<double>{1002.1, 1003.3}));
    AlignPatternToMass(stage, ws, 1004.1);
    EXPECT_DOUBLE_EQ(ws.patterns[0].massesTheory[0], 1004.1);
    EXPECT_DOUBLE_EQ(ws.patterns[0].massesTheory[1], 1005.3);
    EXPECT_EQ(ws.patterns[1].massesTheory, (std::vector<double>{500.0, 501.0}));

    ws.m_WorkPeakList = {PeakAt(990.0, 0.1), PeakAt(1001.5, 0.1)};
    ws.patterns[0].m_nPeakIndex = 1;
    AlignPatternToPeak(stage, ws);
    EXPECT_DOUBLE_EQ(ws.patterns[0].massesTheory[0], 1001.5);
    // A peak index off the list, a pattern index off the patterns: no change.
    ws.patterns[0].m_nPeakIndex = 7;
    AlignPatternToPeak(stage, ws);
    EXPECT_DOUBLE_EQ(ws.patterns[0].massesTheory[0], 1001.5);
    ws.m_nPatternIndex = 5;
    AlignPatternToMass(stage, ws, 3.0);
    EXPECT_DOUBLE_EQ(ws.patterns[0].massesTheory[0], 1001.5);
}

TEST(WispPatternPlacement, MeanOverWindowIsCutToTheDataAndZeroWithoutPoints)
{
    const CWispP_WispPeak stage;
    CWispWorkspace ws = Workspace();
    std::vector<double> a(kPoints);
    for (size_t i = 0; i < kPoints; ++i)
    {
        a[i] = static_cast<double>(i + 1);
    }
    EXPECT_DOUBLE_EQ(MeanOverWindow(stage, ws, a, 0, 2), 2.0);   // indexes 0 to 2
    EXPECT_DOUBLE_EQ(MeanOverWindow(stage, ws, a, 50, 2), 51.0); // 48 to 52
    EXPECT_DOUBLE_EQ(MeanOverWindow(stage, ws, a, 99, 2), 99.0); // 97 to 99
    EXPECT_DOUBLE_EQ(MeanOverWindow(stage, ws, a, 10, 0), 11.0);
    EXPECT_EQ(MeanOverWindow(stage, ws, a, 150, 2), 0.0);
    // An array shorter than the workspace's points ends the window.
    EXPECT_DOUBLE_EQ(MeanOverWindow(stage, ws, {1.0, 3.0}, 1, 4), 2.0);
}

TEST(WispPatternPlacement, AMassIsAnnotatedStrictlyInsideARecordsFwhm)
{
    const CWispP_WispPeak stage;
    tagWispFinderResult r;
    r.m_dMass = 1000.0;
    r.m_dFwhm = 0.1;
    EXPECT_TRUE(IsMassAnnotated(stage, {r}, 1000.05));
    EXPECT_TRUE(IsMassAnnotated(stage, {r}, 999.95));
    EXPECT_FALSE(IsMassAnnotated(stage, {r}, 1000.1));
    EXPECT_FALSE(IsMassAnnotated(stage, {}, 1000.0));
}

TEST(WispPatternCheck, PassesAndFailsEachTestInBothModes)
{
    const CWispP_WispPeak stage;
    struct SCase
    {
        std::string name;
        std::function<void(CWispWorkspace&)> change;
        bool mode0;
        bool mode1;
    };
    const std::vector<SCase> cases = {
        {"clean data", [](CWispWorkspace&) {}, true, true},
        {"reference below 1.5 x noise x height", [](CWispWorkspace& ws) { Fill(ws.m_vBuffer2, 18, 22, 1.0); },
         false, false},
        {"reference emptied by earlier patterns",
         [](CWispWorkspace& ws) { Fill(ws.m_vBuffer1, 18, 22, 10.0); }, false, false},
        {"reference emptied, charge 1",
         [](CWispWorkspace& ws)
         {
             Fill(ws.m_vBuffer1, 18, 22, 10.0);
             ws.patterns[0].charge = 1;
         },
         true, false},
        {"neighbour emptied", [](CWispWorkspace& ws) { Fill(ws.m_vBuffer1, 28, 32, 10.0); }, false, false},
        {"neighbour lowered to 30 %", [](CWispWorkspace& ws) { Fill(ws.m_vBuffer1, 28, 32, 30.0); }, true,
         false},
        {"reference lowered to 30 %", [](CWispWorkspace& ws) { Fill(ws.m_vBuffer1, 18, 22, 30.0); }, true,
         false},
        {"a peak above its point", [](CWispWorkspace& ws) { ws.patterns[0].intensities[1] = 100.0; }, false,
         false},
        {"a peak above its window only",
         [](CWispWorkspace& ws)
         {
             ws.patterns[0].intensities[1] = 100.0;
             ws.m_vBuffer2[30] = 200.0;
         },
         false, false},
        {"noise not above 0 counts as 1",
         [](CWispWorkspace& ws)
         {
             static const std::vector<double> zero(kPoints, 0.0);
             ws.m_pNoise = &zero;
         },
         true, true},
        {"a noise of 80 at the reference",
         [](CWispWorkspace& ws)
         {
             static std::vector<double> noise(kPoints, 1.0);
             noise[20] = 80.0;
             ws.m_pNoise = &noise;
         },
         false, false},
        {"masses beyond the data read the border",
         [](CWispWorkspace& ws) {
             ws.patterns[0].massesTheory = {1002.0, 1020.0};
         },
         true, true},
        {"masses below the data read point 0",
         [](CWispWorkspace& ws) {
             ws.patterns[0].massesTheory = {900.0, 901.0};
         },
         true, true},
        {"neighbour above the reference",
         [](CWispWorkspace& ws)
         {
             ws.patterns[0].m_nRefPeak = 1;
             ws.patterns[0].intensities = {0.5, 1.0};
             Fill(ws.m_vBuffer1, 18, 22, 10.0);
         },
         false, false},
        {"reference peak outside the pattern", [](CWispWorkspace& ws) { ws.patterns[0].m_nRefPeak = 2; },
         false, false},
        {"no current pattern", [](CWispWorkspace& ws) { ws.m_nPatternIndex = 1; }, false, false},
        {"no data", [](CWispWorkspace& ws) { ws.m_vBuffer2.clear(); }, false, false},
    };
    for (const SCase& c : cases)
    {
        for (uint32_t mode = 0; mode < 2; ++mode)
        {
            CWispWorkspace ws = Workspace();
            ws.patterns = {Pattern()};
            ws.m_nPatternCheckMode = mode;
            c.change(ws);
            EXPECT_EQ(CheckPatternAgainstData(stage, ws), mode == 0 ? c.mode0 : c.mode1)
                << c.name << ", mode " << mode;
        }
    }
}

TEST(WispPatternSegments, RemovesEmptySegmentsKeepsInvertedOnesAndCutsToTheData)
{
    const CWispP_WispPeak stage;
    CWispWorkspace ws = Workspace();
    ws.m_WorkPeakList = {PeakAt(1002.0, 0.1), PeakAt(1005.0, 0.1)};
    tagWispInputPattern first = Pattern({1002.0, 1003.0});
    tagWispInputPattern second = Pattern({1005.0, 1006.0});
    second.m_nPeakIndex = 1;
    ws.patterns = {first, second};

    ASSERT_EQ(SetPatternSegments(stage, ws, 1000.0, 1009.9), 1u);
    ASSERT_EQ(ws.patterns.size(), 2u);
    // 1002 - 1 - 0.3 is index 7, 1003 + 0.3 index 33.
    EXPECT_EQ(ws.patterns[0].m_nSegmentStart, 7u);
    EXPECT_EQ(ws.patterns[0].m_nSegmentEnd, 33u);
    EXPECT_EQ(ws.patterns[1].m_nSegmentStart, 37u);
    EXPECT_EQ(ws.patterns[1].m_nSegmentEnd, 63u);

    // A range that ends at the first segment's start: that pattern goes, the
    // second keeps its inverted segment and is visited after the move.
    ws.patterns = {first, second};
    ASSERT_EQ(SetPatternSegments(stage, ws, 1000.0, 1000.7), 1u);
    ASSERT_EQ(ws.patterns.size(), 1u);
    EXPECT_EQ(ws.patterns[0].massesTheory[0], 1005.0);
    EXPECT_EQ(ws.patterns[0].m_nSegmentStart, 37u);
    EXPECT_EQ(ws.patterns[0].m_nSegmentEnd, 7u);

    ws.patterns = {first};
    EXPECT_EQ(SetPatternSegments(stage, ws, 1000.0, 1000.7), 403u);
    EXPECT_TRUE(ws.patterns.empty());

    // A range beyond the data: the end stops at the number of points, the
    // start at 0.
    ws.patterns = {Pattern({1008.0, 1012.0})};
    ws.patterns[0].m_nPeakIndex = 0;
    ASSERT_EQ(SetPatternSegments(stage, ws, 0.0, 5000.0), 1u);
    EXPECT_EQ(ws.patterns[0].m_nSegmentStart, 7u);
    EXPECT_EQ(ws.patterns[0].m_nSegmentEnd, kPoints);

    // A pattern naming no peak, or without masses: 432, nothing changed.
    tagWispInputPattern stray = Pattern();
    stray.m_nPeakIndex = 9;
    ws.patterns = {first, stray};
    EXPECT_EQ(SetPatternSegments(stage, ws, 1000.0, 1000.7), 432u);
    EXPECT_EQ(ws.patterns.size(), 2u);
    ws.patterns = {Pattern({}, {})};
    EXPECT_EQ(SetPatternSegments(stage, ws, 1000.0, 1000.7), 432u);
}

TEST(WispPatternShift, TriesWholeSpacingsFromFourUpToTheReachBelowAndKeepsTheBest)
{
    const CWispP_WispPeak stage;
    CWispWorkspace ws = Workspace();
    // d = 1.0 and the strongest line third: reach 3.0, shifts 4.0 .. -3.0.
    ws.patterns = {Pattern({100.0, 101.0, 102.0, 103.0}, {0.2, 0.5, 1.0, 0.3})};
    struct SCase
    {
        const char* name;
        double shift;
    };
    for (const SCase c : {SCase{"three below", -3.0}, SCase{"one below", -1.0}, SCase{"none", 0.0}})
    {
        ws.m_WorkPeakList.clear();
        for (size_t i = 0; i < 4; ++i)
        {
            ws.m_WorkPeakList.push_back(PeakAt(ws.patterns[0].massesTheory[i] + c.shift, 1.0));
            ws.m_WorkPeakList.back().intensity = 100.0 * ws.patterns[0].intensities[i];
        }
        double shift = 7.0;
        FindPatternShift(stage, ws, 3, 0.1, shift);
        EXPECT_EQ(shift, c.shift) << c.name;
    }
    // The largest shift tried is 4.0 and is tried first: with equal lines a
    // peak 4.0 above the first line scores as much as at 3.0, 2.0 and 1.0
    // (one line each), and the first of equal scores is kept.
    ws.patterns = {Pattern({100.0, 101.0, 102.0, 103.0}, {1.0, 1.0, 1.0, 1.0})};
    ws.m_WorkPeakList = {PeakAt(104.0, 1.0)};
    double shift = 7.0;
    FindPatternShift(stage, ws, 0, 0.1, shift);
    EXPECT_EQ(shift, 4.0);
}

TEST(WispPatternShift, WritesZeroWithoutAMatchAndNothingWhenItCannotTry)
{
    const CWispP_WispPeak stage;
    CWispWorkspace ws = Workspace();
    ws.patterns = {Pattern({100.0, 101.0}, {1.0, 0.5})};
    ws.m_WorkPeakList = {PeakAt(100.45, 1.0), PeakAt(101.45, 1.0)};
    double shift = 7.0;
    FindPatternShift(stage, ws, 0, 0.1, shift);
    EXPECT_EQ(shift, 0.0);

    struct SCase
    {
        const char* name;
        std::vector<double> masses;
        uint32_t peak;
    };
    const SCase cases[] = {
        {"one line", {100.0}, 0},
        {"peak index outside the list", {100.0, 101.0}, 2},
        // A spacing that is not positive would step the shifts forever.
        {"equal first masses", {100.0, 100.0}, 0},
        {"falling masses", {101.0, 100.0}, 0},
    };
    for (const SCase& c : cases)
    {
        ws.patterns = {Pattern(c.masses, std::vector<double>(c.masses.size(), 1.0))};
        shift = 7.0;
        FindPatternShift(stage, ws, c.peak, 0.1, shift);
        EXPECT_EQ(shift, 7.0) << c.name;
    }
}

TEST(WispPatternPresence, RemovesFailingPatternsOrOnlyJudgesTheCurrentOne)
{
    const CWispP_WispPeak stage;
    CWispWorkspace ws = Workspace();
    ws.m_dThreshSN = 3.0;
    // The second pattern lies where the data hold nothing.
    Fill(ws.m_vBuffer2, 55, 75, 0.0);
    Fill(ws.m_vBuffer1, 55, 75, 0.0);
    const std::vector<tagWispInputPattern> three{Pattern(), Pattern({1006.0, 1007.0}), Pattern({1002.0, 1003.0})};
    ws.patterns = three;
    EXPECT_TRUE(CheckPatternPresence(stage, ws, false));
    ASSERT_EQ(ws.patterns.size(), 2u);
    EXPECT_EQ(ws.patterns[1].massesTheory[0], 1002.0);

    // Only the current one: the failing pattern stays.
    ws.patterns = three;
    ws.m_nPatternIndex = 1;
    EXPECT_FALSE(CheckPatternPresence(stage, ws, true));
    EXPECT_EQ(ws.patterns.size(), 3u);
    // The threshold is the search's: at 3 x noise a reference line of
    // height 40 needs a window mean above 120.
    ws.m_nPatternIndex = 0;
    ws.patterns[0].intensities = {40.0, 0.5};
    EXPECT_FALSE(CheckPatternPresence(stage, ws, true));
    ws.m_dThreshSN = 2.0;
    EXPECT_TRUE(CheckPatternPresence(stage, ws, true));
    // A single-line pattern is its own neighbour; a mass beyond the data
    // reads the border.
    ws.patterns = {Pattern({1002.0}, {1.0}), Pattern({1200.0}, {1.0})};
    EXPECT_TRUE(CheckPatternPresence(stage, ws, false));
    EXPECT_EQ(ws.patterns.size(), 2u);
}
