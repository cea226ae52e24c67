/*
 * Tests the transformators that the library makes from a calibrator facade, and the factories,
 * bounds checker and utilities around them. The parameterised suite runs over the calibrators of
 * the support header and uses the facade as the reference for conversions, bytes and constants.
 * The single tests then pin down behaviour at the edges: index offsets, saturation, raw ranges,
 * equality, reference keys, and refused bytes or arguments. Objects made by class id need the
 * classes registered first, and refusals are expected either as a thrown message or as an empty
 * pointer, depending on the call.
 */
#include "WunTestSupport.h"

#include "objectmodel/ZopValues.h"
#include "objectmodel/wun/IAdditionalParameter.h"
#include "objectmodel/wun/ICalibrationTransformatorIndexBoundsChecker.h"
#include "objectmodel/wun/ICalibrationUtilities.h"
#include "toolbox/calibration/HPCData.h"

#include <cmath>
#include <limits>

using namespace KORU::TEST::WUN;
using Koru::WUN::ICalibrationTransformator;
using TransformatorPtr = ZOP::CZOPPtr<ICalibrationTransformator>;

// Makes a fresh calibrator for each test and kind, so a test may change what it derives from it
// without affecting another. A failed assertion in SetUp keeps the test body from running, which
// is why the bodies use the pointer without checking it.
class TransformatorOfEveryKind : public ::testing::TestWithParam<CalibratorCase>
{
protected:
    void SetUp() override
    {
        m_Calibrator = std::make_unique<CCalibrator>(GetParam().make());
        ASSERT_TRUE(m_Calibrator->IsCalibrated()) << "calibrator did not calibrate";
    }
    std::unique_ptr<CCalibrator> m_Calibrator;
};

TEST_P(TransformatorOfEveryKind, SerialisedStateDeserialisesIntoAnEqualTransformator)
{
    const TransformatorPtr first = FromCalibrator(*m_Calibrator);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetCalibrationMode(), static_cast<int32_t>(m_Calibrator->GetCalibrationMode()));

    std::vector<uint8_t> bytes;
    FactorySerialization()->Serialize(first, bytes);
    std::vector<uint8_t> direct;
    m_Calibrator->Serialize(direct);
    EXPECT_EQ(bytes, direct) << "the bytes are the facade's binary state";

    const TransformatorPtr second = FromState(bytes);
    ASSERT_TRUE(second);
    // Equality is asked from both sides because each call runs on a different object, one built
    // from the facade and one from bytes. A one-sided check would miss a comparison that ignores
    // something only the other side holds.
    EXPECT_TRUE(first->IsEqual(second));
    EXPECT_TRUE(second->IsEqual(first));
}

TEST_P(TransformatorOfEveryKind, VectorConversionsMatchTheFacade)
{
    const TransformatorPtr t = FromCalibrator(*m_Calibrator);
    ASSERT_TRUE(t);
    std::vector<double> raws;
    for (int i = 0; i < 50; ++i)
    {
        // Covers indices 100 to 100 + 7.5 * 49 = 467.5, with whole and half values alternating.
        raws.push_back(m_Calibrator->DIndexToRaw(100.0 + 7.5 * i));
    }
    std::vector<double> expected;
    m_Calibrator->RawToMass(raws, expected);
    std::vector<double> masses;
    t->RawToMasses(raws, masses);
    EXPECT_EQ(masses, expected);

    std::vector<double> dindices;
    t->MassesToDIndices(masses, dindices);
    std::vector<double> back;
    t->DIndicesToMasses(dindices, back);
    ASSERT_EQ(back.size(), masses.size());
    for (size_t i = 0; i < masses.size(); ++i)
    {
        // Going from mass to index and back rounds twice, so the tolerance is relative to the
        // mass. The next check is exact: for these kinds the single and the vector inverse have to
        // agree to the last bit.
        EXPECT_NEAR(back[i], masses[i], 1e-9 * std::fabs(masses[i])) << i;
        EXPECT_EQ(t->MassToDIndex(masses[i]), dindices[i]) << i;
    }
}

