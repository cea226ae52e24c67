// The baseline parameter classes, each with its parameter type id:
// 2 sliding, 3 median, 4 hierarchical, 5 convex hull, 6 and 7 convex hull
// versions 2 and 3, 8 tangential, 9 ion-trap histogram, 48 local histogram,
// 50 top-hat. Every default constructor resets every option.
#pragma once

#include "toolbox/core/Progress.h"
#include "toolbox/core/parameters/FilterParameter.h"
#include "toolbox/core/parameters/HistogramNoiseParameter.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace KORU::QOR
{

// Type id, clone and assignment slot of a filter parameter class T whose
// base class is Base.
template <class T, class Base, uint32_t TypeId> class CFilterParameterOf : public Base
{
public:
    static constexpr uint32_t kTypeId = TypeId;

    uint32_t GetType() const override { return TypeId; }
    std::unique_ptr<CParameter> Clone() const override
    {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
    void Assign(const CBaseFilterParameter& other) override
    {
        AssignParameter<T, Base>(static_cast<T&>(*this), other);
    }
};

class CSlidingBaseLineParameter : public CFilterParameterOf<CSlidingBaseLineParameter, CBaseLineParameter, 2>
{
public:
    CSlidingBaseLineParameter();
    void Reset() override;

    void SetZeroOutput(bool value) { m_ZeroOutput.Set(value); }
    void SetTimeConstant(double value) { m_TimeConstant.Set(value); }
    void SetStartLevel(double value) { m_StartLevel.Set(value); }
    void SetStartStep(double value) { m_StartStep.Set(value); }
    void SetMinimumStep(double value) { m_MinimumStep.Set(value); }
    void SetBelowFraction(double value) { m_BelowFraction.Set(value); }
    void SetAboveFraction(double value) { m_AboveFraction.Set(value); }
    bool GetZeroOutput(bool& out) const { return m_ZeroOutput.Get(out); }
    bool GetTimeConstant(double& out) const { return m_TimeConstant.Get(out); }
    bool GetStartLevel(double& out) const { return m_StartLevel.Get(out); }
    bool GetStartStep(double& out) const { return m_StartStep.Get(out); }
    bool GetMinimumStep(double& out) const { return m_MinimumStep.Get(out); }
    bool GetBelowFraction(double& out) const { return m_BelowFraction.Get(out); }
    bool GetAboveFraction(double& out) const { return m_AboveFraction.Get(out); }

private:
    COptionalValue<bool> m_ZeroOutput;
    COptionalValue<double> m_TimeConstant;
    COptionalValue<double> m_StartLevel;
    COptionalValue<double> m_StartStep;
    COptionalValue<double> m_MinimumStep;
    COptionalValue<double> m_BelowFraction;
    COptionalValue<double> m_AboveFraction;
};

class CMedianBaseLineParameter : public CFilterParameterOf<CMedianBaseLineParameter, CBaseLineParameter, 3>,
                                 public CHistogramNoiseParameter
{
public:
    CMedianBaseLineParameter();
    void Reset() override;

    void SetNoiseMode(uint32_t value) { m_NoiseMode.Set(value); }
    bool GetNoiseMode(uint32_t& out) const { return m_NoiseMode.Get(out); }
    // Not checked.
    void SetPercentile(double value) { m_Percentile.Set(value); }
    bool GetPercentile(double& out) const { return m_Percentile.Get(out); }
    // A negative value (or NaN) is stored as 0 with false.
    bool SetCentreMassPerWindow(double value);
    bool GetCentreMassPerWindow(double& out) const { return m_CentreMassPerWindow.Get(out); }

private:
    COptionalValue<uint32_t> m_NoiseMode;
    COptionalValue<double> m_Percentile;
    COptionalValue<double> m_CentreMassPerWindow;
};

// Its Option1 is a real of its own that takes any value (1.0 after reset,
// unset); the remaining options serve the sequence baseline.
class CHierarchBaseLineParameter
    : public CFilterParameterOf<CHierarchBaseLineParameter, CBaseLineParameter, 4>
{
public:
    CHierarchBaseLineParameter();
    void Reset() override;

    bool SetOption1(double value) override;
    bool GetOption1(double& out) const override { return m_OwnOption1.Get(out); }
    // A negative value (or NaN) is stored as 0 with false.
    bool SetCentreMassPerWindow(double value);
    bool GetCentreMassPerWindow(double& out) const { return m_CentreMassPerWindow.Get(out); }
    // Modes below 1 are refused: false, nothing stored.
    bool SetSeqMode(uint32_t value);
    bool GetSeqMode(uint32_t& out) const { return m_SeqMode.Get(out); }
    void SetSectionRange(double low, double high) { m_SectionRange.Set({low, high}); }
    // Always writes the flag; the range only when set.
    void GetSectionRange(bool& isSet, std::pair<double, double>& range) const { isSet = m_SectionRange.Get(range); }
    void SetSectionWidth(double value) { m_SectionWidth.Set(value); }
    void GetSectionWidth(bool& isSet, double& width) const { isSet = m_SectionWidth.Get(width); }
    // Neither is owned; a null pointer clears the flag.
    void SetRequest(IRequest* request);
    void SetProgressEvent(IProgressEvent* progress);
    bool GetRequest(IRequest*& out) const { return m_Request.Get(out); }
    bool GetProgressEvent(IProgressEvent*& out) const { return m_ProgressEvent.Get(out); }

private:
    COptionalValue<double> m_OwnOption1;
    COptionalValue<double> m_CentreMassPerWindow;
    COptionalValue<uint32_t> m_SeqMode;
    COptionalValue<std::pair<double, double>> m_SectionRange;
    COptionalValue<double> m_SectionWidth;
    COptionalValue<IRequest*> m_Request;
    COptionalValue<IProgressEvent*> m_ProgressEvent;
};

class CConvexHullBaseLineParameter
    : public CFilterParameterOf<CConvexHullBaseLineParameter, CBaseLineParameter, 5>
{
};

// Option1 and Option2 of the base always read as unset.
class CConvexHullV2BaseLineParameter
    : public CFilterParameterOf<CConvexHullV2BaseLineParameter, CBaseLineParameter, 6>
{
public:
    CConvexHullV2BaseLineParameter();
    void Reset() override;

    bool SetOption1(double) override { return false; }
    bool SetOption2(double) override { return false; }
    bool GetOption1(double&) const override { return false; }
    bool GetOption2(double&) const override { return false; }

    bool SetClipNegative(bool value);
    bool SetMinAnchorDistance(double value);
    bool SetNoiseLogarithmic(bool value);
    bool SetNoiseMaxSegments(uint64_t value);
    bool GetClipNegative(bool& out) const { return m_ClipNegative.Get(out); }
    bool GetMinAnchorDistance(double& out) const { return m_MinAnchorDistance.Get(out); }
    bool GetNoiseLogarithmic(bool& out) const { return m_NoiseLogarithmic.Get(out); }
    bool GetNoiseMaxSegments(uint64_t& out) const { return m_NoiseMaxSegments.Get(out); }

private:
    COptionalValue<bool> m_ClipNegative;
    COptionalValue<double> m_MinAnchorDistance;
    COptionalValue<bool> m_NoiseLogarithmic;
    COptionalValue<uint64_t> m_NoiseMaxSegments;
};

// Option2 of the base always reads as unset.
class CConvexHullV3BaseLineParameter
    : public CFilterParameterOf<CConvexHullV3BaseLineParameter, CBaseLineParameter, 7>,
      public CHistogramNoiseParameter
{
public:
    CConvexHullV3BaseLineParameter();
    void Reset() override;

    bool SetOption2(double) override { return false; }
    bool GetOption2(double&) const override { return false; }

    bool SetClipNegative(bool value);
    bool SetMinAnchorDistance(double value);
    bool GetClipNegative(bool& out) const { return m_ClipNegative.Get(out); }
    bool GetMinAnchorDistance(double& out) const { return m_MinAnchorDistance.Get(out); }

private:
    COptionalValue<bool> m_ClipNegative;
    COptionalValue<double> m_MinAnchorDistance;
};

class CTangentialBaseLineParameter
    : public CFilterParameterOf<CTangentialBaseLineParameter, CBaseLineParameter, 8>
{
};

// The ion-trap histogram baseline.
class CHalberdHistBaseLineParameter
    : public CFilterParameterOf<CHalberdHistBaseLineParameter, CBaseLineParameter, 9>
{
public:
    CHalberdHistBaseLineParameter();
    void Reset() override;

    // A negative order is stored as 0 with false.
    bool SetStartDerivative(int32_t value);
    bool SetDerivative(int32_t value);
    void SetDerivativeWidth(uint32_t value) { m_DerivativeWidth.Set(value); }
    void SetLevelFloorA(double value) { m_LevelFloorA.Set(value); }
    void SetLevelFloorB(double value) { m_LevelFloorB.Set(value); }
    void SetLimitHalfHeightSearch(bool value) { m_bLimitHalfHeightSearch = value; }
    // The names under which the peak finders set the same values.
    bool SetInputDerivativeOrder(int32_t value) { return SetStartDerivative(value); }
    bool SetDerivativeOrder(int32_t value) { return SetDerivative(value); }
    void SetAnalogNoise(double value) { SetLevelFloorA(value); }
    void SetElectronicNoise(double value) { SetLevelFloorB(value); }

    bool GetStartDerivative(int32_t& out) const { return m_StartDerivative.Get(out); }
    bool GetDerivative(int32_t& out) const { return m_Derivative.Get(out); }
    bool GetDerivativeWidth(uint32_t& out) const { return m_DerivativeWidth.Get(out); }
    bool GetLevelFloorA(double& out) const { return m_LevelFloorA.Get(out); }
    bool GetLevelFloorB(double& out) const { return m_LevelFloorB.Get(out); }
    // True after reset.
    bool GetLimitHalfHeightSearch() const { return m_bLimitHalfHeightSearch; }

private:
    COptionalValue<int32_t> m_StartDerivative;
    COptionalValue<int32_t> m_Derivative;
    COptionalValue<uint32_t> m_DerivativeWidth;
    COptionalValue<double> m_LevelFloorA;
    COptionalValue<double> m_LevelFloorB;
    bool m_bLimitHalfHeightSearch = true;
};

class CLocalHistogramBaseLineParameter
    : public CFilterParameterOf<CLocalHistogramBaseLineParameter, CBaseLineParameter, 48>
{
public:
    CLocalHistogramBaseLineParameter();
    void Reset() override;

    void SetDerivativeWidth(uint32_t value) { m_DerivativeWidth.Set(value); }
    void SetBinCount(uint32_t value) { m_BinCount.Set(value); }
    // Stores only a value strictly between 0 and 1; returns whether it did.
    bool SetWindowOverlap(double value);
    void SetSubtractBaseLine(bool value) { m_bSubtractBaseLine = value; }
    bool GetDerivativeWidth(uint32_t& out) const { return m_DerivativeWidth.Get(out); }
    bool GetBinCount(uint32_t& out) const { return m_BinCount.Get(out); }
    bool GetWindowOverlap(double& out) const { return m_WindowOverlap.Get(out); }
    // True after reset.
    bool GetSubtractBaseLine() const { return m_bSubtractBaseLine; }

private:
    COptionalValue<uint32_t> m_DerivativeWidth;
    COptionalValue<uint32_t> m_BinCount;
    COptionalValue<double> m_WindowOverlap;
    bool m_bSubtractBaseLine = true;
};

// Option1 and Option2 of the base always read as unset.
class CTopHatBaseLineParameter : public CFilterParameterOf<CTopHatBaseLineParameter, CBaseLineParameter, 50>,
                                 public CHistogramNoiseParameter
{
public:
    CTopHatBaseLineParameter();
    // Both bases reset; clip and median offset unset (false), pre-filter
    // set to true, ion noise true, minimum relative width unset (0).
    void Reset() override;

    bool SetOption1(double) override { return false; }
    bool SetOption2(double) override { return false; }
    bool GetOption1(double&) const override { return false; }
    bool GetOption2(double&) const override { return false; }

    // The histogram-noise preset of the mode, then the unset top-hat
    // options: clip true in modes 4 and 5, false otherwise; pre-filter true;
    // median offset false; minimum relative width 0.1 in mode 1, 0
    // otherwise. The ion-noise flag is not touched. Returns true.
    bool SetPreset(int32_t mode);
    int32_t GetPreset() const { return CHistogramNoiseParameter::GetPreset(); }

    void SetClipNegative(bool value) { m_ClipNegative.Set(value); }
    void SetPreFilter(bool value) { m_PreFilter.Set(value); }
    void SetMedianOffset(bool value) { m_MedianOffset.Set(value); }
    void SetUseIonNoise(bool value) { m_bUseIonNoise = value; }
    // Whether the filter puts the baseline function into its result (true,
    // the default); without it the result holds a function handle without
    // implementation in its place, for a caller that uses only the corrected
    // intensities and the noise: the function has a support point per data
    // point.
    void SetKeepBaselineFunction(bool value) { m_bKeepBaselineFunction = value; }
    bool SetMinimumRelativeWidth(double value);
    // The name under which the deisotoping sets the same value.
    bool SetOption5(double value) { return SetMinimumRelativeWidth(value); }
    bool GetClipNegative(bool& out) const { return m_ClipNegative.Get(out); }
    bool GetPreFilter(bool& out) const { return m_PreFilter.Get(out); }
    bool GetMedianOffset(bool& out) const { return m_MedianOffset.Get(out); }
    bool GetUseIonNoise() const { return m_bUseIonNoise; }
    bool GetKeepBaselineFunction() const { return m_bKeepBaselineFunction; }
    // Always writes the stored value; returns the flag.
    bool GetMinimumRelativeWidth(double& out) const;

private:
    COptionalValue<bool> m_ClipNegative;
    COptionalValue<bool> m_PreFilter;
    COptionalValue<bool> m_MedianOffset;
    bool m_bUseIonNoise = true;
    bool m_bKeepBaselineFunction = true;
    COptionalValue<double> m_MinimumRelativeWidth;
};

} // namespace KORU::QOR
