/*
 * Checks the facade as an owner of a calibrator: how mode and constants choose the implementation,
 * how the status of both layers combines, and how copies, comparison and serialization treat the
 * state. Some tests reach the implementation through CCalibratorTestAccess, either to read its
 * status next to the facade's or to install one that throws. A facade at status 1 reports what its
 * implementation reports, and a facade without a calibration reports 100. Many tests change one
 * facade step by step, so the order of their calls matters.
 */
#include "CalibratorTestSupport.h"

#include "toolbox/calibration/CalibrateData.h"
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using namespace KORU::QOR;
using namespace CalibratorTest;

namespace
{

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Gives the code of the exception raised by the text form, or 0 when nothing is raised. Exceptions
// of other types pass through and fail the test.
uint32_t SerializeCode(CCalibrator& f)
{
    try
    {
        std::string text;
        f.Serialize(text);
    }
    catch (const CQORBaseException& e)
    {
        return e.GetCode();
    }
    return 0;
}

// Smallest concrete record: the base class leaves the mode open, and mode 1 matches the TOF
// facades used here.
class CRecord : public CBaseCalibrateData
{
public:
    uint32_t GetCalibrationMode() const override { return 1; }
};

} // namespace

TEST(CalibratorFacade, ModesWithoutImplementation)
{
    // Invalid modes keep the value given to the constructor; mode 5 and the
    // modes whose calibrators are not available hold no implementation.
    for (uint32_t mode : {0u, 14u, 5u, 2u, 3u, 4u, 6u, 7u, 8u, 9u, 10u, 11u, 13u})
    {
        CCalibrator f(mode);
        EXPECT_EQ(f.GetCalibrationMode(), mode);
        EXPECT_FALSE(f.IsCalibrated()) << mode;
        EXPECT_EQ(f.GetCalibrationError(), 100u);
        EXPECT_EQ(f.CloneImplementation(), nullptr);
    }
    CCalibrator tof(1u);
    EXPECT_NE(CCalibratorTestAccess::Imp(tof), nullptr);
    // The code 100 alone does not tell a missing implementation from one without constants, so the
    // pointer is checked separately.
    EXPECT_EQ(tof.GetCalibrationError(), 100u); // an implementation, but not calibrated
    EXPECT_FALSE(tof.IsCalibrated());
}

// Unlike the constructor, which keeps an invalid mode as given, the setter leaves the old mode 1
// in place. Mode and implementation then disagree, so the mode must not be read as a sign that a
// calibrator exists.
TEST(CalibratorFacade, InvalidModeDropsTheImplementationAndKeepsTheMode)
{
    CCalibrator f = CalibratedFacade();
    ASSERT_TRUE(f.IsCalibrated());
    EXPECT_EQ(f.SetCalibrationMode(14), nullptr);
    EXPECT_EQ(f.GetCalibrationMode(), 1u);
    EXPECT_FALSE(f.IsCalibrated());
    EXPECT_EQ(f.GetCalibrationError(), 100u);
}

// SetCalibConstants compares the mode of the constants with that of the facade. A match updates
// the calibrator in place, a difference replaces it, and settings kept in the old one are lost.
TEST(CalibratorFacade, ConstantsChooseTheMode)
{
    CCalibrator f = CalibratedFacade();
    f.SetIndexBounds(10, 100);
    // Constants of the same mode keep the index window.
    f.SetCalibConstants(TOFConstants(1e-4));
    // The bounds just set are read back to tell the two cases apart: they survive an update and
    // disappear with a replacement.
    int32_t lower = 0, upper = 0;
    EXPECT_TRUE(f.GetIndexBounds(lower, upper));
    EXPECT_EQ(lower, 10);
    // Constants of another mode recreate the implementation and reset it.
    f.SetCalibConstants(CTOFTemperatureCompensatedCalibrationConstants());
    EXPECT_EQ(f.GetCalibrationMode(), 9u);
    EXPECT_FALSE(f.GetIndexBounds(lower, upper));
    EXPECT_EQ(f.GetCalibrationError(), 109u); // default constants are invalid

    CCalibrator eight(8u);
    // Modes 8 and 9 are different modes for this purpose, so the facade takes over the 9 of the
    // constants.
    eight.SetCalibConstants(CTOFTemperatureCompensatedCalibrationConstants());
    EXPECT_EQ(eight.GetCalibrationMode(), 9u);
    // Base constants report mode 5.
    CCalibrator five = CalibratedFacade();
    five.SetCalibConstants(CCalibrationConstants());
    EXPECT_EQ(five.GetCalibrationMode(), 5u);
    EXPECT_FALSE(five.IsCalibrated());
}

