/*
 * Exercises CICRCalibImp, which converts between mass, raw frequency and axis index and fits its
 * coefficients to reference pairs. Calibrated loads a set of constants through SetCalibConstants,
 * without which the conversions are refused. The scalar conversions return a number and report
 * through GetStatus, while the vector forms return the status and fill an output vector. Tests
 * over models 0 to 6 run masses to frequencies and back, directly or after a fit; the later ones
 * pin status codes, axis limits, the stored record and two mean corrections. A refused fit has to
 * leave constants and status alone.
 */
#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/ICRCalibImp.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/core/BaseException.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KORU::QOR;

namespace
{

// Coefficients of each model that give frequencies of about 1e5 .. 1e6 for
// masses of 100 .. 1000.
CICRCalibrationConstants Model(int32_t model)
{
    CICRCalibrationConstants cc;
    cc.option = model;
    cc.pointCount = 1024;
    cc.lowFrequencyMode = 0;
    cc.lowFrequency = 1000.0;
    cc.bandwidth = 1e6;
    switch (model)
    {
    case 0:
    case 4:
        cc.C = 1e8;
        cc.B = -50.0;
        break;
    case 1:
    case 5:
        cc.A = -2e7;
        cc.B = 10.0;
        cc.C = 1e8;
        cc.rootFlag = true;
        break;
    case 2:
        cc.A = 100.0;
        cc.B = 1000.0;
        break;
    // Models 3 and 6 end up here, and so do numbers outside the model range such as 7 and 9, which
    // some tests use on purpose.
    default:
        cc.A = 1e9;
        cc.B = 0.01;
        cc.C = 1e8;
        break;
    }
    return cc;
}

CICRCalibImp Calibrated(const CICRCalibrationConstants& cc)
{
    CICRCalibImp imp;
    imp.SetCalibConstants(cc);
    return imp;
}

// Five references are enough for the fits below, where two are too few for model 0 and three for
// model 1.
const std::vector<double> kMasses = {150.0, 301.5, 522.25, 733.0, 980.75};

class IcrModel : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(IcrModel, RawToMassInvertsMassToRaw)
{
    CICRCalibImp imp = Calibrated(Model(GetParam()));
    std::vector<double> raws;
    ASSERT_EQ(imp.MassToRaw(kMasses, raws), 1u);
    std::vector<double> back;
    ASSERT_EQ(imp.RawToMass(raws, back), 1u);
    for (size_t i = 0; i < kMasses.size(); ++i)
    {
        // The scalar and vector forms have to agree to rounding, and the way back may be off by
        // 1e-12 of the mass, or 1.5e-10 at 150.
        EXPECT_DOUBLE_EQ(imp.MassToRaw(kMasses[i]), raws[i]);
        EXPECT_NEAR(imp.RawToMass(raws[i]), kMasses[i], kMasses[i] * 1e-12);
        EXPECT_NEAR(back[i], kMasses[i], kMasses[i] * 1e-12);
    }
    EXPECT_EQ(imp.GetStatus(), 1u);
}

TEST_P(IcrModel, CalibrationRecoversExactData)
{
    const int32_t model = GetParam();
    const CICRCalibrationConstants truth = Model(model);
    std::vector<double> raws;
    Calibrated(truth).MassToRaw(kMasses, raws);

    CICRCalibrationConstants start = Model(model);
    start.A = 0.0;
    start.B = 0.0;
    start.C = 1.0;
    start.rootFlag = false;
    CICRCalibImp imp;
    imp.SetCoefficients(start.A, start.B, start.C, static_cast<uint32_t>(model));
    CCalibrator owner(5u);
    if (model == 2)
    {
        // The fit only has to succeed; the constants stay.
        imp.SetCalibConstants(truth);
        ASSERT_TRUE(imp.Calibrate(owner, raws, kMasses));
        EXPECT_EQ(imp.GetConstants(), truth);
        return;
    }
    imp.SetCalibConstants(start);
    ASSERT_TRUE(imp.Calibrate(owner, raws, kMasses));
    const CICRCalibrationConstants& cc = imp.GetConstants();
    // The fixed 1e-6 keeps a tolerance where the true coefficient is 0, as A is in model 0. For B
    // = -50 the limit is 5e-5 + 1e-6 = 5.1e-5.
    EXPECT_NEAR(cc.A, truth.A, std::fabs(truth.A) * 1e-6 + 1e-6);
    EXPECT_NEAR(cc.B, truth.B, std::fabs(truth.B) * 1e-6 + 1e-6);
    EXPECT_NEAR(cc.C, truth.C, truth.C * 1e-9);
    for (size_t i = 0; i < kMasses.size(); ++i)
    {
        EXPECT_NEAR(imp.RawToMass(raws[i]), kMasses[i], kMasses[i] * 1e-8) << "model " << model;
    }
    EXPECT_EQ(imp.GetStatus(), 1u);
    EXPECT_TRUE(imp.IsValid());
}

// Range excludes its end, so the models are 0 to 6.
INSTANTIATE_TEST_SUITE_P(AllModels, IcrModel, ::testing::Range(0, 7));

TEST(IcrCalibrator, NewCalibratorRefusesConversions)
{
    CICRCalibImp imp;
    EXPECT_EQ(imp.MassToRaw(100.0), -1.0);
    EXPECT_EQ(imp.GetStatus(), 100u);
    // The refusal values differ: the scalar RawToMass gives 0.0, the other two scalar calls give
    // -1.0, and the vector RawToMass fills its output with -1.0.
    EXPECT_EQ(imp.RawToMass(100.0), 0.0);
    EXPECT_EQ(imp.DIndexToRaw(3.0), -1.0);
    std::vector<double> out;
    EXPECT_EQ(imp.RawToMass(std::vector<double>{1.0, 2.0}, out), 100u);
    EXPECT_EQ(out, (std::vector<double>{-1.0, -1.0}));
}

TEST(IcrCalibrator, RootFlagChoiceReproducesTheReferences)
{
    CICRCalibrationConstants truth = Model(5);
    std::vector<double> raws;
    Calibrated(truth).MassToRaw(kMasses, raws);
    CICRCalibImp imp = Calibrated(Model(5));
    // The coefficients are moved off the truth before the fit. The frequencies were made with the
    // root flag set, so the fit must end with it set.
    imp.SetCoefficients(0.0, 0.0, 1.0, 5);
    CCalibrator owner(5u);
    ASSERT_TRUE(imp.Calibrate(owner, raws, kMasses));
    EXPECT_TRUE(imp.GetConstants().rootFlag);
}

TEST(IcrCalibrator, MassesAtOrBelowZeroHaveNoFrequency)
{
    CICRCalibImp imp = Calibrated(Model(0));
    EXPECT_EQ(imp.MassToRaw(0.0), 0.0);
    EXPECT_EQ(imp.GetStatus(), 106u);
    std::vector<double> raws;
    // A bad mass does not stop the vector form: its slot gets 0.0, the others are converted, and
    // the status reports the failure. Model 0 computes C / m - B, so mass 100 gives 1e8 / 100 + 50
    // = 1000050.
    EXPECT_EQ(imp.MassToRaw(std::vector<double>{100.0, 0.0, -5.0, 200.0}, raws), 106u);
    ASSERT_EQ(raws.size(), 4u);
    EXPECT_DOUBLE_EQ(raws[0], 1e6 + 50.0);
    EXPECT_EQ(raws[1], 0.0);
    EXPECT_EQ(raws[2], 0.0);
    EXPECT_DOUBLE_EQ(raws[3], 5e5 + 50.0);
}

TEST(IcrCalibrator, RawValuesOutsideTheRelationAreRefused)
{
    CICRCalibImp model3 = Calibrated(Model(3));
    // C f + 2 A < 0 for f below -2 A / C = -20.
    EXPECT_EQ(model3.RawToMass(-30.0), 0.0);
    EXPECT_EQ(model3.GetStatus(), 106u);
    CICRCalibrationConstants bad = Model(7);
    CICRCalibImp unknown = Calibrated(bad);
    unknown.RawToMass(1e5);
    EXPECT_EQ(unknown.GetStatus(), 104u);
}

TEST(IcrCalibrator, AxisWithNMinusOneSpacing)
{
    CICRCalibImp imp = Calibrated(Model(0));
    const double n = 1024.0;
    // Index 0 is the high end of the axis, and the frequency falls as the index grows.
    EXPECT_DOUBLE_EQ(imp.IndexToRaw(0), 1000.0 + 1e6);
    // y = N is replaced by N - 1: the last index lies where N - 2 does.
    EXPECT_DOUBLE_EQ(imp.DIndexToRaw(n - 1.0), 1000.0 + 1e6 / (n - 1.0));
    EXPECT_DOUBLE_EQ(imp.DIndexToRaw(n - 2.0), 1000.0 + 1e6 / (n - 1.0));
    // The way back does not share that replacement: 1000.0 maps to 1023, although index 1023 maps
    // to about 1977.5.
    EXPECT_DOUBLE_EQ(imp.RawToDIndex(1000.0), n - 1.0);
    // Positions beyond the axis are limited to it.
    EXPECT_EQ(imp.RawToDIndex(1e9), 0.0);
    EXPECT_EQ(imp.RawToDIndex(-1e9), n - 1.0);
}

TEST(IcrCalibrator, LowFrequencyModeOneStartsTheAxisAtZero)
{
    CICRCalibrationConstants cc = Model(4);
    // In this mode the low frequency does not enter the axis, so index 0 lies at the bandwidth
    // alone and a change to 777.0 moves nothing.
    cc.lowFrequencyMode = 1;
    CICRCalibImp imp = Calibrated(cc);
    EXPECT_DOUBLE_EQ(imp.IndexToRaw(0), 1e6);
    cc.lowFrequency = 777.0;
    imp.SetCalibConstants(cc);
    EXPECT_DOUBLE_EQ(imp.IndexToRaw(0), 1e6);
    EXPECT_DOUBLE_EQ(imp.RawToDIndex(1e6), 0.0);
}

TEST(IcrCalibrator, ScalarAndVectorIndexRoundingDiffer)
{
    CICRCalibImp imp = Calibrated(Model(0));
    const double raw = imp.DIndexToRaw(4.7);
    // The position is about 4.7: the scalar form rounds to the nearest index, the vector form
    // drops the fraction.
    EXPECT_EQ(imp.RawToIndex(raw), 5);
    std::vector<int32_t> idx;
    EXPECT_EQ(imp.RawToIndex(std::vector<double>{raw}, idx), 1u);
    EXPECT_EQ(idx, std::vector<int32_t>{4});
}

TEST(IcrCalibrator, ModelTwoVectorFormsCopyWithoutOffset)
{
    CICRCalibImp imp = Calibrated(Model(2));
    imp.SetIndexOffset(3);
    // Model 2 passes the index through as the raw value. The scalar form adds the offset, 2 + 3 =
    // 5, and the vector form does not.
    EXPECT_EQ(imp.DIndexToRaw(2.0), 5.0);
    std::vector<double> out;
    EXPECT_EQ(imp.DIndexToRaw(std::vector<double>{2.0}, out), 1u);
    EXPECT_EQ(out, std::vector<double>{2.0});
}

TEST(IcrCalibrator, UnusableAxisRefusesIndexConversions)
{
    struct Case
    {
        const char* name;
        int32_t model;
        double bandwidth;
        int32_t points;
    };
    // In the last two cases the divisor of the spacing would be 0: N - 1 for one point in model 0,
    // N for no points in model 4.
    const Case cases[] = {
        {"zero width", 0, 0.0, 1024},
        {"NaN width", 4, std::numeric_limits<double>::quiet_NaN(), 1024},
        {"one point, N-1 spacing", 0, 1e6, 1},
        {"no point, N spacing", 4, 1e6, 0},
    };
    for (const Case& c : cases)
    {
        CICRCalibrationConstants cc = Model(c.model);
        cc.bandwidth = c.bandwidth;
        cc.pointCount = c.points;
        CICRCalibImp imp = Calibrated(cc);
        EXPECT_EQ(imp.DIndexToRaw(3.0), 0.0) << c.name;
        EXPECT_EQ(imp.GetStatus(), 103u) << c.name;
        // The status is set back to 1 so that the next 103 can only come from the next call.
        imp.SetStatus(1);
        EXPECT_EQ(imp.RawToDIndex(3e5), 0.0) << c.name;
        EXPECT_EQ(imp.GetStatus(), 103u) << c.name;
        imp.SetStatus(1);
        std::vector<double> out;
        EXPECT_EQ(imp.RawToDIndex(std::vector<double>{3e5}, out), 103u) << c.name;
        imp.SetStatus(1);
        EXPECT_EQ(imp.AlignDataWindow(2e5, 4e5), 0) << c.name;
        EXPECT_EQ(imp.GetStatus(), 103u) << c.name;
        EXPECT_EQ(imp.GetConstants().pointCount, c.points) << c.name;
    }
}

TEST(IcrCalibrator, AlignDataWindowResizesTheAxis)
{
    CICRCalibrationConstants cc = Model(4);
    cc.lowFrequency = 0.0;
    cc.pointCount = 1000;
    cc.bandwidth = 1000.0; // one unit per point
    CICRCalibImp imp = Calibrated(cc);
    // The bounds may come in either order. One unit per point makes the window 700.5 - 200.5 = 500
    // points wide, and the bandwidth shrinks with the count so the spacing stays 1.
    imp.AlignDataWindow(700.5, 200.5);
    EXPECT_EQ(imp.GetConstants().pointCount, 500);
    EXPECT_DOUBLE_EQ(imp.GetConstants().bandwidth, 500.0);
    EXPECT_EQ(imp.GetConstants().lowFrequency, 0.0);

    cc.lowFrequencyMode = 1;
    cc.lowFrequency = 123.0;
    imp.SetCalibConstants(cc);
    imp.AlignDataWindow(200.5, 700.5);
    // In mode 1 the axis keeps its start at zero, so the lower bound does not shorten it: 700.5
    // rounds up to 701 points.
    EXPECT_EQ(imp.GetConstants().pointCount, 701);

    CICRCalibImp fresh;
    fresh.AlignDataWindow(1.0, 2.0);
    EXPECT_EQ(fresh.GetConstants().pointCount, 0);
}

TEST(IcrCalibrator, RecalibrationConstantsByModel)
{
    CICRCalibImp model3 = Calibrated(Model(3));
    // The 7.0 shows that a refused range call still writes both outputs.
    double low = 7.0, high = 7.0;
    EXPECT_EQ(model3.Get_DeCALConstantRange(low, high), 105u);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 0.0);
    EXPECT_EQ(model3.Set_DeCALConstant(1.0), 105u);
    EXPECT_EQ(model3.Get_DistCALConstantRange(low, high), 1u);
    EXPECT_DOUBLE_EQ(low, 1e8 * 0.9998);

