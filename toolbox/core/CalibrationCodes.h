// The numbers of the calibration side, named once: the facade's calibration
// modes, the type codes at the head of a binary calibrator state, the
// calibrator status codes, the calibration exception codes and the fit
// options of the time-of-flight family. The values are those that stored
// calibrations, the object-model interfaces and callers see; they never
// change.
//
// The calibration modes and the binary type codes are two numbering schemes
// that must not be mixed: mode 12 (TOF2) is not type code 12 (TOF2 with
// temperature compensation, reference-key form).
#pragma once

#include <cstdint>

namespace KORU::QOR
{

// The facade's calibration modes (GetCalibrationMode of the facade, of the
// constants classes and of the object model's transformators, which carry
// them as signed 32-bit values).
namespace CalibrationModes
{
inline constexpr int32_t kModeTOF = 1;
inline constexpr int32_t kModeIonTrap = 2;
inline constexpr int32_t kModeICR = 3;
inline constexpr int32_t kModeLinear = 4;
// The base constants and a facade without calibrator.
inline constexpr int32_t kModeNone = 5;
inline constexpr int32_t kModePSD = 6;
inline constexpr int32_t kModeKITE = 7;
// An older code of the temperature-compensated TOF calibrator, which shares
// its calibrator and constants class.
inline constexpr int32_t kModeTOFTemperatureCompensatedOld = 8;
inline constexpr int32_t kModeTOFTemperatureCompensated = 9;
inline constexpr int32_t kModeKite2 = 10;
inline constexpr int32_t kModeICRSpaceCharge = 11;
inline constexpr int32_t kModeTOF2 = 12;
inline constexpr int32_t kModeTOF2TemperatureCompensated = 13;
inline constexpr int32_t kModeKite3 = 14;

constexpr bool IsTemperatureCompensated(int64_t mode)
{
    return mode == kModeTOFTemperatureCompensated || mode == kModeTOF2TemperatureCompensated;
}
} // namespace CalibrationModes

// The 16-bit type codes at the head of a binary calibrator state.
namespace CalibrationTypes
{
inline constexpr uint16_t kTypeTOF = 1;
inline constexpr uint16_t kTypeTOFTemperatureCompensatedRefKey = 2;
inline constexpr uint16_t kTypeTOFTemperatureCompensated = 3;
inline constexpr uint16_t kTypeTOFRefKey = 4;
inline constexpr uint16_t kTypePSD = 6;
inline constexpr uint16_t kTypeKITE = 7;
inline constexpr uint16_t kTypeKite2 = 8;
inline constexpr uint16_t kTypeTOF2 = 9;
inline constexpr uint16_t kTypeTOF2TemperatureCompensated = 10;
inline constexpr uint16_t kTypeTOF2RefKey = 11;
inline constexpr uint16_t kTypeTOF2TemperatureCompensatedRefKey = 12;
inline constexpr uint16_t kTypeICR = 0x101;
inline constexpr uint16_t kTypeICRSpaceCharge = 0x102;
inline constexpr uint16_t kTypeIonTrap = 0x1001;
inline constexpr uint16_t kTypeLinear = 0x1002;
// No calibrator: nothing that follows the head is read.
inline constexpr uint16_t kTypeNone = 0xFFFF;
} // namespace CalibrationTypes

// The status codes kept by the calibrators and the facade.
namespace CalibrationStatus
{
inline constexpr uint32_t kSuccess = 1;
// Not calibrated (the initial value) or no implementation: conversions are
// refused.
inline constexpr uint32_t kNotCalibrated = 100;
// An exception was raised inside the implementation (set by the facade).
inline constexpr uint32_t kImplementationRaised = 101;
inline constexpr uint32_t kLengthsDiffer = 102;
// The constants make the conversion impossible.
inline constexpr uint32_t kImpossible = 103;
// Calibration kind or option out of range.
inline constexpr uint32_t kOutOfRange = 104;
inline constexpr uint32_t kNotSupported = 105;
// Mass or raw value outside the domain of the relation.
inline constexpr uint32_t kOutsideDomain = 106;
inline constexpr uint32_t kPeakWithoutMass = 108;
// Constants or HPC record invalid.
inline constexpr uint32_t kInvalidConstants = 109;
inline constexpr uint32_t kCopyBetweenModes = 111;
inline constexpr uint32_t kCopyNotImplemented = 112;
} // namespace CalibrationStatus

// Codes of the CQORBaseException the calibration side raises.
namespace CalibrationErrors
{
// A write into a byte buffer that is refused.
inline constexpr uint32_t kWriteRefused = 1105;
// A read beyond the end of a binary state.
inline constexpr uint32_t kReadShort = 1106;
inline constexpr uint32_t kNotImplemented = 1108;
// "Unknown calibrator type to deserialize".
inline constexpr uint32_t kUnknownType = 1109;
inline constexpr uint32_t kNoRefCalibKey = 1112;
// Text or compatibility serialization of a facade without calibration.
inline constexpr uint32_t kNotInitialized = 1113;
// A state that gives no facade of the kind asked for.
inline constexpr uint32_t kWrongKind = 1114;
inline constexpr uint32_t kUnknownMagic = 1115;
} // namespace CalibrationErrors

// The calibration options of the time-of-flight family
// (CalibrateWithOption, CalibrateWithOptionWeighted); each calibrator gives
// them the meaning that fits its model.
namespace FitOptions
{
// The standard calibration.
inline constexpr int32_t kFitStandard = 0;
inline constexpr int32_t kFitOffset = 1;
inline constexpr int32_t kFitSlope = 2;
inline constexpr int32_t kFitOffsetAndSlope = 3;
inline constexpr int32_t kFitRobustQuadratic = 4;
inline constexpr int32_t kFitQuadratic = 5;
inline constexpr int32_t kFitQuadraticOrLine = 6;
inline constexpr int32_t kFitSlopeAndQuadratic = 7;
inline constexpr int32_t kFitLine = 11;
inline constexpr int32_t kFitShiftOffset = 12;
inline constexpr int32_t kFitRescale = 13;
inline constexpr int32_t kFitDefault = 14;
inline constexpr int32_t kFitQuadraticMassOffset = 15;
inline constexpr int32_t kFitCubicMassOffset = 16;
inline constexpr int32_t kFitCubicKeptMassOffset = 17;
inline constexpr int32_t kFitMoveMassOffset = 18;
inline constexpr int32_t kFitDefaultWithoutCubic = 19;
inline constexpr int32_t kFitLineWithoutMassOffset = 20;
inline constexpr int32_t kFitQuadraticWithoutMassOffset = 21;
inline constexpr int32_t kFitOffsetAndSlopeOrCubic = 22;
} // namespace FitOptions

} // namespace KORU::QOR
