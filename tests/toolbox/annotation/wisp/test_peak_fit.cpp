// The peak fit stage on hand-made workspaces: no patterns, a failing fit
// that ends the call, the first pattern for kinds without a selection, the
// fixed start width of kind 8, the width limits of kinds 4 and 10, the
// charge selections of kinds 5, 7 and 8, and the same results from the
// pattern fits on one thread and on several.
#include "tests/toolbox/annotation/patternfit/PatternFitTestSupport.h"
#include "toolbox/annotation/wisp/WispRunContext.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::TEST::PATTERNFIT;

namespace
{

// A context over a spectrum of the given patterns (mass = 1000 + 0.01 i,
// noise 5) with one detected peak at 1003.0, and the candidate patterns.
struct SStageRun
{
    SStageRun(const std::vector<SPattern>& data, const std::vector<SPattern>& candidates,
              double peakMass = 1003.0, double peakWidth = 0.07)
    {
        context.m_pWorkspace =
            Workspace(Spectrum(data, 1000, 1000.0, 0.01, 5.0), 1000.0, 0.01, 5.0, peakMass, peakWidth, 500.0);
        context.m_AbInitioBaseline->SetUp(context.m_Parameter);
        context.m_AbInitioBaseline->GetBaseline()->assign(1000, 0.0);
        context.m_AbInitioBaseline->GetNoise()->assign(1000, 5.0);
        context.m_pWorkspace->m_pNoise = context.m_AbInitioBaseline->GetNoise();
        for (const SPattern& p : candidates)
        {
            context.m_pWorkspace->patterns.push_back(p.Input());
        }
    }
    uint32_t Fit(uint32_t kind)
    {
        context.m_Parameter.SetOption1(kind);
        return context.m_PeakFit->Do_PeakFit(context);
    }
    CWispWorkspace& W() { return *context.m_pWorkspace; }

    CWispRunContext context;
};

SPattern At(double mono, int charge = 2, double height = 500.0)
{
    SPattern p;
    p.mono = mono;
    p.charge = charge;
    p.height = height;
    return p;
}

} // namespace

TEST(PeakFitStage, NoPatternsGivesOneAndTouchesNothing)
{
    SStageRun run({At(1003.0)}, {});
    run.W().m_nPatternIndex = 7;
    run.context.m_FitRecord.m_dPosition = 12.0;
    EXPECT_EQ(run.Fit(1), 1u);
    EXPECT_EQ(run.W().m_nPatternIndex, 7u);
    EXPECT_EQ(run.context.m_FitRecord.m_dPosition, 12.0);
    EXPECT_FALSE(run.context.m_CurrentPeak.m_bHasCharge);
    EXPECT_FALSE(run.context.m_CurrentPeak.m_bHasChargeCertain);
}

TEST(PeakFitStage, AFailingFitEndsTheCallWithItsStatus)
{
    // The second candidate sits on a dip of the data: its height is
    // negative.
    SStageRun run({At(1003.0), At(1006.5, 2, -400.0)}, {At(1003.0), At(1006.5), At(1003.0)});
    EXPECT_EQ(run.Fit(1), 402u);
    EXPECT_EQ(run.W().m_nPatternIndex, 1u);
    EXPECT_FALSE(run.context.m_CurrentPeak.m_bHasCharge);
    EXPECT_EQ(run.context.m_FitRecord.m_nSegmentSize, 0u);
}

TEST(PeakFitStage, KindsWithoutASelectionUseTheFirstPatternAndDetermineTheCharge)
{
    for (const uint32_t kind : {1u, 2u, 3u, 4u, 6u, 9u, 10u})
    {
        SPattern second = At(1003.0);
        second.charge = 4;
        SStageRun run({At(1003.0)}, {At(1003.0), second});
        ASSERT_EQ(run.Fit(kind), 1u) << kind;
        EXPECT_EQ(run.W().m_nPatternIndex, 0u) << kind;
        const tagWispFinderResult& r = run.context.m_CurrentPeak;
        EXPECT_EQ(r.m_nCharge, 2) << kind;
        EXPECT_TRUE(r.m_bChargeCertain && r.m_bHasChargeCertain) << kind;
        EXPECT_NEAR(r.m_dMIsoMass, 1003.0, 0.005) << kind;
        EXPECT_NEAR(run.context.m_FitRecord.m_dPosition, 300.0, 0.5) << kind;
        EXPECT_TRUE(r.m_bHasPatternMasses) << kind;
    }
}

