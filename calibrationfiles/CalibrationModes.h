// The calibration mode codes of a transformator that the calibration files
// tell apart (the value of GetCalibrationMode).
#pragma once

#include <cstdint>

namespace CALIBRATIONFILES::MODES
{

inline constexpr int32_t kModeTOF = 1;
inline constexpr int32_t kModeNone = 5;
inline constexpr int32_t kModeTOFTemperatureCompensated = 9;
inline constexpr int32_t kModeTOF2 = 12;
inline constexpr int32_t kModeTOF2TemperatureCompensated = 13;

} // namespace CALIBRATIONFILES::MODES