// Facade and implementation each have a status. These steps show which calls write to both and
// which one GetCalibrationError reports.
TEST(CalibratorFacade, StatusRules)
{
    CCalibrator fresh(1u);
    // Setting 1 by hand cannot turn an uncalibrated facade into a usable one, and clearing the
    // error cannot either.
    fresh.SetStatus(1);
    EXPECT_EQ(fresh.GetCalibrationError(), 100u);
    fresh.ClearCalibrationError();
    EXPECT_EQ(fresh.GetCalibrationError(), 100u);

    CCalibrator f = CalibratedFacade();
    EXPECT_EQ(f.GetCalibrationError(), 1u);
    f.SetStatus(103);
    EXPECT_EQ(f.GetCalibrationError(), 103u);
    // The facade passes the status down, so the implementation reports 103 as well; clearing
    // brings the reported error back to 1.
    EXPECT_EQ(CCalibratorTestAccess::Imp(f)->GetStatus(), 103u);
    f.ClearCalibrationError();
    EXPECT_EQ(f.GetCalibrationError(), 1u);
    // While the facade is at 1 its error follows the implementation's.
    CCalibratorTestAccess::Imp(f)->SetStatus(109);
    EXPECT_EQ(f.GetCalibrationError(), 109u);

    CCalibrator invalid(TOFConstants());
    CTOFCalibrationConstants bad = TOFConstants();
    bad.m_timebase = 0.0;
    invalid.SetCalibConstants(bad);
    EXPECT_EQ(invalid.GetCalibrationError(), 109u);
    // Calibrated means that constants are present, not that they are usable. Callers who need
    // valid results have to look at the error as well.
    EXPECT_TRUE(invalid.IsCalibrated());
}

// A negative lower bound opens the lower side and an upper bound beyond the signed 32-bit range
// opens the upper one. Open sides are reported as kMin and kMax, and the flag is false when
// neither side is limited.
TEST(CalibratorFacade, IndexBounds)
{
    struct Case
    {
        int32_t lower;
        uint32_t upper;
        bool flag;
        int32_t lo, hi;
    };
    const Case cases[] = {
        {-5, 100, true, kMin, 100},           {10, 2147483647u, true, 10, kMax},
        {-1, 0xFFFFFFFFu, false, kMin, kMax}, {0, 0, true, 0, 0},
        {-1, 2147483648u, false, kMin, kMax},
    };
    for (const Case& c : cases)
    {
        CCalibrator f = CalibratedFacade();
        f.SetIndexBounds(c.lower, c.upper);
        int32_t lo = 1, hi = 1;
        EXPECT_EQ(f.GetIndexBounds(lo, hi), c.flag);
        // Without a window the two outputs carry no meaning, so they are not checked.
        if (c.flag)
        {
            EXPECT_EQ(lo, c.lo);
            EXPECT_EQ(hi, c.hi);
        }
    }
}