TEST(PeakFitStage, KindEightFixesTheStartWidthOnlyBelowResolution5000)
{
    const struct
    {
        const char* name;
        double width;
        uint8_t fixed;
        double startWidth;
    } cases[] = {
        {"resolution 2000", 0.5, 1, 0.1}, {"resolution 10000", 0.1, 0, 0.5}, {"width 0", 0.0, 0, 0.5}};
    for (const auto& c : cases)
    {
        SStageRun run({At(1000.5)}, {At(1000.5)}, 1000.0, c.width);
        // What an earlier candidate left.
        run.W().m_bFixedStartWidth = 1;
        run.W().m_dFixedStartWidth = 0.5;
        EXPECT_EQ(run.Fit(8), 1u) << c.name;
        EXPECT_EQ(run.W().m_bFixedStartWidth, c.fixed) << c.name;
        EXPECT_EQ(run.W().m_dFixedStartWidth, c.startWidth) << c.name;
    }
}

TEST(PeakFitStage, KindsFourAndTenLimitTheWidthForTheRestOfTheSearch)
{
    SStageRun run({At(1003.0)}, {At(1003.0)});
    ASSERT_EQ(run.Fit(10), 1u);
    EXPECT_EQ(run.W().m_bLimitWidth, 1);
    EXPECT_EQ(run.W().m_bLimitWidthTight, 1);
    EXPECT_EQ(run.W().m_dWidthLimitFactor, 0.9);
    EXPECT_EQ(run.W().m_bFixedStartWidth, 0);
    // The next candidate of the same search keeps the limits.
    ASSERT_EQ(run.Fit(1), 1u);
    EXPECT_EQ(run.W().m_bLimitWidth, 1);
    EXPECT_EQ(run.W().m_bLimitWidthTight, 1);
    SStageRun four({At(1003.0)}, {At(1003.0)});
    ASSERT_EQ(four.Fit(4), 1u);
    EXPECT_EQ(four.W().m_bLimitWidth, 1);
    EXPECT_EQ(four.W().m_bLimitWidthTight, 0);
    EXPECT_EQ(four.W().m_dWidthLimitFactor, 1.0);
}

TEST(PeakFitStage, KindsFiveSevenEightAndAnUnsetKindSelectTheChargeByTheFits)
{
    // A doubly charged cluster with candidate patterns of charges 1 and 2:
    // the charge-2 pattern fits, and the selection takes it over the first.
    for (const uint32_t kind : {5u, 7u, 8u, 0u})
    {
        SPattern single = At(1003.0);
        single.charge = 1;
        SStageRun run({At(1003.0)}, {single, At(1003.0)});
        run.W().patterns[0].m_dMatchScore = 0.2;
        run.W().patterns[1].m_dMatchScore = 0.9;
        run.W().patterns[0].m_dChargeScore = 0.0;
        run.W().patterns[1].m_dChargeScore = 2.0;
        uint32_t status = 0;
        if (kind == 0)
        {
            status = run.context.m_PeakFit->Do_PeakFit(run.context);
        }
        else
        {
            status = run.Fit(kind);
        }
        ASSERT_EQ(status, 1u) << kind;
        const tagWispFinderResult& r = run.context.m_CurrentPeak;
        EXPECT_EQ(r.m_nCharge, 2) << kind;
        EXPECT_EQ(run.W().patterns[0].charge, 2u) << kind;
        EXPECT_TRUE(r.m_bHasChargeCertain) << kind;
        // Kinds 5 and 7 keep the fuzzy verdict beside the rules'.
        EXPECT_EQ(r.m_bHasFuzzyCharge, kind != 8) << kind;
        if (kind != 8)
        {
            EXPECT_EQ(r.m_nFuzzyCharge, 2) << kind;
        }
    }
}

TEST(PeakFitStage, ADetectedPeakOffTheListGives432)
{
    SStageRun run({At(1003.0)}, {At(1003.0)});
    run.W().m_nPeakIndex = 1;
    EXPECT_EQ(run.Fit(1), 432u);
    run.W().m_nPeakIndex = -1;
    EXPECT_EQ(run.Fit(1), 432u);
}

namespace
{

// What one run of the stage leaves: its status or the text of what it
// threw, the chosen fit, the record, the first pattern's charge and the
// workspace fields of the pattern fits.
struct SThreadedRun
{
    uint32_t status = 0;
    std::string error;
    tagWispFitRecord fit;
    tagWispFinderResult peak;
    uint32_t firstCharge = 0;
    uint32_t patternIndex = 0;
    uint8_t fixedStartWidth = 0;
    double fixedStartWidthValue = 0.0;
};

// Every value of a fit record, bit for bit.
std::vector<uint64_t> Bits(const tagWispFitRecord& r)
{
    using R = tagWispFitRecord;
    static constexpr double R::*values[] = {
        &R::m_dPosition,      &R::m_dPositionError,    &R::m_dPositionCopy, &R::m_dPositionErrorCopy,
        &R::m_dMassShift,     &R::m_dMassFirst,        &R::m_dMassGroup,    &R::m_dHeight,
        &R::m_dHeightError,   &R::m_dSigma,            &R::m_dSigmaError,   &R::m_dSigmaCopy,
        &R::m_dSigmaErrorCopy, &R::m_dParam2,          &R::m_dChiSquare,    &R::m_dEmgPosition,
        &R::m_dEmgPositionError, &R::m_dEmgHeight,     &R::m_dEmgHeightError, &R::m_dEmgSigma,
        &R::m_dEmgSigmaError, &R::m_dEmgTau,           &R::m_dEmgTauError,  &R::m_dEmgParam3,
        &R::m_dEmgChiSquare,  &R::m_dArea,             &R::m_dAreaCopy,     &R::m_dResolution,
        &R::m_dFwhm,          &R::m_dNoise};
    std::vector<uint64_t> bits;
    const auto add = [&bits](double v)
    {
        uint64_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        bits.push_back(b);
    };
    for (const auto member : values)
    {
        add(r.*member);
    }
    bits.push_back(r.m_nStartIndex);
    bits.push_back(r.m_nSegmentSize);
    for (const double v : r.m_Curve)
    {
        add(v);
    }
    return bits;
}

} // namespace

