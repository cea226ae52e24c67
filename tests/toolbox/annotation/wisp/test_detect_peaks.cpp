// The detection stage's search of one spectrum over stand-ins: a recording
// sum peak finder for the candidates and WISP peak and peak fit stages that
// answer 450, fail on a script or accept every candidate with a record of
// its own point. The spectrum is flat (100 counts) on a linear axis (mass =
// 1000 + 0.1 index) made through the calibration-interface classes.
#include "tests/toolbox/annotation/wisp/RecordingSumFinder.h"
#include "tests/toolbox/annotation/wisp/WispDetectionTestSupport.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/peaks/finders/FinderFactory.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::CRecordingSumFinder;
using KORU::TEST::Reported;
using KORU::TEST::Script;
using KORU::TEST::SFinderScript;

namespace
{

// What the stand-in WISP peak and peak fit stages do.
struct SStageScript
{
    // Empty: answer 450.
    std::function<uint32_t(CWispRunContext&, int)> wispPeak;
    // Asked after a successful wispPeak only; when it is empty the fit stage answers 450 as well.
    std::function<uint32_t(CWispRunContext&, int)> peakFit;
    // Both counters double as the zero-based call number handed to the scripts, so a test that
    // compares several searches has to reset them between runs.
    int wispCalls = 0;
    int fitCalls = 0;
    int32_t charge = 1;
};

SStageScript& Stages()
{
    static SStageScript script;
    return script;
}

class CStandInWispPeak final : public CWispP_WispPeak
{
public:
    // The class has no state of its own, so a clone keeps counting in, and answering from, the
    // same shared script.
    std::unique_ptr<CParameter> Clone() const override { return std::make_unique<CStandInWispPeak>(*this); }
    uint32_t Do_WispPeak(CWispRunContext& context) override
    {
        // The count goes up before the script runs, so a refused or failing call is counted too,
        // and the first call gets number 0.
        const int call = Stages().wispCalls++;
        return Stages().wispPeak ? Stages().wispPeak(context, call) : kWispNotProvided;
    }
};

class CStandInPeakFit final : public CWispP_PeakFit
{
public:
    std::unique_ptr<CParameter> Clone() const override { return std::make_unique<CStandInPeakFit>(*this); }
    uint32_t Do_PeakFit(CWispRunContext& context) override
    {
        const int call = Stages().fitCalls++;
        return Stages().peakFit ? Stages().peakFit(context, call) : kWispNotProvided;
    }
};

// Starts from the real pipeline stages and swaps just two of them, so the detection stage under
// test and its other helpers stay the real ones.
SWispStages StandInStages()
{
    SWispStages stages = CreatePipelineStages();
    stages.wispPeak = std::make_unique<CStandInWispPeak>();
    stages.peakFit = std::make_unique<CStandInPeakFit>();
    return stages;
}

// The record of the candidate's own point: its mass and intensity, a
// five-point profile of its height around the candidate's index.
uint32_t RecordOfThePoint(CWispRunContext& context, int)
{
    const CWispWorkspace& ws = *context.m_pWorkspace;
    const tagWispPeakPoint& p = ws.m_WorkPeakList[static_cast<size_t>(ws.m_nPeakIndex)];
    tagWispFinderResult& r = context.m_CurrentPeak;
    // Assigns the whole record, so the index and profile fields have to be filled in after it, and
    // a script that adds more fields must do so after calling this function.
    r = KORU::TEST::Record(p.mass, p.intensity, 10.0, 0.1, Stages().charge);
    // Two points left of the click, so that the middle of the five profile values falls on the
    // click itself: a click at 15 gives 13, and the profile covers 13 to 17.
    r.m_dWispLeftIndex = static_cast<double>(ws.m_nClickIndex) - 2.0;
    r.m_vIntensityExtra1 = {0.0, p.intensity / 2.0, p.intensity, p.intensity / 2.0, 0.0};
    return kWispSuccess;
}

// Leaves the current record as the WISP peak stage wrote it.
uint32_t Succeed(CWispRunContext&, int)
{
    return kWispSuccess;
}

// Every 30 points from 15 on, intensities falling from 1000.
std::vector<tagPeakFinderResult> ManyPeaks(size_t count, double top = 1000.0)
{
    // The masses follow the axis of SSearch, so index and mass agree. With the default top each
    // peak is 0.5 lower than the one before: 1000, 999.5, 999. The last index is 15 + 30 (count -
    // 1), and a test has to give its search more points than that: 600 peaks end at 17985 and need
    // the 18000 points used below.
    std::vector<tagPeakFinderResult> peaks;
    for (size_t j = 0; j < count; ++j)
    {
        const auto index = static_cast<uint32_t>(15 + 30 * j);
        peaks.push_back(
            Reported(index, index, 1000.0 + 0.1 * index, top - static_cast<double>(j) * top / 2000.0));
    }
    return peaks;
}

class WispDetectPeaks : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterFunctionObjects();
    }
    // Fresh scripts keep one test's peaks and call counts out of the next. The stage creator has
    // to be in place before a test constructs an SSearch, because the context in it has its stages
    // as soon as it exists.
    void SetUp() override
    {
        Script() = SFinderScript();
        Stages() = SStageScript();
        RegisterFinderClass<CRecordingSumFinder>(4);
        SetWispStageCreator(&StandInStages);
    }
    void TearDown() override
    {
        RegisterFinderCreator(4, {});
        SetWispStageCreator(nullptr);
    }
};

