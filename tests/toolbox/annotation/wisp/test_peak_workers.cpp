// The WISP peak stage and its workers on hand-made workspaces over flat
// data (every pattern is held by the data): the downward walk of the
// monoisotopic-peak workers with its spacing, ratio and window rules, the
// placement and its clamping, the duplicate check, the pattern-match
// worker's scan, assignment skip, removal and selection, and the stage's
// mass, charge-limit and mass-range checks.
#include "tests/toolbox/annotation/patternfit/PatternFitTestSupport.h"
#include "toolbox/annotation/wisp/WispPeak.h"
#include "toolbox/annotation/wisp/WispPeakWorkers.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/chemistry/PerioTab.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::PATTERNFIT::Linear;

namespace
{

// Drives the WISP peak stage and its three workers on small hand-made workspaces and checks the
// status, the remaining patterns and the chosen indexes. SWork builds the context; a test then
// changes peaks, patterns, limits or earlier records before it calls a worker or Do_WispPeak. The
// workers start from the candidate in m_nPeakIndex and write the placed position to m_nClickIndex.
// The stage instead needs m_nClickIndex set beforehand, because it takes the candidate's mass from
// there.
constexpr double kStep = 0.01;
constexpr uint32_t kPoints = 2000;

// A context over flat data 1000 on first + 0.01 i (2000 points), noise 1,
// the peaks given (work list, peak list and copy alike) and the candidate
// at index c; one hand-made charge-1 pattern of intensities 1.0 and 0.5.
struct SWork
{
    // The peaks must be given in ascending mass, since c is an index into this list and the
    // workers look for lower peaks at lower indexes.
    SWork(double start, std::vector<std::pair<double, double>> peaks, int32_t c) : first(start)
    {
        context.m_pWorkspace =
            std::make_unique<CWispWorkspace>(CPerioTab::GetBuiltInTable(), Linear(first, kStep));
        CWispWorkspace& w = W();
        w.m_vBuffer1.assign(kPoints, 1000.0);
        w.m_vBuffer2 = w.m_vBuffer1;
        w.m_nPoints = kPoints;
        noise.assign(kPoints, 1.0);
        // The workspace points into this object's own noise vector, so an SWork must stay where it
        // was built; the pointer in a copy would still lead to the original.
        w.m_pNoise = &noise;
        for (const auto& [mass, intensity] : peaks)
        {
            tagWispPeakPoint p;
            p.mass = mass;
            p.intensity = intensity;
            p.width = 0.05;
            // The position is a fractional point index on the same axis as the data: mass 1000 on
            // an axis from 990 gives 1000.
            p.position = (mass - first) / kStep;
            p.signalToNoise = intensity;
            p.usable = 1;
            w.m_PeakList.push_back(p);
        }
        // The three lists start equal but are separate copies, so a test that changes one leaves
        // the other two as they were.
        w.m_WorkPeakList = w.m_PeakList;
        w.m_PeakListCopy = w.m_PeakList;
        w.m_nPeakIndex = c;
        tagWispInputPattern p;
        p.charge = 1;
        p.intensities = {1.0, 0.5};
        p.massesTheory = {0.0, 1.00235};
        w.patterns.push_back(p);
        stage.SetBuildingBlocks(CElementComposition::kDefaultBlock, "", 0.05);
    }
    CWispWorkspace& W() { return *context.m_pWorkspace; }
    uint32_t Index(double mass) const { return static_cast<uint32_t>(std::lround((mass - first) / kStep)); }

    double first;
    // Declared before the context, so it is destroyed after the workspace that points to it.
    std::vector<double> noise;
    CWispP_WispPeak stage;
    CWispRunContext context;
};

} // namespace

