/*
 * Checks how the ICR space-charge calibrator converts between point index, raw value and mass, how
 * its constants are changed, aligned, copied and restored, and how they survive the state block
 * and the text form. Most tests build constants with a helper, load them through Calibrated and
 * compare the results with values worked out by hand. Status codes are part of what is checked: 1
 * is the good state, and a refusal leaves its code in the object, so several tests set the status
 * back to 1 between calls. The state tests check the bytes of the block as well as what a reader
 * makes of them.
 */
#include "IcrSpaceChargeTestSupport.h"

#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/ICRSpaceChargeState.h"
#include "toolbox/core/BaseException.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/QORException.h"

#include "StateBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <typeinfo>

using namespace IcrSpaceChargeTest;
using namespace StateBytes;

namespace
{

// Without constants every conversion tried here gives a fixed value, and the status checked is
// 100. The scalar and vector forms differ: scalar MassToRaw gives -1 and scalar RawToMass gives 0,
// while the vector forms fill their outputs with 0 and -1. Making the two forms agree would break
// one of these expectations.
TEST(IcrSpaceChargeConversions, NewCalibratorRefusesWithItsSpecialResults)
{
    CICRSpaceChargeCorrectionCalibImp imp;
    EXPECT_EQ(imp.DIndexToRaw(5.0), -1.0);
    EXPECT_EQ(imp.GetStatus(), 100u);
    EXPECT_EQ(imp.RawToDIndex(5.0), 0.0);
    EXPECT_EQ(imp.MassToRaw(500.0), -1.0);
    EXPECT_EQ(imp.GetStatus(), 100u);
    EXPECT_EQ(imp.RawToMass(5.0), 0.0);
    std::vector<double> out;
    EXPECT_EQ(imp.MassToRaw(std::vector<double>{1.0, 2.0}, out), 100u);
    EXPECT_EQ(out, (std::vector<double>{0.0, 0.0}));
    // out still holds two values from the call before. A refused call must also bring it to the
    // length of its own input, here one.
    EXPECT_EQ(imp.RawToMass(std::vector<double>{1.0}, out), 100u);
    EXPECT_EQ(out, (std::vector<double>{-1.0}));
}

// In modes 4 and 14 the axis runs downwards in steps of W / N: raw = (N - i) * W / N, so with N =
// 1000 and W = 1e6 index 250 gives 750 * 1000 = 7.5e5. Modes 0 and 3 reach raw value 0 at index
// 999 instead of 1000, because their spacing divides by N - 1. In mode 2 the raw value is the
// index itself.
TEST(IcrSpaceChargeConversions, IndexAxisOfEachSpacing)
{
    struct Case
    {
        int32_t mode;
        double dindex;
        double raw;
    };
    const Case cases[] = {
        {4, 0.0, 1e6}, {4, 1000.0, 0.0}, {4, 500.0, 5e5}, {0, 0.0, 1e6}, {0, 999.0, 0.0},
        {14, 250.0, 7.5e5}, {3, 999.0, 0.0}, {2, 7.0, 7.0},
    };
    for (const Case& c : cases)
    {
        CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Constants(c.mode, 0.0, 0.0, 1.0));
        EXPECT_DOUBLE_EQ(imp.DIndexToRaw(c.dindex), c.raw) << c.mode << " " << c.dindex;
        EXPECT_NEAR(imp.RawToDIndex(c.raw), c.dindex, 1e-9) << c.mode << " " << c.raw;
        std::vector<double> raws;
        // The vector form has to give the scalar result and report its status twice, as the return
        // value and in the object.
        EXPECT_EQ(imp.DIndexToRaw(std::vector<double>{c.dindex}, raws), 1u);
        EXPECT_DOUBLE_EQ(raws[0], c.raw) << c.mode;
        EXPECT_EQ(imp.GetStatus(), 1u);
    }
}

// The offset is added to the index before the axis is applied: index 0 with offset 10 lies at
// (1000 - 10) * 1000 = 990000. The way back subtracts it again. If only one direction used it, a
// round trip would be off by 10 points.
TEST(IcrSpaceChargeConversions, IndexOffsetShiftsTheAxis)
{
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Constants(4, 0.0, 0.0, 1.0));
    imp.SetIndexOffset(10);
    EXPECT_DOUBLE_EQ(imp.DIndexToRaw(0.0), 990.0 * 1000.0);
    EXPECT_DOUBLE_EQ(imp.RawToDIndex(990.0 * 1000.0), 0.0);
}

