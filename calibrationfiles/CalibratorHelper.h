// Construction and recalibration of calibration transformators for the
// calibration organizer: a transformator from a pair of constants objects,
// the recalibration of a spectrum's transformator with a reference, and the
// rebuilding of a temperature-compensated TOF2 transformator as a
// temperature-compensated first-order TOF one. The reading and writing of
// calibrator records (CalibratorRecords.h) belongs to the same module and is
// included here.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/ZopValues.h"
#include "objectmodel/wun/ICalibrationConstants.h"
#include "objectmodel/wun/ICalibrationTemperatureCompensator.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include "calibrationfiles/CalibratorRecords.h"

#include <cstdint>
#include <vector>

using TemperatureCompensatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTemperatureCompensator>;
using FunctionalConstantsPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>;
using PhysicalConstantsPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>;
using TemperatureCompensationConstantsPtr =
    Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctionalTemperatureCompensation>;

// A transformator from exactly these two constants objects, by a new
// transformator factory.
CalibrationTransformatorPtr CreateTransformatorFromConstants(const FunctionalConstantsPtr& functional,
                                                             const PhysicalConstantsPtr& physical);

// Recalibrates the spectrum's transformator with the reference. A
// temperature-compensated reference (modes 9, 13) goes through a clone of the
// compensator (the compensator itself is not changed); an object-model
// exception of the compensation raises CACException (file
// "CalibratorHelper", line 64) with the exception's text as hint, the
// transformator unchanged. Without a compensator, or when its clone is none,
// the transformator stays unchanged and the result is false. Any other
// reference gives a transformator from the reference's functional and the
// spectrum's own physical constants. Otherwise true.
bool RecalibrateWithReference(CalibrationTransformatorPtr& transformator,
                              const CalibrationTransformatorPtr& reference,
                              const TemperatureCompensatorPtr& compensator);

// The temperature-compensated TOF2 transformator rebuilt as a
// temperature-compensated first-order TOF transformator sharing its physical
// constants. False, and the transformator unchanged, when its functional
// constants are not compensated TOF2 constants or it has no physical ones.
bool ConvertToTemperatureCompensatedTOF(CalibrationTransformatorPtr& transformator);

// The conversion behind ConvertToTemperatureCompensatedTOF; the target is
// written only on success.
Koru::_Bool MakeTemperatureCompensatedTOFTransformator(CalibrationTransformatorPtr source,
                                                       CalibrationTransformatorPtr& target);

// Temperature-compensated first-order TOF functional constants from their
// values; empty when the created object does not offer the view.
TemperatureCompensationConstantsPtr
CreateTOFTemperatureCompensationConstants(double coefficient0, double coefficient1, double coefficient2,
                                          const std::vector<double>& firstValues,
                                          const std::vector<double>& factors, int32_t integerValue);
