/*
 * Fills the internal registry and then takes both of its factories through one use: serialization
 * turns a facade's bytes into a transformator and back into the same bytes, and compatibility
 * builds a TOF axis from two numbers.
 */
#include "WunTestSupport.h"

#include "dataaccess/CalibrationFactoryRegistry.h"

using namespace KORU::TEST::WUN;
using KORU::OMRA::InternalTransformatorRegistry;

TEST(InternalTransformatorRegistry, HandsOutTheLibrarysFactoriesOnceItsClassesAreRegistered)
{
    RegisterClasses();
    KORU::OMRA::RegisterInternalTransformatorFactories();

    std::vector<uint8_t> state;
    CCalibrator(TOFConstants()).Serialize(state);
    ZOP::CZOPPtr<ZOP::IObject> object;
    InternalTransformatorRegistry::GetSerializationFactory()->Deserialize(object, state);
    ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformator> transformator(object);
    ASSERT_TRUE(transformator);
    std::vector<uint8_t> back;
    InternalTransformatorRegistry::GetSerializationFactory()->Serialize(transformator, back);
    EXPECT_EQ(back, state);

    ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator> compatibility;
    InternalTransformatorRegistry::GetCompatibilityFactory()->CreateCompatibilityTransformator(compatibility,
                                                                                               0.0, 1e6);
    ASSERT_TRUE(compatibility);
    // With c1 = 1e6 and mass = c1 * raw^2 / 1e12, a raw value of 1000 gives 1e6 * 1e6 / 1e12 = 1.
    EXPECT_DOUBLE_EQ(compatibility->RawToMass(1000.0), 1.0);
}
