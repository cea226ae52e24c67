/*
 * Tests the calibration with the time model c0 + sqrt(1e12 / c1 * m) + c2 * m, mirrored about c0
 * for negative masses, and the facade that wraps it. An index becomes a time through delay and
 * timebase, the time becomes a mass through the model, and an HPC correction, if in use, is
 * applied last; the other direction runs these steps in reverse. Statuses are checked next to the
 * values, because scalar conversions report a failure only there. The later tests hold the
 * one-pass conversions of many indices to the bits and statuses of the single steps.
 */
#include "CalibratorTestSupport.h"
#include "tests/support/OmpThreads.h"

#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/core/BaseException.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace KORU::QOR;
using namespace CalibratorTest;

namespace
{

// name becomes part of the test name, so it may hold only letters, digits and underscores and must
// be unique within its suite. c2 selects the way the model is inverted.
struct RoundTripCase
{
    const char* name;
    double c2;
};

class TOFRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

} // namespace

TEST_P(TOFRoundTrip, RawToMassInvertsMassToRaw)
{
    CTOFCalibImp imp = CalibratedTOF(GetParam().c2);
    ASSERT_EQ(imp.GetStatus(), 1u);
    // Includes negative masses, for the mirrored part of the curve, and masses close to 0, where
    // the tolerance becomes an absolute 1e-9. For c2 = -1e-3 the curve turns back only at a mass
    // of about 2e11, so all of these lie on the rising part, where the inverse is unique.
    const std::vector<double> masses{-500.0, -0.25, 0.5, 100.0, 1000.0, 5000.0, 1e5};
    for (double m : masses)
    {
        const double t = imp.MassToRaw(m);
        EXPECT_NEAR(imp.RawToMass(t), m, 1e-9 * std::max(1.0, std::fabs(m))) << m;
    }
    std::vector<double> times, back;
    // The vector forms must agree with the scalar ones and return the status directly.
    EXPECT_EQ(imp.MassToRaw(masses, times), 1u);
    EXPECT_EQ(imp.RawToMass(times, back), 1u);
    for (size_t i = 0; i < masses.size(); ++i)
    {
        EXPECT_NEAR(times[i], imp.MassToRaw(masses[i]), 1e-9 * std::fabs(times[i]));
        EXPECT_NEAR(back[i], masses[i], 1e-9 * std::max(1.0, std::fabs(masses[i]))) << masses[i];
    }
    EXPECT_EQ(imp.GetStatus(), 1u);
}

