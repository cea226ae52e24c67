// The steps by which filter and finder parameters take a calibration: a
// clone of a transformator, or the transformator of a calibrator facade.
// A failure is written to the standard error stream and answered with false;
// both the standard exceptions and the object model's exceptions count.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <memory>

namespace KORU::QOR
{

class CCalibrator;

using TransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

// `target` receives a clone of `source` (empty for an empty one).
bool CloneTransformatorInto(const TransformatorPtr& source, TransformatorPtr& target);

// False for a facade of mode 5, which holds no calibration.
bool HoldsCalibration(const CCalibrator& calibrator);

// `target` receives the facade's calibration as a transformator. False, with
// `target` untouched, for a conversion that fails and for one that gives no
// transformator.
bool ConvertCalibratorInto(const CCalibrator& calibrator, TransformatorPtr& target);

// A new facade of the transformator's calibration (mode 5 for an empty one).
std::unique_ptr<CCalibrator> MakeCalibrator(const TransformatorPtr& transformator);

} // namespace KORU::QOR
