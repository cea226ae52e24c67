/*
 * Tests calibrators whose constants are corrected for temperature, in a TOF and a TOF2 variant:
 * conversions, refusals, fitting, copying between calibrators and the binary state. Expected
 * values mostly come from a plain calibrator built on the effective constants, or from times
 * simulated with known constants that a fit has to recover. Status 1 means success. Refused calls
 * report other codes through the status, the return value or an exception, and the tests also
 * check that outputs and constants stay untouched. The binary tests patch bytes at fixed offsets,
 * so they depend on the exact record layout.
 */
#include "CalibratorTestSupport.h"

#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/TOF2CalibImp.h"
#include "toolbox/calibration/TemperatureCompensatedCalibImp.h"
#include "toolbox/core/BaseException.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KORU::QOR;

namespace
{

// Used both as conversion points and as calibration references; one test also picks the entry at
// index 3.
const std::vector<double> kMasses = {118.09, 322.05, 622.03, 922.01, 1221.99, 1521.97, 1821.95};

CTOFCalibrationConstants Tof()
{
    return CalibratorTest::TOFConstants(1e-3, 2);
}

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
    cc.option = 0;
    return cc;
}

// One sensor, two degrees warmer than at calibration, 5 ppm per degree.
CTOFTemperatureCompensatedCalibrationConstants TofCompensated(const std::vector<double>& meas = {22.0})
{
    CTOFTemperatureCompensatedCalibrationConstants cc;
    cc.SetCompensation(Tof(), false, 1, {20.0}, meas, {5.0});
    cc.option = 0;
    return cc;
}

// Two sensors that drifted in opposite directions, +2 and -1 degrees, with different factors, so
// swapped or dropped entries can be noticed in the vectors.
CTOF2TemperatureCompensatedCalibrationConstants Tof2Compensated()
{
    CTOF2TemperatureCompensatedCalibrationConstants cc;
    cc.SetCompensation(Tof2(), false, 2, {20.0, 30.0}, {22.0, 29.0}, {5.0, 2.0});
    cc.option = 0;
    return cc;
}

// Simulates a measurement: the times an instrument with exactly these constants would give for the
// masses.
template <class T> std::vector<double> TimesOf(const T& constants, const std::vector<double>& masses)
{
    CCalibrator f(constants);
    std::vector<double> times;
    f.MassToRaw(masses, times);
    return times;
}

template <class T> T ConstantsOf(const CCalibrator& f)
{
    T cc;
    f.GetCalibConstants(cc);
    return cc;
}

// --- Conversions ----------------------------------------------------------------------

TEST(TemperatureCompensatedCalibrator, ConvertsWithTheEffectiveConstants)
{
    const CTOFTemperatureCompensatedCalibrationConstants tc = TofCompensated();
    const double f = 1.0 - 2.0 * 5.0 / 1e6;
    EXPECT_DOUBLE_EQ(tc.effective.c1, Tof().c1 * f);
    CCalibrator compensated(tc);
    ASSERT_EQ(compensated.GetCalibrationMode(), 9u);
    ASSERT_EQ(compensated.GetCalibrationError(), 1u);
    // The reference for the comparison. It knows nothing of temperatures, so equal results show
    // that the compensation acts through the effective constants alone.
    CCalibrator plain(tc.effective);
    for (double m : kMasses)
    {
        const double t = compensated.MassToRaw(m);
        EXPECT_DOUBLE_EQ(t, plain.MassToRaw(m));
        EXPECT_NEAR(compensated.RawToMass(t), m, 1e-9);
    }
    std::vector<double> times, back;
    EXPECT_EQ(compensated.MassToRaw(kMasses, times), 1u);
    EXPECT_EQ(compensated.RawToMass(times, back), 1u);
    EXPECT_NEAR(back[3], kMasses[3], 1e-9);
    EXPECT_DOUBLE_EQ(compensated.IndexToRaw(10u), plain.IndexToRaw(10u));
    EXPECT_EQ(compensated.RawToIndex(plain.IndexToRaw(10u)), 10u);
}

