// The WISP finder's search over the pipeline double: the order and the
// arguments of the stage calls, the restricted transformator and the
// workspace, the smoothing of classes 1 and 2, the statuses, the result
// hand-out, the copy and two searches on two threads.
#include "tests/toolbox/peaks/finders/wisp/WispFinderTestSupport.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

using namespace WispFinderTest;

namespace
{

using Calls = std::vector<std::string>;

// A spectrum with a ripple of one period per mass unit over 100 .. 200,
// which the chemical-noise smoothing removes.
SSpectrum Rippled()
{
    // With 10001 points over 100 to 200 the step is 0.01, so one period of the ripple covers 100
    // points. The intensity then swings between 80 and 120: index 25, mass 100.25, gives 120 and
    // index 75 gives 80.
    SSpectrum s = Spectrum(10001);
    for (size_t i = 0; i < s.y.size(); ++i)
    {
        s.y[i] = 100.0 + 20.0 * std::sin(2.0 * std::numbers::pi * s.x[i]);
    }
    return s;
}

} // namespace

TEST_F(WispFinderFixture, FindRunsTheStagesInOrderWithTheCompletedParameters)
{
    // The values given here differ from the defaults, for example 33 peaks instead of 1000 and a
    // threshold of 4.0 instead of 3.0. A stage that received a default would therefore be noticed.
    CWispParameter given = Calibrated(3);
    given.SetBuildingBlockStrings({"C6H10O5", "H2O"});
    given.SetMassRangeLow(120.0);
    given.SetThreshSN(4.0);
    given.SetRelativeThresholdBasePeak(5.0);
    given.SetMinimumIntensity(2.0);
    given.SetMaximumIntensity(9000.0);
    given.SetMaxNumberOfPeaks(33);
    given.SetOption11(0.07);
    // The finder holds only the address of this vector, so it is declared before the finder and
    // outlives it.
    std::vector<double> detectOut;
    given.SetExternalDetectionData(&detectOut);
    CFinder finder(2);
    ASSERT_EQ(Prepare(finder, given), 1u);
    // Each candidate costs one WispPeak call followed by one PeakFit call, so two candidates add
    // the two pairs at the end of the expected call list.
    WispScript().candidates = 2;
    SSpectrum s = Spectrum(5001);
    uint32_t status = 0;
    finder.Find(&s.x, &s.y, &status);
    EXPECT_EQ(status, 1u);

    EXPECT_EQ(WispScript().calls, (Calls{"SetUp:AbInitio", "AbInitio", "SetUp:Detect", "BuildingBlocks",
                                         "Detect", "WispPeak", "PeakFit", "WispPeak", "PeakFit"}));
    const KORU::TEST::SDetectSetUpSeen& d = WispScript().detectSetUp;
    // Compares addresses: detection must write into the caller's vector and not into a copy of it.
    EXPECT_EQ(d.detectOut, &detectOut);
    EXPECT_EQ(d.maxPeaks, 33u);
    EXPECT_EQ(d.relThreshold, 5.0);
    EXPECT_EQ(d.threshSN, 4.0);
    EXPECT_EQ(d.minIntensity, 2.0);
    EXPECT_EQ(d.maxIntensity, 9000.0);
    // 120 lies at index 2000; the upper bound is the mass of the last index.
    EXPECT_EQ(d.lowIndex, 2000u);
    // 5001 points with a step of 0.01 end at index 5000, which is mass 150. No upper bound was
    // given, so the search takes it from the data.
    EXPECT_EQ(d.highIndex, 5000u);
    EXPECT_EQ(WispScript().block1, "C6H10O5");
    EXPECT_EQ(WispScript().block2, "H2O");
    EXPECT_EQ(WispScript().patternParam, 0.07);

    // What the search set before the stages ran: the last index and the
    // upper bound; the result was empty when detection began.
    const CWispParameter& atDetect = WispScript().atDetect;
    uint32_t toIndex = 0;
    double high = 0.0;
    int32_t from = -1;
    EXPECT_TRUE(atDetect.GetToIndex(toIndex));
    EXPECT_EQ(toIndex, 5000u);
    EXPECT_TRUE(atDetect.GetFromIndex(from));
    EXPECT_EQ(from, 0);
    EXPECT_TRUE(atDetect.GetMassRangeHigh(high));
    // This bound is the result of an index-to-mass conversion, hence the comparison with a small
    // tolerance instead of an exact one.
    EXPECT_DOUBLE_EQ(high, 150.0);
    EXPECT_EQ(WispScript().recordsAtDetect, 0u);
    // The stages work on the caller's vectors themselves. This is also why smoothing, in a later
    // test, changes the caller's intensities.
    EXPECT_EQ(WispScript().run.x, &s.x);
    EXPECT_EQ(WispScript().run.y, &s.y);
}

TEST_F(WispFinderFixture, BoundsOutsideTheDataGiveIndexesClampedIntoIt)
{
    struct SCase
    {
        double low, high;
        uint32_t lowIndex, highIndex;
    };
    // 1001 points over 100 .. 110; the lowest bound the finder keeps is 10.
    const SCase cases[] = {
        {10.0, 500.0, 0, 1000}, {105.0, 107.5, 500, 750}, {300.0, 400.0, 1000, 1000}, {10.0, 50.0, 0, 0}};
    for (const SCase& c : cases)
    {
        CWispParameter given = Calibrated(3);
        given.SetMassRangeLow(c.low);
        given.SetMassRangeHigh(c.high);
        CFinder finder(2);
        ASSERT_EQ(Prepare(finder, given), 1u);
        SSpectrum s = Spectrum(1001);
        uint32_t status = 0;
        finder.Find(&s.x, &s.y, &status);
        EXPECT_EQ(WispScript().detectSetUp.lowIndex, c.lowIndex) << c.low;
        EXPECT_EQ(WispScript().detectSetUp.highIndex, c.highIndex) << c.high;
    }
}

TEST_F(WispFinderFixture, StagesWorkOnTheTransformatorRestrictedToTheDataAndANewWorkspace)
{
    CWispParameter given = Calibrated(3);
    // One finder serves both sizes on purpose. The second search has to derive its limits from the
    // 1200 new points and must not keep the last index 699 of the first.
    CFinder finder(2);
    ASSERT_EQ(Prepare(finder, given), 1u);
    for (const size_t n : {size_t{700}, size_t{1200}})
    {
        SSpectrum s = Spectrum(n);
        uint32_t status = 0;
        finder.Find(&s.x, &s.y, &status);
        ASSERT_EQ(status, 1u);
        const KORU::TEST::SRunSeen& run = WispScript().run;
        ASSERT_TRUE(run.workspace);
        ASSERT_TRUE(run.bounded) << n;
        EXPECT_EQ(run.first, 0);
        EXPECT_EQ(run.last, static_cast<int32_t>(n - 1));
        // Restricting the transformator must not shift its scale: index 100 still means 100 + 100
        // * 0.01 = 101.
        EXPECT_DOUBLE_EQ(run.transformator->IndexToMass(100), 101.0);
        EXPECT_EQ(run.periodicTable, Imp(finder).m_Parameter.GetPerioTab());
        // Needed beside the comparison above, which two null pointers would pass as well.
        EXPECT_NE(run.periodicTable, nullptr);
    }
    // The parameters keep their own transformator.
    TransformatorPtr own;
    ASSERT_TRUE(Imp(finder).m_Parameter.GetCalibrationTransformator(own));
    int32_t first = 0, last = 0;
    // The restriction applies to what the stages receive. If it reached the parameter's own
    // transformator, the limits of one spectrum would carry over to the next search.
    EXPECT_FALSE(GetTransformatorIndexBounds(own, first, last));
}

