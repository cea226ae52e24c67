// The FT-ICR calibrator with space-charge correction (facade mode 11, type
// code 0x102). Its raw axis is the cyclotron frequency. Every conversion
// uses the effective constants A, B, C that the constants class derives from
// the base constants, the spectrum's space-charge value, the reference value
// and the fitted coefficients; the ICR calibration mode (the model of the
// embedded ICR constants) picks the relation:
//     reciprocal           0, 4, 14                  f = C / m - B
//     quadratic in 1/m     1, 5, 15, 25, 35          f = A u^2 + C u + B, u = 1 / m
//     linear mass          2                         m = A + B f / N
//     quadratic in 1/f     3, 6, 13, 16, 23, 26, 33  m = A u^2 + C u + B, u = 1 / f
// and the index axis: descending with N - 1 steps (0, 1, 3), the identity
// (2) or descending with N steps (every other mode above). Any other mode is
// unknown (status 104); 24 is one here although the constants class
// corrects B for it.
//
// The calibrator's operations carry the names of the calibrator interface;
// the other description of this calibrator names them differently:
//     CalculateCalibrationErrors   CalcErrorInPPM (records form)
//     CalibrateFromData            Calibrate (option, records)
//     FractionalIndexToTime, TimeToFractionalIndex, IndexToTime,
//     TimeToIndex, TimeToMass, MassToTime
//                                  DIndexToRaw, RawToDIndex, IndexToRaw,
//                                  RawToIndex, RawToMass, MassToRaw
//     SetEffectiveB, GetEffectiveB, GetEffectiveBRange
//                                  Set_DeCALConstant, Get_DeCALConstant,
//                                  Get_DeCALConstantRange
//     SetEffectiveC, ...           Set_DistCALConstant, ...
//     SwapSavedCalibConstants      SwitchCalibConstants
//     GetCalibConstantsPointer     GetCalibConstantsRef
//     SetOnePointCorrection        SetCorrection (constants)
//     SetReferenceSpaceChargeValue SetSpaceChargeReference (constants)
//     refSpaceCharge, vSpaceChargeCoeff, vOnePointCorrection
//                                  spaceChargeReference,
//                                  spaceChargeCoefficients, correction
//     nPoints, windowStart, windowWidth, nWindowMode, baseA/B/C
//                                  pointCount, lowFrequency, bandwidth,
//                                  lowFrequencyMode, A/B/C (ICR constants)
//     effA, effB, effC             effectiveA, effectiveB, effectiveC
//     intensities (records)        weights
#pragma once

#include "toolbox/calibration/ConstantsCalibImp.h"
#include "toolbox/calibration/ICRCalibrationConstants.h"

#include <vector>

namespace KORU::QOR
{

class CICRSpaceChargeCorrectionCalibrateData;

class CICRSpaceChargeCorrectionCalibImp : public CConstantsCalibImp<CICRSpaceChargeCorrectionCalibrationConstants>
{
public:
    CICRSpaceChargeCorrectionCalibImp() = default;
    CICRSpaceChargeCorrectionCalibImp(const CICRSpaceChargeCorrectionCalibImp& other) = default;
    CICRSpaceChargeCorrectionCalibImp& operator=(const CICRSpaceChargeCorrectionCalibImp& other);
    ~CICRSpaceChargeCorrectionCalibImp() override = default;

    std::unique_ptr<CCalibratorImp> Clone() const override;

    // --- Calibration.
    // The mass deviations of every record, each evaluated at its own
    // space-charge value (the reference value when it has none) through a
    // temporary facade. A record of another class raises CBaseException
    // "cast of cd failed"; the records before it keep their deviations.
    void CalcErrorInPPM(CCalibrator& owner, const std::vector<CBaseCalibrateData*>& records) override;
    // The space-charge fit over the records (twice in mode 35, whose second
    // stage needs the first stage's calibration). Modes 3 to 6 fit without
    // space-charge term over the concatenated references. False for a list
    // without records; std::invalid_argument "solving equations failed for
    // space charge correction\n" when the equations have no solution. The
    // constants change only when the whole fit succeeds.
    bool Calibrate(CCalibrator& owner, uint32_t option, const std::vector<CBaseCalibrateData*>& records) override;
    // Option 8: the mean relative mass deviation in ppm becomes the
    // one-point correction {2, value}; option 9: the mean raw deviation
    // becomes {1, value}; any other option is Calibrate.
    bool CalibrateWithOption(CCalibrator& owner, int32_t option, const std::vector<double>& raws,
                             const std::vector<double>& masses) override;
    // One record of these references with weights 1.0 and no space-charge
    // value.
    bool Calibrate(CCalibrator& owner, const std::vector<double>& raws,
                   const std::vector<double>& masses) override;
    using CCalibratorImp::Calibrate;
    // The line (mode 4, at least three references) or parabola (modes 3, 5,
    // 6, at least four) in reciprocal variables over the references with a
    // raw value above 0; false, nothing changed, otherwise.
    virtual bool CalibrateWithoutSpaceCharge(CCalibrator& owner, const std::vector<double>& raws,
                                             const std::vector<double>& masses);
    // 111 between facades of different modes; takes the source's constants
    // and HPC record and keeps the own window and space-charge value.
    uint32_t CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t option) override;

