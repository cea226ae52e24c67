// The Kite2 fragment calibrator (facade mode 10, type code 8), for one
// parent mass. The main TOF calibration owns index and time. Two functions
// of type 6 come from the constants' derived polynomials: the time function
// T(s), time minus the effective TKite as a polynomial in s, the square root
// of the corrected fragment mass, and the mass-correction function C(m),
// the corrected mass of a fragment mass. Mass to time is T(sqrt|C(m)|) +
// TKite; time to mass inverts T between search bounds (in square-root-of-
// mass units) and, with the mass-correction flag, C within a window.
//
// The other description of this calibrator names its operations
// differently: TimeToMass, MassToTime, TimesToMasses, MassesToTimes,
// CalculateCalibrationErrors, CalibrateFromData, SwapSavedCalibConstants
// are RawToMass, MassToRaw (scalar and vector), CalcErrorInPPM (records),
// Calibrate (option, records), SwitchCalibConstants; the constants' field
// names are in Kite2CalibrationConstants.h.
#pragma once

#include "toolbox/calibration/FragmentCalibImp.h"
#include "toolbox/calibration/Kite2CalibrationConstants.h"
#include "toolbox/core/Function.h"

namespace KORU::QOR
{

class CKite2CalibImp : public CFragmentCalibImp<CKite2CalibrationConstants>
{
public:
    CKite2CalibImp() = default;
    CKite2CalibImp(const CKite2CalibImp& other) = default;
    CKite2CalibImp& operator=(const CKite2CalibImp& other);
    ~CKite2CalibImp() override = default;

    std::unique_ptr<CCalibratorImp> Clone() const override;

    // Per record, the mass deviations under the record's parent mass and
    // TKite (1000.0 and 10000.0 for a record of the base class).
    void CalcErrorInPPM(CCalibrator& owner, const std::vector<CBaseCalibrateData*>& records) override;
    // The polynomial fit from records and the fragment-spectrum
    // recalibration (option 10) are not built: status 105 and false.
    bool Calibrate(CCalibrator& owner, uint32_t option, const std::vector<CBaseCalibrateData*>& records) override;
    bool CalibrateWithOptionWeighted(CCalibrator& owner, int32_t option, const std::vector<double>& raws,
                                     const std::vector<double>& masses, const std::vector<double>& weights) override;
    bool CalibrateWithOption(CCalibrator& owner, int32_t option, const std::vector<double>& raws,
                             const std::vector<double>& masses) override;
    // One record of the two lists, then the fit from records.
    bool Calibrate(CCalibrator& owner, const std::vector<double>& raws,
                   const std::vector<double>& masses) override;
    using CCalibratorImp::Calibrate;
    // Takes the source's calibration with this spectrum's delay, sampling
    // interval, parent mass and given TKite.
    uint32_t CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t option) override;

    using CFragmentCalibImp::DIndexToRaw;
    using CFragmentCalibImp::IndexToRaw;
    using CFragmentCalibImp::RawToDIndex;
    using CFragmentCalibImp::RawToIndex;
    // Refused (not valid): status 100, 0.0 or zeros; MassToRaw's vector
    // form then returns 100 and leaves the output alone.
    uint32_t RawToMass(const std::vector<double>& in, std::vector<double>& out) override;
    double RawToMass(double raw) override;
    uint32_t MassToRaw(const std::vector<double>& in, std::vector<double>& out) override;
    double MassToRaw(double mass) override;

    uint32_t SetCalibConstants(const CCalibrationConstants& constants) override;
    void RestoreCalibConstants() override;
    void SwitchCalibConstants() override;

    bool WriteState(CByteBufferWriter& writer) const override;
    uint16_t GetCalibrationType() const override { return CalibrationTypes::kTypeKite2; }
    void ReadState(CByteBufferReader& reader) override;

    double GetSearchLowerBound() const { return m_dSearchLower; }
    double GetSearchUpperBound() const { return m_dSearchUpper; }
    double GetCorrectionWindow() const { return m_dCorrectionWindow; }

private:
    double T(double s) const { return m_timeFunction.GetValue(s, 1); }
    double C(double m) const { return m_massCorrection.GetValue(m, 1); }
    // Grows the search bounds until T brackets x (upper end doubling, or
    // +10 at or below 1, up to 1e10; lower end halving down to 0) or T
    // stops moving toward it.
    void ExtendBounds(double x);
    void BuildFunctions();
    void Reapply();

    CFunction m_massCorrection;
    CFunction m_timeFunction;
    double m_dSearchLower = 0.0;
    double m_dSearchUpper = 0.0;
    double m_dCorrectionWindow = 0.0;
};

} // namespace KORU::QOR