TEST_P(TransformatorOfEveryKind, FunctionalAndPhysicalConstantsRebuildTheSameCalibration)
{
    const TransformatorPtr t = FromCalibrator(*m_Calibrator);
    ASSERT_TRUE(t);
    // An offset other than the default makes the rebuild prove that the offset travels with the
    // constants. With an offset of 0, a factory that dropped it would still pass.
    t->SetIndexOffset(3.0);
    ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional> functional;
    t->GetFunctionalConstants(functional);
    ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical> physical;
    t->GetPhysicalConstants(physical);
    ASSERT_TRUE(functional);
    ASSERT_TRUE(physical);

    auto factory = ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformatorFactory>(
        ZOP::CreateZOPObject(Koru::WUN::CalibrationTransformatorFactoryClassId, kVersion));
    TransformatorPtr rebuilt;
    factory->CreateTransformator(rebuilt, functional, physical);
    ASSERT_TRUE(rebuilt);
    EXPECT_TRUE(rebuilt->IsEqual(t));
    EXPECT_EQ(rebuilt->GetIndexOffset(), 3.0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransformatorOfEveryKind, ::testing::ValuesIn(AllCalibrators()),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(TransformatorDeserialize, BytesThatAreNoCalibratedStateGiveNoObject)
{
    std::vector<uint8_t> valid;
    CCalibrator(TOFConstants()).Serialize(valid);
    // Cutting three bytes off the end keeps the start of the state intact, so the refusal has to
    // come from the missing tail and not from the type code.
    std::vector<uint8_t> truncated(valid.begin(), valid.end() - 3);
    std::vector<uint8_t> unknownType = valid;
    unknownType[0] = 0x77;
    unknownType[1] = 0x77;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"uncalibrated facade", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"no calibrator", {0xFF, 0xFF, 0x00, 0x00}},
        {"truncated", truncated},
        {"unknown type code", unknownType},
    };
    for (const Case& c : cases)
    {
        // The pointer starts out holding an integer object, so the check below also proves that a
        // refused state clears the output. An exception from Deserialize would fail the test too:
        // bad bytes are reported by an empty pointer.
        ZOP::CZOPPtr<ZOP::IObject> object = ZOP::MakeInt32(1);
        FactorySerialization()->Deserialize(object, c.bytes);
        EXPECT_FALSE(object) << c.name;
    }
}

TEST(TransformatorConversions, FractionalIndexOffsetShiftsEveryIndexConversion)
{
    CCalibrator facade(TOFConstants());
    const TransformatorPtr t = FromCalibrator(facade);
    ASSERT_TRUE(t);
    t->SetIndexOffset(2.5);
    EXPECT_EQ(t->GetIndexOffset(), 2.5);

    // The offset is added to an index before conversion, 10 + 2.5 = 12.5, and subtracted from the
    // result of the inverse, 40 - 2.5 = 37.5.
    EXPECT_DOUBLE_EQ(t->IndexToMass(10), facade.DIndexToMass(12.5));
    EXPECT_DOUBLE_EQ(t->DIndexToMass(10.25), facade.DIndexToMass(12.75));
    EXPECT_NEAR(t->MassToDIndex(facade.DIndexToMass(40.0)), 37.5, 1e-6);
    EXPECT_EQ(t->MassToIndex(facade.DIndexToMass(40.0)), 38) << "37.5 rounds away from zero";

    std::vector<double> masses;
    t->IndicesToMasses({0, 1, 7}, masses);
    ASSERT_EQ(masses.size(), 3u);
    EXPECT_DOUBLE_EQ(masses[2], t->IndexToMass(7));

    // Either order of the bounds gives the ascending range.
    t->IndexRangeToMasses(5, 2, masses);
    // The bounds 5 and 2 are both included, which gives the four indices 2, 3, 4 and 5, with index
    // k at position k - 2.
    ASSERT_EQ(masses.size(), 4u);
    for (int32_t k = 2; k <= 5; ++k)
    {
        EXPECT_DOUBLE_EQ(masses[static_cast<size_t>(k - 2)], t->IndexToMass(k));
    }
    t->IndexRangeToMasses(-3, -3, masses);
    // Equal bounds still give one mass, and a negative index is accepted.
    ASSERT_EQ(masses.size(), 1u);

    const double mass = t->IndexToMass(1000);
    // The distance between neighbouring masses changes along a TOF axis, so a width of one point
    // converts back to about 1 and not to exactly 1.
    EXPECT_NEAR(t->MassWidthToIndexWidth(mass, t->IndexToMass(1001) - mass), 1.0, 1e-3);
    const double rawStep = 0.5; // the timebase
    EXPECT_NEAR(t->RawWidthToMassWidth(mass, rawStep), t->IndexToMass(1001) - mass, 1e-3 * mass);
}

