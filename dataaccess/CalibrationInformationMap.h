// Calibration information in typed streams: creating an object from the
// record that stands next in a stream, writing an object's record, and the
// map record of the "calib.bin" file of an analysis:
//   tag "CMap" (0xBFA00004), the entry count (32-bit, or 64-bit when the
//   stream's flags word asks for 64-bit lengths), then per entry the
//   SpectrumTypeKey record and the calibration information record.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "dataaccess/SpectrumTypeKey.h"
#include "foundation/BinaryStream.h"

#include <map>
#include <memory>

namespace KORU::OMRA
{

using CalibrationInformationMap = std::map<SpectrumTypeKey, std::shared_ptr<ICalibrationInformationBase>>;

// Clears the map and fills it from one map record. A key read twice throws
// std::runtime_error "Could not read calibration information - entry double";
// the entries read before it stay in the map.
void ReadCalibrationInformationMap(CalibrationInformationMap& map, KORU::DRL::GENERIC::IBinaryBase& stream);

// Writes the map record, entries in ascending key order. Every entry is
// checked to be one of the two implementations before anything is written.
void WriteCalibrationInformationMap(KORU::DRL::GENERIC::OBinaryBase& stream,
                                    const CalibrationInformationMap& map);

// Creates the object whose record stands next in the stream and reads it. A
// tag of neither implementation throws std::runtime_error
// "Unsupported calibration information type for deserializati".
std::shared_ptr<ICalibrationInformationBase>
ReadCalibrationInformation(KORU::DRL::GENERIC::IBinaryBase& stream);

namespace CalibrationInformation
{

// Writes the record of the object's implementation; an object of any other
// class (or none) throws std::runtime_error "Unsupported implementation".
void DispatchImplementation(KORU::DRL::GENERIC::OBinaryBase& stream,
                            const std::shared_ptr<ICalibrationInformationBase>& information);

} // namespace CalibrationInformation

} // namespace KORU::OMRA
