// The KITE calibrator learning from data: the fragment polynomial fit, the
// reference-peak assignment through the search slot, and the shift of the
// time offset.
#include "toolbox/calibration/KITECalibImp.h"

#include "tests/toolbox/calibration/Kite2TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KORU::QOR;
using namespace Kite2Test;

namespace
{

using V = std::vector<double>;

// mass = sum_i a_i sqrt(t - t0)^i, a degree-6 polynomial in the root of the
// shifted time.
const V kTruth = {1.0, 0.02, 0.09, 1e-5, 2e-8, -1e-11, 1e-14};

double TrueMass(double t, double t0)
{
    const double s = std::sqrt(t - t0);
    double m = 0.0;
    for (size_t i = kTruth.size(); i-- > 0;)
    {
        m = m * s + kTruth[i];
    }
    return m;
}

V TrueMasses(const V& times, double t0)
{
    V masses;
    for (double t : times)
    {
        masses.push_back(TrueMass(t, t0));
    }
    return masses;
}

const V kTimes = {1200.0, 4000.0, 9000.0, 16000.0, 25000.0, 36000.0, 49000.0, 64000.0, 70000.0, 80000.0};

CKITECalibrationConstants ConstantsOf(const CCalibrator& facade)
{
    CKITECalibrationConstants cc;
    facade.GetCalibConstants(cc);
    return cc;
}

const V kProfile(30000, 1.0);

} // namespace

TEST(KiteCalibrate, SixPairsAreNeeded)
{
    CKITECalibImp imp;
    imp.SetCalibConstants(KITEConstants());
    CCalibrator owner(KITEConstants());
    const CKITECalibrationConstants before = imp.GetConstants();
    const V times(kTimes.begin(), kTimes.begin() + 5);
    EXPECT_FALSE(imp.Calibrate(owner, times, TrueMasses(times, 5.0)));
    EXPECT_EQ(imp.GetConstants(), before);
    const V six(kTimes.begin(), kTimes.begin() + 6);
    EXPECT_TRUE(imp.Calibrate(owner, six, TrueMasses(six, 5.0)));
    EXPECT_EQ(imp.GetConstants().coefficients.size(), 7u);
}

TEST(KiteCalibrate, FitRecoversThePolynomialOverTheFirstPairs)
{
    CCalibrator facade(KITEConstants());
    // Ten times and eight masses: the first eight pairs; the range comes from
    // their times only.
    V masses = TrueMasses(kTimes, 5.0);
    masses.resize(8);
    ASSERT_TRUE(facade.CalibrateWithOption(0, kTimes, masses));
    EXPECT_TRUE(facade.IsValid());
    EXPECT_EQ(facade.GetCalibrationError(), 1u);
    const CKITECalibrationConstants cc = ConstantsOf(facade);
    EXPECT_EQ(cc.rangeLow, 1200.0 - 5.0);
    EXPECT_EQ(cc.rangeHigh, 64000.0 - 5.0);
    EXPECT_EQ(cc.order, 6u);
    ASSERT_EQ(cc.effectiveCoefficients.size(), 7u);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(facade.RawToMass(kTimes[i]), masses[i], 1e-7 * masses[i]) << i;
        EXPECT_NEAR(facade.MassToRaw(masses[i]), kTimes[i], 1e-6) << i;
    }
}

TEST(KiteCalibrate, TimesAtOrBelowTheOffsetAreLeftOut)
{
    const double t0 = 1500.0;
    V times(kTimes.begin(), kTimes.begin() + 7);
    times[0] = t0;
    V masses = TrueMasses(V(times.begin() + 1, times.end()), t0);
    masses.insert(masses.begin(), 5.0);
    CKITECalibImp imp;
    imp.SetCalibConstants(KITEConstants(t0));
    CCalibrator owner(KITEConstants(t0));
    // Six pairs remain: the fit runs over them.
    ASSERT_TRUE(imp.Calibrate(owner, times, masses));
    EXPECT_EQ(imp.GetConstants().rangeLow, 4000.0 - t0);
    for (const double c : imp.GetConstants().coefficients)
    {
        EXPECT_TRUE(std::isfinite(c));
    }
    // Five remain: refused.
    times[1] = t0 - 1.0;
    const CKITECalibrationConstants before = imp.GetConstants();
    EXPECT_FALSE(imp.Calibrate(owner, times, masses));
    EXPECT_EQ(imp.GetConstants(), before);
}

TEST(KiteCalibrate, CoefficientThatIsNotFiniteChangesNothing)
{
    CKITECalibImp imp;
    imp.SetCalibConstants(KITEConstants());
    CCalibrator owner(KITEConstants());
    const CKITECalibrationConstants before = imp.GetConstants();
    V masses = TrueMasses(kTimes, 5.0);
    masses[3] = std::nan("");
    EXPECT_FALSE(imp.Calibrate(owner, kTimes, masses));
    EXPECT_EQ(imp.GetConstants(), before);
    EXPECT_EQ(imp.GetStatus(), 1u);
}

