// Constants of the PSD calibrator (mode 6): a main TOF calibration and
// effective coefficients derived from calibration coefficients and the
// instrument's scaling settings, recomputed by every setter.
#pragma once

#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"

#include <vector>

namespace KORU::QOR
{

// a, b, c and d below are `referenceSetting`, `scaleSetting`,
// `currentSetting` and `referenceSetting2`.
class CPSDCalibrationConstants : public CCalibrationConstants
{
public:
    CPSDCalibrationConstants() { option = 0; }
    CPSDCalibrationConstants(const CPSDCalibrationConstants&) = default;
    CPSDCalibrationConstants& operator=(const CPSDCalibrationConstants&) = default;

    std::unique_ptr<CCalibrationConstants> Clone() const override;
    uint32_t GetCalibrationMode() const override { return CalibrationModes::kModePSD; }
    uint32_t CheckConstants() const override;

    bool operator==(const CPSDCalibrationConstants& other) const;
    bool operator!=(const CPSDCalibrationConstants& other) const { return !(*this == other); }

    // Type 1: effective[k] = (c / a)^(1 - k/2) * b * W[k] when a and c exceed
    // 1e-12; otherwise the effective coefficients keep their content.
    void SetType1(const CTOFCalibrationConstants& tof, const std::vector<double>& w, double a, double b,
                  double c, int32_t start, int32_t end);
    // Type 2: nothing at all is stored when b, c or d is below 1e-12; else
    // effective[k] = (c / d)^(1 - k/2) * s * W[k] with s = b corrected by the
    // polynomial U when |b - a| > 1e-10.
    void SetType2(const CTOFCalibrationConstants& tof, const std::vector<double>& w,
                  const std::vector<double>& u, double a, double b, double c, double d, int32_t start,
                  int32_t end);
    // Type 3: effective = {0, 0, b / a} when a and c exceed 1e-12.
    void SetType3(const CTOFCalibrationConstants& tof, double a, double b, double c, int32_t start,
                  int32_t end);

    // Types 1 and 2: the set-up again with the new value; other types: nothing.
    void SetScaleSetting(double b);
    void SetCurrentSetting(double c);
    void SetType1Coefficients(const std::vector<double>& w);
    void SetType2Coefficients(const std::vector<double>& w, const std::vector<double>& u, double d);

    // Range values are handed out rounded to the nearest integer.
    void GetType1Parameters(CTOFCalibrationConstants& tof, std::vector<double>& w, double& a, double& b,
                            double& c, int32_t& start, int32_t& end) const;
    void GetType2Parameters(CTOFCalibrationConstants& tof, std::vector<double>& w, std::vector<double>& u,
                            double& a, double& b, double& c, double& d, int32_t& start, int32_t& end) const;
    // 1, 2 or 3 once a set-up ran, else 0.
    int32_t GetPSDType() const;

    // "V3.0CPSDCalibrationConstants" <TOF text> psdType a b c d rangeStart
    // rangeEnd effective W1 W2 U option.
    static std::ostream& WriteText(std::ostream& os, const CPSDCalibrationConstants& cc);
    // Accepts V3.0, V2.0 and V1.0; the effective coefficients are taken as
    // read.
    static std::istream& ReadText(std::istream& is, CPSDCalibrationConstants& cc);

    CTOFCalibrationConstants tofConstants;
    int32_t psdType = 0;
    double referenceSetting = 0.0;
    double scaleSetting = 0.0;
    double currentSetting = 0.0;
    double referenceSetting2 = 0.0;
    // Whole numbers stored as doubles.
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    std::vector<double> effectiveCoefficients;
    std::vector<double> coefficients1;
    std::vector<double> coefficients2;
    std::vector<double> correction2;

private:
    // The set-up of type 1 or 2 again with the scale setting b and the
    // current setting c.
    void ApplySettings(double b, double c);
};

} // namespace KORU::QOR
