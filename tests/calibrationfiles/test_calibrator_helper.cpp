/*
 * Checks the helpers that give a spectrum's transformator a new calibration.
 * RecalibrateWithReference takes the calibration from a reference, directly for a plain one and
 * through a cloned compensator for a temperature-compensated one;
 * ConvertToTemperatureCompensatedTOF rebuilds a compensated TOF2 transformator as first order.
 * Both work on the caller's pointer in place, so the tests keep a second pointer to the old object
 * and compare the two, to tell a replacement from an untouched transformator.
 */
#include "tests/wun/WunTestSupport.h"

#include "calibrationfiles/CACException.h"
#include "calibrationfiles/CalibratorHelper.h"

using namespace KORU::TEST::WUN;
using namespace Koru::WUN;

namespace
{

// The comma expression runs RegisterClasses during static initialization, before a test body asks
// for an object by its class id, and then yields true.
const bool kRegistered = (RegisterClasses(), true);

// Every call creates a new compensator, so no state passes from one test to the next through it.
TemperatureCompensatorPtr OrganizerCompensator()
{
    return ZOP::CZOPDynPtr<ICalibrationTemperatureCompensator>(
        ZOP::CreateZOPObject(CalibrationTemperatureCompensatorClassId, kVersion));
}

// A compensator whose clone is no compensator.
class CBrokenCompensator final : public ZOP::CObjectBase, public ICalibrationTemperatureCompensator
{
public:
    // Returns an integer object, so the cloning succeeds but the result does not offer the
    // compensator interface. This reaches the branch behind a failed interface query, not the one
    // for a null compensator.
    ZOP::CZOPPtr<ZOP::IObject> Clone() const override { return ZOP::MakeInt32(0); }
    void GetText(std::string& text) const override { text = "broken"; }
    void CreateCompensatedTransformator(CalibrationTransformatorPtr&,
                                        const CalibrationTransformatorPtr&) override
    {
        // Reports a test failure if the helper falls back to the original object when its clone is
        // unusable.
        ADD_FAILURE() << "the compensator itself is never used";
    }
    void SetReferenceTransformator(const CalibrationTransformatorPtr&) override
    {
        ADD_FAILURE() << "the compensator itself is never changed";
    }
};

} // namespace

TEST(RecalibrateWithReference, PlainReferenceLendsItsCalibrationToTheSpectrumWindow)
{
    ASSERT_TRUE(kRegistered);
    // Reference and spectrum differ in separate fields, so the result shows where each value came
    // from: c1 = 3e6 and dm = 0.25 from the reference, delay = 2000 and timebase = 0.25 from the
    // spectrum. The index offset 4 is set on the transformator, not in the constants, and has to
    // be carried over to the new object too.
    auto reference = TOF2Constants();
    reference.c1 = 3e6;
    reference.dm = 0.25;
    auto spectrumConstants = TOF2Constants();
    spectrumConstants.delay = 2000.0;
    spectrumConstants.m_timebase = 0.25;
    CalibrationTransformatorPtr spectrum = FromCalibrator(CCalibrator(spectrumConstants));
    spectrum->SetIndexOffset(4.0);
    const CalibrationTransformatorPtr before = spectrum;

    EXPECT_TRUE(
        RecalibrateWithReference(spectrum, FromCalibrator(CCalibrator(reference)), OrganizerCompensator()));
    ASSERT_TRUE(spectrum);
    EXPECT_FALSE(spectrum == before) << "a new transformator replaces the spectrum's";
    const auto result = ConstantsOf<KORU::QOR::CTOF2CalibrationConstants>(spectrum);
    EXPECT_EQ(result.c1, 3e6);
    EXPECT_EQ(result.dm, 0.25);
    EXPECT_EQ(result.delay, 2000.0);
    EXPECT_EQ(result.m_timebase, 0.25);
    EXPECT_EQ(spectrum->GetIndexOffset(), 4.0);
}