TEST(TemperatureCompensatedCalibrator, Tof2VariantConvertsThroughAnEmbeddedTof2Calibrator)
{
    const CTOF2TemperatureCompensatedCalibrationConstants tc = Tof2Compensated();
    CCalibrator compensated(tc);
    ASSERT_EQ(compensated.GetCalibrationMode(), 13u);
    CCalibrator plain(tc.effective);
    ASSERT_EQ(plain.GetCalibrationMode(), 12u);
    for (double m : kMasses)
    {
        // Exact agreement up to rounding is expected, because both sides run the same TOF2
        // conversion on the same constants.
        EXPECT_DOUBLE_EQ(compensated.MassToRaw(m), plain.MassToRaw(m));
        EXPECT_NEAR(compensated.RawToMass(plain.MassToRaw(m)), m, 1e-9);
    }
}

// A refused scalar mass conversion gives its status as its value, for both
// classes: 100.0 without constants, 103.0 from RawToMass with c1 = 0.
template <class Imp, class Constants> void ExpectRefusalsGiveTheirStatus(Constants constants)
{
    // No constants have been set, so both directions are refused. The value 100.0 could pass for a
    // real result, and only GetStatus tells the two apart.
    Imp fresh;
    EXPECT_EQ(fresh.MassToRaw(500.0), 100.0);
    EXPECT_EQ(fresh.GetStatus(), 100u);
    EXPECT_EQ(fresh.RawToMass(500.0), 100.0);
    EXPECT_EQ(fresh.GetStatus(), 100u);

    // Written into the effective constants directly, since these are what the conversion divides
    // by; the reference constants keep their value.
    constants.effective.c1 = 0.0;
    Imp zero;
    zero.SetCalibConstants(constants);
    EXPECT_EQ(zero.RawToMass(5000.0), 103.0);
    EXPECT_EQ(zero.GetStatus(), 103u);
}

TEST(TemperatureCompensatedCalibrator, RefusalsReturnTheStatusAsTheirValue)
{
    {
        SCOPED_TRACE("TOF");
        ExpectRefusalsGiveTheirStatus<CTOFTemperatureCompensatedCalibImp>(TofCompensated());
    }
    {
        SCOPED_TRACE("TOF2");
        ExpectRefusalsGiveTheirStatus<CTOF2TemperatureCompensatedCalibImp>(Tof2Compensated());
    }
}

TEST(TemperatureCompensatedCalibrator, VectorMassConversionsAtAnInvalidStatus)
{
    CTOFTemperatureCompensatedCalibrationConstants tc = TofCompensated();
    tc.effective.c0 = 2.0 * tc.effective.c1; // fails the validation
    CTOFTemperatureCompensatedCalibImp imp;
    // The constants are refused with 109 and later conversions repeat that status. The vector form
    // leaves its output alone, where the scalar form would return a number.
    EXPECT_EQ(imp.SetCalibConstants(tc), 109u);
    std::vector<double> out = {7.0};
    EXPECT_EQ(imp.RawToMass(std::vector<double>{5000.0}, out), 109u);
    EXPECT_EQ(out, std::vector<double>{7.0});
}

TEST(TemperatureCompensatedCalibrator, UnusableTimebaseLeavesTheDataWindow)
{
    CTOFTemperatureCompensatedCalibrationConstants tc = TofCompensated();
    CCalibrator f(tc);
    // The cast is valid because a calibrator built from these constants holds this implementation
    // class.
    auto* imp = static_cast<CTOFTemperatureCompensatedCalibImp*>(CCalibratorTestAccess::Imp(f));
    // Moving the delay from 1000 to 1010 at a timebase of 0.5 is 10 / 0.5 = 20 points.
    EXPECT_EQ(imp->AlignDataWindow(1010.0, 0.0), 20);
    EXPECT_DOUBLE_EQ(imp->GetConstants().effective.delay, 1010.0);

    tc.effective.m_timebase = std::numeric_limits<double>::quiet_NaN();
    CTOFTemperatureCompensatedCalibImp bad;
    bad.SetCalibConstants(tc);
    // With NaN as timebase no number of points can be computed, so the shift is 0 and the delay
    // must not move either. Otherwise the window and its reported shift would disagree.
    EXPECT_EQ(bad.AlignDataWindow(1010.0, 0.0), 0);
    EXPECT_EQ(bad.GetStatus(), 103u);
    EXPECT_EQ(bad.GetConstants().effective.delay, 1000.0);
}

