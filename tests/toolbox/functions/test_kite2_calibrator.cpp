// The Kite2 fragment calibrator over the function-object library's
// polynomial element (function type 6).
#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/CalibrateData.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/Kite2CalibImp.h"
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

// Registration runs during static initialisation, before the tests build any polynomial of type 6;
// the comma expression only gives the call a value to store.
const bool kRegistered = (RegisterFunctionObjects(), true);

using FragmentTest::Poly;


// t - TKite = 100 + 1000 sqrt(m) for parent mass 1000 over s in [1, 50];
// TKite 50; indices (times) 100 .. 60000; the mass correction `correction`
// (a polynomial in m at parent mass 2465).
CKite2CalibrationConstants Constants(bool extend, uint32_t correctionFlag,
                                     std::vector<double> correction = {0.0, 1.0})
{
    CKite2CalibrationConstants cc;
    cc.SetPolynomials({Poly({100.0, 1000.0}, 1000.0, 1.0, 50.0)}, Poly(std::move(correction), 2465.0, 0.0, 8000.0),
                      {}, 1, static_cast<int32_t>(correctionFlag));
    // The parent mass 1000 and TKite 50 match those given to the time polynomial. The indices 100
    // and 60000 bound the search when `extend` is false.
    cc.SetTOFConstants(Tof(), 1000.0, 50.0, 100, 60000, extend);
    return cc;
}

CKite2CalibImp Calibrated(const CKite2CalibrationConstants& cc)
{
    return FragmentTest::Calibrated<CKite2CalibImp>(cc);
}

TEST(Kite2Calibrator, NewCalibratorRefusesWithStatus100)
{
    ASSERT_TRUE(kRegistered);
    CKite2CalibImp imp;
    EXPECT_EQ(imp.MassToRaw(500.0), 0.0);
    EXPECT_EQ(imp.GetStatus(), 100u);
    EXPECT_EQ(imp.GetCalibrationType(), 8u);
    std::vector<double> masses;
    // The vector form returns the status itself and still sizes the output to the input, filled
    // with zeros, so a caller can index it after a refusal.
    EXPECT_EQ(imp.RawToMass(std::vector<double>{1.0, 2.0}, masses), 100u);
    EXPECT_EQ(masses, (std::vector<double>{0.0, 0.0}));
}

TEST(Kite2Calibrator, MassTimeMassRoundTripWithIdentityCorrection)
{
    // Within the polynomial's range both ways of setting the search bounds must give the same
    // masses.
    for (const bool extend : {false, true})
    {
        CKite2CalibImp imp = Calibrated(Constants(extend, 1));
        ASSERT_TRUE(imp.IsValid()) << extend;
        ASSERT_EQ(imp.GetStatus(), 1u);
        for (const double m : {2.0, 150.0, 999.5, 2400.0})
        {
            const double t = imp.MassToRaw(m);
            // The 150 is the polynomial's 100 plus TKite 50. All four masses have roots between
            // 1.41 and 48.99, inside the polynomial's range of 1 to 50.
            EXPECT_NEAR(t, 150.0 + 1000.0 * std::sqrt(m), 1e-9 * t) << m;
            EXPECT_NEAR(imp.RawToMass(t), m, 1e-9 * m) << m << " " << extend;
        }
        // The vector forms agree, also for times in descending order.
        const std::vector<double> times = {50150.0, 30150.0, 10150.0, 1150.0};
        std::vector<double> masses;
        EXPECT_EQ(imp.RawToMass(times, masses), 1u);
        for (size_t i = 0; i < times.size(); ++i)
        {
            // Undoes t = 150 + 1000 s; the last time, 1150, lands exactly on the lower limit s =
            // 1.
            const double s = (times[i] - 150.0) / 1000.0;
            EXPECT_NEAR(masses[i], s * s, 1e-9 * s * s) << i << " " << extend;
        }
        std::vector<double> back;
        EXPECT_EQ(imp.MassToRaw(masses, back), 1u);
        EXPECT_NEAR(back[2], 10150.0, 1e-6);
    }
}

TEST(Kite2Calibrator, SearchBoundsWithoutExtensionEncloseTheSpectrumTimes)
{
    CKite2CalibImp imp = Calibrated(Constants(false, 1));
    // T(s) = 59951 at s = 59.851; T never reaches 49 above s = 0.
    EXPECT_NEAR(imp.GetSearchUpperBound(), 59.851, 1e-9);
    // The two times are one unit outside the index range, less TKite: 60000 + 1 - 50 = 59951 and
    // 100 - 1 - 50 = 49. As T(0) is already 100, the lower bound stays at 0.
    EXPECT_EQ(imp.GetSearchLowerBound(), 0.0);
    // s = 59.85 gives a mass of about 3582. A search ending at the polynomial's own limit 50 could
    // not get past 2500.
    EXPECT_GT(imp.RawToMass(60000.0), 3500.0);
}

