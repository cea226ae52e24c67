// Bases of the peak-finder parameters: the values every finder reads
// (CBaseFinderParameter) and the standard finder's parameters.
#pragma once

#include "toolbox/core/Function.h"
#include "toolbox/core/Parameter.h"
#include "toolbox/core/parameters/CalibrationSetting.h"
#include "toolbox/core/parameters/FilterParameter.h"
#include "toolbox/core/parameters/OptionalValue.h"
#include "toolbox/core/parameters/ParameterAssignment.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

// The intensity correction that a finder parameter carries as Option10.
struct tagIntensityCorrection
{
    uint32_t scanCount = 0;
    std::vector<double> coefficients;
    double offsetDivisor = 0.0;
    double offsetNumerator = 0.0;
};

class CBaseFinderParameter : public CParameter
{
public:
    CBaseFinderParameter();
    // Copies every value and flag; calibration and baseline parameter as
    // clones.
    CBaseFinderParameter(const CBaseFinderParameter& other);
    CBaseFinderParameter& operator=(const CBaseFinderParameter& other);
    ~CBaseFinderParameter() override;

    // Copies the calibration, a clone of the baseline parameter and every
    // value with its flag; nothing on self-assignment. Each finder class
    // overrides it to add its own values.
    virtual void Assign(const CBaseFinderParameter& other);
    // Removes the baseline parameter and the calibration and clears every
    // value and flag; the peak width in points then holds 2 without its
    // flag, and Flag4 and Flag5 are true and set.
    virtual void Reset();

    // --- Calibration. Stored as a clone and handed on to the baseline
    // parameter; failures as for the filter parameters.
    bool SetCalibrationTransformator(TransformatorPtr transformator);
    // False without change for a facade of mode 5.
    bool SetCalibrator(const CCalibrator& calibrator);
    bool GetCalibrationTransformator(TransformatorPtr& out) const { return m_Calibration.GetTransformator(out); }
    // When a calibration is held, `out` receives a new facade of it (mode 5
    // for a held empty transformator); otherwise `out` is untouched.
    bool GetCalibrator(std::unique_ptr<CCalibrator>& out) const { return m_Calibration.GetCalibrator(out); }

    // --- The finder's own baseline parameter: stored as a clone (null
    // removes it), with the finder's calibration handed on to it.
    void SetBaseLineParameter(const CBaseFilterParameter* parameter);
    // The owned object itself, not a copy.
    bool GetBaseLineParameter(CBaseFilterParameter*& out) const;

    // --- Optional values: setters store and set the flag, getters return
    // the flag and write only a set value.
    void SetThreshSN(double value) { m_ThreshSN.Set(value); }
    void SetMassRangeLow(double value) { m_MassRangeLow.Set(value); }
    void SetMassRangeHigh(double value) { m_MassRangeHigh.Set(value); }
    // Also clears the peak width in points.
    void SetPeakWidth(double value);
    void SetPeakWidthPoints(uint32_t value) { m_PeakWidthPoints.Set(value); }
    void SetMinimumIntensity(double value) { m_MinimumIntensity.Set(value); }
    void SetMaximumIntensity(double value) { m_MaximumIntensity.Set(value); }
    void SetRelativeThresholdBasePeak(double value) { m_RelativeThresholdBasePeak.Set(value); }
    void SetCentroidLevelPercent(double value) { m_CentroidLevelPercent.Set(value); }
    // Also makes the Option5 function the constant of the value over the
    // whole axis (kind 1); when that function cannot be made, its exception
    // passes and nothing is stored.
    void SetOption5(double value);
    void SetOption5Function(const CFunction& function) { m_Option5Function.Set(function); }
    void SetOption5Function(CFunction&& function) { m_Option5Function.Set(std::move(function)); }
    void SetOption6(double value) { m_Option6.Set(value); }
    void SetOption7(double value) { m_Option7.Set(value); }
    void SetOption8(const std::vector<double>& value) { m_Option8.Set(value); }
    void SetMaxNumberOfPeaks(uint32_t value) { m_MaxNumberOfPeaks.Set(value); }
    void SetOption9(uint32_t value) { m_Option9.Set(value); }
    void SetOption10(const tagIntensityCorrection& value) { m_Option10.Set(value); }
    void SetFlag1(bool value) { m_bFlag1 = value; }
    void SetFlag2(bool value) { m_bFlag2 = value; }
    void SetFlag3(bool value) { m_bFlag3 = value; }
    void SetFlag4(bool value) { m_Flag4.Set(value); }
    void SetFlag5(bool value) { m_Flag5.Set(value); }
    // Clears the flags of the maximum number of peaks and of Option9; the
    // values stay stored.
    void ClearMaxNumberOfPeaks();

