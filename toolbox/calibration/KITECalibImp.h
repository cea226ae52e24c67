// The KITE fragment calibrator (facade mode 7, type code 7). The main TOF
// calibration owns index and time; the fragment mass is a function of the
// shifted time x = t - t0, F(x) = sum_i c_i x^(i/2) over the fitted range
// and the tangent line outside it (function type 6). Masses go back to
// times by a bracketed solve on an interval that the extend-range flag lets
// grow on demand.
//
// The other description of this calibrator names the constants' fields
// differently: nPolyOrder, nFirstIndex, nLastIndex, bExtendRange, xMin,
// xMax, t0Initial, t0, fitScale, scale, vPolyCoeff, vFuncCoeff, nPolySet,
// nTOFSet are order, tofOption1, tofOption2, tofFlag, rangeLow, rangeHigh,
// tKite, tKiteAdjusted, calibrationParentMass, parentMass, coefficients,
// effectiveCoefficients, calibrationSet, tofSet. The index fields are
// signed here; a negative index is read as 0.
#pragma once

#include "toolbox/calibration/FragmentCalibImp.h"
#include "toolbox/calibration/KITECalibrationConstants.h"
#include "toolbox/core/Function.h"

#include <string>

namespace KORU::QOR
{

class CKITECalibImp : public CFragmentCalibImp<CKITECalibrationConstants>
{
public:
    CKITECalibImp() = default;
    CKITECalibImp(const CKITECalibImp& other) = default;
    CKITECalibImp& operator=(const CKITECalibImp& other);
    ~CKITECalibImp() override = default;

    std::unique_ptr<CCalibratorImp> Clone() const override;

    // Fits the polynomial of degree 6 in sqrt(t - t0) to the HPC raw masses
    // of the first min(times, masses) pairs, times at or below t0 left out
    // (KITECalibImpReference.cpp). False with nothing changed for fewer than
    // six pairs or a coefficient that is not finite; otherwise the function
    // and the interval are rebuilt over the fitted times and true is
    // returned; the valid flag is left to the caller (the base's optioned
    // calibration sets it).
    bool Calibrate(CCalibrator& owner, const std::vector<double>& raws,
                   const std::vector<double>& masses) override;
    using CCalibratorImp::Calibrate;
    // The peaks of reference masses in a fragment profile: the most intense
    // or the best-scored peak within the tolerance; the choice mode is not
    // used, the form with offsets is the base's (offsets dropped).
    uint32_t AssignReferencePeaks(CCalibrator& owner, const std::vector<double>& intensities,
                                  std::vector<double>& measuredMasses, std::vector<double>& referenceMasses,
                                  std::vector<tagPeakFinderResult>& peaks,
                                  const std::vector<std::string>& buildingBlocks, uint32_t choiceMode,
                                  double tolerance) override;
    using CCalibratorImp::AssignReferencePeaks;
    // Shifts t0 so that the time of the first measured mass converts to the
    // first reference mass. Empty lists change nothing; a solve that does not
    // converge leaves t0 and the interval and returns 109. Returns the status.
    uint32_t RecalibrateWithReferences(CCalibrator& owner, const std::vector<double>& referenceMasses,
                                       const std::vector<double>& measuredMasses, int32_t option) override;
    // Takes the source's calibration with this spectrum's delay, sampling
    // interval, scale and initial time offset.
    uint32_t CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t option) override;

    using CFragmentCalibImp::DIndexToRaw;
    using CFragmentCalibImp::IndexToRaw;
    using CFragmentCalibImp::RawToDIndex;
    using CFragmentCalibImp::RawToIndex;
    // Refused (not valid): status 100, 0.0; the vector forms return 100
    // (MassToRaw leaves the output alone). A mass the solve cannot reach
    // gives 0.0 without a status.
    uint32_t RawToMass(const std::vector<double>& in, std::vector<double>& out) override;
    double RawToMass(double raw) override;
    uint32_t MassToRaw(const std::vector<double>& in, std::vector<double>& out) override;
    double MassToRaw(double mass) override;

    uint32_t SetCalibConstants(const CCalibrationConstants& constants) override;
    void RestoreCalibConstants() override;
    void SwitchCalibConstants() override;

    bool WriteState(CByteBufferWriter& writer) const override;
    uint16_t GetCalibrationType() const override { return CalibrationTypes::kTypeKITE; }
    void ReadState(CByteBufferReader& reader) override;

    // The inversion interval in shifted-time units.
    double GetXMin() const { return m_xMin; }
    double GetXMax() const { return m_xMax; }

private:
    double F(double x) const { return m_fragmentFunction.GetValue(x, 1); }
    // Grows the interval until F reaches `target` (upper end doubling, or
    // +1000 at or below 1, up to 1e20; lower end halving down to 0) or F
    // stops moving toward it.
    void ExtendInterval(double target);
    void Reapply();
    // The inversion interval from the index range: the times of the first
    // and the last index less t0, widened by 1.0.
    void UpdateInterval();

    // Function type 6: the real-exponent polynomial with tangent extension;
    // the exponent integers {0, 1, 1, 2} make it sum_i c_i x^(i/2).
    static constexpr uint32_t kFragmentFunctionType = 6;
    inline static const std::vector<int32_t> kHalfPowers = {0, 1, 1, 2};

    CFunction m_fragmentFunction;
    double m_xMin = 0.0;
    double m_xMax = 0.0;
};

} // namespace KORU::QOR