// A search of n points with the stand-in stages.
struct SSearch
{
    // The context and the detection stage keep the addresses of these vectors, so an SSearch must
    // stay where it was constructed. Tests may change the vectors' contents between construction
    // and Run, since the vector objects themselves do not move.
    explicit SSearch(uint32_t kind, size_t n = 100) : x(n), y(n, 100.0), noise(n, 1.0)
    {
        for (size_t i = 0; i < n; ++i)
        {
            x[i] = 1000.0 + 0.1 * static_cast<double>(i);
        }
        context.m_pX = &x;
        context.m_pY = &y;
        context.m_Parameter.SetOption1(kind);
        context.m_Parameter.SetMaxAcceptedCharge(1);
        // The stand-in records carry no pattern lines and rate 0: a goodness
        // threshold of 0 keeps them through the filters after the loop.
        context.m_Parameter.SetGoodnessThreshold(0.0);
        NewWorkspace();
        // Defaults of 100 peaks, no relative threshold and the full axis; a test calls SetUp again
        // before Run to replace them.
        SetUp(100, 0.0);
    }
    // As the finder makes it for every search.
    void NewWorkspace()
    {
        // The noise pointer lives in the workspace and has to be set again with each new one. The
        // baseline is set up from the parameter, so the last index is written there first.
        context.m_pWorkspace =
            std::make_unique<CWispWorkspace>(nullptr, CreateLinearCalibrationFromAxis(&x, x.size()));
        context.m_pWorkspace->m_pNoise = &noise;
        context.m_Parameter.SetToIndex(static_cast<uint32_t>(x.size() - 1));
        context.m_AbInitioBaseline->SetUp(context.m_Parameter);
    }
    // A high index of 0 stands for the last point. The relative threshold is in percent; the fixed
    // values are the signal-to-noise threshold 2, the intensity minimum 0 and maximum 1e9, and the
    // low index 0.
    void SetUp(uint32_t maxPeaks, double relThreshold, uint32_t high = 0)
    {
        context.m_DetectPeaks->SetUp(context, &detect, maxPeaks, relThreshold, 2.0, 0.0, 1e9, 0,
                                     high != 0 ? high : static_cast<uint32_t>(x.size() - 1));
    }
    uint32_t Run() { return context.m_DetectPeaks->Do_DetectPeaks(context); }
    const std::vector<tagWispFinderResult>& Records() const { return context.m_Result.GetWispPeaks(); }

    CWispRunContext context;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> noise;
    std::vector<double> detect;
};

} // namespace

TEST_F(WispDetectPeaks, MissingOrUnevenDataGiveAStatusAndTouchNothing)
{
    {
        SSearch s(1);
        // A stage whose SetUp was not called has no output to write to and answers 417, although
        // the context around it is complete.
        CWispP_DetectPeaks fresh;
        EXPECT_EQ(fresh.Do_DetectPeaks(s.context), 417u);
    }
    struct SCase
    {
        const char* name;
        std::function<void(SSearch&)> spoil;
    };
    const SCase cases[] = {
        {"no intensities", [](SSearch& s) { s.context.m_pY = nullptr; }},
        {"no abscissa", [](SSearch& s) { s.context.m_pX = nullptr; }},
        {"empty",
         [](SSearch& s)
         {
             s.y.clear();
             s.x.clear();
         }},
        {"fewer abscissa values", [](SSearch& s) { s.x.pop_back(); }},
        {"more abscissa values", [](SSearch& s) { s.x.push_back(2000.0); }},
    };
    for (const SCase& c : cases)
    {
        // The workspace is built from intact data and the case spoils them afterwards, so the 414
        // comes from the search's own check.
        SSearch s(1);
        s.detect.assign(3, 7.0);
        c.spoil(s);
        EXPECT_EQ(s.Run(), 414u) << c.name;
        EXPECT_EQ(s.detect, std::vector<double>(3, 7.0)) << c.name;
        EXPECT_TRUE(s.context.m_pWorkspace->m_vBuffer1.empty()) << c.name;
        EXPECT_EQ(Script().runs, 0) << c.name;
    }
    SSearch s(1);
    // The data are in order here; a missing workspace has the other status, 417 instead of 414.
    s.context.m_pWorkspace.reset();
    EXPECT_EQ(s.Run(), 417u);
}