TEST_F(WispFinderFixture, ClassesOneAndTwoSmoothTheCallersIntensitiesUnlessSwitchedOff)
{
    struct SCase
    {
        uint32_t spectrumClass;
        // Three states are needed because an unset switch is not the same as false: for classes 1
        // and 2, unset means smoothing.
        int smooth; // -1 unset, 0 false, 1 true
        bool changed;
    };
    // The switch can turn smoothing off for classes 1 and 2, but it cannot turn it on elsewhere:
    // class 4 with the switch set to true keeps its intensities.
    const SCase cases[] = {{1, -1, true}, {1, 1, true},   {2, -1, true},
                           {1, 0, false}, {9, -1, false}, {4, 1, false}};
    const SSpectrum original = Rippled();
    for (const SCase& c : cases)
    {
        CWispParameter given = Calibrated(c.spectrumClass);
        if (c.smooth >= 0)
        {
            given.SetSmoothSpectrum(c.smooth == 1);
        }
        CFinder finder(2);
        ASSERT_EQ(Prepare(finder, given), 1u);
        // Each row needs a fresh copy, because the search may write into the caller's intensities
        // and the next row would then start from smoothed data.
        SSpectrum s = original;
        uint32_t status = 0;
        finder.Find(&s.x, &s.y, &status);
        EXPECT_EQ(status, 1u);
        EXPECT_EQ(s.y != original.y, c.changed) << c.spectrumClass << " " << c.smooth;
        // The stages see the intensities as the smoothing left them.
        EXPECT_EQ(WispScript().run.yValues, s.y);
        // Smoothing touches the intensities only; the masses must come back unchanged.
        EXPECT_EQ(s.x, original.x);
    }
}

TEST_F(WispFinderFixture, StatusesOfTheStagesEndTheSearchOrPassThrough)
{
    struct SCase
    {
        const char* what;
        uint32_t abInitio, detect, wispPeak;
        uint32_t status;
        Calls calls;
        bool vectors;
    };
    // A baseline status other than 1 stops the search right here, before the detection stage is
    // even set up.
    const Calls head = {"SetUp:AbInitio", "AbInitio"};
    // Ends at WispPeak without PeakFit, which is the trace of a candidate whose peak stage failed.
    const Calls all = {"SetUp:AbInitio", "AbInitio", "SetUp:Detect", "BuildingBlocks", "Detect", "WispPeak"};
    // Baseline and detection failures become the status of the search, but a failing WISP peak
    // stage does not: its 403 costs one candidate and the search still returns 1. The vectors are
    // missing only where the baseline failed.
    const SCase cases[] = {
        {"baseline failure ends the search", 2, 1, 1, 2, head, false},
        {"409 of the baseline ends it too", 409, 1, 1, 409, head, false},
        {"detection status is the search's, vectors still kept",
         1,
         411,
         1,
         411,
         {"SetUp:AbInitio", "AbInitio", "SetUp:Detect", "BuildingBlocks", "Detect", "WispPeak", "PeakFit"},
         true},
        {"a WISP peak failure skips the fit of that candidate", 1, 1, 403, 1, all, true},
    };
    for (const SCase& c : cases)
    {
        CFinder finder(2);
        ASSERT_EQ(Prepare(finder, Calibrated(3)), 1u);
        // The script outlives the finders, so without this reset the calls recorded for one row
        // would still be in the list compared for the next.
        WispScript() = KORU::TEST::SWispPipelineScript();
        WispScript().abInitioStatus = c.abInitio;
        WispScript().detectStatus = c.detect;
        WispScript().wispPeakStatus = c.wispPeak;
        WispScript().candidates = 1;
        // The three vectors have different lengths and contents, so vectors that were mixed up on
        // their way into the result would show.
        WispScript().baseline = {1.0, 2.0};
        WispScript().noise = {3.0};
        WispScript().detection = {4.0, 5.0, 6.0};
        SSpectrum s = Spectrum(800);
        uint32_t status = 0;
        finder.Find(&s.x, &s.y, &status);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(WispScript().calls, c.calls) << c.what;
        // The status of the search is checked before this point, because GetResult writes its own
        // status into the same variable.
        CWispResult result;
        finder.GetResult(result, &status);
        const std::vector<double> none;
        const std::vector<double> baseline = {1.0, 2.0};
        const std::vector<double> noise = {3.0};
        const std::vector<double> detection = {4.0, 5.0, 6.0};
        EXPECT_EQ(result.GetIntensityData1(), c.vectors ? baseline : none) << c.what;
        EXPECT_EQ(result.GetIntensityData2(), c.vectors ? noise : none) << c.what;
        EXPECT_EQ(result.GetIntensityData3(), c.vectors ? detection : none) << c.what;
    }

    // Switched off, no stage vector reaches the result.
    CWispParameter given = Calibrated(3);
    given.SetKeepStageVectors(false);
    CFinder finder(2);
    ASSERT_EQ(Prepare(finder, given), 1u);
    // The stage does deliver a baseline, so the empty result below is the work of the switch. The
    // rest of the script is still that of the last row, whose baseline status of 1 lets the search
    // go on.
    WispScript().baseline = {1.0};
    SSpectrum s = Spectrum(800);
    uint32_t status = 0;
    finder.Find(&s.x, &s.y, &status);
    CWispResult result;
    finder.GetResult(result, &status);
    EXPECT_TRUE(result.GetIntensityData1().empty());
}

