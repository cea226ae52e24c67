// The group read-out of the Kite3 constants through which the constants
// converters copy them into their own record.
#include "toolbox/calibration/Kite2CalibrationConstants.h"

namespace KORU::QOR
{

void CKite3CalibrationConstants::GetConverterValues(CTOFCalibrationConstants& tof, double& parentMassOut,
                                                    double& tKiteOut, int32_t& tofOption1Out,
                                                    int32_t& tofOption2Out, bool& tofFlagOut) const
{
    tof = tofConstants;
    parentMassOut = parentMass;
    tKiteOut = tKite;
    tofOption1Out = tofOption1;
    tofOption2Out = tofOption2;
    tofFlagOut = tofFlag;
}

} // namespace KORU::QOR
