// The parameter classes of the filter module: the mean baseline (type id
// 10), the running median (55) and the feature extraction (52, and 53 for
// the wavelet feature extraction).
//
// The smoothing issue's parameter classes follow these type ids: 11
// smoothing, 12 Savitzky-Golay, 13 Gauss, 14 square, 15 Fourier, 16
// chemical noise, 17 Laplace, 18 Haar, 19 Laplace rough, 20 autocorrelation,
// 21 sliding sum, 22 Savitzky-Golay derivative, 42 peak-list condensation,
// 47 wavelet denoising, 51 data reduction.
#pragma once

#include "toolbox/core/Parameter.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/FilterParameter.h"
#include "toolbox/core/parameters/OptionalValue.h"

#include <cstdint>
#include <memory>

namespace KORU::QOR
{

// The mean baseline's parameter: the baseline bases alone. From another
// class it takes only the calibration and the x range, never the four
// baseline options.
class CMeanBaselineParameter : public CFilterParameterOf<CMeanBaselineParameter, CBaseLineParameter, 10>
{
public:
    void Assign(const CBaseFilterParameter& other) override
    {
        AssignParameter<CMeanBaselineParameter, CBaseFilterParameter>(*this, other);
    }
};

// The running median's window, quantile and final flag, handed unchanged to
// the running percentile filter. Not a filter parameter: no calibration, no
// x range, and every field always valid.
class CRunningMedianParameter : public CParameter
{
public:
    static constexpr uint32_t kTypeId = 55;

    CRunningMedianParameter() { Reset(); }
    CRunningMedianParameter(const CRunningMedianParameter& other) = default;
    CRunningMedianParameter& operator=(const CRunningMedianParameter& other) = default;

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override { return std::make_unique<CRunningMedianParameter>(*this); }
    // The three fields of another running median parameter; any other
    // parameter leaves the defaults.
    virtual CRunningMedianParameter& Assign(const CParameter& other);
    // Fraction 0.5, window 10000, flag true.
    virtual void Reset();

    // Clamped into [0, 1]: a value not above 0 (NaN too) is 0, one not
    // below 1 is 1.
    bool SetFraction(double value);
    // At least 3.
    bool SetWindow(uint32_t value);
    bool SetFlag(bool value)
    {
        m_bFlag = value;
        return true;
    }
    bool GetFraction(double& out) const
    {
        out = m_dFraction;
        return true;
    }
    bool GetWindow(uint32_t& out) const
    {
        out = m_nWindow;
        return true;
    }
    bool GetFlag(bool& out) const
    {
        out = m_bFlag;
        return true;
    }

private:
    double m_dFraction = 0.5;
    uint32_t m_nWindow = 10000;
    bool m_bFlag = true;
};

class CFeatureExtractionParameter
    : public CFilterParameterOf<CFeatureExtractionParameter, CBaseFilterParameter, 52>
{
};

// Six options of the wavelet feature extraction: Option1 the wavelet family
// index, Option2 the padding mode, Option5 the largest number of
// decomposition levels, Option6 a real above 0; what the filter takes for an
// unset option is its own.
class CWaveletFeatureExtractionParameter
    : public CFilterParameterOf<CWaveletFeatureExtractionParameter, CFeatureExtractionParameter, 53>
{
public:
    CWaveletFeatureExtractionParameter() { CWaveletFeatureExtractionParameter::Reset(); }

    // The filter part, then the six flags.
    void Reset() override;

    bool SetOption1(uint32_t value) { return SetUnsigned(m_Option1, value); }
    bool SetOption2(uint32_t value) { return SetUnsigned(m_Option2, value); }
    bool SetOption3(uint32_t value) { return SetUnsigned(m_Option3, value); }
    bool SetOption4(uint32_t value) { return SetUnsigned(m_Option4, value); }
    bool SetOption5(uint32_t value) { return SetUnsigned(m_Option5, value); }
    // Refused (false, nothing stored) unless above 0.
    bool SetOption6(double value);
    bool GetOption1(uint32_t& out) const { return m_Option1.Get(out); }
    bool GetOption2(uint32_t& out) const { return m_Option2.Get(out); }
    bool GetOption3(uint32_t& out) const { return m_Option3.Get(out); }
    bool GetOption4(uint32_t& out) const { return m_Option4.Get(out); }
    bool GetOption5(uint32_t& out) const { return m_Option5.Get(out); }
    bool GetOption6(double& out) const { return m_Option6.Get(out); }

    // The names the wavelet feature extraction reads them by.
    bool GetWaveletType(uint32_t& out) const { return GetOption1(out); }
    bool GetPaddingMode(uint32_t& out) const { return GetOption2(out); }
    bool GetLevels(uint32_t& out) const { return GetOption5(out); }

private:
    static bool SetUnsigned(COptionalValue<uint32_t>& option, uint32_t value)
    {
        option.Set(value);
        return true;
    }

    COptionalValue<uint32_t> m_Option1;
    COptionalValue<uint32_t> m_Option2;
    COptionalValue<uint32_t> m_Option3;
    COptionalValue<uint32_t> m_Option4;
    COptionalValue<uint32_t> m_Option5;
    COptionalValue<double> m_Option6;
};

} // namespace KORU::QOR
