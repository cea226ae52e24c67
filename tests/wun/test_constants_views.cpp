/*
 * Checks how a calibration is split into two sets of constants and put together again. A toolbox
 * calibrator is turned into a transformator, which hands out functional constants (the
 * calibration) and physical constants (the data window). These go back in through the factory,
 * SetFunctionalConstants or the temperature compensator, and the toolbox constants of the outcome
 * are read to see which side each value came from. Creating objects by class id needs the classes
 * registered first; Factory and FromCalibrator see to that, Direct does not. Where a calibrator
 * kind may be missing, an empty transformator skips its checks.
 */
#include "WunTestSupport.h"

#include "objectmodel/ZopValues.h"
#include "wun/CalibrationTransformator.h"

#include <cmath>

using namespace KORU::TEST::WUN;
using namespace Koru::WUN;
using TransformatorPtr = ZOP::CZOPPtr<ICalibrationTransformator>;
using FunctionalPtr = ZOP::CZOPPtr<ICalibrationConstantsFunctional>;
using PhysicalPtr = ZOP::CZOPPtr<ICalibrationConstantsPhysical>;

namespace
{

// The getter fills an output pointer; returning it lets the tests pass the constants straight on
// to a cast or to the factory.
FunctionalPtr Functional(const TransformatorPtr& t)
{
    FunctionalPtr f;
    t->GetFunctionalConstants(f);
    return f;
}

PhysicalPtr Physical(const TransformatorPtr& t)
{
    PhysicalPtr p;
    t->GetPhysicalConstants(p);
    return p;
}

// Registers the classes before asking for the object, so a test can call it first without any
// setup.
ZOP::CZOPPtr<ICalibrationTransformatorFactory> Factory()
{
    RegisterClasses();
    return ZOP::CZOPDynPtr<ICalibrationTransformatorFactory>(
        ZOP::CreateZOPObject(CalibrationTransformatorFactoryClassId, kVersion));
}

// The type cannot be deduced from the pointer, so the caller names the toolbox constants that
// belong to the calibrator kind behind it.
template <class C> C Constants(const TransformatorPtr& t)
{
    return ConstantsOf<C>(t);
}

} // namespace

// The views are found by dynamic cast, which gives an empty pointer when the object does not offer
// the interface. Comparing the cast as a bool with the table catches a surplus view as well as a
// missing one. In the table a compensated kind offers what its plain kind does plus the
// compensation view, and the cubic form goes together with the TOF2 view.
TEST(ConstantsViews, EachModeOffersExactlyItsViews)
{
    struct Case
    {
        CalibratorCase calibrator;
        bool linear, quadratic, cubic, tof1, tof2, compensation, tofWindow;
    };
    // The table below picks calibrators by position, so an entry inserted or moved in
    // AllCalibrators would pair them with the wrong expectations.
    const std::vector<CalibratorCase> all = AllCalibrators();
    const Case cases[] = {
        {all[0], true, true, false, true, false, false, true},    // TOF
        {all[1], true, true, true, true, true, false, true},      // TOF2
        {all[2], true, true, false, false, false, false, false},  // ICR
        {all[3], true, false, false, false, false, false, false}, // linear
        {all[4], true, true, false, false, false, false, false},  // ion trap
        {all[5], true, true, false, true, false, true, true},     // compensated TOF
        {all[6], true, true, true, true, true, true, true},       // compensated TOF2
    };
    for (const Case& c : cases)
    {
        const TransformatorPtr t = FromCalibrator(c.calibrator.make());
        if (!t)
        {
            continue; // calibrator not available
        }
        const FunctionalPtr f = Functional(t);
        ASSERT_TRUE(f) << c.calibrator.name;
        EXPECT_EQ(f->GetCalibrationMode(), t->GetCalibrationMode());
        EXPECT_EQ(bool(ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalComputationLinear>(f)), c.linear)
            << c.calibrator.name;
        EXPECT_EQ(bool(ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalComputationQuadratic>(f)), c.quadratic)
            << c.calibrator.name;
        EXPECT_EQ(bool(ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalComputationCubic>(f)), c.cubic)
            << c.calibrator.name;
        EXPECT_EQ(bool(ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalTOF1>(f)), c.tof1) << c.calibrator.name;
        EXPECT_EQ(bool(ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalTOF2>(f)), c.tof2) << c.calibrator.name;
        EXPECT_EQ(bool(ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalTemperatureCompensation>(f)),
                  c.compensation)
            << c.calibrator.name;
        const PhysicalPtr p = Physical(t);
        ASSERT_TRUE(p) << c.calibrator.name;
        EXPECT_EQ(bool(ZOP::CZOPDynPtr<ICalibrationConstantsPhysicalTOF>(p)), c.tofWindow)
            << c.calibrator.name;
        // The clone must still be usable as functional constants.
        EXPECT_TRUE(bool(ZOP::CZOPDynPtr<ICalibrationConstantsFunctional>(f->Clone()))) << c.calibrator.name;
    }
}