TEST(CalibratorFacade, CopiesOwnTheirImplementation)
{
    CCalibrator empty(13u);
    const CCalibrator emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetCalibrationMode(), 13u);
    EXPECT_FALSE(emptyCopy.IsCalibrated());

    CCalibrator f = CalibratedFacade();
    f.SetIndexBounds(3, 500);
    f.SetIndexOffset(2);
    CCalibrator copy(f);
    EXPECT_TRUE(copy == f);
    // Different pointers with equal content prove a deep copy; with a shared calibrator the change
    // of constants below would reach the copy as well.
    EXPECT_NE(CCalibratorTestAccess::Imp(copy), CCalibratorTestAccess::Imp(f));
    f.SetMainCalibConstants(0.2, 1.2e6, 0.0);
    EXPECT_TRUE(copy != f);
    copy = f;
    EXPECT_TRUE(copy == f);
    // Assignment to itself must not release the implementation before cloning it, or the facade
    // would end up empty.
    copy = copy;
    EXPECT_TRUE(copy == f);
}

TEST(CalibratorFacade, Equality)
{
    // Two facades without a calibration are equal even though their modes differ.
    EXPECT_TRUE(CCalibrator(1u) == CCalibrator(5u));
    EXPECT_TRUE(CalibratedFacade() != CCalibrator(1u));
    EXPECT_TRUE(CalibratedFacade() == CalibratedFacade());
    CCalibrator a = CalibratedFacade();
    CCalibrator b = CalibratedFacade();
    b.SetIndexOffset(1);
    EXPECT_TRUE(a != b);
    // Assigning a again removes the previous difference, so each step tests one part of the state:
    // offset, window, HPC data and status.
    b = a;
    b.SetIndexBounds(0, 10);
    EXPECT_TRUE(a != b);
    b = a;
    b.SetHPCData(CHPCData({0.1}, 0, 0, 1, 2, false));
    EXPECT_TRUE(a != b);
    b = a;
    b.SetStatus(103);
    EXPECT_TRUE(a != b);
    // The saved constants are not compared.
    b = a;
    b.SaveCalibConstants();
    b.SetMainCalibConstants(0.2, 1.2e6, 0.0);
    b.RestoreCalibConstants();
    // a ends with 1.1e6 current after saving 1.3e6, whereas b had saved 1.1e6. The current sets
    // agree, and that is enough for equality.
    a.SetMainCalibConstants(0.3, 1.3e6, 0.0);
    a.SaveCalibConstants();
    a.SetMainCalibConstants(0.1, 1.1e6, 0.0);
    EXPECT_TRUE(a == b);
}

// The binary form has a marker for an empty facade, four bytes of 0xFF. The other forms have no
// way to express it and raise an exception instead.
TEST(CalibratorFacade, SerializationOfAnUncalibratedFacade)
{
    CCalibrator f(1u);
    std::vector<uint8_t> bytes;
    f.Serialize(bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(bytes, CCalibrator::GetEmptyBinaryState());
    // bytes already holds the marker, so this also shows that the output is replaced and not
    // appended to.
    f.SerializeRefCalib(bytes, 1, 2, 3, 4);
    EXPECT_EQ(bytes, CCalibrator::GetEmptyBinaryState());
    EXPECT_EQ(SerializeCode(f), 1113u);
    double d = 0.0;
    EXPECT_THROW(f.SerializeToTofConstants(d, d, d, d, d), CQORBaseException);
    uint16_t t = 0, h = 0;
    EXPECT_THROW(f.SerializeToSplitState(t, h, bytes), CQORBaseException);

    const std::unique_ptr<CCalibrator> back =
        CCalibrator::CreateFromBinaryState(CCalibrator::GetEmptyBinaryState());
    // The marker does not carry the mode, so a facade of mode 1 comes back as mode 5.
    EXPECT_EQ(back->GetCalibrationMode(), 5u);
    EXPECT_FALSE(back->IsCalibrated());
}

// The full state must survive each round trip including the HPC data, which is why whole facades
// are compared and not just constants.
TEST(CalibratorFacade, BinaryRoundTripAndCompatibilityForms)
{
    CCalibrator f = CalibratedFacade(1e-3);
    f.SetHPCData(CHPCData({0.01, 1e-5}, 0, 0, 100, 3000, true));
    std::vector<uint8_t> bytes;
    f.Serialize(bytes);
    const std::unique_ptr<CCalibrator> back = CCalibrator::CreateFromBinaryState(bytes);
    EXPECT_TRUE(*back == f);
    EXPECT_TRUE(back->HPC_IsSet());

    uint16_t type = 0, flag = 0;
    std::vector<uint8_t> body;
    f.SerializeToSplitState(type, flag, body);
    EXPECT_EQ(type, 1);
    // The split form keeps type and flag outside the body, so all three have to be passed back
    // together; the flag is 1 here with HPC data set.
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(*CCalibrator::CreateFromSplitState(type, flag, body) == f);

    double delay, tb, c0, c1, c2;
    f.SerializeToTofConstants(delay, tb, c0, c1, c2);
    EXPECT_EQ(delay, 1000.0);
    EXPECT_EQ(c2, 1e-3);
    double a, b;
    try
    {
        f.SerializeToLinearConstants(a, b);
        // Reached only if a TOF calibration were accepted as linear constants; the call has to
        // raise 1108 before it returns.
        ADD_FAILURE();
    }
    catch (const CQORBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 1108u);
    }
}

