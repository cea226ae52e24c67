// Conversions between the calibration-interface library's and the
// toolbox's forms of time-of-flight constants.
#pragma once

#include "objectmodel/ZopObject.h"

namespace Koru::WUN
{

class ICalibrationTOFUtilities : public virtual ZOP::IObject
{
public:
    // The first-order coefficient of the computation form (the coefficient A
    // of the square root of the mass, A = sqrt(1e12 / c1)) to the toolbox's
    // constant c1 = 1e12 / A^2; 0 stays 0.
    virtual double ConvertToToolboxTOFConstant(double linearCoefficient) const = 0;
};

} // namespace Koru::WUN
