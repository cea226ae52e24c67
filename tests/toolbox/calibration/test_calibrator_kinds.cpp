// The ion-trap, ICR, linear and TOF2 calibrators behind the facade: creation
// by mode, binary state round trips and the copy of a calibration.
#include "CalibratorTestSupport.h"

#include "toolbox/calibration/HalberdCalibImp.h"
#include "toolbox/calibration/ICRCalibImp.h"
#include "toolbox/calibration/LinearCalibImp.h"
#include "toolbox/calibration/TOF2CalibImp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace KORU::QOR;

namespace
{

// The start point and the sampling rate describe the trap's own axis. They differ from those of
// the source in CopyKeepsTheOwnAxis, which relies on the values set here.
CHalberdCalibrationConstants Halberd()
{
    CHalberdCalibrationConstants cc;
    cc.c0 = 12.0;
    cc.c1 = 3.0;
    cc.c2 = 0.02;
    cc.startPoint = 10.25;
    cc.samplingRate = 2.0;
    cc.option = 2;
    return cc;
}

CICRCalibrationConstants Icr()
{
    CICRCalibrationConstants cc;
    cc.option = 5;
    cc.A = -2e7;
    cc.B = 10.0;
    cc.C = 1e8;
    cc.rootFlag = true;
    cc.pointCount = 1024;
    cc.lowFrequency = 1000.0;
    cc.bandwidth = 1e6;
    return cc;
}

CLinearCalibrationConstants Linear()
{
    CLinearCalibrationConstants cc(20.0, 0.5);
    cc.option = 3;
    return cc;
}

// The tests on copying and on the mean time options depend on c0 = 12, c1 = 1e5 and a delay of
// 2000, so a change here moves their expected values.
CTOF2CalibrationConstants Tof2()
{
    CTOF2CalibrationConstants cc;
    cc.delay = 2000.0;
    cc.m_timebase = 0.5;
    cc.c0 = 12.0;
    cc.c1 = 1e5;
    cc.c2 = 0.8;
    cc.c3 = 1e-4;
    cc.dm = 0.6;
    cc.option = 3;
    return cc;
}

// One calibrator kind with what its tests expect. constants is a factory because a unique_ptr
// cannot be copied, while gtest copies the cases; raw is a value that the kind can convert both
// ways.
struct KindCase
{
    const char* name;
    uint32_t mode;
    uint16_t typeCode;
    std::function<std::unique_ptr<CCalibrationConstants>()> constants;
    double raw;
};

// Mode and type code are separate numbers: the mode selects the calibrator, the type code opens
// its binary state. Only TOF2 shares the 9 with the type code checked in the facade tests.
const KindCase kKinds[] = {
    {"ion trap", 2, 0x1001, [] { return Halberd().Clone(); }, 40.0},
    {"ICR", 3, 0x101, [] { return Icr().Clone(); }, 2e5},
    {"linear", 4, 0x1002, [] { return Linear().Clone(); }, 300.0},
    {"TOF2", 12, 9, [] { return Tof2().Clone(); }, 9000.0},
};

class CalibratorKind : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(CalibratorKind, FacadeOfTheModeHoldsTheCalibrator)
{
    const KindCase& k = GetParam();
    CCalibrator byMode(k.mode);
    EXPECT_NE(CCalibratorTestAccess::Imp(byMode), nullptr);
    EXPECT_EQ(byMode.GetCalibrationError(), 100u);

