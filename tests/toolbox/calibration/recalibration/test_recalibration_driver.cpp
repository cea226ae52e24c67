// The recalibration driver end to end: calibrations 80 ppm off against 20
// references come back by every method that fits, through facades,
// transformators and peak records; the refused methods and calibrators, the
// expected-mass path, and the candidate search with its log.
#include "EngineProbe.h"

#include "tests/wun/WunTestSupport.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/calibration/recalibration/RecalibAssigner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace KORU::TEST::RECALIBRATION;
using KORU::QOR::CalibrationTransformatorPtr;
using KORU::QOR::tagReCalibPeak;
using Masses = std::vector<double>;

namespace
{

// Each call of make builds a fresh calibrator, so one entry supplies both the truth (scale 1.0)
// and the 80 ppm heavy start (scale 1.0 + 80e-6), and a test can start again after a run has
// changed its copy.
struct Calibration
{
    const char* name;
    std::function<CCalibrator(double scale)> make; // masses scaled by `scale`
};

// The order counts: several tests below take entry 0 for the TOF calibration or entry 1 for the
// linear one by index.
const Calibration kCalibrations[] = {
    {"TOF", [](double scale) { return CCalibrator(SpectrumTOF(scale)); }},
    {"linear", [](double scale) { return LinearFacade(0.0, 0.03 * scale); }},
};

// Peaks of the references measured 80 ppm heavy, among ten unmatched ones.
Masses Peaks(const Calibration& c, const Masses& refs)
{
    Masses masses = refs;
    for (int i = 0; i < 10; ++i)
    {
        // The extra masses run from 1003.3 to 1003.3 + 9 x 271.7 = 3448.6, inside the range of a
        // spectrum, so a method has to tell them from the references instead of finding matches
        // only.
        masses.push_back(1003.3 + 271.7 * i);
    }
    // The extra masses were appended behind the references; sorting before the measurement mixes
    // them in, so that position in the list says nothing about which peak belongs to a reference.
    std::sort(masses.begin(), masses.end());
    return MeasuredWith(c.make(1.0), c.make(1.0 + 80e-6), masses);
}

// Every reference has a peak within ppm of it.
void ExpectReferencesMet(const Masses& peaks, const Masses& refs, double ppm)
{
    // The search goes from reference to peak and not back, so the unmatched peaks cannot fail the
    // check.
    for (const double r : refs)
    {
        double best = 1e9;
        // The start value is far above the limits in use, so an empty peak list fails for each
        // reference instead of passing.
        for (const double p : peaks)
        {
            best = std::min(best, std::fabs(p - r) / r * 1e6);
        }
        EXPECT_LT(best, ppm) << r;
    }
}

// The statistical table's masses: k x 1.00048.
Masses TableMasses()
{
    Masses out;
    for (int i = 0; i < 40; ++i)
    {
        // Adding 0.5 before the truncation rounds to the nearest multiple: 850.0 / 1.00048 is
        // about 849.59, plus 0.5 gives 850.09, cut to 850, and the first mass is 850 x 1.00048 =
        // 850.408.
        out.push_back(std::trunc((850.0 + 73.1 * i) / 1.00048 + 0.5) * 1.00048);
    }
    return out;
}

} // namespace