// The candidate's pattern fits run on the caller's threads: with one, two
// and more threads than patterns the stage returns the same status (the
// first failing pattern's, also when a later pattern fails sooner) or
// exception, the same chosen fit and record bit for bit, and leaves the
// same pattern index and start width in the workspace.
TEST(PeakFitStage, ThePatternFitsGiveTheOneThreadResultsOnSeveralThreads)
{
    SPattern single = At(1003.0);
    single.charge = 1;
    SPattern triple = At(1003.0);
    triple.charge = 3;
    const SPattern offData = At(1020.0);
    const struct
    {
        const char* name;
        std::vector<SPattern> data;
        std::vector<SPattern> candidates;
        uint32_t kind;
        double width;
        bool throwWidths;
        uint32_t status;
        uint32_t patternIndex;
        uint32_t fitModel = 0;
        bool throwOnClone = false;
        int widthsBeforeRefusal = -1;
    } cases[] = {
        {"kind 8, three charges, fixed start width", {At(1003.0)}, {single, At(1003.0), triple}, 8, 0.5, false, 1, 1},
        {"kind 8, three charges, free start width", {At(1003.0)}, {triple, single, At(1003.0)}, 8, 0.07, false, 1, 2},
        {"kind 5, fuzzy and rules", {At(1003.0)}, {single, At(1003.0), triple}, 5, 0.07, false, 1, 1},
        {"EMG refinement", {At(1003.0)}, {At(1003.0), single, triple}, 1, 0.07, false, 1, 0, 1},
        {"two-width fits", {At(1003.0)}, {single, At(1003.0), triple}, 6, 0.07, false, 1, 0, 2},
        {"negative height before a pattern off the data",
         {At(1003.0), At(1006.5, 2, -400.0)},
         {At(1003.0), At(1006.5), offData, At(1003.0)},
         1,
         0.07,
         false,
         402,
         1},
        {"pattern off the data before a negative height",
         {At(1003.0), At(1006.5, 2, -400.0)},
         {At(1003.0), offData, At(1006.5), At(1003.0)},
         1,
         0.07,
         false,
         401,
         1},
        {"a conversion that throws", {At(1003.0)}, {At(1003.0), single, triple}, 8, 0.5, true, 0, 0},
        // The fits then run on one thread through the transformator itself.
        {"a transformator that cannot be copied", {At(1003.0)}, {single, At(1003.0), triple}, 8, 0.5, false, 1, 1, 0,
         true},
        // Every fit converts through a copy of its own, so that a refusal
        // that one fit provokes reaches no other fit on the same thread.
        {"a transformator that refuses after its first width conversion",
         {At(1003.0)},
         {single, At(1003.0), triple, At(1003.0), single},
         8,
         0.5,
         false,
         1,
         3,
         0,
         false,
         1},
    };
    const int before = omp_get_max_threads();
    for (const auto& c : cases)
    {
        std::vector<SThreadedRun> runs;
        for (const int threads : {1, 2, 6})
        {
            omp_set_num_threads(threads);
            SStageRun run(c.data, c.candidates, 1003.0, c.width);
            // What an earlier candidate left.
            run.W().m_bFixedStartWidth = 1;
            run.W().m_dFixedStartWidth = 0.25;
            run.W().m_nFitModel = c.fitModel;
            auto& transformator = static_cast<CLinearTransformator&>(*run.W().m_Transformator);
            transformator.throwWidths = c.throwWidths;
            transformator.throwOnClone = c.throwOnClone;
            transformator.widthsBeforeRefusal = c.widthsBeforeRefusal;
            SThreadedRun r;
            try
            {
                r.status = run.Fit(c.kind);
            }
            catch (const std::exception& e)
            {
                r.error = e.what();
            }
            r.fit = run.context.m_FitRecord;
            r.peak = run.context.m_CurrentPeak;
            r.firstCharge = run.W().patterns[0].charge;
            r.patternIndex = run.W().m_nPatternIndex;
            r.fixedStartWidth = run.W().m_bFixedStartWidth;
            r.fixedStartWidthValue = run.W().m_dFixedStartWidth;
            runs.push_back(r);
        }
        omp_set_num_threads(before);
        const SThreadedRun& one = runs[0];
        EXPECT_EQ(one.status, c.status) << c.name;
        EXPECT_EQ(one.error.empty(), !c.throwWidths) << c.name;
        EXPECT_EQ(one.patternIndex, c.patternIndex) << c.name;
        for (size_t k = 1; k < runs.size(); ++k)
        {
            const SThreadedRun& r = runs[k];
            EXPECT_EQ(r.status, one.status) << c.name << " " << k;
            EXPECT_EQ(r.error, one.error) << c.name << " " << k;
            EXPECT_EQ(Bits(r.fit), Bits(one.fit)) << c.name << " " << k;
            EXPECT_TRUE(r.peak.IsEqualWisp(one.peak, -1, -1, -1, 0, 0, 0, 0, 0, 0)) << c.name << " " << k;
            EXPECT_EQ(r.peak.m_nCharge, one.peak.m_nCharge) << c.name << " " << k;
            EXPECT_EQ(r.firstCharge, one.firstCharge) << c.name << " " << k;
            EXPECT_EQ(r.patternIndex, one.patternIndex) << c.name << " " << k;
            EXPECT_EQ(r.fixedStartWidth, one.fixedStartWidth) << c.name << " " << k;
            EXPECT_EQ(r.fixedStartWidthValue, one.fixedStartWidthValue) << c.name << " " << k;
        }
    }
}
