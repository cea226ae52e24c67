// Constants of the ICR calibrator (mode 3) and of the space-charge corrected
// ICR calibrator (mode 11), which derives effective ICR coefficients from a
// measured space-charge value.
#pragma once

#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/CalibrationConstants.h"

#include <istream>
#include <ostream>
#include <vector>

namespace KORU::QOR
{

// Coefficients of the frequency-mass relation and the frequency axis.
// `option` is the model number of the relation.
class CICRCalibrationConstants : public CCalibrationConstants
{
public:
    CICRCalibrationConstants() = default;
    CICRCalibrationConstants(const CICRCalibrationConstants&) = default;
    CICRCalibrationConstants& operator=(const CICRCalibrationConstants&) = default;

    std::unique_ptr<CCalibrationConstants> Clone() const override;
    uint32_t GetCalibrationMode() const override { return CalibrationModes::kModeICR; }
    // No test beyond the base: every ICR object is valid.
    uint32_t CheckConstants() const override;

    bool operator==(const CICRCalibrationConstants& other) const;
    bool operator!=(const CICRCalibrationConstants& other) const { return !(*this == other); }

    // "V3.0CICRCalibrationConstants" A B C rootFlag pointCount option
    // lowFrequencyMode lowFrequency bandwidth.
    static std::ostream& WriteText(std::ostream& os, const CICRCalibrationConstants& cc);
    static std::istream& ReadText(std::istream& is, CICRCalibrationConstants& cc);

    double A = 0.0;
    double B = 0.0;
    double C = 0.0;
    bool rootFlag = false;
    int32_t pointCount = 0;
    // 1: the frequency axis starts at 0; any other value: at lowFrequency.
    int32_t lowFrequencyMode = 0;
    double lowFrequency = 0.0;
    double bandwidth = 0.0;
};

// ICR constants with a space-charge correction. The correction model is the
// `option` of the embedded ICR constants; the object's own `option` is not
// used and not written.
class CICRSpaceChargeCorrectionCalibrationConstants : public CCalibrationConstants
{
public:
    CICRSpaceChargeCorrectionCalibrationConstants() = default;
    CICRSpaceChargeCorrectionCalibrationConstants(const CICRSpaceChargeCorrectionCalibrationConstants&) =
        default;
    CICRSpaceChargeCorrectionCalibrationConstants&
    operator=(const CICRSpaceChargeCorrectionCalibrationConstants&) = default;

    std::unique_ptr<CCalibrationConstants> Clone() const override;
    uint32_t GetCalibrationMode() const override { return CalibrationModes::kModeICRSpaceCharge; }
    // 109 until ICR constants are set; then the ICR constants' validation.
    uint32_t CheckConstants() const override;

    // Equality leaves out `spaceChargeSet`.
    bool operator==(const CICRSpaceChargeCorrectionCalibrationConstants& other) const;
    bool operator!=(const CICRSpaceChargeCorrectionCalibrationConstants& other) const
    {
        return !(*this == other);
    }

    // Every setter recomputes the effective coefficients.
    void SetICRConstants(const CICRCalibrationConstants& icr);
    void SetICRConstantsAndSpaceCharge(const CICRCalibrationConstants& icr, double value);
    void SetSpaceChargeValue(double value);
    void SetSpaceChargeReference(double value);
    void SetSpaceChargeCoefficients(const std::vector<double>& coefficients);
    void SetCorrection(const std::vector<double>& correction);

    void GetSpaceChargeCoefficients(std::vector<double>& coefficients) const
    {
        coefficients = spaceChargeCoefficients;
    }
    void GetCorrection(std::vector<double>& values) const { values = correction; }
    // Each output is written only when its value has been set.
    bool GetICRConstants(CICRCalibrationConstants& icr) const;
    bool GetSpaceChargeValue(double& value) const;
    bool GetICRConstantsAndSpaceCharge(CICRCalibrationConstants& icr, double& value) const;
    void GetSpaceChargeReference(double& value) const { value = spaceChargeReference; }

    // effective A, B, C := A, B, C of the ICR constants, then the
    // space-charge term of the model, then the correction T. A term whose
    // coefficient K is missing, or that would divide by a zero relative
    // space charge or a zero reference, is left out.
    void UpdateEffectiveConstants();

    // "V2.0CICRSCCCC" icrSet <ICR text> spaceChargeSet spaceChargeValue
    // spaceChargeReference K T effectiveA effectiveB effectiveC.
    static std::ostream& WriteText(std::ostream& os, const CICRSpaceChargeCorrectionCalibrationConstants& cc);
    // Accepts V2.0 and V1.0 (without T, which becomes empty). The effective
    // coefficients are taken as read, not recomputed.
    static std::istream& ReadText(std::istream& is, CICRSpaceChargeCorrectionCalibrationConstants& cc);

    CICRCalibrationConstants icrConstants;
    bool icrSet = false;
    double spaceChargeValue = 0.0;
    bool spaceChargeSet = false;
    double spaceChargeReference = 1.0;
    // K: coefficients of the space-charge terms.
    std::vector<double> spaceChargeCoefficients;
    // T: T[0] the correction kind (1 or 2, rounded), T[1] its value in ppm.
    std::vector<double> correction;
    double effectiveA = 0.0;
    double effectiveB = 0.0;
    double effectiveC = 0.0;
};

} // namespace KORU::QOR
