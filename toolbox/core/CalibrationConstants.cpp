/*
 * Copies the base part alone, so derived classes must override Clone.
 */
#include "toolbox/core/CalibrationConstants.h"

namespace KORU::QOR
{

std::unique_ptr<CCalibrationConstants> CCalibrationConstants::Clone() const
{
    return std::make_unique<CCalibrationConstants>(*this);
}

} // namespace KORU::QOR