TEST(TemperatureCompensatedCalibrator, NonFiniteTimebaseRefusesIndexConversions)
{
    CTOFTemperatureCompensatedCalibrationConstants tc = TofCompensated();
    // Dividing by infinity would give a harmless-looking index 0 for any time, so the timebase has
    // to be checked before the division.
    tc.effective.m_timebase = std::numeric_limits<double>::infinity();
    CTOFTemperatureCompensatedCalibImp imp;
    imp.SetCalibConstants(tc);
    // The scalar forms return 0, which is also a valid index; the status 103 marks the refusal.
    // The vector form returns the status and keeps its output.
    EXPECT_EQ(imp.RawToDIndex(5000.0), 0.0);
    EXPECT_EQ(imp.GetStatus(), 103u);
    EXPECT_EQ(imp.RawToIndex(5000.0), 0);
    EXPECT_EQ(imp.IndexToRaw(3), 0.0);
    std::vector<int32_t> idx = {7};
    EXPECT_EQ(imp.RawToIndex(std::vector<double>{5000.0}, idx), 103u);
    EXPECT_EQ(idx, std::vector<int32_t>{7});
}

TEST(TemperatureCompensatedCalibrator, TofParametersAreNotOffered)
{
    CCalibrator f(TofCompensated());
    double a = 0, b = 0, c = 0, d = 0, e = 0;
    try
    {
        f.SerializeToTofConstants(a, b, c, d, e);
        // Reached only if no exception was thrown. The catch below then checks the code, not just
        // the type.
        FAIL();
    }
    catch (const CQORBaseException& ex)
    {
        EXPECT_EQ(ex.GetCode(), 1108u);
    }
}

TEST(TemperatureCompensatedCalibrator, SavedConstantsOfAnotherClassAreRefused)
{
    CTOFTemperatureCompensatedCalibImp imp;
    imp.SetCalibConstants(TofCompensated());
    imp.SaveCalibConstants();
    CTOF2TemperatureCompensatedCalibrationConstants other;
    // The copy shows that the failed cast happens before anything is written to the caller's
    // object.
    const CTOF2TemperatureCompensatedCalibrationConstants untouched = other;
    try
    {
        imp.GetSavedCalibConstants(other);
        FAIL();
    }
    catch (const EXCEPTION::CBaseException& e)
    {
        EXPECT_EQ(e.GetText(), "GetCalibConstants, cast of cc failed");
    }
    EXPECT_EQ(other, untouched);
}

TEST(TemperatureCompensatedCalibrator, OrderRefusedByTheEmbeddedCalibratorStoresNothing)
{
    CTOFTemperatureCompensatedCalibImp imp;
    imp.SetCalibConstants(TofCompensated());
    // Order 3 is refused with 104. The three coefficients passed with it are dropped too, so
    // constants and order still belong together.
    imp.SetCoefficients(1.0, 2e6, 0.0, 3);
    EXPECT_EQ(imp.GetStatus(), 104u);
    EXPECT_EQ(imp.GetConstants().effective, TofCompensated().effective);
    double c0 = 0, c1 = 0, c2 = 0;
    uint32_t order = 9;
    imp.GetCoefficients(c0, c1, c2, order);
    EXPECT_EQ(order, 2u);
    EXPECT_EQ(c0, TofCompensated().effective.c0);
}

// --- Calibration ------------------------------------------------------------------------

TEST(TemperatureCompensatedCalibrate, FitMakesTheMeasuredTemperaturesTheCalibrationOnes)
{
    const CTOFTemperatureCompensatedCalibrationConstants tc = TofCompensated();
    // The truth starts from the effective constants, so only c0 and c1 differ from what the
    // calibrator already has and the fit has to find just these.
    CTOFCalibrationConstants truth = tc.effective;
    truth.c0 = 0.3;
    truth.c1 = 1.2e6;
    CCalibrator f(tc);
    ASSERT_TRUE(f.Calibrate(TimesOf(truth, kMasses), kMasses));
    const auto cc = ConstantsOf<CTOFTemperatureCompensatedCalibrationConstants>(f);
    // The new fit describes the instrument at the temperatures measured now. Keeping the old
    // calibration temperatures would apply the correction a second time.
    EXPECT_EQ(cc.TempCalib, cc.Meas);
    EXPECT_NEAR(cc.effective.c1, 1.2e6, 1e-3);
    // With equal temperatures the correction factor is 1, so the reference c1 and the effective c1
    // coincide.
    EXPECT_NEAR(cc.c1Ref, 1.2e6, 1e-3);
    EXPECT_NEAR(f.RawToMass(f.MassToRaw(700.0)), 700.0, 1e-9);
    EXPECT_EQ(f.GetCalibrationError(), 1u);
}

TEST(TemperatureCompensatedCalibrate, OptionsReachTheEmbeddedCalibrator)
{
    const CTOF2TemperatureCompensatedCalibrationConstants tc = Tof2Compensated();
    CTOF2CalibrationConstants truth = tc.effective;
    truth.c0 = 14.0;
    CCalibrator f(tc);
    // Option 1 moves c0 only.
    ASSERT_TRUE(f.CalibrateWithOption(1, TimesOf(truth, kMasses), kMasses));
    const auto cc = ConstantsOf<CTOF2TemperatureCompensatedCalibrationConstants>(f);
    EXPECT_NEAR(cc.effective.c0, 14.0, 1e-9);
    // An exact comparison on purpose: a coefficient outside the option must not even be
    // recomputed.
    EXPECT_EQ(cc.effective.c1, tc.effective.c1);
}

TEST(TemperatureCompensatedCalibrate, Tof2CalibrationLeavesTheHigherReferenceConstants)
{
    const CTOF2TemperatureCompensatedCalibrationConstants tc = Tof2Compensated();
    CTOF2CalibrationConstants truth = tc.effective;
    truth.c1 = 1.1e5;
    CCalibrator f(tc);
    ASSERT_TRUE(f.Calibrate(TimesOf(truth, kMasses), kMasses));
    const auto cc = ConstantsOf<CTOF2TemperatureCompensatedCalibrationConstants>(f);
    // The reference values of c3 and dm are compared exactly, because this calibration does not
    // touch them, while c1 below follows the fit.
    EXPECT_EQ(cc.c3Ref, tc.c3Ref);
    EXPECT_EQ(cc.dmRef, tc.dmRef);
    EXPECT_NEAR(cc.c1Ref, 1.1e5, 1e-2);
}

TEST(TemperatureCompensatedCalibrate, CalibratorWithoutConstantsStaysInvalid)
{
    CCalibrator owner(5u);
    CTOFTemperatureCompensatedCalibImp imp;
    const std::vector<double> times = TimesOf(Tof(), kMasses);
    // There are no constants to start from, so usable times and masses do not help: the object
    // stays invalid and conversions still give 100.
    imp.Calibrate(owner, times, kMasses);
    EXPECT_FALSE(imp.IsValid());
    EXPECT_EQ(imp.MassToRaw(500.0), 100.0);
    EXPECT_EQ(imp.GetStatus(), 100u);
}