TEST(Kite2Calibrator, ExtensionMovesTheUpperBoundAndKeepsIt)
{
    struct Case
    {
        const char* name;
        double upper;
        double time;
        double expectedUpper;
    };
    // The roots sought are s = 150, 5 and about 1e13. The first takes 50 to 100 and 200, the
    // second 0.5 to 10.5. The third doubles until the bound exceeds 1e10: 50 * 2^27 is about
    // 6.7e9, 50 * 2^28 about 1.3e10.
    const Case cases[] = {
        {"doubling", 50.0, 150.0 + 1000.0 * 150.0, 200.0},
        {"+10 at or below 1", 0.5, 150.0 + 1000.0 * 5.0, 10.5},
        {"stops at 1e10", 50.0, 1e16, 50.0 * std::pow(2.0, 28)},
    };
    for (const Case& c : cases)
    {
        CKite2CalibrationConstants cc;
        cc.SetPolynomials({Poly({100.0, 1000.0}, 1000.0, 0.0, c.upper)}, Poly({0.0, 1.0}, 2465.0, 0.0, 8000.0), {},
                          1, 0);
        cc.SetTOFConstants(Tof(), 1000.0, 50.0, 100, 60000, true);
        CKite2CalibImp imp = Calibrated(cc);
        const double m = imp.RawToMass(c.time);
        EXPECT_DOUBLE_EQ(imp.GetSearchUpperBound(), c.expectedUpper) << c.name;
        if (c.time < 1e15)
        {
            const double s = (c.time - 150.0) / 1000.0;
            EXPECT_NEAR(m, s * s, 1e-9 * s * s) << c.name;
        }
        else
        {
            // The bound stopped short of the root, so the time has no mass and the result is 0.
            EXPECT_EQ(m, 0.0) << c.name;
        }
        // A time with its root at s = 1 needs no extension, yet the widened bound stays: earlier
        // calls shape the range of later ones.
        imp.RawToMass(1150.0);
        EXPECT_DOUBLE_EQ(imp.GetSearchUpperBound(), c.expectedUpper) << c.name;
    }
}

// Flag 0: time to mass is the inverted time function alone, while mass to
// time still corrects; with C(m) = 2 m the two then differ by that factor.
TEST(Kite2Calibrator, WithoutMassCorrectionFlagTimeToMassSkipsTheCorrection)
{
    CKite2CalibImp without = Calibrated(Constants(true, 0, {0.0, 2.0}));
    CKite2CalibImp with = Calibrated(Constants(true, 1, {0.0, 2.0}));
    // Both calibrators share the mass-to-time path, so one time serves both: C(400) = 800 and t =
    // 150 + 1000 sqrt(800), about 28434.
    const double t = without.MassToRaw(400.0);
    EXPECT_NEAR(t, 150.0 + 1000.0 * std::sqrt(800.0), 1e-9 * t);
    EXPECT_NEAR(without.RawToMass(t), 800.0, 1e-7);
    EXPECT_NEAR(with.RawToMass(t), 400.0, 1e-7);
}

TEST(Kite2Calibrator, CopyCalibrationKeepsTimingParentMassAndTKite)
{
    CKite2CalibrationConstants own = Constants(false, 1);
    own.SetTOFConstants(Tof(7.0), 900.0, 60.0, 100, 60000, false);
    CKite2CalibrationConstants other = Constants(true, 1);
    CTOFCalibrationConstants tof = Tof(3.0);
    // Timebase and c1 are made to differ from the target's 1 and 1e6, so the checks below can tell
    // which side each field came from.
    tof.m_timebase = 2.0;
    tof.c1 = 3e6;
    other.SetTOFConstants(tof, 1200.0, 40.0, 5, 7000, true);
    CCalibrator target(own);
    const CCalibrator source(other);
    CKite2CalibImp imp = Calibrated(own);
    EXPECT_EQ(imp.CopyCalibration(target, source, 0), 1u);
    CKite2CalibrationConstants after;
    // The merged constants are read from the implementation, not from the target facade. Delay,
    // timebase, parent mass and TKite are the target's; c1, the index limit and the extension flag
    // are the source's.
    imp.GetCalibConstants(after);
    EXPECT_EQ(after.tofConstants.delay, 7.0);
    EXPECT_EQ(after.tofConstants.m_timebase, 1.0);
    EXPECT_EQ(after.tofConstants.c1, 3e6);
    EXPECT_EQ(after.parentMass, 900.0);
    EXPECT_EQ(after.tKite, 60.0);
    EXPECT_EQ(after.tofOption2, 7000);
    EXPECT_TRUE(after.tofFlag);
    const CCalibrator tofFacade(Tof());
    // A source of another calibration type is turned down with status 111 instead of an exception.
    EXPECT_EQ(imp.CopyCalibration(target, tofFacade, 0), 111u);
}