TEST(TransformatorConversions, IndicesBeyondTheTypeSaturate)
{
    const TransformatorPtr t = FromCalibrator(CCalibrator(TOFConstants()));
    ASSERT_TRUE(t);
    // The index of so large a mass does not fit into 32 bits. Converting such a double directly
    // would be undefined behaviour in C++, so callers rely on the limit being returned.
    EXPECT_EQ(t->MassToIndex(1e30), std::numeric_limits<int32_t>::max());
    // The offset is subtracted, and 3e9 is larger than 2^31 = 2147483648, so the index of mass 500
    // falls below the smallest int32_t.
    t->SetIndexOffset(3e9);
    EXPECT_EQ(t->MassToIndex(500.0), std::numeric_limits<int32_t>::min());
    // A NaN offset makes the computed index NaN, which passes no range comparison. The expected
    // result is the lower limit, the same as for an index that is too small.
    t->SetIndexOffset(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(t->MassToIndex(500.0), std::numeric_limits<int32_t>::min());
}

TEST(TransformatorConversions, RawRangeMovesIndexZeroToTheFirstRawValue)
{
    const TransformatorPtr t = FromCalibrator(CCalibrator(TOFConstants()));
    ASSERT_TRUE(t);
    const double low = 60.0;
    const double first = t->MassToRaw(low);
    t->SetRawRange(first, t->MassToRaw(900.0));
    EXPECT_NEAR(t->DIndexToMass(0.0), low, 0.5) << "index 0 lies on the grid point at or below the raw value";
    // The first raw value may lie between two grid points. Index 0 takes the lower one, so the
    // mass the range was asked for lies between index 0 and index 1.
    EXPECT_LE(t->MassToDIndex(low), 1.0);
    EXPECT_GE(t->MassToDIndex(low), 0.0);
}

TEST(TransformatorConversions, LinearRawRangeFromTheMassOfAnIndexStartsAtThatIndex)
{
    // mass = 100 + 0.1 i: the raw value computed back from the mass of
    // index -30 lies a rounding below -30.
    const TransformatorPtr t = FromCalibrator(CCalibrator(KORU::QOR::CLinearCalibrationConstants(100.0, 0.1)));
    ASSERT_TRUE(t);
    // For index -30 the mass is 100 - 3 = 97. Rounding the slightly low raw value down would start
    // the axis at -31, and index 0 would then be off by 0.1, far beyond the tolerance of 1e-9.
    for (const int32_t index : {-30, -13, 7, 4123})
    {
        // SetRawRange moves the index axis, so each start index gets a new transformator while t
        // stays unmoved as the reference.
        const TransformatorPtr moved = FromCalibrator(CCalibrator(KORU::QOR::CLinearCalibrationConstants(100.0, 0.1)));
        const double mass = t->IndexToMass(index);
        moved->SetRawRange(moved->MassToRaw(mass), moved->MassToRaw(mass + 5.0));
        EXPECT_NEAR(moved->IndexToMass(0), mass, 1e-9) << index;
        EXPECT_NEAR(moved->IndexToMass(3), t->IndexToMass(index + 3), 1e-9) << index;
    }
}

TEST(TransformatorEquality, DiffersByOffsetCalibrationOrKind)
{
    const TransformatorPtr a = FromCalibrator(CCalibrator(TOFConstants()));
    const TransformatorPtr b = FromCalibrator(CCalibrator(TOFConstants()));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->IsEqual(b));
    // Only b is shifted. The offset of a stays at 0, so the comparisons further down differ from
    // it in the calibration or the null pointer alone.
    b->SetIndexOffset(1.0);
    EXPECT_FALSE(a->IsEqual(b));
    const TransformatorPtr other = FromCalibrator(CCalibrator(TOFConstants(1001.0)));
    EXPECT_FALSE(a->IsEqual(other));
    EXPECT_FALSE(a->IsEqual(TransformatorPtr()));
    auto clone = ZOP::CZOPDynPtr<ICalibrationTransformator>(a->Clone());
    ASSERT_TRUE(clone);
    // The pointer comparison asks for identity and IsEqual for content, so a clone has to fail the
    // first and pass the second.
    EXPECT_FALSE(clone == a) << "a clone is a new object";
    EXPECT_TRUE(clone->IsEqual(a));
}

