/*
 * Checks a calibration in two stages: the TOF part turns a time into a TOF mass x, and a
 * polynomial F in sqrt(x) turns that into a fragment mass. The way back solves F for x, which
 * needs F to rise over the whole domain, so several tests watch how the domain limits and the
 * slopes beyond them are set. The remaining tests fix the byte layout of the state record, whose
 * three types differ in the coefficient lists they carry, and its round trip through the
 * CCalibrator facade. A set of constants can be valid and still have a status that refuses
 * conversions.
 */
#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/FragmentStateRecords.h"
#include "toolbox/calibration/PSDCalibImp.h"
#include "toolbox/core/BaseException.h"
#include "toolbox/core/QORException.h"

#include "StateBytes.h"

#include "FragmentTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace KORU::QOR;
using namespace StateBytes;

namespace
{

// Time = 1000 sqrt(m) at one index per time unit: index i holds TOF mass
// (i / 1000)^2.
CTOFCalibrationConstants Tof(double c1 = 1e6)
{
    // The factor 1000 goes with c1 = 1e6. A larger c1 gives larger TOF masses at the same index:
    // index 1000000 is mass 1e6 here but 1e20 with c1 = 1e20.
    return FragmentTest::UnitTof(0.0, c1);
}

// Type 3 with F(x) = 0.5 x over the indices 10000 .. 44721 (TOF masses
// 100 .. 1999.96).
CPSDCalibrationConstants HalfMass()
{
    CPSDCalibrationConstants cc;
    // The factor 0.5 comes from the two settings, 1.0 / 2.0. Type 3 has no coefficient list of its
    // own.
    cc.SetType3(Tof(), 2.0, 1.0, 1000.0, 10000, 44721);
    return cc;
}

CPSDCalibImp Calibrated(const CPSDCalibrationConstants& cc)
{
    return FragmentTest::Calibrated<CPSDCalibImp>(cc);
}

TEST(PsdCalibrator, NewCalibratorRefusesWithStatus100)
{
    CPSDCalibImp imp;
    EXPECT_EQ(imp.RawToMass(1000.0), 0.0);
    EXPECT_EQ(imp.GetStatus(), 100u);
    EXPECT_EQ(imp.MassToRaw(1000.0), 0.0);
    std::vector<double> out;
    EXPECT_EQ(imp.RawToMass(std::vector<double>{1.0}, out), 100u);

    // Even with usable constants and three pairs, Calibrate returns false for this mode. Mode 6 is
    // also the number that leads the serialized envelope.
    CCalibrator facade(HalfMass());
    EXPECT_EQ(facade.GetCalibrationMode(), 6u);
    EXPECT_FALSE(facade.Calibrate(std::vector<double>{1.0, 2.0, 3.0}, std::vector<double>{1.0, 2.0, 3.0}));
}

TEST(PsdCalibrator, ZeroSlopeOfTheTofPartRefusesWith103)
{
    CPSDCalibrationConstants cc;
    cc.SetType3(Tof(0.0), 2.0, 1.0, 1000.0, 10000, 44721);
    CPSDCalibImp imp = Calibrated(cc);
    // The constants count as valid although no conversion can work, so IsValid() alone does not
    // tell whether a result is usable; the status does.
    EXPECT_TRUE(imp.IsValid());
    EXPECT_EQ(imp.RawToMass(1000.0), 0.0);
    EXPECT_EQ(imp.GetStatus(), 103u);
}

TEST(PsdCalibrator, FragmentPolynomialWithItsLinearExtension)
{
    CPSDCalibImp imp = Calibrated(HalfMass());
    EXPECT_EQ(imp.GetStatus(), 1u);
    // The domain reaches 0.001 beyond the TOF masses of the first and last index, 10^2 = 100 and
    // 44.721^2 = 1999.97.
    EXPECT_NEAR(imp.GetTOFMassMin(), 100.0 - 0.001, 1e-9);
    const double max = imp.GetTOFMassMax();
    EXPECT_NEAR(max, 44.721 * 44.721 + 0.001, 1e-9);
    EXPECT_NEAR(imp.GetSlopeHigh(), 0.5 - 1e-6, 1e-12);
    EXPECT_NEAR(imp.GetSlopeLow(), 0.5 + 1e-6, 1e-12);
    EXPECT_DOUBLE_EQ(imp.AppMassToMass(1000.0), 500.0);
    // 2100 lies above the domain, so F continues as a straight line from its value at the upper
    // limit: about 999.98 + 100.03 * 0.5 = 1050. Taking F(max) as the starting point keeps the
    // function without a jump there.
    EXPECT_DOUBLE_EQ(imp.AppMassToMass(2100.0), 0.5 * max + (2100.0 - max) * imp.GetSlopeHigh());
    EXPECT_NEAR(imp.AppMassToMass(imp.MassToAppMass(500.0)), 500.0, 500.0 * 1e-10);
    EXPECT_NEAR(imp.MassToAppMass(500.0), 1000.0, 1e-6);
}

TEST(PsdCalibrator, VectorInverseStartsEachSolveAtThePreviousRoot)
{
    CPSDCalibImp imp = Calibrated(HalfMass());
    // The masses include a tiny step, a jump down and a jump up, so a start value taken from the
    // previous element may be close or far off. Each solve must still arrive at twice the fragment
    // mass.
    std::vector<double> masses = {500.0, 500.5, 250.0, 900.0};
    // The call overwrites its argument with the results, so the input is copied first for the
    // comparison.
    const std::vector<double> fragments = masses;
    EXPECT_EQ(imp.MassToAppMass(masses), 1u);
    for (size_t i = 0; i < masses.size(); ++i)
    {
        EXPECT_NEAR(masses[i], 2.0 * fragments[i], 1e-6) << i;
    }
    std::vector<double> empty;
    EXPECT_EQ(imp.MassToAppMass(empty), 1u);
    EXPECT_TRUE(empty.empty());
}

TEST(PsdCalibrator, TimesAndFragmentMassesRoundTrip)
{
    CCalibrator facade(HalfMass());
    ASSERT_EQ(facade.GetCalibrationError(), 1u);
    // Time 31622.78 is TOF mass 1000, fragment mass 500.
    EXPECT_NEAR(facade.RawToMass(1000.0 * std::sqrt(1000.0)), 500.0, 1e-9);
    // These times are TOF masses 225, 400, 900 and 1600, all inside the domain, so the linear
    // extension plays no part here.
    std::vector<double> times = {15000.0, 20000.0, 30000.0, 40000.0};
    std::vector<double> masses;
    EXPECT_EQ(facade.RawToMass(times, masses), 1u);
    std::vector<double> back;
    EXPECT_EQ(facade.MassToRaw(masses, back), 1u);
    for (size_t i = 0; i < times.size(); ++i)
    {
        EXPECT_NEAR(masses[i], 0.5 * (times[i] / 1000.0) * (times[i] / 1000.0), 1e-9) << i;
        EXPECT_NEAR(back[i], times[i], 1e-6) << i;
        EXPECT_NEAR(facade.MassToRaw(masses[i]), times[i], 1e-6) << i;
    }
    // With a delay of zero and one index per time unit, index and time are the same number.
    EXPECT_DOUBLE_EQ(facade.DIndexToRaw(12345.0), 12345.0);
}

TEST(PsdCalibrator, StatusFollowsTheMainCalibration)
{
    CPSDCalibImp imp = Calibrated(HalfMass());
    imp.SetStatus(1);
    EXPECT_EQ(imp.GetStatus(), 1u);
    imp.SetStatus(109);
    EXPECT_EQ(imp.GetStatus(), 109u);
}

TEST(PsdCalibrator, WithoutReferenceSettingTheSlopesStay)
{
    CPSDCalibrationConstants cc;
    // With 0.0 as the first setting there is no ratio to scale by. Both slopes stay at 1.0 and the
    // status becomes 109, yet the constants remain valid.
    cc.SetType3(Tof(), 0.0, 1.0, 1000.0, 10000, 44721);
    CPSDCalibImp imp = Calibrated(cc);
    EXPECT_EQ(imp.GetSlopeLow(), 1.0);
    EXPECT_EQ(imp.GetSlopeHigh(), 1.0);
    EXPECT_EQ(imp.GetStatus(), 109u);
    EXPECT_TRUE(imp.IsValid());
}

// A polynomial that falls at small TOF masses but rises around the centre
// mass: the domain narrows around the centre in steps of 0.05 c.
TEST(PsdCalibrator, DomainNarrowsAroundTheCentreWhereThePolynomialFalls)
{
    CPSDCalibrationConstants cc;
    // F(x) = x - 40 sqrt(x) falls below x = 400 and rises above.
    cc.SetType1(Tof(), {0.0, -40.0, 1.0}, 1000.0, 1.0, 1000.0, 10000, 44721);
    // The slope of F is 1 - 20 / sqrt(x), zero at x = 400. The indices alone would give a domain
    // from 100 to about 2000, whose lower part falls and could not be inverted uniquely.
    CPSDCalibImp imp = Calibrated(cc);
    const double c = 1000.0;
    EXPECT_GE(imp.GetTOFMassMin(), 0.6 * c - 1e-9);
    EXPECT_LE(imp.GetTOFMassMin(), 0.8 * c + 1e-9);
    EXPECT_GE(imp.GetTOFMassMax(), c - 1e-9);
    EXPECT_LE(imp.GetTOFMassMax(), 1.2 * c + 1e-9);
    // The lower limit must be one of 600, 650, 700 and so on. The added 1e-9 keeps a limit a
    // rounding error below such a value from leaving a remainder near 50 instead of 0.
    EXPECT_NEAR(std::fmod(imp.GetTOFMassMin() - 0.6 * c + 1e-9, 0.05 * c), 0.0, 1e-6);
}

// TOF masses up to 1e20: the scans of the domain check and the validation
// test a bounded number of pairs instead of every integer.
TEST(PsdCalibrator, HugeTofMassRangeIsCheckedInBoundedTime)
{
    CPSDCalibrationConstants cc;
    cc.SetType3(Tof(1e20), 2.0, 1.0, 1e15, 1, 1000000);
    CPSDCalibImp imp = Calibrated(cc);
    EXPECT_GT(imp.GetTOFMassMax(), 1e19);
    // One step per integer would mean more than 1e19 steps, so this test would not come to an end.
    EXPECT_EQ(imp.CheckCalibConstants(), 1u);
}

TEST(PsdCalibrator, CopyCalibrationKeepsOwnAxisAndSettings)
{
    CPSDCalibrationConstants own;
    CTOFCalibrationConstants tof = Tof();
    tof.delay = 5.0;
    own.SetType1(tof, {0.0, 0.0, 1.0}, 2.0, 3.0, 1000.0, 10000, 44721);
    CPSDCalibrationConstants other;
    other.SetType1(Tof(2e6), {0.0, 0.0, 2.0}, 2.0, 1.0, 800.0, 10000, 44721);
    CCalibrator target(own);
    const CCalibrator source(other);
    CPSDCalibImp imp = Calibrated(own);
    // The slope c1 and the coefficients come from the source, while the delay and the two settings
    // stay those of the object. The values differ between own and other so that each check shows
    // which side it came from.
    EXPECT_EQ(imp.CopyCalibration(target, source, 0), 1u);
    CPSDCalibrationConstants after;
    imp.GetCalibConstants(after);
    EXPECT_EQ(after.tofConstants.c1, 2e6);
    EXPECT_EQ(after.tofConstants.delay, 5.0);
    EXPECT_EQ(after.scaleSetting, 3.0);
    EXPECT_EQ(after.currentSetting, 1000.0);
    EXPECT_EQ(after.coefficients1, (std::vector<double>{0.0, 0.0, 2.0}));
    const CCalibrator tofFacade(Tof());
    // A source of another calibration class has no PSD constants to copy and is refused with 111.
    EXPECT_EQ(imp.CopyCalibration(target, tofFacade, 0), 111u);
}

TEST(PsdCalibrator, ConstantsOfAnotherClassAreRefused)
{
    CPSDCalibImp imp = Calibrated(HalfMass());
    CTOFCalibrationConstants tof;
    // Both getters, for the current and the saved constants, must refuse in the same way.
    // ADD_FAILURE does not leave the test as FAIL would, so the second getter and the checks below
    // still run.
    for (int saved = 0; saved < 2; ++saved)
    {
        try
        {
            saved ? imp.GetSavedCalibConstants(tof) : imp.GetCalibConstants(tof);
            ADD_FAILURE() << "no exception";
        }
        catch (const EXCEPTION::CBaseException& e)
        {
            EXPECT_EQ(e.GetText(), "GetCalibConstants, cast of cc failed");
        }
    }
    EXPECT_THROW(imp.SetCalibConstants(tof), std::bad_cast);
    double a = 0.0, b = 0.0;
    // The refused setter must leave the earlier settings, 2.0 and 1.0, in place.
    imp.GetPSDParameters(a, b);
    EXPECT_EQ(a, 2.0);
    EXPECT_EQ(b, 1.0);
}

// --- State ---------------------------------------------------------------------------

std::vector<uint8_t> StateOf(const CPSDCalibrationConstants& cc)
{
    // This is the class record alone, without the envelope that the facade's Serialize puts around
    // it.
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    Calibrated(cc).WriteState(writer);
    return bytes;
}




TEST(PsdState, LayoutByType)
{
    CPSDCalibrationConstants type1;
    type1.SetType1(Tof(), {1, 2, 3, 4}, 2.0, 1.0, 1000.0, 10, 20);
    CPSDCalibrationConstants type2;
    type2.SetType2(Tof(), {1, 2, 3, 4, 5}, {6, 7, 8}, 2.0, 1.0, 1000.0, 3.0, 10, 20);
    struct Case
    {
        const char* name;
        CPSDCalibrationConstants cc;
        size_t length;
        uint32_t offsets[3];
        uint16_t counts[3];
    };
    // The header takes 104 bytes and the coefficients follow as doubles. Type 1 adds 4 * 8 = 32
    // bytes, giving 136. Type 2 has its first list at 104 and its second at 104 + 5 * 8 = 144,
    // ending at 168. A list that a type does not use has offset 0 and count 0.
    const Case cases[] = {
        {"type 3", HalfMass(), 104, {0, 0, 0}, {0, 0, 0}},
        {"type 1", type1, 136, {104, 0, 0}, {4, 0, 0}},
        {"type 2", type2, 168, {0, 104, 144}, {0, 5, 3}},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = StateOf(c.cc);
        ASSERT_EQ(bytes.size(), c.length) << c.name;
        for (size_t k = 0; k < 3; ++k)
        {
            // Three 32-bit offsets start at byte 84 and three 16-bit counts follow them at byte
            // 96, in the same order.
            EXPECT_EQ(U32At(bytes, 84 + 4 * k), c.offsets[k]) << c.name << k;
            EXPECT_EQ(U16At(bytes, 96 + 2 * k), c.counts[k]) << c.name << k;
        }
        CByteBufferReader reader(bytes);
        CPSDCalibImp back;
        back.ReadState(reader);
        EXPECT_TRUE(reader.AtEnd()) << c.name;
        CPSDCalibrationConstants read;
        back.GetCalibConstants(read);
        // The effective coefficients have no section in the record, so equality shows that reading
        // works them out again from the stored values.
        EXPECT_EQ(read.effectiveCoefficients, c.cc.effectiveCoefficients) << c.name;
        EXPECT_EQ(read.GetPSDType(), c.cc.GetPSDType()) << c.name;
    }
}

TEST(PsdState, IndicesAreRoundedHalfAwayFromZero)
{
    CPSDCalibrationConstants cc = HalfMass();
    // The range is held as doubles but written as 32-bit integers at bytes 72 and 76. Plain
    // truncation would give 99 for both values.
    cc.rangeStart = 99.4;
    cc.rangeEnd = 99.5;
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    FragmentStateRecords::WritePSD(writer, cc);
    EXPECT_EQ(U32At(bytes, 72), 99u);
    EXPECT_EQ(U32At(bytes, 76), 100u);
}

TEST(PsdState, UnknownTypeWritesNothing)
{
    CPSDCalibrationConstants cc = HalfMass();
    // The type has to be checked before the first byte goes out; otherwise the buffer would be
    // left with the start of a record that cannot be read back.
    cc.psdType = 7;
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    try
    {
        FragmentStateRecords::WritePSD(writer, cc);
        FAIL() << "no exception";
    }
    catch (const CQORBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 1114u);
    }
    EXPECT_TRUE(bytes.empty());
}