TEST(RecalibrateWithReference, CompensatedReferenceGoesThroughAFreshCloneEachTime)
{
    const CalibrationTransformatorPtr reference = Direct(CCalibrator(TCTOFConstants(20.0)));
    ASSERT_TRUE(reference) << "temperature-compensated calibrator did not calibrate";
    const TemperatureCompensatorPtr compensator = OrganizerCompensator();
    CalibrationTransformatorPtr spectrum = FromCalibrator(CCalibrator(TCTOFConstants(26.0)));
    ASSERT_TRUE(spectrum);
    EXPECT_TRUE(RecalibrateWithReference(spectrum, reference, compensator));
    // The expected factor is 1 - 60/1e6 = 0.99994, so the effective c1 ends 60 parts per million
    // below the uncompensated one.
    EXPECT_DOUBLE_EQ(
        ConstantsOf<KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants>(spectrum).effective.c1,
        TOFConstants().c1 * (1.0 - 60.0 / 1e6));

    // The organizer's compensator got no reference of its own.
    CalibrationTransformatorPtr direct;
    // Has to run after the recalibration. Had the helper set the reference on the shared
    // compensator instead of on a clone, this call would find one, raise nothing and leave the
    // message empty.
    EXPECT_FALSE(ZOPMessage([&] { compensator->CreateCompensatedTransformator(direct, spectrum); }).empty());
}

TEST(RecalibrateWithReference, FailedCompensationRaisesCACExceptionWithTheHint)
{
    const CalibrationTransformatorPtr reference = Direct(CCalibrator(TCTOFConstants(20.0)));
    ASSERT_TRUE(reference) << "temperature-compensated calibrator did not calibrate";
    // A plain TOF spectrum against a temperature-compensated reference: the compensator refuses
    // the pair, and the helper turns that into a CACException.
    CalibrationTransformatorPtr spectrum = FromCalibrator(CCalibrator(TOFConstants()));
    const CalibrationTransformatorPtr before = spectrum;
    try
    {
        RecalibrateWithReference(spectrum, reference, OrganizerCompensator());
        ADD_FAILURE() << "no exception";
    }
    catch (const CACException& e)
    {
        const std::string message = e.GetMessage();
        // rfind with position 0 can match only at the start, which makes this a prefix check. The
        // text after the prefix comes from the compensator and is searched separately for a
        // fragment.
        EXPECT_EQ(message.rfind("The analysis contains invalid internal data.\n\nThe internal calibration "
                                "information is invalid.\nPlease reload the raw data.\n\n(Hint: '",
                                0),
                  0u)
            << message;
        EXPECT_EQ(message.substr(message.size() - 2), "')");
        EXPECT_NE(message.find("does not match"), std::string::npos) << "the compensator's own text";
        // File name and line are compared as exact values, so a change to what the helper reports
        // in its exception has to be made here as well.
        EXPECT_STREQ(e.GetFile(), "CalibratorHelper");
        EXPECT_EQ(e.GetLine(), 64);
        EXPECT_EQ(e.GetClassName(), "CACException");
    }
    // The spectrum's pointer is replaced only on success; after the exception the caller still
    // holds its old transformator.
    EXPECT_TRUE(spectrum == before);
}

TEST(RecalibrateWithReference, WithoutACompensatorTheTransformatorStays)
{
    const CalibrationTransformatorPtr reference = Direct(CCalibrator(TCTOFConstants(20.0)));
    ASSERT_TRUE(reference) << "temperature-compensated calibrator did not calibrate";
    CalibrationTransformatorPtr spectrum = FromCalibrator(CCalibrator(TCTOFConstants(26.0)));
    const CalibrationTransformatorPtr before = spectrum;
    // A null compensator and one with an unusable clone are both answered with false and no
    // exception, unlike a compensation that was tried and failed.
    EXPECT_FALSE(RecalibrateWithReference(spectrum, reference, TemperatureCompensatorPtr()));
    EXPECT_TRUE(spectrum == before);
    EXPECT_FALSE(RecalibrateWithReference(spectrum, reference, ZOP::NewZOPObject<CBrokenCompensator>()));
    EXPECT_TRUE(spectrum == before);
}