// An axis needs at least one point and a finite bandwidth other than zero. Otherwise the index
// conversions return 0 and set status 103. With N = 1 in mode 0 the spacing W / (N - 1) would
// divide by zero while W / N = 1e6 is still usable, which is why alignRefused is false in that
// row.
TEST(IcrSpaceChargeConversions, UnusableAxisRefusesIndexConversionsWith103)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t n;
        double w;
        // The window moves by W / N, which one point still carries.
        bool alignRefused;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"no points", 4, 0, 1e6, true},
        {"zero bandwidth", 4, 1000, 0.0, true},
        {"NaN bandwidth", 5, 1000, nan, true},
        {"infinite bandwidth", 14, 1000, std::numeric_limits<double>::infinity(), true},
        {"one point, N - 1 spacing", 0, 1, 1e6, false},
    };
    for (const Case& c : cases)
    {
        CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Constants(c.mode, 0.0, 10.0, 1e8, c.n, c.w));
        EXPECT_EQ(imp.DIndexToRaw(3.0), 0.0) << c.name;
        EXPECT_EQ(imp.GetStatus(), 103u) << c.name;
        // Back to 1, so that the next 103 must come from the next call and not from the one
        // before.
        imp.SetStatus(1);
        EXPECT_EQ(imp.RawToDIndex(3.0), 0.0) << c.name;
        EXPECT_EQ(imp.GetStatus(), 103u) << c.name;
        imp.SetStatus(1);
        std::vector<double> out;
        EXPECT_EQ(imp.RawToDIndex(std::vector<double>{1.0}, out), 103u) << c.name;
        if (c.alignRefused)
        {
            imp.SetStatus(1);
            EXPECT_EQ(imp.AlignDataWindow(10.0, 20.0), 0) << c.name;
            EXPECT_EQ(imp.GetStatus(), 103u) << c.name;
            // A refused alignment returns 0 points, but that 0 must not be stored: the constants
            // keep the count they had.
            CICRSpaceChargeCorrectionCalibrationConstants after;
            imp.GetCalibConstants(after);
            EXPECT_EQ(after.icrConstants.pointCount, c.n) << c.name;
        }
    }
}

TEST(IcrSpaceChargeConversions, VectorIndexTruncatesWhereTheScalarRounds)
{
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Constants(4, 0.0, 0.0, 1.0));
    // Fractional indices 3.7 and -0.5.
    const std::vector<double> raws = {(1000.0 - 3.7) * 1000.0, (1000.0 + 0.5) * 1000.0};
    std::vector<int32_t> indices;
    EXPECT_EQ(imp.RawToIndex(raws, indices), 1u);
    EXPECT_EQ(indices, (std::vector<int32_t>{3, 0}));
    EXPECT_EQ(imp.RawToIndex(raws[0]), 4);
    // Far outside the axis the index saturates instead of overflowing.
    EXPECT_EQ(imp.RawToIndex(-1e300), std::numeric_limits<int32_t>::max());
}

// Mode 4 uses f = C / m - B, so mass 1000 gives 1e8 / 1000 - 10 = 99990, and the way back is m = C
// / (f + B). A mass of zero or below has no place on this curve and gives kHuge instead of a
// division by zero or a negative value.
TEST(IcrSpaceChargeConversions, ReciprocalModeAndItsDomain)
{
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Constants(4, 0.0, 10.0, 1e8));
    EXPECT_DOUBLE_EQ(imp.MassToRaw(1000.0), 99990.0);
    EXPECT_DOUBLE_EQ(imp.RawToMass(99990.0), 1000.0);
    EXPECT_EQ(imp.MassToRaw(0.0), kHuge);
    EXPECT_EQ(imp.MassToRaw(-3.0), kHuge);
}

