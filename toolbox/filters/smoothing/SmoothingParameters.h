// The parameters of the smoothing filters (type ids 11 to 22 and 47). Every
// field is optional: a setter stores the value and its flag and returns
// true, or refuses it (false, nothing changed); values below a floor are
// raised to it where the comment says so. A getter returns the flag and
// writes the value only when set. Assign from another smoothing class
// copies only the calibration and the x range.
#pragma once

#include "toolbox/core/Function.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/FilterParameter.h"
#include "toolbox/core/parameters/OptionalValue.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CSmoothingParameter : public CFilterParameterOf<CSmoothingParameter, CBaseFilterParameter, 11>
{
};

// Cycles (refused below 1; 1 unset), Width m of the 2m + 1 window (below 2
// becomes 2; 5 unset in Filter, 2 in SetUp).
class CSavitskyGolayParameter : public CFilterParameterOf<CSavitskyGolayParameter, CSmoothingParameter, 12>
{
public:
    void Reset() override;
    bool SetCycles(int32_t value);
    bool SetWidth(int32_t value);
    bool GetCycles(int32_t& out) const { return m_Cycles.Get(out); }
    bool GetWidth(int32_t& out) const { return m_Width.Get(out); }

private:
    COptionalValue<int32_t> m_Cycles;
    COptionalValue<int32_t> m_Width;
};

// Cycles (refused below 0; 1), Sigma in points (below 1 becomes 1; 5),
// WidthFactor (below 1 becomes 1; 5): half-width ceil(2 Sigma WidthFactor).
class CGaussParameter : public CFilterParameterOf<CGaussParameter, CSmoothingParameter, 13>
{
public:
    void Reset() override;
    bool SetCycles(int32_t value);
    bool SetSigma(int32_t value);
    bool SetWidthFactor(int32_t value);
    bool GetCycles(int32_t& out) const { return m_Cycles.Get(out); }
    bool GetSigma(int32_t& out) const { return m_Sigma.Get(out); }
    bool GetWidthFactor(int32_t& out) const { return m_WidthFactor.Get(out); }

private:
    COptionalValue<int32_t> m_Cycles;
    COptionalValue<int32_t> m_Sigma;
    COptionalValue<int32_t> m_WidthFactor;
};

// Cycles (refused below 0; 1), Width w of the 2w + 1 box (below 1 becomes
// 1; 5), FirstIndex (0) and LastIndex (n - 1) of the smoothed range.
class CSquareParameter : public CFilterParameterOf<CSquareParameter, CSmoothingParameter, 14>
{
public:
    void Reset() override;
    bool SetCycles(int32_t value);
    bool SetWidth(int32_t value);
    bool SetFirstIndex(uint64_t value);
    bool SetLastIndex(uint64_t value);
    bool GetCycles(int32_t& out) const { return m_Cycles.Get(out); }
    bool GetWidth(int32_t& out) const { return m_Width.Get(out); }
    bool GetFirstIndex(uint64_t& out) const { return m_FirstIndex.Get(out); }
    bool GetLastIndex(uint64_t& out) const { return m_LastIndex.Get(out); }

private:
    COptionalValue<int32_t> m_Cycles;
    COptionalValue<int32_t> m_Width;
    COptionalValue<uint64_t> m_FirstIndex;
    COptionalValue<uint64_t> m_LastIndex;
};

// Cycles (refused below 0; 1), BlockSize (below 2 becomes 2; 128), CutOff
// (below 0 becomes 0; 10).
class CFourierParameter : public CFilterParameterOf<CFourierParameter, CSmoothingParameter, 15>
{
public:
    void Reset() override;
    bool SetCycles(int32_t value);
    bool SetBlockSize(int32_t value);
    bool SetCutOff(int32_t value);
    bool GetCycles(int32_t& out) const { return m_Cycles.Get(out); }
    bool GetBlockSize(int32_t& out) const { return m_BlockSize.Get(out); }
    bool GetCutOff(int32_t& out) const { return m_CutOff.Get(out); }

private:
    COptionalValue<int32_t> m_Cycles;
    COptionalValue<int32_t> m_BlockSize;
    COptionalValue<int32_t> m_CutOff;
};

// HistoryLength (refused below 2; 5), Reduction (refused outside [0, 1] and
// NaN; 0).
class CChemNoiseParameter : public CFilterParameterOf<CChemNoiseParameter, CSmoothingParameter, 16>
{
public:
    void Reset() override;
    bool SetHistoryLength(int32_t value);
    bool SetReduction(double value);
    bool GetHistoryLength(int32_t& out) const { return m_HistoryLength.Get(out); }
    bool GetReduction(double& out) const { return m_Reduction.Get(out); }

private:
    COptionalValue<int32_t> m_HistoryLength;
    COptionalValue<double> m_Reduction;
};

// Cycles (refused below 0; 1).
class CLaplaceParameter : public CFilterParameterOf<CLaplaceParameter, CSmoothingParameter, 17>
{
public:
    void Reset() override;
    bool SetCycles(int32_t value);
    bool GetCycles(int32_t& out) const { return m_Cycles.Get(out); }

private:
    COptionalValue<int32_t> m_Cycles;
};

// Fraction (refused outside [0, 1] and NaN; 0.1).
class CHaarSmoothParameter : public CFilterParameterOf<CHaarSmoothParameter, CSmoothingParameter, 18>
{
public:
    void Reset() override;
    bool SetFraction(double value);
    bool GetFraction(double& out) const { return m_Fraction.Get(out); }

private:
    COptionalValue<double> m_Fraction;
};