// The candidate is peak 1 and the lower peak is peak 0, so the pattern's peak index tells whether
// the walk moved down. At one spacing a ratio of 0.5 is accepted and 0.4 is not; at two spacings
// 0.5 no longer suffices. For kind 10 the window ends between 1.35 and 1.45 below the candidate.
TEST(WispMonoSearch, TheWalkAcceptsALowerPeakByItsSpacingRatioAndWindow)
{
    const struct
    {
        const char* name;
        bool kind10;
        double below;
        double ratio;
        bool accepted;
    } cases[] = {
        {"one spacing, ratio 0.5", false, 1.00235, 0.5, true},
        {"one spacing, ratio 0.4 under 0.35 x 2.0", false, 1.00235, 0.4, false},
        {"two spacings: the 1.3 rule", false, 2.0047, 0.5, false},
        {"half a spacing", false, 0.5, 0.5, false},
        {"kind 10, 1.35 below", true, 1.35, 0.5, true},
        {"kind 10, 1.45 below", true, 1.45, 0.5, false},
        {"a lower peak of intensity 0", false, 1.00235, 0.0, false},
    };
    // A whole spacing below the candidate lies a rounding error short of
    // 1.00235 at these masses, which must not end the walk.
    for (const double mass : {500.0, 800.0, 1000.0, 2000.0})
    {
        for (const auto& c : cases)
        {
            const double lower = mass - c.below;
            // The axis starts 10 below the candidate, which puts the candidate at index 1000 in
            // the middle of the 2000 points for each of the masses.
            SWork s(mass - 10.0, {{lower, 100.0 * c.ratio}, {mass, 100.0}}, 1);
            const uint32_t status = c.kind10 ? Do_WispPeakMonoSearchKind10(s.stage, s.context)
                                             : Do_WispPeakMonoSearch(s.stage, s.context);
            // A refused lower peak is no error: the worker still succeeds and stays at the
            // candidate.
            ASSERT_EQ(status, 1u) << c.name << " at " << mass;
            const CWispWorkspace& w = s.W();
            ASSERT_EQ(w.patterns.size(), 1u);
            const uint32_t expected = c.accepted ? 0u : 1u;
            EXPECT_EQ(w.patterns[0].m_nPeakIndex, expected) << c.name << " at " << mass;
            if (!c.accepted)
            {
                EXPECT_EQ(w.m_nClickIndex, s.Index(mass)) << c.name << " at " << mass;
                EXPECT_NEAR(w.patterns[0].massesTheory[0], mass, 1e-9) << c.name;
            }
            EXPECT_TRUE(s.context.m_CurrentPeak.m_bChargeCertain &&
                        s.context.m_CurrentPeak.m_bHasChargeCertain);
        }
    }
}

// A position of -3 must give index 0 and 2005 must give 1999, the last point. Without the clamp
// the first would wrap around in the unsigned index.
TEST(WispMonoSearch, TheClickIndexIsClampedToTheData)
{
    for (const double position : {-3.0, kPoints + 5.0})
    {
        SWork s(990.0, {{1000.0, 100.0}}, 0);
        // Only the work list is changed, so the test also fixes that the placement reads its
        // position from there.
        s.W().m_WorkPeakList[0].position = position;
        ASSERT_EQ(Do_WispPeakMonoSearch(s.stage, s.context), 1u);
        EXPECT_EQ(s.W().m_nClickIndex, position < 0.0 ? 0u : kPoints - 1) << position;
    }
}

// The earlier record lies 0.02 from the candidate, well inside its FWHM of 0.1, so both workers
// must treat the mass as already annotated.
TEST(WispMonoSearch, AMassAnnotatedBeforeGives403)
{
    for (const bool kind10 : {false, true})
    {
        SWork s(990.0, {{1000.0, 100.0}}, 0);
        tagWispFinderResult record;
        record.m_dMass = 1000.02;
        record.m_dFwhm = 0.1;
        s.context.m_Result.GetWispPeaks().push_back(record);
        EXPECT_EQ(kind10 ? Do_WispPeakMonoSearchKind10(s.stage, s.context)
                         : Do_WispPeakMonoSearch(s.stage, s.context),
                  kWispAnnotationFailed);
    }
}

// An empty pattern list and a candidate index equal to the list size give the same status. The
// charge limit counts by magnitude, with 1000 the largest one allowed; INT_MIN is tried because
// its magnitude does not fit into an int32_t.
TEST(WispPeakWorkers, BadInputsAndChargeLimitsAreRefused)
{
    using Worker = uint32_t (*)(CWispP_WispPeak&, CWispRunContext&);
    for (const Worker worker : {Worker(&Do_WispPeakMonoSearch), Worker(&Do_WispPeakMonoSearchKind10),
                                Worker(&Do_WispPeakPatternMatch)})
    {
        {
            SWork s(990.0, {{1000.0, 100.0}}, 0);
            s.W().patterns.clear();
            EXPECT_EQ(worker(s.stage, s.context), kWispPatternIndexOutOfRange);
        }
        {
            SWork s(990.0, {{1000.0, 100.0}}, 1);
            EXPECT_EQ(worker(s.stage, s.context), kWispPatternIndexOutOfRange);
        }
        for (const int32_t limit : {INT_MIN, 1001, -1001})
        {
            SWork s(990.0, {{1000.0, 100.0}}, 0);
            s.context.m_Parameter.SetChargeLimit(limit);
            EXPECT_EQ(worker(s.stage, s.context), kWispNoPatterns) << limit;
        }
        SWork s(990.0, {{1000.0, 100.0}}, 0);
        s.context.m_Parameter.SetChargeLimit(-1000);
        // Only the limit check is meant here, so any other status will do.
        EXPECT_NE(worker(s.stage, s.context), kWispNoPatterns);
    }
}