// Mode 5 uses f = A / m^2 + C / m + B, a parabola in 1 / m. For A = 1e9, B = 0 and C = 1e8 its
// vertex lies at -C / (2A) = -0.05 and has the value -C^2 / (4A) = -2.5e6. Mass 1000 gives 1000 +
// 100000 = 1.01e5.
TEST(IcrSpaceChargeConversions, QuadraticInInverseMassWithItsLimits)
{
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Constants(5, 1e9, 0.0, 1e8));
    EXPECT_DOUBLE_EQ(imp.GetVertexPosition(), -0.05);
    EXPECT_DOUBLE_EQ(imp.GetVertexValue(), -2.5e6);
    // The vertex lies at a negative 1 / m, so for positive masses f only rises from its value 0 at
    // 1 / m = 0. A raw value below that limit, such as -5, belongs to no positive mass and gives
    // kHuge.
    EXPECT_EQ(imp.GetLowerLimit(), 0.0);
    EXPECT_EQ(imp.GetRawLowerClamp(), 0.0);
    EXPECT_DOUBLE_EQ(imp.MassToRaw(1000.0), 1.01e5);
    EXPECT_DOUBLE_EQ(imp.RawToMass(1.01e5), 1000.0);
    EXPECT_EQ(imp.RawToMass(-5.0), kHuge);
    // Index 1100 would lie at raw value -1e5: the clamp K holds it at 0.
    EXPECT_EQ(imp.DIndexToRaw(1100.0), 0.0);
}

// With A = 0 there is no parabola: the vertex stays at 0, and a root formula that divides by 2A
// cannot be used. The mass has to come from C / (f + B) = 1e8 / (99990 + 10) = 1000, as in mode 4.
TEST(IcrSpaceChargeConversions, InverseMassModeWithoutQuadraticTermIsReciprocal)
{
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Constants(1, 0.0, 10.0, 1e8));
    EXPECT_EQ(imp.GetVertexPosition(), 0.0);
    EXPECT_EQ(imp.GetVertexValue(), 0.0);
    EXPECT_DOUBLE_EQ(imp.RawToMass(99990.0), 1e8 / 100000.0);
}

// The closed-form root loses every digit as |A| becomes small while C is
// large; the calibrator must keep full precision there.
TEST(IcrSpaceChargeConversions, RootsKeepPrecisionForSmallQuadraticTerm)
{
    // The textbook root (-C + sqrt(C^2 + 4Af)) / (2A) breaks down here. For A = 1e-12 and f = 1e5
    // the term 4Af is 4e-7 beside C^2 = 1e16, where neighbouring doubles are 2 apart, so it
    // vanishes and the numerator becomes 0. The loop runs from a harmless A down to that case,
    // with relative tolerances.
    for (const double a : {1.0, 1e-3, 1e-6, 1e-12})
    {
        // Mode 3: m = A / t^2 + C / t; the time of that mass is 1e5.
        CICRSpaceChargeCorrectionCalibImp inverseRaw = Calibrated(Constants(3, a, 0.0, 1e8));
        const double m = a / 1e10 + 1e8 / 1e5;
        EXPECT_NEAR(inverseRaw.MassToRaw(m), 1e5, 1e5 * 1e-12) << a;
        EXPECT_NEAR(inverseRaw.RawToMass(1e5), m, m * 1e-14) << a;
        // Mode 5: f = A / m^2 + C / m; the mass of that frequency is 1000.
        CICRSpaceChargeCorrectionCalibImp inverseMass = Calibrated(Constants(5, a, 0.0, 1e8));
        const double f = a / 1e6 + 1e8 / 1000.0;
        EXPECT_NEAR(inverseMass.RawToMass(f), 1000.0, 1000.0 * 1e-12) << a;
    }
}