TEST(CalibratorFacade, FailingCalibrations)
{
    // A failed fit on a facade without constants leaves the error at 100, so the mismatch of
    // lengths does not show in the code.
    CCalibrator f(1u);
    EXPECT_FALSE(f.Calibrate(std::vector<double>{1, 2}, std::vector<double>{1}));
    EXPECT_EQ(f.GetCalibrationError(), 100u);

    CCalibrator g = CalibratedFacade();
    EXPECT_FALSE(g.CalibrateWithOption(3, std::vector<double>{1, 2}, std::vector<double>{1}));
    // The calibrator keeps its own status; the facade's stays at 1.
    EXPECT_EQ(CCalibratorTestAccess::Imp(g)->GetStatus(), 102u);
    EXPECT_EQ(g.GetCalibrationError(), 102u);

    CCalibrator none(5u);
    EXPECT_FALSE(none.CalibrateWithOption(3, {1.0}, {1.0}));
    EXPECT_EQ(none.GetCalibrationError(), 100u);
}

// Calibrating from records reads raw positions and reference masses and stores the resulting
// deviations in the same record.
TEST(CalibratorFacade, CalibrationFromRecordsWritesTheErrors)
{
    CCalibrator truth = CalibratedFacade();
    const std::vector<double> masses{200.0, 800.0, 1500.0};
    std::vector<double> times;
    truth.MassToRaw(masses, times);

    CCalibrator f = CalibratedFacade();
    // Starts from constants that do not fit the times, so deviations near 0 prove that the fit
    // replaced them.
    f.SetMainCalibConstants(0.0, 1e6, 0.0);
    CRecord record;
    record.SetRawPositions(times);
    record.SetReferenceMasses(masses);
    // The null entry must be passed over without spoiling the fit or its result.
    std::vector<CBaseCalibrateData*> records{&record, nullptr};
    EXPECT_TRUE(f.Calibrate(0u, records));
    std::vector<double> errors;
    record.GetMassDeviations(errors);
    ASSERT_EQ(errors.size(), 3u);
    for (double e : errors)
    {
        EXPECT_NEAR(e, 0.0, 1e-6);
    }
}

// An exception from the calibrator reaches the caller unchanged, but the facade first records 101,
// so the failure can still be seen after the exception is handled.
TEST(CalibratorFacade, ImplementationExceptionsLeaveStatus101)
{
    CCalibrator f = CalibratedFacade();
    auto imp = std::make_unique<CThrowingTOFCalibImp>();
    imp->SetCalibConstants(TOFConstants());
    CThrowingTOFCalibImp* raw = imp.get();
    CCalibratorTestAccess::Install(f, std::move(imp));
    // Armed only after the setup, since the calls before it have to succeed. The raw pointer stays
    // valid because the facade owns the object.
    raw->armed = true;
    EXPECT_THROW(f.MassToRaw(100.0), std::runtime_error);
    EXPECT_EQ(f.GetCalibrationError(), 101u);
}