TEST(WispPatternMatch, TheScanSkipsWeakLowerPeaksExceptForOneLinePatterns)
{
    for (const bool oneLine : {false, true})
    {
        // 999.5 holds a tenth of the candidate.
        SWork s(990.0, {{999.5, 10.0}, {1000.0, 100.0}}, 1);
        if (oneLine)
        {
            s.W().patterns[0].intensities = {1.0};
            s.W().patterns[0].massesTheory = {0.0};
        }
        ASSERT_EQ(Do_WispPeakPatternMatch(s.stage, s.context), 1u);
        const uint32_t expected = oneLine ? 0u : 1u;
        EXPECT_EQ(s.W().patterns[0].m_nPeakIndex, expected) << oneLine;
        // The worker also moves the workspace's candidate to the peak it chose, not just the
        // pattern's own index.
        EXPECT_EQ(s.W().m_nPeakIndex, static_cast<int32_t>(expected)) << oneLine;
        EXPECT_EQ(s.W().m_nClickIndex, s.Index(oneLine ? 999.5 : 1000.0)) << oneLine;
        // The monoisotopic peak is among the last two: no assignment.
        EXPECT_EQ(s.W().patterns[0].m_dMatchScore, 1.0);
    }
}

// Candidate 0 has no lower peak to walk to. With three peaks in the list it is not among the last
// two, so here the assignment does run and gives the scores.
TEST(WispPatternMatch, ACandidateFirstInTheListIsNotScannedAndIsAssigned)
{
    SWork s(990.0, {{1000.0, 100.0}, {1001.00235, 50.0}, {1002.0047, 10.0}}, 0);
    // Built at the candidate, as the stage builds them.
    s.W().patterns[0].massesTheory = {1000.0, 1001.00235};
    tagWispInputPattern second = s.W().patterns[0];
    second.charge = 2;
    // Charge 2 expects its second line at 1000 + 1.00235 / 2 = 1000.501175, where the list has no
    // peak.
    second.massesTheory = {1000.0, 1000.501175};
    s.W().patterns.push_back(second);
    ASSERT_EQ(Do_WispPeakPatternMatch(s.stage, s.context), 1u);
    const CWispWorkspace& w = s.W();
    ASSERT_EQ(w.patterns.size(), 2u);
    EXPECT_EQ(w.m_nPeakIndex, 0);
    EXPECT_EQ(w.m_nClickIndex, s.Index(1000.0));
    // The charge-1 pattern matches both lines, the charge-2 one only its
    // first: the first is chosen.
    EXPECT_GT(w.patterns[0].m_dMatchScore, w.patterns[1].m_dMatchScore);
    EXPECT_EQ(w.m_nPatternIndex, 0u);
    EXPECT_NEAR(w.patterns[0].massesTheory[0], 1000.0, 0.01);
}

// A pattern is removed only when its distance to the record is strictly less than the record's
// FWHM: 0.125 against 0.25 removes it, a distance equal to the FWHM keeps it.
TEST(WispPatternMatch, PatternsWithinAFwhmOfARecordAreRemovedAtExactlyTheFwhmKept)
{
    for (const bool inside : {true, false})
    {
        SWork s(990.0, {{1000.0, 100.0}}, 0);
        // The distance is measured from the mass of the click index, so the test takes the mass
        // back from the index and does not use 1000.0 itself.
        const double click = s.W().m_Transformator->IndexToMass(static_cast<int32_t>(s.Index(1000.0)));
        tagWispFinderResult record;
        record.m_dMass = click + 0.125;
        // Taking the difference again from the stored mass repeats its rounding, so the FWHM
        // equals the distance exactly and the comparison hits the limit.
        record.m_dFwhm = inside ? 0.25 : record.m_dMass - click;
        s.context.m_Result.GetWispPeaks().push_back(record);
        const uint32_t status = Do_WispPeakPatternMatch(s.stage, s.context);
        EXPECT_EQ(status, inside ? kWispAnnotationFailed : 1u);
        EXPECT_EQ(s.W().patterns.size(), inside ? 0u : 1u);
        // The charge is confirmed also when nothing is left.
        EXPECT_TRUE(s.context.m_CurrentPeak.m_bChargeCertain && s.context.m_CurrentPeak.m_bHasChargeCertain);
    }
}

