// The PSD fragment calibrator (facade mode 6, type code 6). An embedded
// TOF facade, the main calibration, converts between index, time and TOF
// mass x; the fragment mass is F(x) = sum_i A_i sqrt(x)^i with the
// coefficients A of the constants, extended linearly outside the TOF-mass
// domain of the spectrum's index range. The inverse is a bracketed Newton
// solve. PSD calibrations come only from constants: Calibrate is refused.
//
// The other description of this calibrator names the constants' fields and
// operations differently: nModel, dFactor0, dFactor1, dCentreMass,
// dFactor3, dFirstIndex, dLastIndex, vFragmentCoeff, vModel1Coeff,
// vModel2CoeffC, vModel2CoeffD are psdType, referenceSetting, scaleSetting,
// currentSetting, referenceSetting2, rangeStart, rangeEnd,
// effectiveCoefficients, coefficients1, coefficients2, correction2;
// TOFMassToFragmentMass and FragmentMassToTOFMass are AppMassToMass and
// MassToAppMass, GetPSDFactors is GetPSDParameters, TimeToMass and
// MassToTime are RawToMass and MassToRaw.
#pragma once

#include "toolbox/calibration/FragmentCalibImp.h"
#include "toolbox/calibration/PSDCalibrationConstants.h"

namespace KORU::QOR
{

class CPSDCalibImp : public CFragmentCalibImp<CPSDCalibrationConstants>
{
public:
    CPSDCalibImp();
    CPSDCalibImp(const CPSDCalibImp& other);
    CPSDCalibImp& operator=(const CPSDCalibImp& other);
    ~CPSDCalibImp() override = default;

    std::unique_ptr<CCalibratorImp> Clone() const override;

    // Status 100 and false: a PSD calibration is not fitted.
    bool Calibrate(CCalibrator& owner, const std::vector<double>& raws,
                   const std::vector<double>& masses) override;
    using CCalibratorImp::Calibrate;
    uint32_t CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t option) override;

    // The main calibrator's status while the own status is 1.
    uint32_t GetStatus() const override;

    // Time and fragment mass; refused scalar conversions return 0.0 with
    // the status set (100 not valid, 103 when c1 of the TOF part is 0).
    using CFragmentCalibImp::DIndexToRaw;
    using CFragmentCalibImp::IndexToRaw;
    using CFragmentCalibImp::RawToDIndex;
    using CFragmentCalibImp::RawToIndex;
    uint32_t RawToMass(const std::vector<double>& in, std::vector<double>& out) override;
    double RawToMass(double raw) override;
    uint32_t MassToRaw(const std::vector<double>& in, std::vector<double>& out) override;
    double MassToRaw(double mass) override;

    // TOF mass to fragment mass (F) and back (SolveTOFMass).
    using CCalibratorImp::AppMassToMass;
    using CCalibratorImp::MassToAppMass;
    uint32_t AppMassToMass(std::vector<double>& inOut) override;
    double AppMassToMass(double tofMass) override;
    // Each element after the first starts its solve at the previous root.
    uint32_t MassToAppMass(std::vector<double>& inOut) override;
    double MassToAppMass(double fragmentMass) override;
    // The TOF mass of a fragment mass within the solve interval: mode 1
    // starts with Newton steps from `start`, mode 0 with a bisection step.
    // A fragment mass out of reach gives the nearer end.
    virtual double SolveTOFMass(double fragmentMass, int32_t mode, double start);

    uint32_t SetCalibConstants(const CCalibrationConstants& constants) override;
    // The constants' validation, then F must rise over the solve interval.
    uint32_t CheckCalibConstants() const override;
    void RestoreCalibConstants() override;
    void SwitchCalibConstants() override;
    // dFactor0 and dFactor1.
    void GetPSDParameters(double& a, double& b) const override;

    bool WriteState(CByteBufferWriter& writer) const override;
    uint16_t GetCalibrationType() const override;
    void ReadState(CByteBufferReader& reader) override;

    // The domain, slopes and solve interval of the current constants.
    double GetTOFMassMin() const { return m_tofMassMin; }
    double GetTOFMassMax() const { return m_tofMassMax; }
    double GetSlopeLow() const { return m_slopeLow; }
    double GetSlopeHigh() const { return m_slopeHigh; }

protected:
    const char* SavedCastFailureText() const override { return "GetCalibConstants, cast of cc failed"; }
    // A status of 1, 109, 100 (or 103) becomes the PSD constants'
    // validation and, when that passes, the TOF part's.
    void Revalidate(bool include103) override;

private:
    // F inside the domain, without the extension.
    double Polynomial(double x) const;
    // F and F'; 0 (value and slope 0.0) inside the domain at x <= 1e-32 or
    // without coefficients.
    int ValueWithDerivative(double x, double& value, double& derivative) const;
    double Derivative(double x) const;
    // False when F falls between two consecutive integers of [lo, hi]
    // (at most a million evenly spaced pairs are tested).
    bool RisesOverIntegers(double lo, double hi) const;
    bool DomainCheck(double centre, double lo, double hi) const;
    void UpdateDomain();
    void Reapply();
    double m_tofMassMin = 0.0;
    double m_tofMassMax = 100000.0;
    double m_slopeLow = 1.0;
    double m_slopeHigh = 1.0;
    double m_solveMin = 0.0;
    double m_solveMax = 100000.0;
};

} // namespace KORU::QOR
