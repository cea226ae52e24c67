// The reference assignment worker: lattice, statistics table, reference
// list and polymer series, the tracked statistical assignment, and the
// recalibration of a calibrator from matched pairs only.
#include "EngineProbe.h"

#include "toolbox/calibration/recalibration/RecalibAssigner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KORU::TEST::RECALIBRATION;
using KORU::QOR::RecalibAssigner;
using Masses = std::vector<double>;

namespace
{

// The expected mass of the all-zero peptide table: the nearest multiple of
// 1.00048 (the per-mass corrections are not available).
double Table(double m)
{
    return std::trunc(m / 1.00048 + 0.5) * 1.00048;
}

Masses Assigned(int32_t kind, const Masses& masses, int32_t correction = 0)
{
    RecalibAssigner worker(kind);
    worker.SetCorrection(correction);
    Masses out{-1.0};
    worker.Assign(masses, out);
    return out;
}

} // namespace

TEST(RecalibAssigner, PolymerReferencesAreTheNearestMembersOfTheirSeries)
{
    EXPECT_NEAR(RecalibAssigner::PolymerReference(1000.0, 58.04186481), 1027.71148777, 1e-8);
    EXPECT_NEAR(RecalibAssigner::PolymerReference(1000.0, 44.02621475), 1009.5765105, 1e-8);
    // One mass: both passes treat it with a running deviation of 0.
    EXPECT_EQ(Assigned(3, {1027.6}), Masses{RecalibAssigner::PolymerReference(1027.6, 58.04186481)});
    EXPECT_EQ(Assigned(3, {1000.0}), Masses{0.0});
    // An off-series first peak: the start is found among the later peaks and
    // the backward pass gives the first peak 0.0.
    const double a = RecalibAssigner::PolymerReference(1010.0, 44.02621475);
    const double b = a + 44.02621475;
    const Masses out = Assigned(4, {990.0, a + 0.01, b + 0.02});
    ASSERT_EQ(out.size(), 3U);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_NEAR(out[1], a, 1e-9);
    EXPECT_NEAR(out[2], b, 1e-9);
}

TEST(RecalibAssigner, LatticeTableAndListKindsGiveTheirExpectedMasses)
{
    // The lattice without correction: the nearest multiple of the spacing.
    const Masses lattice = Assigned(0, {1000.2, 2000.9});
    ASSERT_EQ(lattice.size(), 2U);
    EXPECT_NEAR(lattice[0], 1000.0 * 1.000482558983119, 1e-9);
    EXPECT_NEAR(lattice[1], 2000.0 * 1.000482558983119, 1e-9);
    // The table, inside and outside 60 to 5000, by the plain factor.
    for (const double m : {30.2, 1500.3, 7000.7})
    {
        EXPECT_NEAR(Assigned(5, {m})[0], Table(m), 1e-9) << m;
        EXPECT_NEAR(Assigned(1, {m})[0], Table(m), 1e-9) << m;
    }
    // The list: every entry within 0.2, in list order.
    RecalibAssigner list(2);
    list.SetReferenceList({500.1, 499.9, 700.0});
    Masses out;
    list.Assign({500.0, 600.0}, out);
    EXPECT_EQ(out, (Masses{500.1, 499.9}));
    // A kind outside 0 to 5 and an empty input give nothing.
    EXPECT_TRUE(Assigned(6, {500.0}).empty());
    EXPECT_TRUE(Assigned(0, {}).empty());
}

TEST(RecalibAssigner, CorrectionStepsKeepEachDeviationWithinAUnitOfThePrevious)
{
    // Lattice spacing 2: 1003.05 lies nearest to 1004 (deviation +0.95),
    // a jump of 1.85 from the previous -0.9; with the switch on one unit
    // step brings it to 1003 (-0.05).
    RecalibAssigner worker(0);
    worker.SetLatticeSpacing(2.0);
    Masses out;
    worker.Assign({1000.9, 1003.05}, out);
    EXPECT_EQ(out, (Masses{1000.0, 1004.0}));
    worker.SetCorrection(1);
    worker.Assign({1000.9, 1003.05}, out);
    EXPECT_EQ(out, (Masses{1000.0, 1003.0}));
    // A switch value other than 0 and 1 is ignored.
    worker.SetCorrection(2);
    EXPECT_EQ(worker.GetCorrection(), 1);
}

