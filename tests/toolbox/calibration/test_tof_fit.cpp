/*
 * Checks how CTOFCalibImp turns reference times and masses into the constants c0, c1 and c2,
 * through Calibrate, the numbered options and the owning facade. TimesOf makes times from known
 * constants, Rough supplies a calibrator whose constants are off, and Constants reads back what a
 * fit stored. A successful fit is compared with known values, while a refused one has to leave the
 * constants alone. The status is checked apart from the return value, because the two can
 * disagree.
 */
#include "CalibratorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KORU::QOR;
using namespace CalibratorTest;

namespace
{

using V = std::vector<double>;

// Times of the masses under the reference calibration TOFConstants(c2, order).
std::vector<double> TimesOf(const std::vector<double>& masses, double c2 = 0.0)
{
    CTOFCalibImp truth = CalibratedTOF(c2);
    std::vector<double> times;
    truth.MassToRaw(masses, times);
    return times;
}

// A calibrator of the same data window with rough constants.
CTOFCalibImp Rough(int32_t order = 2, double c2 = 0.0)
{
    // c0 = 0 and c1 = 1e6 lie away from the reference values 0.1 and 1.1e6, so a fitted constant
    // differs visibly from an untouched one.
    CTOFCalibImp imp;
    CTOFCalibrationConstants cc = TOFConstants(c2, order);
    cc.c0 = 0.0;
    cc.c1 = 1e6;
    imp.SetCalibConstants(cc);
    return imp;
}

CTOFCalibrationConstants Constants(const CTOFCalibImp& imp)
{
    // The cast throws std::bad_cast for constants of another type. Returning by value gives the
    // caller a snapshot that a later fit on imp does not change.
    return dynamic_cast<const CTOFCalibrationConstants&>(*imp.GetCalibConstantsRef());
}

} // namespace

TEST(TOFFit, TwoReferencesAtMAndFourM)
{
    CCalibrator owner(1u);
    CTOFCalibImp imp = Rough();
    const std::vector<double> masses{250.0, 1000.0};
    const std::vector<double> times = TimesOf(masses);
    EXPECT_TRUE(imp.Calibrate(owner, times, masses));
    // With c2 = 0 the time is c0 + k * sqrt(mass), so c0 drops out of the difference. sqrt(1000)
    // equals 2 * sqrt(250), which makes the divisor -sqrt(250), about -15.8; the time difference
    // is negative too, so k is positive. A c1 of 1.1e6 matches k of about 953.5.
    const double k = (times[0] - times[1]) / (std::sqrt(250.0) - 2.0 * std::sqrt(250.0));
    const CTOFCalibrationConstants cc = Constants(imp);
    EXPECT_DOUBLE_EQ(cc.c1, (1e12 / k) / k);
    EXPECT_EQ(cc.c2, 0.0);
    EXPECT_NEAR(imp.MassToRaw(250.0), times[0], 1e-9);
    EXPECT_NEAR(imp.MassToRaw(1000.0), times[1], 1e-9);
}

TEST(TOFFit, OneReferenceKeepsC0AndClearsC2)
{
    CCalibrator owner(1u);
    // c2 starts at 5e-4, so the exact 0 checked below shows that the fit cleared it.
    CTOFCalibImp imp = Rough(2, 5e-4);
    EXPECT_TRUE(imp.Calibrate(owner, TimesOf({1000.0}), V{1000.0}));
    const CTOFCalibrationConstants cc = Constants(imp);
    EXPECT_EQ(cc.c0, 0.0);
    EXPECT_EQ(cc.c2, 0.0);
}

TEST(TOFFit, ThreeOrMoreReferencesByFitOrder)
{
    CCalibrator owner(1u);
    const std::vector<double> masses{200.0, 700.0, 1500.0, 3000.0};
    const std::vector<double> times = TimesOf(masses, 2e-3);
    CTOFCalibImp quadratic = Rough(2);
    EXPECT_TRUE(quadratic.Calibrate(owner, times, masses));
    EXPECT_NEAR(Constants(quadratic).c2, 2e-3, 1e-7);
    EXPECT_NEAR(Constants(quadratic).c1, 1.1e6, 1.0);
    CTOFCalibImp linear = Rough(1);
    EXPECT_TRUE(linear.Calibrate(owner, times, masses));
    EXPECT_EQ(Constants(linear).c2, 0.0);
}

TEST(TOFFit, StatusAfterCalibrate)
{
    CCalibrator owner(1u);
    // From status 100 the status becomes the validation result.
    CTOFCalibImp fresh;
    EXPECT_TRUE(fresh.Calibrate(owner, V{30000.0, 40000.0}, V{1000.0, 1800.0}));
    EXPECT_EQ(fresh.GetStatus(), 109u); // timebase 0 in the fresh constants
    EXPECT_TRUE(fresh.IsValid());
    // A calibrator at status 1 keeps it even for constants that fail
    // (here |c0| > c1).
    CTOFCalibImp ok = Rough();
    // The square roots 10 and 20 and a time step of 1e6 give k = 1e5, hence c1 = 1e12 / 1e10 = 100
    // and c0 = 2e6 - 10 * 1e5 = 1e6.
    EXPECT_TRUE(ok.Calibrate(owner, V{2e6, 3e6}, V{100.0, 400.0}));
    EXPECT_EQ(ok.GetStatus(), 1u);
    EXPECT_EQ(Constants(ok).CheckConstants(), 109u);
}