    bool GetThreshSN(double& out) const { return m_ThreshSN.Get(out); }
    bool GetMassRangeLow(double& out) const { return m_MassRangeLow.Get(out); }
    bool GetMassRangeHigh(double& out) const { return m_MassRangeHigh.Get(out); }
    bool GetPeakWidth(double& out) const { return m_PeakWidth.Get(out); }
    bool GetPeakWidthPoints(uint32_t& out) const { return m_PeakWidthPoints.Get(out); }
    bool GetMinimumIntensity(double& out) const { return m_MinimumIntensity.Get(out); }
    bool GetMaximumIntensity(double& out) const { return m_MaximumIntensity.Get(out); }
    bool GetRelativeThresholdBasePeak(double& out) const { return m_RelativeThresholdBasePeak.Get(out); }
    bool GetCentroidLevelPercent(double& out) const { return m_CentroidLevelPercent.Get(out); }
    bool GetOption5(double& out) const { return m_Option5.Get(out); }
    bool GetOption5Function(CFunction& out) const { return m_Option5Function.Get(out); }
    // The held function itself, null when unset: a finder that keeps a copy
    // of its own copies from here instead of through a copy made by
    // GetOption5Function.
    const CFunction* Option5Function() const
    {
        return m_Option5Function.IsSet() ? &m_Option5Function.Value() : nullptr;
    }
    bool GetOption6(double& out) const { return m_Option6.Get(out); }
    bool GetOption7(double& out) const { return m_Option7.Get(out); }
    bool GetOption8(std::vector<double>& out) const { return m_Option8.Get(out); }
    bool GetMaxNumberOfPeaks(uint32_t& out) const { return m_MaxNumberOfPeaks.Get(out); }
    bool GetOption9(uint32_t& out) const { return m_Option9.Get(out); }
    bool GetOption10(tagIntensityCorrection& out) const { return m_Option10.Get(out); }
    // Plain booleans: always copied, true returned.
    bool GetFlag1(bool& out) const;
    bool GetFlag2(bool& out) const;
    bool GetFlag3(bool& out) const;
    bool GetFlag4(bool& out) const { return m_Flag4.Get(out); }
    bool GetFlag5(bool& out) const { return m_Flag5.Get(out); }

private:
    void HandCalibrationToBaseLine();

    CCalibrationSlot m_Calibration;
    std::unique_ptr<CBaseFilterParameter> m_pBaseLine;
    COptionalValue<double> m_ThreshSN;
    COptionalValue<double> m_MassRangeLow;
    COptionalValue<double> m_MassRangeHigh;
    COptionalValue<double> m_PeakWidth;
    COptionalValue<uint32_t> m_PeakWidthPoints;
    COptionalValue<double> m_MinimumIntensity;
    COptionalValue<double> m_MaximumIntensity;
    COptionalValue<double> m_RelativeThresholdBasePeak;
    COptionalValue<double> m_CentroidLevelPercent;
    COptionalValue<double> m_Option5;
    COptionalValue<CFunction> m_Option5Function;
    COptionalValue<double> m_Option6;
    COptionalValue<double> m_Option7;
    COptionalValue<std::vector<double>> m_Option8;
    COptionalValue<uint32_t> m_MaxNumberOfPeaks;
    COptionalValue<uint32_t> m_Option9;
    COptionalValue<tagIntensityCorrection> m_Option10;
    bool m_bFlag1 = false;
    bool m_bFlag2 = false;
    bool m_bFlag3 = false;
    COptionalValue<bool> m_Flag4;
    COptionalValue<bool> m_Flag5;
};


// The standard finder's parameters (type id 29).
class CStandardFinderParameter : public CBaseFinderParameter
{
public:
    static constexpr uint32_t kTypeId = 29;

    CStandardFinderParameter();

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override;
    void Assign(const CBaseFinderParameter& other) override;
    void Reset() override;

    // The area baseline mode.
    void SetOption1(uint32_t value) { m_Option1.Set(value); }
    bool GetOption1(uint32_t& out) const { return m_Option1.Get(out); }
    // The peak mode of the standard search.
    void SetOption2(uint32_t value) { m_Option2.Set(value); }
    bool GetOption2(uint32_t& out) const { return m_Option2.Get(out); }

private:
    COptionalValue<uint32_t> m_Option1;
    COptionalValue<uint32_t> m_Option2;
};

} // namespace KORU::QOR