TEST(TransformatorReferenceKey, TravelsWithTheReferenceKeyState)
{
    const TransformatorPtr t = FromCalibrator(CCalibrator(TOFConstants()));
    ASSERT_TRUE(t);
    ZOP::CZOPPtr<Koru::WUN::IAdditionalParameter> parameter;
    t->GetAdditionalParameter(parameter);
    // A transformator made straight from a facade carries no key. The key read below can therefore
    // only have come from the bytes.
    EXPECT_FALSE(parameter);

    std::vector<uint8_t> bytes;
    FactorySerialization()->SerializeWithReferenceKey(t, bytes, 5, 6, 7, 8);
    const TransformatorPtr keyed = FromState(bytes);
    ASSERT_TRUE(keyed);
    keyed->GetAdditionalParameter(parameter);
    ZOP::CZOPDynPtr<Koru::WUN::IAdditionalParameterReferenceInfo> info(parameter);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetKeyPart(1), 5);
    EXPECT_EQ(info->GetKeyPart(2), 6);
    EXPECT_EQ(info->GetKeyPart(3), 7);
    EXPECT_EQ(info->GetKeyPart(4), 8);
    // Key parts are counted from 1 to 4, and a number past the end throws instead of returning a
    // default.
    EXPECT_FALSE(ZOPMessage([&] { info->GetKeyPart(5); }).empty());
    EXPECT_FALSE(keyed->IsEqual(t)) << "the key is part of the transformator";

    // A calibrator without reference keys refuses through the object model.
    const TransformatorPtr linear = FromCalibrator(CCalibrator(LinearConstants()));
    if (linear)
    {
        EXPECT_FALSE(
            ZOPMessage([&] { FactorySerialization()->SerializeWithReferenceKey(linear, bytes, 0, 0, 0, 0); })
                .empty());
    }
}

TEST(TransformatorSerialization, ForeignTransformatorIsRefused)
{
    // Implements the interface outside the library, with just enough overrides to be created. The
    // conversions are left to the interface's own defaults, which the RawToMass check below relies
    // on.
    class CForeign final : public ZOP::CObjectBase, public ICalibrationTransformator
    {
    public:
        ZOP::CZOPPtr<ZOP::IObject> Clone() const override { return ZOP::NewZOPObject<CForeign>(); }
        void GetText(std::string& text) const override { text = "foreign"; }
        double GetIndexOffset() const override { return 0.0; }
        void GetFunctionalConstants(ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) const override
        {
        }
        void SetFunctionalConstants(const ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) override
        {
        }
        void GetPhysicalConstants(ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>&) const override {}
        void GetAdditionalParameter(ZOP::CZOPPtr<Koru::WUN::IAdditionalParameter>&) const override {}
        int32_t GetCalibrationTypeCode() const override { return -1; }
        int32_t GetCalibrationMode() const override { return 1; }
        void SetIndexOffset(double) override {}
    };
    const TransformatorPtr foreign = ZOP::NewZOPObject<CForeign>();
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(ZOPMessage([&] { FactorySerialization()->Serialize(foreign, bytes); }).empty());
    // The refusal has to leave the caller's buffer as it was, neither cleared nor partly written.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(ZOPMessage([&] { foreign->RawToMass(1.0); }).empty())
        << "conversions it does not offer throw";

    auto utilities = ZOP::CZOPDynPtr<Koru::WUN::ICalibrationUtilities>(
        ZOP::CreateZOPObject(Koru::WUN::CalibrationUtilitiesClassId, kVersion));
    // Asking about HPC is a plain query, so a transformator of unknown origin gets the answer
    // false and no exception.
    EXPECT_FALSE(utilities->IsHPC(foreign));
}

TEST(IndexBoundsChecker, ClampsComputedIndicesAndReportsItsWindow)
{
    const TransformatorPtr t = FromCalibrator(CCalibrator(TOFConstants()));
    ASSERT_TRUE(t);
    RegisterClasses();
    // The arguments are the wrapped transformator, then the lower and the upper bound, both as
    // Real64 values. Their order and types matter, as the refusal test below shows.
    const auto object = ZOP::CreateZOPObjectWithArgs(
        Koru::WUN::CalibrationTransformatorIndexBoundsCheckerClassId, kVersion,
        {ZOP::CZOPPtr<ZOP::IObject>(t), ZOP::MakeReal64(5.0), ZOP::MakeReal64(100.0)});
    ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformatorIndexBoundsChecker> checker(object);
    ASSERT_TRUE(checker);
    EXPECT_EQ(checker->GetLowerIndexBound(), 5.0);
    EXPECT_EQ(checker->GetUpperIndexBound(), 100.0);
    // With the window 5 to 100, index 1000 is clamped to 100 and index 0 to 5, while 50 lies
    // inside and comes back unchanged.
    EXPECT_EQ(checker->MassToIndex(t->IndexToMass(1000)), 100);
    EXPECT_EQ(checker->MassToDIndex(t->IndexToMass(0)), 5.0);
    EXPECT_EQ(checker->MassToIndex(t->IndexToMass(50)), 50);
    EXPECT_DOUBLE_EQ(checker->IndexToMass(1000), t->IndexToMass(1000)) << "masses of indices are not clamped";

    auto utilities = ZOP::CZOPDynPtr<Koru::WUN::ICalibrationUtilities>(ZOP::CreateZOPSingleton(
        Koru::WUN::CalibrationUtilitiesSingletonName, Koru::WUN::CalibrationUtilitiesClassId));
    ASSERT_TRUE(utilities);
    // The value -7 occurs in neither bound, so it shows that the outputs stay untouched when the
    // transformator has no window to report.
    int32_t first = -7;
    int32_t last = -7;
    EXPECT_FALSE(utilities->GetIndexBounds(t, first, last));
    EXPECT_EQ(first, -7);
    EXPECT_TRUE(utilities->GetIndexBounds(checker, first, last));
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 100);
    ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformatorIndexBoundsChecker> plain(t);
    EXPECT_FALSE(plain) << "a plain transformator offers no bounds view";
}

TEST(IndexBoundsChecker, RefusesArgumentsItCannotTake)
{
    RegisterClasses();
    const TransformatorPtr t = FromCalibrator(CCalibrator(TOFConstants()));
    const auto id = Koru::WUN::CalibrationTransformatorIndexBoundsCheckerClassId;
    // Each row breaks one rule: a missing upper bound, a number in place of the transformator, an
    // Int32 bound that is not converted to Real64, and a null transformator.
    const std::vector<ZOP::ZOPArguments> bad = {
        {ZOP::CZOPPtr<ZOP::IObject>(t), ZOP::MakeReal64(5.0)},
        {ZOP::MakeReal64(1.0), ZOP::MakeReal64(5.0), ZOP::MakeReal64(6.0)},
        {ZOP::CZOPPtr<ZOP::IObject>(t), ZOP::MakeInt32(5), ZOP::MakeReal64(6.0)},
        {ZOP::CZOPPtr<ZOP::IObject>(), ZOP::MakeReal64(5.0), ZOP::MakeReal64(6.0)},
    };
    for (size_t i = 0; i < bad.size(); ++i)
    {
        EXPECT_FALSE(ZOPMessage([&] { ZOP::CreateZOPObjectWithArgs(id, kVersion, bad[i]); }).empty()) << i;
    }
}

TEST(ClassIds, EachClassOfTheLibraryIsCreatedInItsVersion)
{
    RegisterClasses();
    using Check = std::function<bool(const ZOP::CZOPPtr<ZOP::IObject>&)>;
    struct Case
    {
        const char* name;
        ZOP::ZOP_GUID id;
        // Holds a cast to the interface that the class must offer, so one loop can check classes
        // that share no interface beyond IObject.
        Check offers;
    };
    const Case cases[] = {
        {"factory", Koru::WUN::CalibrationTransformatorFactoryClassId,
         [](const auto& o) { return bool(ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformatorFactory>(o)); }},
        {"factory-serialization", Koru::WUN::CalibrationTransformatorFactorySerializationClassId,
         [](const auto& o)
         { return bool(ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformatorFactorySerialization>(o)); }},
        {"temperature compensator", Koru::WUN::CalibrationTemperatureCompensatorClassId,
         [](const auto& o)
         { return bool(ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTemperatureCompensator>(o)); }},
        {"TOF utilities", Koru::WUN::CalibrationTOFUtilitiesClassId,
         [](const auto& o) { return bool(ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTOFUtilities>(o)); }},
        {"utilities", Koru::WUN::CalibrationUtilitiesClassId,
         [](const auto& o) { return bool(ZOP::CZOPDynPtr<Koru::WUN::ICalibrationUtilities>(o)); }},
    };
    for (const Case& c : cases)
    {
        const ZOP::CZOPPtr<ZOP::IObject> object = ZOP::CreateZOPObject(c.id, kVersion);
        ASSERT_TRUE(object) << c.name;
        EXPECT_TRUE(c.offers(object)) << c.name;
        // The clone is checked as well, because Clone returns only an IObject and could otherwise
        // lose the interface without notice.
        EXPECT_TRUE(c.offers(object->Clone())) << c.name;
        EXPECT_FALSE(
            ZOPMessage([&] { ZOP::CreateZOPObjectWithArgs(c.id, kVersion, {ZOP::MakeInt32(1)}); }).empty())
            << c.name << " takes no arguments";
    }

    const auto tc = ZOP::CreateZOPObjectWithArgs(
        Koru::WUN::TOFTemperatureCompensationConstantsClassId, kVersion,
        {ZOP::MakeReal64(1.0), ZOP::MakeReal64(2e6), ZOP::MakeReal64(3.0), ZOP::MakeReal64Array({20.0}),
         ZOP::MakeReal64Array({10.0}), ZOP::MakeInt32(1)});
    EXPECT_TRUE(ZOP::CZOPDynPtr<Koru::WUN::ICalibrationConstantsFunctionalTemperatureCompensation>(tc));

    const ZOP::ZOP_GUID unknown{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_FALSE(ZOPMessage([&] { ZOP::CreateZOPObject(unknown, kVersion); }).empty());
    // The class id is known here and only the version string differs from the one used above, so
    // creation depends on the pair and not on the id alone.
    EXPECT_FALSE(ZOPMessage([&] { ZOP::CreateZOPObject(Koru::WUN::CalibrationUtilitiesClassId, "2.1.72.0"); })
                     .empty());
}

TEST(CompatibilityFactory, TwoNumbersGiveATOFAxisFromTheStartIndex)
{
    RegisterClasses();
    auto factory = ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformatorFactory>(
        ZOP::CreateZOPObject(Koru::WUN::CalibrationTransformatorFactoryClassId, kVersion));
    TransformatorPtr t;
    factory->CreateCompatibilityTransformator(t, 10.0, 4e6);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetCalibrationMode(), 1);
    // The first number becomes the index offset and the second the constant c1.
    EXPECT_EQ(t->GetIndexOffset(), 10.0);
    // raw = 10 + k; mass = c1 raw^2 / 1e12
    EXPECT_NEAR(t->IndexToMass(0), 4e6 * 100.0 / 1e12, 1e-15);
    // Index 90 gives raw = 10 + 90 = 100 and so the mass 4e6 * 1e4 / 1e12 = 0.04. RawToMass in the
    // next line starts from a raw value, so the offset plays no part in it.
    EXPECT_NEAR(t->IndexToMass(90), 4e6 * 1e4 / 1e12, 1e-13);
    EXPECT_NEAR(t->RawToMass(1000.0), 4e6 * 1e6 / 1e12, 1e-12);
}