TEST(TOFFit, Refusals)
{
    CCalibrator owner(1u);
    CTOFCalibImp imp = Rough();
    const CTOFCalibrationConstants before = Constants(imp);
    EXPECT_FALSE(imp.Calibrate(owner, V{1.0, 2.0}, V{1.0}));
    EXPECT_EQ(imp.GetStatus(), 102u);
    // The status persists between calls. Setting it back to 1 lets the next step show that empty
    // input returns false without writing a status.
    imp.SetStatus(1);
    EXPECT_FALSE(imp.Calibrate(owner, V{}, V{}));
    EXPECT_EQ(imp.GetStatus(), 1u);
    EXPECT_FALSE(imp.Calibrate(owner, V{1.0, 2.0, 3.0}, V{100.0, -1.0, 300.0}));
    EXPECT_EQ(imp.GetStatus(), 100u);
    // All references at one mass leave no regression.
    imp.SetStatus(1);
    EXPECT_FALSE(imp.Calibrate(owner, V{1.0, 2.0, 3.0}, V{100.0, 100.0, 100.0}));
    // imp is shared by the four refusals above and its constants are not reset between them, so
    // this comparison covers them all.
    EXPECT_EQ(Constants(imp), before);
    EXPECT_FALSE(imp.CalibrateWithOption(owner, 3, {1.0}, {-1.0}));
    EXPECT_EQ(imp.GetStatus(), 100u);
    EXPECT_EQ(Constants(imp), before);
}

TEST(TOFFit, DegenerateReferenceSetsLeaveTheConstants)
{
    struct Case
    {
        const char* name;
        // 0 selects plain Calibrate; other values are passed on to CalibrateWithOption.
        int32_t option;
        V times;
        V masses;
    };
    const Case cases[] = {
        {"one time at c0", 0, {0.0}, {500.0}},
        {"one reference at mass 0", 0, {30000.0}, {0.0}},
        {"two equal masses", 0, {30000.0, 31000.0}, {900.0, 900.0}},
        {"two equal times", 0, {30000.0, 30000.0}, {900.0, 1600.0}},
        {"non-finite time", 0, {30000.0, NAN, 40000.0}, {900.0, 1000.0, 1600.0}},
        {"option 3, equal masses", 3, {30000.0, 31000.0, 32000.0}, {900.0, 900.0, 900.0}},
        {"option 2, non-finite time", 2, {30000.0, INFINITY}, {900.0, 1000.0}},
    };
    CCalibrator owner(1u);
    for (const Case& c : cases)
    {
        // Each row gets its own calibrator with c0 = 0. That is why the time 0.0 in the first row
        // lies at c0: k would be 0 and 1e12 / k^2 not finite.
        CTOFCalibImp imp = Rough();
        const CTOFCalibrationConstants before = Constants(imp);
        const bool result = c.option == 0 ? imp.Calibrate(owner, c.times, c.masses)
                                          : imp.CalibrateWithOption(owner, c.option, c.times, c.masses);
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(Constants(imp), before) << c.name;
        EXPECT_TRUE(std::isfinite(imp.MassToRaw(700.0))) << c.name;
    }
    // Option 13 converts through the owning facade; a measured mean time of
    // 0 gives no ratio.
    CCalibrator facade(TOFConstants());
    // The mean is (-30000 + 30000) / 2 = 0 although both times are finite and both masses
    // positive.
    EXPECT_FALSE(facade.CalibrateWithOption(13, V{-30000.0, 30000.0}, V{900.0, 900.0}));
    EXPECT_EQ(dynamic_cast<const CTOFCalibrationConstants&>(*facade.GetCalibConstantsRef()), TOFConstants());
}