    // The constants object lives only until the end of this statement, so the facade must not
    // depend on it afterwards.
    CCalibrator f(*k.constants());
    EXPECT_EQ(f.GetCalibrationMode(), k.mode);
    EXPECT_EQ(f.GetCalibrationError(), 1u);
    EXPECT_EQ(CCalibratorTestAccess::Imp(f)->GetCalibrationType(), k.typeCode);
    // Starting from a raw value avoids having to know a mass that is valid for each kind; the
    // return is held to a relative 1e-9.
    const double m = f.RawToMass(k.raw);
    EXPECT_NEAR(f.MassToRaw(m), k.raw, k.raw * 1e-9);
}

TEST_P(CalibratorKind, BinaryStateRoundTrips)
{
    const KindCase& k = GetParam();
    CCalibrator f(*k.constants());
    f.SetIndexOffset(0);
    std::vector<uint8_t> bytes;
    f.Serialize(bytes);
    // The code is stored with its low byte first, so 0x1001 appears as 0x01 followed by 0x10.
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), k.typeCode);
    const std::unique_ptr<CCalibrator> back = CCalibrator::CreateFromBinaryState(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(*back == f);
    // Checked in addition to equality, since a restored facade must also convert, and not only
    // compare as equal.
    EXPECT_DOUBLE_EQ(back->RawToMass(k.raw), f.RawToMass(k.raw));

    // The split form of the quick information gives the same calibrator.
    uint16_t type = 0, hpc = 0;
    std::vector<uint8_t> body;
    f.SerializeToSplitState(type, hpc, body);
    EXPECT_TRUE(*CCalibrator::CreateFromSplitState(type, hpc, body) == f);
}

// A failed copy must leave the target as it was, status included, because the comparison with the
// earlier copy covers the status too.
TEST_P(CalibratorKind, CopyOfACalibrationFromAnUncalibratedSourceChangesNothing)
{
    const KindCase& k = GetParam();
    CCalibrator target(*k.constants());
    CCalibrator empty(k.mode);
    const CCalibrator before = target;
    EXPECT_EQ(CCalibratorTestAccess::Imp(target)->CopyCalibration(target, empty, 0), 100u);
    EXPECT_TRUE(target == before);
    // Picks a mode that differs from the target's: 2 for the linear kind and 4 for the others.
    // This source is uncalibrated as well, yet the answer is 111, so the kind is checked before
    // the calibration.
    CCalibrator other(k.mode == 4 ? 2u : 4u);
    EXPECT_EQ(target.AdaptToReference(other, 0), 111);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CalibratorKind, ::testing::ValuesIn(kKinds),
                         [](const auto& caseInfo)
                         {
                             // Test names may hold only letters, digits and underscores, so "ion
                             // trap" becomes "ion_trap". The cast is needed because isalnum is
                             // undefined for negative char values.
                             std::string n = caseInfo.param.name;
                             for (char& ch : n)
                             {
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return n;
                         });

// Copying a calibration takes over the fitted coefficients but not the values that tie indices to
// the target's own measurement. Each source differs in both groups, so taking too much or too
// little is noticed.
TEST(CalibratorKinds, CopyKeepsTheOwnAxis)
{
    CICRCalibrationConstants source = Icr();
    source.C = 1.1e8;
    source.pointCount = 4096;
    source.bandwidth = 5e5;
    CCalibrator icr(Icr());
    ASSERT_EQ(icr.AdaptToReference(CCalibrator(source), 0), 1);
    const auto* icrConstants = dynamic_cast<const CICRCalibrationConstants*>(icr.GetCalibConstantsRef());
    ASSERT_NE(icrConstants, nullptr);
    EXPECT_EQ(icrConstants->C, 1.1e8);
    EXPECT_EQ(icrConstants->pointCount, 1024);
    EXPECT_EQ(icrConstants->bandwidth, 1e6);

    CHalberdCalibrationConstants trapSource = Halberd();
    trapSource.c1 = 4.0;
    // Both axis values differ from the target's 10.25 and 2.0, while only c1 = 4.0 is expected to
    // arrive.
    trapSource.startPoint = 0.0;
    trapSource.samplingRate = 7.0;
    CCalibrator trap(Halberd());
    ASSERT_EQ(trap.AdaptToReference(CCalibrator(trapSource), 0), 1);
    const auto* trapConstants =
        dynamic_cast<const CHalberdCalibrationConstants*>(trap.GetCalibConstantsRef());
    EXPECT_EQ(trapConstants->c1, 4.0);
    EXPECT_EQ(trapConstants->startPoint, 10.25);
    EXPECT_EQ(trapConstants->samplingRate, 2.0);

    CTOF2CalibrationConstants tofSource = Tof2();
    tofSource.delay = 5.0;
    tofSource.c0 = 15.0;
    CCalibrator tof2(Tof2());
    ASSERT_EQ(tof2.AdaptToReference(CCalibrator(tofSource), 0), 1);
    const auto* tofConstants = dynamic_cast<const CTOF2CalibrationConstants*>(tof2.GetCalibConstantsRef());
    EXPECT_EQ(tofConstants->c0, 15.0);
    EXPECT_EQ(tofConstants->delay, 2000.0);

    // The linear constants checked here have no axis part, so both values of the source replace
    // the target's 20 and 0.5.
    CLinearCalibrationConstants linearSource(1.0, 2.0);
    CCalibrator linear(Linear());
    ASSERT_EQ(linear.AdaptToReference(CCalibrator(linearSource), 0), 1);
    double a = 0, b = 0;
    linear.SerializeToLinearConstants(a, b);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 2.0);
}

