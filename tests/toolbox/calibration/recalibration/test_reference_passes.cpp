// The engine's passes: the three assignment kinds, the dominant references
// and the credibility check, the trimming and the scoring, and the
// statistical references built from the peaks.
#include "EngineProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KORU::TEST::RECALIBRATION;
using KORU::QOR::CReCalibration;
using KORU::QOR::ReCalibReferences;
using KORU::QOR::tagReCalibReference;
using Masses = std::vector<double>;

namespace
{

int32_t Assign(CReCalibration& e, int32_t kind, double tolerance, ReCalibReferences& refs, const Masses& peaks,
               Masses* assignedPeaks = nullptr)
{
    Masses p{-1.0};
    Masses r{-1.0};
    const int32_t n = e.AssignReferences(kind, tolerance, refs, peaks, p, r);
    EXPECT_EQ(p.size(), static_cast<size_t>(std::max(n, 0)));
    EXPECT_EQ(r.size(), p.size());
    if (assignedPeaks != nullptr)
    {
        *assignedPeaks = p;
    }
    return n;
}

double Ppm(double reference, double peak)
{
    return (reference - peak) / reference * 1e6;
}

} // namespace

TEST(ReCalibAssignment, NearestPeakStoresThePositionInTheVectorAsHandedIn)
{
    CReCalibration e;
    // Unsorted peaks: the stored position is that of the input vector, so
    // that a later re-check reads the same peak.
    const Masses peaks{2000.1, 999.95, 1500.0, 1000.02};
    ReCalibReferences refs = Refs({1000.0, 2000.0, 3000.0});
    Masses assigned;
    EXPECT_EQ(Assign(e, 1, 100.0, refs, peaks, &assigned), 2);
    EXPECT_EQ(assigned, (Masses{1000.02, 2000.1}));
    EXPECT_EQ(refs[0].peakIndex, 3);
    EXPECT_EQ(refs[1].peakIndex, 0);
    EXPECT_EQ(refs[2].peakIndex, -1);
    EXPECT_EQ(refs[2].state, 0U);
    EXPECT_NEAR(refs[0].deviationPpm, 20.0, 1e-6); // absolute
    EXPECT_EQ(Assign(e, 2, 100.0, refs, peaks), 2);
    EXPECT_NEAR(refs[0].deviationPpm, -20.0, 1e-6); // signed
    EXPECT_EQ(refs[0].peakIndex, 3);
}

TEST(ReCalibAssignment, NearestPeakTiesGoToTheLowerMassAndTheToleranceIsExclusive)
{
    CReCalibration e;
    ReCalibReferences refs = Refs({1000.0});
    Masses assigned;
    EXPECT_EQ(Assign(e, 1, 1000.0, refs, {1000.5, 999.5, 1003.0}, &assigned), 1);
    EXPECT_EQ(assigned, Masses{999.5});
    EXPECT_EQ(refs[0].peakIndex, 1);

    // A deviation equal to the tolerance is never assigned, by any kind.
    const double peak = 1000.05;
    const double tolerance = std::fabs(Ppm(1000.0, peak));
    for (const int32_t kind : {1, 2, 3})
    {
        ReCalibReferences r = Refs({1000.0});
        r[0].peakIndex = 0;
        EXPECT_EQ(Assign(e, kind, tolerance, r, {peak}), 0) << kind;
        EXPECT_EQ(r[0].state, 0U);
    }
    // No peaks: every record unassigned.
    ReCalibReferences none = Refs({1000.0, 2000.0});
    none[1].peakIndex = 4;
    none[1].state = 1;
    EXPECT_EQ(Assign(e, 1, 100.0, none, {}), 0);
    EXPECT_EQ(none[1].state, 0U);
    EXPECT_EQ(none[1].peakIndex, -1);
}

TEST(ReCalibAssignment, OtherKindsTouchNoRecordButEmptyTheOutputs)
{
    CReCalibration e;
    for (const int32_t kind : {0, 4})
    {
        ReCalibReferences refs = Refs({1000.0});
        refs[0].state = 2;
        refs[0].peakIndex = 0;
        EXPECT_EQ(Assign(e, kind, 100.0, refs, {1000.0}), 0);
        EXPECT_EQ(refs[0].state, 2U);
        EXPECT_EQ(refs[0].peakIndex, 0);
    }
}

TEST(ReCalibAssignment, DominantKindTakesTheFirstPeakInOrderAndSkipsALoneMiddle)
{
    CEngineProbe e;
    ReCalibReferences one = Refs({1000.0});
    Masses assigned;
    EXPECT_EQ(Assign(e, 3, 200.0, one, {999.9, 1000.0}, &assigned), 1);
    EXPECT_EQ(assigned, Masses{999.9});
    EXPECT_EQ(one[0].peakIndex, 0);

    // low, high, middle: with only the low one matched the middle is dropped.
    ReCalibReferences dominant = Refs({1000.0, 3000.0, 2000.0});
    EXPECT_EQ(Assign(e, 3, 50.0, dominant, {1000.01, 2000.01}), 1);
    EXPECT_EQ(dominant[2].state, 0U);
    EXPECT_NE(e.GetLog().find(" add dom 1000  uk=0 m=1000.01"), std::string::npos);
    // Both outer ones matched: the middle counts.
    EXPECT_EQ(Assign(e, 3, 50.0, dominant, {1000.01, 2000.01, 3000.02}), 3);
}