TEST(RecalibAssigner, TheTrackedAssignmentFollowsTheErrorOfTheMeasuredMasses)
{
    // Peaks measured 0.3 % of a unit per sqrt-mass unit too light: the
    // model a + b sqrt(m) learned on the way brings every peak onto the
    // table mass of its true mass.
    Masses truth;
    Masses measured;
    for (int i = 0; i < 30; ++i)
    {
        const double t = Table(800.0 + 97.3 * i);
        truth.push_back(t);
        measured.push_back(t - 0.01 * std::sqrt(t));
    }
    RecalibAssigner worker(5);
    Masses out;
    worker.AssignTracked(measured, out, CCalibrator(5), {}, {});
    ASSERT_EQ(out.size(), truth.size());
    for (size_t i = 0; i < truth.size(); ++i)
    {
        EXPECT_NEAR(out[i], truth[i], 1e-9) << i;
    }

    // Fewer than four peaks: no fit, every peak moved by the start offset.
    worker.SetStartDeviation(0.7);
    worker.AssignTracked({1000.0, 1500.0, 2000.0}, out, CCalibrator(5), {}, {});
    EXPECT_EQ(out, (Masses{Table(1000.7), Table(1500.7), Table(2000.7)}));

    // With anchors the start peak is the one nearest to the anchor, and its
    // offset the anchor's.
    RecalibAssigner anchored(5);
    anchored.AssignTracked({1000.0, 1500.0, 2000.0}, out, CCalibrator(5), {1500.9}, {0});
    EXPECT_EQ(out, (Masses{Table(1000.9), Table(1500.9), Table(2000.9)}));

    // With a lower mass limit above every anchor the last anchor starts.
    RecalibAssigner limited(5);
    limited.SetLowerMassLimit(5000.0);
    limited.AssignTracked({1000.0, 1500.0, 2000.0}, out, CCalibrator(5), {1000.3, 2000.6}, {0, 0});
    EXPECT_EQ(out, (Masses{Table(1000.6), Table(1500.6), Table(2000.6)}));

    // Any other kind assigns as Assign does.
    RecalibAssigner lattice(0);
    lattice.AssignTracked({1000.2}, out, CCalibrator(5), {1000.0}, {0});
    EXPECT_EQ(out, Assigned(0, {1000.2}));
}

TEST(RecalibAssigner, RecalibrateCalibratorFitsMatchedPairsOnly)
{
    // A linear calibration 80 ppm off recalibrated to the statistical
    // references of its peaks.
    CCalibrator truth = LinearFacade(0.0, 1.0);
    CCalibrator wrong = LinearFacade(0.0, 1.0 + 80e-6);
    Masses refs;
    for (int i = 0; i < 12; ++i)
    {
        refs.push_back(Table(900.0 + 211.0 * i));
    }
    Masses peaks = MeasuredWith(truth, wrong, refs);
    RecalibAssigner worker(5);
    worker.RecalibrateCalibrator(peaks, wrong);
    EXPECT_EQ(worker.GetCorrection(), 0);
    EXPECT_EQ(wrong.GetCalibrationError(), 1U);
    for (const double r : refs)
    {
        EXPECT_NEAR(wrong.RawToMass(truth.MassToRaw(r)), r, 1e-6 * r);
    }

    // Polymer peaks off the series are left out: the fit goes through the
    // two peaks on it, not through a reference of 0.0.
    CCalibrator polymerCal = LinearFacade(0.0, 1.0);
    const double on1 = RecalibAssigner::PolymerReference(1000.0, 58.04186481);
    const double on2 = on1 + 5.0 * 58.04186481;
    const Masses polymerPeaks{on1 * (1.0 + 20e-6), on1 + 20.0, on2 * (1.0 + 20e-6)};
    RecalibAssigner polymer(3);
    polymer.RecalibrateCalibrator(polymerPeaks, polymerCal);
    ASSERT_EQ(polymerCal.GetCalibrationError(), 1U);
    EXPECT_NEAR(polymerCal.RawToMass(polymerPeaks[0]), on1, 1e-6);
    EXPECT_NEAR(polymerCal.RawToMass(polymerPeaks[2]), on2, 1e-6);

    // The list kind pairs each reference with the mass it matched: the peak
    // without a reference (700.3) is not fitted.
    CCalibrator listCal = LinearFacade(0.0, 1.0);
    RecalibAssigner pairs(2);
    pairs.RecalibrateCalibratorWithReferences({500.05, 700.3, 900.09}, {500.0, 900.0}, listCal);
    ASSERT_EQ(listCal.GetCalibrationError(), 1U);
    EXPECT_NEAR(listCal.RawToMass(500.05), 500.0, 1e-9);
    EXPECT_NEAR(listCal.RawToMass(900.09), 900.0, 1e-9);

    // No pair at all: the calibrator is not touched.
    CCalibrator untouched = LinearFacade(0.0, 1.0);
    RecalibAssigner list(2);
    list.RecalibrateCalibratorWithReferences({500.0}, {900.0}, untouched);
    EXPECT_DOUBLE_EQ(untouched.IndexToMass(500U), 500.0);
}