TEST_F(WispDetectPeaks, TheHighIndexIsClampedAndTheWorkArraysAndOutputPrepared)
{
    SSearch s(1);
    s.SetUp(100, 0.0, 5000);
    s.detect.assign(120, 3.0);
    s.y[10] = 5e9; // above the maximum intensity
    ASSERT_EQ(s.Run(), 1u);
    EXPECT_EQ(s.context.m_DetectPeaks->GetHighIndex(), 99u);
    EXPECT_EQ(s.context.m_DetectPeaks->GetPoints(), 100u);
    // This reference ends with the workspace that NewWorkspace replaces below, so nothing may be
    // read through it after that call.
    const CWispWorkspace& ws = *s.context.m_pWorkspace;
    EXPECT_EQ(ws.m_nPoints, 100u);
    EXPECT_EQ(ws.m_dThreshSN, 2.0);
    // The second buffer keeps the data as they came, including the 5e9, while the first is the
    // work copy in which the saturated point is blanked.
    EXPECT_EQ(ws.m_vBuffer2, s.y);
    EXPECT_EQ(ws.m_vBuffer1[10], 0.0);
    // The output's first n values are reset, its tail kept.
    EXPECT_EQ(s.detect.size(), 120u);
    EXPECT_EQ(s.detect[99], 0.0);
    EXPECT_EQ(s.detect[100], 3.0);
    // No peaks: empty lists, the loop ends at once.
    EXPECT_TRUE(ws.m_WorkPeakList.empty());
    EXPECT_EQ(Stages().wispCalls, 0);
    // A short output grows.
    s.detect.assign(2, 1.0);
    s.NewWorkspace();
    ASSERT_EQ(s.Run(), 1u);
    EXPECT_EQ(s.detect, std::vector<double>(100, 0.0));
}

TEST_F(WispDetectPeaks, SettingsOfTheKindOfSpectrum)
{
    struct SCase
    {
        uint32_t kind;
        bool detectMode;
        uint32_t fitModel;
        uint32_t checkMode;
        uint8_t refine;
    };
    // Kinds 0 and 11 get the same settings as kind 9. Kind 2 is the one row run with the detect
    // mode switched off.
    const SCase cases[] = {{1, true, 1, 0, 0},  {2, false, 0, 0, 0}, {3, true, 1, 0, 0}, {4, true, 0, 0, 1},
                           {10, true, 0, 0, 1}, {5, true, 2, 1, 0},  {7, true, 2, 1, 0}, {6, true, 2, 0, 0},
                           {8, true, 0, 1, 0},  {9, true, 0, 1, 1},  {0, true, 0, 1, 1}, {11, true, 0, 1, 1}};
    for (const SCase& c : cases)
    {
        SSearch s(c.kind);
        s.context.m_Parameter.SetDetectModeSwitch(c.detectMode);
        // The script holds no peaks, so the settings are checked without a candidate: they are
        // written before the loop would try one.
        ASSERT_EQ(s.Run(), 1u) << c.kind;
        const CWispWorkspace& ws = *s.context.m_pWorkspace;
        EXPECT_EQ(ws.m_nFitModel, c.fitModel) << c.kind;
        EXPECT_EQ(ws.m_nPatternCheckMode, c.checkMode) << c.kind;
        EXPECT_EQ(ws.m_bRefineByCorrelation, c.refine) << c.kind;
    }
}

