#include "dataaccess/CalibrationFactoryRegistry.h"

#include "dataaccess/DataAccessException.h"
#include "objectmodel/ZopClassRegistry.h"
#include "objectmodel/ZopConstants.h"
#include "objectmodel/ZopException.h"
#include "objectmodel/ZopValues.h"
#include "objectmodel/wun/WunClassIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using namespace KORU::OMRA;
using Koru::ZOP::CZOPPtr;
using Koru::ZOP::IObject;
using Koru::ZOP::NewZOPObject;

int g_LiveFactories = 0;

class CCountedSerialization final : public Koru::ZOP::CObjectBase,
                                    public Koru::WUN::ICalibrationTransformatorFactorySerialization
{
public:
    // Clone creates its object through this constructor as well, so clones are counted too.
    CCountedSerialization() { ++g_LiveFactories; }
    ~CCountedSerialization() override { --g_LiveFactories; }
    CZOPPtr<IObject> Clone() const override { return NewZOPObject<CCountedSerialization>(); }
    void GetText(std::string& text) const override { text = "counted"; }
    // The bodies stay empty and leave their outputs untouched, because the tests look only at
    // identity, lifetime and GetText.
    void Serialize(const CZOPPtr<Koru::WUN::ICalibrationTransformator>&, std::vector<uint8_t>&) override {}
    void SerializeWithReferenceKey(const CZOPPtr<Koru::WUN::ICalibrationTransformator>&,
                                   std::vector<uint8_t>&, uint8_t, uint8_t, uint8_t, uint8_t) override
    {
    }
    void Deserialize(CZOPPtr<IObject>&, const std::vector<uint8_t>&) override {}
};

class CStandInFactory final : public Koru::ZOP::CObjectBase,
                              public Koru::WUN::ICalibrationTransformatorFactory
{
public:
    CZOPPtr<IObject> Clone() const override { return NewZOPObject<CStandInFactory>(); }
    void GetText(std::string& text) const override { text = "stand-in"; }
    void CreateCompatibilityTransformator(CZOPPtr<Koru::WUN::ICalibrationTransformator>&, double,
                                          double) override
    {
    }
    void CreateTransformator(CZOPPtr<Koru::WUN::ICalibrationTransformator>&,
                             const CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&,
                             const CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>&) override
    {
    }
};

// Stand-ins of the calibration-interface library's two factory classes
// (which this layer does not link) under their class ids.
void RegisterStandInClasses()
{
    // Registering an id again replaces its earlier creator. The failure test depends on that to
    // put a failing creator in and take it out again.
    Koru::ZOP::RegisterZOPClass(Koru::WUN::CalibrationTransformatorFactorySerializationClassId,
                                CalibrationFactoryVersion,
                                [](const Koru::ZOP::ZOPArguments&) -> CZOPPtr<IObject>
                                { return NewZOPObject<CCountedSerialization>(); });
    Koru::ZOP::RegisterZOPClass(Koru::WUN::CalibrationTransformatorFactoryClassId, CalibrationFactoryVersion,
                                [](const Koru::ZOP::ZOPArguments&) -> CZOPPtr<IObject>
                                { return NewZOPObject<CStandInFactory>(); });
}

// Takes a callable without arguments. An exception of another class is not caught here and fails
// the test by leaving it.
template <class F> void ExpectFactoryException(F call, uint32_t code, const std::string& text)
{
    try
    {
        call();
        ADD_FAILURE() << "no exception, expected: " << text;
    }
    catch (const COMRAFactoryException& e)
    {
        EXPECT_EQ(e.GetCode(), code);
        EXPECT_EQ(e.GetText(), text);
    }
}

// Must run before anything registers: the registry is process-wide.
TEST(CalibrationFactoryRegistry, GettersBeforeAnyRegistrationThrowCode1)
{
    ExpectFactoryException([] { InternalTransformatorRegistry::GetSerializationFactory(); }, 1,
                           "Factory for calibration serialization is not registered");
    ExpectFactoryException([] { InternalTransformatorRegistry::GetCompatibilityFactory(); }, 1,
                           "Factory for calibration serialization is not registered");
}

TEST(CalibrationFactoryRegistry, LoadTimeRoutineCreatesAndRegistersBothFactories)
{
    // The classes must be known first, since the routine creates both factories through their
    // class ids.
    RegisterStandInClasses();
    RegisterInternalTransformatorFactories();
    const TransformatorFactorySerializationPtr first =
        InternalTransformatorRegistry::GetSerializationFactory();
    const TransformatorFactoryPtr compatibility = InternalTransformatorRegistry::GetCompatibilityFactory();
    ASSERT_TRUE(first);
    ASSERT_TRUE(compatibility);

    // Each run creates new objects and replaces the registered ones.
    RegisterInternalTransformatorFactories();
    // The old objects are still held by the local pointers, so a new object cannot reuse their
    // addresses and the comparison is reliable.
    EXPECT_FALSE(InternalTransformatorRegistry::GetSerializationFactory() == first);
    EXPECT_FALSE(InternalTransformatorRegistry::GetCompatibilityFactory() == compatibility);
    std::string text;
    // The replaced factory remains usable through the reference held here.
    first->GetText(text);
    EXPECT_EQ(text, "counted") << "the object of the class registered under the class id";
}