// 1e-40 is not zero, yet its term is lost in rounding beside the square root for all masses used
// here. An inverse that divided by such a c2 would lose the mass, so this case has to behave like
// c2 = 0.
INSTANTIATE_TEST_SUITE_P(C2Cases, TOFRoundTrip,
                         ::testing::Values(RoundTripCase{"zero", 0.0}, RoundTripCase{"belowThreshold", 1e-40},
                                           RoundTripCase{"positive", 1e-3}, RoundTripCase{"negative", -1e-3}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Before any constants are set the status is 100. Scalar conversions then give 0.0, while vector
// conversions return 100 and leave the output as it was, here the single 7.0. A caller therefore
// must look at the status before using the output.
TEST(TOFCalibrator, FreshCalibratorRefusesMassConversions)
{
    CTOFCalibImp imp;
    EXPECT_EQ(imp.GetStatus(), 100u);
    EXPECT_FALSE(imp.IsValid());
    EXPECT_EQ(imp.GetIndexOffset(), 0);
    EXPECT_FALSE(imp.HPC_IsSet());
    EXPECT_FALSE(imp.HasRefCalibKey());
    EXPECT_EQ(imp.MassToRaw(1000.0), 0.0);
    EXPECT_EQ(imp.RawToMass(1000.0), 0.0);
    std::vector<double> out{7.0};
    EXPECT_EQ(imp.RawToMass({1.0, 2.0}, out), 100u);
    EXPECT_EQ(out, std::vector<double>{7.0});
    // The vector index conversions work even uncalibrated and with timebase 0.
    EXPECT_EQ(imp.IndexToRaw(std::vector<uint32_t>{0, 4}, out), 1u);
    EXPECT_EQ(out, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(imp.DIndexToRaw(std::vector<double>{1.5}, out), 1u);
}

// At mass 0 only c0 is left. For -250 the time lies as far below c0 as that of +250 lies above it,
// so the curve passes through c0 without a break and times below c0 can be inverted too.
TEST(TOFCalibrator, TimeModelAtZeroAndNegativeMass)
{
    CTOFCalibImp imp = CalibratedTOF(1e-3);
    const CTOFCalibrationConstants cc = TOFConstants(1e-3);
    EXPECT_DOUBLE_EQ(imp.MassToRaw(0.0), cc.c0);
    EXPECT_DOUBLE_EQ(imp.MassToRaw(-250.0), cc.c0 - (std::sqrt(1e12 / cc.c1 * 250.0) + cc.c2 * 250.0));
}

TEST(TOFCalibrator, TimeBeyondTheTurnOfANegativeC2HasNoMass)
{
    CTOFCalibImp imp = CalibratedTOF(-1e-3);
    const CTOFCalibrationConstants cc = TOFConstants(-1e-3);
    // With s = sqrt(m) the time is a parabola in s whose top lies (1e12 / c1) / (4 * |c2|) above
    // c0, about 2.27e8 here. A later time leaves the quadratic without a real root.
    const double tMax = cc.c0 + (1e12 / cc.c1) / (4.0 * 1e-3);
    // The failed point gives 0.0 and status 103, but the calibrator stays valid, so 103 speaks of
    // the last conversions and not of the constants.
    EXPECT_EQ(imp.RawToMass(tMax * 1.5), 0.0);
    EXPECT_EQ(imp.GetStatus(), 103u);
    EXPECT_TRUE(imp.IsValid());

    // A new calibrator, because the 103 left by the scalar call would otherwise hide whether the
    // vector call sets it.
    CTOFCalibImp vec = CalibratedTOF(-1e-3);
    std::vector<double> masses;
    // One point without a mass does not stop the others. The call returns 1 and puts 0.0 in that
    // place; only GetStatus tells that something went wrong.
    EXPECT_EQ(vec.RawToMass({30000.0, tMax * 1.5, 40000.0}, masses), 1u);
    ASSERT_EQ(masses.size(), 3u);
    EXPECT_GT(masses[0], 0.0);
    EXPECT_EQ(masses[1], 0.0);
    EXPECT_GT(masses[2], masses[0]);
    EXPECT_EQ(vec.GetStatus(), 103u);
}

// Dividing by c1 is part of the model, so 0 makes the constants impossible, status 109. The scalar
// conversion then gives 0.0 and changes the status to 103, while the vector forms return 100.
TEST(TOFCalibrator, ZeroC1IsImpossible)
{
    CTOFCalibImp imp = CalibratedTOF();
    imp.SetCoefficients(0.1, 0.0, 0.0, 2);
    EXPECT_EQ(imp.GetStatus(), 109u);
    EXPECT_EQ(imp.MassToRaw(100.0), 0.0);
    EXPECT_EQ(imp.GetStatus(), 103u);
    std::vector<double> out;
    EXPECT_EQ(imp.MassToRaw({1.0}, out), 100u);
    EXPECT_EQ(imp.RawToMass({1.0}, out), 100u);
}

// The index is trunc(x + 0.5), where x is the distance from delay in timebase units. So 2.5 gives
// 3 and -0.7 gives trunc(-0.2) = 0, but -1.7 gives trunc(-1.2) = -1 and not the nearest index, -2.
TEST(TOFCalibrator, IndexConversionsRoundHalfUpAndTruncateTowardZero)
{
    CTOFCalibImp imp = CalibratedTOF();
    const double delay = 1000.0, tb = 0.5;
    EXPECT_EQ(imp.RawToIndex(delay + 2.5 * tb), 3);
    EXPECT_EQ(imp.RawToIndex(delay - 0.7 * tb), 0);
    EXPECT_EQ(imp.RawToIndex(delay - 1.7 * tb), -1);
    EXPECT_DOUBLE_EQ(imp.RawToDIndex(delay + 2.25 * tb), 2.25);
    EXPECT_DOUBLE_EQ(imp.IndexToRaw(4), delay + 4 * tb);
    // A raw value far outside the 32-bit index range saturates.
    EXPECT_EQ(imp.RawToIndex(1e300), std::numeric_limits<int32_t>::max());
    // NaN has no place in the integer range and gives 0. Casting NaN or an out-of-range double to
    // an integer is undefined in C++, so both must be dealt with before the cast.
    EXPECT_EQ(imp.RawToIndex(std::nan("")), 0);
    std::vector<int32_t> idx;
    EXPECT_EQ(imp.RawToIndex(std::vector<double>{-1e300, 1e300}, idx), 1u);
    EXPECT_EQ(idx[0], std::numeric_limits<int32_t>::min());
    EXPECT_EQ(idx[1], std::numeric_limits<int32_t>::max());
}

// The two forms differ when the result is negative. At 2.0 intervals with offset 3 the vector form
// rounds first, 2 - 3 = -1, while the scalar form subtracts first and truncates -0.5 to 0. The way
// back adds the offset, so index 0 lies at 1000 + 3 * 0.5 = 1001.5.
TEST(TOFCalibrator, IndexOffsetIsSubtractedBeforeOrAfterRounding)
{
    CTOFCalibImp imp = CalibratedTOF();
    imp.SetIndexOffset(3);
    const double delay = 1000.0, tb = 0.5;
    std::vector<int32_t> idx;
    imp.RawToIndex(std::vector<double>{delay + 2.0 * tb, delay + 2.5 * tb}, idx);
    EXPECT_EQ(idx, (std::vector<int32_t>{-1, 0}));
    EXPECT_EQ(imp.RawToIndex(delay + 2.0 * tb), 0); // trunc(-1 + 0.5)
    EXPECT_EQ(imp.RawToIndex(delay + 2.5 * tb), 0);
    EXPECT_DOUBLE_EQ(imp.IndexToRaw(0), delay + 3 * tb);
    std::vector<double> raw;
    imp.IndexToRaw(std::vector<uint32_t>{0}, raw);
    EXPECT_DOUBLE_EQ(raw[0], delay + 3 * tb);
}

// Two reasons to refuse are tested one after the other. Without constants the status is 100; with
// constants but a timebase of 0, which would be a division by zero, it is 109 until a conversion
// fails and makes it 103. The scalar form gives 0 and the vector form returns the status.
TEST(TOFCalibrator, IndexConversionsRefuseWhileStatusIs100OrTimebaseZero)
{
    CTOFCalibImp imp;
    EXPECT_EQ(imp.RawToDIndex(5.0), 0.0);
    EXPECT_EQ(imp.GetStatus(), 100u);
    std::vector<double> out{4.0};
    EXPECT_EQ(imp.RawToDIndex(std::vector<double>{5.0}, out), 100u);
    EXPECT_EQ(out, std::vector<double>{4.0});

    CTOFCalibrationConstants cc = TOFConstants();
    cc.m_timebase = 0.0;
    imp.SetCalibConstants(cc);
    EXPECT_EQ(imp.GetStatus(), 109u);
    EXPECT_EQ(imp.RawToIndex(5.0), 0);
    EXPECT_EQ(imp.GetStatus(), 103u);
    std::vector<int32_t> idx;
    EXPECT_EQ(imp.RawToIndex(std::vector<double>{5.0}, idx), 103u);
}

// The delay moves only by whole intervals, so the data points keep their spacing on the same grid.
// A start of 1001.2 is 2.4 intervals away, and the delay moves by 2 to 1001.0. The shift goes into
// the delay alone; the index offset stays 0.
TEST(TOFCalibrator, AlignDataWindowMovesDelayByWholeIntervals)
{
    struct Case
    {
        double start;
        double delayAfter;
        int32_t result;
    };
    // delay 1000, timebase 0.5.
    const Case cases[] = {
        {1002.0, 1002.0, 4},
        {1000.0, 1000.0, 0},
        {998.75, 998.5, -2}, // -2.5 intervals: delay ends three intervals lower
        {1001.2, 1001.0, 2},
    };
    for (const Case& c : cases)
    {
        CTOFCalibImp imp = CalibratedTOF();
        EXPECT_EQ(imp.AlignDataWindow(c.start, 0.0), c.result) << c.start;
        CTOFCalibrationConstants cc;
        imp.GetCalibConstants(cc);
        EXPECT_DOUBLE_EQ(cc.delay, c.delayAfter) << c.start;
        EXPECT_EQ(imp.GetIndexOffset(), 0);
    }
}

// The number of intervals is a distance divided by the timebase, so 0, infinity and NaN cannot be
// used. The start of 1e9 is far from the delay of 1000, so any move would show in the check of the
// delay.
TEST(TOFCalibrator, AlignDataWindowWithUnusableTimebaseChangesNothing)
{
    for (double tb : {0.0, std::numeric_limits<double>::infinity(), std::nan("")})
    {
        CTOFCalibImp imp = CalibratedTOF();
        CTOFCalibrationConstants cc = TOFConstants();
        cc.m_timebase = tb;
        imp.SetCalibConstants(cc);
        EXPECT_EQ(imp.AlignDataWindow(1e9, 0.0), 0);
        EXPECT_EQ(imp.GetStatus(), 103u);
        CTOFCalibrationConstants after;
        imp.GetCalibConstants(after);
        EXPECT_EQ(after.delay, 1000.0);
    }
    // A start far away saturates the interval count instead of overflowing.
    CTOFCalibImp far = CalibratedTOF();
    EXPECT_EQ(far.AlignDataWindow(1e300, 0.0), std::numeric_limits<int32_t>::max());
}

TEST(TOFCalibrator, ConstantsHandling)
{
    CTOFCalibImp imp = CalibratedTOF();
    // The saved set now holds c1 = 1.1e6, which the switch and restore steps below tell apart from
    // the new 2e6.
    imp.SaveCalibConstants();
    // Order 3 is refused with status 104, and none of the values of the call may be taken over,
    // not even the usable c0.
    imp.SetCoefficients(0.2, 2e6, 0.0, 3);
    EXPECT_EQ(imp.GetStatus(), 104u);
    double c0, c1, c2;
    uint32_t order;
    imp.GetCoefficients(c0, c1, c2, order);
    EXPECT_EQ(c0, 0.1);
    EXPECT_EQ(order, 2u);

    // Clears the 104 of the refused call before the next one, which is accepted because its order
    // is 1.
    imp.SetStatus(1);
    imp.SetCoefficients(0.2, 2e6, 0.0, 1);
    imp.GetCoefficients(c0, c1, c2, order);
    EXPECT_EQ(c1, 2e6);
    EXPECT_EQ(order, 1u);
    // Switching exchanges the current and the saved set, so 1.1e6 comes back and 2e6 becomes the
    // saved value. Restoring then copies the saved set into the current one.
    imp.SwitchCalibConstants();
    imp.GetCoefficients(c0, c1, c2, order);
    EXPECT_EQ(c1, 1.1e6);
    CTOFCalibrationConstants saved;
    imp.GetSavedCalibConstants(saved);
    EXPECT_EQ(saved.c1, 2e6);
    imp.RestoreCalibConstants();
    imp.GetCoefficients(c0, c1, c2, order);
    EXPECT_EQ(c1, 2e6);

    // Constants of another calibration type must not be read or set through this calibrator. The
    // two getters turn the failed cast into a CBaseException with a text of their own, whereas the
    // setter lets std::bad_cast through, so callers have to handle both.
    CTOF2CalibrationConstants wrong;
    try
    {
        imp.GetCalibConstants(wrong);
        ADD_FAILURE();
    }
    catch (const EXCEPTION::CBaseException& e)
    {
        EXPECT_EQ(e.GetTitle(), "BaseException");
        EXPECT_EQ(e.GetText(), "GetCalibConstants, cast of cc failed");
        EXPECT_EQ(e.GetCategory(), 0u);
    }
    try
    {
        imp.GetSavedCalibConstants(wrong);
        ADD_FAILURE();
    }
    catch (const EXCEPTION::CBaseException& e)
    {
        EXPECT_EQ(e.GetText(), "GetSavedCalibConstants, cast of cc failed");
    }
    EXPECT_THROW(imp.SetCalibConstants(wrong), std::bad_cast);
}

// Goes through the four getters by member pointer, which works only while they share one
// signature. Without a key each of them has to throw; ADD_FAILURE is reached only if one returns
// instead.
TEST(TOFCalibrator, ReferenceKeyPartsNeedAKey)
{
    CTOFCalibImp imp = CalibratedTOF();
    for (auto get : {&CTOFCalibImp::GetRefCalibKeyPart1, &CTOFCalibImp::GetRefCalibKeyPart2,
                     &CTOFCalibImp::GetRefCalibKeyPart3, &CTOFCalibImp::GetRefCalibKeyPart4})
    {
        try
        {
            (imp.*get)();
            ADD_FAILURE();
        }
        catch (const CQORBaseException& e)
        {
            EXPECT_EQ(e.GetCode(), 1107u);
        }
    }
}

// The correction is added to the mass before the time is formed. At 1000 it is 0.01 + 1e-5 * 1000
// = 0.02, so the time has to be that of 1000.02 without correction. The masses 50 and 4000 lie
// outside the 100 to 3000 given to the record, and the way back must undo the correction there as
// well.
TEST(TOFCalibrator, HPCCorrectionEntersEveryMassConversion)
{
    CTOFCalibImp imp = CalibratedTOF(1e-3);
    const CTOFCalibImp plain = CalibratedTOF(1e-3);
    imp.SetHPCData(CHPCData({0.01, 1e-5}, 0.0, 0.0, 100.0, 3000.0, true));
    ASSERT_TRUE(imp.HPC_IsSet());
    CTOFCalibImp reference = plain;
    EXPECT_DOUBLE_EQ(imp.MassToRaw(1000.0), reference.MassToRaw(1000.0 + 0.01 + 1e-5 * 1000.0));
    for (double m : {150.0, 1000.0, 2999.0, 50.0, 4000.0})
    {
        EXPECT_NEAR(imp.RawToMass(imp.MassToRaw(m)), m, 1e-8) << m;
    }
}

TEST(TOFCalibrator, HPCCorrectionThatLowersMassesIsInverted)
{
    // The correction lowers every mass by 5; its inverse must search far
    // enough to find the mass again.
    CTOFCalibImp imp = CalibratedTOF();
    imp.SetHPCData(CHPCData({-5.0}, 0.0, 0.0, 100.0, 3000.0, true));
    EXPECT_NEAR(imp.HPCMassToRawMass(1000.0), 995.0, 1e-9);
    EXPECT_NEAR(imp.HPCRawMassToMass(995.0), 1000.0, 1e-8);
    EXPECT_NEAR(imp.RawToMass(imp.MassToRaw(1000.0)), 1000.0, 1e-8);
    double lower = 0.0, upper = 0.0;
    // The search range reaches twice the size of the correction to each side, 2 * 5 = 10. The
    // wanted mass, 1000, lies 5 above the start at 995 and is therefore well inside.
    imp.GetHPCInverseBracket(995.0, lower, upper);
    EXPECT_DOUBLE_EQ(upper - 995.0, 10.0);
}

// Delay and timebase describe how the target's own data were recorded, so they must survive, while
// the mass constants, the option and the HPC record come from the source. All values of the source
// differ from those of the target, which makes a wrongly copied or wrongly kept one visible.
TEST(TOFCalibrator, CopyCalibrationKeepsTheOwnDataWindow)
{
    CTOFCalibrationConstants other = TOFConstants(2e-4, 1);
    other.delay = 5000.0;
    other.m_timebase = 0.25;
    other.c1 = 1.2e6;
    CCalibrator source(other);
    source.SetHPCData(CHPCData({0.5}, 0, 0, 10, 20, true));
    CCalibrator target = CalibratedFacade();
    EXPECT_EQ(target.AdaptToReference(source, 0), 1);
    CTOFCalibrationConstants result;
    target.GetCalibConstants(result);
    EXPECT_EQ(result.delay, 1000.0);
    EXPECT_EQ(result.m_timebase, 0.5);
    EXPECT_EQ(result.c1, 1.2e6);
    EXPECT_EQ(result.c2, 2e-4);
    EXPECT_EQ(result.option, 1);
    EXPECT_EQ(*target.GetHPCDataRef(), *source.GetHPCDataRef());
}

// Each function has its own answer when no mass can be computed: the error vector is emptied, the
// standard deviation is -1.0 and the RMS error 0.0. An RMS error of 0.0 therefore does not prove a
// perfect calibration.
TEST(CalibratorBase, ErrorsOfAnInvalidCalibratorAreEmpty)
{
    CTOFCalibImp imp;
    std::vector<double> errors{1.0};
    imp.CalcErrorInPPM(std::vector<double>{30000.0, 31000.0}, std::vector<double>{1000.0, 1100.0}, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(imp.GetStandardDeviationPpm({1.0, 2.0}, {1.0, 2.0}, 1), -1.0);
    EXPECT_EQ(imp.GetRmsErrorPpm({1.0, 2.0}, {1.0, 2.0}), 0.0);
}

// A record can be set without being in use: HPC_IsSet is true, yet both steps return the mass
// unchanged. Once use is switched on, the correction at 500 is 0.3 + 0.005 = 0.305, and twice that
// stays below the minimum half-width of 1.
TEST(CalibratorBase, HPCStepsAreTheIdentityWhileTheRecordIsNotInUse)
{
    CTOFCalibImp imp = CalibratedTOF();
    imp.SetHPCData(CHPCData({0.3, 1e-5}, 0.0, 0.0, 100.0, 3000.0, false));
    ASSERT_TRUE(imp.HPC_IsSet());
    EXPECT_EQ(imp.HPCMassToRawMass(500.0), 500.0);
    EXPECT_EQ(imp.HPCRawMassToMass(500.0), 500.0);
    double lower = 0.0, upper = 0.0;
    imp.SetHPCUse(true);
    imp.GetHPCInverseBracket(500.0, lower, upper);
    EXPECT_DOUBLE_EQ(upper - 500.0, 1.0); // offsets below 0.5 keep the minimum half-width
    EXPECT_DOUBLE_EQ(500.0 - lower, 1.0);
}

// Indices are first turned into times with the calibrator's own delay and timebase, then fitted as
// usual. That works here because only the mass constants are replaced by wrong ones, while the
// data window stays equal to that of the calibrator that made the references.
TEST(CalibratorBase, IndexFormsOfCalibrateConvertWithTheOwnCalibration)
{
    const std::vector<double> masses{200.0, 700.0, 1500.0};
    CCalibrator truth = CalibratedFacade();
    std::vector<double> dindices;
    truth.MassToDIndex(masses, dindices);

    CCalibrator byDIndex = CalibratedFacade();
    byDIndex.SetMainCalibConstants(0.0, 1e6, 0.0);
    EXPECT_TRUE(byDIndex.CalibrateDIndex(dindices, masses));
    for (size_t i = 0; i < masses.size(); ++i)
    {
        EXPECT_NEAR(byDIndex.DIndexToMass(dindices[i]), masses[i], 1e-6);
    }

    const std::vector<uint32_t> indices{1000, 20000, 50000};
    std::vector<double> times, atIndices;
    truth.IndexToRaw(indices, times);
    truth.RawToMass(times, atIndices);
    CCalibrator byIndex = CalibratedFacade();
    byIndex.SetMainCalibConstants(0.0, 1e6, 0.0);
    EXPECT_TRUE(byIndex.Calibrate(indices, atIndices));
    EXPECT_NEAR(byIndex.IndexToMass(20000u), atIndices[1], 1e-6);
}

namespace
{

// Each case switches on one feature of the conversion, or two that act together. fresh takes a
// calibrator without constants, and c2 then has no effect.
struct FusedCase
{
    const char* name;
    double c2;
    bool hpc;
    int32_t indexOffset;
    double shift;
    bool zeroC1;
    bool fresh;
};

// The three steps the fused conversion stands for, on a copy of imp.
uint32_t StepByStep(CTOFCalibImp imp, const std::vector<uint32_t>& indices, double shift,
                    std::vector<double>& masses, uint32_t& finalStatus)
{
    // The masses vector holds the shifted indices until RawToMass overwrites it. An uncalibrated
    // calibrator still converts indices to times but refuses the masses, so the shifted indices
    // remain as the result, and the fused conversion has to leave the same values.
    masses.assign(indices.begin(), indices.end());
    for (double& m : masses)
    {
        m += shift;
    }
    std::vector<double> raws;
    // imp was passed by value, so the statuses set here do not reach the caller's calibrator,
    // which still has to run the fused conversion from its first state.
    uint32_t status = imp.DIndexToRaw(masses, raws);
    if (status == 1)
    {
        status = imp.RawToMass(raws, masses);
    }
    finalStatus = imp.GetStatus();
    return status;
}

class TOFFusedIndicesToMasses : public ::testing::TestWithParam<FusedCase>
{
};

} // namespace

// The one-pass conversion of shifted indices gives every mass and status
// bit for bit as the shift, DIndexToRaw and RawToMass one after the other:
// with and without the quadratic term and the HPC correction, with an
// index offset, with raws below c0, and refused when uncalibrated.
TEST_P(TOFFusedIndicesToMasses, EqualsTheStepsBitForBit)
{
    const FusedCase& c = GetParam();
    CTOFCalibImp imp = c.fresh ? CTOFCalibImp() : CalibratedTOF(c.c2);
    if (c.hpc)
    {
        imp.SetHPCData(CHPCData({0.01, 1e-5}, 0.0, 0.0, 100.0, 3000.0, true));
    }
    if (c.zeroC1)
    {
        imp.SetCoefficients(0.1, 0.0, 0.0, 2);
    }
    imp.SetIndexOffset(c.indexOffset);
    const std::vector<uint32_t> indices{0, 1, 2, 7, 1000, 2001, 65535, 100000};
    std::vector<double> expected;
    uint32_t expectedFinal = 0;
    const uint32_t expectedStatus = StepByStep(imp, indices, c.shift, expected, expectedFinal);
    // Starts with a wrong length and a wrong value, so an output that was not written is noticed.
    std::vector<double> fused{42.0};
    EXPECT_EQ(imp.ShiftedIndicesToMasses(indices.data(), indices.size(), c.shift, fused), expectedStatus);
    // The returned status and the one kept in the calibrator can differ, as when single points
    // have no mass, so both are compared.
    EXPECT_EQ(imp.GetStatus(), expectedFinal);
    ASSERT_EQ(fused.size(), expected.size());
    for (size_t i = 0; i < fused.size(); ++i)
    {
        // Compares bytes because == would accept 0.0 for -0.0 and would reject two equal NaN
        // values.
        EXPECT_EQ(std::memcmp(&fused[i], &expected[i], sizeof(double)), 0)
            << indices[i] << ": " << fused[i] << " vs " << expected[i];
    }
    if (expectedStatus == 1)
    {
        // A vector that held more values before holds exactly the masses
        // after.
        std::vector<double> reused(indices.size() + 5, 42.0);
        imp.ShiftedIndicesToMasses(indices.data(), indices.size(), c.shift, reused);
        ASSERT_EQ(reused.size(), expected.size());
        EXPECT_EQ(std::memcmp(reused.data(), expected.data(), expected.size() * sizeof(double)), 0);
    }
}

// With a shift of -2500, index 0 lies at 1000 - 2500 * 0.5 = -250, below c0, and so gives a
// negative mass; the indices from 1000 on are above c0 again. Both sides of the curve thus occur
// in one call.
INSTANTIATE_TEST_SUITE_P(
    Cases, TOFFusedIndicesToMasses,
    ::testing::Values(FusedCase{"plain", 0.0, false, 0, 0.0, false, false},
                      FusedCase{"belowThreshold", 1e-40, false, 0, 0.0, false, false},
                      FusedCase{"quadratic", 1e-3, false, 0, 0.0, false, false},
                      FusedCase{"hpc", 0.0, true, 0, 0.0, false, false},
                      FusedCase{"indexOffsetAndShift", 0.0, false, 3, 0.25, false, false},
                      FusedCase{"rawsBelowC0", 0.0, false, 0, -2500.0, false, false},
                      FusedCase{"zeroC1", 0.0, false, 0, 0.0, true, false},
                      FusedCase{"uncalibrated", 0.0, false, 0, 0.0, false, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A series of conversions with one calibration and one point count takes
// the masses of the one before; each conversion that differs from it in
// any of its inputs (an index, the count, the shift, the index offset, a
// constant, the HPC correction applied after) still gives exactly the
// masses of the steps.
TEST(TOFCalibrator, RepeatedConversionsGiveTheMassesOfTheSteps)
{
    using Change = std::function<void(CTOFCalibImp&, std::vector<uint32_t>&, double&)>;
    struct Step
    {
        const char* name;
        Change change;
    };
    // The calibration's constants with one of them edited.
    const auto Constants = [](void (*edit)(CTOFCalibrationConstants&)) -> Change
    {
        return [edit](CTOFCalibImp& imp, std::vector<uint32_t>&, double&)
        {
            CTOFCalibrationConstants cc = TOFConstants();
            edit(cc);
            imp.SetCalibConstants(cc);
        };
    };
    const std::vector<Step> steps{
        {"same again", [](CTOFCalibImp&, std::vector<uint32_t>&, double&) {}},
        {"one index", [](CTOFCalibImp&, std::vector<uint32_t>& indices, double&) { indices[3] = 8; }},
        {"one more index", [](CTOFCalibImp&, std::vector<uint32_t>& indices, double&) { indices.push_back(9); }},
        {"shift", [](CTOFCalibImp&, std::vector<uint32_t>&, double& shift) { shift = 0.5; }},
        {"index offset", [](CTOFCalibImp& imp, std::vector<uint32_t>&, double&) { imp.SetIndexOffset(2); }},
        {"timebase", Constants([](CTOFCalibrationConstants& cc) { cc.m_timebase = 0.25; })},
        {"delay", Constants([](CTOFCalibrationConstants& cc) { cc.delay = 999.0; })},
        {"c0", Constants([](CTOFCalibrationConstants& cc) { cc.c0 = 0.2; })},
        {"c1", Constants([](CTOFCalibrationConstants& cc) { cc.c1 = 1.2e6; })},
        {"hpc", [](CTOFCalibImp& imp, std::vector<uint32_t>&, double&)
         { imp.SetHPCData(CHPCData({0.01, 1e-5}, 0.0, 0.0, 100.0, 3000.0, true)); }},
    };
    for (const Step& step : steps)
    {
        CTOFCalibImp imp = CalibratedTOF();
        std::vector<uint32_t> indices{0, 1, 2, 7, 1000, 2001};
        double shift = 0.0;
        std::vector<double> masses;
        // Twice, so that the second conversion is the one kept.
        imp.ShiftedIndicesToMasses(indices.data(), indices.size(), shift, masses);
        imp.ShiftedIndicesToMasses(indices.data(), indices.size(), shift, masses);
        step.change(imp, indices, shift);
        // The expected masses are made after the change, from a copy of the changed calibrator,
        // and by the separate steps, which do not go through the one-pass conversion.
        std::vector<double> expected;
        uint32_t finalStatus = 0;
        ASSERT_EQ(StepByStep(imp, indices, shift, expected, finalStatus), 1u) << step.name;
        // The first round follows the change and must not reuse the old masses; the second repeats
        // the same input and must give the same bits again.
        for (int round = 0; round < 2; ++round)
        {
            std::vector<double> got{42.0};
            EXPECT_EQ(imp.ShiftedIndicesToMasses(indices.data(), indices.size(), shift, got), 1u) << step.name;
            ASSERT_EQ(got.size(), expected.size()) << step.name;
            EXPECT_EQ(std::memcmp(got.data(), expected.data(), expected.size() * sizeof(double)), 0)
                << step.name << ", round " << round;
        }
    }
}

// The facade's form equals its DIndexToMass of the shifted indices, also
// while it refuses.
TEST(TOFCalibrator, FacadeShiftedIndicesToMassesEqualsDIndexToMass)
{
    for (const bool calibrated : {true, false})
    {
        CCalibrator facade = calibrated ? CalibratedFacade() : CCalibrator(2u);
        // Copied before either conversion, so both start from the same status.
        CCalibrator reference = facade;
        const std::vector<uint32_t> indices{0, 5, 99999};
        std::vector<double> shifted(indices.begin(), indices.end());
        for (double& v : shifted)
        {
            v += 1.5;
        }
        std::vector<double> expected;
        const uint32_t expectedStatus = reference.DIndexToMass(shifted, expected);
        std::vector<double> masses;
        EXPECT_EQ(facade.ShiftedIndicesToMasses(indices, 1.5, masses), expectedStatus) << calibrated;
        EXPECT_EQ(masses, expected) << calibrated;
    }
}

namespace
{

// timebase and indexOffset move the times of the indices, which decides on which part of the mass
// curve the points fall. The other fields are unused when calibrated is false.
struct LeadingCase
{
    const char* name;
    double c2;
    double timebase;
    int32_t indexOffset;
    bool hpc;
    bool calibrated;
};

class TOFLeadingIndicesToMasses : public ::testing::TestWithParam<LeadingCase>
{
};

// The case's facade: an uncalibrated one, or its TOF constants with the
// case's timebase, index offset and HPC correction.
CCalibrator LeadingFacade(const LeadingCase& c)
{
    CCalibrator facade(2u);
    if (c.calibrated)
    {
        CTOFCalibrationConstants cc = TOFConstants(c.c2);
        cc.m_timebase = c.timebase;
        facade = CCalibrator(cc);
        // The index offset is set on the implementation inside the facade. The cast to a reference
        // throws std::bad_cast if the facade holds another type, so a wrong setup ends the test at
        // once.
        auto& imp = dynamic_cast<CTOFCalibImp&>(*CCalibratorTestAccess::Imp(facade));
        imp.SetIndexOffset(c.indexOffset);
        if (c.hpc)
        {
            imp.SetHPCData(CHPCData({0.01, 1e-5}, 0.0, 0.0, 100.0, 3000.0, true));
        }
    }
    return facade;
}

} // namespace

// The masses of the indices 0 .. n - 1 in one call are those of the
// facade's DIndexToMass point by point, bit for bit, and leave the same
// statuses: both branches of the quadratic, times below c0 (a negative
// index offset), the HPC correction after the formula (an index offset
// that puts the masses into its range), points without a
// real root among points with one (0.0 and status 103 from the first of
// them on), a timebase of 0 and an uncalibrated facade.
TEST_P(TOFLeadingIndicesToMasses, EqualsDIndexToMassPointByPoint)
{
    const LeadingCase& c = GetParam();
    CCalibrator facade = LeadingFacade(c);
    CCalibrator reference = facade;
    constexpr size_t kCount = 4000;
    std::vector<double> expected(kCount);
    for (size_t i = 0; i < kCount; ++i)
    {
        // One scalar call per index gives the values to match and also leaves the status that the
        // whole run has to end with.
        expected[i] = reference.DIndexToMass(static_cast<double>(i));
    }
    // Three elements too many, so the call has to shrink the vector as well as fill it.
    std::vector<double> masses(kCount + 3, 42.0);
    facade.LeadingIndicesToMasses(kCount, masses);
    ASSERT_EQ(masses.size(), kCount);
    for (size_t i = 0; i < kCount; ++i)
    {
        ASSERT_EQ(std::memcmp(&masses[i], &expected[i], sizeof(double)), 0)
            << i << ": " << masses[i] << " vs " << expected[i];
    }
    EXPECT_EQ(facade.GetCalibrationError(), reference.GetCalibrationError());
    // For the uncalibrated case only the facade's own error is compared.
    if (c.calibrated)
    {
        EXPECT_EQ(CCalibratorTestAccess::Imp(facade)->GetStatus(), CCalibratorTestAccess::Imp(reference)->GetStatus());
    }
}

// A spectrum long enough to be converted in blocks on the caller's threads
// gives the masses and statuses of the point-by-point conversion, bit for
// bit, on one thread and on several (the refusing points in one block among
// blocks without them, too).
TEST_P(TOFLeadingIndicesToMasses, LongSpectraGiveThePointByPointMassesOnAnyThreadCount)
{
    const LeadingCase& c = GetParam();
    // Index 599999 lies at a time of about 301000, so this run also covers a far wider range of
    // masses than the 4000 points above.
    constexpr size_t kCount = 600000;
    CCalibrator reference = LeadingFacade(c);
    std::vector<double> expected(kCount);
    for (size_t i = 0; i < kCount; ++i)
    {
        expected[i] = reference.DIndexToMass(static_cast<double>(i));
    }
    for (const int threads : {1, 3, 8})
    {
        // A new facade for each thread count, so that neither a status nor masses from the run
        // before can make a later one pass.
        CCalibrator facade = LeadingFacade(c);
        std::vector<double> masses;
        KORU::TEST::OnThreads(threads, [&] { facade.LeadingIndicesToMasses(kCount, masses); });
        ASSERT_EQ(masses.size(), kCount);
        ASSERT_EQ(std::memcmp(masses.data(), expected.data(), kCount * sizeof(double)), 0) << threads;
        EXPECT_EQ(facade.GetCalibrationError(), reference.GetCalibrationError()) << threads;
        if (c.calibrated)
        {
            EXPECT_EQ(CCalibratorTestAccess::Imp(facade)->GetStatus(),
                      CCalibratorTestAccess::Imp(reference)->GetStatus())
                << threads;
        }
    }
}

// An offset of -3000 puts index 0 at time -500, and the times pass c0 at about index 1000, so both
// sides of the curve are met. An offset of 20000 starts at time 11000, a mass of about 133, inside
// the HPC range that begins at 100. With c2 = -200 the curve turns at a time of about 1136.5, so
// the indices from 273 on have no mass.
INSTANTIATE_TEST_SUITE_P(
    Cases, TOFLeadingIndicesToMasses,
    ::testing::Values(LeadingCase{"linear", 0.0, 0.5, 0, false, true},
                      LeadingCase{"quadratic", 1e-3, 0.5, 0, false, true},
                      LeadingCase{"quadraticBelowC0", 1e-3, 0.5, -3000, false, true},
                      LeadingCase{"linearBelowC0", 0.0, 0.5, -3000, false, true},
                      LeadingCase{"hpc", 0.0, 0.5, 20000, true, true},
                      LeadingCase{"quadraticHpc", 1e-3, 0.5, 20000, true, true},
                      LeadingCase{"someWithoutRoot", -200.0, 0.5, 0, false, true},
                      LeadingCase{"zeroTimebase", 0.0, 0.0, 0, false, true},
                      LeadingCase{"uncalibrated", 0.0, 0.5, 0, false, false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });
