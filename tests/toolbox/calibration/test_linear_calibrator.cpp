/*
 * Checks the straight-line calibration mass = intercept + slope * raw: conversions, reference
 * fits, coefficient access and the binary record. Calibrated() supplies a ready object, while
 * tests of the unset state start from a default-constructed one. Scalar conversions signal a
 * refusal by returning 0.0 and leaving a code in GetStatus(), whereas the vector forms return the
 * code itself and leave the output alone. Status 1 is the good state throughout.
 */
#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibImp.h"
#include "toolbox/core/BaseException.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <limits>

using namespace KORU::QOR;

namespace
{

CLinearCalibImp Calibrated(double a, double b)
{
    CLinearCalibImp imp;
    CLinearCalibrationConstants cc(a, b);
    cc.option = 0;
    imp.SetCalibConstants(cc);
    return imp;
}

TEST(LinearCalibrator, NewCalibratorRefusesMassConversionsButNotIndexConversions)
{
    // Index conversion works without constants and leaves the status at 100. The 5.0 put into the
    // output vector shows that a refused call neither clears nor resizes it.
    CLinearCalibImp imp;
    EXPECT_EQ(imp.GetStatus(), 100u);
    EXPECT_EQ(imp.MassToRaw(100.0), 0.0);
    EXPECT_EQ(imp.RawToMass(100.0), 0.0);
    std::vector<double> out = {5.0};
    EXPECT_EQ(imp.RawToMass(std::vector<double>{1.0}, out), 100u);
    EXPECT_EQ(out, std::vector<double>{5.0});
    EXPECT_EQ(imp.IndexToRaw(3), 3.0);
    EXPECT_EQ(imp.GetStatus(), 100u);
}

TEST(LinearCalibrator, ConversionsRoundTripAndUseTheOffset)
{
    CLinearCalibImp imp = Calibrated(20.0, 0.5);
    // 20 + 0.5 * 100 = 70, and back (70 - 20) / 0.5 = 100.
    EXPECT_DOUBLE_EQ(imp.RawToMass(100.0), 70.0);
    EXPECT_DOUBLE_EQ(imp.MassToRaw(70.0), 100.0);
    std::vector<double> masses;
    EXPECT_EQ(imp.RawToMass(std::vector<double>{0.0, 10.0}, masses), 1u);
    EXPECT_EQ(masses, (std::vector<double>{20.0, 25.0}));

    imp.SetIndexOffset(5);
    EXPECT_EQ(imp.IndexToRaw(3), 8.0);
    EXPECT_EQ(imp.RawToDIndex(8.0), 3.0);
    // Half is added before the cut toward zero: 7.6 - 5 + 0.5 = 3.1 gives 3, and 4.4 - 5 + 0.5 =
    // -0.1 gives 0.
    EXPECT_EQ(imp.RawToIndex(7.6), 3);
    EXPECT_EQ(imp.RawToIndex(4.4), 0);
    EXPECT_EQ(imp.RawToIndex(2.0), -2); // truncation of -2.5, no lower limit
    std::vector<double> raws;
    EXPECT_EQ(imp.IndexToRaw(std::vector<uint32_t>{0, 3}, raws), 1u);
    EXPECT_EQ(raws, (std::vector<double>{5.0, 8.0}));
    // Converting NaN to an integer is undefined in C++, so the 0 has to come from a test made
    // before the cast.
    EXPECT_EQ(imp.RawToIndex(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(LinearCalibrator, SlopeSignDecidesWhatConvertsBack)
{
    // A falling line still converts forward, 100 - 0.5 * 10 = 95, but the way back is refused with
    // 103.
    CLinearCalibImp negative = Calibrated(100.0, -0.5);
    EXPECT_DOUBLE_EQ(negative.RawToMass(10.0), 95.0);
    EXPECT_EQ(negative.MassToRaw(95.0), 0.0);
    EXPECT_EQ(negative.GetStatus(), 103u);

    // A zero slope is noticed as soon as the constants are set (109). A later conversion replaces
    // that with its own code, 103, even in the forward direction.
    CLinearCalibImp zero = Calibrated(100.0, 0.0);
    EXPECT_EQ(zero.GetStatus(), 109u);
    std::vector<double> out = {1.0};
    EXPECT_EQ(zero.RawToMass(std::vector<double>{2.0}, out), 103u);
    EXPECT_EQ(out, std::vector<double>{1.0});
}

TEST(LinearCalibrator, OneAndTwoReferencesAreMatchedExactly)
{
    CCalibrator owner(5u);
    // One reference fixes only the slope, and the intercept is kept: (100 - 0) / 10 = 10 here, and
    // (100 - 20) / 10 = 8 for the next calibrator.
    CLinearCalibImp one = Calibrated(0.0, 1.0);
    ASSERT_TRUE(one.Calibrate(owner, std::vector<double>{10.0}, std::vector<double>{100.0}));
    EXPECT_EQ(one.GetConstants().slope, 10.0);
    CLinearCalibImp shifted = Calibrated(20.0, 1.0);
    ASSERT_TRUE(shifted.Calibrate(owner, std::vector<double>{10.0}, std::vector<double>{100.0}));
    EXPECT_EQ(shifted.GetConstants().slope, 8.0);
    EXPECT_DOUBLE_EQ(shifted.RawToMass(10.0), 100.0);

    // Two references fix both values: slope (250 - 150) / (300 - 100) = 0.5 and intercept 100. The
    // calibrator had no constants before, so the fit must also make it valid.
    CLinearCalibImp two;
    ASSERT_TRUE(two.Calibrate(owner, std::vector<double>{100.0, 300.0}, std::vector<double>{150.0, 250.0}));
    EXPECT_EQ(two.GetStatus(), 1u);
    EXPECT_TRUE(two.IsValid());
    EXPECT_DOUBLE_EQ(two.RawToMass(100.0), 150.0);
    EXPECT_DOUBLE_EQ(two.RawToMass(300.0), 250.0);
}

TEST(LinearCalibrator, LeastSquaresFromThreeReferences)
{
    CCalibrator owner(5u);
    CLinearCalibImp imp;
    // The masses lie exactly on one line (5.5, 8, 13, 23), so the tolerances below cover rounding
    // only.
    const std::vector<double> raws = {10.0, 20.0, 40.0, 80.0};
    std::vector<double> masses;
    for (double r : raws)
    {
        masses.push_back(3.0 + 0.25 * r);
    }
    ASSERT_TRUE(imp.Calibrate(owner, raws, masses));
    EXPECT_NEAR(imp.GetConstants().intercept, 3.0, 1e-12);
    EXPECT_NEAR(imp.GetConstants().slope, 0.25, 1e-14);
}

TEST(LinearCalibrator, RefusedReferenceSetsLeaveTheConstants)
{
    struct Case
    {
        const char* name;
        std::vector<double> raws;
        std::vector<double> masses;
        // When false, the call must leave the status at the 1 of a calibrated object, and the
        // status field below is not used.
        bool statusChanges;
        uint32_t status;
    };
    const Case cases[] = {
        {"lengths differ", {1.0, 2.0, 3.0}, {1.0, 2.0}, true, 102},
        {"no reference", {}, {}, false, 0},
        {"one reference at raw 0", {0.0}, {100.0}, true, 103},
        {"two equal raw values", {10.0, 10.0}, {100.0, 120.0}, true, 103},
        {"three equal raw values", {10.0, 10.0, 10.0}, {100.0, 110.0, 120.0}, true, 103},
        {"non-finite mass",
         {10.0, 20.0, 30.0},
         {100.0, std::numeric_limits<double>::infinity(), 120.0},
         true,
         103},
    };
    CCalibrator owner(5u);
    for (const Case& c : cases)
    {
        // A new object for each case keeps the status of one refusal from showing up in the next.
        CLinearCalibImp imp = Calibrated(20.0, 0.5);
        EXPECT_FALSE(imp.Calibrate(owner, c.raws, c.masses)) << c.name;
        EXPECT_EQ(imp.GetConstants().intercept, 20.0) << c.name;
        EXPECT_EQ(imp.GetConstants().slope, 0.5) << c.name;
        EXPECT_EQ(imp.GetStatus(), c.statusChanges ? c.status : 1u) << c.name;
    }
}

TEST(LinearCalibrator, AlignDataWindowSetsTheInterceptToTheStartIndex)
{
    CLinearCalibImp imp = Calibrated(20.0, 0.5);
    // Cutting -3.7 toward zero would give -3, so the 0 shows a lower limit that RawToIndex does
    // not have. 12.9 is cut to 12, not rounded to 13.
    EXPECT_EQ(imp.AlignDataWindow(-3.7, 99.0), 0);
    EXPECT_EQ(imp.GetConstants().intercept, 0.0);
    EXPECT_EQ(imp.AlignDataWindow(12.9, 99.0), 12);
    EXPECT_EQ(imp.GetConstants().intercept, 12.0);
    EXPECT_EQ(imp.AlignDataWindow(std::numeric_limits<double>::quiet_NaN(), 0.0), 0);
}

TEST(LinearCalibrator, CoefficientsAndParameters)
{
    CLinearCalibImp imp = Calibrated(20.0, 0.5);
    imp.SetCoefficients(1.0, 2.0, 99.0, 7);
    // c starts at 5 to show that the getter writes it: a line has no third coefficient, so the
    // 99.0 passed in is dropped and 0.0 comes back.
    double a = 0, b = 0, c = 5;
    uint32_t option = 0;
    imp.GetCoefficients(a, b, c, option);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 2.0);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(option, 7u);
    imp.GetLinearParameters(a, b);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 2.0);
    imp.SetCoefficients(1.0, 0.0, 0.0, 0);
    EXPECT_EQ(imp.GetStatus(), 109u);
}

TEST(LinearCalibrator, ClassRecordIsSixteenBytes)
{
    const CLinearCalibImp imp = Calibrated(20.0, 0.5);
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    imp.WriteState(writer);
    // The record holds two doubles and nothing else. The option has no place in it, so the 0 set
    // by Calibrated() comes back as -1.
    ASSERT_EQ(bytes.size(), 16u);
    CLinearCalibImp back;
    CByteBufferReader reader(bytes);
    back.ReadState(reader);
    EXPECT_EQ(back.GetConstants().intercept, 20.0);
    EXPECT_EQ(back.GetConstants().slope, 0.5);
    EXPECT_EQ(back.GetConstants().option, -1);

    // Fifteen bytes still hold the whole intercept, 20.0. That it stays 0.0 shows that nothing is
    // stored until both values have been read.
    bytes.resize(15);
    CLinearCalibImp shortRead;
    CByteBufferReader shortReader(bytes);
    EXPECT_THROW(shortRead.ReadState(shortReader), CQORBaseException);
    EXPECT_EQ(shortRead.GetConstants().intercept, 0.0);
}

TEST(LinearCalibrator, ConstantsOfAnotherClassAreRefused)
{
    CLinearCalibImp imp = Calibrated(20.0, 0.5);
    CHalberdCalibrationConstants other;
    // The setter and the getter refuse a foreign class with different exception types, so a caller
    // handling both needs both handlers.
    EXPECT_THROW(imp.SetCalibConstants(other), std::bad_cast);
    try
    {
        imp.GetCalibConstants(other);
        FAIL();
    }
    catch (const EXCEPTION::CBaseException& e)
    {
        EXPECT_EQ(e.GetText(), "GetCalibConstants, cast of cc failed");
    }
}

} // namespace