// The calibrator and the transformator entry points get the same input and must meet the same
// limits, for both calibrations and both methods.
TEST(ReCalibDriver, MethodsTwoAndFourBringBackA80PpmErrorThroughFacadeAndTransformator)
{
    const Masses refs = ReferenceMasses();
    for (const Calibration& c : kCalibrations)
    {
        for (const uint32_t method : {2U, 4U})
        {
            SCOPED_TRACE(std::string(c.name) + " method " + std::to_string(method));
            CEngineProbe e;
            ASSERT_TRUE(e.SetReferenceMasses(0, refs));
            Masses peaks = Peaks(c, refs);
            // The engine is handed the wrong calibration, the one the peaks were measured with;
            // the run has to correct the peaks and this object together, since both are checked
            // afterwards.
            CCalibrator calibrator = c.make(1.0 + 80e-6);
            EXPECT_EQ(e.RecalibrateWithCalibrator(method, peaks, calibrator), 1U);
            EXPECT_EQ(e.GetStatus(), 0U);
            ExpectReferencesMet(peaks, refs, 1.0);
            // The calibration handed back is the recalibrated one.
            CCalibrator truth = c.make(1.0);
            EXPECT_NEAR(calibrator.RawToMass(truth.MassToRaw(2000.0)), 2000.0, 2000.0 * 1e-6);
            uint32_t count = 0;
            double measured = 0.0;
            double current = 0.0;
            // The fraction 1.0 keeps all confirmed references, so a count equal to the list size
            // shows that none of them was lost. The measured error still describes the peaks
            // before the run, the current one those after it.
            e.GetRmsError(count, measured, current, 1.0);
            EXPECT_EQ(count, refs.size());
            // 80 ppm each, summed over count - 1.
            EXPECT_NEAR(measured, 80.0 * std::sqrt(20.0 / 19.0), 1e-3);
            EXPECT_LT(current, 1.0);

            // A second engine keeps the reference assignment and the settings of the first run out
            // of this one.
            CEngineProbe t;
            ASSERT_TRUE(t.SetReferenceMasses(0, refs));
            // The first run changed the peaks in place, so they are built anew with their 80 ppm
            // error.
            peaks = Peaks(c, refs);
            CalibrationTransformatorPtr transformator =
                Koru::WUN::Transformation::ToTransformator(c.make(1.0 + 80e-6));
            ASSERT_TRUE(transformator);
            EXPECT_EQ(t.RecalibrateTransformator(method, peaks, transformator), 1U);
            ExpectReferencesMet(peaks, refs, 1.0);
            // The pointer is passed by reference and may be replaced by the run, so it is checked
            // again before it is used.
            ASSERT_TRUE(transformator);
            EXPECT_NEAR(transformator->RawToMass(truth.MassToRaw(2000.0)), 2000.0, 2000.0 * 1e-6);
        }
    }
}

TEST(ReCalibDriver, PeakRecordsGetTheirRecalibratedMassOnlyFromASuccessfulRun)
{
    const Masses refs = ReferenceMasses();
    const Calibration& c = kCalibrations[0];
    const Masses masses = Peaks(c, refs);
    std::vector<tagReCalibPeak> records;
    for (const double m : masses)
    {
        records.emplace_back(m, 100.0, 8.0);
    }
    CEngineProbe e;
    ASSERT_TRUE(e.SetReferenceMasses(0, refs));
    CCalibrator calibrator = c.make(1.0 + 80e-6);
    // The run writes into the records themselves; the masses are collected from them afterwards
    // for the common check.
    ASSERT_EQ(e.RecalibratePeaks(2, records, calibrator), 1U);
    Masses recalibrated;
    for (const tagReCalibPeak& p : records)
    {
        recalibrated.push_back(p.mass);
        EXPECT_EQ(p.intensity, 100.0);
    }
    ExpectReferencesMet(recalibrated, refs, 1.0);
    // Only the mass moves: measuredMass still holds the value the record was built with, so the
    // shift of a peak can be read from the record after the run.
    EXPECT_EQ(records[0].measuredMass, masses[0]);

    // No references: nothing is accepted and the masses stay.
    CEngineProbe none;
    std::vector<tagReCalibPeak> kept{tagReCalibPeak(masses[0], 1.0), tagReCalibPeak(masses[1], 1.0)};
    CalibrationTransformatorPtr transformator = Koru::WUN::Transformation::ToTransformator(c.make(1.0 + 80e-6));
    EXPECT_EQ(none.RecalibratePeaks(2, kept, transformator), 0U);
    EXPECT_EQ(kept[0].mass, masses[0]);
    EXPECT_EQ(kept[1].mass, masses[1]);
    EXPECT_TRUE(transformator); // the calibration as handed in comes back
}

