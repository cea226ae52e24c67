// Class ids of the calibration-interface library's factory classes.
#pragma once

#include "objectmodel/ZopGuid.h"

namespace Koru::WUN
{

// {E0AF1A4D-52A3-481F-90A2-3AE9CAB5AB68}: offers ICalibrationTransformatorFactory.
inline constexpr ZOP::ZOP_GUID CalibrationTransformatorFactoryClassId{
    0xE0AF1A4D, 0x52A3, 0x481F, {0x90, 0xA2, 0x3A, 0xE9, 0xCA, 0xB5, 0xAB, 0x68}};

// {6F53011E-F635-45CE-98B3-AA4B69A44247}: offers
// ICalibrationTransformatorFactorySerialization.
inline constexpr ZOP::ZOP_GUID CalibrationTransformatorFactorySerializationClassId{
    0x6F53011E, 0xF635, 0x45CE, {0x98, 0xB3, 0xAA, 0x4B, 0x69, 0xA4, 0x42, 0x47}};

} // namespace Koru::WUN