TEST(CompatibilityFactory, NumbersThatMakeNoValidCalibrationGiveNoTransformator)
{
    RegisterClasses();
    auto factory = ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformatorFactory>(
        ZOP::CreateZOPObject(Koru::WUN::CalibrationTransformatorFactoryClassId, kVersion));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The first five pairs have a usable start index but a c1 that is zero, negative, too small,
    // NaN or infinite. The last three have a usable c1 and a start index that is not finite.
    const std::pair<double, double> refused[] = {{10.0, 0.0}, {10.0, -4e6}, {10.0, 1e-13}, {10.0, nan},
                                                 {10.0, inf}, {nan, 4e6},   {inf, 4e6},    {-inf, 4e6}};
    for (const auto& [first, second] : refused)
    {
        SCOPED_TRACE(std::to_string(first) + ", " + std::to_string(second));
        // A transformator the caller held before is not left in place.
        TransformatorPtr t;
        factory->CreateCompatibilityTransformator(t, 10.0, 4e6);
        ASSERT_TRUE(t);
        // Unlike the creation of the bounds checker, this call reports refused numbers by an empty
        // pointer and must not throw.
        EXPECT_NO_THROW(factory->CreateCompatibilityTransformator(t, first, second));
        EXPECT_FALSE(t);
    }
    TransformatorPtr smallest;
    // A c1 of 1e-12 is still accepted although 1e-13 is refused above, and a negative start index
    // is allowed as long as it is finite.
    factory->CreateCompatibilityTransformator(smallest, -3.0, 1e-12);
    EXPECT_TRUE(smallest);
}

TEST(CalibrationUtilities, IsHPCFollowsTheRecordInUse)
{
    RegisterClasses();
    auto utilities = ZOP::CZOPDynPtr<Koru::WUN::ICalibrationUtilities>(
        ZOP::CreateZOPObject(Koru::WUN::CalibrationUtilitiesClassId, kVersion));
    CCalibrator facade(TOFConstants());
    EXPECT_FALSE(utilities->IsHPC(FromCalibrator(facade)));
    facade.SetHPCData(KORU::QOR::CHPCData({0.0, 0.0, 1e-7}, 0.0, 0.0, 100.0, 2000.0, true));
    // The transformator is made after SetHPCData, so it is built from the facade with the HPC data
    // in place. The null pointer at the end is answered with false and needs no check by the
    // caller.
    const TransformatorPtr hpc = FromCalibrator(facade);
    ASSERT_TRUE(hpc);
    EXPECT_TRUE(utilities->IsHPC(hpc));
    EXPECT_FALSE(utilities->IsHPC(TransformatorPtr()));
}