    CICRCalibrationConstants cc = Model(0);
    cc.B = 10.0;
    CICRCalibImp model0 = Calibrated(cc);
    // The range reaches 50 to each side of the current B, here 10 - 50 = -40 to 10 + 50 = 60.
    EXPECT_EQ(model0.Get_DeCALConstantRange(low, high), 1u);
    EXPECT_EQ(low, -40.0);
    EXPECT_EQ(high, 60.0);
    EXPECT_EQ(model0.Set_DeCALConstant(25.0), 1u);
    double b = 0.0;
    EXPECT_EQ(model0.Get_DeCALConstant(b), 1u);
    EXPECT_EQ(b, 25.0);

    CICRCalibImp model2 = Calibrated(Model(2));
    EXPECT_EQ(model2.Set_DistCALConstant(1.0), 105u);
}

TEST(IcrCalibrator, CoefficientsAcceptModelsUpToSix)
{
    CICRCalibImp imp = Calibrated(Model(0));
    imp.SetCoefficients(1.0, 2.0, 3.0, 7);
    EXPECT_EQ(imp.GetStatus(), 104u);
    EXPECT_EQ(imp.GetConstants(), Model(0));
    try
    {
        CLinearCalibrationConstants other;
        // The argument is a constants object of another class, and the failed cast ends in an
        // exception instead of a status.
        imp.GetSavedCalibConstants(other);
        FAIL();
    }
    catch (const EXCEPTION::CBaseException& e)
    {
        EXPECT_EQ(e.GetText(), "SetSavedCalibConstants, cast of cc failed");
    }
}