TEST_F(WispFinderFixture, MissingOrUnequalDataAndNoCalibrationStopBeforeTheStages)
{
    SSpectrum s = Spectrum(300);
    // One element less than the 300 intensities, the smallest difference that must be refused.
    std::vector<double> shorter(299, 1.0);
    std::vector<double> empty;
    struct SCase
    {
        const char* what;
        const std::vector<double>* x;
        std::vector<double>* y;
        bool calibrated;
        uint32_t status;
    };
    // An empty spectrum is not an error: it gives status 1 without a single stage call. Missing
    // vectors and unequal lengths give 414.
    const SCase cases[] = {
        {"no x", nullptr, &s.y, true, 414},          {"no y", &s.x, nullptr, true, 414},
        {"x shorter", &shorter, &s.y, true, 414},    {"no calibration", &s.x, &s.y, false, 407},
        {"empty spectrum", &empty, &empty, true, 1},
    };
    for (const SCase& c : cases)
    {
        CFinder finder(2);
        ASSERT_EQ(Prepare(finder, c.calibrated ? Calibrated(3) : CWispParameter()), c.calibrated ? 1u : 407u);
        // Plants a record as if an earlier search had left it, so that the last check can see
        // whether this search cleared the result.
        Imp(finder).m_Result.AppendWispPeak(Pattern({150.0}, {1.0}, 5.0));
        WispScript().calls.clear();
        uint32_t status = 0;
        finder.Find(c.x, c.y, &status);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_TRUE(WispScript().calls.empty()) << c.what;
        EXPECT_EQ(Imp(finder).m_pX, nullptr) << c.what;
        EXPECT_EQ(Imp(finder).m_pY, nullptr) << c.what;
        // The result of the previous search is gone once the data are there.
        EXPECT_EQ(Imp(finder).m_Result.GetWispPeaks().size(), c.status == 414 ? 1u : 0u) << c.what;
    }
}

