// The run sequence of the deisotoping engine on a real TOF facade: return
// codes, the width model and its set-up, the thresholds, the mass range,
// the WISP records and the deconvolution. The pattern search is the test
// seam (records chosen by the test), the deconvolution a recording seam and
// the peak search the recording filter and finder doubles.
#include "tests/toolbox/annotation/deisotoping/DeisotopingTestSupport.h"
#include "toolbox/core/parameters/TorvePeakFinderParameter.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::TEST::DEISOTOPING;

namespace
{

// One row for each call of the deconvolution seam. SetUp fills it by position in a braced list, so
// a new field has to take the same place in both. The widths start at -1, which no test expects,
// so an unfilled row cannot pass for a real call.
struct SDeconvolutionCall
{
    // The number of records in the result at the moment of the call, which shows what the run had
    // already filtered out by then.
    size_t records = 0;
    uint32_t mode = 0;
    double carrier = 0.0;
    bool positive = false;
    double w1 = -1.0;
    double w2 = -1.0;
    int32_t calibrationMode = 0;
};

// A record no test hands over, with a mass of 4321 that appears nowhere else here. If a run left
// it in the result, the counts and mass lists would show it.
tagWispFinderResult OldRecord()
{
    tagWispFinderResult r;
    r.SetMass(4321.0);
    r.SetAbsIntensity(9.0);
    return r;
}

// A test changes m_Parameter, chooses the found records with Appends and then calls Run or
// RunOnPeaks. SetUp removes the pattern seam and replaces the parameter block, so loops over a
// table have to call it before either is prepared.
class DeisotopingRun : public ::testing::Test
{
public:
    static constexpr uint32_t kPoints = 1000;

    // Also a fresh start for the next case of a table (the engine stays).
    void SetUp() override
    {
        // Loops over cases count on the script of the doubles starting again here: they expect
        // exactly one finder.SetParameter call, or none, in each case.
        InstallSearchDoubles();
        m_Masses.clear();
        m_Intensities.clear();
        m_SeamModels.clear();
        m_Deconvolutions.clear();
        m_nDeconvolutionAnswer = 0;
        m_Result = CWispResult();
        // Without this, a case that does not call Appends would get the records and the code of
        // the case before it.
        m_Engine.SetPatternSearchSeam(nullptr);
        m_pSteps = std::make_shared<CCountingSteps>();
        // The fixture shares the steps with the engine's generator, so a test can script a failure
        // through distributionStatus and read the number of set-ups afterwards. A new object
        // starts that count again.
        m_Engine.GetPatternGenerator().SetSteps(m_pSteps);
        CCalibrator calibrator = TofCalibrator();
        for (uint32_t i = 0; i < kPoints; ++i)
        {
            // The mass column comes from the same calibrator that goes into the parameter block,
            // so index and mass agree.
            m_Masses.push_back(calibrator.IndexToMass(i));
            m_Intensities.push_back(10.0 + static_cast<double>(i % 7));
        }
        m_Parameter = ParameterWith(calibrator);
        // The lambda holds the fixture's pointer. This is sound because the engine is a member of
        // the fixture and does not outlive it.
        m_Engine.SetDeconvolutionSeam([this](CWispResult& result, CCalibrator& c, uint32_t mode, double carrier,
                                             bool positive, double w1, double w2) {
            m_Deconvolutions.push_back(
                {result.GetNumPeaks(), mode, carrier, positive, w1, w2, static_cast<int32_t>(c.GetCalibrationMode())});
            return m_nDeconvolutionAnswer;
        });
        // Two old records go in before each run, so a count of zero afterwards proves that the run
        // emptied the result and not merely that it added nothing.
        m_Result.SetWispPeaks({OldRecord(), OldRecord()});
    }

    // The pattern search hands over these records and answers the code.
    void Appends(std::vector<CInternalResults> records, int32_t code = 0)
    {
        // Records and code are captured by value: the seam is called after Appends has returned,
        // and twice when a test runs the engine twice.
        m_Engine.SetPatternSearchSeam([this, records, code](DeisotopingEngine& engine, uint32_t model) {
            // Besides the width model, this entry proves that the run got as far as the pattern
            // search; an empty list means it stopped earlier.
            m_SeamModels.push_back(model);
            // The records replace whatever the engine held, despite the method's name.
            engine.GetResults() = records;
            return code;
        });
    }

