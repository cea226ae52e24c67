// The stage base and its status 450, the detection set-up, the work records
// and the run context with its stage creator.
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/core/BaseException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

// Every operation of the four stages, called on a stage.
uint32_t Call(CWispImpParameter& stage, int operation, CWispRunContext& context)
{
    // The numbers match SCase::provided in the first test, which passes 0 to 3, so the default
    // branch stands for operation 3.
    switch (operation)
    {
    case 0:
        return stage.Do_AbInitioBaseline(context);
    case 1:
        return stage.Do_DetectPeaks(context);
    case 2:
        return stage.Do_WispPeak(context);
    default:
        return stage.Do_PeakFit(context);
    }
}

} // namespace

// Crosses four stages with four operations and skips the diagonal, where a stage meets the
// operation it provides. That leaves 4 x 3 = 12 calls, made through the common base, that must
// come back with kWispNotProvided.
TEST(WispStages, EachStageHasItsTypeIdAndPlaceAndAnswers450ToTheOperationsItLacks)
{
    CWispRunContext context;
    struct SCase
    {
        // Borrowed from the context, which is declared before the table and so outlives it.
        CWispImpParameter* stage;
        uint32_t typeId;
        uint32_t place;
        // The operation the stage provides so far, -1 for none yet.
        int provided;
    };
    const SCase cases[] = {{context.m_AbInitioBaseline.get(), 32, 1, 0},
                           {context.m_DetectPeaks.get(), 34, 2, 1},
                           {context.m_WispPeak.get(), 35, 3, 2},
                           {context.m_PeakFit.get(), 36, 4, 3}};
    // Known values to compare with after the loop, since a refused operation must not touch the
    // caller's vector.
    std::vector<double> y = {1.0, 2.0, 3.0};
    context.m_pY = &y;
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.stage->GetType(), c.typeId);
        EXPECT_EQ(c.stage->GetStage(), c.place);
        for (int operation = 0; operation < 4; ++operation)
        {
            // The provided operation does its own work and answers with its own status. The
            // detection stage, for one, returns kWispObjectMissing when it runs before its set-up.
            if (operation == c.provided)
            {
                continue;
            }
            EXPECT_EQ(Call(*c.stage, operation, context), kWispNotProvided) << c.typeId << " op " << operation;
        }
        // The clone comes back through the parameter base, so its type id shows which class was
        // really copied.
        EXPECT_EQ(c.stage->Clone()->GetType(), c.typeId);
    }
    // The refused calls must leave no trace: the input is unchanged, no result was added and no
    // workspace was created.
    EXPECT_EQ(y, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_TRUE(context.m_Result.GetWispPeaks().empty());
    EXPECT_FALSE(context.m_pWorkspace);
}