// The same constants object is read through two interfaces, once as a polynomial and once in the
// toolbox's terms. Values that are only passed through must match exactly; those that go through
// the square root are compared with a small tolerance.
TEST(ConstantsViews, TOFComputationFormAndTheTOFUtilitiesGiveBackTheToolboxConstants)
{
    const auto tof2 = TOF2Constants();
    const TransformatorPtr t = FromCalibrator(CCalibrator(tof2));
    ASSERT_TRUE(t);
    const FunctionalPtr f = Functional(t);
    ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalComputationCubic> cubic(f);
    ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalTOF2> tof(f);
    ASSERT_TRUE(cubic && tof);
    // time = c0 + A u + c2 u^2 + c3 u^3 for u the square root of the mass
    EXPECT_EQ(cubic->GetConstantCoefficient(), tof2.c0);
    // The toolbox's c1 is not the linear coefficient itself: a c1 of 1e6 would give sqrt(1e12 /
    // 1e6) = 1000.
    EXPECT_DOUBLE_EQ(cubic->GetLinearCoefficient(), std::sqrt(1e12 / tof2.c1));
    EXPECT_EQ(cubic->GetQuadraticCoefficient(), tof2.c2);
    EXPECT_EQ(cubic->GetCubicCoefficient(), tof2.c3);
    EXPECT_EQ(tof->GetEnhancementTerm(), tof2.dm);
    EXPECT_EQ(tof->GetCoefficient(0), tof2.c0);
    EXPECT_EQ(tof->GetCoefficient(1), tof2.c1);
    EXPECT_EQ(tof->GetCoefficient(2), tof2.c2);
    // The TOF view has coefficients 0 to 2 only. The cubic term is reached through the cubic form,
    // and index 3 throws.
    EXPECT_FALSE(ZOPMessage([&] { tof->GetCoefficient(3); }).empty());

    // Creation by class id works here because FromCalibrator above has already registered the
    // classes.
    auto utilities = ZOP::CZOPDynPtr<ICalibrationTOFUtilities>(
        ZOP::CreateZOPObject(CalibrationTOFUtilitiesClassId, kVersion));
    ASSERT_TRUE(utilities);
    // The way back is 1e12 divided by the square of the coefficient, so 1000 would give 1e6 again.
    // Zero is a special case that returns 0.
    EXPECT_DOUBLE_EQ(utilities->ConvertToToolboxTOFConstant(cubic->GetLinearCoefficient()), tof2.c1);
    EXPECT_EQ(utilities->ConvertToToolboxTOFConstant(0.0), 0.0);

    const TransformatorPtr linear = FromCalibrator(CCalibrator(LinearConstants()));
    if (linear)
    {
        ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalComputationLinear> form(Functional(linear));
        ASSERT_TRUE(form);
        EXPECT_EQ(form->GetConstantCoefficient(), 100.0);
        EXPECT_EQ(form->GetLinearCoefficient(), 0.25);
    }
}

