// The recalibration engine's records and settings, its reference lists, the
// validity of the calibrator handed in and the RMS error report.
#include "EngineProbe.h"

#include "toolbox/calibration/WUN2QORConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KORU::TEST::RECALIBRATION;
using KORU::QOR::CReCalibration;
using KORU::QOR::tagReCalibPeak;
using KORU::QOR::tagReCalibReference;

TEST(ReCalibRecords, AReferenceReportsItsDeviationOnlyWhileAssigned)
{
    tagReCalibReference r;
    EXPECT_EQ(r.refMass, 0.0);
    EXPECT_EQ(r.weight, 1.0);
    EXPECT_EQ(r.peakIndex, -1);
    EXPECT_FALSE(r.IsAssigned());
    // The deviation is written while the state is still 0. GetDeviation must then return false and
    // leave the output alone, whatever the field holds.
    r.deviationPpm = 12.5;
    double out = -1.0;
    EXPECT_FALSE(r.GetDeviation(out));
    EXPECT_EQ(out, -1.0);
    r.SetState(2);
    EXPECT_TRUE(r.IsAssigned());
    EXPECT_TRUE(r.GetDeviation(out));
    EXPECT_EQ(out, 12.5);
    // Set replaces mass and weight only, so a record that is reused for another mass still carries
    // its old state until that is reset separately.
    r.Set(700.0, 3.0);
    EXPECT_EQ(r.GetState(), 2U); // Set keeps the assignment
    EXPECT_TRUE(KORU::QOR::LessByRefMass(tagReCalibReference(1.0, 1.0), r));
}

TEST(ReCalibRecords, APeakGivesItsOptionalValuesOnlyWhenTheyWereSet)
{
    const tagReCalibPeak plain(500.0, 20.0);
    EXPECT_EQ(plain.measuredMass, 500.0);
    // An unset signal-to-noise reads as 1.0 in the field. Only GetSignalToNoise or the flag tells
    // this default from a real value of 1.0.
    EXPECT_EQ(plain.signalToNoise, 1.0);
    double sn = -1.0;
    uint32_t label = 9;
    EXPECT_FALSE(plain.GetSignalToNoise(sn));
    EXPECT_EQ(sn, -1.0);
    EXPECT_FALSE(plain.GetLabel(label));
    EXPECT_EQ(label, 9U);

    tagReCalibPeak full(500.0, 20.0, 7.0, 3);
    EXPECT_TRUE(full.GetSignalToNoise(sn));
    EXPECT_TRUE(full.GetLabel(label));
    EXPECT_EQ(sn, 7.0);
    EXPECT_EQ(label, 3U);
    // Set writes measuredMass along with mass, so calling it on a recalibrated record would lose
    // the original mass.
    full.Set(600.0, 5.0);
    EXPECT_EQ(full.mass, 600.0);
    EXPECT_EQ(full.measuredMass, 600.0);
    EXPECT_TRUE(full.hasSignalToNoise); // the optional fields stay
    EXPECT_TRUE(full.hasLabel);
}

TEST(ReCalibSettings, SettersStoreWhatTheyAreGivenWithTheirFewRules)
{
    CEngineProbe e;
    EXPECT_EQ(e.GetTolerance(), 320.0);
    // Zero is raised to 1 for both limits, so a pass without a match cannot meet the minimum.
    e.SetMinMatches(0, 0);
    EXPECT_EQ(e.m_nMinMatchesNarrow, 1U);
    EXPECT_EQ(e.m_nMinMatchesWide, 1U);
    // These modes share one window; mode 3 below differs in its upper limit.
    for (const uint32_t mode : {0U, 1U, 2U, 4U})
    {
        e.SetMassWindow(mode);
        EXPECT_EQ(e.m_dMassWindowLow, 737.502668);
        EXPECT_EQ(e.m_dMassWindowHigh, 3987.847052) << mode;
    }
    e.SetMassWindow(3);
    EXPECT_EQ(e.m_dMassWindowHigh, 4336.098236);
    // Index 1 is ignored without an error by both setters: value and flag keep their defaults
    // until the same calls are made with index 0.
    e.SetFixedCoefficient(1, 5.0);
    e.SetFixCoefficientOnly(1, true);
    EXPECT_EQ(e.m_dFixedCoefficient, 0.0);
    EXPECT_FALSE(e.m_bFixCoefficientOnly);
    e.SetFixedCoefficient(0, 5.0);
    e.SetFixCoefficientOnly(0, true);
    EXPECT_EQ(e.m_dFixedCoefficient, 5.0);
    EXPECT_TRUE(e.m_bFixCoefficientOnly);
    // The limit comes with a flag of its own, which tells a limit that was set from the initial
    // value.
    e.SetLowerMassLimit(900.0);
    EXPECT_TRUE(e.m_bLowerMassLimitSet);
}