    // --- Conversions. Index conversions test the status (100: -1.0 and
    // 0.0), mass conversions the valid flag (-1.0 and 0.0 with status 100).
    // A bandwidth of 0 or not finite, or too few points for the spacing,
    // refuses the index conversions with status 103. Masses at or below 0
    // and values below the lower limit give 2^1023.
    uint32_t IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out) override;
    double IndexToRaw(int32_t index) override;
    // The vector form truncates, the scalar form rounds.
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

    // Effective B (modes 0, 1, 4, 5, 14, 15, 25, 35) and effective C (modes
    // 0, 1, 4, 5, 6, 13, 14, 15, 16, 23, 25, 26, 35); 105 in the others, the
    // getters' outputs then 0.0. The setters leave the limits as they are.
    uint32_t Set_DeCALConstant(double value) override;
    uint32_t Get_DeCALConstant(double& value) const override;
    uint32_t Get_DeCALConstantRange(double& low, double& high) const override;
    uint32_t Set_DistCALConstant(double value) override;
    uint32_t Get_DistCALConstant(double& value) const override;
    uint32_t Get_DistCALConstantRange(double& low, double& high) const override;

    int32_t AlignDataWindow(double u, double v) override;
    uint32_t SetCalibConstants(const CCalibrationConstants& constants) override;
    // Base constants and ICR calibration mode; a mode above 100 sets status
    // 104 and changes nothing.
    void SetCoefficients(double a, double b, double c, uint32_t mode) override;
    void GetCoefficients(double& a, double& b, double& c, uint32_t& mode) const override;

    // Class record: the space-charge state block.
    bool WriteState(CByteBufferWriter& writer) const override;
    uint16_t GetCalibrationType() const override;
    void ReadState(CByteBufferReader& reader) override;

    // The conversion limits P, V, 2 V, L and K of the current effective
    // constants.
    double GetVertexPosition() const { return m_vertexPosition; }
    double GetVertexValue() const { return m_vertexValue; }
    double GetLowerLimit() const { return m_lowerLimit; }
    double GetRawLowerClamp() const { return m_rawLowerClamp; }

private:
    enum class Family
    {
        Reciprocal,
        QuadraticInMass,
        Linear,
        QuadraticInRaw,
        Unknown
    };
    static Family FamilyOf(int32_t mode);
    int32_t Mode() const { return m_cc.icrConstants.option; }

    // Recomputes P, V, 2 V, L and K from the effective constants.
    void UpdateConversionLimits();
    // A u^2 + C u + B, reflected about V beyond the vertex.
    double Quadratic(double u) const;
    // The root x of the quadratic at the value `value` (the mass of the
    // 1/f modes, the frequency of the 1/m modes), reflected beyond the
    // vertex.
    double QuadraticRoot(double value) const;
    // The scalar relations without the valid-flag test and the HPC steps.
    double RawOfMass(double m);
    double MassOfRaw(double f);
    // The index relations; false with status 103 or 104 when the axis or
    // the mode has none.
    bool RawOfDIndex(double x, double& f);
    bool DIndexOfRaw(double f, double& x);
    uint32_t IndexVector(const std::vector<double>& in, std::vector<double>& out, bool toRaw);

    // The space-charge fit on this object (a working copy).
    bool FitSpaceChargeCalibration(const std::vector<const CICRSpaceChargeCorrectionCalibrateData*>& records);
    void SecondStage(const std::vector<const CICRSpaceChargeCorrectionCalibrateData*>& records, double mean);
    static void SolveSpaceChargeEquations(int32_t n, std::vector<std::vector<double>>& a,
                                          std::vector<double>& b, std::vector<double>& x);

    double m_vertexPosition = 0.0;
    double m_vertexValue = 0.0;
    double m_mirrorValue = 0.0;
    double m_lowerLimit = 0.0;
    double m_rawLowerClamp = 0.0;
};

} // namespace KORU::QOR