    // The engine gets pointers into the fixture's own columns, so what it writes is visible in
    // m_Intensities. An empty holder makes it search for peaks, and a filled one is used as it is.
    uint32_t Run(std::shared_ptr<CBasePeakFinderResult>& peaks)
    {
        return m_Engine.Run(m_Masses.data(), m_Intensities.data(), static_cast<uint32_t>(m_Masses.size()), peaks,
                            m_Parameter, m_Result);
    }
    // A run on a peak list of three peaks (no search).
    uint32_t RunOnPeaks()
    {
        // The middle peak is the base peak: a relative threshold of 10 % means an intensity of 100
        // in the tests that use this list.
        m_pPeaks = PeakList({900.0, 1000.0, 1100.0}, {100.0, 1000.0, 50.0});
        return Run(m_pPeaks);
    }

    // Keeps the order in which the run stored the records, so a comparison with this list checks
    // the order as well as the selection.
    std::vector<double> RecordMasses() const
    {
        std::vector<double> out;
        for (const tagWispFinderResult& r : m_Result.GetWispPeaks())
        {
            out.push_back(r.m_dMass);
        }
        return out;
    }

    // Lives through repeated SetUp calls within one test, so each case also checks that the engine
    // carries nothing over from the case before.
    DeisotopingEngine m_Engine;
    std::shared_ptr<CCountingSteps> m_pSteps;
    std::vector<double> m_Masses;
    std::vector<double> m_Intensities;
    CWisp2Parameter m_Parameter;
    CWispResult m_Result;
    std::shared_ptr<CBasePeakFinderResult> m_pPeaks;
    std::vector<uint32_t> m_SeamModels;
    std::vector<SDeconvolutionCall> m_Deconvolutions;
    uint32_t m_nDeconvolutionAnswer = 0;
};

} // namespace

TEST_F(DeisotopingRun, NewEngineHoldsTheIcrSetUpAndAChargeGridOf800)
{
    EXPECT_EQ(m_Engine.GetChargeGrid(), std::vector<double>(800, 0.0));
    EXPECT_EQ(m_Engine.GetChargeGridScores().size(), 800u);
    CInternalParameters icr;
    EXPECT_TRUE(m_Engine.GetInternalParameters() == icr);
    EXPECT_TRUE(m_Engine.GetResults().empty());

    m_Engine.GetChargeGrid().resize(900, 1.0);
    m_Engine.ChargeGridCount() = 5;
    m_Engine.AcceptedPatternCount() = 3;
    m_Engine.GetIntensityQueue().Insert(1.0, 2u);
    m_Engine.GetMassIndex().emplace(1.0, 2u);
    m_Engine.GetResults().push_back(Found(1.0, 1.0));
    // The reset empties the counters, the queue, the index and the results but does not shrink the
    // charge grid: 900 entries stay 900 and do not go back to 800.
    m_Engine.ResetWorkState();
    EXPECT_EQ(m_Engine.GetChargeGrid().size(), 900u);
    EXPECT_EQ(m_Engine.ChargeGridCount(), 0u);
    EXPECT_EQ(m_Engine.GetAcceptedPatternCount(), 0u);
    EXPECT_TRUE(m_Engine.GetIntensityQueue().Empty() && m_Engine.GetMassIndex().empty());
    EXPECT_TRUE(m_Engine.GetResults().empty());
}

TEST_F(DeisotopingRun, FailedRunsReturnTheirCodeAndLeaveNoRecordOfTheLastRun)
{
    struct SCase
    {
        const char* name;
        std::function<void(DeisotopingRun&)> prepare;
        bool withPeaks;
        uint32_t code;
    };
    // The scripted finder failure needs a run without peaks, because a handed-in list skips the
    // search and findStatus would not matter. Width model 0 carries a definition of kind 1, a kind
    // accepted elsewhere, so that its code 9 comes from the absent peak list.
    const SCase cases[] = {
        {"no calibration", [](DeisotopingRun& t) { t.m_Parameter = CWisp2Parameter(); }, true, 3},
        {"patterns fail", [](DeisotopingRun& t) { t.m_pSteps->distributionStatus = 6; }, true, 2},
        {"worker fails", [](DeisotopingRun&) { Script().findStatus = 5; }, false, 4},
        {"width model 7 without definition", [](DeisotopingRun& t) { t.m_Parameter.SetOption17(7); }, true, 9},
        {"width model 0 without peaks",
         [](DeisotopingRun& t) {
             t.m_Parameter.SetOption17(0);
             t.m_Parameter.SetWidthDefinition(WidthDefinition<double>(1, 0.2));
         },
         false, 9},
        {"main pass code", [](DeisotopingRun& t) { t.Appends({Found(1000.0, 1000.0)}, 6); }, true, 6},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        // Set before prepare, so that a case can put its own seam in place. With a good record
        // waiting, an empty result shows that the failure kept it out.
        Appends({Found(1000.0, 1000.0)});
        c.prepare(*this);
        std::shared_ptr<CBasePeakFinderResult> peaks;
        if (c.withPeaks)
        {
            peaks = PeakList({1000.0}, {1000.0});
        }
        EXPECT_EQ(Run(peaks), c.code) << c.name;
        EXPECT_EQ(m_Result.GetNumPeaks(), 0u) << c.name;
        EXPECT_TRUE(m_Deconvolutions.empty()) << c.name;
    }
}

