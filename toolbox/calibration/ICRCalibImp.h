// The FT-ICR calibrator. The raw axis is a frequency axis (the mass falls as
// the frequency grows); seven relations between mass m and frequency f are
// chosen by the model number (the constants' option):
//     0, 4   f = C / m - B                    m = C / (B + f)
//     1, 5   f = A / m^2 + C / m + B          m a root of (f - B) m^2 - C m - A
//     2      f = (m - A) N / B                m = B f / N + A
//     3, 6   f a root of (m - B) f^2 - C f - A  m = A / f^2 + C / f + B
// Models 0, 1 and 3 space the N points of the axis by W / (N - 1), models 4,
// 5 and 6 by W / N, from the axis start L (0 in low-frequency mode 1) up to
// L + W at index 0; in model 2 the raw value is the index.
#pragma once

#include "toolbox/calibration/ConstantsCalibImp.h"
#include "toolbox/calibration/ICRCalibrationConstants.h"

namespace KORU::QOR
{

class CICRCalibImp : public CConstantsCalibImp<CICRCalibrationConstants>
{
public:
    CICRCalibImp() = default;
    CICRCalibImp(const CICRCalibImp& other) = default;
    CICRCalibImp& operator=(const CICRCalibImp& other);
    ~CICRCalibImp() override = default;

    std::unique_ptr<CCalibratorImp> Clone() const override;

    using CCalibratorImp::CalcErrorInPPM;
    using CCalibratorImp::Calibrate;
    // Options 8 (mean relative mass correction) and 9 (mean raw-value
    // correction) refine the current constants; every other option is the
    // plain calibration.
    bool CalibrateWithOption(CCalibrator& owner, int32_t option, const std::vector<double>& raws,
                             const std::vector<double>& masses) override;
    // Least squares in reciprocal variables over the references with a raw
    // value above 0: a line (models 0, 2, 4; at least three) or a parabola
    // (models 1, 3, 5, 6; at least four), choosing the root of models 1
    // and 5. False, with everything unchanged, for too few references, a
    // regression without solution or constants that are not finite.
    bool Calibrate(CCalibrator& owner, const std::vector<double>& raws,
                   const std::vector<double>& masses) override;
    uint32_t CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t option) override;

    // Index conversions test the status, not the valid flag. An axis with a
    // width of 0 or a non-finite one, or too few points for its spacing,
    // refuses them with status 103.
    uint32_t IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out) override;
    double IndexToRaw(int32_t index) override;
    uint32_t RawToIndex(const std::vector<double>& in, std::vector<int32_t>& out) override;
    int32_t RawToIndex(double raw) override;
    uint32_t DIndexToRaw(const std::vector<double>& in, std::vector<double>& out) override;
    double DIndexToRaw(double dindex) override;
    uint32_t RawToDIndex(const std::vector<double>& in, std::vector<double>& out) override;
    double RawToDIndex(double raw) override;
    uint32_t RawToMass(const std::vector<double>& in, std::vector<double>& out) override;
    double RawToMass(double raw) override;
    uint32_t MassToRaw(const std::vector<double>& in, std::vector<double>& out) override;
    double MassToRaw(double mass) override;

    // The frequency offset B (models 0, 1, 4, 5) and the mass-frequency
    // constant C (models 0, 1, 3 to 6) for the recalibration search; 105 in
    // the other models.
    uint32_t Set_DeCALConstant(double value) override;
    uint32_t Get_DeCALConstant(double& value) const override;
    uint32_t Get_DeCALConstantRange(double& low, double& high) const override;
    uint32_t Set_DistCALConstant(double value) override;
    uint32_t Get_DistCALConstant(double& value) const override;
    uint32_t Get_DistCALConstantRange(double& low, double& high) const override;

    // Resizes the frequency axis to the window between the two values (in
    // either order): the point count and the bandwidth change. An unusable
    // axis or window, or one that leaves no point, changes nothing and sets
    // status 103.
    int32_t AlignDataWindow(double u, double v) override;
    // Models 0 to 6; a larger one sets status 104 and stores nothing.
    void SetCoefficients(double a, double b, double c, uint32_t model) override;
    void GetCoefficients(double& a, double& b, double& c, uint32_t& model) const override;

    // Class record of 56 bytes: model, A, B, C, root flag, point count,
    // low-frequency mode, low frequency, bandwidth.
    bool WriteState(CByteBufferWriter& writer) const override;
    uint16_t GetCalibrationType() const override { return 0x101; }
    void ReadState(CByteBufferReader& reader) override;

protected:
    const char* SavedCastFailureText() const override { return "SetSavedCalibConstants, cast of cc failed"; }

private:
    // The frequency of a mass after the HPC step; false with the status set
    // when the model gives none.
    bool RawOfCorrectedMass(const CICRCalibrationConstants& cc, double m, double& f);
    // The mass (before the HPC step) of a frequency under the constants;
    // false with the status set when the model gives none.
    bool MassOfRaw(const CICRCalibrationConstants& cc, double f, double& m);
    // The index-to-raw and raw-to-index relations of the model's spacing;
    // false (status 103) when the axis cannot carry them.
    bool SpacedRaw(double dindex, double& f);
    bool SpacedDIndex(double f, double& x);
    // A spacing relation over a vector: -1 for every value while not
    // calibrated, the values themselves in model 2, status 104 (returning 1)
    // for an unknown model and 103 for an unusable axis.
    uint32_t SpacedVector(const std::vector<double>& in, std::vector<double>& out,
                          bool (CICRCalibImp::*relation)(double, double&));
    bool AxisUsable();
};

} // namespace KORU::QOR
