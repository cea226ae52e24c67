// The process-wide registry of the two calibration factories: the
// serialisation factory that turns calibration transformators into bytes and
// back, and the compatibility factory that makes transformators from stored
// constants. Both are objects of the calibration-interface library, created
// through the object model and registered while the library loads.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformatorFactory.h"
#include "objectmodel/wun/ICalibrationTransformatorFactorySerialization.h"
#include "objectmodel/wun/WunClassIds.h"

namespace KORU::OMRA
{

using TransformatorFactorySerializationPtr =
    Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformatorFactorySerialization>;
using TransformatorFactoryPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformatorFactory>;

// The object-model version with which the factories are created.
inline constexpr const char* CalibrationFactoryVersion = Koru::WUN::WunClassVersion;

// A new factory-serialisation object of the calibration-interface library;
// empty when the created object does not offer the interface. Object-model
// exceptions pass to the caller.
TransformatorFactorySerializationPtr CreateCalibrationTransformatorFactorySerialization();

// A new transformator factory object; empty when the created object does not
// offer the interface. Object-model exceptions pass to the caller.
TransformatorFactoryPtr CreateCalibrationTransformatorFactory();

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
