// The KITE fragment calibrator over the function-object library's
// real-exponent polynomial element (function type 6).
#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/KITECalibImp.h"
#include "toolbox/core/BaseException.h"
#include "toolbox/functions/FunctionRegistration.h"

#include "tests/toolbox/calibration/FragmentTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace KORU::QOR;

namespace
{

using FragmentTest::UnitTof;

CTOFCalibrationConstants Tof(double delay = 0.0)
{
    return UnitTof(delay);
}

// The comma operator runs the registration while this constant is initialised, ahead of the test
// bodies, and then yields true whatever the call returns.
const bool kRegistered = (RegisterFunctionObjects(), true);


// F(x) = x on [0, 1000], t0 = 5, indices 10 .. 500: the inversion interval
// is [4, 496].
CKITECalibrationConstants Identity(bool extend, int32_t first = 10, int32_t last = 500)
{
    CKITECalibrationConstants cc;
    cc.SetCalibration({0.0, 0.0, 1.0}, 800.0, 0.0, 1000.0);
    // The interval follows as first - t0 - 1 and last - t0 + 1: 10 - 5 - 1 = 4 and 500 - 5 + 1 =
    // 496.
    cc.SetTOFConstants(Tof(), 800.0, 5.0, first, last, false);
    cc.tofFlag = extend;
    return cc;
}

CKITECalibImp Calibrated(const CKITECalibrationConstants& cc)
{
    return FragmentTest::Calibrated<CKITECalibImp>(cc);
}

TEST(KiteCalibrator, NewCalibratorRefusesWithStatus100)
{
    ASSERT_TRUE(kRegistered);
    CKITECalibImp imp;
    EXPECT_EQ(imp.MassToRaw(500.0), 0.0);
    EXPECT_EQ(imp.GetStatus(), 100u);
    EXPECT_EQ(imp.RawToMass(500.0), 0.0);
    // The 7.0 shows that a refused conversion neither clears nor resizes the output, so a caller
    // must look at the returned status before reading it.
    std::vector<double> out = {7.0};
    EXPECT_EQ(imp.MassToRaw(std::vector<double>{1.0, 2.0}, out), 100u);
    EXPECT_EQ(out, std::vector<double>{7.0});
}

// The time offset shifts the time, not the mass: the interval brackets
// x = 100, so mass 100 is at time 105 (not at x = 95).
TEST(KiteCalibrator, TimeOffsetShiftsTheTimeOfEveryMass)
{
    CKITECalibImp imp = Calibrated(Identity(false));
    ASSERT_TRUE(imp.IsValid());
    EXPECT_EQ(imp.GetStatus(), 1u);
    EXPECT_DOUBLE_EQ(imp.GetXMin(), 4.0);
    EXPECT_DOUBLE_EQ(imp.GetXMax(), 496.0);
    EXPECT_NEAR(imp.MassToRaw(100.0), 105.0, 1e-9);
    EXPECT_DOUBLE_EQ(imp.RawToMass(105.0), 100.0);
    std::vector<double> times;
    EXPECT_EQ(imp.MassToRaw(std::vector<double>{50.0, 100.0, 400.0}, times), 1u);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 55.0, 1e-9);
    EXPECT_NEAR(times[2], 405.0, 1e-9);
    std::vector<double> masses;
    // The times just computed go back in, which checks the two vector conversions as inverses: 100
    // became 105, and 105 - 5 gives 100 again.
    EXPECT_EQ(imp.RawToMass(times, masses), 1u);
    EXPECT_NEAR(masses[1], 100.0, 1e-9);
}

TEST(KiteCalibrator, WithoutExtensionAMassBeyondTheIntervalGivesZero)
{
    CKITECalibImp imp = Calibrated(Identity(false));
    // 600 lies above 496 and tofFlag is off, so the result is 0.0 while the status stays 1: the
    // status alone does not tell a caller that the mass was out of range.
    EXPECT_EQ(imp.MassToRaw(600.0), 0.0);
    EXPECT_EQ(imp.GetStatus(), 1u);
    EXPECT_EQ(imp.GetXMax(), 496.0);
}