TEST_F(WispFinderFixture, SpectrumPointersAreClearedWhenTheSearchEnds)
{
    // Covers both ways out of the search, the normal end and the early one after a failed baseline
    // stage.
    for (const uint32_t abInitio : {1u, 2u})
    {
        CFinder finder(2);
        ASSERT_EQ(Prepare(finder, Calibrated(3)), 1u);
        WispScript().abInitioStatus = abInitio;
        SSpectrum s = Spectrum(400);
        uint32_t status = 0;
        finder.Find(&s.x, &s.y, &status);
        // Proves that the pointer was set while the stages ran. The null pointers checked next are
        // thus the result of clearing and not of never having been set.
        EXPECT_EQ(WispScript().run.y, &s.y);
        EXPECT_EQ(Imp(finder).m_pX, nullptr);
        EXPECT_EQ(Imp(finder).m_pY, nullptr);
    }
    // The script still holds the failing baseline status from the loop. With it the search would
    // end before detection, and the throw set up below would never happen.
    WispScript().abInitioStatus = 1;

    // Also when a stage throws: the handle reports 101.
    CFinder finder(2);
    ASSERT_EQ(Prepare(finder, Calibrated(3)), 1u);
    WispScript().detectThrows = true;
    SSpectrum s = Spectrum(400);
    uint32_t status = 0;
    finder.Find(&s.x, &s.y, &status);
    EXPECT_EQ(status, 101u);
    EXPECT_EQ(Imp(finder).m_pX, nullptr);
    EXPECT_EQ(Imp(finder).m_pY, nullptr);
}

TEST_F(WispFinderFixture, AThrowingTransformatorGives101ThroughTheHandle)
{
    using KORU::TEST::CThrowingTransformatorDouble;
    // Runs once for each kind of exception that the double can throw; both have to end up as the
    // same status 101.
    for (const auto kind :
         {CThrowingTransformatorDouble::Kind::Standard, CThrowingTransformatorDouble::Kind::ObjectModel})
    {
        CWispParameter given;
        given.SetCalibrationTransformator(
            Koru::ZOP::NewZOPObject<CThrowingTransformatorDouble>(kind, false, 1));
        CFinder finder(2);
        // The default lower bound is the mass of index 0.
        EXPECT_EQ(Prepare(finder, given), 101u);
        // With the bound given, the search converts the last index.
        given.SetMassRangeLow(100.0);
        // The finder that has just reported 101 accepts the corrected parameters, so the failure
        // leaves no lasting mark. A given lower bound saves the conversion of index 0 that threw
        // before.
        EXPECT_EQ(Prepare(finder, given), 1u);
        SSpectrum s = Spectrum(300);
        uint32_t status = 0;
        finder.Find(&s.x, &s.y, &status);
        // Here the exception arises inside the search and not in the set-up, and it is turned into
        // the same status.
        EXPECT_EQ(status, 101u);
    }
}

TEST_F(WispFinderFixture, ResultGoesToPeakListsAndWispResultsOnly)
{
    CFinder finder(2);
    ASSERT_EQ(Prepare(finder, Calibrated(3)), 1u);
    tagWispFinderResult a = Pattern({120.0, 121.0}, {50.0, 30.0}, 7.0);
    a.SetAbsIntensity(50.0);
    // The double writes these records during detection, so they pass through the finder's result
    // like those of a real search.
    WispScript().records = {a, Pattern({130.0}, {20.0}, 4.0)};
    SSpectrum s = Spectrum(5001);
    uint32_t status = 0;
    finder.Find(&s.x, &s.y, &status);
    ASSERT_EQ(status, 1u);

    CWispResult wisp;
    finder.GetResult(wisp, &status);
    EXPECT_EQ(status, 1u);
    // An assertion and not an expectation, because the next line indexes into the vector.
    ASSERT_EQ(wisp.GetWispPeaks().size(), 2u);
    EXPECT_EQ(wisp.GetWispPeaks()[0].m_vPatternMasses, (std::vector<double>{120.0, 121.0}));

    CPeakFinderResult list;
    finder.GetResult(list, &status);
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(list.GetPeaks().size(), 2u);
    // The plain list gets one peak per record, not one per pattern mass: the record with the
    // masses 120 and 121 becomes a single peak at 120.
    EXPECT_EQ(list.GetPeaks()[0].m_dMass, 120.0);
    EXPECT_EQ(list.GetPeaks()[0].m_dAbsIntensity, 50.0);

    CSumPeakFinderResult sum = WispFinderTest::OnePeakSum();
    finder.GetResult(sum, &status);
    EXPECT_EQ(status, 405u);
    // A refused result object stays as it was, so the one peak it came with is still there.
    EXPECT_EQ(sum.GetPeakCount(), 1u);
}