TEST(IcrCalibrator, ClassRecordRoundTripsAllNineFields)
{
    CICRCalibrationConstants cc = Model(5);
    cc.lowFrequencyMode = 3;
    const CICRCalibImp imp = Calibrated(cc);
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    imp.WriteState(writer);
    // Five doubles take 40 bytes, and the remaining 16 hold option, root flag, point count and low
    // frequency mode.
    ASSERT_EQ(bytes.size(), 56u);
    EXPECT_EQ(bytes[28], 1);
    bytes[28] = 2; // any non-zero root flag reads as set
    CICRCalibImp back;
    CByteBufferReader reader(bytes);
    back.ReadState(reader);
    EXPECT_EQ(back.GetConstants(), cc);

    bytes.resize(55);
    CByteBufferReader shortReader(bytes);
    EXPECT_THROW(CICRCalibImp().ReadState(shortReader), CQORBaseException);
}

// --- Fit --------------------------------------------------------------------------------

TEST(IcrCalibrate, TooFewUsableReferencesFail)
{
    struct Case
    {
        const char* name;
        int32_t model;
        std::vector<double> raws;
        std::vector<double> masses;
    };
    // Enough pairs by count are not sufficient: raw values at or below 0, identical raw values and
    // a zero mass make the fit fail too.
    const Case cases[] = {
        {"model 0, two pairs", 0, {1e5, 2e5}, {1000.0, 500.0}},
        {"model 0, raw values at or below 0", 0, {0.0, -1.0, -2.0, 0.0}, {100.0, 200.0, 300.0, 400.0}},
        {"model 0, equal raw values", 0, {1e5, 1e5, 1e5}, {100.0, 200.0, 300.0}},
        {"model 1, three pairs", 1, {1e5, 2e5, 3e5}, {1000.0, 500.0, 333.0}},
        {"model 0, a reference mass of 0", 0, {1e5, 2e5, 3e5}, {0.0, 500.0, 333.0}},
        {"unknown model", 9, {1e5, 2e5, 3e5, 4e5}, {1000.0, 500.0, 333.0, 250.0}},
    };
    CCalibrator owner(5u);
    for (const Case& c : cases)
    {
        CICRCalibrationConstants cc = Model(c.model);
        CICRCalibImp imp = Calibrated(cc);
        // The status is taken beforehand because an unknown model need not start from 1.
        const uint32_t status = imp.GetStatus();
        EXPECT_FALSE(imp.Calibrate(owner, c.raws, c.masses)) << c.name;
        EXPECT_EQ(imp.GetConstants(), cc) << c.name;
        EXPECT_EQ(imp.GetStatus(), status) << c.name;
    }
}