TEST_F(WispDetectPeaks, SaturatedRunsAreBlankedWithTheirLowerBorderPoint)
{
    CWispP_DetectPeaks stage;
    CWispRunContext context;
    std::vector<double> out;
    // Minimum 10, maximum 1000, indexes 0 to 12. A run is a stretch of points above the minimum,
    // and it is blanked when at least one of them is above the maximum.
    stage.SetUp(context, &out, 100, 0.0, 2.0, 10.0, 1000.0, 0, 12);
    std::vector<double> y = {5, 5, 20, 50, 2000, 60, 30, 5, 5, 1000, 500, 3000, 40, 2000};
    stage.BlankSaturatedRegions(y);
    // The run 2 .. 6 around 2000 with the border point 1; the run 9 .. 11
    // around 3000 (1000 is not above the maximum but above the minimum)
    // with the border point 8, up to the high index 12, which is kept; 13
    // lies beyond it.
    EXPECT_EQ(y, (std::vector<double>{5, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 40, 2000}));
    // The top value equals the maximum without exceeding it, so nothing is blanked.
    std::vector<double> calm = {5, 20, 1000, 20, 5};
    stage.BlankSaturatedRegions(calm);
    EXPECT_EQ(calm, (std::vector<double>{5, 20, 1000, 20, 5}));
    // A run at the low index stops there.
    stage.SetUp(context, &out, 100, 0.0, 2.0, 10.0, 1000.0, 1, 4);
    // The 50 at index 0 is above the minimum too and would belong to the run; it survives because
    // the low index is 1.
    std::vector<double> low = {50, 4000, 50, 5, 5};
    stage.BlankSaturatedRegions(low);
    EXPECT_EQ(low, (std::vector<double>{50, 0, 0, 5, 5}));
}

TEST_F(WispDetectPeaks, StagesAnswering450DiscardEveryCandidate)
{
    Script().peaks = ManyPeaks(3);
    SSearch s(1);
    ASSERT_EQ(s.Run(), 1u);
    EXPECT_TRUE(s.Records().empty());
    EXPECT_EQ(Stages().wispCalls, 3);
    // A candidate refused by the WISP peak stage does not reach the peak fit.
    EXPECT_EQ(Stages().fitCalls, 0);
    // Each candidate's neighbourhood is cleared in the work copy.
    const CWispWorkspace& ws = *s.context.m_pWorkspace;
    EXPECT_EQ(ws.m_vBuffer1[15], 0.0);
    EXPECT_EQ(ws.m_vBuffer1[45], 0.0);
    // Index 30 lies midway between the candidates at 15 and 45, so the cleared neighbourhood
    // reaches less than 15 points to either side.
    EXPECT_EQ(ws.m_vBuffer1[30], 100.0);
    EXPECT_EQ(s.detect, std::vector<double>(100, 0.0));
}

TEST_F(WispDetectPeaks, AWispPeakFailureSkipsThePeakFitOfThatCandidateOnly)
{
    Script().peaks = ManyPeaks(6);
    Stages().wispPeak = [](CWispRunContext& context, int call)
    {
        // Odd calls fail: of the six candidates, calls 0, 2 and 4 go on to the fit, which gives
        // the three fit calls and three records expected below.
        if (call % 2 != 0)
        {
            return 412u;
        }
        const uint32_t status = RecordOfThePoint(context, call);
        // One pattern line, so that the records have a model after the run.
        tagWispFinderResult& r = context.m_CurrentPeak;
        r.m_vPatternMasses = {r.m_dMass};
        r.m_vPatternIntensities = {r.m_dAbsIntensity};
        r.m_dWidthExtra2 = 0.1;
        r.m_dWispRightIndex = r.m_dWispLeftIndex + 4.0;
        return status;
    };
    Stages().peakFit = &Succeed;
    SSearch s(1, 200);
    // The data are the six peaks themselves, so that the refit after the
    // loop keeps the records as they are.
    for (size_t i = 0; i < s.y.size(); ++i)
    {
        s.y[i] = 0.0;
        for (const tagPeakFinderResult& p : Script().peaks)
        {
            // A Gaussian with a sigma of 0.1, one point of the axis, so the peaks 30 points apart
            // do not overlap noticeably.
            const double z = (s.x[i] - p.m_dMass) / 0.1;
            s.y[i] += p.m_dAbsIntensity * std::exp(-0.5 * z * z);
        }
    }
    ASSERT_EQ(s.Run(), 1u);
    EXPECT_EQ(Stages().wispCalls, 6);
    EXPECT_EQ(Stages().fitCalls, 3);
    ASSERT_EQ(s.Records().size(), 3u);
    // The output holds the model spectrum of the records kept.
    EXPECT_GT(s.detect[15], 0.0);
    EXPECT_EQ(s.detect[30], 0.0);
}

