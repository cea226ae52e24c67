/*
 * Checks the fits of a flight-time calibration by making times from known constants and asking a
 * calibrator that starts from other constants to find them again. Truth, Masses and TimesOf build
 * the data; a Fixture holds the calibrator under test, and Current reads back what a fit stored.
 * The expectations rest on the time model c0 + 1e6 * sqrt((m + dm) / c1) plus terms in c2 and c3.
 * One group lets the number of points choose the fit, one calls the mass-offset fits directly, and
 * one chooses by option number. Refused and degenerate input is checked for result, status and
 * remaining constants.
 */
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOF2CalibImp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KORU::QOR;

namespace
{

// The defaults give a curve with a c2 term but neither cubic term nor mass offset. Option 0 asks
// for a parabola where the fit order matters, so a test that wants a straight line has to set
// option to 1 itself.
CTOF2CalibrationConstants Truth(double c2 = 0.8, double c3 = 0.0, double dm = 0.0)
{
    CTOF2CalibrationConstants cc;
    cc.delay = 2000.0;
    cc.m_timebase = 0.5;
    cc.c0 = 12.0;
    cc.c1 = 1e5;
    cc.c2 = c2;
    cc.c3 = c3;
    cc.dm = dm;
    cc.option = 0;
    return cc;
}

// Exact flight times of the masses under the given constants.
std::vector<double> TimesOf(const CTOF2CalibrationConstants& cc, const std::vector<double>& masses)
{
    // A separate instance makes the times, so the status and constants of the calibrator under
    // test stay as its Fixture set them.
    CTOF2CalibImp imp;
    imp.SetCalibConstants(cc);
    std::vector<double> times;
    imp.MassToRaw(masses, times);
    return times;
}

// n may be at most 11, the length of the table; a larger n would read past its end. The masses
// rise, so element 0, 118.09, is the smallest one, which the offset limit test relies on.
std::vector<double> Masses(size_t n)
{
    const double all[] = {118.09,  322.05,  622.03,  922.01,  1221.99, 1521.97,
                          1821.95, 2121.93, 2421.91, 2721.89, 3021.87};
    return std::vector<double>(all, all + n);
}

// A calibrator that starts from the given constants.
struct Fixture
{
    // Setting usable constants also brings the status to 1. The tests below depend on this: a
    // status of 1 after a failed fit means that the fit left the status alone.
    explicit Fixture(const CTOF2CalibrationConstants& start) { imp.SetCalibConstants(start); }
    CTOF2CalibrationConstants Current() const
    {
        CTOF2CalibrationConstants cc;
        imp.GetCalibConstants(cc);
        return cc;
    }
    CCalibrator owner{5u};
    CTOF2CalibImp imp;
};

// Compares only the five fitted constants; delay, timebase and option are not looked at. The fixed
// part of a tolerance lets a wanted value of 0 be tested, since a relative tolerance alone would
// then demand an exact 0. c1 has no such part and must not be 0 in want: with rel 1e-8 and c1 1e5
// it may be off by 1e-3.
void ExpectClose(const CTOF2CalibrationConstants& got, const CTOF2CalibrationConstants& want, double rel)
{
    EXPECT_NEAR(got.c0, want.c0, std::fabs(want.c0) * rel + 1e-9);
    EXPECT_NEAR(got.c1, want.c1, std::fabs(want.c1) * rel);
    EXPECT_NEAR(got.c2, want.c2, 1e-7 + std::fabs(want.c2) * rel);
    EXPECT_NEAR(got.c3, want.c3, 1e-9 + std::fabs(want.c3) * rel);
    EXPECT_NEAR(got.dm, want.dm, 1e-7 + std::fabs(want.dm) * rel);
}

// --- Standard calibration -------------------------------------------------------------------

TEST(Tof2Calibrate, OnePointSetsC1WithTheOldOffsetAndDropsHigherTerms)
{
    // Starts with nonzero c2 and c3, so that the zeros expected below can only come from the fit,
    // and with dm 0.5, which has to enter the mass as 500.5.
    Fixture f(Truth(0.8, 0.01, 0.5));
    const std::vector<double> m = {500.0};
    // The time is built for c1 = 2e5 without c2 or c3. Solving for c1 gives 1e12 * 500.5 / (t -
    // 12)^2 = 2e5, whatever c1 was before.
    const std::vector<double> t = {12.0 + 1e6 * std::sqrt(500.5 / 2e5)};
    ASSERT_TRUE(f.imp.Calibrate(f.owner, t, m));
    const CTOF2CalibrationConstants cc = f.Current();
    EXPECT_NEAR(cc.c1, 2e5, 1e-6);
    EXPECT_EQ(cc.c2, 0.0);
    EXPECT_EQ(cc.c3, 0.0);
    EXPECT_EQ(cc.c0, 12.0);
    EXPECT_EQ(cc.dm, 0.5);
    EXPECT_NEAR(f.imp.RawToMass(t[0]), 500.0, 1e-9);
}

// The line is straight in the square root of the mass. The roots are 10 and 30, so the slope is
// (2600 - 1000) / 20 = 80 and the offset 1000 - 80 * 10 = 200. As the slope equals 1e6 / sqrt(c1),
// c1 is 1e12 / 6400.
TEST(Tof2Calibrate, TwoPointsGiveTheLineThroughBoth)
{
    Fixture f(Truth(0.0, 0.0, 0.0));
    const std::vector<double> m = {100.0, 900.0};
    const std::vector<double> t = {1000.0, 2600.0};
    ASSERT_TRUE(f.imp.Calibrate(f.owner, t, m));
    const CTOF2CalibrationConstants cc = f.Current();
    EXPECT_DOUBLE_EQ(cc.c1, 1e12 / (80.0 * 80.0));
    EXPECT_DOUBLE_EQ(cc.c0, 200.0);
    EXPECT_DOUBLE_EQ(f.imp.MassToRaw(100.0), 1000.0);
    EXPECT_DOUBLE_EQ(f.imp.MassToRaw(900.0), 2600.0);
}

// The option stored in the starting constants decides between the two fits. The data have a real
// c2 term, so the parabola recovers the truth, while the line must push that curvature into c0 and
// c1, and its c1 therefore misses the true value.
TEST(Tof2Calibrate, ThreePointsFitALineOrAParabolaByTheFitOrder)
{
    const CTOF2CalibrationConstants truth = Truth(0.8);
    const std::vector<double> m = Masses(3);
    const std::vector<double> t = TimesOf(truth, m);

    CTOF2CalibrationConstants start = Truth(0.0);
    Fixture parabola(start);
    ASSERT_TRUE(parabola.imp.Calibrate(parabola.owner, t, m));
    ExpectClose(parabola.Current(), truth, 1e-8);

    start.option = 1;
    Fixture line(start);
    ASSERT_TRUE(line.imp.Calibrate(line.owner, t, m));
    EXPECT_EQ(line.Current().c2, 0.0);
    EXPECT_NE(line.Current().c1, truth.c1);
}

// Four points cannot carry all five constants, so c3 stays 0 and the offset is searched around a
// quadratic fit. The tolerance on dm, 2e-3, is much wider than those of the fits with a fixed
// offset. The option stored afterwards, 2, records which model was used.
TEST(Tof2Calibrate, FourPointsSearchTheOffsetWithTheQuadraticFit)
{
    const CTOF2CalibrationConstants truth = Truth(0.8, 0.0, 0.6);
    const std::vector<double> m = Masses(4);
    Fixture f(Truth(0.0));
    ASSERT_TRUE(f.imp.Calibrate(f.owner, TimesOf(truth, m), m));
    const CTOF2CalibrationConstants cc = f.Current();
    EXPECT_EQ(cc.option, 2);
    EXPECT_EQ(cc.c3, 0.0);
    EXPECT_NEAR(cc.dm, 0.6, 2e-3);
    EXPECT_NEAR(cc.c1, truth.c1, truth.c1 * 1e-5);
    EXPECT_EQ(f.imp.GetStatus(), 1u);
}

// The start has c2, c3 and dm all at 0, so each of them has to come from the data. Eight points
// leave three more equations than unknowns.
TEST(Tof2Calibrate, FiveOrMorePointsRecoverTheCubicModelWithItsOffset)
{
    const CTOF2CalibrationConstants truth = Truth(0.8, 1e-4, 0.6);
    const std::vector<double> m = Masses(8);
    Fixture f(Truth(0.0));
    ASSERT_TRUE(f.imp.Calibrate(f.owner, TimesOf(truth, m), m));
    const CTOF2CalibrationConstants cc = f.Current();
    EXPECT_EQ(cc.option, 3);
    ExpectClose(cc, truth, 1e-6);
}

TEST(Tof2Calibrate, WithoutOffsetSearchKeepsTheOffsetAndFitsTheParabola)
{
    const CTOF2CalibrationConstants truth = Truth(0.8, 0.0, 0.6);
    const std::vector<double> m = Masses(6);
    // The calibrator already holds the true offset of 0.6. With the search turned off by the last
    // argument, the parabola is exact at that offset, and option stays 0 although six points would
    // allow the cubic model.
    Fixture f(Truth(0.0, 0.0, 0.6));
    ASSERT_TRUE(f.imp.CalibrateDefault(f.owner, TimesOf(truth, m), m, false));
    const CTOF2CalibrationConstants cc = f.Current();
    EXPECT_EQ(cc.option, 0);
    ExpectClose(cc, truth, 1e-8);
}

// These inputs are turned down before any fit. Different lengths give 102 and a negative mass
// among two or four points gives 100, while an empty set fails without touching the status, which
// stays at the 1 set by the Fixture. The constants must be the same as before in each case.
TEST(Tof2Calibrate, RefusalsAndTheirStatus)
{
    struct Case
    {
        const char* name;
        std::vector<double> times;
        std::vector<double> masses;
        uint32_t status;
    };
    const Case cases[] = {
        {"lengths differ", {1.0, 2.0}, {100.0}, 102},
        {"no reference", {}, {}, 1},
        {"two points, negative offset mass", {1000.0, 2000.0}, {-1.0, 400.0}, 100},
        {"four points, negative mass", {1.0, 2.0, 3.0, 4.0}, {100.0, 200.0, -300.0, 400.0}, 100},
    };
    for (const Case& c : cases)
    {
        Fixture f(Truth());
        EXPECT_FALSE(f.imp.Calibrate(f.owner, c.times, c.masses)) << c.name;
        EXPECT_EQ(f.imp.GetStatus(), c.status) << c.name;
        EXPECT_EQ(f.Current(), Truth()) << c.name;
    }
}

// Here the input passes the first checks but the fit has no usable solution. For example, a time
// of 12 equals c0, so the slope is 0 and c1 would be infinite; two equal masses give a slope of
// 100 / 0. Status 1 separates these failures from the refusals above.
TEST(Tof2Calibrate, DegenerateReferenceSetsLeaveTheConstants)
{
    struct Case
    {
        const char* name;
        std::vector<double> times;
        std::vector<double> masses;
    };
    const Case cases[] = {
        {"one point at c0", {12.0}, {500.0}},
        {"one point at a negative offset mass", {100.0}, {-5.0}},
        {"two equal masses", {1000.0, 1100.0}, {400.0, 400.0}},
        {"two equal times", {1000.0, 1000.0}, {400.0, 900.0}},
        {"three equal masses", {1000.0, 1100.0, 1200.0}, {400.0, 400.0, 400.0}},
        {"three points, one negative offset mass", {1000.0, 1100.0, 1200.0}, {-3.0, 400.0, 900.0}},
        {"four equal masses", {1000.0, 1100.0, 1200.0, 1300.0}, {400.0, 400.0, 400.0, 400.0}},
    };
    for (const Case& c : cases)
    {
        Fixture f(Truth());
        EXPECT_FALSE(f.imp.Calibrate(f.owner, c.times, c.masses)) << c.name;
        const CTOF2CalibrationConstants cc = f.Current();
        EXPECT_EQ(cc.c0, 12.0) << c.name;
        EXPECT_EQ(cc.c1, 1e5) << c.name;
        // A one-point or two-point fit that stored its result too early would have lost this c2,
        // so the check also catches a partly written set of constants.
        EXPECT_EQ(cc.c2, 0.8) << c.name;
        EXPECT_EQ(cc.dm, 0.0) << c.name;
        EXPECT_EQ(f.imp.GetStatus(), 1u) << c.name;
    }
}

// --- Mass-offset fits -----------------------------------------------------------------------

TEST(Tof2MassOffset, EstimateStaysWithinATenthOfTheSmallestMass)
{
    // An offset of 50 on a smallest mass of 118 is far beyond the limit.
    const std::vector<double> m = Masses(6);
    const std::vector<double> t = TimesOf(Truth(0.0, 0.0, 50.0), m);
    CTOF2CalibImp imp;
    double dm = 0.0;
    ASSERT_TRUE(imp.EstimateMassOffset(m, t, std::vector<double>(m.size(), 1.0), dm));
    // The estimate ends on the limit itself, 11.809, and still counts as a success; a caller can't
    // tell from the result that the true offset lies beyond it.
    EXPECT_DOUBLE_EQ(dm, 0.1 * m[0]);
    // Two weights for six points are refused.
    EXPECT_FALSE(imp.EstimateMassOffset(m, t, std::vector<double>(2, 1.0), dm));
}

// With the last argument false, dm is input only: it must come back as exactly 0.6, and the other
// four constants are fitted at that offset. Since 0.6 is the offset the times were made with, they
// match the truth.
TEST(Tof2MassOffset, FixedOffsetFitsAtThatOffset)
{
    const CTOF2CalibrationConstants truth = Truth(0.8, 0.002, 0.6);
    const std::vector<double> m = Masses(7);
    CTOF2CalibImp imp;
    double c0 = 0, c1 = 0, c2 = 0, c3 = 0, dm = 0.6;
    ASSERT_TRUE(imp.CalibrateCubicDM(TimesOf(truth, m), m, std::vector<double>(m.size(), 1.0), c0, c1, c2, c3,
                                     dm, false));
    EXPECT_EQ(dm, 0.6);
    EXPECT_NEAR(c0, 12.0, 1e-6);
    EXPECT_NEAR(c1, 1e5, 1e-3);
    EXPECT_NEAR(c2, 0.8, 1e-7);
    EXPECT_NEAR(c3, 0.002, 1e-9);
}

// The outputs start with marker values that no fit would give, so any write before the failure is
// seen. An offset of -200 moves the smallest mass to 118.09 - 200 = -81.91, which has no real
// square root; weights that are all 0 leave nothing to fit.
TEST(Tof2MassOffset, FailedFinalEvaluationReturnsFalseWithOutputsUntouched)
{
    const std::vector<double> m = Masses(6);
    const std::vector<double> t = TimesOf(Truth(0.8, 0.002, 0.0), m);
    CTOF2CalibImp imp;
    struct Case
    {
        const char* name;
        std::vector<double> weights;
        double dm;
    };
    const Case cases[] = {
        {"offset below the smallest mass", std::vector<double>(6, 1.0), -200.0},
        {"weights of another length", std::vector<double>(4, 1.0), 0.0},
        {"zero weights", std::vector<double>(6, 0.0), 0.0},
    };
    for (const Case& c : cases)
    {
        double c0 = -1, c1 = -2, c2 = -3, c3 = -4, dm = c.dm;
        EXPECT_FALSE(imp.CalibrateCubicDM(t, m, c.weights, c0, c1, c2, c3, dm, false)) << c.name;
        EXPECT_EQ(c0, -1.0) << c.name;
        EXPECT_EQ(c1, -2.0) << c.name;
        EXPECT_EQ(c2, -3.0) << c.name;
        EXPECT_EQ(c3, -4.0) << c.name;
        EXPECT_EQ(dm, c.dm) << c.name;
        double q0 = -1, q1 = -2, q2 = -3, qdm = c.dm;
        EXPECT_FALSE(imp.CalibrateQuadraticDM(t, m, c.weights, q0, q1, q2, qdm, false)) << c.name;
        EXPECT_EQ(q1, -2.0) << c.name;
    }
}

// --- Calibration options --------------------------------------------------------------------

TEST(Tof2Options, OnePointOptionsPutThePointOnTheCurve)
{
    const CTOF2CalibrationConstants start = Truth(0.8, 0.002, 0.3);
    const std::vector<double> m = {700.0};
    // Moves the time 5 above the starting curve, so that a constant has to change. Option 1 takes
    // up the difference in c0 and keeps c1, option 3 does the reverse, and both must then return
    // exactly this time for mass 700.
    const std::vector<double> t = {TimesOf(Truth(0.8, 0.002, 0.3), m)[0] + 5.0};
    struct Case
    {
        int32_t option;
        bool c0Moves;
    };
    for (const Case c : {Case{1, true}, Case{3, false}})
    {
        Fixture f(start);
        ASSERT_TRUE(f.imp.CalibrateWithOption(f.owner, c.option, t, m)) << c.option;
        EXPECT_NEAR(f.imp.MassToRaw(700.0), t[0], 1e-9) << c.option;
        EXPECT_EQ(f.Current().c0 != start.c0, c.c0Moves) << c.option;
        EXPECT_EQ(f.Current().c1 != start.c1, !c.c0Moves) << c.option;
    }
}

// The points lie on the starting curve already, so the fit has nothing to correct. A change of c1
// beyond rounding would mean that the higher terms or the offset were not taken into account.
TEST(Tof2Options, OptionTwoOnTheCurrentCurveKeepsC1)
{
    const CTOF2CalibrationConstants start = Truth(0.8, 0.002, 0.3);
    const std::vector<double> m = Masses(5);
    Fixture f(start);
    ASSERT_TRUE(f.imp.CalibrateWithOption(f.owner, 2, TimesOf(start, m), m));
    EXPECT_NEAR(f.Current().c1, start.c1, start.c1 * 1e-12);
}

TEST(Tof2Options, LowOrderFitsHoldTheCubicTermAndStoreItAsZero)
{
    // The data have the calibrator's own c3; holding it, options 5 and 6
    // find c0, c1 and c2 exactly, then drop c3.
    const CTOF2CalibrationConstants truth = Truth(0.8, 0.002, 0.3);
    const std::vector<double> m = Masses(6);
    for (int32_t option : {5, 6})
    {
        // c2 starts at 0.1 instead of 0.8 so that it has to be fitted, while c3 and dm equal those
        // of the data, as these options do not fit them.
        Fixture f(Truth(0.1, 0.002, 0.3));
        ASSERT_TRUE(f.imp.CalibrateWithOption(f.owner, option, TimesOf(truth, m), m)) << option;
        CTOF2CalibrationConstants want = truth;
        want.c3 = 0.0;
        ExpectClose(f.Current(), want, 1e-8);
    }
    // Option 7 with two points holds c0 and fits c1 and c2.
    Fixture f(Truth(0.1, 0.002, 0.3));
    const std::vector<double> two = Masses(2);
    ASSERT_TRUE(f.imp.CalibrateWithOption(f.owner, 7, TimesOf(truth, two), two));
    EXPECT_EQ(f.Current().c0, 12.0);
    EXPECT_NEAR(f.Current().c2, 0.8, 1e-6);
    EXPECT_EQ(f.Current().c3, 0.0);
}

// The data contain only the square-root term at offset 0.3, the offset the calibrator already has.
// The old c2 and c3 must be gone from the result, because keeping either would bend the curve away
// from these points.
TEST(Tof2Options, OptionElevenDropsTheHigherTerms)
{
    const CTOF2CalibrationConstants truth = Truth(0.0, 0.0, 0.3);
    const std::vector<double> m = Masses(4);
    Fixture f(Truth(0.8, 0.002, 0.3));
    ASSERT_TRUE(f.imp.CalibrateWithOption(f.owner, 11, TimesOf(truth, m), m));
    ExpectClose(f.Current(), truth, 1e-9);
}

TEST(Tof2Options, RobustFitFromTenPointsIgnoresAnOutlier)
{
    const CTOF2CalibrationConstants truth = Truth(0.8, 0.0, 0.0);
    std::vector<double> m = Masses(10);
    std::vector<double> t = TimesOf(truth, m);
    // One time of ten is 40 too high. The robust fit must keep c1 within 10 of 1e5, while the
    // plain fit of option 6 is expected to miss by more than 100, which shows that the outlier is
    // strong enough to matter.
    t[4] += 40.0;
    Fixture robust(Truth(0.0));
    ASSERT_TRUE(robust.imp.CalibrateWithOption(robust.owner, 4, t, m));
    EXPECT_NEAR(robust.Current().c1, truth.c1, truth.c1 * 1e-4);

    Fixture plain(Truth(0.0));
    ASSERT_TRUE(plain.imp.CalibrateWithOption(plain.owner, 6, t, m));
    EXPECT_GT(std::fabs(plain.Current().c1 - truth.c1), truth.c1 * 1e-3);

    // Nine points: option 4 is option 6.
    m.pop_back();
    t.pop_back();
    Fixture four(Truth(0.0));
    Fixture six(Truth(0.0));
    ASSERT_TRUE(four.imp.CalibrateWithOption(four.owner, 4, t, m));
    ASSERT_TRUE(six.imp.CalibrateWithOption(six.owner, 6, t, m));
    EXPECT_EQ(four.Current(), six.Current());
}

// An option with too few points for its model falls back to a simpler one, and option 22 chooses
// by the count: 3 for four points, 16 for six. Two equal calibrators get the same data, one by
// each option, and must agree in both the result and the constants, even where the fit fails.
TEST(Tof2Options, MassOffsetOptionsHandOverByPointCount)
{
    const CTOF2CalibrationConstants truth = Truth(0.8, 0.002, 0.6);
    struct Case
    {
        int32_t option;
        size_t n;
        int32_t sameAs;
    };
    const Case cases[] = {{16, 4, 15}, {15, 3, 6}, {17, 3, 6}, {22, 4, 3}, {22, 6, 16}};
    for (const Case& c : cases)
    {
        const std::vector<double> m = Masses(c.n);
        const std::vector<double> t = TimesOf(truth, m);
        Fixture a(Truth(0.1, 0.0, 0.1));
        Fixture b(Truth(0.1, 0.0, 0.1));
        const bool ra = a.imp.CalibrateWithOption(a.owner, c.option, t, m);
        const bool rb = b.imp.CalibrateWithOption(b.owner, c.sameAs, t, m);
        EXPECT_EQ(ra, rb) << c.option << " with " << c.n;
        EXPECT_EQ(a.Current(), b.Current()) << c.option << " with " << c.n;
    }
}

TEST(Tof2Options, CubicMassOffsetOptionRecoversTheModel)
{
    const CTOF2CalibrationConstants truth = Truth(0.8, 1e-4, -0.4);
    const std::vector<double> m = Masses(9);
    Fixture f(Truth(0.0));
    ASSERT_TRUE(f.imp.CalibrateWithOption(f.owner, 16, TimesOf(truth, m), m));
    ExpectClose(f.Current(), truth, 1e-6);
}

// Everything except dm already matches the data, so moving dm from 0.3 to 0.5 alone brings the
// curve onto the points.
TEST(Tof2Options, OptionEighteenMovesTheOffsetOnto)
{
    const CTOF2CalibrationConstants truth = Truth(0.8, 0.0, 0.5);
    const std::vector<double> m = Masses(5);
    Fixture f(Truth(0.8, 0.0, 0.3));
    ASSERT_TRUE(f.imp.CalibrateWithOption(f.owner, 18, TimesOf(truth, m), m));
    EXPECT_NEAR(f.Current().dm, 0.5, 1e-9);
}

TEST(Tof2Options, OptionEighteenRefusesWeightsItCannotUse)
{
    const std::vector<double> m = Masses(5);
    const std::vector<double> t = TimesOf(Truth(0.8, 0.0, 0.5), m);
    // The first set is too short for five points. The second has the right length, but its sum is
    // 1 - 1 = 0, so a weighted mean cannot be formed.
    const std::vector<double> weightSets[] = {{1.0, 1.0, 1.0}, {1.0, -1.0, 0.0, 0.0, 0.0}};
    for (const std::vector<double>& w : weightSets)
    {
        Fixture f(Truth(0.8, 0.0, 0.3));
        EXPECT_FALSE(f.imp.CalibrateWithOptionWeighted(f.owner, 18, t, m, w));
        EXPECT_EQ(f.Current().dm, 0.3);
        EXPECT_EQ(f.imp.GetStatus(), 1u);
    }
}

// The calibrator gets no constants first. The call fails, yet it still turns the calibrator from
// unset into a valid one, and the status then reflects the default constants.
TEST(Tof2Options, UnsupportedOptionsFailButMakeTheCalibratorValid)
{
    const std::vector<double> m = Masses(4);
    const std::vector<double> t = TimesOf(Truth(), m);
    for (int32_t option : {8, 9, 10, 23, -1})
    {
        CCalibrator owner(5u);
        CTOF2CalibImp imp;
        EXPECT_FALSE(imp.CalibrateWithOption(owner, option, t, m)) << option;
        EXPECT_TRUE(imp.IsValid()) << option;
        EXPECT_EQ(imp.GetStatus(), 109u) << option; // default constants
    }
}

// An exception to the rule that a failed fit leaves the constants alone: c3 and dm are cleared
// before the points are looked at, so even an empty set loses them.
TEST(Tof2Options, OptionNineteenClearsCubicTermAndOffsetEvenWhenItFails)
{
    Fixture f(Truth(0.8, 0.002, 0.6));
    EXPECT_FALSE(f.imp.CalibrateWithOption(f.owner, 19, {}, {}));
    EXPECT_EQ(f.Current().c3, 0.0);
    EXPECT_EQ(f.Current().dm, 0.0);
}

TEST(Tof2Options, RefusalsBeforeTheOptionTable)
{
    Fixture f(Truth());
    EXPECT_FALSE(f.imp.CalibrateWithOption(f.owner, 6, {1.0, 2.0}, {1.0}));
    EXPECT_EQ(f.imp.GetStatus(), 102u);
    // Puts the status back to 1, so the second refusal does not start from the 102 of the first.
    f.imp.SetStatus(1);
    EXPECT_FALSE(f.imp.CalibrateWithOption(f.owner, 6, {1.0, 2.0, 3.0}, {10.0, -20.0, 30.0}));
    EXPECT_EQ(f.imp.GetStatus(), 100u);
    EXPECT_EQ(f.Current(), Truth());
}

// Four equal masses with different times leave no slope to find. Besides the unchanged constants,
// a later conversion has to give a finite time, so no infinite or NaN value may have been stored.
TEST(Tof2Options, DegenerateFitsFailWithTheConstantsUnchanged)
{
    const std::vector<double> same = {400.0, 400.0, 400.0, 400.0};
    const std::vector<double> t = {1000.0, 1001.0, 1002.0, 1003.0};
    for (int32_t option : {3, 5, 6, 11, 15, 16, 17, 20, 21})
    {
        Fixture f(Truth(0.8, 0.0, 0.0));
        EXPECT_FALSE(f.imp.CalibrateWithOption(f.owner, option, t, same)) << option;
        EXPECT_EQ(f.Current(), Truth(0.8, 0.0, 0.0)) << option;
        EXPECT_TRUE(std::isfinite(f.imp.MassToRaw(500.0))) << option;
    }
}

} // namespace