TEST_F(WispFinderFixture, AFailedSearchHandsOutNoRecordsAndARefusedOneKeepsTheResult)
{
    struct SCase
    {
        const char* what;
        uint32_t abInitio, detect;
        bool throws;
        uint32_t status;
        // The stage vectors of the failed search, which the search keeps
        // whatever the detection gave.
        bool vectors;
    };
    // Records are withheld in all three rows, but the stage vectors have their own rule. They are
    // kept after a detection that returned 411 and missing after one that threw or never ran.
    const SCase cases[] = {
        {"the baseline stage fails", 2, 1, false, 2, false},
        {"the detection fails after it wrote records", 1, 411, false, 411, true},
        {"the detection throws", 1, 1, true, 101, false},
    };
    const std::vector<double> baseline = {1.0, 2.0};
    const std::vector<double> noise = {3.0};
    const std::vector<double> detection = {4.0, 5.0, 6.0};
    for (const SCase& c : cases)
    {
        CFinder finder(2);
        ASSERT_EQ(Prepare(finder, Calibrated(3)), 1u);
        WispScript() = KORU::TEST::SWispPipelineScript();
        // The first search of each row succeeds and leaves two records. Only then can the failed
        // search after it show that none of them are handed out.
        WispScript().records = {Pattern({120.0, 121.0}, {50.0, 30.0}, 7.0), Pattern({130.0}, {20.0}, 4.0)};
        SSpectrum s = Spectrum(800);
        uint32_t status = 0;
        finder.Find(&s.x, &s.y, &status);
        ASSERT_EQ(status, 1u) << c.what;

        // The scripted records stay in place, so a detection that returns 411 has written them
        // before it fails, and the finder has to hold them back.
        WispScript().abInitioStatus = c.abInitio;
        WispScript().detectStatus = c.detect;
        WispScript().detectThrows = c.throws;
        WispScript().baseline = baseline;
        WispScript().noise = noise;
        WispScript().detection = detection;
        finder.Find(&s.x, &s.y, &status);
        EXPECT_EQ(status, c.status) << c.what;

        CPeakFinderResult list;
        // The list comes in with one peak, so the count of 0 below shows that GetResult empties
        // its target and does not simply leave it alone.
        list.AppendPeak(tagPeakFinderResult());
        finder.GetResult(list, &status);
        // GetResult repeats the status of the failed search, so a caller who looks only at this
        // call still learns of the failure.
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(list.GetNumPeaks(), 0u) << c.what;
        CWispResult wisp;
        wisp.AppendWispPeak(Pattern({150.0}, {1.0}, 5.0));
        finder.GetResult(wisp, &status);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(wisp.GetNumPeaks(), 0u) << c.what;
        const std::vector<double> none;
        EXPECT_EQ(wisp.GetIntensityData1(), c.vectors ? baseline : none) << c.what;
        EXPECT_EQ(wisp.GetIntensityData2(), c.vectors ? noise : none) << c.what;
        EXPECT_EQ(wisp.GetIntensityData3(), c.vectors ? detection : none) << c.what;
        // A result class the finder does not serve is still refused as such.
        CSumPeakFinderResult sum = WispFinderTest::OnePeakSum();
        finder.GetResult(sum, &status);
        // The class of the result object is decided first: 405 is reported here although the last
        // search failed with a status of its own.
        EXPECT_EQ(status, 405u) << c.what;
        EXPECT_EQ(sum.GetPeakCount(), 1u) << c.what;

        // The next good search hands out its records again.
        WispScript() = KORU::TEST::SWispPipelineScript();
        WispScript().records = {Pattern({140.0}, {10.0}, 6.0)};
        finder.Find(&s.x, &s.y, &status);
        ASSERT_EQ(status, 1u) << c.what;
        finder.GetResult(list, &status);
        EXPECT_EQ(status, 1u) << c.what;
        // The same list object is filled again, and exactly one peak shows that nothing from the
        // earlier searches was added to it.
        EXPECT_EQ(list.GetNumPeaks(), 1u) << c.what;
    }

    // A search refused before it starts (no intensities) leaves the result
    // of the one before it, and GetResult hands it out as before.
    CFinder finder(2);
    ASSERT_EQ(Prepare(finder, Calibrated(3)), 1u);
    WispScript() = KORU::TEST::SWispPipelineScript();
    WispScript().records = {Pattern({120.0}, {50.0}, 7.0), Pattern({130.0}, {20.0}, 4.0)};
    SSpectrum s = Spectrum(800);
    uint32_t status = 0;
    finder.Find(&s.x, &s.y, &status);
    ASSERT_EQ(status, 1u);
    finder.Find(&s.x, nullptr, &status);
    EXPECT_EQ(status, 414u);
    CWispResult wisp;
    finder.GetResult(wisp, &status);
    // The refused call returned 414, but it does not replace the status kept from the last real
    // search. This differs from the failed searches above, whose status GetResult repeats.
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(wisp.GetNumPeaks(), 2u);
}