TEST(IcrCalibrate, MeanRelativeCorrectionScalesTheModel)
{
    struct Case
    {
        int32_t model;
        bool scalesB;
    };
    // The masses grow by one part in a million, so C goes from 1e8 to 100000100. In model 0 the
    // mass is C / (raw + B): scaling C is enough and B stays, while model 3 has A, B and C scaled
    // together.
    for (const Case c : {Case{0, false}, Case{3, true}})
    {
        const CICRCalibrationConstants cc = Model(c.model);
        CICRCalibImp imp = Calibrated(cc);
        std::vector<double> raws;
        imp.MassToRaw(kMasses, raws);
        std::vector<double> shifted;
        for (double m : kMasses)
        {
            shifted.push_back(m * (1.0 + 1e-6));
        }
        CCalibrator owner(5u);
        ASSERT_TRUE(imp.CalibrateWithOption(owner, 8, raws, shifted));
        EXPECT_NEAR(imp.GetConstants().C, cc.C * 1.000001, cc.C * 1e-12);
        // A is 0 in model 0, which makes the tolerance 0 and requires A to stay exactly 0.
        EXPECT_NEAR(imp.GetConstants().A, cc.A * 1.000001, std::fabs(cc.A) * 1e-12);
        EXPECT_NEAR(imp.GetConstants().B, c.scalesB ? cc.B * 1.000001 : cc.B, 1e-12);
    }
}

