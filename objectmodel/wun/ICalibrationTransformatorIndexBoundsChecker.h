// A transformator restricted to a window of data indices: indices computed
// from masses are clamped to [lower, upper].
#pragma once

#include "objectmodel/wun/ICalibrationTransformator.h"

namespace Koru::WUN
{

class ICalibrationTransformatorIndexBoundsChecker : public virtual ICalibrationTransformator
{
public:
    virtual double GetLowerIndexBound() const = 0;
    virtual double GetUpperIndexBound() const = 0;
};

} // namespace Koru::WUN
