// The peak and peak-result transfers and the deconvolution's fits end to
// end, under FT-ICR calibrators whose offset B or constant C is off by a
// known amount.

#include "tests/toolbox/peaks/results/SumPlaceholders.h"

#include "tests/support/TransformatorDoubles.h"
#include "tests/wun/WunTestSupport.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"
#include "toolbox/calibration/recalibration/Deconvolution.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <cmath>

namespace KORU::TEST::PEAKS
{
namespace
{

using namespace KORU::QOR;

// Moves peaks from one calibrator to another and then runs the complete calibration, which relies
// on such moves. Expected values for whole records and results come from the single-value
// transfers of position, width and span. For the fits, true molecules are turned into m/z values
// and shown through a calibrator with a known error, so a good fit must bring back both the
// constants and the masses. The carrier mass used to build those m/z values has to be the one
// handed to Calibrate, or the charge states of a molecule would no longer agree.
constexpr double kProton = 1.0072764521889999;

CCalibrator Icr(double bOffset, double cFactor)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    CICRCalibrationConstants cc = KORU::TEST::WUN::ICRConstants();
    // The offset is added and the factor multiplied, so Icr(0.0, 1.0) leaves the test constants as
    // they are and serves as the truth.
    cc.B += bOffset;
    cc.C *= cFactor;
    return CCalibrator(cc);
}

double Moved(double mass, const CCalibrator& from, const CCalibrator& to)
{
    // The transfer writes into its argument, here the function's own copy, so callers can pass
    // constants. A return of 1 means success.
    EXPECT_EQ(CCalibrationTools().TransferPosition(mass, from, to), 1u);
    return mass;
}

TEST(PeakTransfer, RecordsMoveTheirMassWidthAndAreaByTheirRules)
{
    const CCalibrationTools tools;
    const CCalibrator from = Icr(0.0, 1.0);
    const CCalibrator to = Icr(5.0, 1.0);

    tagPeakFinderResult massOnly;
    massOnly.SetMass(1000.0);
    ASSERT_EQ(tools.TransferPeak(massOnly, from, to), 1u);
    EXPECT_DOUBLE_EQ(massOnly.m_dMass, Moved(1000.0, from, to));
    // Without this check, two calibrators that agree by mistake would let a transfer that does
    // nothing pass.
    EXPECT_NE(massOnly.m_dMass, 1000.0);
    // A transfer must not invent values: fields that were not set stay marked as absent.
    EXPECT_FALSE(massOnly.m_bHasFwhm);
    EXPECT_FALSE(massOnly.m_bHasArea);

    tagPeakFinderResult spanned;
    spanned.SetMass(1000.0);
    spanned.SetFwhm(0.01);
    spanned.SetArea(50.0);
    spanned.SetLeftIndex(300.0);
    spanned.SetRightIndex(310.0);
    double area = 50.0;
    tools.TransferSpan(300.0, 310.0, area, from, to);
    double width = 0.01;
    // The width depends on where the peak lies and is converted at the mass from before the move.
    // Taking it at the moved mass would give a different result.
    tools.TransferWidth(1000.0, width, from, to);
    ASSERT_EQ(tools.TransferPeak(spanned, from, to), 1u);
    EXPECT_DOUBLE_EQ(spanned.m_dArea, area);
    EXPECT_DOUBLE_EQ(spanned.m_dFwhm, width);

    // The copy is made after the transfer, so mass, width and area are put back to their starting
    // values before the second run.
    tagPeakFinderResult byWidth = spanned;
    byWidth.m_dMass = 1000.0;
    byWidth.m_dFwhm = 0.01;
    byWidth.m_dArea = 50.0;
    // With one border missing the span cannot be used, and the area follows the ratio of new to
    // old width instead.
    byWidth.m_bHasLeftIndex = false;
    ASSERT_EQ(tools.TransferPeak(byWidth, from, to), 1u);
    EXPECT_DOUBLE_EQ(byWidth.m_dArea, 50.0 * width / 0.01);

    // A WISP record's widths are taken at its mass from before, also when
    // the mass flag is clear; its peak-record area stays.
    tagWispFinderResult wisp;
    wisp.m_dMass = 1000.0;
    wisp.m_dTauEmg = 0.01;
    wisp.m_bHasTauEmg = true;
    wisp.m_dWispArea = 50.0;
    wisp.m_bHasWispArea = true;
    wisp.SetArea(7.0);
    wisp.m_vPatternMasses = {1000.0, 1001.0};
    wisp.m_bHasPatternMasses = true;
    ASSERT_EQ(tools.TransferWispPeak(wisp, from, to), 1u);
    EXPECT_EQ(wisp.m_dMass, 1000.0);
    EXPECT_DOUBLE_EQ(wisp.m_dTauEmg, width);
    EXPECT_DOUBLE_EQ(wisp.m_vPatternMasses[1], Moved(1001.0, from, to));
    EXPECT_EQ(wisp.m_dArea, 7.0);
    EXPECT_NE(wisp.m_dWispArea, 50.0);

    // An empty transformator: 100, nothing changed.
    tagPeakFinderResult untouched;
    untouched.SetMass(1000.0);
    EXPECT_EQ(tools.TransferPeak(untouched, from, CCalibrator(5u)), 100u);
    EXPECT_EQ(untouched.m_dMass, 1000.0);
}

TEST(PeakTransfer, ResultsByTheirType)
{
    const CCalibrationTools tools;
    const CCalibrator from = Icr(0.0, 1.0);
    const CCalibrator to = Icr(5.0, 1.0);

    CSumPeakFinderResult sum;
    // Widths without masses have no position to be converted at, hence 108 and an unchanged width.
    sum.SetFwhms({0.01});
    EXPECT_EQ(tools.TransferPeakResult(sum, from, to), 108u);
    EXPECT_EQ(sum.GetFwhm(0), 0.01);
    sum.SetMasses({1000.0});
    sum.SetAreas({50.0}); // no borders: the areas stay
    ASSERT_EQ(tools.TransferPeakResult(sum, from, to), 1u);
    EXPECT_DOUBLE_EQ(sum.GetMass(0), Moved(1000.0, from, to));
    EXPECT_NE(sum.GetFwhm(0), 0.01);
    // Here the areas do not fall back on the width ratio as a single peak record does; without
    // borders they are left alone.
    EXPECT_EQ(sum.GetArea(0), 50.0);

    // The -1.0 of a peak without width or borders stays -1.0, so the records
    // made from the result still lack them.
    CSumPeakFinderResult placeholders = SumWithPlaceholders(1000.0, 0.01, 50.0, 300.0, 310.0);
    ASSERT_EQ(tools.TransferPeakResult(placeholders, from, to), 1u);
    double width = 0.01;
    tools.TransferWidth(1000.0, width, from, to);
    double area = 50.0;
    tools.TransferSpan(300.0, 310.0, area, from, to);
    ExpectPlaceholdersKept(placeholders, Moved(1000.0, from, to), width, area, 50.0);

    CPeakFinderResult empty;
    // A result with nothing to move counts as success, unlike the widths without masses above.
    EXPECT_EQ(tools.TransferPeakResult(empty, from, to), 1u);
    CWispResult wisp;
    tagWispFinderResult r;
    r.SetMass(1000.0);
    wisp.AppendWispPeak(r);
    // The refused transfer comes first and must leave the mass alone, since the same result is
    // then used for the transfer that succeeds.
    EXPECT_EQ(tools.TransferPeakResult(wisp, from, CCalibrator(5u)), 100u);
    EXPECT_EQ(wisp.GetMass(0), 1000.0);
    ASSERT_EQ(tools.TransferPeakResult(wisp, from, to), 1u);
    EXPECT_DOUBLE_EQ(wisp.GetMass(0), Moved(1000.0, from, to));
}

TEST(PeakTransfer, AFailingRecordOfAListIsReported)
{
    using KORU::TEST::CThrowingTransformatorDouble;
    const CCalibrationTools tools;
    CPeakFinderResult list;
    tagPeakFinderResult plain;
    plain.SetFwhm(0.5); // no mass: the width alone needs no position step
    tagPeakFinderResult placed;
    placed.SetMass(100.0);
    // The record with a mass stands first, so its failure has to reach the caller whatever becomes
    // of the record after it.
    list.AppendPeak(placed);
    list.AppendPeak(plain);
    const auto failing = KORU::TEST::MakeThrowingTransformator(CThrowingTransformatorDouble::Kind::Standard, false);
    const CalibrationTransformatorPtr linear =
        Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(1.0, 2.0);
    // The exception thrown by the transformator must arrive as a return code, and the mass must
    // keep its value of 100.
    EXPECT_EQ(tools.TransferPeakResult(list, failing, linear), 109u);
    EXPECT_EQ(list.GetMass(0), 100.0);
}

// Molecules seen at several charge states, their m/z as a calibrator that
// is off would show them.
CWispResult Observed(const std::vector<double>& molecules, int32_t charges, const CCalibrator& truth,
                     const CCalibrator& observed)
{
    CWispResult result;
    for (double molecule : molecules)
    {
        for (int32_t z = 1; z <= charges; ++z)
        {
            tagWispFinderResult r;
            // A molecule of 2000 at charge 2 has the true m/z (2000 + 2 x 1.00728) / 2 =
            // 1001.00728. Moving it from truth to observed gives the mass that the faulty
            // calibrator would show for the same signal.
            r.SetMass(Moved((molecule + z * kProton) / z, truth, observed));
            r.SetAbsIntensity(1000.0 / z);
            // The value lies well above the 4.0 at which peaks no longer pair, so these peaks can
            // take part in the residue search.
            r.SetSignalToNoise(20.0);
            r.m_nCharge = z;
            r.m_bHasCharge = true;
            result.AppendWispPeak(r);
        }
    }
    return result;
}

TEST(Deconvolution, ShiftFitRecoversTheOffsetAndThePeaksFollow)
{
    const CCalibrator truth = Icr(0.0, 1.0);
    CCalibrator calibrator = Icr(3.0, 1.0);
    CWispResult result = Observed({2000.0, 3500.0, 5000.0}, 4, truth, calibrator);
    // Mode 1 fits the shift. Both the calibrator and the result are changed in place, so the
    // checks below read the same objects.
    ASSERT_EQ(CDeconvolution().Calibrate(result, calibrator, 1, kProton, true, 0.0, 200.0), 0u);
    double b = 0.0;
    ASSERT_EQ(calibrator.Get_DeCALConstant(b), 1);
    // The offset starts 3.0 away from the truth and must end within 0.05 of it.
    EXPECT_NEAR(b, KORU::TEST::WUN::ICRConstants().B, 0.05);
    // Using the truth on both sides gives the masses in the same order, by molecule and then by
    // charge, so they can be compared index by index.
    const CWispResult expected = Observed({2000.0, 3500.0, 5000.0}, 4, truth, truth);
    for (size_t i = 0; i < expected.GetWispPeaks().size(); ++i)
    {
        EXPECT_NEAR(result.GetMass(static_cast<uint32_t>(i)), expected.GetMass(static_cast<uint32_t>(i)), 2e-3);
    }
    // Three molecules, four charges each, each with its deconvoluted list.
    ASSERT_EQ(result.GetPatternRecords().size(), 3u);
    double neutral = 0.0;
    ASSERT_TRUE(result.GetPatternRecords()[0].GetNeutralMass(neutral));
    EXPECT_NEAR(neutral, 2000.0, 0.01);
    EXPECT_TRUE(result.GetPatternRecords()[0].m_bHasMassIntensityPairs);
}

TEST(Deconvolution, ModeZeroFitsNothingAndRefusalsChangeNothing)
{
    const CCalibrator truth = Icr(0.0, 1.0);
    CCalibrator calibrator = Icr(3.0, 1.0);
    const CWispResult observed = Observed({2000.0, 3500.0}, 3, truth, calibrator);

    CWispResult result = observed;
    // Mode 0 still groups the peaks and fills the deconvoluted lists; only the constants and
    // masses stay as they were.
    ASSERT_EQ(CDeconvolution().Calibrate(result, calibrator, 0, kProton, true, 0.0, 200.0), 0u);
    double b = 0.0;
    calibrator.Get_DeCALConstant(b);
    EXPECT_EQ(b, KORU::TEST::WUN::ICRConstants().B + 3.0);
    EXPECT_EQ(result.GetMass(0), observed.GetMass(0));
    EXPECT_EQ(result.GetPatternRecords().size(), 2u);
    EXPECT_TRUE(result.GetPatternRecords()[1].m_bHasMassIntensityPairs);

    // No shift range: code 2 after the grouping, masses unchanged.
    CCalibrator none(5u);
    result = observed;
    EXPECT_EQ(CDeconvolution().Calibrate(result, none, 1, kProton, true, 0.0, 200.0), 2u);
    // With three charges for each molecule, index 3 is the second molecule at charge 1.
    EXPECT_EQ(result.GetMass(3), observed.GetMass(3));

    // Every molecule at one charge only: each pattern is a single one, the
    // shift objective is 0 everywhere, and the fit has nothing to go by.
    const CWispResult singles = Observed({2000.0, 3500.0, 5000.0}, 1, truth, calibrator);
    result = singles;
    CCalibrator unmoved = calibrator;
    ASSERT_EQ(CDeconvolution().Calibrate(result, unmoved, 1, kProton, true, 0.0, 200.0), 0u);
    unmoved.Get_DeCALConstant(b);
    EXPECT_EQ(b, KORU::TEST::WUN::ICRConstants().B + 3.0);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(result.GetMass(i), singles.GetMass(i)) << i;
    }

