// Linear calibrations of a spectrum's x axis (mass = first x + step * index)
// for the filters whose parameter holds no calibration, made through the
// object model's classes in version "2.1.73.0", and the index window of a
// transformator.
//
// An axis whose step is not finite and above 0 (all x equal, descending x,
// fewer than two points) has no linear calibration: the functional
// constants, and so the transformator, come back empty, and a filter ends
// with its bad-input status. An unknown class id (the calibration-interface
// classes not registered) passes through as the object model's exception.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationConstants.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KORU::QOR
{

using FunctionalLinearConstantsPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctionalLinear>;
using PhysicalLinearConstantsPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysicalLinear>;
using LinearTransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

// Empty for an axis without linear calibration.
FunctionalLinearConstantsPtr CreateFunctionalLinearCalibrationConstants(double firstX, double step);
PhysicalLinearConstantsPtr CreatePhysicalLinearCalibrationConstants();
// Empty when either constants object is.
LinearTransformatorPtr CreateLinearCalibrationTransformator(FunctionalLinearConstantsPtr functional,
                                                            PhysicalLinearConstantsPtr physical);

// The linear transformator of the first n points of an axis: first x = x[0]
// and step = (x[n - 1] - x[0]) / (n - 1); without x, first x 0 and step 1
// (the masses are the indexes). Empty when the axis has no such calibration
// (n below 2 with x, or n beyond the axis).
LinearTransformatorPtr CreateLinearCalibrationFromAxis(const std::vector<double>* x, size_t n);

// The first and last valid index of a transformator restricted to an index
// window, through the process-wide calibration utilities; false (first and
// last untouched) for a transformator without window, an empty one, or
// when there are no calibration utilities.
bool GetTransformatorIndexBounds(const LinearTransformatorPtr& transformator, int32_t& first, int32_t& last);

} // namespace KORU::QOR