// The two inputs differ in the calibration as well as in the window, so each value checked
// afterwards shows its source: c0, c1 and c2 come from the reference, delay, time base and index
// offset from the spectrum.
TEST(FactoryCreateTransformator, TakesTheCalibrationOfOneAndTheDataWindowOfTheOther)
{
    auto reference = TOFConstants();
    reference.c0 = 10.0;
    reference.c1 = 2e6;
    reference.c2 = 5e-4;
    const TransformatorPtr ref = FromCalibrator(CCalibrator(reference));
    const TransformatorPtr spectrum = FromCalibrator(CCalibrator(TOFConstants(2000.0, 0.25)));
    ASSERT_TRUE(ref && spectrum);
    // The offset is not part of the toolbox constants. It has to travel with the physical
    // constants to reach the combined transformator.
    spectrum->SetIndexOffset(7.0);

    TransformatorPtr combined;
    Factory()->CreateTransformator(combined, Functional(ref), Physical(spectrum));
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->GetIndexOffset(), 7.0);
    const auto constants = Constants<KORU::QOR::CTOFCalibrationConstants>(combined);
    EXPECT_EQ(constants.c0, 10.0);
    EXPECT_EQ(constants.c1, 2e6);
    EXPECT_EQ(constants.c2, 5e-4);
    EXPECT_EQ(constants.delay, 2000.0);
    EXPECT_EQ(constants.m_timebase, 0.25);

    // Without physical constants the functional object's own window is kept.
    TransformatorPtr alone;
    Factory()->CreateTransformator(alone, Functional(ref), PhysicalPtr());
    ASSERT_TRUE(alone);
    // 1000 is the default delay that the reference was built with; the spectrum's 2000 plays no
    // part in this call.
    EXPECT_EQ(Constants<KORU::QOR::CTOFCalibrationConstants>(alone).delay, 1000.0);
    EXPECT_EQ(alone->GetIndexOffset(), 0.0);

    // The TOF window of the physical constants can be written.
    ZOP::CZOPDynPtr<ICalibrationConstantsPhysicalTOF> window(Physical(spectrum));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetTimeBase(), 0.25);
    window->SetTimeBase(0.125);
    // The changed window is handed in again and the new transformator replaces the one already
    // held in combined.
    Factory()->CreateTransformator(combined, Functional(ref), window);
    EXPECT_EQ(Constants<KORU::QOR::CTOFCalibrationConstants>(combined).m_timebase, 0.125);
}

// TOF and ICR constants cannot be mixed in either direction, and functional constants are
// mandatory, whereas physical ones may be absent. ZOPMessage itself fails the test when nothing is
// thrown, so the checks here also demand a message text.
TEST(FactoryCreateTransformator, RefusesConstantsItCannotCombine)
{
    const TransformatorPtr tof = FromCalibrator(CCalibrator(TOFConstants()));
    const TransformatorPtr icr = FromCalibrator(CCalibrator(ICRConstants()));
    ASSERT_TRUE(tof);
    TransformatorPtr result;
    if (icr)
    {
        EXPECT_FALSE(
            ZOPMessage([&] { Factory()->CreateTransformator(result, Functional(tof), Physical(icr)); })
                .empty());
        EXPECT_FALSE(
            ZOPMessage([&] { Factory()->CreateTransformator(result, Functional(icr), Physical(tof)); })
                .empty());
    }
    EXPECT_FALSE(
        ZOPMessage([&] { Factory()->CreateTransformator(result, FunctionalPtr(), Physical(tof)); }).empty());
    // The failed calls must leave the output pointer empty.
    EXPECT_FALSE(result);
}

// Calibration and window may come from different TOF kinds. The functional side decides the kind
// of the result, hence mode 1 although the window belongs to a TOF2 calibrator.
TEST(FactoryCreateTransformator, TakesTheTOFWindowAcrossTOFKinds)
{
    auto window = TOF2Constants();
    window.delay = 4000.0;
    window.m_timebase = 0.125;
    const TransformatorPtr tof = FromCalibrator(CCalibrator(TOFConstants()));
    const TransformatorPtr tof2 = FromCalibrator(CCalibrator(window));
    ASSERT_TRUE(tof && tof2);
    TransformatorPtr result;
    Factory()->CreateTransformator(result, Functional(tof), Physical(tof2));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetCalibrationMode(), 1);
    const auto constants = Constants<KORU::QOR::CTOFCalibrationConstants>(result);
    EXPECT_EQ(constants.delay, 4000.0);
    EXPECT_EQ(constants.m_timebase, 0.125);
    EXPECT_EQ(constants.c1, TOFConstants().c1);
}