// Recalibration makes the saved constants current for a moment. If a throwing conversion skipped
// the way back, later conversions would silently use the saved set.
TEST(CalibratorFacade, RecalibrationSwitchesBackWhenTheConversionRaises)
{
    CCalibrator f = CalibratedFacade();
    auto imp = std::make_unique<CThrowingTOFCalibImp>();
    imp->SetCalibConstants(TOFConstants());
    imp->SaveCalibConstants();
    // The saved set stays as it was and the current c1 becomes 1.2e6, so the value read after the
    // exception shows which set is active.
    imp->SetCoefficients(0.1, 1.2e6, 0.0, 2);
    CThrowingTOFCalibImp* raw = imp.get();
    CCalibratorTestAccess::Install(f, std::move(imp));
    raw->armed = true;
    double mass = 500.0;
    EXPECT_THROW(f.RecalibrateMass(mass), std::runtime_error);
    EXPECT_EQ(f.GetCalibrationError(), 101u);
    double c0, c1, c2;
    uint32_t order;
    raw->GetCoefficients(c0, c1, c2, order);
    EXPECT_EQ(c1, 1.2e6); // the current constants are current again
    double width = 0.1;
    // Removes the 101 of the first exception, so the width conversion starts from a normal status.
    f.ClearCalibrationError();
    EXPECT_THROW(f.RecalibrateMassWidth(500.0, width), std::runtime_error);
    raw->GetCoefficients(c0, c1, c2, order);
    EXPECT_EQ(c1, 1.2e6);
}

TEST(CalibratorFacade, CalibOptionSetsTheFitOrder)
{
    CCalibrator f = CalibratedFacade();
    f.SetCalibOption(1);
    double c0, c1, c2;
    int32_t option = 0;
    f.GetMainCalibConstants(c0, c1, c2, option);
    EXPECT_EQ(option, 1);
    // An option that is refused leaves 104 in the implementation and keeps the earlier option 1.
    f.SetCalibOption(3);
    EXPECT_EQ(CCalibratorTestAccess::Imp(f)->GetStatus(), 104u);
    f.GetMainCalibConstants(c0, c1, c2, option);
    EXPECT_EQ(option, 1);
    // The option forms of Calibrate are not tried on an uncalibrated facade.
    CCalibrator fresh(1u);
    EXPECT_FALSE(fresh.Calibrate(std::vector<double>{30000.0}, std::vector<double>{1000.0}, 2));
    EXPECT_EQ(fresh.GetCalibrationError(), 100u);
}

TEST(CalibratorFacade, HPCOperations)
{
    CCalibrator none(5u);
    // There is no calibrator to hold the data, so it is dropped without an error and the getters
    // answer false or null.
    none.SetHPCData(CHPCData({1.0}, 0, 0, 1, 2, true));
    EXPECT_FALSE(none.HPC_IsSet());
    EXPECT_FALSE(none.GetHPCUse());
    EXPECT_EQ(none.GetHPCData(), nullptr);

    CCalibrator f = CalibratedFacade();
    f.SetHPCData(CHPCData({1.0}, 0, 0, 100, 200, true));
    EXPECT_TRUE(f.HPC_IsSet());
    EXPECT_TRUE(f.GetHPCUse());
    // One coefficient was given and two are stored: the list is filled up with a zero.
    EXPECT_EQ(f.GetHPCDataRef()->GetCoefficients(), (std::vector<double>{1.0, 0.0}));
    // The correction polynomial is the constant 1.0, so 150 becomes 151 and the inverse takes 151
    // back to 150. With its use switched off the mass passes through unchanged.
    EXPECT_DOUBLE_EQ(f.PreciseMassToMass(150.0), 151.0);
    EXPECT_NEAR(f.MassToPreciseMass(151.0), 150.0, 1e-9);
    f.SetHPCUse(false);
    EXPECT_DOUBLE_EQ(f.PreciseMassToMass(150.0), 150.0);
    // A record without coefficients keeps the correction function.
    f.SetHPCData(CHPCData());
    EXPECT_TRUE(f.HPC_IsSet());
    // Switching on a record that cannot be used is refused.
    CCalibrator g = CalibratedFacade();
    // The lower mass 300 lies above the upper mass 200, so no mass falls into the range.
    g.SetHPCData(CHPCData({1.0}, 0, 0, 300, 200, false));
    g.SetHPCUse(true);
    EXPECT_FALSE(g.GetHPCUse());
}

