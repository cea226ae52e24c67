// The process-wide registry of the two calibration factories: the
// serialisation factory that turns calibration transformators into bytes and
// back, and the compatibility factory that makes transformators from stored
// constants. Both are objects of the calibration-interface library, created
// through the object model (objectmodel/wun/CalibrationFactories.h) and
// registered while the library loads.
#pragma once

#include "objectmodel/wun/CalibrationFactories.h"

namespace KORU::OMRA
{

class InternalTransformatorRegistry
{
public:
    InternalTransformatorRegistry() = delete;

    // Replaces the registered factory (the new one gains a reference, the
    // previous one is released). An empty pointer throws
    // COMRAFactoryException code 54 and keeps the registered factory.
    static void RegisterSerializationFactory(const TransformatorFactorySerializationPtr& factory);
    static void RegisterCompatibilityFactory(const TransformatorFactoryPtr& factory);

    // A new reference to the registered factory; COMRAFactoryException code 1
    // when none is registered.
    static TransformatorFactorySerializationPtr GetSerializationFactory();
    static TransformatorFactoryPtr GetCompatibilityFactory();

    static TransformatorFactorySerializationPtr CreateSerializationFactory();
    static TransformatorFactoryPtr CreateCompatibilityFactory();
};

// Creates both factories and registers them, the serialisation factory
// first. Failures do not leave the routine: an object-model exception is
// written to the standard output stream as a line break, "Exception: ", a
// line break and its message; a standard exception as its text and a line
// break. A factory that could not be registered makes its getter fail later.
void RegisterInternalTransformatorFactories();

} // namespace KORU::OMRA
