// Recalibrates a spectrum's temperature-compensated transformator with a
// reference calibration.
#pragma once

#include "objectmodel/wun/ICalibrationTransformator.h"

namespace Koru::WUN
{

class ICalibrationTemperatureCompensator : public virtual ZOP::IObject
{
public:
    // A new transformator: the reference's calibration, compensated for the
    // temperatures measured with the spectrum and placed on the spectrum's
    // data window. Throws the object model's exception when no reference is
    // set or the two calibrations cannot be combined.
    virtual void CreateCompensatedTransformator(ZOP::CZOPPtr<ICalibrationTransformator>& compensated,
                                                const ZOP::CZOPPtr<ICalibrationTransformator>& spectrum) = 0;
    // Kept by this compensator for the next creation.
    virtual void SetReferenceTransformator(const ZOP::CZOPPtr<ICalibrationTransformator>& reference) = 0;
};

} // namespace Koru::WUN