TEST(KiteCalibrator, ExtensionGrowsTheIntervalAndKeepsIt)
{
    struct Case
    {
        const char* name;
        int32_t last;
        double mass;
        double xMax;
        double time;
    };
    // 496 doubles four times to 7936, since 3968 is still below 5000. With last = 3 the end is 3 -
    // 5 + 1 = -1, which doubling would push further down, hence the step to 999. In the limit case
    // 496 * 2^57 is about 7.1e19, still under 1e20, so one more doubling follows and ends near
    // 1.4e20.
    const Case cases[] = {
        {"doubling", 500, 5000.0, 496.0 * 16.0, 5005.0},
        // An upper end at or below 1 moves by 1000 first.
        {"small end", 3, 600.0, -1.0 + 1000.0, 605.0},
        // The doubling stops at 1e20: out of reach gives 0.0.
        {"limit", 500, 1e25, 496.0 * std::pow(2.0, 58), 0.0},
    };
    for (const Case& c : cases)
    {
        CKITECalibImp imp = Calibrated(Identity(true, 10, c.last));
        const double t = imp.MassToRaw(c.mass);
        if (c.time == 0.0)
        {
            EXPECT_EQ(t, 0.0) << c.name;
        }
        else
        {
            EXPECT_NEAR(t, c.time, 1e-6 * c.time) << c.name;
        }
        EXPECT_DOUBLE_EQ(imp.GetXMax(), c.xMax) << c.name;
        // The interval stays grown for the next conversion.
        EXPECT_NEAR(imp.MassToRaw(300.0), 305.0, 1e-6) << c.name;
        // 300 lies inside all three grown intervals, the smallest of which ends at 999, so this
        // conversion must leave the end alone.
        EXPECT_DOUBLE_EQ(imp.GetXMax(), c.xMax) << c.name;
    }
}

TEST(KiteCalibrator, NegativeIndexCountsAsZero)
{
    CKITECalibImp imp = Calibrated(Identity(false, -20, 500));
    // With -20 counted as 0 the lower end is 0 - 5 - 1 = -6; taken as it stands, the index would
    // give -26.
    EXPECT_DOUBLE_EQ(imp.GetXMin(), -6.0);
}

TEST(KiteCalibrator, CopyCalibrationKeepsTheOwnTimeAxisAndOffset)
{
    CKITECalibrationConstants own = Identity(false);
    own.SetTOFConstants(Tof(3.0), 800.0, 5.0, 10, 500, false);
    CKITECalibrationConstants other;
    // The source differs from the own constants in delay, offset, indices, flag and coefficients,
    // so the checks below show which side a value came from. Delay 3 and offset 5 stay, and the
    // adjusted offset ends at 5, not at the source's 8.
    other.SetCalibration({0.0, 0.0, 2.0}, 800.0, 0.0, 1000.0);
    CTOFCalibrationConstants tof = Tof(9.0);
    tof.c1 = 2e6;
    other.SetTOFConstants(tof, 800.0, 7.0, 20, 300, false);
    other.tofFlag = true;
    other.SetTKiteAdjusted(8.0);
    CCalibrator target(own);
    const CCalibrator source(other);
    CKITECalibImp imp = Calibrated(own);
    EXPECT_EQ(imp.CopyCalibration(target, source, 0), 1u);
    CKITECalibrationConstants after;
    // The result is read from imp, not from target: imp itself takes over the copied values.
    imp.GetCalibConstants(after);
    EXPECT_EQ(after.tofConstants.delay, 3.0);
    EXPECT_EQ(after.tofConstants.c1, 2e6);
    EXPECT_EQ(after.tKite, 5.0);
    EXPECT_EQ(after.tKiteAdjusted, 5.0);
    EXPECT_EQ(after.tofOption1, 20);
    EXPECT_EQ(after.tofOption2, 300);
    EXPECT_TRUE(after.tofFlag);
    EXPECT_EQ(after.coefficients, (std::vector<double>{0.0, 0.0, 2.0}));
    const CCalibrator tofFacade(Tof());
    EXPECT_EQ(imp.CopyCalibration(target, tofFacade, 0), 111u);
}

TEST(KiteCalibrator, CalibrateWithFewerThanSixPairsFails)
{
    CCalibrator facade(Identity(false));
    EXPECT_FALSE(facade.Calibrate(std::vector<double>{100.0, 200.0, 300.0}, std::vector<double>{95.0, 195.0, 295.0}));
}

TEST(KiteCalibrator, FacadeRoundTripsThroughEnvelopeAndText)
{
    CKITECalibrationConstants cc = Identity(true);
    CCalibrator facade(cc);
    ASSERT_EQ(facade.GetCalibrationMode(), 7u);
    ASSERT_EQ(facade.GetCalibrationError(), 1u);
    std::vector<uint8_t> bytes;
    facade.Serialize(bytes);
    EXPECT_EQ(bytes[0], 7u);
    const std::unique_ptr<CCalibrator> back = CCalibrator::CreateFromBinaryState(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCalibrationMode(), 7u);
    EXPECT_NEAR(back->MassToRaw(100.0), 105.0, 1e-9);
    CKITECalibrationConstants read;
    back->GetCalibConstants(read);
    EXPECT_TRUE(read.tofFlag);
    EXPECT_EQ(read.tofOption2, 500);

    std::stringstream text;
    text << facade;
    // Built with mode 5, so that the 7 found afterwards must come from the text.
    CCalibrator fromText(5u);
    text >> fromText;
    EXPECT_EQ(fromText.GetCalibrationMode(), 7u);
    EXPECT_NEAR(fromText.MassToRaw(100.0), 105.0, 1e-9);
}

} // namespace