// Unlike the factory, this changes the transformator in place: c1 becomes 3e6 while the delay of
// 2000 and the offset of 1.5 stay.
TEST(SetFunctionalConstants, ReplacesTheCalibrationAndKeepsTheDataWindow)
{
    auto reference = TOFConstants();
    reference.c1 = 3e6;
    const TransformatorPtr ref = FromCalibrator(CCalibrator(reference));
    const TransformatorPtr spectrum = FromCalibrator(CCalibrator(TOFConstants(2000.0, 0.25)));
    ASSERT_TRUE(ref && spectrum);
    spectrum->SetIndexOffset(1.5);
    spectrum->SetFunctionalConstants(Functional(ref));
    const auto constants = Constants<KORU::QOR::CTOFCalibrationConstants>(spectrum);
    EXPECT_EQ(constants.c1, 3e6);
    EXPECT_EQ(constants.delay, 2000.0);
    EXPECT_EQ(spectrum->GetIndexOffset(), 1.5);
}

TEST(TemperatureCompensation, ViewGivesTheCompensationInputsAndChangesRecompute)
{
    // Made directly from the calibrator, because the binary state does not carry all the constants
    // that this test reads.
    const TransformatorPtr t = Direct(CCalibrator(TCTOFConstants(25.0)));
    ASSERT_TRUE(t) << "temperature-compensated calibrator did not calibrate";
    const FunctionalPtr f = Functional(t);
    ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalTemperatureCompensation> tc(f);
    ASSERT_TRUE(tc);
    std::vector<double> values;
    tc->GetFirstValueList(values);
    EXPECT_EQ(values, std::vector<double>{20.0});
    // The list is reused, and the comparison with a single element shows that the call replaces
    // its contents instead of appending.
    tc->GetFactorList(values);
    EXPECT_EQ(values, std::vector<double>{10.0});
    EXPECT_EQ(tc->GetIntegerValue(), 1);

    // f = (20 - 25) * factor / 1e6 + 1 scales c1 of the effective constants.
    const double c1 = TOFConstants().c1;
    // With a factor of 10 the change is (20 - 25) * 10 = -50 ppm.
    EXPECT_DOUBLE_EQ(Constants<KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants>(t).effective.c1,
                     c1 * (1.0 - 50.0 / 1e6));
    tc->SetFactorList({20.0});
    // Writing the constants back makes the transformator recompute. The new change is (20 - 25) *
    // 20 = -100 ppm of the reference c1, not a further step on the c1 already scaled by -50 ppm.
    t->SetFunctionalConstants(f);
    EXPECT_DOUBLE_EQ(Constants<KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants>(t).effective.c1,
                     c1 * (1.0 - 100.0 / 1e6));

    const TransformatorPtr t2 = Direct(CCalibrator(TCTOF2Constants()));
    if (t2)
    {
        ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalTemperatureCompensation> tc2(Functional(t2));
        ASSERT_TRUE(tc2);
        // The toolbox constants were built with the value 2, yet the view reports 3, so the number
        // must not be compared with the toolbox option directly.
        EXPECT_EQ(tc2->GetIntegerValue(), 3) << "several sensors, numbered as for first-order TOF";
    }
}

