// Constants of the space-charge corrected ICR calibrator for its tests.
#pragma once

#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/ICRSpaceChargeCalibImp.h"

#include <cstdint>
#include <vector>

namespace IcrSpaceChargeTest
{

using namespace KORU::QOR;

// 2^1023, the result of a conversion outside the relation's domain.
constexpr double kHuge = 8.98846567431158e307;

// Constants of one ICR calibration mode with base constants A, B, C over a
// window of n points and bandwidth w starting at 0.
inline CICRSpaceChargeCorrectionCalibrationConstants Constants(int32_t mode, double a, double b, double c,
                                                               int32_t n = 1000, double w = 1e6)
{
    CICRCalibrationConstants icr;
    icr.option = mode;
    icr.A = a;
    icr.B = b;
    icr.C = c;
    icr.pointCount = n;
    icr.lowFrequencyMode = 1;
    icr.bandwidth = w;
    CICRSpaceChargeCorrectionCalibrationConstants cc;
    cc.option = mode;
    cc.SetICRConstants(icr);
    return cc;
}

inline CICRSpaceChargeCorrectionCalibImp Calibrated(const CICRSpaceChargeCorrectionCalibrationConstants& cc)
{
    CICRSpaceChargeCorrectionCalibImp imp;
    imp.SetCalibConstants(cc);
    return imp;
}

// Mode 14 with k0 = 4 at reference 200: effective B = 10 + 4 r.
inline CICRSpaceChargeCorrectionCalibrationConstants Mode14WithCorrection()
{
    CICRSpaceChargeCorrectionCalibrationConstants cc = Constants(14, 0.0, 10.0, 1e8);
    cc.SetSpaceChargeReference(200.0);
    cc.SetSpaceChargeCoefficients({4.0, 0.0, 0.0, 1.0, 0.0});
    return cc;
}

} // namespace IcrSpaceChargeTest