TEST_F(DeisotopingRun, CalibrationModeNoneGives9WithOrWithoutAKindOneDefinition)
{
    for (const bool withDefinition : {false, true})
    {
        SetUp();
        // A held empty transformator: a facade of mode 5.
        m_Parameter = CWisp2Parameter();
        m_Parameter.SetCalibrationTransformator(TransformatorPtr());
        if (withDefinition)
        {
            m_Parameter.SetWidthDefinition(WidthDefinition<double>(1, 0.2));
        }
        std::shared_ptr<CBasePeakFinderResult> peaks;
        EXPECT_EQ(Run(peaks), 9u) << withDefinition;
        // The run gives up before it touches the filter or the finder, with or without the
        // definition.
        EXPECT_TRUE(Script().calls.empty());
    }
}

TEST_F(DeisotopingRun, WidthDefinitionKindsSetTheirWidthOverTheDefinitionSetUp)
{
    struct SCase
    {
        int32_t kind;
        uint32_t code;
        double absoluteWidth;
        double relativeWidth;
    };
    // Kind 1 writes 0.2 as the absolute width and leaves the relative width at the 100 of the
    // set-up; kind 2 writes the relative width and leaves the absolute one at 0. The other kinds
    // here, one of them negative, give code 9.
    const SCase cases[] = {{1, 0, 0.2, 100.0}, {2, 0, 0.0, 0.2}, {0, 9, 0, 0}, {4, 9, 0, 0}, {-1, 9, 0, 0}};
    for (const SCase& c : cases)
    {
        SetUp();
        Appends({});
        m_Parameter.SetOption17(6);
        m_Parameter.SetWidthDefinition(WidthDefinition<double>(c.kind, 0.2));
        EXPECT_EQ(RunOnPeaks(), c.code) << c.kind;
        if (c.code == 0)
        {
            const CInternalParameters& p = m_Engine.GetInternalParameters();
            EXPECT_EQ(p.GetAbsoluteWidth(), c.absoluteWidth) << c.kind;
            EXPECT_EQ(p.GetRelativeWidth(), c.relativeWidth) << c.kind;
            // The switch keeps the value of the set-up even for kind 1, which changes only the
            // absolute width.
            EXPECT_TRUE(p.GetUseRelativeWidth());
            EXPECT_EQ(p.GetWidthEstimateFactor(), 100.0);
            EXPECT_EQ(m_SeamModels, std::vector<uint32_t>{6});
        }
    }
}

TEST_F(DeisotopingRun, KindThreeMultipliesTheValueByAMillionTimesTheMiddleMass)
{
    // mass = 100 + 0.25 i: the middle point of 7200 lies at 1000.0.
    CCalibrator linear(KORU::TEST::WUN::LinearConstants());
    // 7200 / 2 = 3600 and 100 + 0.25 * 3600 = 1000, so the expected width is 0.00002 * 1000000 *
    // 1000 = 20000.
    ASSERT_EQ(linear.IndexToMass(3600u), 1000.0);
    // The mass column is deliberately flat at 500. A middle mass read from it would give a width
    // of 10000, so the test shows that the calibration supplies the mass.
    m_Masses.assign(7200, 500.0);
    m_Intensities.assign(7200, 1.0);
    m_Parameter = ParameterWith(linear);
    m_Parameter.SetOption17(0);
    m_Parameter.SetWidthDefinition(WidthDefinition<double>(3, 0.00002));
    Appends({});
    ASSERT_EQ(RunOnPeaks(), 0u);
    // Compared with a tolerance of a few units in the last place, since 0.00002 has no exact
    // binary form and the product may be rounded.
    EXPECT_DOUBLE_EQ(m_Engine.GetInternalParameters().GetRelativeWidth(), 20000.0);
}