// An unknown mode does not stop the scalar mass conversions: they compute with the mode 4 relation
// and report 104 beside the result. The index conversions have no axis to fall back on, so
// DIndexToRaw hands the index back and RawToDIndex gives 0.
TEST(IcrSpaceChargeConversions, UnknownModesSet104AndUseTheReciprocalRelation)
{
    for (const int32_t mode : {24, 7})
    {
        CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Constants(mode, 0.0, 10.0, 1e8));
        EXPECT_EQ(imp.DIndexToRaw(12.5), 12.5) << mode;
        EXPECT_EQ(imp.GetStatus(), 104u);
        imp.SetStatus(1);
        EXPECT_EQ(imp.RawToDIndex(12.5), 0.0) << mode;
        EXPECT_EQ(imp.GetStatus(), 104u);
        imp.SetStatus(1);
        EXPECT_DOUBLE_EQ(imp.MassToRaw(1000.0), 99990.0) << mode;
        EXPECT_EQ(imp.GetStatus(), 104u);
        imp.SetStatus(1);
        EXPECT_DOUBLE_EQ(imp.RawToMass(99990.0), 1000.0) << mode;
        EXPECT_EQ(imp.GetStatus(), 104u);
        imp.SetStatus(1);
        // The vector form is stricter than the scalar one: it returns 104 and fills the output
        // with 0 instead of using the reciprocal relation.
        std::vector<double> out;
        EXPECT_EQ(imp.MassToRaw(std::vector<double>{1000.0}, out), 104u) << mode;
        EXPECT_EQ(out, std::vector<double>{0.0});
    }
}

// Status 109 does not block a mass conversion, unlike 100, and a conversion that succeeds must not
// replace it with 1. The caller gets the usual value, 99990 for mass 1000, and can still see the
// standing status.
TEST(IcrSpaceChargeConversions, VectorMassToRawKeepsAStatusOf109)
{
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Constants(4, 0.0, 10.0, 1e8));
    imp.SetStatus(109);
    std::vector<double> out;
    EXPECT_EQ(imp.MassToRaw(std::vector<double>{1000.0}, out), 109u);
    EXPECT_EQ(imp.GetStatus(), 109u);
    EXPECT_DOUBLE_EQ(out[0], 99990.0);
    EXPECT_DOUBLE_EQ(imp.MassToRaw(1000.0), 99990.0);
    EXPECT_EQ(imp.GetStatus(), 109u);
}

TEST(IcrSpaceChargeConversions, SpaceChargeValueMovesTheEffectiveConstants)
{
    CICRSpaceChargeCorrectionCalibrationConstants cc = Mode14WithCorrection();
    cc.SetSpaceChargeValue(300.0); // r = 0.5: effective B = 12
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(cc);
    EXPECT_DOUBLE_EQ(imp.MassToRaw(1000.0), 1e5 - 12.0);
}

// The range of B is its value plus and minus 50, so 120 gives 70 to 170, and the range of C is
// plus and minus 0.02 percent. A mode that refuses a range answers 105. The two are decided
// separately: mode 6 refuses B but still gives a range for C.
TEST(IcrSpaceChargeOperations, EffectiveConstantRangesByMode)
{
    struct Case
    {
        int32_t mode;
        uint32_t bStatus;
        double bLow, bHigh;
        uint32_t cStatus;
    };
    const Case cases[] = {
        {3, 105, 0.0, 0.0, 105},
        {5, 1, 70.0, 170.0, 1},
        {6, 105, 0.0, 0.0, 1},
        {33, 105, 0.0, 0.0, 105},
    };
    for (const Case& c : cases)
    {
        CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Constants(c.mode, 0.0, 120.0, 1e4));
        // Starting at -1 shows that a refusal writes the outputs too: both limits must come back
        // as 0.
        double low = -1.0, high = -1.0;
        EXPECT_EQ(imp.Get_DeCALConstantRange(low, high), c.bStatus) << c.mode;
        EXPECT_EQ(low, c.bLow) << c.mode;
        EXPECT_EQ(high, c.bHigh) << c.mode;
        EXPECT_EQ(imp.Get_DistCALConstantRange(low, high), c.cStatus) << c.mode;
        if (c.cStatus == 1)
        {
            EXPECT_DOUBLE_EQ(low, 1e4 * 0.9998);
            EXPECT_DOUBLE_EQ(high, 1e4 * 1.0002);
        }
        // The setter has to refuse in the same modes as the range query for B.
        EXPECT_EQ(imp.Set_DeCALConstant(1.0), c.bStatus) << c.mode;
    }
}