TEST(ReCalibDominant, ThePairIsTheHeaviestFarApartAndTheMiddleTheHeaviestInside)
{
    CEngineProbe e;
    // w = 0.3 x (3987.847052 - 737.502668) = 975.1033152, w / 6 = 162.5172192.
    ReCalibReferences refs = Refs({1000.0, 1100.0, 1600.0, 2100.0, 2200.0});
    refs[2].weight = 0.5;
    refs[3].weight = 2.0;
    ReCalibReferences out;
    ASSERT_EQ(e.SelectDominantReferences(refs, out), 3U);
    EXPECT_EQ(out[0].refMass, 1000.0);
    EXPECT_EQ(out[1].refMass, 2100.0);
    EXPECT_EQ(out[2].refMass, 1600.0);
    EXPECT_NE(e.GetLog().find("DOM= 1000 2100 1600"), std::string::npos);

    // Everything within w: no pair. A far pair with nothing inside: two.
    EXPECT_EQ(e.SelectDominantReferences(Refs({1000.0, 1500.0, 1975.0}), out), 0U);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(e.SelectDominantReferences(Refs({1000.0, 1100.0, 2100.0}), out), 2U);
    // Just inside w is not far enough.
    EXPECT_EQ(e.SelectDominantReferences(Refs({1000.0, 1000.0 + 975.1033152 - 1e-9}), out), 0U);
}