TEST(IcrCalibrate, MeanRelativeCorrectionWithoutUsableMassesFails)
{
    // The reference masses themselves are usable; 1e8 / (-1e6 - 50) is about -100, so no computed
    // mass is left to average.
    CICRCalibImp imp = Calibrated(Model(0));
    CCalibrator owner(5u);
    // Frequencies beyond -B give negative masses only.
    EXPECT_FALSE(imp.CalibrateWithOption(owner, 8, {-1e6, -2e6}, {100.0, 200.0}));
    EXPECT_EQ(imp.GetConstants(), Model(0));
    EXPECT_EQ(imp.GetStatus(), 1u);
}

TEST(IcrCalibrate, MeanRawCorrectionMovesTheOffset)
{
    CCalibrator owner(5u);
    struct Case
    {
        int32_t model;
        double a;
        double expectedShift;
    };
    // Raising the raw values by 5 has to move the prediction by 5. Models 0 and 4 subtract B, so B
    // drops from -50 to -55 in model 0. Model 1 adds B when A is not 0 and subtracts it when A is
    // 0, hence the two signs for one model.
    const Case cases[] = {{0, 0.0, -5.0}, {4, 0.0, -5.0}, {1, -2e7, 5.0}, {1, 0.0, -5.0}};
    for (const Case& c : cases)
    {
        CICRCalibrationConstants cc = Model(c.model);
        cc.A = c.a;
        CICRCalibImp imp = Calibrated(cc);
        std::vector<double> raws;
        imp.MassToRaw(kMasses, raws);
        for (double& r : raws)
        {
            r += 5.0;
        }
        ASSERT_TRUE(imp.CalibrateWithOption(owner, 9, raws, kMasses)) << c.model;
        EXPECT_NEAR(imp.GetConstants().B, cc.B + c.expectedShift, 1e-6) << c.model << " A " << c.a;
    }
}

TEST(IcrCalibrate, MeanRawCorrectionRefusesReferencesWithoutFrequency)
{
    CCalibrator owner(5u);
    CICRCalibImp imp = Calibrated(Model(0));
    // One reference without a frequency refuses the whole correction, although the pair with mass
    // 1000 is usable.
    EXPECT_FALSE(imp.CalibrateWithOption(owner, 9, {1e5, 2e5}, {1000.0, 0.0}));
    EXPECT_EQ(imp.GetConstants(), Model(0));
    EXPECT_EQ(imp.GetStatus(), 1u);

    CICRCalibImp fresh;
    // The coefficients come from SetCoefficients alone, with no SetCalibConstants call. The
    // correction is refused although 1e8 / 1000 - 7 = 99993 would be a valid frequency.
    fresh.SetCoefficients(0.0, 7.0, 1e8, 0);
    EXPECT_FALSE(fresh.CalibrateWithOption(owner, 9, {1e5}, {1000.0}));
    EXPECT_EQ(fresh.GetConstants().B, 7.0);
}

} // namespace