TEST(TemperatureCompensatedCalibrate, CopyCalibrationMovesTheSourceToTheOwnTemperatures)
{
    // The source is calibrated at 20 and measured at 24 degrees, so its effective constants hold
    // for 24 degrees. The different delay shows whether the data window gets copied.
    CTOFTemperatureCompensatedCalibrationConstants sourceConstants = TofCompensated({24.0});
    sourceConstants.effective.delay = 1500.0;
    CCalibrator source(sourceConstants);

    CCalibrator target(TofCompensated({22.0}));
    const auto before = ConstantsOf<CTOFTemperatureCompensatedCalibrationConstants>(target);
    // With 0 as second argument the call reports success but takes nothing over.
    EXPECT_EQ(target.AdaptToReference(source, 0), 1);
    EXPECT_EQ(ConstantsOf<CTOFTemperatureCompensatedCalibrationConstants>(target).effective,
              before.effective);

    EXPECT_EQ(target.AdaptToReference(source, 1), 1);
    const auto after = ConstantsOf<CTOFTemperatureCompensatedCalibrationConstants>(target);
    // The target measures 22 degrees, two below the source's 24, so the correction changes sign: 1
    // + 2 * 5 / 1e6. c1 is multiplied by it and c2 divided.
    const double f = 1.0 + 2.0 * 5.0 / 1e6;
    EXPECT_DOUBLE_EQ(after.effective.c1, sourceConstants.effective.c1 * f);
    EXPECT_DOUBLE_EQ(after.effective.c2, sourceConstants.effective.c2 / f);
    EXPECT_EQ(after.effective.delay, 1000.0); // the own data window stays
    EXPECT_EQ(after.Meas, std::vector<double>{22.0});
    // The source's measured temperature becomes the calibration temperature, since the copied
    // constants apply there.
    EXPECT_EQ(after.TempCalib, std::vector<double>{24.0});

    CCalibrator tof2(Tof2Compensated());
    // Constants of the other variant cannot be converted, and the call answers 111.
    EXPECT_EQ(CCalibratorTestAccess::Imp(target)->CopyCalibration(target, tof2, 1), 111u);
}

// --- Binary state -------------------------------------------------------------------------

TEST(TemperatureCompensatedState, ClassRecordCarriesOneTemperatureAndTheExtensionAll)
{
    CCalibrator one(TofCompensated({22.0}));
    std::vector<uint8_t> bytes;
    one.Serialize(bytes);
    // One measured temperature fits into the class record, so no extension follows and the state
    // ends at byte 80.
    EXPECT_EQ(bytes.size(), 4u + 52u + 24u);

    CCalibrator two(TofCompensated({22.0, 23.5}));
    two.Serialize(bytes);
    // The second temperature brings an extension of 20 header bytes and two doubles. It holds all
    // temperatures, the first one included.
    ASSERT_EQ(bytes.size(), 4u + 52u + 24u + 20u + 16u);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[80], 0xA0);
    EXPECT_EQ(bytes[81], 0xCF);

    const std::unique_ptr<CCalibrator> back = CCalibrator::CreateFromBinaryState(bytes);
    ASSERT_EQ(back->GetCalibrationMode(), 9u);
    const auto cc = ConstantsOf<CTOFTemperatureCompensatedCalibrationConstants>(*back);
    EXPECT_EQ(cc.Meas, (std::vector<double>{22.0, 23.5}));
    EXPECT_EQ(cc.effective, TofCompensated().effective);
    EXPECT_EQ(cc.compensationMode, 1);

    // Without the extension the first temperature and the constants stay.
    bytes.resize(80);
    const auto shortBack = ConstantsOf<CTOFTemperatureCompensatedCalibrationConstants>(
        *CCalibrator::CreateFromBinaryState(bytes));
    EXPECT_EQ(shortBack.Meas, std::vector<double>{22.0});
    EXPECT_EQ(shortBack.effective, TofCompensated().effective);
}

TEST(TemperatureCompensatedState, SensorModesTravelInTheirLossyCode)
{
    struct Case
    {
        int32_t written;
        int32_t read;
    };
    // Mode 3 has no code of its own in the record and comes back as 1, while 1 and 2 survive.
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 1}})
    {
        CTOFTemperatureCompensatedCalibrationConstants tc;
        tc.SetCompensation(Tof(), true, c.written, {20.0}, {20.0}, {5.0});
        CCalibrator f(tc);
        std::vector<uint8_t> bytes;
        f.Serialize(bytes);
        const auto cc = ConstantsOf<CTOFTemperatureCompensatedCalibrationConstants>(
            *CCalibrator::CreateFromBinaryState(bytes));
        EXPECT_EQ(cc.compensationMode, c.read) << c.written;
    }
}