// 100 is the highest mode number accepted. With 101 nothing is stored, so mode 4 and B = 10
// remain. Being accepted does not make a mode known: 100 is stored with its coefficients, and the
// next mass conversion reports 104.
TEST(IcrSpaceChargeOperations, SetCoefficientsRefusesModesAbove100)
{
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Constants(4, 0.0, 10.0, 1e8));
    imp.SetCoefficients(1.0, 2.0, 3.0, 101);
    EXPECT_EQ(imp.GetStatus(), 104u);
    double a = 0.0, b = 0.0, c = 0.0;
    uint32_t mode = 0;
    imp.GetCoefficients(a, b, c, mode);
    EXPECT_EQ(mode, 4u);
    EXPECT_EQ(b, 10.0);

    imp.SetStatus(1);
    imp.SetCoefficients(1.0, 2.0, 3.0, 100);
    imp.GetCoefficients(a, b, c, mode);
    EXPECT_EQ(mode, 100u);
    EXPECT_EQ(a, 1.0);
    imp.MassToRaw(1000.0);
    EXPECT_EQ(imp.GetStatus(), 104u);
}

// The upper bound comes first in the call. One step is W / N = 1000, so 250250 is 250.25 steps and
// moves up to 251000. From there to 500500 are 249.5 steps, counted as 250. The bandwidth shrinks
// with the count to 250 * 1000, which keeps the step as it was.
TEST(IcrSpaceChargeOperations, AlignDataWindowMovesStartAndCount)
{
    CICRSpaceChargeCorrectionCalibrationConstants cc = Constants(4, 0.0, 10.0, 1e8, 1000, 1e6);
    cc.icrConstants.lowFrequencyMode = 0;
    cc.icrConstants.lowFrequency = 0.0;
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(cc);
    // The start moves up to 251 steps, leaving 250 steps to 500500.
    EXPECT_EQ(imp.AlignDataWindow(500500.0, 250250.0), 250);
    CICRSpaceChargeCorrectionCalibrationConstants after;
    imp.GetCalibConstants(after);
    EXPECT_EQ(after.icrConstants.pointCount, 250);
    EXPECT_DOUBLE_EQ(after.icrConstants.bandwidth, 250000.0);
    EXPECT_EQ(after.icrConstants.lowFrequency, 0.0);
}

// Copying takes the coefficients of the source but keeps what belongs to the target's own
// spectrum: its point count and its space-charge value. The last conversion shows the mix. C = 2e8
// and the own value 300 give 2e5 - 12, whereas the source's value 100 would give r = -0.5 and an
// effective B of 8.
TEST(IcrSpaceChargeOperations, CopyCalibrationKeepsOwnWindowAndSpaceCharge)
{
    CICRSpaceChargeCorrectionCalibrationConstants own = Mode14WithCorrection();
    own.icrConstants.pointCount = 2048;
    own.SetSpaceChargeValue(300.0);
    CCalibrator target(own);
    CICRSpaceChargeCorrectionCalibrationConstants other = Mode14WithCorrection();
    other.icrConstants.C = 2e8;
    other.SetSpaceChargeValue(100.0);
    const CCalibrator source(other);

    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(own);
    EXPECT_EQ(imp.CopyCalibration(target, source, 0), 1u);
    CICRSpaceChargeCorrectionCalibrationConstants after;
    imp.GetCalibConstants(after);
    EXPECT_EQ(after.icrConstants.C, 2e8);
    EXPECT_EQ(after.icrConstants.pointCount, 2048);
    EXPECT_EQ(after.spaceChargeValue, 300.0);
    EXPECT_DOUBLE_EQ(imp.MassToRaw(1000.0), 2e5 - 12.0);

    // Constants of another class cannot supply the coefficients. The call answers 111, and the
    // result of the copy before must stay.
    const CCalibrator icr(CICRCalibrationConstants{});
    EXPECT_EQ(imp.CopyCalibration(target, icr, 0), 111u);
    imp.GetCalibConstants(after);
    EXPECT_EQ(after.icrConstants.C, 2e8);
}

TEST(IcrSpaceChargeOperations, ConstantsOfAnotherClassAreRefused)
{
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Constants(4, 0.0, 10.0, 1e8));
    CICRCalibrationConstants icr;
    try
    {
        imp.GetCalibConstants(icr);
        // FAIL returns from the test and does not throw, so the handler below cannot swallow it.
        FAIL() << "no exception";
    }
    catch (const EXCEPTION::CBaseException& e)
    {
        EXPECT_EQ(e.GetText(), "GetCalibConstants, cast of cc failed");
    }
    try
    {
        imp.GetSavedCalibConstants(icr);
        FAIL() << "no exception";
    }
    catch (const EXCEPTION::CBaseException& e)
    {
        EXPECT_EQ(e.GetText(), "GetSavedCalibConstants, cast of cc failed");
    }
    EXPECT_THROW(imp.SetCalibConstants(icr), std::bad_cast);
}

