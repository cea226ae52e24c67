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

#include <string>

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
    // Option 0: the polynomial fit from the records (Kite2CalibImpFit.cpp),
    // true once it has run (its outcome is in the status); false for an
    // empty list or when no Kite2 record takes part with a fragment above
    // 60.0, nothing changed. Another option: the first min(times, masses)
    // pairs of every record, concatenated, through CalibrateWithOption.
    bool Calibrate(CCalibrator& owner, uint32_t option, const std::vector<CBaseCalibrateData*>& records) override;
    // Option 0: Calibrate (the weights are ignored); option 10: the
    // fragment-spectrum recalibration from the raw positions with tolerance
    // 0.5, after which the calibrator is valid and a status of 100 becomes 1
    // before the revalidation; any other option: false.
    bool CalibrateWithOptionWeighted(CCalibrator& owner, int32_t option, const std::vector<double>& raws,
                                     const std::vector<double>& masses, const std::vector<double>& weights) override;
    bool CalibrateWithOption(CCalibrator& owner, int32_t option, const std::vector<double>& raws,
                             const std::vector<double>& masses) override;
    // One record of the two lists, then the fit from records. The record
    // takes the parent mass and the effective TKite of the current constants
    // when their TOF part is set, so that the fitted polynomial reproduces the
    // times under the calibrator's own conversions.
    bool Calibrate(CCalibrator& owner, const std::vector<double>& raws,
                   const std::vector<double>& masses) override;
    using CCalibratorImp::Calibrate;
    // Takes the source's calibration with this spectrum's delay, sampling
    // interval, parent mass and given TKite.
    uint32_t CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t option) override;

    // The peaks of reference masses in a fragment profile
    // (Kite2CalibImpReferences.cpp): choice mode 1 takes the nearest peak,
    // any other the most intense or the best-scored one; the form without
    // offsets runs with offsets 0.0.
    uint32_t AssignReferencePeaks(CCalibrator& owner, const std::vector<double>& intensities,
                                  std::vector<double>& measuredMasses, std::vector<double>& referenceMasses,
                                  const std::vector<double>& offsets, std::vector<tagPeakFinderResult>& peaks,
                                  const std::vector<std::string>& buildingBlocks, uint32_t choiceMode,
                                  double tolerance) override;
    uint32_t AssignReferencePeaks(CCalibrator& owner, const std::vector<double>& intensities,
                                  std::vector<double>& measuredMasses, std::vector<double>& referenceMasses,
                                  std::vector<tagPeakFinderResult>& peaks,
                                  const std::vector<std::string>& buildingBlocks, uint32_t choiceMode,
                                  double tolerance) override;
    // One pair moves the effective TKite by t(measured) - t(reference); two
    // or more re-estimate coefficients 0 and 2 of the parent polynomial, which
    // becomes the only local polynomial (the C0 list is emptied). The lists
    // pair by rank over the shorter length. 109 with the constants unchanged
    // for a parent polynomial of fewer than three coefficients, references
    // that all equal the parent mass, or masses or results that are not
    // finite. The option is not used. Returns the status.
    uint32_t RecalibrateWithReferences(CCalibrator& owner, const std::vector<double>& referenceMasses,
                                       const std::vector<double>& measuredMasses, int32_t option) override;
    // The correction of the parent polynomial from the peak times of one
    // fragment spectrum of the parent mass (Kite2FragmentSpectrum.cpp). False
    // with nothing changed for fewer than three times, a parent polynomial of
    // fewer than three coefficients, a parent mass of 600.0 or less or fewer
    // than three peaks around half of it; with the statistical-recalibration
    // slot empty also status 105.
    bool RecalibrateFragmentSpectrum(double tolerance, CCalibrator& owner, const std::vector<double>& times);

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
    bool FitFromRecords(const std::vector<CBaseCalibrateData*>& records);
    void Reapply();

    CFunction m_massCorrection;
    CFunction m_timeFunction;
    double m_dSearchLower = 0.0;
    double m_dSearchUpper = 0.0;
    double m_dCorrectionWindow = 0.0;
};

} // namespace KORU::QOR