// A relative threshold from 0 to 100, both ends included, is stored as given; the values outside,
// -1 and 150, become 0, so 150 is not cut to 100. A maximum intensity that is not above the
// minimum is replaced by 2^1023: a maximum of 7 is replaced with minimum 7 as well as with minimum
// 8, while 1 with minimum 0 stays.
TEST(WispDetectPeaks, SetUpStoresTheSettingsWithItsTwoCorrections)
{
    struct SCase
    {
        double relThreshold, minIntensity, maxIntensity;
        double storedRel, storedMax;
    };
    const SCase cases[] = {
        {50.0, 10.0, 1000.0, 50.0, 1000.0},
        {0.0, 0.0, 1.0, 0.0, 1.0},
        {100.0, 0.0, 1.0, 100.0, 1.0},
        {-1.0, 0.0, 1.0, 0.0, 1.0},
        {150.0, 0.0, 1.0, 0.0, 1.0},
        {5.0, 7.0, 7.0, 5.0, 8.98846567431158e307},
        {5.0, 8.0, 7.0, 5.0, 8.98846567431158e307},
    };
    CWispRunContext context;
    for (const SCase& c : cases)
    {
        // One stage serves all rows, so a set-up must also replace what the row before left
        // behind, such as the threshold 0 stored for 150 before the row with 5.
        CWispP_DetectPeaks& stage = *context.m_DetectPeaks;
        // The values 17, 3.5, 4 and 900 all differ, so an argument stored in the wrong member
        // shows up in the getters below.
        EXPECT_EQ(stage.SetUp(context, nullptr, 17, c.relThreshold, 3.5, c.minIntensity, c.maxIntensity, 4, 900),
                  1u);
        EXPECT_EQ(stage.GetRelThreshold(), c.storedRel) << c.relThreshold;
        EXPECT_EQ(stage.GetMaxIntensity(), c.storedMax) << c.maxIntensity;
        EXPECT_EQ(stage.GetMinIntensity(), c.minIntensity);
        EXPECT_EQ(stage.GetThreshSN(), 3.5);
        EXPECT_EQ(stage.GetMaxPeaks(), 17u);
        EXPECT_EQ(stage.GetLowIndex(), 4u);
        EXPECT_EQ(stage.GetHighIndex(), 900u);
    }
    // Ties the decimal literal of the table to 2^1023 exactly, as EXPECT_EQ on doubles allows no
    // rounding difference.
    EXPECT_EQ(std::ldexp(1.0, 1023), 8.98846567431158e307);
}