TEST(PsdState, SectionsAreFoundThroughTheirOffsetsAndCheckedAgainstTheEnd)
{
    CPSDCalibrationConstants cc;
    cc.SetType1(Tof(), {1, 2, 3, 4}, 2.0, 1.0, 1000.0, 10, 20);
    const std::vector<uint8_t> good = StateOf(cc);
    // A writer with a longer header: the section moves by 16 bytes.
    std::vector<uint8_t> gap = good;
    gap.insert(gap.begin() + 104, 16, 0xEE);
    // The list now starts at 104 + 16 = 120. A reader that assumed a fixed header length would
    // take the 0xEE filler for coefficients.
    PutU32(gap, 84, 120);
    CPSDCalibrationConstants read;
    CByteBufferReader reader(gap);
    FragmentStateRecords::ReadPSD(reader, read);
    EXPECT_EQ(read.coefficients1, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_TRUE(reader.AtEnd());

    // Three ways to run past the end: an offset far beyond the buffer, a last coefficient short of
    // one byte, and a header cut to 100 of its 104 bytes.
    std::vector<uint8_t> far = good;
    PutU32(far, 84, 0xFFFFFF00u);
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<uint8_t> header(good.begin(), good.begin() + 100);
    for (std::vector<uint8_t>* bytes : {&far, &cut, &header})
    {
        CPSDCalibrationConstants kept = HalfMass();
        CByteBufferReader r(*bytes);
        try
        {
            FragmentStateRecords::ReadPSD(r, kept);
            ADD_FAILURE() << "no exception";
        }
        catch (const CQORBaseException& e)
        {
            EXPECT_EQ(e.GetCode(), 1106u);
        }
        // The record holds type 1, so a target still of type 3 shows that the constants are not
        // touched until every check has passed.
        EXPECT_EQ(kept.GetPSDType(), 3);
    }
}

TEST(PsdState, FacadeRoundTripsThroughEnvelopeAndText)
{
    CPSDCalibrationConstants cc;
    cc.SetType1(Tof(), {0.0, 0.0, 1.0}, 2.0, 1.0, 1000.0, 10000, 44721);
    CCalibrator facade(cc);
    std::vector<uint8_t> bytes;
    facade.Serialize(bytes);
    EXPECT_EQ(U16At(bytes, 0), 6u);
    const std::unique_ptr<CCalibrator> back = CCalibrator::CreateFromBinaryState(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCalibrationMode(), 6u);
    EXPECT_DOUBLE_EQ(back->RawToMass(30000.0), facade.RawToMass(30000.0));

    std::stringstream text;
    text << facade;
    // The reading calibrator starts in mode 5 and must end in mode 6, so the text decides the
    // calibration class and the one held before is replaced.
    CCalibrator read(5u);
    text >> read;
    EXPECT_EQ(read.GetCalibrationMode(), 6u);
    EXPECT_DOUBLE_EQ(read.RawToMass(30000.0), facade.RawToMass(30000.0));
}

} // namespace
