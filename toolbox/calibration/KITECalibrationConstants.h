// Constants of the KITE fragment calibrator (mode 7): a main TOF
// calibration and calibration coefficients valid at one parent mass, moved
// to the parent mass of the current spectrum.
#pragma once

#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"

#include <vector>

namespace KORU::QOR
{

class CKITECalibrationConstants : public CCalibrationConstants
{
public:
    CKITECalibrationConstants() { option = 0; }
    CKITECalibrationConstants(const CKITECalibrationConstants&) = default;
    CKITECalibrationConstants& operator=(const CKITECalibrationConstants&) = default;

    std::unique_ptr<CCalibrationConstants> Clone() const override;
    uint32_t GetCalibrationMode() const override { return CalibrationModes::kModeKITE; }
    // Besides the set flags and masses, the calibration function
    // sum_k effective[k] x^(k/2) must rise strictly over 10000 steps of
    // [rangeLow, rangeHigh].
    uint32_t CheckConstants() const override;

    bool operator==(const CKITECalibrationConstants& other) const;
    bool operator!=(const CKITECalibrationConstants& other) const { return !(*this == other); }

    void SetCalibration(const std::vector<double>& coefficients, double calibrationParentMass,
                        double rangeLow, double rangeHigh);
    // withoutOptions: the two integers are stored as 0 and `tofFlag` is set.
    void SetTOFConstants(const CTOFCalibrationConstants& tof, double parentMass, double tKite,
                         int32_t tofOption1, int32_t tofOption2, bool withoutOptions);
    void SetTOFConstants(const CTOFCalibrationConstants& tof, double parentMass, double tKite);
    void SetAll(const std::vector<double>& coefficients, double calibrationParentMass, double rangeLow,
                double rangeHigh, const CTOFCalibrationConstants& tof, double parentMass, double tKite,
                int32_t tofOption1, int32_t tofOption2);
    void SetAll(const std::vector<double>& coefficients, double calibrationParentMass, double rangeLow,
                double rangeHigh, const CTOFCalibrationConstants& tof, double parentMass, double tKite);

    void GetCalibration(CTOFCalibrationConstants& tof, std::vector<double>& coefficients,
                        double& calibrationParentMass) const;
    void GetCalibration(CTOFCalibrationConstants& tof, std::vector<double>& coefficients,
                        double& calibrationParentMass, double& rangeLow, double& rangeHigh) const;
    void GetTOFConstants(CTOFCalibrationConstants& tof, double& parentMass, double& tKite,
                         int32_t& tofOption1, int32_t& tofOption2, bool& flag) const;
    double GetTKiteAdjusted() const { return tKiteAdjusted; }
    void SetTKiteAdjusted(double value) { tKiteAdjusted = value; }

    // Once both parts are set and both parent masses exceed 1e-12:
    // effective[k] = |parentMass / calibrationParentMass|^(1 - k/4) coefficients[k].
    void UpdateEffectiveConstants();

    // "V3.0CKITECalibrationConstants" <TOF text> order tofOption1 tofOption2
    // tofFlag rangeLow rangeHigh tKite tKiteAdjusted calibrationParentMass
    // parentMass coefficients effective calibrationSet tofSet option.
    static std::ostream& WriteText(std::ostream& os, const CKITECalibrationConstants& cc);
    // Accepts V3.0, V2.1, V2.0 (without tofFlag) and V1.0.
    static std::istream& ReadText(std::istream& is, CKITECalibrationConstants& cc);

    CTOFCalibrationConstants tofConstants;
    uint32_t order = 0;
    int32_t tofOption1 = 0;
    int32_t tofOption2 = 0;
    bool tofFlag = false;
    double rangeLow = 0.0;
    double rangeHigh = 0.0;
    double tKite = 0.0;
    double tKiteAdjusted = 0.0;
    double calibrationParentMass = 0.0;
    double parentMass = 0.0;
    std::vector<double> coefficients;
    std::vector<double> effectiveCoefficients;
    int32_t calibrationSet = 0;
    int32_t tofSet = 0;
};

} // namespace KORU::QOR