TEST(KiteCalibrate, DirectFitLeavesTheValidFlagToTheCaller)
{
    CKITECalibImp imp;
    CKITECalibrationConstants cc = KITEConstants();
    cc.tofSet = 0;
    imp.SetCalibConstants(cc);
    ASSERT_FALSE(imp.IsValid());
    CCalibrator owner(KITEConstants());
    EXPECT_TRUE(imp.Calibrate(owner, kTimes, TrueMasses(kTimes, 5.0)));
    EXPECT_FALSE(imp.IsValid());
    EXPECT_TRUE(imp.CalibrateWithOption(owner, 0, kTimes, TrueMasses(kTimes, 5.0)));
    EXPECT_TRUE(imp.IsValid());
}

TEST(KiteAssignReferencePeaks, IntensityOrGoodnessWithoutOffsets)
{
    const CSearchInstalled search({Peak(499.0, 10.0, 0.5), Peak(700.1, 50.0, 0.5), Peak(700.3, 80.0, 0.5)});
    CCalibrator facade(KITEConstants());
    V measured;
    V references = {500.0, 700.0};
    std::vector<tagPeakFinderResult> peaks;
    // The offsets are dropped: 499.0 is not expected at 500.0 - 1.0. The
    // choice mode is not used.
    EXPECT_EQ(facade.AssignReferencePeaks(kProfile, measured, references, {1.0, 0.0}, peaks, {}, 1, 0.5), 1u);
    EXPECT_EQ(references, V{700.0});
    EXPECT_EQ(measured, V{700.3});
    EXPECT_EQ(SearchState().settings, ReferencePeakSearchSettings::KITE);
    EXPECT_EQ(SearchState().windows.front(), (std::pair<double, double>{440.0, 560.0}));

    // Tolerance -1.0 counts as 0.0: every reference is dropped.
    references = {500.0, 700.1};
    EXPECT_EQ(facade.AssignReferencePeaks(kProfile, measured, references, peaks, {}, 1, -1.0), 1u);
    EXPECT_TRUE(references.empty());
    EXPECT_TRUE(peaks.empty());
}

TEST(KiteRecalibrateWithReferences, ShiftMovesTheMeasuredTimeOntoTheReference)
{
    CCalibrator facade(KITEConstants());
    // F(x) = x: the mass of time t is t - t0.
    EXPECT_NEAR(facade.RawToMass(1005.0), 1000.0, 1e-9);

    // Measured equal to the reference: t0 stays.
    EXPECT_EQ(facade.RecalibrateWithReferences({1000.0}, {1000.0}, 0), 1u);
    EXPECT_NEAR(ConstantsOf(facade).tKiteAdjusted, 5.0, 1e-9);

    // The calibration placed 1002.0 at time 1007.0; that time now converts to
    // 1000.0, and the interval follows t0.
    EXPECT_EQ(facade.RecalibrateWithReferences({1000.0, 3.0}, {1002.0}, 0), 1u);
    const CKITECalibrationConstants cc = ConstantsOf(facade);
    EXPECT_NEAR(cc.tKiteAdjusted, 7.0, 1e-9);
    EXPECT_EQ(cc.tKite, 5.0);
    EXPECT_NEAR(facade.RawToMass(1007.0), 1000.0, 1e-9);
    const std::unique_ptr<CCalibratorImp> clone = facade.CloneImplementation();
    const auto* imp = dynamic_cast<const CKITECalibImp*>(clone.get());
    ASSERT_NE(imp, nullptr);
    EXPECT_NEAR(imp->GetXMin(), 10.0 - cc.tKiteAdjusted - 1.0, 1e-9);
    EXPECT_NEAR(imp->GetXMax(), 90000.0 - cc.tKiteAdjusted + 1.0, 1e-9);
}

TEST(KiteRecalibrateWithReferences, EmptyListsAndASolveThatFailsChangeNothing)
{
    CCalibrator facade(KITEConstants());
    EXPECT_EQ(facade.RecalibrateWithReferences({}, {1000.0}, 0), 1u);
    EXPECT_EQ(facade.RecalibrateWithReferences({1000.0}, {}, 0), 1u);
    EXPECT_EQ(ConstantsOf(facade).tKiteAdjusted, 5.0);
    // A reference mass far beyond the reach of the function: no converged
    // solve, so t0 and the interval stay.
    EXPECT_EQ(facade.RecalibrateWithReferences({1e8}, {1000.0}, 0), 109u);
    EXPECT_EQ(ConstantsOf(facade).tKiteAdjusted, 5.0);
    EXPECT_NEAR(facade.RawToMass(1005.0), 1000.0, 1e-9);
    EXPECT_EQ(facade.GetCalibrationError(), 1u);
}
