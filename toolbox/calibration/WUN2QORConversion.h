// Conversions between the toolbox's calibrator facade and the calibration
// transformator of the calibration-interface library, which the data-access
// side holds. The calibration travels as the facade's binary state; the
// temperature-compensation factors, the index offset and the index bounds,
// which that state does not carry, are carried across separately.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTOFUtilities.h"
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "objectmodel/wun/ICalibrationTransformatorFactorySerialization.h"
#include "objectmodel/wun/ICalibrationTransformatorIndexBoundsChecker.h"
#include "toolbox/calibration/Calibrator.h"

namespace Koru::WUN::Transformation
{

class WUN2QORConversion
{
public:
    virtual ~WUN2QORConversion() = default;
};

// The facade as a transformator; null when the factory-serialization makes
// no transformator of the facade's binary state (a facade without
// calibration included). A facade with index bounds gives an index-bounds
// checker. Exceptions of the object model and of the facade pass through.
ZOP::CZOPPtr<ICalibrationTransformator> ToTransformator(const KORU::QOR::CCalibrator& calibrator);

// The transformator as a facade; a null transformator gives a facade of
// mode 5. Index offset and bounds are rounded to whole indices (x + 0.5
// truncated toward zero, saturated to the 32-bit range).
KORU::QOR::CCalibrator ToCalibrator(ZOP::CZOPPtr<ICalibrationTransformator> transformator);

// c0, c1, c2 of the functional constants' computation form (c2 = 0.0 for a
// linear form); for the time-of-flight modes 1, 9, 12 and 13 c1 is turned
// into the toolbox's TOF constant. A null transformator writes nothing;
// constants of none of the three forms raise std::runtime_error "cannot
// extract main calib constants".
void GetMainCalibConstants(ZOP::CZOPPtr<ICalibrationTransformator> transformator, double& c0, double& c1,
                           double& c2);

// The transformator restricted to [lower, upper]; null when the created
// object is no index-bounds checker.
ZOP::CZOPPtr<ICalibrationTransformatorIndexBoundsChecker>
CreateIndexBoundsChecker(ZOP::CZOPPtr<ICalibrationTransformator> transformator, double lower, double upper);

// The process-wide objects, created on first use and released at exit.
ZOP::CZOPPtr<ICalibrationTransformatorFactorySerialization> GetTransformatorFactorySerialization();
ZOP::CZOPPtr<ICalibrationTOFUtilities> GetTOFUtilities();

// The TOF utilities' conversion of the second main constant.
double ConvertTOFConstant(double c1);

} // namespace Koru::WUN::Transformation