TEST(ReCalibDriver, StatisticalMethodsRecalibrateTableMassesAndGivenStatisticalReferences)
{
    // Peaks on the statistical table's masses, 80 ppm heavy: methods 0, 3, 5
    // and 7 build their references from the peaks themselves.
    const Masses truth = TableMasses();
    const Calibration& c = kCalibrations[0];
    for (const uint32_t method : {0U, 3U, 5U, 7U})
    {
        SCOPED_TRACE(method);
        CEngineProbe e;
        // Peaks and calibrator are rebuilt for each method, because the previous run corrected
        // both and would leave the next one no error to find.
        Masses peaks = MeasuredWith(c.make(1.0), c.make(1.0 + 80e-6), truth);
        CCalibrator calibrator = c.make(1.0 + 80e-6);
        EXPECT_EQ(e.RecalibrateWithCalibrator(method, peaks, calibrator), 1U);
        // No list was installed, yet list 1 is the active one: the engine has filled the
        // statistical list itself.
        EXPECT_EQ(e.m_nActiveRefList, 1U);
        ExpectReferencesMet(peaks, truth, 2.0);
    }
    // Method 7 has to leave the coefficient flag set. The result of the run is not looked at, so a
    // single peak is enough, and the lambda keeps this engine apart from those of the loop.
    EXPECT_TRUE([]
                {
                    CEngineProbe e;
                    Masses peaks{1000.0};
                    e.SetDefaultCalibrator(1);
                    e.Recalibrate(7, peaks);
                    return e.m_bFixCoefficient;
                }());

    // Statistical references the caller installs as list 1 are assigned to
    // the peaks before the iteration re-checks them.
    const Masses refs = ReferenceMasses();
    CEngineProbe given;
    ASSERT_TRUE(given.SetReferenceMasses(1, refs));
    Masses peaks = Peaks(c, refs);
    CCalibrator calibrator = c.make(1.0 + 80e-6);
    // The peaks include the ten extra ones. They do not disturb the fit, as the limit here is 1
    // ppm, tighter than the 2 ppm of the self-built references above.
    EXPECT_EQ(given.RecalibrateWithCalibrator(3, peaks, calibrator), 1U);
    ExpectReferencesMet(peaks, refs, 1.0);
}

// The log texts are compared in full, so a change in wording, line breaks or the order of the
// lines fails here.
TEST(ReCalibDriver, RefusedMethodsAndCalibratorsLeaveThePeaksWithTheirLogLines)
{
    const Masses masses{1000.0, 2000.0};
    {
        CEngineProbe e;
        e.SetCalibrator(CCalibrator(SpectrumTOF()));
        Masses peaks = masses;
        // With a valid calibrator, method 6 returns 0 and logs its result line alone; the next
        // block runs the same method without a calibrator and gets one more line in front.
        EXPECT_EQ(e.Recalibrate(6, peaks), 0U);
        EXPECT_EQ(peaks, masses);
        EXPECT_EQ(e.GetLog(), "\n RecalibResult     = 0\n");
    }
    {
        CEngineProbe e; // no calibrator installed
        Masses peaks = masses;
        EXPECT_EQ(e.Recalibrate(6, peaks), 0U);
        EXPECT_EQ(e.GetLog(), "\n m_Calibrator==NULL\n\n RecalibResult     = 0\n");
    }
    {
        CEngineProbe e;
        e.SetCalibrator(CCalibrator(SpectrumTOF()));
        Masses peaks = masses;
        EXPECT_EQ(e.Recalibrate(12, peaks), 0U);
        // An unknown method number ends with status 2, unlike the status 4 of a calibrator that is
        // not valid.
        EXPECT_EQ(e.GetStatus(), 2U);
        EXPECT_EQ(peaks, masses);
        EXPECT_EQ(e.GetLog(), "\n m_Calibrator==NULL\n\n RecalibResult     = 0\n\n RecalibResult     = 0\n");
    }
    {
        CEngineProbe e;
        KORU::TEST::WUN::RegisterClasses();
        e.SetCalibrator(CCalibrator(KORU::TEST::WUN::ICRConstants()));
        // The calibrator counts as valid, so the exception below comes from its calibration mode
        // and not from the validity check, which would return 0 without throwing.
        ASSERT_TRUE(e.m_bCalibratorValid);
        Masses peaks = masses;
        try
        {
            e.Recalibrate(8, peaks);
            // Reached only if nothing was thrown. A plain EXPECT_THROW would check the type but
            // not the message, hence the try block.
            FAIL() << "an ICR calibration was searched";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "unsupported calibration mode for recalibration");
        }
    }
}