// The vertex and the limits are derived from the constants, so a restore has to compute them again
// and not just put A, B and C back. The switch to mode 4 makes this visible: it replaces the lower
// limit 0 of mode 5 with -kHuge and removes the vertex.
TEST(IcrSpaceChargeOperations, RestoreReappliesTheSavedConstantsWithTheirLimits)
{
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Constants(5, 1e9, 0.0, 1e8));
    imp.SaveCalibConstants();
    imp.SetCoefficients(0.0, 10.0, 1e8, 4);
    EXPECT_EQ(imp.GetLowerLimit(), -kHuge);
    imp.RestoreCalibConstants();
    EXPECT_TRUE(imp.IsValid());
    EXPECT_DOUBLE_EQ(imp.GetVertexPosition(), -0.05);
    EXPECT_DOUBLE_EQ(imp.MassToRaw(1000.0), 1.01e5);
}

// --- State block --------------------------------------------------------------------

std::vector<uint8_t> StateOf(const CICRSpaceChargeCorrectionCalibrationConstants& cc)
{
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(cc);
    std::vector<uint8_t> bytes;
    // The writer appends to bytes. The vector starts empty here, so an offset stored in the block
    // is also a position in the returned vector.
    CByteBufferWriter writer(bytes);
    imp.WriteState(writer);
    return bytes;
}






// The block is an 84-byte header followed by two arrays of doubles. The header keeps their offsets
// as 32-bit values at 72 and 76 and their counts as 16-bit values at 80 and 82. Five coefficients
// fill 84 to 124, so a correction of two values starts at 124 and the block ends at 140. An empty
// array gets offset 0 and takes no room, so the other one then starts at 84.
TEST(IcrSpaceChargeState, LayoutOfTheBlock)
{
    struct Case
    {
        const char* name;
        std::vector<double> coefficients;
        std::vector<double> correction;
        size_t length;
        uint32_t offset1, offset2;
    };
    const Case cases[] = {
        {"no arrays", {}, {}, 84, 0, 0},
        {"five coefficients", {1, 2, 3, 4, 5}, {}, 124, 84, 0},
        {"five coefficients and a correction", {1, 2, 3, 4, 5}, {2.0, 1.5}, 140, 84, 124},
        {"three and two", {1, 2, 3}, {2.0, 1.5}, 124, 84, 108},
        {"correction only", {}, {1.0, 3.0}, 100, 0, 84},
    };
    for (const Case& c : cases)
    {
        CICRSpaceChargeCorrectionCalibrationConstants cc = Constants(14, 0.0, 10.0, 1e8);
        cc.SetSpaceChargeCoefficients(c.coefficients);
        cc.SetCorrection(c.correction);
        const std::vector<uint8_t> bytes = StateOf(cc);
        // A wrong size has to end the test here, because the reads below go to fixed positions in
        // the buffer.
        ASSERT_EQ(bytes.size(), c.length) << c.name;
        EXPECT_EQ(U32At(bytes, 72), c.offset1) << c.name;
        EXPECT_EQ(U32At(bytes, 76), c.offset2) << c.name;
        EXPECT_EQ(U16At(bytes, 80), c.coefficients.size()) << c.name;
        EXPECT_EQ(U16At(bytes, 82), c.correction.size()) << c.name;
        if (!c.correction.empty())
        {
            EXPECT_EQ(DoubleAt(bytes, c.offset2 + 8), c.correction[1]) << c.name;
        }
    }
}

// Writing works without constants, although the conversions of such an object refuse with 100. The
// result is the header alone.
TEST(IcrSpaceChargeState, DefaultConstantsGiveTheBareHeader)
{
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    CICRSpaceChargeCorrectionCalibImp().WriteState(writer);
    ASSERT_EQ(bytes.size(), 84u);
    EXPECT_EQ(static_cast<int32_t>(U32At(bytes, 0)), -1);
    EXPECT_EQ(DoubleAt(bytes, 56), 0.0);
    EXPECT_EQ(DoubleAt(bytes, 64), 1.0);
}