TEST(TemperatureCompensatedState, ReferenceKeyFormCarriesTheCompensation)
{
    CCalibrator f(TofCompensated({22.0, 23.0}));
    std::vector<uint8_t> bytes;
    f.SerializeRefCalib(bytes, 1, 2, 3, 4);
    ASSERT_GE(bytes.size(), 4u + 64u + 24u + 28u);
    EXPECT_EQ(bytes[0], 2);
    // The key parts lie inside the record, counted after the first 4 bytes: part 1 at offset 44
    // and part 4 at offset 46.
    EXPECT_EQ(bytes[4 + 44], 1);
    EXPECT_EQ(bytes[4 + 46], 4);

    const std::unique_ptr<CCalibratorImp> imp = CCalibratorImp::CreateFromBinaryState(bytes);
    ASSERT_NE(imp, nullptr);
    EXPECT_TRUE(imp->HasRefCalibKey());
    EXPECT_EQ(imp->GetRefCalibKeyPart3(), 3);
    // The reference points into imp, which must outlive it. A wrong constants class makes the cast
    // throw and the test fail.
    const auto& cc =
        dynamic_cast<const CTOFTemperatureCompensatedCalibrationConstants&>(*imp->GetCalibConstantsRef());
    EXPECT_EQ(cc.TempCalib, std::vector<double>{20.0});
    EXPECT_EQ(cc.Factor, std::vector<double>{5.0});
    // This form holds the constants at the calibration temperature, so after reading the effective
    // c1 is the reference one, without the 10 ppm.
    EXPECT_NEAR(cc.effective.c1, TofCompensated().c1Ref, 1e-6);
}

TEST(TemperatureCompensatedState, Tof2RecordsCarryAllVectors)
{
    const CTOF2TemperatureCompensatedCalibrationConstants tc = Tof2Compensated();
    CCalibrator f(tc);
    std::vector<uint8_t> bytes;
    f.Serialize(bytes);
    // The 16 bytes are the two measured temperatures as doubles. The key form below has 32
    // instead, for two calibration temperatures and two factors.
    ASSERT_EQ(bytes.size(), 4u + 68u + 16u + 24u);
    auto cc = ConstantsOf<CTOF2TemperatureCompensatedCalibrationConstants>(
        *CCalibrator::CreateFromBinaryState(bytes));
    EXPECT_EQ(cc.Meas, tc.Meas);
    EXPECT_EQ(cc.effective.dm, tc.effective.dm);
    EXPECT_EQ(cc.compensationMode, 2);

    f.SerializeRefCalib(bytes, 9, 8, 7, 6);
    ASSERT_EQ(bytes.size(), 4u + 80u + 32u + 24u);
    const std::unique_ptr<CCalibratorImp> imp = CCalibratorImp::CreateFromBinaryState(bytes);
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(imp->GetRefCalibKeyPart4(), 6);
    const auto& ref =
        dynamic_cast<const CTOF2TemperatureCompensatedCalibrationConstants&>(*imp->GetCalibConstantsRef());
    EXPECT_EQ(ref.TempCalib, tc.TempCalib);
    EXPECT_EQ(ref.Factor, tc.Factor);
    EXPECT_EQ(ref.compensationMode, 2);
    // A relative tolerance, because the value is large and may differ in the last digits after the
    // trip.
    EXPECT_NEAR(ref.c1Ref, tc.c1Ref, tc.c1Ref * 1e-14);
    EXPECT_NEAR(ref.c3Ref, tc.c3Ref, 1e-18);
}

// Byte offsets of the TOF variant's state with two measured temperatures.
constexpr size_t kExtension = 4 + 52 + 24;

std::vector<uint8_t> TwoTemperatureState()
{
    CCalibrator f(TofCompensated({22.0, 23.5}));
    std::vector<uint8_t> bytes;
    f.Serialize(bytes);
    return bytes;
}