TEST(TOFFit, OptionsAndWhatTheyStore)
{
    CCalibrator owner(1u);
    const std::vector<double> masses{200.0, 700.0, 1500.0};
    const std::vector<double> times = TimesOf(masses);

    // Option 11: c0 and c1 with c2 held at 0 and stored as 0.
    CTOFCalibImp eleven = Rough(2, 1e-3);
    EXPECT_TRUE(eleven.CalibrateWithOption(owner, 11, times, masses));
    EXPECT_EQ(Constants(eleven).c2, 0.0);
    EXPECT_NEAR(Constants(eleven).c1, 1.1e6, 1e-3);
    EXPECT_NEAR(Constants(eleven).c0, 0.1, 1e-6);

    // Option 3 with fit order 2 keeps c2 and fits around it.
    CTOFCalibImp three = Rough(2, 1e-6);
    EXPECT_TRUE(three.CalibrateWithOption(owner, 3, times, masses));
    EXPECT_EQ(Constants(three).c2, 1e-6);

    // Option 1 moves only c0.
    CTOFCalibImp one = Rough();
    EXPECT_TRUE(one.CalibrateWithOption(owner, 1, times, masses));
    EXPECT_EQ(Constants(one).c1, 1e6);

    // Option 2 fits only c1.
    CTOFCalibImp two = Rough();
    EXPECT_TRUE(two.CalibrateWithOption(owner, 2, times, masses));
    EXPECT_EQ(Constants(two).c0, 0.0);
    EXPECT_NE(Constants(two).c1, 1e6);

    // Option 7 with two references fits c2 even at fit order 1.
    CTOFCalibImp seven = Rough(1);
    // The times carry an offset of 0.1 while c0 is held at 0. With c2 = 0 no single k could meet
    // both references, so c2 comes out non-zero.
    EXPECT_TRUE(seven.CalibrateWithOption(owner, 7, {times[0], times[2]}, {masses[0], masses[2]}));
    EXPECT_EQ(Constants(seven).c0, 0.0);
    EXPECT_NE(Constants(seven).c2, 0.0);

    // Options outside the table fail but leave the calibrator valid.
    for (int32_t option : {8, 9, 10, 23})
    {
        CTOFCalibImp other;
        EXPECT_FALSE(other.CalibrateWithOption(owner, option, times, masses)) << option;
        EXPECT_TRUE(other.IsValid());
        EXPECT_EQ(Constants(other).c1, 0.0);
    }
}

TEST(TOFFit, OptionFourUsesTheRobustFitFromTenReferences)
{
    CCalibrator owner(1u);
    std::vector<double> masses;
    for (int i = 1; i <= 10; ++i)
    {
        masses.push_back(150.0 * i);
    }
    std::vector<double> times = TimesOf(masses, 1e-3);
    const std::vector<double> nine(masses.begin(), masses.begin() + 9);
    const std::vector<double> nineTimes(times.begin(), times.begin() + 9);
    CTOFCalibImp four = Rough();
    CTOFCalibImp six = Rough();
    EXPECT_TRUE(four.CalibrateWithOption(owner, 4, nineTimes, nine));
    EXPECT_TRUE(six.CalibrateWithOption(owner, 6, nineTimes, nine));
    EXPECT_EQ(Constants(four), Constants(six));

    times[4] += 50.0; // one outlier
    CTOFCalibImp robust = Rough();
    EXPECT_TRUE(robust.CalibrateWithOption(owner, 4, times, masses));
    // The tolerance of 1e3 is about 0.09 % of c1, so the 50 added at mass 750 may shift the result
    // only slightly.
    EXPECT_NEAR(Constants(robust).c1, 1.1e6, 1e3);
}

TEST(TOFFit, OptionTwelveMovesC0ToTheMeasuredTimes)
{
    CCalibrator owner = CalibratedFacade();
    const std::vector<double> masses{200.0, 700.0, 1500.0};
    std::vector<double> times = TimesOf(masses);
    CTOFCalibImp exact = CalibratedTOF();
    EXPECT_TRUE(exact.CalibrateWithOption(owner, 12, times, masses));
    EXPECT_NEAR(Constants(exact).c0, 0.1, 1e-9);
    // An equal shift leaves the differences between the times unchanged, so c0 alone can absorb
    // it: 0.1 + 3 = 3.1.
    for (double& t : times)
    {
        t += 3.0;
    }
    CTOFCalibImp shifted = CalibratedTOF();
    EXPECT_TRUE(shifted.CalibrateWithOption(owner, 12, times, masses));
    EXPECT_NEAR(Constants(shifted).c0, 3.1, 1e-9);
}

TEST(TOFFit, WeightsAreNotRead)
{
    CCalibrator owner(1u);
    const std::vector<double> masses{200.0, 700.0, 1500.0, 2500.0};
    std::vector<double> times = TimesOf(masses);
    // Exact times could give the same fit under different weights. With this point moved, weights
    // would show if they were read: {0, 1, 0, 1} would drop it and the first point.
    times[2] += 0.2;
    CTOFCalibImp ones = Rough();
    CTOFCalibImp zeros = Rough();
    EXPECT_TRUE(ones.CalibrateWithOptionWeighted(owner, 6, times, masses, {1, 1, 1, 1}));
    EXPECT_TRUE(zeros.CalibrateWithOptionWeighted(owner, 6, times, masses, {0, 1, 0, 1}));
    EXPECT_EQ(Constants(ones), Constants(zeros));
}

TEST(TOFFit, FacadeCalibrationRecoversTheConstants)
{
    const std::vector<double> masses{200.0, 700.0, 1500.0, 3000.0};
    const std::vector<double> times = TimesOf(masses, 1e-3);
    CCalibrator f = CalibratedFacade();
    // Overwrites the reference constants, so that the masses read back below depend on the new
    // fit.
    f.SetMainCalibConstants(0.0, 1e6, 0.0);
    EXPECT_TRUE(f.Calibrate(times, masses));
    EXPECT_EQ(f.GetCalibrationError(), 1u);
    for (size_t i = 0; i < masses.size(); ++i)
    {
        EXPECT_NEAR(f.RawToMass(times[i]), masses[i], 1e-6 * masses[i]);
    }
}