TEST_F(WispDetectPeaks, AcceptedRecordsStopAtTheKindsLimit)
{
    Script().peaks = ManyPeaks(600);
    Stages().wispPeak = &RecordOfThePoint;
    Stages().peakFit = &Succeed;
    struct SCase
    {
        uint32_t kind;
        uint32_t maxPeaks;
        size_t records;
    };
    // Kinds 1 and 3 accept four times the limit, kinds 4 and 10 one and a half times, where 101
    // gives 151.5 and comes out as 152. The huge limits would wrap in 32 bits: 4 x 2^30 is 0, and
    // 3 x 0x55555556 is 2. All 600 candidates must be accepted there. A limit of 0 still lets one
    // record through.
    const SCase cases[] = {{4, 100, 150}, {10, 100, 150},     {1, 100, 400},      {3, 101, 404},
                           {4, 101, 152}, {1, 1u << 30, 600}, {4, 1u << 30, 600}, {4, 0x55555556u, 600},
                           {1, 0, 1},     {4, 0, 1},          {6, 0, 1}};
    for (const SCase& c : cases)
    {
        Script().runs = 0;
        SSearch s(c.kind, 18000);
        s.SetUp(c.maxPeaks, 0.0);
        ASSERT_EQ(s.Run(), 1u) << c.kind;
        EXPECT_EQ(s.Records().size(), c.records) << c.kind << " " << c.maxPeaks;
    }
}

TEST_F(WispDetectPeaks, WithNoPeakLimitOneCandidateIsTriedForEveryKind)
{
    Script().peaks = ManyPeaks(5);
    for (uint32_t kind = 0; kind <= 10; ++kind)
    {
        // The counter is shared by the searches of this loop. The stages answer 450 here, so the
        // single call shows that the limit also ends the loop when the candidate was refused.
        Stages().wispCalls = 0;
        SSearch s(kind, 200);
        s.SetUp(0, 0.0);
        ASSERT_EQ(s.Run(), 1u);
        EXPECT_EQ(Stages().wispCalls, 1) << kind;
    }
}

TEST_F(WispDetectPeaks, AnyChargeLimitAcceptsAChargeThreeRecord)
{
    Script().peaks = ManyPeaks(2);
    Stages().wispPeak = &RecordOfThePoint;
    Stages().peakFit = &Succeed;
    Stages().charge = 3;
    // The largest 32-bit value lets charge 3 pass and must not act as -1, which would refuse both
    // records; a limit of 2 does refuse them.
    for (const uint32_t limit : {0xFFFFFFFFu, 2u})
    {
        SSearch s(1, 200);
        s.context.m_Parameter.SetMaxAcceptedCharge(limit);
        ASSERT_EQ(s.Run(), 1u);
        EXPECT_EQ(s.Records().size(), limit == 2 ? 0u : 2u) << limit;
    }
}

TEST_F(WispDetectPeaks, ASecondSearchOnTheSameStageGivesTheRecordsOfAFreshStage)
{
    Stages().wispPeak = &RecordOfThePoint;
    Stages().peakFit = &Succeed;
    // A strong spectrum first, then a weak one, with a relative threshold
    // of 50 %.
    SSearch reused(1, 400);
    // The data lie at 20000 while the reported peaks start at 10000, so the base peak checked
    // below can only come from the finder's peaks.
    reused.y.assign(400, 20000.0);
    Script().peaks = ManyPeaks(10, 10000.0);
    reused.SetUp(100, 50.0);
    ASSERT_EQ(reused.Run(), 1u);
    EXPECT_EQ(reused.Records().size(), 10u);
    EXPECT_EQ(reused.context.m_DetectPeaks->GetBasePeak(), 10000.0);

    // If the base peak of 10000 survived from the first search, the 50 % threshold would stay at
    // 5000 and all of these peaks, 100 down to 99.55, would fall below it.
    Script().peaks = ManyPeaks(10, 100.0);
    reused.y.assign(400, 100.0);
    // Records and workspace belong to the context and are renewed by hand, which leaves the stage
    // itself as the one thing carried over from the first search.
    reused.context.m_Result.ClearWispData();
    reused.NewWorkspace();
    reused.SetUp(100, 50.0);
    ASSERT_EQ(reused.Run(), 1u);
    SSearch fresh(1, 400);
    fresh.SetUp(100, 50.0);
    ASSERT_EQ(fresh.Run(), 1u);
    ASSERT_EQ(fresh.Records().size(), 10u);
    ASSERT_EQ(reused.Records().size(), fresh.Records().size());
    for (size_t i = 0; i < fresh.Records().size(); ++i)
    {
        EXPECT_EQ(reused.Records()[i].m_dMass, fresh.Records()[i].m_dMass);
    }
    EXPECT_EQ(reused.context.m_DetectPeaks->GetBasePeak(), 100.0);
}