TEST_F(DeisotopingRun, CalibrationModeChoosesTheWidthModelAndItsSetUp)
{
    struct SCase
    {
        const char* name;
        CCalibrator calibrator;
        uint32_t model;
        // A pointer to the set-up method lets the loop build the expected parameters with the same
        // code the engine should have called, so no values are repeated here.
        void (CInternalParameters::*setUp)();
    };
    const SCase cases[] = {
        {"TOF", TofCalibrator(), 5, &CInternalParameters::SetUpForTof},
        {"ICR", CCalibrator(KORU::TEST::WUN::ICRConstants()), 1, &CInternalParameters::SetUpForIcr},
        {"ion trap", CCalibrator(KORU::TEST::WUN::IonTrapConstants()), 3, &CInternalParameters::SetUpForIonTrap},
        {"temperature-compensated TOF", CCalibrator(KORU::TEST::WUN::TCTOFConstants(23.0)), 2,
         &CInternalParameters::SetUpForTofTemperatureCompensated},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        Appends({});
        m_Parameter = ParameterWith(c.calibrator);
        EXPECT_EQ(RunOnPeaks(), 0u) << c.name;
        EXPECT_EQ(m_SeamModels, std::vector<uint32_t>{c.model}) << c.name;
        CInternalParameters expected;
        (expected.*c.setUp)();
        EXPECT_TRUE(m_Engine.GetInternalParameters() == expected) << c.name;
        // A given peak list: no search.
        EXPECT_TRUE(Script().calls.empty()) << c.name;
    }
}

TEST_F(DeisotopingRun, WidthModelThreeOnTofTakesTheIonTrapSetUpAndWorker)
{
    Appends({});
    // An explicit width model wins over the calibration: the calibrator is still TOF, which would
    // choose model 5 by itself.
    m_Parameter.SetOption17(3);
    Script().peakMasses = {1000.0};
    Script().peakIntensities = {500.0};
    std::shared_ptr<CBasePeakFinderResult> peaks;
    ASSERT_EQ(Run(peaks), 0u);
    CInternalParameters expected;
    expected.SetUpForIonTrap();
    EXPECT_TRUE(m_Engine.GetInternalParameters() == expected);
    EXPECT_EQ(m_SeamModels, std::vector<uint32_t>{3});
    // The adaptive-noise worker: centroid level 40 %.
    const auto set = Script().Of("finder.SetParameter");
    ASSERT_EQ(set.size(), 1u);
    double level = 0.0;
    EXPECT_TRUE(dynamic_cast<const CTorvePeakFinderParameter&>(*set[0]->parameter).GetCentroidLevelPercent(level));
    EXPECT_EQ(level, 40.0);
    // The search's peaks come back through the holder.
    ASSERT_TRUE(peaks);
    EXPECT_EQ(peaks->GetNumPeaks(), 1u);
}

TEST_F(DeisotopingRun, OptionalSwitchReplacesTheSetUpAndChoosesTheAlternatingWorker)
{
    // Model 3 alone gives a centroid level of 40 % in the test above. With the switch both models
    // have to end at 80 %, so the switch decides the worker and not the model.
    for (const uint32_t model : {2u, 3u})
    {
        SetUp();
        Appends({});
        m_Parameter.SetOption17(model);
        m_Parameter.SetOptionalSwitch(true);
        std::shared_ptr<CBasePeakFinderResult> peaks;
        ASSERT_EQ(Run(peaks), 0u);
        CInternalParameters expected;
        expected.SetUpForOptionalSwitch();
        EXPECT_TRUE(m_Engine.GetInternalParameters() == expected) << model;
        const auto set = Script().Of("finder.SetParameter");
        ASSERT_EQ(set.size(), 1u);
        double level = 0.0;
        const auto& p = dynamic_cast<const CTorvePeakFinderParameter&>(*set[0]->parameter);
        EXPECT_TRUE(p.GetCentroidLevelPercent(level));
        EXPECT_EQ(level, 80.0) << model;
        CFunction noise;
        EXPECT_FALSE(p.GetOption5Function(noise));
    }
    // Over a width definition too.
    SetUp();
    Appends({});
    m_Parameter.SetOption17(0);
    m_Parameter.SetWidthDefinition(WidthDefinition<double>(2, 5.0));
    m_Parameter.SetOptionalSwitch(true);
    ASSERT_EQ(RunOnPeaks(), 0u);
    // The definition asked for a relative width of 5. Finding 0 here means that the switch's
    // set-up is applied after the definition and overwrites it.
    EXPECT_EQ(m_Engine.GetInternalParameters().GetRelativeWidth(), 0.0);
    EXPECT_EQ(m_Engine.GetInternalParameters().GetWindowBelow(), 8.5);
}