TEST(ReCalibCheck, CredibilityFollowsTheTableOfDominantAndOtherMatches)
{
    // Dominant references at 1000, 3000 (and 2000); internal references
    // 1000 ... 3000. The candidate masses match exactly the chosen ones.
    const struct
    {
        const char* name;
        Masses dominant, internal, candidate;
        uint32_t result, status;
    } cases[] = {
        {"nDom 0, nOther 4", {1500.0}, {1100.0, 1200.0, 1300.0, 1400.0}, {1100.0, 1200.0, 1300.0, 1400.0}, 1, 0},
        {"nDom 2, nOther 0", {1000.0, 3000.0}, {1000.0, 3000.0}, {1000.0, 3000.0}, 1, 0},
        {"nDom 1, nOther 3", {1000.0}, {1000.0, 1100.0, 1200.0, 1300.0}, {1000.0, 1100.0, 1200.0, 1300.0}, 1, 0},
        {"nDom 1, nOther 2", {1000.0}, {1000.0, 1100.0, 1200.0}, {1000.0, 1100.0, 1200.0}, 0, 5},
        {"nDom 0, nOther 3", {1500.0}, {1100.0, 1200.0, 1300.0}, {1100.0, 1200.0, 1300.0}, 0, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CEngineProbe e;
        e.m_vDomRefs = Refs(c.dominant);
        e.m_vIntRefs = Refs(c.internal);
        EXPECT_EQ(e.CheckRecalibration(320.0, 30.0, c.candidate, c.candidate), c.result);
        EXPECT_EQ(e.m_nStatus, c.status);
        EXPECT_EQ(e.m_vIntRefs[0].state, 0U); // the check works on copies
    }
}

TEST(ReCalibCheck, AShiftAboveTheLimitFailsAndOneEqualToItPasses)
{
    CEngineProbe e;
    e.m_vIntRefs = Refs({1100.0, 1200.0, 1300.0, 1400.0});
    const Masses after{1100.0, 1200.0, 1300.0, 1400.0};
    Masses before = after;
    before[1] = 1200.0 + 1200.0 * 100e-6; // 100 ppm of the candidate mass
    EXPECT_EQ(e.CheckRecalibration(100.0 + 1e-9, 30.0, before, after), 1U);
    EXPECT_EQ(e.CheckRecalibration(99.9, 30.0, before, after), 0U);
    EXPECT_EQ(e.m_nStatus, 1U);
    EXPECT_NE(e.GetLog().find(" check fail m= "), std::string::npos);
    // A candidate mass of 0.0 compares the plain difference.
    EXPECT_EQ(e.CheckRecalibration(0.5, 30.0, {0.4, 1100.0, 1200.0, 1300.0, 1400.0},
                                   {0.0, 1100.0, 1200.0, 1300.0, 1400.0}),
              1U);
}

TEST(ReCalibScoring, TrimmingDropsTheLastOfTheLargestMagnitudesFirst)
{
    std::vector<uint32_t> kept;
    EXPECT_EQ(CReCalibration::TrimLargestErrors({1.0, -5.0, 3.0, 5.0}, kept, 0.5), 2U);
    EXPECT_EQ(kept, (std::vector<uint32_t>{0, 2}));
    const Masses ten{9.0, -3.0, 7.0, 0.5, -8.0, 2.0, 6.0, -4.0, 5.0, 1.0};
    EXPECT_EQ(CReCalibration::TrimLargestErrors(ten, kept, 0.01), 1U);
    EXPECT_EQ(kept, std::vector<uint32_t>{3});
    EXPECT_EQ(CReCalibration::TrimLargestErrors(ten, kept, 2.0), 10U);
    EXPECT_EQ(CReCalibration::TrimLargestErrors({}, kept, 0.5), 0U);
    EXPECT_TRUE(kept.empty());
}

TEST(ReCalibScoring, ScoresCountMatchesAndPenaliseDeviations)
{
    CEngineProbe e;
    ReCalibReferences internal = Refs(Masses(10, 1000.0));
    for (tagReCalibReference& r : internal)
    {
        r.state = 1;
    }
    EXPECT_DOUBLE_EQ(e.ScoreAssignments(internal, {}, 0.9), 50.0 * (1.0 - 1.0 / std::exp(0.69)));
    EXPECT_NEAR(e.ScoreAssignments(internal, {}, 0.9), 24.92119654669722, 1e-12);
    EXPECT_EQ(e.ScoreAssignments({}, internal, 0.9), 0.0);
    ReCalibReferences unassigned = Refs({1000.0, 2000.0});
    EXPECT_EQ(e.ScoreAssignments(unassigned, unassigned, 0.9), 0.0);
    // A deviation of half the target tolerance takes exp(-0.69) of the part.
    for (tagReCalibReference& r : internal)
    {
        r.deviationPpm = 15.0;
    }
    EXPECT_NEAR(e.ScoreAssignments(internal, {}, 0.9), std::exp(-0.69) * 50.0 * (1.0 - 1.0 / std::exp(0.69)), 1e-12);
}

TEST(ReCalibStatistical, ReferencesFollowTheMethodTableAndTheLeadingMassesBelow4000)
{
    CEngineProbe e;
    ReCalibReferences out;
    const CCalibrator none(5);
    // Methods 1, 2 and 5 take the leading masses below 4000.
    for (const uint32_t method : {1U, 2U, 5U})
    {
        e.BuildStatisticalReferences(method, 1, 320.0, {1000.2, 3999.0, 4000.0, 1200.3}, none, {}, out, false, 0.0);
        ASSERT_EQ(out.size(), 2U) << method;
        EXPECT_EQ(out[1].peakIndex, 1);
        e.BuildStatisticalReferences(method, 1, 320.0, {4000.0, 1000.0}, none, {}, out, false, 0.0);
        EXPECT_TRUE(out.empty());
    }
    // Method 5 with an uncalibrated calibrator, and with correction 0, gives
    // the plain table masses (method 2 without jumps).
    e.BuildStatisticalReferences(5, 1, 320.0, {1000.2, 1200.3}, none, {}, out, false, 0.0);
    ReCalibReferences method2;
    e.BuildStatisticalReferences(2, 0, 320.0, {1000.2, 1200.3}, none, {}, method2, false, 0.0);
    ASSERT_EQ(out.size(), 2U);
    EXPECT_DOUBLE_EQ(out[0].refMass, std::trunc(1000.2 / 1.00048 + 0.5) * 1.00048);
    EXPECT_DOUBLE_EQ(out[1].refMass, method2[1].refMass);
    // Polymer methods keep the peaks off the series with 0.0.
    e.BuildStatisticalReferences(4, 0, 320.0, {1000.0}, none, {}, out, false, 0.0);
    ASSERT_EQ(out.size(), 1U);
    EXPECT_EQ(out[0].refMass, 0.0);
    EXPECT_EQ(out[0].peakIndex, 0);
    // A method outside 1 to 5 gives nothing.
    e.BuildStatisticalReferences(7, 1, 320.0, {1000.0}, none, {}, out, false, 0.0);
    EXPECT_TRUE(out.empty());
}

TEST(ReCalibStatistical, GivenStatisticalReferencesAreAssignedToTheNearestPeaks)
{
    CEngineProbe e;
    ASSERT_TRUE(e.SetReferenceMasses(1, {1000.0, 2000.0}));
    ReCalibReferences out;
    e.BuildStatisticalReferences(4, 1, 100.0, {1999.95, 1000.05}, CCalibrator(5), {}, out, false, 0.0);
    ASSERT_EQ(out.size(), 2U);
    EXPECT_EQ(out[0].refMass, 1000.0);
    EXPECT_EQ(out[0].peakIndex, 1);
    EXPECT_EQ(out[1].peakIndex, 0);
    // So a re-check finds them.
    Masses p;
    Masses r;
    EXPECT_EQ(e.AssignReferences(2, 100.0, out, {1999.95, 1000.05}, p, r), 2);
}