// The round trip runs with and without a space-charge value because its absence has to be stored
// as well. A missing value read back as the number 0 would give r = (0 - 200) / 200 = -1 and turn
// the effective B of 10 into 6.
TEST(IcrSpaceChargeState, ReadingBackGivesTheWrittenCalibration)
{
    CICRSpaceChargeCorrectionCalibrationConstants cc = Mode14WithCorrection();
    cc.SetCorrection({2.0, 1.5});
    cc.icrConstants.rootFlag = true;
    for (const bool withValue : {true, false})
    {
        CICRSpaceChargeCorrectionCalibrationConstants written = cc;
        if (withValue)
        {
            written.SetSpaceChargeValue(300.0);
        }
        const std::vector<uint8_t> bytes = StateOf(written);
        CByteBufferReader reader(bytes);
        CICRSpaceChargeCorrectionCalibImp back;
        back.ReadState(reader);
        EXPECT_TRUE(reader.AtEnd());
        CICRSpaceChargeCorrectionCalibrationConstants read;
        back.GetCalibConstants(read);
        EXPECT_TRUE(read.icrSet);
        EXPECT_EQ(read.icrConstants, written.icrConstants);
        EXPECT_EQ(read.option, 14);
        EXPECT_EQ(read.spaceChargeCoefficients, written.spaceChargeCoefficients);
        EXPECT_EQ(read.correction, written.correction);
        EXPECT_EQ(read.spaceChargeReference, 200.0);
        // A spectrum without a value stays without one: r = 0, not -1.
        EXPECT_EQ(read.spaceChargeSet, withValue) << withValue;

        // Both objects are set up from constants, one from the written and one from the read set,
        // so equal results show that the block lost nothing this conversion needs.
        CICRSpaceChargeCorrectionCalibImp original = Calibrated(written);
        CICRSpaceChargeCorrectionCalibImp restored = Calibrated(read);
        EXPECT_DOUBLE_EQ(restored.MassToRaw(1000.0), original.MassToRaw(1000.0)) << withValue;
    }
}

