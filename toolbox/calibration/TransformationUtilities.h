// Classification of calibration transformators by the form of their
// functional constants (linear, quadratic, cubic, with the TOF2 enhancement)
// and by the HPC test of the process-wide calibration utilities.
//
// Every test but IsHPC first refuses an empty transformator with the object
// model's exception (component "ZOP", this header as source file, the test's
// line and name, the message of "Koru.ZOP.Exception.ObjectInvalid1", the
// argument "ICalibrationTransformatorPtr"). A coefficient counts as zero when
// |v| <= 3 eps max(|v|, 0): an exact zero and the infinities, not NaN.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/ZopValues.h"
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "objectmodel/wun/ICalibrationUtilities.h"

namespace Koru::WUN::Utilities
{

using TransformatorPtr = ZOP::CZOPPtr<ICalibrationTransformator>;

// The object "Koru.WUN.Utilities.CalibrationUtilities", created when there
// is none yet; asked for on every call. Empty when the object does not offer
// the interface.
ZOP::CZOPPtr<ICalibrationUtilities> GetCalibrationUtilities();

// The utilities' HPC test; false when there is no utilities object.
_Bool IsHPC(TransformatorPtr transformator);

_Bool IsNonexclusivelyHPC(TransformatorPtr transformator);
_Bool IsNonexclusivelyCubic(TransformatorPtr transformator);
_Bool IsNonexclusivelyCubicEnhanced(TransformatorPtr transformator);
_Bool IsNonexclusivelyQuadratic(TransformatorPtr transformator);
_Bool IsNonexclusivelyQuadraticEnhanced(TransformatorPtr transformator);
_Bool IsNonexclusivelyLinear(TransformatorPtr transformator);
_Bool IsCubicEnhanced(TransformatorPtr transformator);
// Quadratic, neither enhanced nor cubic nor HPC.
_Bool IsQuadratic(TransformatorPtr transformator);
// Quadratic enhanced and not cubic enhanced.
_Bool IsQuadraticEnhanced(TransformatorPtr transformator);
// Linear, neither quadratic nor HPC.
_Bool IsLinear(TransformatorPtr transformator);

} // namespace Koru::WUN::Utilities