TEST(ReCalibDriver, TheExpectedMassPathMovesPeaksOntoTheirStatisticalMasses)
{
    // A fresh engine: the neutral linear calibration is installed.
    CEngineProbe e;
    // The two peaks move in opposite directions: 1000.2 goes up to 1000 x 1.00048 = 1000.48, while
    // 1500.1 goes down to 1499 x 1.00048 = 1499.71952, because 1500.1 / 1.00048 is about 1499.38.
    Masses peaks{1000.2, 1500.1};
    EXPECT_EQ(e.Recalibrate(1, peaks), 1U);
    EXPECT_EQ(e.m_Calibrator.GetCalibrationMode(), 4U);
    EXPECT_NEAR(peaks[0], std::trunc(1000.2 / 1.00048 + 0.5) * 1.00048, 1e-9);
    EXPECT_NEAR(peaks[1], std::trunc(1500.1 / 1.00048 + 0.5) * 1.00048, 1e-9);
    EXPECT_EQ(e.m_nActiveRefList, 1U);

    // A polymer mode leaves the peaks off the series where they are.
    CEngineProbe polymer;
    polymer.SetAssignMode(4);
    const double on = KORU::QOR::RecalibAssigner::PolymerReference(1000.0, 58.04186481);
    // The series has a spacing of about 58.04, so a peak 20 above a member is near no member,
    // while 0.01 above is.
    Masses mixed{on + 0.01, on + 20.0};
    EXPECT_EQ(polymer.Recalibrate(9, mixed), 1U);
    EXPECT_NEAR(mixed[0], on, 1e-9);
    // Compared exactly: the assigner answers 0.0 for a peak off the series, and that value must
    // not end up in the peak list.
    EXPECT_EQ(mixed[1], on + 20.0);
}

