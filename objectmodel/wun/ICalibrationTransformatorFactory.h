// Creates calibration transformators.
#pragma once

#include "objectmodel/wun/ICalibrationTransformator.h"

namespace Koru::WUN
{

class ICalibrationTransformatorFactory : public virtual ZOP::IObject
{
public:
    // A transformator made from two numbers, as older analyses store their
    // calibration (an index or axis start and a calibration value). Numbers
    // that make no valid calibration leave the transformator empty.
    virtual void CreateCompatibilityTransformator(ZOP::CZOPPtr<ICalibrationTransformator>& transformator,
                                                  double first, double second) = 0;
    // A new transformator from exactly these two constants objects (shared,
    // not copied).
    virtual void CreateTransformator(ZOP::CZOPPtr<ICalibrationTransformator>& transformator,
                                     const ZOP::CZOPPtr<ICalibrationConstantsFunctional>& functional,
                                     const ZOP::CZOPPtr<ICalibrationConstantsPhysical>& physical) = 0;
};

} // namespace Koru::WUN
