// The transformator double for the calibration setters of the parameter
// family: one whose clone fails with a standard exception ("standard clone
// failed") or with an object-model exception ("object model clone failed").
#pragma once

#include "tests/support/TransformatorDoubles.h"
#include "toolbox/core/parameters/CalibrationSetting.h"

namespace KORU::QOR::TEST
{

inline TransformatorPtr MakeFailingCloneTransformator(bool objectModel)
{
    using Kind = KORU::TEST::CThrowingTransformatorDouble::Kind;
    return KORU::TEST::MakeThrowingTransformator(objectModel ? Kind::ObjectModel : Kind::Standard);
}

} // namespace KORU::QOR::TEST