TEST(WispDetectPeaks, OutputVectorIsTheCallersOrOneOwnVectorKeptAcrossSearches)
{
    CWispRunContext context;
    CWispP_DetectPeaks& stage = *context.m_DetectPeaks;
    // A null output argument makes the stage create a vector of its own.
    stage.SetUp(context, nullptr, 1, 0, 0, 0, 1, 0, 0);
    std::vector<double>* own = stage.GetDetectOut();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(stage.OwnsDetectOut());
    // Setting up again without a caller's vector must keep the address, so a pointer taken from
    // GetDetectOut earlier stays valid.
    stage.SetUp(context, nullptr, 1, 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(stage.GetDetectOut(), own);

    // A caller's vector, then none: the stage goes back to a vector of its
    // own and never takes the caller's for its own.
    auto caller = std::make_unique<std::vector<double>>(3, 7.0);
    stage.SetUp(context, caller.get(), 1, 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(stage.GetDetectOut(), caller.get());
    EXPECT_FALSE(stage.OwnsDetectOut());
    stage.SetUp(context, nullptr, 1, 0, 0, 0, 1, 0, 0);
    // Only the difference from the caller's vector is checked; whether the first own vector comes
    // back is left open.
    EXPECT_NE(stage.GetDetectOut(), caller.get());
    EXPECT_TRUE(stage.OwnsDetectOut());
    // Destroying the stage must not free the vector it had borrowed: the unique_ptr here still
    // owns it and reads it next.
    context.m_DetectPeaks.reset();
    EXPECT_EQ(*caller, (std::vector<double>(3, 7.0)));
}

TEST(WispDetectPeaks, CopyOwnsACopyOfTheOwnVectorAndSharesTheCallers)
{
    CWispRunContext context;
    CWispP_DetectPeaks& source = *context.m_DetectPeaks;
    source.SetUp(context, nullptr, 9, 1, 2, 3, 4, 5, 6);
    // Recognisable content, so that the copy is shown to take over the values and not just to
    // create an empty vector.
    source.GetDetectOut()->assign(4, 2.5);
    auto copy = std::make_unique<CWispP_DetectPeaks>(source);
    EXPECT_NE(copy->GetDetectOut(), source.GetDetectOut());
    EXPECT_TRUE(copy->OwnsDetectOut());
    // The source goes before the copy is read; a copy that shared the source's vector would now
    // point to freed memory.
    context.m_DetectPeaks.reset();
    EXPECT_EQ(*copy->GetDetectOut(), (std::vector<double>(4, 2.5)));
    EXPECT_EQ(copy->GetMaxPeaks(), 9u);
    EXPECT_EQ(copy->GetHighIndex(), 6u);

    std::vector<double> caller;
    CWispP_DetectPeaks borrowing;
    borrowing.SetUp(context, &caller, 1, 0, 0, 0, 1, 0, 0);
    CWispP_DetectPeaks assigned;
    // Assignment of a borrowing stage copies the pointer, not the values, so the caller's vector
    // has to outlive both stages.
    assigned = borrowing;
    EXPECT_EQ(assigned.GetDetectOut(), &caller);
    EXPECT_FALSE(assigned.OwnsDetectOut());
}

TEST(WispPeakStage, SetBuildingBlocksStoresBothStringsAndThePatternParameter)
{
    CWispP_WispPeak stage;
    // The default before any set-up, which the 0.01 below must replace.
    EXPECT_EQ(stage.GetPatternParam(), 0.05);
    stage.SetBuildingBlocks("C 4.9384 N 1.3577 O 1.4773 S 0.0417 H 7.7583", "", 0.01);
    EXPECT_EQ(stage.GetBuildStr1(), "C 4.9384 N 1.3577 O 1.4773 S 0.0417 H 7.7583");
    EXPECT_EQ(stage.GetBuildStr2(), "");
    EXPECT_EQ(stage.GetPatternParam(), 0.01);
}

TEST(WispWorkspace, FreshWorkspaceHasTheDefaultSpacingAndNothingElse)
{
    // A null first argument and an empty transformator are enough to construct a workspace.
    const CWispWorkspace workspace(nullptr, {});
    EXPECT_EQ(workspace.m_dIsotopeSpacing, 1.0023);
    EXPECT_TRUE(workspace.patterns.empty());
    EXPECT_TRUE(workspace.m_vBuffer1.empty());
    EXPECT_TRUE(workspace.m_vBuffer2.empty());
    EXPECT_EQ(workspace.m_pNoise, nullptr);
    EXPECT_EQ(workspace.m_bFitMode, 0);
    EXPECT_EQ(workspace.m_bFixedStartWidth, 0);
    EXPECT_EQ(workspace.m_bLimitWidth, 0);
    EXPECT_EQ(workspace.m_bLimitWidthTight, 0);
    EXPECT_TRUE(workspace.m_PeakList.empty() && workspace.m_PeakListCopy.empty() && workspace.m_WorkPeakList.empty());
}

TEST(WispWorkspace, AssignedCopyKeepsItsArraysWhenTheSourceGoes)
{
    const std::vector<double> noise = {0.5, 0.25};
    auto source = std::make_unique<CWispWorkspace>(nullptr, TransformatorPtr());
    source->m_vBuffer1 = {1.0, 2.0, 3.0};
    source->m_vBuffer2 = {4.0, 5.0, 6.0};
    source->m_nPoints = 3;
    // The workspace only points to the noise. CopyFrom passes on the same address, so the noise
    // must outlive the target as well.
    source->m_pNoise = &noise;
    source->patterns.resize(2);
    source->patterns[1].charge = 2;
    source->patterns[1].massesTheory = {500.0, 500.5};
    // Filled by position: the fourth value is the intensity read back as 1000.0 below, so the
    // order of the record's members matters here.
    source->m_PeakList.push_back({12.5, 400.0, 0.1, 1000.0, 20.0, 1});
    // Differs from the default 1.0023, so a target that merely kept its own default would fail.
    source->m_dIsotopeSpacing = 1.00235;

    CWispWorkspace target(nullptr, {});
    // Content from before the copy, which CopyFrom must replace and not extend: {9.0} becomes
    // {1.0, 2.0, 3.0}.
    target.m_vBuffer1 = {9.0};
    target.CopyFrom(*source);
    source.reset();
    EXPECT_EQ(target.m_vBuffer1, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(target.m_vBuffer2, (std::vector<double>{4.0, 5.0, 6.0}));
    EXPECT_EQ(target.m_nPoints, 3u);
    EXPECT_EQ(target.m_pNoise, &noise);
    ASSERT_EQ(target.patterns.size(), 2u);
    EXPECT_EQ(target.patterns[1].massesTheory, (std::vector<double>{500.0, 500.5}));
    ASSERT_EQ(target.m_PeakList.size(), 1u);
    EXPECT_EQ(target.m_PeakList[0].intensity, 1000.0);
    EXPECT_EQ(target.m_dIsotopeSpacing, 1.00235);
}

TEST(WispWorkRecords, SelfAssignmentLeavesPatternsAndFitRecordsUnchanged)
{
    tagWispInputPattern pattern;
    pattern.charge = 3;
    pattern.intensities = {1.0, 0.6};
    pattern.massesTheory = {700.0, 700.33};
    pattern.m_dMassCorrection = -0.01;
    // Assigning through a reference keeps the self-assignment from being an obvious one that
    // compilers warn about. An operator that cleared its vectors before copying would lose them
    // here.
    const tagWispInputPattern& alias = pattern;
    pattern = alias;
    EXPECT_EQ(pattern.charge, 3u);
    EXPECT_EQ(pattern.intensities, (std::vector<double>{1.0, 0.6}));
    EXPECT_EQ(pattern.massesTheory, (std::vector<double>{700.0, 700.33}));
    EXPECT_EQ(pattern.m_dMassCorrection, -0.01);

    tagWispFitRecord record;
    record.m_dPosition = 10.5;
    record.m_Curve = {1.0, 2.0};
    const tagWispFitRecord& recordAlias = record;
    record = recordAlias;
    EXPECT_EQ(record.m_dPosition, 10.5);
    EXPECT_EQ(record.m_Curve, (std::vector<double>{1.0, 2.0}));

    const tagWispFitRecord fresh;
    EXPECT_EQ(fresh.m_dEmgTau, 0.0);
    EXPECT_TRUE(fresh.m_Curve.empty());
    // A lower bound checked at compile time: with 8-byte doubles, 30 x 8 + 2 x 4 = 248 bytes.
    // Padding and further members may add to it.
    static_assert(sizeof(tagWispFitRecord) >= 30 * sizeof(double) + 2 * sizeof(uint32_t));
}

namespace
{

// A creator whose detection stage records its set-up, standing in for the
// pipeline as a finder's test would.
class CRecordingDetection : public CWispP_DetectPeaks
{
public:
    uint32_t SetUp(CWispRunContext& context, std::vector<double>* out, uint32_t maxPeaks, double rel, double sn,
                   double minI, double maxI, uint32_t low, uint32_t high) override
    {
        ++m_nSetUps;
        return CWispP_DetectPeaks::SetUp(context, out, maxPeaks, rel, sn, minI, maxI, low, high);
    }
    // A status of the test's own, by which the caller can tell that this class answered.
    uint32_t Do_DetectPeaks(CWispRunContext&) override { return 777; }
    // Copies as this class, so that a cloned stage keeps both its overrides and its count of
    // set-ups.
    std::unique_ptr<CParameter> Clone() const override { return std::make_unique<CRecordingDetection>(*this); }

    int m_nSetUps = 0;
};

SWispStages RecordingStages()
{
    // Starting from the pipeline's stages keeps the other three filled, as a context refuses a set
    // with a stage left out.
    SWispStages stages = CreatePipelineStages();
    stages.detectPeaks = std::make_unique<CRecordingDetection>();
    return stages;
}

SWispStages IncompleteStages()
{
    SWispStages stages = CreatePipelineStages();
    stages.peakFit.reset();
    return stages;
}

// Restores the pipeline's own creator when a test ends.
struct SCreatorGuard
{
    explicit SCreatorGuard(WispStageCreator creator) { SetWispStageCreator(creator); }
    // Runs also when a failed ASSERT leaves the test early, so the creator does not carry over
    // into later tests.
    ~SCreatorGuard() { SetWispStageCreator(nullptr); }
};

} // namespace

TEST(WispRunContext, StagesComeFromTheInstalledCreatorAndCopyIntoTheirClass)
{
    {
        // The guard comes before the context because the context takes its stages from the creator
        // while it is constructed.
        const SCreatorGuard guard(&RecordingStages);
        CWispRunContext context;
        ASSERT_EQ(context.m_DetectPeaks->Do_DetectPeaks(context), 777u);
        context.m_DetectPeaks->SetUp(context, nullptr, 1, 0, 0, 0, 1, 0, 0);
        // The count goes from 0 to 1 before the copy, so a freshly created recording stage in
        // place of a cloned one would show 0.
        const CWispRunContext copy(context);
        const auto* recorded = dynamic_cast<const CRecordingDetection*>(copy.m_DetectPeaks.get());
        ASSERT_NE(recorded, nullptr);
        EXPECT_EQ(recorded->m_nSetUps, 1);
    }
    // The pipeline's own detection stage: without its set-up it has no
    // output vector.
    CWispRunContext context;
    EXPECT_EQ(dynamic_cast<const CRecordingDetection*>(context.m_DetectPeaks.get()), nullptr);
    EXPECT_EQ(context.m_DetectPeaks->Do_DetectPeaks(context), kWispObjectMissing);
}

TEST(WispRunContext, CreatorThatLeavesAStageOutIsRefused)
{
    const SCreatorGuard guard(&IncompleteStages);
    EXPECT_THROW(CWispRunContext(), KORU::QOR::EXCEPTION::CBaseException);
}

TEST(WispRunContext, CopyHasItsOwnWorkspaceAndStageVectorsAndNoSpectrum)
{
    auto source = std::make_unique<CWispRunContext>();
    std::vector<double> x = {1.0, 2.0};
    std::vector<double> y = {3.0, 4.0};
    source->m_pX = &x;
    source->m_pY = &y;
    source->m_AbInitioBaseline->SetUp(source->m_Parameter);
    source->m_AbInitioBaseline->GetNoise()->assign(2, 0.75);
    source->m_pWorkspace = std::make_unique<CWispWorkspace>(nullptr, TransformatorPtr());
    // Points into the source's own baseline stage, the one link within the context that a plain
    // copy of the pointer would get wrong.
    source->m_pWorkspace->m_pNoise = source->m_AbInitioBaseline->GetNoise();
    source->m_pWorkspace->m_vBuffer1 = {3.0, 4.0};
    source->m_CurrentPeak.m_bHasCharge = true;
    source->m_CurrentPeak.m_nCharge = 2;
    source->m_FitRecord.m_dHeight = 55.0;

    const CWispRunContext copy(*source);
    // From here on, whatever the copy still shared with the source would dangle.
    source.reset();
    // The spectrum pointers are not carried over, so a copy needs its own before it can work on
    // data.
    EXPECT_EQ(copy.m_pX, nullptr);
    EXPECT_EQ(copy.m_pY, nullptr);
    ASSERT_TRUE(copy.m_pWorkspace);
    EXPECT_EQ(copy.m_pWorkspace->m_vBuffer1, (std::vector<double>{3.0, 4.0}));
    // The copy's workspace must point to the noise of the copy's baseline stage, not to that of
    // the destroyed source.
    ASSERT_EQ(copy.m_pWorkspace->m_pNoise, copy.m_AbInitioBaseline->GetNoise());
    EXPECT_EQ(*copy.m_pWorkspace->m_pNoise, (std::vector<double>(2, 0.75)));
    EXPECT_EQ(copy.m_CurrentPeak.m_nCharge, 2);
    EXPECT_EQ(copy.m_FitRecord.m_dHeight, 55.0);
}