TEST(Kite2Calibrator, ForeignConstantsAreRefused)
{
    CKite2CalibImp imp = Calibrated(Constants(false, 1));
    CTOFCalibrationConstants tof;
    try
    {
        // Reading into foreign constants reports the toolbox's own exception, while setting from
        // them below lets std::bad_cast through, so callers have to expect both.
        imp.GetCalibConstants(tof);
        FAIL() << "no exception";
    }
    catch (const EXCEPTION::CBaseException& e)
    {
        EXPECT_EQ(e.GetText(), "GetCalibConstants, cast of cc failed");
    }
    EXPECT_THROW(imp.SetCalibConstants(tof), std::bad_cast);
    imp.SetOption2(7);
    EXPECT_EQ(imp.GetOption2(), 7u);
    double delay = 0.0, timebase = 0.0, c0 = 0.0, c1 = 0.0, c2 = 0.0;
    imp.GetTOFParameters(delay, timebase, c0, c1, c2);
    // The refused constants left no trace: c1 is still the 1e6 of the first calibration.
    EXPECT_EQ(c1, 1e6);
}

TEST(Kite2Calibrator, RestoreLeavesTheCalibratorValidAlsoWhenInvalid)
{
    CKite2CalibImp imp = Calibrated(Constants(false, 1));
    CKite2CalibrationConstants invalid;
    imp.SetCalibConstants(invalid);
    // The save happens while the invalid constants are in place, so the restore brings those back
    // and not the first set. Afterwards IsValid is true whatever they hold, and only the status
    // 109 still tells of the problem.
    imp.SaveCalibConstants();
    imp.RestoreCalibConstants();
    EXPECT_TRUE(imp.IsValid());
    EXPECT_EQ(imp.GetStatus(), 109u);
}

TEST(Kite2Calibrator, ErrorsUseEachRecordsParentMassAndTKite)
{
    CCalibrator facade(Constants(false, 1));
    CKite2CalibImp imp = Calibrated(Constants(false, 1));
    CKite2CalibrateData record;
    record.SetParentMass(1000.0);
    record.SetTKite(50.0);
    record.SetRawPositions({150.0 + 1000.0 * 20.0, 150.0 + 1000.0 * 30.0});
    record.SetReferenceMasses({400.0, 0.0});
    // The list only borrows the record. The null entry has to be skipped.
    std::vector<CBaseCalibrateData*> list = {nullptr, &record};
    imp.CalcErrorInPPM(facade, list);
    std::vector<double> d;
    record.GetMassDeviations(d);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NEAR(d[0], 0.0, 1e-6);
    // The second position has reference mass 0, for which no relative error exists; its deviation
    // is reported as 0.
    EXPECT_EQ(d[1], 0.0);
    // A TKite larger by 100 moves every time: 400 is then found 100 later.
    record.SetTKite(150.0);
    imp.CalcErrorInPPM(facade, list);
    record.GetMassDeviations(d);
    // s = 19.9 gives mass 396.01, a deviation of about -9975 ppm. The calibrator's own TKite is
    // still 50, so the shift comes from the record alone.
    const double s = (150.0 + 1000.0 * 20.0 - 250.0) / 1000.0;
    EXPECT_NEAR(d[0], (s * s - 400.0) / 400.0 * 1e6, 1e-3);
}

TEST(Kite2Calibrator, FitWithoutAFragmentAbove60Fails)
{
    CCalibrator facade(Constants(false, 1));
    // The reference masses 1 and 2 both lie below 60, which leaves the fit without a point; it
    // reports this by its return value.
    EXPECT_FALSE(facade.Calibrate(std::vector<double>{1000.0, 2000.0}, std::vector<double>{1.0, 2.0}));
}

TEST(Kite2Calibrator, FacadeRoundTripsThroughEnvelopeAndText)
{
    CKite2CalibrationConstants cc = Constants(false, 1);
    // The adjusted value takes the place of TKite 50 in the conversion: mass 400 is expected at
    // 100 + 55 + 1000 * 20 = 20155.
    cc.SetTKiteAdjusted(55.0);
    CCalibrator facade(cc);
    ASSERT_EQ(facade.GetCalibrationMode(), 10u);
    ASSERT_EQ(facade.GetCalibrationError(), 1u);
    std::vector<uint8_t> bytes;
    facade.Serialize(bytes);
    // The envelope opens with the calibration type 8, which is not the facade's mode 10.
    EXPECT_EQ(bytes[0], 8u);
    const std::unique_ptr<CCalibrator> back = CCalibrator::CreateFromBinaryState(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCalibrationMode(), 10u);
    EXPECT_DOUBLE_EQ(back->MassToRaw(400.0), facade.MassToRaw(400.0));
    EXPECT_NEAR(facade.MassToRaw(400.0), 155.0 + 20000.0, 1e-9);

    std::stringstream text;
    text << facade;
    // The facade starts out with 5, so the mode 10 checked below must come from the text.
    CCalibrator fromText(5u);
    text >> fromText;
    EXPECT_EQ(fromText.GetCalibrationMode(), 10u);
    // Equal times also show that the adjusted TKite survived the text form; with 50 the result
    // would be 5 lower.
    EXPECT_DOUBLE_EQ(fromText.MassToRaw(400.0), facade.MassToRaw(400.0));
}

} // namespace