TEST_F(WispFinderFixture, CopyHoldsTheSearchAndOwnsItsWorkspaceAndStoredSpectrum)
{
    // Held by pointer so that the source can be destroyed in the middle of the test while the copy
    // lives on.
    auto source = std::make_unique<CFinder>(2);
    ASSERT_EQ(Prepare(*source, Calibrated(3)), 1u);
    WispScript().records = {Pattern({130.0}, {20.0}, 4.0)};
    WispScript().noise = {0.5, 0.5};
    SSpectrum s = Spectrum(900);
    uint32_t status = 0;
    // Find alone does not provide a stored spectrum for this test; SetData is called so that the
    // copy has stored values to duplicate.
    source->SetData(&s.x, &s.y, &status);
    source->Find(&s.x, &s.y, &status);
    ASSERT_EQ(status, 1u);
    // An arbitrary mark in the workspace. Finding it in the copy shows that the contents were
    // copied and not just a new workspace created.
    Imp(*source).m_pWorkspace->m_nClickIndex = 17;

    CFinder copy(*source);
    const CWispFinderImp& sourceImp = Imp(*source);
    CWispFinderImp& copied = Imp(copy);
    EXPECT_EQ(copied.GetState(), 1u);
    // The spectrum pointers belong to a running search, so the copy starts with none, whereas the
    // stored spectrum is carried over.
    EXPECT_EQ(copied.m_pX, nullptr);
    EXPECT_EQ(copied.m_pY, nullptr);
    ASSERT_TRUE(copied.m_pWorkspace);
    // Same contents at a different address: a shared workspace would let one finder change what
    // the other one sees.
    EXPECT_NE(copied.m_pWorkspace.get(), sourceImp.m_pWorkspace.get());
    EXPECT_EQ(copied.m_pWorkspace->m_nClickIndex, 17u);
    ASSERT_NE(copied.GetStoredY(), nullptr);
    EXPECT_NE(copied.GetStoredY(), sourceImp.GetStoredY());
    EXPECT_EQ(copied.m_Result.GetWispPeaks().size(), 1u);
    double sn = 0.0;
    EXPECT_TRUE(copied.m_Parameter.GetThreshSN(sn));

    // The copy outlives the source: its workspace and its stages' vectors
    // are its own.
    source.reset();
    EXPECT_EQ(copied.m_pWorkspace->m_nClickIndex, 17u);
    EXPECT_EQ(*copied.GetStoredY(), s.y);
    // The workspace refers to the noise vector through a pointer. It has to lead to the copy's own
    // data, because the source is already destroyed at this point.
    ASSERT_NE(copied.m_pWorkspace->m_pNoise, nullptr);
    EXPECT_EQ(*copied.m_pWorkspace->m_pNoise, (std::vector<double>{0.5, 0.5}));
    // The copy must also be able to search by itself, with the parameters and the calibration it
    // took over.
    copy.Find(&s.x, &s.y, &status);
    EXPECT_EQ(status, 1u);
}