TEST(ConvertToTemperatureCompensatedTOF, RebuildsTheTOF2CompensationAsFirstOrder)
{
    CalibrationTransformatorPtr t = Direct(CCalibrator(TCTOF2Constants(23.0)));
    ASSERT_TRUE(t) << "temperature-compensated TOF2 calibrator did not calibrate";
    PhysicalConstantsPtr physicalBefore;
    t->GetPhysicalConstants(physicalBefore);
    ASSERT_TRUE(ConvertToTemperatureCompensatedTOF(t));
    EXPECT_EQ(t->GetCalibrationMode(), 9);

    FunctionalConstantsPtr functional;
    t->GetFunctionalConstants(functional);
    // Both pointers are interface queries on the same constants object: one gives the TOF
    // coefficients, the other the compensation lists. The check below needs both before either is
    // used.
    ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalTOF1> tof1(functional);
    ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalTemperatureCompensation> tc(functional);
    ASSERT_TRUE(tof1 && tc);
    const auto source = TCTOF2Constants(23.0);
    EXPECT_EQ(tof1->GetCoefficient(0), source.c0Ref);
    EXPECT_EQ(tof1->GetCoefficient(1), source.c1Ref);
    EXPECT_EQ(tof1->GetCoefficient(2), source.c2Ref);
    std::vector<double> values;
    tc->GetFirstValueList(values);
    EXPECT_EQ(values, source.TempCalib);
    // The vector is reused; the getter replaces its content, so the first value list does not mix
    // with the factors.
    tc->GetFactorList(values);
    EXPECT_EQ(values, source.Factor);
    EXPECT_EQ(tc->GetIntegerValue(), 3) << "several sensors";

    const auto result = ConstantsOf<KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants>(t);
    EXPECT_EQ(result.effective.delay, source.effective.delay) << "the source's physical constants";
    EXPECT_EQ(result.Meas, source.Meas);
    // The same compensation of the same reference constants.
    EXPECT_DOUBLE_EQ(result.effective.c1, source.effective.c1);
}

TEST(ConvertToTemperatureCompensatedTOF, OtherTransformatorsStayAsTheyAre)
{
    struct Case
    {
        const char* name;
        CalibrationTransformatorPtr transformator;
    };
    const Case cases[] = {
        {"TOF2 without compensation", FromCalibrator(CCalibrator(TOF2Constants()))},
        {"first-order TOF", FromCalibrator(CCalibrator(TOFConstants()))},
        {"compensated first-order TOF", Direct(CCalibrator(TCTOFConstants()))},
        {"empty", CalibrationTransformatorPtr()},
    };
    for (const Case& c : cases)
    {
        // The conversion changes its argument, so it gets a copy and the case keeps the original
        // pointer for the comparison. The "empty" case also requires that a null transformator is
        // refused without being dereferenced.
        CalibrationTransformatorPtr t = c.transformator;
        EXPECT_FALSE(ConvertToTemperatureCompensatedTOF(t)) << c.name;
        EXPECT_TRUE(t == c.transformator) << c.name;
        // The second function writes to a separate target, which has to stay empty when the source
        // does not qualify.
        CalibrationTransformatorPtr target;
        EXPECT_FALSE(MakeTemperatureCompensatedTOFTransformator(c.transformator, target)) << c.name;
        EXPECT_FALSE(target) << c.name;
    }
}

TEST(CreateTOFTemperatureCompensationConstants, GivesTheCompensationView)
{
    const TemperatureCompensationConstantsPtr constants =
        CreateTOFTemperatureCompensationConstants(1.0, 2e6, 3e-4, {}, {}, 2);
    ASSERT_TRUE(constants);
    // Starts with one element, so the empty result proves that the getter clears the vector even
    // when there is nothing to copy.
    std::vector<double> values{9.0};
    constants->GetFirstValueList(values);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(constants->GetIntegerValue(), 2);
    EXPECT_EQ(constants->GetCalibrationMode(), 9);
}