TEST_F(DeisotopingRun, RunWorksInPlaceOnTheCallersIntensities)
{
    // The TOF worker writes the baseline-subtracted values back.
    Appends({});
    Script().subtract = 2.5;
    // The copy has to be taken before the run, which changes the column itself.
    const std::vector<double> before = m_Intensities;
    std::shared_ptr<CBasePeakFinderResult> peaks;
    ASSERT_EQ(Run(peaks), 0u);
    ASSERT_EQ(m_Intensities.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
    {
        // Exact comparison works because the values are whole numbers from 10 to 16, and these
        // less 2.5 have exact binary forms.
        EXPECT_EQ(m_Intensities[i], before[i] - 2.5) << i;
    }
}

TEST_F(DeisotopingRun, EmptyIntensityColumnIsSuccessWithoutRecordsOrDeconvolution)
{
    Appends({Found(1000.0, 1000.0)});
    // The holder is filled, but its list has no peaks. This differs from an empty holder, which
    // would start a search.
    std::shared_ptr<CBasePeakFinderResult> peaks = std::make_shared<CSumPeakFinderResult>();
    EXPECT_EQ(Run(peaks), 0u);
    EXPECT_EQ(m_Result.GetNumPeaks(), 0u);
    EXPECT_TRUE(m_SeamModels.empty());
    EXPECT_TRUE(m_Deconvolutions.empty());
}

TEST_F(DeisotopingRun, MainPassWithoutPeaksIsSuccessWithAnEmptyResult)
{
    // Code 10 of the pattern search is turned into success, unlike code 6 in the failure table,
    // which is returned as it is. The record handed over with it is dropped.
    Appends({Found(1000.0, 1000.0)}, 10);
    EXPECT_EQ(RunOnPeaks(), 0u);
    EXPECT_EQ(m_Result.GetNumPeaks(), 0u);
    EXPECT_TRUE(m_Deconvolutions.empty());
}

TEST_F(DeisotopingRun, AcceptedRecordsAreThresholdedAndComeOutByIntensity)
{
    // Base peak 1000 (of the peak list); 10 % of it is the intensity
    // threshold, above the minimum intensity of 50.
    m_Parameter.SetRelativeThresholdBasePeak(10.0);
    m_Parameter.SetMinimumIntensity(50.0);
    // With 900 it would be the most intense record and head the list if the run ignored its flag.
    CInternalResults unaccepted = Found(1300.0, 900.0);
    unaccepted.SetAccepted(false);
    Appends({Found(1200.0, 300.0), Found(950.0, 100.0), Found(1010.0, 99.0), Found(1100.0, 800.0, 2.9),
             Found(1150.0, 700.0, 3.0), unaccepted, Found(990.0, 600.0, 10.0, 0.0)});
    ASSERT_EQ(RunOnPeaks(), 0u);
    // Default ThreshSN 3: 2.9 goes, 3.0 stays; 99 < 100 goes; area 0 goes.
    EXPECT_EQ(RecordMasses(), (std::vector<double>{1150.0, 1200.0, 950.0}));
    ASSERT_EQ(m_Deconvolutions.size(), 1u);
    const SDeconvolutionCall& d = m_Deconvolutions[0];
    // Three of the seven records are left when the deconvolution is called, so the thresholds come
    // first.
    EXPECT_EQ(d.records, 3u);
    EXPECT_EQ(d.mode, 1u);
    EXPECT_EQ(d.carrier, 1.0072764521889999);
    EXPECT_TRUE(d.positive);
    EXPECT_EQ(d.w1, 0.0);
    EXPECT_EQ(d.w2, 200.0);
    EXPECT_EQ(d.calibrationMode, 1);

    // The results are kept sorted by mass.
    std::vector<double> masses;
    for (const CInternalResults& r : m_Engine.GetResults())
    {
        masses.push_back(r.GetMass());
    }
    EXPECT_TRUE(std::is_sorted(masses.begin(), masses.end()));
}

TEST_F(DeisotopingRun, ThresholdsOfTheParameterBlockReplaceTheDefaults)
{
    m_Parameter.SetThreshSN(1.0);
    // With the limit lowered to 1.0, a ratio of exactly 1.0 stays although the default of 3 would
    // remove it. The other record is more intense but goes for its ratio of 0.5.
    Appends({Found(1100.0, 5.0, 1.0), Found(1000.0, 8.0, 0.5)});
    ASSERT_EQ(RunOnPeaks(), 0u);
    EXPECT_EQ(RecordMasses(), std::vector<double>{1100.0});
}

TEST_F(DeisotopingRun, MassOnARangeBoundStaysAndJustOutsideIsCleared)
{
    m_Parameter.SetMassRangeLow(1000.0);
    m_Parameter.SetMassRangeHigh(1100.0);
    // nextafter gives the closest double on the outer side of each bound, so the test fails if the
    // comparison has any slack or leaves out the bound itself.
    Appends({Found(1000.0, 500.0), Found(1100.0, 400.0), Found(std::nextafter(1000.0, 0.0), 300.0),
             Found(std::nextafter(1100.0, 2000.0), 200.0)});
    ASSERT_EQ(RunOnPeaks(), 0u);
    EXPECT_EQ(RecordMasses(), (std::vector<double>{1000.0, 1100.0}));

    // Records all outside the range still count as results: the
    // deconvolution runs on an empty record list.
    SetUp();
    m_Parameter.SetMassRangeHigh(500.0);
    Appends({Found(1000.0, 500.0)});
    ASSERT_EQ(RunOnPeaks(), 0u);
    EXPECT_EQ(m_Result.GetNumPeaks(), 0u);
    ASSERT_EQ(m_Deconvolutions.size(), 1u);
    // Contrast this with code 10 of the pattern search, where no deconvolution takes place at all.
    EXPECT_EQ(m_Deconvolutions[0].records, 0u);
}

TEST_F(DeisotopingRun, PeakLimitKeepsTheMostIntenseAndZeroStillDeconvolves)
{
    struct SCase
    {
        uint32_t limit;
        std::vector<double> masses;
    };
    // A limit of 2 keeps intensities 600 and 500 and drops 100. Zero means no records and not an
    // absent limit, and a limit above the count changes nothing.
    for (const SCase& c : {SCase{2, {1100.0, 1000.0}}, SCase{0, {}}, SCase{5, {1100.0, 1000.0, 900.0}}})
    {
        SetUp();
        m_Parameter.SetMaxNumberOfPeaks(c.limit);
        Appends({Found(900.0, 100.0), Found(1000.0, 500.0), Found(1100.0, 600.0)});
        ASSERT_EQ(RunOnPeaks(), 0u);
        EXPECT_EQ(RecordMasses(), c.masses) << c.limit;
        ASSERT_EQ(m_Deconvolutions.size(), 1u) << c.limit;
        EXPECT_EQ(m_Deconvolutions[0].records, c.masses.size());
    }
}

TEST_F(DeisotopingRun, NegativeCarrierMassDeconvolvesWithItsMagnitudeAndNegativePolarity)
{
    m_Parameter.SetChargeCarrierMass(-1.0072764521889999);
    // Option 25 arrives at the deconvolution as its mode; without it the mode is 1, as the
    // threshold test shows.
    m_Parameter.SetOption25(2);
    Appends({Found(1000.0, 500.0)});
    ASSERT_EQ(RunOnPeaks(), 0u);
    ASSERT_EQ(m_Deconvolutions.size(), 1u);
    EXPECT_EQ(m_Deconvolutions[0].carrier, 1.0072764521889999);
    EXPECT_FALSE(m_Deconvolutions[0].positive);
    EXPECT_EQ(m_Deconvolutions[0].mode, 2u);
}

TEST_F(DeisotopingRun, OnlyASuccessfulDeconvolutionStoresTheCalibration)
{
    for (const uint32_t answer : {0u, 2u})
    {
        // The new result object matters here: the calibration stored for answer 0 would otherwise
        // still be present when answer 2 is checked.
        SetUp();
        m_nDeconvolutionAnswer = answer;
        Appends({Found(1000.0, 500.0)});
        EXPECT_EQ(RunOnPeaks(), 0u) << answer;
        EXPECT_EQ(static_cast<bool>(m_Result.GetCalibrationTransformator()), answer == 0) << answer;
        EXPECT_EQ(m_Result.GetNumPeaks(), 1u);
    }
}

TEST_F(DeisotopingRun, RealDeconvolutionFailureIsNoFailureOfTheRun)
{
    // Without the seam the engine's own fit runs on the two records. Whatever it answers, the run
    // has to return 0 and keep both.
    m_Engine.SetDeconvolutionSeam(nullptr);
    Appends({Found(1000.0, 500.0), Found(1500.0, 400.0)});
    EXPECT_EQ(RunOnPeaks(), 0u);
    EXPECT_EQ(m_Result.GetNumPeaks(), 2u);
}

TEST_F(DeisotopingRun, WidthModelFiveRemovesWeakRecordsInsideAStrongPattern)
{
    // 1000.3 lies within [1000 - 0.8, 1000 + 0.5] of the strong single-peak
    // record and below a tenth of it.
    const std::vector<CInternalResults> records = {Found(1000.0, 1000.0), Found(1000.3, 50.0), Found(1200.0, 50.0)};
    Appends(records);
    ASSERT_EQ(RunOnPeaks(), 0u);
    EXPECT_EQ(RecordMasses(), (std::vector<double>{1000.0, 1200.0}));

    SetUp();
    // The same records under width model 1 all stay, which ties the removal to the model and not
    // to the thresholds.
    m_Parameter.SetOption17(1);
    Appends(records);
    ASSERT_EQ(RunOnPeaks(), 0u);
    EXPECT_EQ(RecordMasses().size(), 3u);
}

TEST_F(DeisotopingRun, StageExceptionsPassThroughRun)
{
    // The return type has to be written out: a lambda that only throws would be deduced as void
    // and would not fit the seam.
    m_Engine.SetPatternSearchSeam([](DeisotopingEngine&, uint32_t) -> int32_t { throw std::runtime_error("stage"); });
    EXPECT_THROW(RunOnPeaks(), std::runtime_error);
}

TEST_F(DeisotopingRun, WidthModelFourTakesThePatternFitAndSkipsTheThresholds)
{
    // The linear calibration leads to model 4 without an explicit option.
    m_Parameter = ParameterWith(CCalibrator(KORU::TEST::WUN::LinearConstants()));
    // A record below the default S/N threshold stays: the pattern fit's
    // records are not thresholded here.
    Appends({Found(1000.0, 500.0, 1.0)}, 7);
    // The seam answered 7, yet the run succeeds: with this model the code is not passed on as it
    // is in the failure table.
    ASSERT_EQ(RunOnPeaks(), 0u);
    EXPECT_EQ(m_SeamModels, std::vector<uint32_t>{4});
    EXPECT_EQ(RecordMasses(), std::vector<double>{1000.0});
}

TEST_F(DeisotopingRun, SecondRunWithTheSameStringsDoesNotRecomputeThePatterns)
{
    Appends({});
    ASSERT_EQ(RunOnPeaks(), 0u);
    ASSERT_EQ(RunOnPeaks(), 0u);
    // The counter belongs to the steps object installed in SetUp, so it covers both runs; a
    // recomputation would make it 2.
    EXPECT_EQ(m_pSteps->setUps, 1);
    ASSERT_TRUE(m_Engine.GetBuildingBlockPatterns());
    EXPECT_EQ(m_Engine.GetBuildingBlockPatterns()->size(), 1u);
}

TEST_F(DeisotopingRun, SortResultsByMassOrdersTheWholeRecords)
{
    m_Engine.GetResults() = {Found(1200.0, 1.0), Found(900.0, 2.0), Found(1000.0, 3.0)};
    m_Engine.SortResultsByMass();
    const std::vector<CInternalResults>& r = m_Engine.GetResults();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].GetMass(), 900.0);
    // The intensity is checked along with the mass to show that records move as a whole: 900 was
    // handed in second with intensity 2 and still has it in first place.
    EXPECT_EQ(r[0].GetMaxPatternIntensity(), 2.0);
    EXPECT_EQ(r[1].GetMass(), 1000.0);
    EXPECT_EQ(r[2].GetMass(), 1200.0);
    // Sorting an empty list has to be harmless, since a run may find nothing.
    m_Engine.GetResults().clear();
    m_Engine.SortResultsByMass();
    EXPECT_TRUE(m_Engine.GetResults().empty());
}