TEST_F(WispFinderFixture, TwoHandlesOnTwoThreadsShareOneUtilitiesObject)
{
    // Neither thread finds the utilities object made: both ask for it first
    // during their searches and get the same one, each its own window.
    struct SSeen
    {
        const void* utilities = nullptr;
        int32_t last = -1;
        uint32_t status = 0;
    };
    // Each thread writes only to its own element, and the main thread reads them after the joins,
    // so no lock is needed.
    SSeen seen[2];
    // The sizes differ so that each thread expects a last index of its own, 599 and 1699. A window
    // shared between the two would show up in at least one of them.
    const size_t sizes[2] = {600, 1700};
    std::vector<std::thread> threads;
    for (int k = 0; k < 2; ++k)
    {
        // The index k is captured by value because the loop goes on changing it while the thread
        // runs. The arrays are captured by reference and live until after the joins.
        threads.emplace_back(
            [&, k]
            {
                // The stage creator is process-wide; each thread's script is
                // its own.
                KORU::TEST::WispScript() = KORU::TEST::SWispPipelineScript();
                CFinder finder(2);
                uint32_t status = 0;
                finder.SetParameter(Calibrated(3), &status);
                SSpectrum s = Spectrum(sizes[k]);
                finder.Find(&s.x, &s.y, &seen[k].status);
                seen[k].utilities = KORU::TEST::WispScript().run.utilities;
                seen[k].last = KORU::TEST::WispScript().run.last;
            });
    }
    for (std::thread& t : threads)
    {
        // Joining comes before every check, as it is what makes the values written by the threads
        // visible here.
        t.join();
    }
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ(seen[k].status, 1u);
        EXPECT_EQ(seen[k].last, static_cast<int32_t>(sizes[k] - 1));
        // Without this check the final comparison would also pass if neither thread had received a
        // utilities object.
        EXPECT_NE(seen[k].utilities, nullptr);
    }
    EXPECT_EQ(seen[0].utilities, seen[1].utilities);
}

TEST(WispFinderOverThePipeline, DetectionDiscardsEveryCandidateThatTheUnbuiltPeakStageRefuses)
{
    // This test does not use the fixture, so it registers the classes itself, before the first
    // finder is made.
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterPerioTabSource();
    RegisterWispFinders();
    CFinder finder(2);
    uint32_t status = 0;
    finder.SetParameter(Calibrated(3), &status);
    ASSERT_EQ(status, 1u);
    SSpectrum s = Spectrum(5001);
    for (size_t i = 0; i < s.y.size(); ++i)
    {
        // A sawtooth that rises from 10 to 16 and starts again every seven points, for example 10
        // at index 0, 16 at index 6 and 10 at index 7.
        s.y[i] = 10.0 + static_cast<double>(i % 7);
    }
    finder.Find(&s.x, &s.y, &status);
    // Refused candidates do not make the search fail: the status is 1 even though no candidate is
    // left in the end.
    EXPECT_EQ(status, 1u);
    // The baseline and detection stages filled their vectors, which the
    // result keeps; the WISP peak stage answers 450 to every candidate, so
    // none is kept and nothing is modelled.
    CWispResult result;
    finder.GetResult(result, &status);
    EXPECT_EQ(result.GetIntensityData1().size(), s.y.size());
    EXPECT_EQ(result.GetIntensityData2().size(), s.y.size());
    // The detection vector has one entry per point of the spectrum, and all of them are zero when
    // no candidate was kept.
    EXPECT_EQ(result.GetIntensityData3(), std::vector<double>(s.y.size(), 0.0));
    EXPECT_TRUE(result.GetWispPeaks().empty());
}
