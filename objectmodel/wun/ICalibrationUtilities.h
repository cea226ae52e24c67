// Questions about a transformator that the calibration-interface library
// answers for any transformator it made.
#pragma once

#include "objectmodel/ZopValues.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <cstdint>

namespace Koru::WUN
{

class ICalibrationUtilities : public virtual ZOP::IObject
{
public:
    // True when the calibration carries an HPC correction in use.
    virtual _Bool IsHPC(const ZOP::CZOPPtr<ICalibrationTransformator>& transformator) const = 0;
    // True when the transformator is restricted to an index window; first
    // and last are then its first and last valid index (an unbounded side
    // gives the limit of the type), otherwise they are left unchanged.
    virtual bool GetIndexBounds(const ZOP::CZOPPtr<ICalibrationTransformator>& transformator, int32_t& first,
                                int32_t& last) const = 0;
};

} // namespace Koru::WUN