TEST(CalibratorFacade, ForwardersOfCalibratorsWithoutTheConstant)
{
    CCalibrator f = CalibratedFacade();
    double v = 0.0, lo = 0.0, hi = 0.0;
    // 105 says that the calibrator exists but has no such constant, whereas 100 below says that
    // there is no calibration to ask.
    EXPECT_EQ(f.Set_DeCALConstant(1.0), 105);
    EXPECT_EQ(f.Get_DistCALConstantRange(lo, hi), 105);
    CCalibrator none(1u);
    EXPECT_EQ(none.Get_DeCALConstant(v), 100);
}

TEST(CalibratorFacade, AdaptToReferenceRefusals)
{
    CCalibrator none(5u);
    // A target without a calibration is reported first with 100. The next cases have a calibrated
    // target and fail with 111, the first because mode 12 does not match mode 1.
    EXPECT_EQ(none.AdaptToReference(CalibratedFacade(), 0), 100);
    EXPECT_EQ(none.AdaptToReference(CalibratedFacade()), 100);
    CCalibrator tof = CalibratedFacade();
    EXPECT_EQ(tof.AdaptToReference(CCalibrator(12u), 0), 111);
    EXPECT_EQ(tof.AdaptToReference(CalibratedFacade()), 111);
}

TEST(CalibratorFacade, TOF2FacadeTravelsThroughBothForms)
{
    CTOF2CalibrationConstants cc(TOFConstants(1e-4));
    // c3 and dm are not zero, so losing either of them in one of the forms would break the
    // comparison.
    cc.c3 = 2e-9;
    cc.dm = 0.01;
    CCalibrator f(cc);
    ASSERT_EQ(f.GetCalibrationMode(), 12u);
    ASSERT_EQ(f.GetCalibrationError(), 1u);
    std::vector<uint8_t> bytes;
    f.Serialize(bytes);
    EXPECT_EQ(bytes[0], 9);
    EXPECT_TRUE(*CCalibrator::CreateFromBinaryState(bytes) == f);
    std::string text;
    f.Serialize(text);
    EXPECT_NE(text.find("V1.0CTOF2CalibrationConstants"), std::string::npos);
    // Starts with mode 1 to show that reading the text switches the facade to the mode of the
    // stored constants.
    CCalibrator back(1u);
    std::istringstream is(text);
    is >> back;
    EXPECT_TRUE(back == f);
}

TEST(CalibratorFacade, CopyCalibrationOfTheCalibratorBase)
{
    CCalibrator f = CalibratedFacade();
    auto imp = std::make_unique<CBaseCopyTOFCalibImp>();
    imp->SetCalibConstants(TOFConstants());
    CBaseCopyTOFCalibImp* raw = imp.get();
    CCalibratorTestAccess::Install(f, std::move(imp));
    EXPECT_EQ(f.AdaptToReference(CalibratedFacade(), 0), 112);
    EXPECT_EQ(f.GetCalibrationError(), 112u);
    // Called on the implementation directly, a source of another kind is refused with 111 before
    // the 112 of the case above is reached.
    EXPECT_EQ(raw->CopyCalibration(f, CCalibrator(12u), 0), 111u);
}
