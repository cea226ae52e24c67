// The one place that knows which calibrator and which constants class
// belong to a calibration mode of the facade and to a type code of the
// binary state. A calibrator or constants class joins by a case here.
#pragma once

#include "toolbox/core/CalibrationConstants.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

namespace KORU::QOR
{

class CCalibratorImp;

namespace CalibratorModes
{

// The facade mode of constants that report `reportedMode`: the facade's own
// modes map to themselves, anything else (5, 8, 14, ...) to 5.
uint32_t FacadeModeOfConstants(uint32_t reportedMode);

// The implementation of a facade mode; null for mode 5, for modes outside
// 1 to 13 and for modes whose calibrator is not available.
std::unique_ptr<CCalibratorImp> CreateImplementation(uint32_t mode);

// Default constants of the class that belongs to a facade mode; null when
// the mode has no constants class available.
std::unique_ptr<CCalibrationConstants> CreateConstants(uint32_t mode);

// Text form and equality of constants, dispatched on the class that the
// object reports. Reading or writing constants of a class without a text
// form here raises CQORSerializeException 1103.
void WriteConstantsText(std::ostream& os, const CCalibrationConstants& constants);
void ReadConstantsText(std::istream& is, CCalibrationConstants& constants);
// False when the classes differ or have no comparison here.
bool ConstantsEqual(const CCalibrationConstants& a, const CCalibrationConstants& b);

// A default-constructed calibrator for a type code of the binary state;
// `refKey` tells whether its class record is the reference-key form. Null
// for 0xFFFF. CQORBaseException 1109 for a code that is not a type code or
// whose calibrator is not available.
std::unique_ptr<CCalibratorImp> CreateForTypeCode(uint16_t typeCode, bool& refKey);

} // namespace CalibratorModes
} // namespace KORU::QOR