TEST_F(WispDetectPeaks, TheMaximumStructureAndThePlainScansGiveTheSameRecords)
{
    // Intensities in an order unlike the masses', some equal.
    std::vector<tagPeakFinderResult> peaks = ManyPeaks(300);
    for (size_t j = 0; j < peaks.size(); ++j)
    {
        // 37 and 101 have no common factor, so the values from 100 to 1100 repeat after 101 peaks;
        // among 300 peaks each occurs two or three times, which tests how ties are broken.
        peaks[j].SetAbsIntensity(static_cast<double>((j * 37) % 101) * 10.0 + 100.0);
    }
    Script().peaks = peaks;
    // Every third candidate is refused.
    Stages().wispPeak = [](CWispRunContext& context, int call)
    { return call % 3 == 2 ? 403u : RecordOfThePoint(context, call); };
    Stages().peakFit = &Succeed;
    std::vector<std::vector<double>> masses;
    for (const uint32_t kind : {1u, 4u})
    {
        for (const bool plain : {false, true})
        {
            // Both runs must start at call 0, or the refusals would fall on other candidates.
            Stages().wispCalls = 0;
            SSearch s(kind, 9000);
            s.context.m_DetectPeaks->SetPlainScans(plain);
            if (kind == 4)
            {
                // The axis runs from 1000 to 1899.9, so this range cuts off peaks at both ends.
                s.context.m_Parameter.SetMassRangeLow(1100.0);
                s.context.m_Parameter.SetMassRangeHigh(1700.0);
            }
            ASSERT_EQ(s.Run(), 1u);
            std::vector<double> m;
            for (const tagWispFinderResult& r : s.Records())
            {
                m.push_back(r.m_dMass);
            }
            masses.push_back(m);
        }
        // Two empty lists would compare equal and prove nothing.
        EXPECT_FALSE(masses[masses.size() - 1].empty());
        EXPECT_EQ(masses[masses.size() - 2], masses[masses.size() - 1]) << kind;
    }
}

TEST_F(WispDetectPeaks, AFailingFinderEndsTheSearchWithItsStatus)
{
    Script().peaks = ManyPeaks(3);
    Script().findStatus = 1234;
    SSearch s(1);
    // The finder's status comes back unchanged, and the peaks it has scripted are not tried.
    EXPECT_EQ(s.Run(), 1234u);
    EXPECT_EQ(Stages().wispCalls, 0);
}

namespace
{

// Refuses at the first question. The loop asks after it has handled a candidate, so one record
// remains, and the run still ends with success.
class CStopAfterOne final : public IRequest
{
public:
    bool Continue() override { return false; }
};

} // namespace

TEST_F(WispDetectPeaks, TheRequestStopsTheLoopAndOption9KeepsTheBestRecords)
{
    Script().peaks = ManyPeaks(20);
    Stages().wispPeak = &RecordOfThePoint;
    Stages().peakFit = &Succeed;
    {
        // Declared before the search because the parameter keeps a pointer to it.
        CStopAfterOne stop;
        SSearch s(1, 700);
        s.context.m_Parameter.SetRequest(&stop);
        ASSERT_EQ(s.Run(), 1u);
        EXPECT_EQ(s.Records().size(), 1u);
    }
    {
        // Limit 3: twelve records, sorted by absolute intensity (key 4) and
        // cut to three.
        SSearch s(1, 700);
        // Kind 1 accepts four times the limit, 4 x 3 = 12 of the 20 candidates, before the list is
        // cut.
        s.SetUp(3, 0.0);
        // The qualified name calls the base class's setter, whatever the derived parameter class
        // declares under the same name.
        s.context.m_Parameter.CBaseFinderParameter::SetOption9(4);
        ASSERT_EQ(s.Run(), 1u);
        ASSERT_EQ(s.Records().size(), 3u);
        EXPECT_EQ(s.Records()[0].m_dAbsIntensity, 1000.0);
        EXPECT_GT(s.Records()[1].m_dAbsIntensity, s.Records()[2].m_dAbsIntensity);
    }
}