TEST(ReCalibEngine, ReferenceMassesDropNearZeroMassesAndKeepTheStateOfSurvivingRecords)
{
    CEngineProbe e;
    ASSERT_TRUE(e.SetReferenceMasses(0, {0.0, 1e-7, 500.0}));
    ASSERT_EQ(e.m_vIntRefs.size(), 1U);
    // This reference points into the vector and is read only before list 0 is set again, which may
    // move or drop the record.
    const tagReCalibReference& r = e.m_vIntRefs[0];
    EXPECT_EQ(r.refMass, 500.0);
    EXPECT_EQ(r.weight, 1.0);
    EXPECT_EQ(r.state, 0U);
    EXPECT_EQ(r.deviationPpm, 0.0);
    EXPECT_EQ(r.peakIndex, -1);
    // List number 2 is refused and leaves the internal list as it was; 0, 1 and 3 are the numbers
    // used elsewhere.
    EXPECT_FALSE(e.SetReferenceMasses(2, {700.0}));
    EXPECT_EQ(e.m_vIntRefMasses, std::vector<double>{500.0});

    ASSERT_TRUE(e.SetReferenceMasses(0, {100.0, 200.0, 300.0}));
    // An assignment is written by hand, to see what the next, shorter list does to it.
    e.m_vIntRefs[0].state = 2;
    e.m_vIntRefs[0].deviationPpm = 4.0;
    // The list shrinks from three records to two. The first record gets the mass 150.0 but keeps
    // state 2 and its deviation, so a state left from an earlier list says nothing about the new
    // mass. The negative mass stays: only masses close to zero are dropped.
    ASSERT_TRUE(e.SetReferenceMasses(0, {150.0, -250.0}));
    ASSERT_EQ(e.m_vIntRefs.size(), 2U);
    EXPECT_EQ(e.m_vIntRefs[0].refMass, 150.0);
    EXPECT_EQ(e.m_vIntRefs[0].state, 2U);
    EXPECT_EQ(e.m_vIntRefs[0].deviationPpm, 4.0);
    EXPECT_EQ(e.m_vIntRefs[1].refMass, -250.0);
    EXPECT_FALSE(e.m_bStatRefsGiven);
}

TEST(ReCalibEngine, ReferenceRecordsComeWithoutAssignmentAndOnlyListOneCountsAsGivenStatistics)
{
    tagReCalibReference assigned(800.0, 2.0);
    assigned.state = 1;
    assigned.peakIndex = 4;
    assigned.deviationPpm = 3.0;
    CEngineProbe e;
    e.SetReferenceRecords(3, {assigned});
    EXPECT_FALSE(e.m_bStatRefsGiven);
    ASSERT_EQ(e.m_vExtRefs.size(), 1U);
    // State and peak index are reset, weight and deviation are copied. The old deviation does no
    // harm, as GetDeviation hands out nothing while the state is 0.
    EXPECT_EQ(e.m_vExtRefs[0].state, 0U);
    EXPECT_EQ(e.m_vExtRefs[0].peakIndex, -1);
    EXPECT_EQ(e.m_vExtRefs[0].weight, 2.0);
    EXPECT_EQ(e.m_vExtRefs[0].deviationPpm, 3.0);
    e.SetReferenceRecords(1, {assigned});
    EXPECT_TRUE(e.m_bStatRefsGiven);
}

TEST(ReCalibEngine, ACalibratorThatIsNotCalibratedRefusesEveryLaterRun)
{
    CEngineProbe e;
    // Built from a mode number alone, the calibrator has no constants and does not count as
    // calibrated.
    e.SetCalibrator(CCalibrator(5));
    EXPECT_FALSE(e.m_bCalibratorValid);
    std::vector<double> peaks{1000.0, 2000.0};
    // Method 6 is among them: it too ends with status 4, so the validity of the calibrator comes
    // before the choice of the method.
    for (const uint32_t method : {0U, 1U, 2U, 4U, 6U, 8U, 9U})
    {
        EXPECT_EQ(e.Recalibrate(method, peaks), 0U) << method;
        EXPECT_EQ(e.GetStatus(), 4U);
    }
    // A good calibrator later does not make the engine valid again.
    CCalibrator good(SpectrumTOF());
    EXPECT_EQ(e.RecalibrateWithCalibrator(2, peaks, good), 0U);
    EXPECT_EQ(e.GetStatus(), 4U);
    std::vector<tagReCalibPeak> records{tagReCalibPeak(1000.0, 1.0)};
    // The record entry point refuses in the same way and leaves the masses in the records.
    EXPECT_EQ(e.RecalibratePeaks(2, records), 0U);
    EXPECT_EQ(records[0].mass, 1000.0);
    EXPECT_EQ(peaks, (std::vector<double>{1000.0, 2000.0}));
}

