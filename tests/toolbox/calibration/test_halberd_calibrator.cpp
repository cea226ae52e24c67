/*
 * Drives CHalberdCalibImp directly on the model mass = c0 + c1*t + c2*t*t and on the sampled time
 * axis raw = (index + startPoint + offset) / samplingRate. Refusals are checked by return value or
 * status and by what stays unchanged. The status persists between calls, so tests set it back to 1
 * where the next call has to show its own effect.
 */
#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/HalberdCalibImp.h"
#include "toolbox/core/BaseException.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KORU::QOR;

namespace
{

CHalberdCalibrationConstants Constants(double c0, double c1, double c2, int32_t kind = 0)
{
    CHalberdCalibrationConstants cc;
    cc.c0 = c0;
    cc.c1 = c1;
    cc.c2 = c2;
    // The fraction .25 and the rate 2 make rounding on the axis visible: index 0 lies at 10.25 / 2
    // = 5.125.
    cc.startPoint = 10.25;
    cc.samplingRate = 2.0;
    cc.option = kind;
    return cc;
}

CHalberdCalibImp Calibrated(const CHalberdCalibrationConstants& cc)
{
    CHalberdCalibImp imp;
    imp.SetCalibConstants(cc);
    return imp;
}

TEST(HalberdCalibrator, MassToRawFollowsTheRisingBranch)
{
    const double c2s[] = {0.01, -0.01, 0.0};
    for (double c2 : c2s)
    {
        CHalberdCalibImp imp = Calibrated(Constants(50.0, 4.0, c2));
        std::vector<double> vectorTimes;
        const std::vector<double> masses = {60.0, 150.0, 300.0};
        ASSERT_EQ(imp.MassToRaw(masses, vectorTimes), 1u);
        for (size_t i = 0; i < masses.size(); ++i)
        {
            const double t = imp.MassToRaw(masses[i]);
            // The slope must be positive, which picks one of two roots. For c2 = -0.01 and mass
            // 150 the roots are about 26.8 and 373.2; the curve peaks at t = 200, so 26.8 is
            // expected.
            EXPECT_GT(2.0 * c2 * t + 4.0, 0.0) << c2;
            EXPECT_NEAR(imp.RawToMass(t), masses[i], 1e-9) << c2;
            EXPECT_NEAR(vectorTimes[i], t, 1e-9) << c2;
        }
        EXPECT_EQ(imp.GetStatus(), 1u);
    }
}

TEST(HalberdCalibrator, ZeroAndTinyLinearTermsAreRefused)
{
    // The scalar form refuses a c1 of 5e-9 without a quadratic term, while the vector form accepts
    // it: (100 - 50) / 5e-9 = 1e10.
    CHalberdCalibImp tiny = Calibrated(Constants(50.0, 5e-9, 0.0));
    EXPECT_EQ(tiny.MassToRaw(100.0), 0.0);
    EXPECT_EQ(tiny.GetStatus(), 103u);
    std::vector<double> out;
    EXPECT_EQ(tiny.MassToRaw(std::vector<double>{100.0}, out), 1u); // the vector form takes the line

    CHalberdCalibImp zero = Calibrated(Constants(50.0, 0.0, 0.0));
    // RawToMass signals the refusal with -1, MassToRaw with 0.
    EXPECT_EQ(zero.RawToMass(3.0), -1.0);
    EXPECT_EQ(zero.GetStatus(), 103u);
    EXPECT_EQ(zero.MassToRaw(std::vector<double>{100.0}, out), 103u);
    EXPECT_EQ(zero.MassToRaw(100.0), 0.0);

    // c1 = 0 with a quadratic term but no real root.
    CHalberdCalibImp noRoot = Calibrated(Constants(50.0, 0.0, 0.01));
    // Mass 10 would need t*t = (10 - 50) / 0.01 = -4000.
    noRoot.SetStatus(1);
    EXPECT_EQ(noRoot.MassToRaw(10.0), 0.0);
    EXPECT_EQ(noRoot.GetStatus(), 103u);
}

TEST(HalberdCalibrator, IndexConversionsOfTheSampledTimeAxis)
{
    CHalberdCalibImp imp = Calibrated(Constants(50.0, 4.0, 0.0));
    EXPECT_DOUBLE_EQ(imp.DIndexToRaw(0.0), 5.125);
    EXPECT_DOUBLE_EQ(imp.RawToDIndex(5.125), 0.0);
    // 5.5 * 2 - 10.25 = 0.75, which is rounded to 1, not cut to 0.
    EXPECT_EQ(imp.RawToIndex(5.5), 1);
    imp.SetIndexOffset(2);
    EXPECT_DOUBLE_EQ(imp.IndexToRaw(1), (1 + 10.25 + 2) / 2.0);
    std::vector<int32_t> idx;
    // With offset 2, the time 5.125 gives 10.25 - 10.25 - 2 = -2. The huge time is limited to the
    // int32 maximum before the offset is subtracted, hence the maximum less 2.
    EXPECT_EQ(imp.RawToIndex(std::vector<double>{5.125, 1e300}, idx), 1u);
    EXPECT_EQ(idx, (std::vector<int32_t>{-2, std::numeric_limits<int32_t>::max() - 2}));
}

TEST(HalberdCalibrator, UnusableSamplingRateRefusesIndexConversionsAndAlignment)
{
    for (double rate :
         {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        CHalberdCalibrationConstants cc = Constants(50.0, 4.0, 0.0);
        cc.samplingRate = rate;
        CHalberdCalibImp imp = Calibrated(cc);
        imp.SetStatus(1);
        EXPECT_EQ(imp.DIndexToRaw(3.0), 0.0);
        EXPECT_EQ(imp.GetStatus(), 103u);
        // The 7.0 marks an output vector that a refused conversion must not touch.
        std::vector<double> out = {7.0};
        EXPECT_EQ(imp.IndexToRaw(std::vector<uint32_t>{1}, out), 103u);
        EXPECT_EQ(out, std::vector<double>{7.0});
        std::vector<int32_t> idx;
        EXPECT_EQ(imp.RawToIndex(std::vector<double>{1.0}, idx), 103u);
        imp.SetStatus(1);
        EXPECT_EQ(imp.AlignDataWindow(8.0, 0.0), 0);
        EXPECT_EQ(imp.GetStatus(), 103u);
        EXPECT_EQ(imp.GetConstants().startPoint, 10.25);
    }
}

TEST(HalberdCalibrator, AlignDataWindowKeepsTheFractionOfTheStartPoint)
{
    CHalberdCalibImp imp = Calibrated(Constants(50.0, 4.0, 0.0));
    // 8.0 * 2 - 10.25 = 5.75 samples, cut to 5. Moving startPoint by whole samples keeps its .25,
    // and index 0 then lies at 15.25 / 2 = 7.625, still before 8.0.
    EXPECT_EQ(imp.AlignDataWindow(8.0, 0.0), 5);
    EXPECT_DOUBLE_EQ(imp.GetConstants().startPoint, 15.25);
    EXPECT_DOUBLE_EQ(imp.DIndexToRaw(0.0), 7.625);
}

TEST(HalberdCalibrator, CalibrationFitsLineOrParabolaByFitKind)
{
    CCalibrator owner(5u);
    const std::vector<double> t = {10.0, 20.0, 30.0, 40.0, 50.0};
    std::vector<double> m;
    for (double x : t)
    {
        m.push_back(12.0 + 3.0 * x + 0.02 * x * x);
    }
    CHalberdCalibImp parabola = Calibrated(Constants(0.0, 1.0, 0.0, 2));
    ASSERT_TRUE(parabola.Calibrate(owner, t, m));
    EXPECT_NEAR(parabola.GetConstants().c0, 12.0, 1e-9);
    EXPECT_NEAR(parabola.GetConstants().c1, 3.0, 1e-10);
    EXPECT_NEAR(parabola.GetConstants().c2, 0.02, 1e-12);

    CHalberdCalibImp line = Calibrated(Constants(0.0, 1.0, 0.0, 1));
    ASSERT_TRUE(line.Calibrate(owner, t, m));
    EXPECT_EQ(line.GetConstants().c2, 0.0);
    // For times spaced evenly around 30, the best line through x * x has slope 2 * 30 = 60, so c1
    // becomes 3 + 0.02 * 60 = 4.2.
    EXPECT_NEAR(line.GetConstants().c1, 3.0 + 0.02 * 60.0, 1e-9);

    // Two references give the line through both: (160 - 100) / 10 = 6 and 100 - 6 * 10 = 40.
    CHalberdCalibImp two;
    ASSERT_TRUE(two.Calibrate(owner, std::vector<double>{10.0, 20.0}, std::vector<double>{100.0, 160.0}));
    EXPECT_EQ(two.GetConstants().c1, 6.0);
    EXPECT_EQ(two.GetConstants().c0, 40.0);
    EXPECT_EQ(two.GetConstants().c2, 0.0);
    EXPECT_TRUE(two.IsValid());
}

TEST(HalberdCalibrator, RefusedReferenceSetsLeaveConstantsAndStatus)
{
    struct Case
    {
        const char* name;
        std::vector<double> times;
        std::vector<double> masses;
        uint32_t status;
    };
    // Differing lengths set the status to 102. In the other cases it stays 1, so a caller has to
    // look at the return value to notice the refusal.
    const Case cases[] = {
        {"lengths differ", {1.0, 2.0}, {1.0}, 102},
        {"one reference", {1.0}, {100.0}, 1},
        {"two equal times", {5.0, 5.0}, {100.0, 120.0}, 1},
        {"three equal times", {5.0, 5.0, 5.0}, {100.0, 110.0, 120.0}, 1},
        {"non-finite time", {5.0, std::numeric_limits<double>::quiet_NaN(), 7.0}, {100.0, 110.0, 120.0}, 1},
    };
    CCalibrator owner(5u);
    for (const Case& c : cases)
    {
        CHalberdCalibImp imp = Calibrated(Constants(50.0, 4.0, 0.01));
        EXPECT_FALSE(imp.Calibrate(owner, c.times, c.masses)) << c.name;
        EXPECT_EQ(imp.GetConstants(), Constants(50.0, 4.0, 0.01)) << c.name;
        EXPECT_EQ(imp.GetStatus(), c.status) << c.name;
    }
}

TEST(HalberdCalibrator, CoefficientsAcceptFitKindsUpToTwo)
{
    CHalberdCalibImp imp = Calibrated(Constants(50.0, 4.0, 0.01));
    imp.SetCoefficients(1.0, 2.0, 3.0, 3);
    EXPECT_EQ(imp.GetStatus(), 104u);
    EXPECT_EQ(imp.GetConstants(), Constants(50.0, 4.0, 0.01));
    imp.SetStatus(1);
    // Kind 1 keeps the given c2 of 3.0 here, whereas Calibrate with kind 1 sets c2 to 0.
    imp.SetCoefficients(1.0, 2.0, 3.0, 1);
    double c0 = 0, c1 = 0, c2 = 0;
    uint32_t kind = 0;
    imp.GetCoefficients(c0, c1, c2, kind);
    EXPECT_EQ(c2, 3.0);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(imp.GetConstants().startPoint, 10.25);
}

TEST(HalberdCalibrator, ClassRecordIsFortyBytes)
{
    const CHalberdCalibImp imp = Calibrated(Constants(50.0, 4.0, 0.01));
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    imp.WriteState(writer);
    // Five doubles of 8 bytes make 40; the option is not stored. It was 0 in the source and is -1
    // in the object read back.
    ASSERT_EQ(bytes.size(), 40u);
    CHalberdCalibImp back;
    CByteBufferReader reader(bytes);
    back.ReadState(reader);
    CHalberdCalibrationConstants expected = Constants(50.0, 4.0, 0.01);
    expected.option = -1;
    EXPECT_EQ(back.GetConstants(), expected);
}

} // namespace