TEST(CalibrationFactoryRegistry, EmptyPointerIsRefusedAndKeepsTheRegisteredFactory)
{
    RegisterStandInClasses();
    RegisterInternalTransformatorFactories();
    const TransformatorFactorySerializationPtr serialization =
        InternalTransformatorRegistry::GetSerializationFactory();
    const TransformatorFactoryPtr compatibility = InternalTransformatorRegistry::GetCompatibilityFactory();

    // The empty braces make an empty pointer. It has to be refused before anything is stored, or
    // the checks below would find the old factory gone.
    ExpectFactoryException([] { InternalTransformatorRegistry::RegisterSerializationFactory({}); }, 54,
                           "invalid factory for transformator serialization");
    ExpectFactoryException([] { InternalTransformatorRegistry::RegisterCompatibilityFactory({}); }, 54,
                           "invalid compatibility factory for transformator serialization");

    EXPECT_TRUE(InternalTransformatorRegistry::GetSerializationFactory() == serialization);
    EXPECT_TRUE(InternalTransformatorRegistry::GetCompatibilityFactory() == compatibility);
}

TEST(CalibrationFactoryRegistry, SecondRegistrationReplacesAndReleasesTheFirst)
{
    {
        // The local pointer ends with this block, leaving the registry as the only owner. A count
        // of 1 also shows that a factory left by an earlier test was released.
        TransformatorFactorySerializationPtr first = NewZOPObject<CCountedSerialization>();
        InternalTransformatorRegistry::RegisterSerializationFactory(first);
    }
    EXPECT_EQ(g_LiveFactories, 1) << "the registry holds its own reference";
    // Creating the second object brings the count to 2; registering it drops the first, and the
    // count returns to 1.
    TransformatorFactorySerializationPtr second = NewZOPObject<CCountedSerialization>();
    InternalTransformatorRegistry::RegisterSerializationFactory(second);
    EXPECT_EQ(g_LiveFactories, 1) << "the first factory was released";
    EXPECT_TRUE(InternalTransformatorRegistry::GetSerializationFactory() == second);
}

TEST(CalibrationFactoryRegistry, CreationFailuresAreReportedOnStandardOutputAndLoadingGoesOn)
{
    // Each case swaps the creator of one class id and states the exact text that loading then
    // prints.
    struct Case
    {
        const char* name;
        Koru::ZOP::ZOP_GUID classId;
        Koru::ZOP::ZOPCreator creator;
        std::string expectedOutput;
    };
    const Case cases[] = {
        {"object-model exception", Koru::WUN::CalibrationTransformatorFactorySerializationClassId,
         [](const Koru::ZOP::ZOPArguments&) -> CZOPPtr<IObject> {
             // The lambda names its return type because its body only throws and offers nothing to
             // deduce the type from.
             Koru::ZOP::ThrowZOPException({"WUN", "file", 1, "creator", "no serializer here", ""});
         },
         "\nException: \nno serializer here"},
        {"object without the interface", Koru::WUN::CalibrationTransformatorFactoryClassId,
         [](const Koru::ZOP::ZOPArguments&) -> CZOPPtr<IObject> { return Koru::ZOP::MakeInt32(5); },
         "invalid compatibility factory for transformator serialization\n"},
    };
    for (const Case& c : cases)
    {
        // Restores both working creators first, so that only the one replaced on the next line
        // fails.
        RegisterStandInClasses();
        Koru::ZOP::RegisterZOPClass(c.classId, CalibrationFactoryVersion, c.creator);
        // The capture must be ended before the next one starts. EXPECT_NO_THROW lets the test
        // continue after a failure, so the line that ends it is still reached.
        testing::internal::CaptureStdout();
        EXPECT_NO_THROW(RegisterInternalTransformatorFactories()) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expectedOutput) << c.name;
    }
    // Leaves working creators behind for whatever runs next in this process.
    RegisterStandInClasses();
}

TEST(CalibrationFactoryRegistry, CreateFunctionsGiveANewObjectPerCall)
{
    RegisterStandInClasses();
    const auto a = CreateCalibrationTransformatorFactorySerialization();
    const auto b = CreateCalibrationTransformatorFactorySerialization();
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    // Both objects are alive here, so different pointers mean different objects.
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(CreateCalibrationTransformatorFactory());
}

} // namespace