TEST(ReCalibEngine, TheDefaultFitOptionAndTheDominantModeAcceptOnlyTOFLinearAndTOF2)
{
    EXPECT_EQ(CReCalibration::GetDefaultFitOption(CCalibrator(SpectrumTOF())), 22U);
    EXPECT_EQ(CReCalibration::GetDefaultFitOption(LinearFacade(0.0, 1.0)), 22U);
    EXPECT_EQ(CReCalibration::CheckDominantMode(LinearFacade(0.0, 1.0)), 3U);
    try
    {
        // The calibrator carries nothing but its mode here, so the exception depends on the mode
        // alone.
        CReCalibration::GetDefaultFitOption(CCalibrator(3));
        FAIL() << "mode 3 accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "unsupported calibration mode for recalibration");
    }
    EXPECT_THROW(CReCalibration::CheckDominantMode(CCalibrator(2)), std::runtime_error);
}

TEST(ReCalibEngine, TheRmsErrorCountsConfirmedAssignmentsWithAPeak)
{
    CEngineProbe e;
    // The measured error is taken from these masses, which equal the references, and the current
    // error from m_vPeakMasses below. The two differ on purpose, so mixing them up would show.
    e.SetPeakMasses({1000.0, 2000.0, 3000.0});
    e.m_vPeakMasses = {1000.001, 2000.004, 3000.0};
    // No run takes place, so the active list and the result it would leave are set by hand, as are
    // the assignments below.
    e.m_nActiveRefList = 0;
    e.m_nResult = 1;
    ASSERT_TRUE(e.SetReferenceMasses(0, {1000.0, 2000.0, 3000.0, 4000.0}));
    for (int32_t i = 0; i < 3; ++i)
    {
        e.m_vIntRefs[static_cast<size_t>(i)].state = 2;
        e.m_vIntRefs[static_cast<size_t>(i)].peakIndex = i;
    }
    e.m_vIntRefs[3].state = 2; // confirmed but without a peak: not counted
    uint32_t count = 0;
    double measured = -1.0;
    double current = -1.0;
    EXPECT_EQ(e.GetRmsError(count, measured, current, 1.0), 1U);
    EXPECT_EQ(count, 3U);
    EXPECT_DOUBLE_EQ(measured, 0.0);
    // errors -1, -2 and 0 ppm: sqrt(5 / 2)
    EXPECT_NEAR(current, std::sqrt(2.5), 1e-6);

    // The fraction keeps the smallest errors.
    EXPECT_EQ(e.GetRmsError(count, measured, current, 0.5), 1U);
    // Half of three assignments is 1.5, and two are kept: those with errors of 0 and 1 ppm. The
    // error is then sqrt((0 + 1) / (2 - 1)) = 1.
    EXPECT_EQ(count, 2U);
    EXPECT_NEAR(current, 1.0, 1e-6);

    // A fraction of 0 keeps nothing and still returns 1, with count and error at 0.
    EXPECT_EQ(e.GetRmsError(count, measured, current, 0.0), 1U);
    EXPECT_EQ(count, 0U);
    EXPECT_EQ(current, 0.0);

    // State 1 does not count, so only the first reference is left. Its error is 1 ppm, but with
    // one value the divisor count - 1 would be 0, and 0.0 is reported instead.
    e.m_vIntRefs[1].state = 1;
    e.m_vIntRefs[2].state = 1;
    EXPECT_EQ(e.GetRmsError(count, measured, current, 1.0), 1U);
    EXPECT_EQ(count, 1U);
    EXPECT_EQ(current, 0.0);
    EXPECT_EQ(measured, 0.0);
}

TEST(ReCalibEngine, AnEmptyTransformatorMakesTheEngineInvalidAndTheCallersPointerStays)
{
    CEngineProbe e;
    KORU::QOR::CalibrationTransformatorPtr none;
    std::vector<double> peaks{1000.0};
    // An empty pointer is treated like a calibrator that is not calibrated: result 0, status 4,
    // and the engine stays invalid.
    EXPECT_EQ(e.RecalibrateTransformator(2, peaks, none), 0U);
    EXPECT_EQ(e.GetStatus(), 4U);
    EXPECT_FALSE(none);
    EXPECT_FALSE(e.m_bCalibratorValid);

    // A good one converts both ways.
    CEngineProbe good;
    const CCalibrator linear = LinearFacade(0.0, 0.03);
    good.SetCalibratorFromTransformator(Koru::WUN::Transformation::ToTransformator(linear));
    EXPECT_TRUE(good.m_bCalibratorValid);
    KORU::QOR::CalibrationTransformatorPtr out;
    good.GetTransformator(out);
    ASSERT_TRUE(out);
    // The linear calibration gives 0.03 per index, so index 1000 must come out at 30.0 after the
    // way into the engine and back.
    EXPECT_NEAR(out->IndexToMass(1000), 30.0, 1e-12);
}
