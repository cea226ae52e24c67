/*
 * Holds one process-wide pair of calibration factories and hands out references to them. Both
 * pointers sit in a single object guarded by one mutex, which the registration and getter methods
 * share, so a getter sees either the old factory or the new one.
 * RegisterInternalTransformatorFactories creates and registers each factory in turn, and until a
 * slot is filled its getter throws. The Create methods only build a factory and leave the slots
 * alone.
 */
#include "dataaccess/CalibrationFactoryRegistry.h"

#include "dataaccess/DataAccessException.h"
#include "objectmodel/ZopClassRegistry.h"
#include "objectmodel/ZopException.h"
#include "objectmodel/wun/WunClassIds.h"

#include <exception>
#include <iostream>
#include <mutex>

namespace KORU::OMRA
{
namespace
{

// Filled while the library loads and read afterwards; the lock keeps a
// replacement on one thread from tearing a copy taken on another.
struct FactorySlots
{
    std::mutex mutex;
    TransformatorFactorySerializationPtr serialization;
    TransformatorFactoryPtr compatibility;
};

FactorySlots& Slots()
{
    // Constructed on the first call, which C++ makes thread-safe, so registration works during
    // library load whatever the order of static initialisation.
    static FactorySlots slots;
    return slots;
}

// Shared by both getters; the line number passed to the exception tells which slot was empty.
const char* const NotRegisteredText = "Factory for calibration serialization is not registered";

} // namespace

void InternalTransformatorRegistry::RegisterSerializationFactory(
    const TransformatorFactorySerializationPtr& factory)
{
    if (!factory)
    {
        throw COMRAFactoryException(54, __FILE__, __LINE__,
                                    "invalid factory for transformator serialization");
    }
    FactorySlots& slots = Slots();
    // The copy takes the new reference before the lock and gives the swap a non-const pointer to
    // work on. It must be declared outside the inner block: after the swap it owns the old factory
    // and has to outlive the lock.
    TransformatorFactorySerializationPtr previous = factory;
    {
        std::lock_guard lock(slots.mutex);
        slots.serialization.swap(previous);
    }
    // The previous factory is released here, outside the lock.
}

void InternalTransformatorRegistry::RegisterCompatibilityFactory(const TransformatorFactoryPtr& factory)
{
    if (!factory)
    {
        throw COMRAFactoryException(54, __FILE__, __LINE__,
                                    "invalid compatibility factory for transformator serialization");
    }
    FactorySlots& slots = Slots();
    TransformatorFactoryPtr previous = factory;
    {
        std::lock_guard lock(slots.mutex);
        slots.compatibility.swap(previous);
    }
}

TransformatorFactorySerializationPtr InternalTransformatorRegistry::GetSerializationFactory()
{
    FactorySlots& slots = Slots();
    std::lock_guard lock(slots.mutex);
    if (!slots.serialization)
    {
        throw COMRAFactoryException(1, __FILE__, __LINE__, NotRegisteredText);
    }
    // The returned copy is made before the lock guard is destroyed, so a concurrent replacement
    // cannot release the factory in between.
    return slots.serialization;
}

TransformatorFactoryPtr InternalTransformatorRegistry::GetCompatibilityFactory()
{
    FactorySlots& slots = Slots();
    std::lock_guard lock(slots.mutex);
    if (!slots.compatibility)
    {
        throw COMRAFactoryException(1, __FILE__, __LINE__, NotRegisteredText);
    }
    return slots.compatibility;
}

TransformatorFactorySerializationPtr InternalTransformatorRegistry::CreateSerializationFactory()
{
    return CreateCalibrationTransformatorFactorySerialization();
}

TransformatorFactoryPtr InternalTransformatorRegistry::CreateCompatibilityFactory()
{
    return CreateCalibrationTransformatorFactory();
}

void RegisterInternalTransformatorFactories()
{
    try
    {
        // If this step throws, the compatibility factory is not attempted either; if only the
        // second half fails, the serialisation factory stays registered.
        TransformatorFactorySerializationPtr serialization =
            InternalTransformatorRegistry::CreateSerializationFactory();
        InternalTransformatorRegistry::RegisterSerializationFactory(serialization);
        TransformatorFactoryPtr compatibility = InternalTransformatorRegistry::CreateCompatibilityFactory();
        InternalTransformatorRegistry::RegisterCompatibilityFactory(compatibility);
    }
    catch (const Koru::ZOP::CZOPPtr<Koru::ZOP::IException>& exception)
    {
        std::cout << "\n"
                  << "Exception: "
                  << "\n"
                  << Koru::ZOP::GetExceptionText(exception);
    }
    catch (const std::exception& exception)
    {
        std::cout << exception.what() << "\n";
    }
}

} // namespace KORU::OMRA
