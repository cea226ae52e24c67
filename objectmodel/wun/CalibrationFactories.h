// The two factory objects of the calibration-interface library, created
// through the object model by their class ids: the serialisation factory
// that turns calibration transformators into bytes and back, and the
// compatibility factory that makes transformators from stored constants.
// The toolbox and the calibration files create them here; the data-access
// core keeps one of each in its registry (dataaccess/CalibrationFactoryRegistry.h).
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

} // namespace KORU::OMRA