TEST(ReCalibDriver, TheCandidateSearchRecalibratesAndLogsItsCandidatesInOrder)
{
    const Masses refs = ReferenceMasses();
    const Calibration& c = kCalibrations[0];
    for (const uint32_t assignMode : {1U, 2U})
    {
        SCOPED_TRACE(assignMode);
        CEngineProbe e;
        e.SetAssignMode(assignMode);
        ASSERT_TRUE(e.SetReferenceMasses(0, refs));
        Masses peaks = Peaks(c, refs);
        CCalibrator calibrator = c.make(1.0 + 80e-6);
        const uint32_t result = e.RecalibrateWithCalibrator(8, peaks, calibrator);
        // The search may end with either success value; the test leaves open which and judges the
        // run by the peaks.
        EXPECT_TRUE(result == 1U || result == 2U) << result;
        ExpectReferencesMet(peaks, refs, 2.0);
        const std::string log = e.GetLog();
        size_t at = 0;
        for (const char* line : {" stat shift=", "orig: origScore=", "internal: intScore=", "dominant: domScore=",
                                 "statistical: statScore=", "iterativ(4): iterScore=", "iterativ(5): iterScore=",
                                 "iterativ(6): iterScore=", "\n6 ", " RecalibResult     = "})
        {
            // Each search starts where the previous line was found, so a line that is present but
            // logged too early fails as well.
            const size_t next = log.find(line, at);
            ASSERT_NE(next, std::string::npos) << line;
            at = next;
        }
        // Settings for good: the linear step, the span limits of the window
        // and the lower mass limit.
        EXPECT_TRUE(e.m_bLinearToleranceStep);
        // These are 0.2 and 0.3 of the width of the default mass window: 3987.847052 - 737.502668
        // = 3250.344384, which gives 650.0688768 and 975.1033152. A change of the window moves
        // both.
        EXPECT_NEAR(e.m_dSpanLimitLow, 650.0688768, 1e-7);
        EXPECT_NEAR(e.m_dSpanLimitHigh, 975.1033152, 1e-7);
        EXPECT_EQ(e.m_dLowerMassLimit, 1300.0);

        // A later method-4 run keeps them.
        peaks = Peaks(c, refs);
        calibrator = c.make(1.0 + 80e-6);
        EXPECT_EQ(e.RecalibrateWithCalibrator(4, peaks, calibrator), 1U);
        EXPECT_TRUE(e.m_bLinearToleranceStep);
        // 305 is the second tolerance of the linear schedule, 320 less a step of 15; halving would
        // go from 320 to 160.
        EXPECT_NE(e.GetLog().find("dError=305"), std::string::npos);
    }
}

TEST(ReCalibDriver, ExternalReferencesAreAssignedToTheFinalPeaksAndNeverFitted)
{
    const Masses refs = ReferenceMasses();
    const Calibration& c = kCalibrations[1];
    CEngineProbe e;
    ASSERT_TRUE(e.SetReferenceMasses(0, refs));
    // The first external mass is also an internal reference and so has a peak; the second lies far
    // above the peaks and must stay unassigned.
    ASSERT_TRUE(e.SetReferenceMasses(3, {refs[4], 12345.0}));
    Masses peaks = Peaks(c, refs);
    CCalibrator calibrator = c.make(1.0 + 80e-6);
    ASSERT_EQ(e.RecalibrateWithCalibrator(2, peaks, calibrator), 1U);
    ASSERT_EQ(e.m_vExtRefs.size(), 2U);
    // State 1 means assigned but not confirmed. References that took part in an accepted fit reach
    // state 2, which an external one must not.
    EXPECT_EQ(e.m_vExtRefs[0].state, 1U);
    EXPECT_LT(e.m_vExtRefs[0].deviationPpm, 1.0);
    EXPECT_EQ(e.m_vExtRefs[1].state, 0U);
}

TEST(ReCalibDriver, ACandidateSearchWithNothingToScoreKeepsTheUnchangedSlotAndItsFailedCheck)
{
    // Without internal references every slot scores 0.0: slot 0 stays, its
    // check finds no reference (status 5), and the equal shift scores keep
    // the lowest shift.
    const Calibration& c = kCalibrations[0];
    CEngineProbe e;
    Masses peaks = Peaks(c, ReferenceMasses());
    const Masses before = peaks;
    // The run gets its calibrator by reference, so a separate copy is kept to compare with at the
    // end.
    const CCalibrator handed = c.make(1.0 + 80e-6);
    CCalibrator calibrator = handed;
    EXPECT_EQ(e.RecalibrateWithCalibrator(8, peaks, calibrator), 0U);
    EXPECT_EQ(e.GetStatus(), 5U);
    EXPECT_EQ(peaks, before);
    EXPECT_NE(e.GetLog().find(" stat shift=-1\n"), std::string::npos);
    CCalibrator probe = calibrator;
    CCalibrator original = handed;
    // Compared exactly and not within a tolerance: even a refit that gives nearly the same
    // constants would count as a change.
    EXPECT_EQ(probe.MassToRaw(2000.0), original.MassToRaw(2000.0));
}