// Writes the low byte first, as the state stores its numbers. The caller must leave four bytes
// from at onwards.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (size_t i = 0; i < 4; ++i)
    {
        bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// The 1 at the end only says that nothing was thrown; the created object is discarded.
uint32_t CreateCode(const std::vector<uint8_t>& bytes)
{
    try
    {
        CCalibratorImp::CreateFromBinaryState(bytes);
    }
    catch (const CQORBaseException& e)
    {
        return e.GetCode();
    }
    return 1;
}

TEST(TemperatureCompensatedState, HostileExtensionBlocksAreRefused)
{
    struct Case
    {
        const char* name;
        size_t at;
        uint32_t value;
        bool u16;
        uint32_t code;
    };
    // Offsets count from the start of the extension, which is 36 bytes long here: 1000 exceeds it,
    // 12 is less than its 20-byte header, 40 points behind its end, and 60000 doubles cannot fit.
    const Case cases[] = {
        {"another magic", kExtension, 0xCFA2, true, 1115},
        {"total beyond the input", kExtension + 4, 1000, false, 1106},
        {"total below the header", kExtension + 4, 12, false, 1106},
        {"offset beyond the block", kExtension + 12, 40, false, 1106},
        {"count beyond the block", kExtension + 16, 60000, true, 1106},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = TwoTemperatureState();
        if (c.u16)
        {
            bytes[c.at] = static_cast<uint8_t>(c.value);
            bytes[c.at + 1] = static_cast<uint8_t>(c.value >> 8);
        }
        else
        {
            PutU32(bytes, c.at, c.value);
        }
        EXPECT_EQ(CreateCode(bytes), c.code) << c.name;
    }
    // The unpatched state loads, so each refusal above is due to its patch.
    EXPECT_EQ(CreateCode(TwoTemperatureState()), 1u);
}

TEST(TemperatureCompensatedState, HostileTof2VectorsAreRefused)
{
    CCalibrator f(Tof2Compensated());
    std::vector<uint8_t> bytes;
    f.Serialize(bytes);
    std::vector<uint8_t> count = bytes;
    // 0x40000000 doubles are 2^33 bytes, which is 0 in 32-bit arithmetic. A size check has to use
    // a wider type to notice it.
    PutU32(count, 4 + 64, 0x40000000u);
    EXPECT_EQ(CreateCode(count), 1106u);
    std::vector<uint8_t> offset = bytes;
    // Adding the 16 bytes of the two doubles to this offset wraps to 0 in 32 bits, so the sum must
    // not be formed in that width either.
    PutU32(offset, 4 + 60, 0xFFFFFFF0u);
    EXPECT_EQ(CreateCode(offset), 1106u);
}

TEST(TemperatureCompensatedState, CountsThatDoNotFitTheirFieldAreRefused)
{
    CTOFTemperatureCompensatedCalibrationConstants tc = TofCompensated();
    // The extension counts in 16 bits, at most 65535. Cut to that width, 70000 would be written as
    // 4464 and the state would be read back wrongly, hence the refusal with 1105.
    tc.Meas.assign(70000, 22.0);
    CTOFTemperatureCompensatedCalibImp imp;
    imp.SetCalibConstants(tc);
    std::vector<uint8_t> bytes;
    try
    {
        imp.WriteBinaryState(bytes);
        FAIL();
    }
    catch (const CQORBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 1105u);
    }

    CTOF2TemperatureCompensatedCalibrationConstants tc2 = Tof2Compensated();
    tc2.TempCalib.assign(70000, 20.0);
    CTOF2TemperatureCompensatedCalibImp imp2;
    imp2.SetCalibConstants(tc2);
    // The key form of the TOF2 variant refuses the same count for the calibration temperatures.
    EXPECT_THROW(imp2.WriteRefKeyBinaryState(bytes, 1, 2, 3, 4), CQORBaseException);
    imp2.WriteBinaryState(bytes); // the class record counts in 32 bits
}

} // namespace