// Cycles (refused below 0; 1), Strength (any value; 1.0).
class CLaplaceRoughParameter : public CFilterParameterOf<CLaplaceRoughParameter, CSmoothingParameter, 19>
{
public:
    void Reset() override;
    bool SetCycles(int32_t value);
    bool SetStrength(double value);
    bool GetCycles(int32_t& out) const { return m_Cycles.Get(out); }
    bool GetStrength(double& out) const { return m_Strength.Get(out); }

private:
    COptionalValue<int32_t> m_Cycles;
    COptionalValue<double> m_Strength;
};

// Cycles (refused below 0), Width (refused below 2), PeakWidth and
// DynamicRange (refused unless above 0). Reset stores 10.0 as the
// DynamicRange, unset.
class CAutoCorrParameter : public CFilterParameterOf<CAutoCorrParameter, CSmoothingParameter, 20>
{
public:
    CAutoCorrParameter() { CAutoCorrParameter::Reset(); }
    void Reset() override;
    bool SetCycles(int32_t value);
    bool SetWidth(int32_t value);
    bool SetPeakWidth(double value);
    bool SetDynamicRange(double value);
    bool GetCycles(int32_t& out) const { return m_Cycles.Get(out); }
    bool GetWidth(int32_t& out) const { return m_Width.Get(out); }
    bool GetPeakWidth(double& out) const { return m_PeakWidth.Get(out); }
    bool GetDynamicRange(double& out) const { return m_DynamicRange.Get(out); }
    // The stored DynamicRange, set or not.
    double StoredDynamicRange() const { return m_DynamicRange.Value(); }

private:
    COptionalValue<int32_t> m_Cycles;
    COptionalValue<int32_t> m_Width;
    COptionalValue<double> m_PeakWidth;
    COptionalValue<double> m_DynamicRange;
};

// Width h (refused below 2; 2) and optional segments: the first point and
// the half-width of each.
class CSlidingSumParameter : public CFilterParameterOf<CSlidingSumParameter, CSmoothingParameter, 21>
{
public:
    void Reset() override;
    bool SetWidth(int32_t value);
    bool GetWidth(int32_t& out) const { return m_Width.Get(out); }
    // Accepted when both lists hold an entry, starts[0] is 0 and the starts
    // never decrease; otherwise false and the previous segments stay.
    bool SetSegments(const std::vector<uint32_t>& starts, const std::vector<uint32_t>& widths);
    const std::vector<uint32_t>& GetSegmentStarts() const { return m_vStarts; }
    const std::vector<uint32_t>& GetSegmentWidths() const { return m_vWidths; }
    bool HasSegments() const { return m_bSegments; }

private:
    COptionalValue<int32_t> m_Width;
    std::vector<uint32_t> m_vStarts;
    std::vector<uint32_t> m_vWidths;
    bool m_bSegments = false;
};

// Width m (refused below 1; 2), Cycles (refused below 1; 1).
class CSGDerivativeParameter : public CFilterParameterOf<CSGDerivativeParameter, CSmoothingParameter, 22>
{
public:
    void Reset() override;
    bool SetWidth(int32_t value);
    bool SetCycles(int32_t value);
    bool GetWidth(int32_t& out) const { return m_Width.Get(out); }
    bool GetCycles(int32_t& out) const { return m_Cycles.Get(out); }

private:
    COptionalValue<int32_t> m_Width;
    COptionalValue<int32_t> m_Cycles;
};

// The wavelet denoising's options, all accepted but ThresholdFactor (refused
// unless above 0). Reset clears the flags only.
class CWaveletDenoisingVerbatimParameter
    : public CFilterParameterOf<CWaveletDenoisingVerbatimParameter, CSmoothingParameter, 47>
{
public:
    void Reset() override;
    bool SetWaveletType(uint32_t value) { return Accept(m_WaveletType, value); }
    bool SetPaddingMode(uint32_t value) { return Accept(m_PaddingMode, value); }
    bool SetShrinkage(uint32_t value) { return Accept(m_Shrinkage, value); }
    bool SetNoiseEstimator(uint32_t value) { return Accept(m_NoiseEstimator, value); }
    bool SetNoiseGuidance(uint32_t value) { return Accept(m_NoiseGuidance, value); }
    bool SetNoiseFunction(const CFunction& value) { return Accept(m_NoiseFunction, value); }
    bool SetLevels(uint32_t value) { return Accept(m_Levels, value); }
    bool SetThresholdFactor(double value);
    bool GetWaveletType(uint32_t& out) const { return m_WaveletType.Get(out); }
    bool GetPaddingMode(uint32_t& out) const { return m_PaddingMode.Get(out); }
    bool GetShrinkage(uint32_t& out) const { return m_Shrinkage.Get(out); }
    bool GetNoiseEstimator(uint32_t& out) const { return m_NoiseEstimator.Get(out); }
    bool GetNoiseGuidance(uint32_t& out) const { return m_NoiseGuidance.Get(out); }
    bool GetNoiseFunction(CFunction& out) const { return m_NoiseFunction.Get(out); }
    bool GetLevels(uint32_t& out) const { return m_Levels.Get(out); }
    bool GetThresholdFactor(double& out) const { return m_ThresholdFactor.Get(out); }

private:
    template <class T> static bool Accept(COptionalValue<T>& field, const T& value)
    {
        field.Set(value);
        return true;
    }

    COptionalValue<uint32_t> m_WaveletType;
    COptionalValue<uint32_t> m_PaddingMode;
    COptionalValue<uint32_t> m_Shrinkage;
    COptionalValue<uint32_t> m_NoiseEstimator;
    COptionalValue<uint32_t> m_NoiseGuidance;
    COptionalValue<CFunction> m_NoiseFunction;
    COptionalValue<uint32_t> m_Levels;
    COptionalValue<double> m_ThresholdFactor;
};

} // namespace KORU::QOR