// Offset 0 means an empty array even though the count still says 3. The old 9.0 must go, or a
// block used twice would keep values of an earlier read. With no array to follow, the reader stops
// at 84, the end of the header.
TEST(IcrSpaceChargeState, ZeroOffsetOrCountReadsAsEmpty)
{
    CICRSpaceChargeCorrectionCalibrationConstants cc = Constants(14, 0.0, 10.0, 1e8);
    cc.SetSpaceChargeCoefficients({1.0, 2.0, 3.0});
    std::vector<uint8_t> bytes = StateOf(cc);
    PutU32(bytes, 72, 0);
    CSpaceChargeStateBlock block;
    block.array1 = {9.0};
    CByteBufferReader reader(bytes);
    ReadSpaceChargeStateBlock(block, reader);
    EXPECT_TRUE(block.array1.empty());
    EXPECT_EQ(reader.GetOffset(), 84u);

    // The reader follows the offset: an array placed elsewhere is found.
    std::vector<uint8_t> moved = StateOf(cc);
    // Eight zero bytes push the array from 84 to 92, and the offset is changed to match. A reader
    // that took the array to start right behind the header would find 0, 1, 2.
    moved.insert(moved.begin() + 84, 8, 0);
    PutU32(moved, 72, 92);
    CByteBufferReader second(moved);
    ReadSpaceChargeStateBlock(block, second);
    EXPECT_EQ(block.array1, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_TRUE(second.AtEnd());
}

// The undamaged block has 84 + 24 + 16 = 124 bytes. Each row breaks it in another place, and the
// calibrator must still hold its own reference 200 after the exception, so nothing may be taken
// over before the whole block has been read.
TEST(IcrSpaceChargeState, DamagedBlocksRaise1106AndChangeNothing)
{
    CICRSpaceChargeCorrectionCalibrationConstants cc = Constants(14, 0.0, 10.0, 1e8);
    cc.SetSpaceChargeCoefficients({1.0, 2.0, 3.0});
    cc.SetCorrection({2.0, 1.5});
    const std::vector<uint8_t> good = StateOf(cc);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> inHeader(good.begin(), good.begin() + 60);
    std::vector<uint8_t> cutArray(good.begin(), good.end() - 4);
    std::vector<uint8_t> farOffset = good;
    // 0xFFFFFFF0 plus the 16 bytes of two doubles is 2^32, which wraps to 0 in 32 bits. A bounds
    // check done in that width would accept this offset.
    PutU32(farOffset, 76, 0xFFFFFFF0u);
    std::vector<uint8_t> hugeCount = good;
    // 65535 doubles need 524280 bytes, far more than the block has.
    PutU16(hugeCount, 80, 0xFFFF);
    const Case cases[] = {
        {"ends in the header", inHeader},
        {"ends in an array", cutArray},
        {"offset outside the buffer", farOffset},
        {"count past the end", hugeCount},
    };
    for (const Case& c : cases)
    {
        CICRSpaceChargeCorrectionCalibImp imp = Calibrated(Mode14WithCorrection());
        CByteBufferReader reader(c.bytes);
        try
        {
            imp.ReadState(reader);
            // ADD_FAILURE does not leave the test, so the check below and the remaining rows still
            // run.
            ADD_FAILURE() << c.name << ": no exception";
        }
        catch (const CQORBaseException& e)
        {
            EXPECT_EQ(e.GetCode(), 1106u) << c.name;
        }
        CICRSpaceChargeCorrectionCalibrationConstants after;
        imp.GetCalibConstants(after);
        EXPECT_EQ(after.spaceChargeReference, 200.0) << c.name;
    }
}

// The counts are stored in 16 bits, so 65535 values are the most an array can have, and 65536
// would be written as 0. The check has to come before the first byte is appended: the buffer may
// already hold other data, here the single 7, and must not end in half a block.
TEST(IcrSpaceChargeState, TooManyValuesRaise1105BeforeAnyByte)
{
    CICRSpaceChargeCorrectionCalibrationConstants cc = Constants(14, 0.0, 10.0, 1e8);
    cc.SetCorrection(std::vector<double>(65536, 0.5));
    CICRSpaceChargeCorrectionCalibImp imp = Calibrated(cc);
    std::vector<uint8_t> bytes = {7};
    CByteBufferWriter writer(bytes);
    try
    {
        imp.WriteState(writer);
        FAIL() << "no exception";
    }
    catch (const CQORBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 1105u);
    }
    EXPECT_EQ(bytes, std::vector<uint8_t>{7});
}

// Sends one calibration through both forms of the facade: the binary envelope, whose first two
// bytes hold the type, and the text stream.
TEST(IcrSpaceChargeState, FacadeRoundTripsThroughEnvelopeAndText)
{
    CICRSpaceChargeCorrectionCalibrationConstants cc = Mode14WithCorrection();
    cc.SetSpaceChargeValue(300.0);
    // The constants' own option word is not part of their text form.
    cc.option = -1;
    CCalibrator facade(cc);
    ASSERT_EQ(facade.GetCalibrationMode(), 11u);
    ASSERT_EQ(facade.GetCalibrationError(), 1u);

    std::vector<uint8_t> bytes;
    facade.Serialize(bytes);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(U16At(bytes, 0), CalibrationTypes::kTypeICRSpaceCharge);
    const std::unique_ptr<CCalibrator> back = CCalibrator::CreateFromBinaryState(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCalibrationMode(), 11u);
    EXPECT_DOUBLE_EQ(back->MassToRaw(1000.0), facade.MassToRaw(1000.0));
    EXPECT_DOUBLE_EQ(back->RawToMass(5e5), facade.RawToMass(5e5));

    std::stringstream text;
    text << facade;
    // Built with a different mode, so the 11 found afterwards must come from the text.
    CCalibrator read(5u);
    text >> read;
    EXPECT_EQ(read.GetCalibrationMode(), 11u);
    EXPECT_TRUE(read == facade);
    // This result needs r = 0.5, so the space-charge value 300, its reference and the coefficient
    // all have to come through the text.
    EXPECT_DOUBLE_EQ(read.MassToRaw(1000.0), 1e5 - 12.0);
}

} // namespace