TEST(CalibratorKinds, Tof2ReferenceKeyStateRoundTrips)
{
    CCalibrator f(Tof2());
    std::vector<uint8_t> bytes;
    f.SerializeRefCalib(bytes, 1, 2, 3, 4);
    // With a reference key the state opens with type code 11 instead of the 9 of the plain form.
    EXPECT_EQ(bytes[0], 11);
    // Behind the first 4 bytes come 56 bytes, the size of seven doubles, and then the key. Offset
    // 60 holds the first argument and offset 62 the fourth, so the parts do not lie in the order
    // of the arguments.
    EXPECT_EQ(bytes[4 + 56], 1);
    EXPECT_EQ(bytes[4 + 58], 4);
    const std::unique_ptr<CCalibratorImp> imp = CCalibratorImp::CreateFromBinaryState(bytes);
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(imp->GetRefCalibKeyPart3(), 3);
    EXPECT_EQ(imp->GetOption2(), 0u);
    // The cast to a reference throws if the constants are of another type, so a wrong kind ends
    // the test instead of giving a null pointer.
    const auto& cc = dynamic_cast<const CTOF2CalibrationConstants&>(*imp->GetCalibConstantsRef());
    EXPECT_EQ(cc, Tof2());
}

// Both options compare the mean of the measured times with the mean of the times calculated for
// the masses, and each adjusts a single constant of the existing calibration.
TEST(CalibratorKinds, Tof2MeanTimeOptionsConvertThroughTheOwningFacade)
{
    const std::vector<double> masses = {200.0, 500.0, 900.0};
    CCalibrator f(Tof2());
    std::vector<double> times;
    f.MassToRaw(masses, times);

    // Option 12 with an exact calibration keeps c0; shifted times move it.
    ASSERT_TRUE(f.CalibrateWithOption(12, times, masses));
    // The times came from this same calibration, so the two means agree and c0 has nothing to
    // correct.
    EXPECT_NEAR(dynamic_cast<const CTOF2CalibrationConstants&>(*f.GetCalibConstantsRef()).c0, 12.0, 1e-9);
    std::vector<double> shifted = times;
    for (double& t : shifted)
    {
        t += 3.0;
    }
    // Each time is 3.0 later, so the mean is too, and c0 goes from 12 to 15. The call builds on
    // the c0 left by the one before.
    ASSERT_TRUE(f.CalibrateWithOption(12, shifted, masses));
    EXPECT_NEAR(dynamic_cast<const CTOF2CalibrationConstants&>(*f.GetCalibConstantsRef()).c0, 15.0, 1e-9);

    // Option 13 scales c1 by the squared ratio of the mean times.
    CCalibrator g(Tof2());
    // Unshifted times give a ratio of 1, so c1 has to stay at 1e5.
    ASSERT_TRUE(g.CalibrateWithOption(13, times, masses));
    EXPECT_NEAR(dynamic_cast<const CTOF2CalibrationConstants&>(*g.GetCalibConstantsRef()).c1, 1e5, 1e-6);
    // Measured times with a mean of 0 have no ratio.
    EXPECT_FALSE(g.CalibrateWithOption(13, {-1.0, 0.0, 1.0}, masses));
    EXPECT_NEAR(dynamic_cast<const CTOF2CalibrationConstants&>(*g.GetCalibConstantsRef()).c1, 1e5, 1e-6);
}

} // namespace
