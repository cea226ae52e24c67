// Copying the calibration transformator that parameters and results hold.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

namespace KORU::QOR
{

// A new, independent clone of the transformator; empty for an empty one.
// Raises a CBaseException when the clone is no transformator; the object
// model's exceptions pass through.
Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>
CloneCalibrationTransformator(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>& transformator);

} // namespace KORU::QOR