// The limit itself is refused: index 0 is mass 10.0 and fails, while index 1 is 10.0001 and
// passes.
TEST(WispPeakStage, TheCandidateMassMustLieAboveTen)
{
    for (const uint32_t click : {0u, 1u})
    {
        SWork s(10.0, {{10.0, 100.0}}, 0);
        s.W().m_vBuffer1.assign(kPoints, 1000.0);
        // The fixture's step of 0.01 is replaced by a finer one, so that the second point lies
        // only just above the limit.
        s.context.m_pWorkspace->m_Transformator = Linear(10.0, 0.0001);
        s.W().m_nClickIndex = click;
        const uint32_t status = s.stage.Do_WispPeak(s.context);
        if (click == 0)
        {
            EXPECT_EQ(status, kWispMassTooSmall);
            EXPECT_EQ(s.context.m_CurrentPeak.m_nExtra6, kWispMassTooSmall);
        }
        else
        {
            EXPECT_NE(status, kWispMassTooSmall);
        }
    }
}

// The sign of the limit does not matter: -3 gives the charges 1 to 3 as 2 gives 1 and 2. Without a
// limit four patterns are expected at this mass.
TEST(WispPeakStage, TheChargeLimitSetsThePatternsAndAbove1000Gives413)
{
    const struct
    {
        bool set;
        int32_t limit;
        uint32_t patterns;
    } cases[] = {{false, 0, 4}, {true, -3, 3}, {true, 2, 2}};
    for (const auto& c : cases)
    {
        SWork s(790.0, {{800.0, 100.0}}, 0);
        // Removes the hand-made pattern, so the count below covers only what the stage built.
        s.W().patterns.clear();
        s.W().m_nClickIndex = s.Index(800.0);
        s.context.m_Parameter.SetOption1(5);
        if (c.set)
        {
            s.context.m_Parameter.SetChargeLimit(c.limit);
        }
        s.stage.Do_WispPeak(s.context);
        ASSERT_EQ(s.W().patterns.size(), c.patterns) << c.limit;
        for (uint32_t i = 0; i < c.patterns; ++i)
        {
            EXPECT_EQ(s.W().patterns[i].charge, i + 1);
            EXPECT_FALSE(s.W().patterns[i].massesTheory.empty());
        }
        EXPECT_TRUE(s.stage.m_bUsePeptideBldBlock);
    }
    for (const int32_t limit : {INT_MIN, 1001})
    {
        SWork s(790.0, {{800.0, 100.0}}, 0);
        s.W().m_nClickIndex = s.Index(800.0);
        s.context.m_Parameter.SetChargeLimit(limit);
        EXPECT_EQ(s.stage.Do_WispPeak(s.context), kWispNoPatterns) << limit;
        EXPECT_EQ(s.context.m_CurrentPeak.m_nExtra6, kWispNoPatterns) << limit;
        // The limit is checked before the patterns are rebuilt, so the hand-made one is still
        // there.
        EXPECT_EQ(s.W().patterns.size(), 1u) << limit;
    }
}

// Only a mass range together with a kind gives an annotation. Without the range the 403 also goes
// into m_nExtra6; without the kind it is only returned and the record keeps 0.
TEST(WispPeakStage, AnnotatesWithAMassRangeAndAKindAnd403WithoutEither)
{
    const struct
    {
        bool range;
        bool kind;
        uint32_t status;
        uint32_t recordStatus;
    } cases[] = {{true, true, 1, 0}, {false, true, 403, 403}, {true, false, 403, 0}};
    for (const auto& c : cases)
    {
        SWork s(790.0, {{800.0, 100.0}}, 0);
        s.W().m_nClickIndex = s.Index(800.0);
        if (c.range)
        {
            s.context.m_Parameter.SetMassRangeLow(790.0);
            s.context.m_Parameter.SetMassRangeHigh(810.0);
        }
        if (c.kind)
        {
            s.context.m_Parameter.SetOption1(6);
        }
        EXPECT_EQ(s.stage.Do_WispPeak(s.context), c.status) << c.range << c.kind;
        EXPECT_EQ(s.context.m_CurrentPeak.m_nExtra6, c.recordStatus) << c.range << c.kind;
        if (c.status == 1)
        {
            // The level comes from the fixture's flat noise of 1.
            EXPECT_EQ(s.W().m_dNoiseLevel, 1.0);
            ASSERT_EQ(s.W().patterns.size(), 1u);
            EXPECT_LT(s.W().patterns[0].m_nSegmentStart, s.W().patterns[0].m_nSegmentEnd);
        }
    }
    // Another building block clears the peptide flag on the next candidate.
    SWork s(790.0, {{800.0, 100.0}}, 0);
    s.W().m_nClickIndex = s.Index(800.0);
    s.stage.Do_WispPeak(s.context);
    EXPECT_TRUE(s.stage.m_bUsePeptideBldBlock);
    // The same stage object is used again because the flag belongs to it; the new block takes
    // effect in the Do_WispPeak call that follows.
    s.stage.SetBuildingBlocks("C 5 H 8 N 1 O 2", "", 0.05);
    s.stage.Do_WispPeak(s.context);
    EXPECT_FALSE(s.stage.m_bUsePeptideBldBlock);
}
