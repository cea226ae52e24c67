// The conversions that the QEL spectra ask of their calibration
// transformator, in one place. Each takes a transformator that holds an
// object; its failures pass through unchanged.
#pragma once

#include "dataaccess/CalibrationInformation.h"

#include <cstdint>
#include <span>
#include <vector>

namespace KORU::OMRA::QEL
{

// Point indices to masses (profile spectra).
void ConvertIndicesToMasses(const CalibrationTransformatorPtr& transformator,
                            const std::vector<uint32_t>& indices, std::vector<double>& masses);
// Raw-axis values to masses (line positions).
void ConvertRawToMasses(const CalibrationTransformatorPtr& transformator, const std::vector<double>& raw,
                        std::vector<double>& masses);
// The transformator's second conversion of raw-axis values.
void ConvertRawToAlternate(const CalibrationTransformatorPtr& transformator, const std::vector<double>& raw,
                           std::vector<double>& out);
// The same two conversions of raw-axis values held as floats: each value is
// widened to a double in a buffer of the calling thread that is kept from
// call to call, then converted as above.
void ConvertRawToMasses(const CalibrationTransformatorPtr& transformator, std::span<const float> raw,
                        std::vector<double>& masses);
void ConvertRawToAlternate(const CalibrationTransformatorPtr& transformator, std::span<const float> raw,
                           std::vector<double>& out);
// One (mass, raw-axis quantity) pair restated as one value at that mass.
double ConvertValueAtMass(const CalibrationTransformatorPtr& transformator, double mass, double value);

} // namespace KORU::OMRA::QEL