    // No charged record: nothing at all.
    CWispResult uncharged;
    tagWispFinderResult r;
    r.SetMass(1000.0);
    uncharged.AppendWispPeak(r);
    // Even in mode 2 this gives 0 and not the 6 that the scale fit returns when it finds no pairs,
    // so the run ends before any fit.
    EXPECT_EQ(CDeconvolution().Calibrate(uncharged, calibrator, 2, kProton, true, 0.0, 200.0), 0u);
    EXPECT_TRUE(uncharged.GetPatternRecords().empty());
}

TEST(Deconvolution, ScaleFitFromResidueStepsMovesTheConstantTowardTheTruth)
{
    const CCalibrator truth = Icr(0.0, 1.0);
    // Both constants are off. A scale error stretches all charge states of a molecule almost
    // alike, so their agreement barely shows it. A known step does: 1.5e-4 of 71.04 is about
    // 0.011.
    CCalibrator calibrator = Icr(3.0, 1.0 + 1.5e-4);
    // A ladder of residue steps, each rung at charges 1 and 2.
    std::vector<double> ladder{1500.0};
    for (double step : {71.037114, 57.021464, 97.052764, 113.084064, 128.094963, 87.032028, 99.068414, 101.047678,
                        115.026943, 147.068414})
    {
        // Each rung adds one step to the last, so neighbours differ by exactly one residue mass:
        // 1500, 1571.037114, 1628.058578 and so on.
        ladder.push_back(ladder.back() + step);
    }
    CWispResult result = Observed(ladder, 4, truth, calibrator);
    double before = 0.0;
    calibrator.Get_DistCALConstant(before);
    const uint32_t code = CDeconvolution().Calibrate(result, calibrator, 2, kProton, true, 0.0, 200.0);
    EXPECT_EQ(code, 0u);
    double after = 0.0;
    ASSERT_EQ(calibrator.Get_DistCALConstant(after), 1);
    const double c = KORU::TEST::WUN::ICRConstants().C;
    // At least four fifths of the starting error in C must be gone; the residue steps are not
    // expected to restore it exactly.
    EXPECT_LT(std::fabs(after - c), 0.2 * std::fabs(before - c)) << after;
    double b = 0.0;
    calibrator.Get_DeCALConstant(b);
    // The scale mode has to correct the offset as well, though with a wider tolerance than the
    // shift fit alone: 0.5 instead of 0.05.
    EXPECT_NEAR(b, KORU::TEST::WUN::ICRConstants().B, 0.5);
}

} // namespace
} // namespace KORU::TEST::PEAKS
