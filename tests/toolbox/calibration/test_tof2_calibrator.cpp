/*
 * Checks the TOF2 calibrator, which converts between raw time, mass and data index. With A = 1e6 /
 * sqrt(c1) and u = sqrt(|m + dm|), the time is c0 + A*u + c2*u^2 + c3*u^3, mirrored below c0 for a
 * negative offset mass. A calibrator starts with status 100, and SetCalibConstants has to come
 * before conversions. Failures are kept in the status, so tests set it back to 1 where they need
 * to tell one call's result from the next. Further tests cover window alignment, saved constants,
 * monotonic ranges and the binary record.
 */
#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOF2CalibImp.h"
#include "toolbox/core/BaseException.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KORU::QOR;

namespace
{

// The fixed c1 of 1e5 gives A = sqrt(1e12 / 1e5), about 3162.28. A delay of 2000 and a timebase of
// 0.5 keep the index arithmetic exact.
CTOF2CalibrationConstants Constants(double c2, double c3, double dm)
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

// The status is not checked here, because some tests pass constants that SetCalibConstants flags
// and then examine that status.
CTOF2CalibImp Calibrated(const CTOF2CalibrationConstants& cc)
{
    CTOF2CalibImp imp;
    imp.SetCalibConstants(cc);
    return imp;
}

struct ModelCase
{
    const char* name;
    double c2;
    double c3;
    double dm;
};

// The empty fixture exists to give TEST_P access to the ModelCase through GetParam.
class Tof2RoundTrip : public ::testing::TestWithParam<ModelCase>
{
};

TEST_P(Tof2RoundTrip, RawToMassInvertsMassToRawInScalarAndVectorForm)
{
    const ModelCase& c = GetParam();
    CTOF2CalibImp imp = Calibrated(Constants(c.c2, c.c3, c.dm));
    ASSERT_EQ(imp.GetStatus(), 1u);
    const std::vector<double> masses = {50.0, 200.0, 1000.0, 3500.0};
    std::vector<double> times;
    ASSERT_EQ(imp.MassToRaw(masses, times), 1u);
    std::vector<double> back;
    ASSERT_EQ(imp.RawToMass(times, back), 1u);
    for (size_t i = 0; i < masses.size(); ++i)
    {
        // The scalar and vector forms must agree on the time itself, so that an error shared by
        // both directions of one form cannot hide in the round trip.
        EXPECT_DOUBLE_EQ(imp.MassToRaw(masses[i]), times[i]);
        EXPECT_NEAR(imp.RawToMass(times[i]), masses[i], masses[i] * 1e-9) << c.name;
        EXPECT_NEAR(back[i], masses[i], masses[i] * 1e-9) << c.name;
    }
    EXPECT_EQ(imp.GetStatus(), 1u);
}

// The rows switch on c2, c3 and dm step by step. With c2 = -0.4 the curve turns at u = 3162.28 /
// 0.8, about 3953, far above the largest u used, sqrt(3500.25) or about 59, so the inverse stays
// unique.
INSTANTIATE_TEST_SUITE_P(Models, Tof2RoundTrip,
                         ::testing::Values(ModelCase{"root only", 0.0, 0.0, 0.0},
                                           ModelCase{"quadratic", 0.8, 0.0, 0.0},
                                           ModelCase{"negative quadratic", -0.4, 0.0, 0.25},
                                           ModelCase{"cubic with offset", 0.8, 0.002, 0.4}),
                         [](const auto& caseInfo)
                         {
                             std::string n = caseInfo.param.name;
                             // GoogleTest does not accept blanks in parameter names, so "root
                             // only" becomes "root_only". The cast matters because isalnum is
                             // undefined for negative char values.
                             for (char& ch : n)
                             {
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return n;
                         });

TEST(Tof2Calibrator, RootModelTimeIsC0PlusMillionTimesRootOfMassOverC1)
{
    CTOF2CalibImp imp = Calibrated(Constants(0.0, 0.0, 0.0));
    // 400 / 1e5 = 0.004, whose root times 1e6 is about 63245.55, so the time is about 63257.55.
    EXPECT_DOUBLE_EQ(imp.MassToRaw(400.0), 12.0 + 1e6 * std::sqrt(400.0 / 1e5));
}

TEST(Tof2Calibrator, NegativeOffsetMassLiesBelowC0AndComesBackNegative)
{
    CTOF2CalibImp imp = Calibrated(Constants(0.8, 0.0, 0.5));
    const double t = imp.MassToRaw(-10.5); // offset mass -10
    const double u = std::sqrt(10.0);
    // The whole polynomial changes sign, including the c2 term, so the curve is point-symmetric
    // about c0 in time and offset mass 0.
    EXPECT_DOUBLE_EQ(t, 12.0 - (std::sqrt(1e7) * u + 0.8 * u * u));
    EXPECT_NEAR(imp.RawToMass(t), -10.5, 1e-9);
}

TEST(Tof2Calibrator, ZeroC1IsNotRefusedByMassToRaw)
{
    CTOF2CalibrationConstants cc = Constants(0.5, 0.01, 0.0);
    cc.c1 = 0.0;
    CTOF2CalibImp imp = Calibrated(cc);
    EXPECT_EQ(imp.GetStatus(), 109u);
    // The root term drops out instead of dividing by zero: u = 10 leaves 12 + 50 + 10 = 72. The
    // status of 109 does not block the call.
    EXPECT_DOUBLE_EQ(imp.MassToRaw(100.0), 12.0 + 0.5 * 100.0 + 0.01 * 1000.0);
}

TEST(Tof2Calibrator, QuadraticTermBelowThresholdTakesTheStraightLineEstimate)
{
    // Below c0 the quadratic estimate cancels to 0 for so small a c2, the
    // straight line does not.
    const double t = 12.0 - 100.0;
    // The threshold is exclusive: 1e-32 itself still takes the quadratic path. The straight line
    // squares -100 / A, giving a mass of -0.001.
    CTOF2CalibImp line = Calibrated(Constants(0.99e-32, 0.0, 0.0));
    CTOF2CalibImp quad = Calibrated(Constants(1e-32, 0.0, 0.0));
    EXPECT_DOUBLE_EQ(line.RawToMass(t), -(100.0 * 100.0 * 1e5 * 1e-12));
    EXPECT_DOUBLE_EQ(quad.RawToMass(t), 0.0);
}

TEST(Tof2Calibrator, ZeroDiscriminantIsRefusedOnlyByTheScalarFormAboveC0)
{
    // k = 4 (A = 2) and c2 = -1: the discriminant vanishes at c0 - 1 and c0 + 1.
    CTOF2CalibrationConstants cc = Constants(-1.0, 0.0, 0.0);
    cc.c1 = 2.5e11;
    CTOF2CalibImp imp = Calibrated(cc);
    ASSERT_EQ(imp.GetStatus(), 1u);

    // Above c0 the time is 12 + 2u - u^2, which peaks at 13 for u = 1. Its mirror image has its
    // lowest point at 11, which is mass -1.
    EXPECT_DOUBLE_EQ(imp.RawToMass(11.0), -1.0);
    EXPECT_EQ(imp.GetStatus(), 1u);
    EXPECT_EQ(imp.RawToMass(13.0), 0.0);
    EXPECT_EQ(imp.GetStatus(), 103u);

    // Clears the 103 left by the scalar call, so the last check speaks for the vector call alone.
    imp.SetStatus(1);
    std::vector<double> out;
    EXPECT_EQ(imp.RawToMass(std::vector<double>{11.0, 13.0}, out), 1u);
    EXPECT_EQ(out, (std::vector<double>{-1.0, 1.0}));
    EXPECT_EQ(imp.GetStatus(), 1u);
}

TEST(Tof2Calibrator, VectorRawToMassKeepsGoingPastATimeWithoutMass)
{
    // c2 < 0: the curve turns at u = A / (2 |c2|); later times have no mass.
    CTOF2CalibrationConstants cc = Constants(-1.0, 0.0, 0.25);
    cc.c1 = 2.5e11;
    CTOF2CalibImp imp = Calibrated(cc);
    std::vector<double> out;
    // 20 lies 8 above c0 but the curve rises by at most 1. That element becomes offset mass 0,
    // hence -0.25 after subtracting dm, and the element after it is still converted. The call
    // returns 1, so the failure shows in GetStatus alone.
    EXPECT_EQ(imp.RawToMass(std::vector<double>{11.0, 20.0, 11.0}, out), 1u);
    EXPECT_EQ(imp.GetStatus(), 103u);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_DOUBLE_EQ(out[0], -1.25);
    EXPECT_DOUBLE_EQ(out[1], -0.25);
    EXPECT_DOUBLE_EQ(out[2], -1.25);
}

TEST(Tof2Calibrator, UncalibratedCalibratorRefusesConversions)
{
    CTOF2CalibImp imp;
    EXPECT_EQ(imp.GetStatus(), 100u);
    EXPECT_FALSE(imp.IsValid());
    EXPECT_EQ(imp.MassToRaw(100.0), 0.0);
    EXPECT_EQ(imp.RawToMass(100.0), 0.0);
    EXPECT_EQ(imp.RawToDIndex(100.0), 0.0);
    EXPECT_EQ(imp.RawToIndex(100.0), 0);
    // The vectors are filled beforehand to show that a refused call leaves the output as it was,
    // neither cleared nor resized.
    std::vector<double> out = {7.0};
    EXPECT_EQ(imp.MassToRaw(std::vector<double>{1.0, 2.0}, out), 100u);
    EXPECT_EQ(out, std::vector<double>{7.0});
    std::vector<int32_t> idx = {7};
    EXPECT_EQ(imp.RawToIndex(std::vector<double>{1.0}, idx), 100u);
    EXPECT_EQ(idx, std::vector<int32_t>{7});
    EXPECT_EQ(imp.GetStatus(), 100u);
}

TEST(Tof2Calibrator, IndexConversionsRoundAndApplyTheOffset)
{
    CTOF2CalibImp imp = Calibrated(Constants(0.0, 0.0, 0.0));
    // Fractional index -0.7: truncation toward zero of -0.2.
    EXPECT_EQ(imp.RawToIndex(2000.0 - 0.35), 0);
    // Position 0.5 rounds up to 1.
    EXPECT_EQ(imp.RawToIndex(2000.0 + 0.25), 1);
    EXPECT_DOUBLE_EQ(imp.IndexToRaw(4), 2002.0);

    imp.SetIndexOffset(3);
    EXPECT_EQ(imp.RawToIndex(2001.0), 0); // position 2.0: scalar subtracts first
    std::vector<int32_t> idx;
    // The vector form rounds before it subtracts the offset: 2.0 gives 2 - 3 = -1 and 2.5 gives 3
    // - 3 = 0. The scalar form cuts 2 - 3 + 0.5 = -0.5 to 0, so the two can differ by one below
    // the offset.
    EXPECT_EQ(imp.RawToIndex(std::vector<double>{2001.0, 2001.25}, idx), 1u);
    EXPECT_EQ(idx, (std::vector<int32_t>{-1, 0}));
    // The offset is added going to time, 2000 + (1 + 3) * 0.5, and subtracted coming back.
    EXPECT_DOUBLE_EQ(imp.DIndexToRaw(1.0), 2002.0);
    EXPECT_DOUBLE_EQ(imp.RawToDIndex(2002.0), 1.0);
}

TEST(Tof2Calibrator, UnusableTimebaseRefusesIndexConversionsAndAlignment)
{
    // NaN and infinity need their own check, since comparing the timebase with zero would let both
    // through.
    const double timebases[] = {0.0, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()};
    for (double tb : timebases)
    {
        CTOF2CalibrationConstants cc = Constants(0.0, 0.0, 0.0);
        cc.m_timebase = tb;
        CTOF2CalibImp imp = Calibrated(cc);
        EXPECT_EQ(imp.RawToDIndex(2100.0), 0.0);
        EXPECT_EQ(imp.GetStatus(), 103u);
        imp.SetStatus(1);
        EXPECT_EQ(imp.RawToIndex(2100.0), 0);
        imp.SetStatus(1);
        std::vector<int32_t> idx;
        EXPECT_EQ(imp.RawToIndex(std::vector<double>{2100.0}, idx), 103u);
        imp.SetStatus(1);
        EXPECT_EQ(imp.AlignDataWindow(2100.0, 0.0), 0);
        EXPECT_EQ(imp.GetStatus(), 103u);
        // A refused alignment must leave the delay where it was.
        CTOF2CalibrationConstants after;
        imp.GetCalibConstants(after);
        EXPECT_EQ(after.delay, 2000.0);
    }
}

TEST(Tof2Calibrator, IndicesOfExtremeTimesSaturate)
{
    CTOF2CalibImp imp = Calibrated(Constants(0.0, 0.0, 0.0));
    // A negative offset raises the index, so subtracting it from an already saturated maximum
    // would overflow int32_t.
    imp.SetIndexOffset(-10);
    std::vector<int32_t> idx;
    EXPECT_EQ(
        imp.RawToIndex(std::vector<double>{1e300, -1e300, std::numeric_limits<double>::quiet_NaN()}, idx),
        1u);
    // The vector form limits first and then applies the offset: the minimum -2147483648 plus 10
    // gives -2147483638, and NaN counts as 0 and ends at 10. The maximum stays put.
    EXPECT_EQ(idx, (std::vector<int32_t>{std::numeric_limits<int32_t>::max(), -2147483638, 10}));
    EXPECT_EQ(imp.RawToIndex(1e300), std::numeric_limits<int32_t>::max());
    // The scalar form applies the offset before converting, so NaN gives 0 here and not 10.
    EXPECT_EQ(imp.RawToIndex(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(Tof2Calibrator, AlignDataWindowMovesDelayByWholeIntervals)
{
    CTOF2CalibImp imp = Calibrated(Constants(0.0, 0.0, 0.0));
    // (2005 - 2000) / 0.5 = 10 intervals, and the delay moves by the same 10.
    EXPECT_EQ(imp.AlignDataWindow(2005.0, 0.0), 10);
    CTOF2CalibrationConstants cc;
    imp.GetCalibConstants(cc);
    EXPECT_DOUBLE_EQ(cc.delay, 2005.0);
    // 2.5 intervals back: delay ends three intervals lower.
    EXPECT_EQ(imp.AlignDataWindow(2003.75, 0.0), -2);
    imp.GetCalibConstants(cc);
    EXPECT_DOUBLE_EQ(cc.delay, 2003.5);
}

TEST(Tof2Calibrator, TofParametersCarryOnlyTheDataWindow)
{
    CTOF2CalibImp imp = Calibrated(Constants(0.8, 0.002, 0.4));
    // Starting from 0 shows that the -1 values are written by the call: they stand in for
    // coefficients that this interface does not deliver for TOF2.
    double delay = 0, tb = 0, c0 = 0, c1 = 0, c2 = 0;
    imp.GetTOFParameters(delay, tb, c0, c1, c2);
    EXPECT_EQ(delay, 2000.0);
    EXPECT_EQ(tb, 0.5);
    EXPECT_EQ(c0, -1.0);
    EXPECT_EQ(c1, -1.0);
    EXPECT_EQ(c2, -1.0);
}

TEST(Tof2Calibrator, CoefficientsAcceptOrdersUpToThree)
{
    CTOF2CalibImp imp = Calibrated(Constants(0.8, 0.002, 0.4));
    // Order 4 is refused as a whole: c0 stays 12 and the order reported is still the option 0 set
    // by Constants().
    imp.SetCoefficients(1.0, 2e5, 0.5, 4);
    EXPECT_EQ(imp.GetStatus(), 104u);
    double c0 = 0, c1 = 0, c2 = 0;
    uint32_t order = 0;
    imp.GetCoefficients(c0, c1, c2, order);
    EXPECT_EQ(c0, 12.0);
    EXPECT_EQ(order, 0u);

    imp.SetStatus(1);
    // The order is stored as the option of the constants, and GetCoefficients reads it from there.
    imp.SetCoefficients(1.0, 2e5, 0.5, 3);
    imp.GetCoefficients(c0, c1, c2, order);
    EXPECT_EQ(c1, 2e5);
    EXPECT_EQ(order, 3u);
    CTOF2CalibrationConstants cc;
    imp.GetCalibConstants(cc);
    EXPECT_EQ(cc.c3, 0.002); // c3 and dm stay
    EXPECT_EQ(cc.dm, 0.4);
}

// Both calls compile with constants of the other class, so the mismatch shows at run time, and the
// two report it with different exception types.
TEST(Tof2Calibrator, ConstantsOfAnotherClassAreRefused)
{
    CTOF2CalibImp imp = Calibrated(Constants(0.8, 0.002, 0.4));
    CTOFCalibrationConstants tof;
    EXPECT_THROW(imp.SetCalibConstants(tof), std::bad_cast);
    try
    {
        imp.GetSavedCalibConstants(tof);
        FAIL();
    }
    catch (const EXCEPTION::CBaseException& e)
    {
        EXPECT_EQ(e.GetText(), "GetSavedCalibConstants, cast of cc failed");
    }
}

TEST(Tof2Calibrator, SaveRestoreAndSwitchExchangeTheConstants)
{
    CTOF2CalibImp imp = Calibrated(Constants(0.8, 0.002, 0.4));
    // Saving copies the first set, so the next SetCalibConstants replaces the current one alone.
    // Switching then swaps both sets, and restoring copies the saved one back over the current.
    imp.SaveCalibConstants();
    imp.SetCalibConstants(Constants(0.1, 0.0, 0.0));
    imp.SwitchCalibConstants();
    CTOF2CalibrationConstants current, saved;
    imp.GetCalibConstants(current);
    imp.GetSavedCalibConstants(saved);
    EXPECT_EQ(current, Constants(0.8, 0.002, 0.4));
    EXPECT_EQ(saved, Constants(0.1, 0.0, 0.0));
    imp.RestoreCalibConstants();
    imp.GetCalibConstants(current);
    EXPECT_EQ(current, Constants(0.1, 0.0, 0.0));
    EXPECT_EQ(imp.GetStatus(), 1u);
}

TEST(Tof2Calibrator, MonotonicRangeFollowsTheTurningPoints)
{
    CTOF2CalibrationConstants cc = Constants(-1.0, 0.0, 0.0);
    // A = 1e6 and c2 = -1 give u* = 1e6 / 2. The range limits are values of u, not masses, and a
    // limit that falls on the turning point already counts as not monotonic.
    cc.c1 = 1.0; // turning point u* = 500000
    CTOF2CalibImp imp = Calibrated(cc);
    EXPECT_FALSE(imp.IsMonotonicInRange(0.0, 500000.0));
    EXPECT_TRUE(imp.IsMonotonicInRange(0.0, 499999.0));

    // Cubic: A = 2, c2 = -3, c3 = 1 gives t' = 3u^2 - 6u + 2 with roots
    // 1 +- sqrt(1/3).
    cc.c1 = 2.5e11;
    cc.c2 = -3.0;
    cc.c3 = 1.0;
    imp.SetCalibConstants(cc);
    // The roots are about 0.423 and 1.577, so the first and third ranges contain one each and the
    // middle range lies between them.
    EXPECT_FALSE(imp.IsMonotonicInRange(0.0, 0.5));
    EXPECT_TRUE(imp.IsMonotonicInRange(0.5, 1.5));
    EXPECT_FALSE(imp.IsMonotonicInRange(1.5, 2.0));
    // t' becomes 3u^2 + 2, with D = 0 - 4 * 3 * 2 = -24.
    cc.c2 = 0.0; // D < 0: no turning point
    imp.SetCalibConstants(cc);
    EXPECT_TRUE(imp.IsMonotonicInRange(0.0, 100.0));
}

TEST(Tof2Calibrator, ClassRecordHoldsSevenDoublesAndTheKeyInItsOwnOrder)
{
    const CTOF2CalibImp imp = Calibrated(Constants(0.8, 0.002, 0.4));
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    imp.WriteRefKeyState(writer, 1, 2, 3, 4);
    // Seven doubles take 56 bytes and the four key parts one byte each. Part 4 is stored before
    // part 3, so reader and writer must keep the same swap.
    ASSERT_EQ(bytes.size(), 60u);
    EXPECT_EQ(bytes[56], 1);
    EXPECT_EQ(bytes[57], 2);
    EXPECT_EQ(bytes[58], 4);
    EXPECT_EQ(bytes[59], 3);

    CTOF2CalibImp back;
    EXPECT_FALSE(back.HasRefCalibKey());
    EXPECT_THROW(back.GetRefCalibKeyPart1(), CQORBaseException);
    CByteBufferReader reader(bytes);
    back.ReadRefKeyState(reader);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_TRUE(back.HasRefCalibKey());
    EXPECT_EQ(back.GetRefCalibKeyPart1(), 1);
    EXPECT_EQ(back.GetRefCalibKeyPart2(), 2);
    EXPECT_EQ(back.GetRefCalibKeyPart3(), 3);
    EXPECT_EQ(back.GetRefCalibKeyPart4(), 4);
    CTOF2CalibrationConstants cc;
    back.GetCalibConstants(cc);
    CTOF2CalibrationConstants expected = Constants(0.8, 0.002, 0.4);
    expected.option = -1; // the option travels in the options record
    EXPECT_EQ(cc, expected);
    // Reading the record fills the constants but does not mark the calibrator as calibrated.
    EXPECT_EQ(back.GetStatus(), 100u);
}

TEST(Tof2Calibrator, ShortClassRecordRaisesAndLeavesTheConstants)
{
    const CTOF2CalibImp imp = Calibrated(Constants(0.8, 0.002, 0.4));
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    imp.WriteState(writer);
    ASSERT_EQ(bytes.size(), 56u);
    // With 55 bytes the last double is incomplete. The six before it could be read, yet the
    // constants must still equal a default object, so nothing may be assigned until the whole
    // record has been read.
    bytes.pop_back();
    CTOF2CalibImp back;
    CByteBufferReader reader(bytes);
    try
    {
        back.ReadState(reader);
        FAIL();
    }
    catch (const CQORBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 1106u);
    }
    CTOF2CalibrationConstants cc;
    back.GetCalibConstants(cc);
    EXPECT_EQ(cc, CTOF2CalibrationConstants());
}

} // namespace