// The result mixes both inputs: constants, factor and reference temperature come from the
// reference, the window, offset and measured temperature from the spectrum.
TEST(TemperatureCompensator, CompensatesTheReferenceForTheSpectrumTemperatures)
{
    const TransformatorPtr reference = Direct(CCalibrator(TCTOFConstants(20.0)));
    ASSERT_TRUE(reference) << "temperature-compensated calibrator did not calibrate";
    auto spectrumConstants = TCTOFConstants(26.0);
    // The factor of 99 is there to be ignored. If it were used instead of the reference's 10, the
    // change would be -594 ppm and not (20 - 26) * 10 = -60 ppm.
    spectrumConstants.SetCompensation(TOFConstants(3000.0, 0.125), false, 1, {20.0}, {26.0}, {99.0});
    const TransformatorPtr spectrum = FromCalibrator(CCalibrator(spectrumConstants));
    ASSERT_TRUE(spectrum);
    spectrum->SetIndexOffset(4.0);

    RegisterClasses();
    auto compensator = ZOP::CZOPDynPtr<ICalibrationTemperatureCompensator>(
        ZOP::CreateZOPObject(CalibrationTemperatureCompensatorClassId, kVersion));
    ASSERT_TRUE(compensator);
    TransformatorPtr result;
    EXPECT_FALSE(ZOPMessage([&] { compensator->CreateCompensatedTransformator(result, spectrum); }).empty())
        << "no reference set";

    compensator->SetReferenceTransformator(reference);
    // Cloned after the reference is set, so that the comparison further down can show that the
    // reference is copied along.
    auto clone = ZOP::CZOPDynPtr<ICalibrationTemperatureCompensator>(compensator->Clone());
    compensator->CreateCompensatedTransformator(result, spectrum);
    ASSERT_TRUE(result);
    const auto compensated = Constants<KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants>(result);
    // The reference's constants and factor, the spectrum's window and temperature.
    EXPECT_DOUBLE_EQ(compensated.effective.c1, TOFConstants().c1 * (1.0 - 60.0 / 1e6));
    EXPECT_EQ(compensated.effective.delay, 3000.0);
    EXPECT_EQ(compensated.Factor, std::vector<double>{10.0});
    EXPECT_EQ(compensated.Meas, std::vector<double>{26.0});
    EXPECT_EQ(result->GetIndexOffset(), 4.0);

    TransformatorPtr fromClone;
    clone->CreateCompensatedTransformator(fromClone, spectrum);
    EXPECT_TRUE(fromClone->IsEqual(result)) << "a clone keeps the reference";

    // A plain TOF spectrum has no measured temperature to compensate for, so it is refused even
    // though a reference is set.
    const TransformatorPtr plain = FromCalibrator(CCalibrator(TOFConstants()));
    EXPECT_FALSE(ZOPMessage([&] { compensator->CreateCompensatedTransformator(result, plain); }).empty());

    // A reference restored without reference constants (a plain binary state)
    // counts as valid at the temperatures it was measured at.
    KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants measured;
    // The reference temperature is now the measured 22, which gives (22 - 26) * 10 = -40 ppm. The
    // factor is assigned separately because SetMeasurement is given none.
    measured.SetMeasurement(TOFConstants(), {22.0}, 1);
    measured.Factor = {10.0};
    compensator->SetReferenceTransformator(Direct(CCalibrator(measured)));
    compensator->CreateCompensatedTransformator(result, spectrum);
    EXPECT_DOUBLE_EQ(
        Constants<KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants>(result).effective.c1,
        TOFConstants().c1 * (1.0 - 40.0 / 1e6));
}

// Functional constants can also be built from bare values, without a transformator to take them
// from. They hold no measured temperature, so the effective c1 exists only after the factory has
// combined them with a spectrum.
TEST(TOFTemperatureCompensationConstants, CreatedFromValuesAndPlacedOnASpectrum)
{
    const TransformatorPtr spectrum = FromCalibrator(CCalibrator(TCTOFConstants(30.0)));
    ASSERT_TRUE(spectrum) << "temperature-compensated calibrator did not calibrate";
    RegisterClasses();
    // The arguments go by position: the second comes back as coefficient 1, and the two arrays are
    // the reference temperature and the factor.
    const ZOP::CZOPPtr<ZOP::IObject> object = ZOP::CreateZOPObjectWithArgs(
        TOFTemperatureCompensationConstantsClassId, kVersion,
        {ZOP::MakeReal64(40.0), ZOP::MakeReal64(4e6), ZOP::MakeReal64(2e-4), ZOP::MakeReal64Array({20.0}),
         ZOP::MakeReal64Array({10.0}), ZOP::MakeInt32(1)});
    ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalTOF1> tof1(object);
    ASSERT_TRUE(tof1);
    EXPECT_EQ(tof1->GetCoefficient(1), 4e6);

    TransformatorPtr t;
    // The spectrum's physical constants bring its measured temperature of 30 as well as its delay.
    Factory()->CreateTransformator(t, tof1, Physical(spectrum));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetCalibrationMode(), 9);
    const auto constants = Constants<KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants>(t);
    // The change is (20 - 30) * 10 = -100 ppm. The unscaled 4e6 is kept next to it in c1Ref, so a
    // later recomputation can start from the reference value.
    EXPECT_DOUBLE_EQ(constants.effective.c1, 4e6 * (1.0 - 100.0 / 1e6));
    EXPECT_EQ(constants.c1Ref, 4e6);
    EXPECT_EQ(constants.effective.delay, 1000.0);

    // Two of the six arguments are not enough: creation throws instead of filling in defaults.
    EXPECT_FALSE(ZOPMessage(
                     [&]
                     {
                         ZOP::CreateZOPObjectWithArgs(TOFTemperatureCompensationConstantsClassId, kVersion,
                                                      {ZOP::MakeReal64(40.0), ZOP::MakeReal64(4e6)});
                     })
                     .empty());
}
