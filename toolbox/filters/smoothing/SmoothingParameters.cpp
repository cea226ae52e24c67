/*
 * Decides which values the smoothing parameters take. The setters follow one of three policies:
 * refuse a bad value and keep the old one, raise it to a floor and report success, or store
 * anything. The helpers at the top carry the first two, and each Reset returns its class to the
 * unset state, from which the filters choose their own defaults.
 */
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// Stores the value unless it lies below the floor.
template <class T> bool AtLeast(COptionalValue<T>& field, T value, T floor)
{
    // A NaN would pass this test, as comparisons with it are false; limited double fields
    // therefore use UnitInterval or Positive.
    if (value < floor)
    {
        return false;
    }
    field.Set(value);
    return true;
}

// Stores the value, raised to the floor.
bool RaisedTo(COptionalValue<int32_t>& field, int32_t value, int32_t floor)
{
    // The caller gets no sign of the change: SetWidth(-3) on the Savitzky-Golay parameter returns
    // true and GetWidth then yields 2.
    field.Set(std::max(value, floor));
    return true;
}

// Stores a value inside [0, 1]; NaN and anything outside are refused.
bool UnitInterval(COptionalValue<double>& field, double value)
{
    // Written as a negation so that NaN fails; value < 0 || value > 1 would let it through.
    if (!(value >= 0.0 && value <= 1.0))
    {
        return false;
    }
    field.Set(value);
    return true;
}

// Refuses zero, negatives and NaN; positive infinity passes.
bool Positive(COptionalValue<double>& field, double value)
{
    if (!(value > 0.0))
    {
        return false;
    }
    field.Set(value);
    return true;
}

} // namespace

// Every Reset here runs the inherited one and then its own fields. A new field needs its line too,
// or its old value survives the Reset.
void CSavitskyGolayParameter::Reset()
{
    CSmoothingParameter::Reset();
    m_Cycles = {};
    m_Width = {};
}

bool CSavitskyGolayParameter::SetCycles(int32_t value)
{
    return AtLeast(m_Cycles, value, 1);
}

bool CSavitskyGolayParameter::SetWidth(int32_t value)
{
    // With m = 1 a quadratic passes exactly through the three points and smooths nothing, so 2 is
    // the smallest half-width with an effect.
    return RaisedTo(m_Width, value, 2);
}

void CGaussParameter::Reset()
{
    CSmoothingParameter::Reset();
    m_Cycles = {};
    m_Sigma = {};
    m_WidthFactor = {};
}

bool CGaussParameter::SetCycles(int32_t value)
{
    // A stored 0 counts as set and is distinct from an unset field, which stands for 1 cycle.
    return AtLeast(m_Cycles, value, 0);
}

bool CGaussParameter::SetSigma(int32_t value)
{
    return RaisedTo(m_Sigma, value, 1);
}

bool CGaussParameter::SetWidthFactor(int32_t value)
{
    return RaisedTo(m_WidthFactor, value, 1);
}

void CSquareParameter::Reset()
{
    CSmoothingParameter::Reset();
    m_Cycles = {};
    m_Width = {};
    m_FirstIndex = {};
    m_LastIndex = {};
}

bool CSquareParameter::SetCycles(int32_t value)
{
    return AtLeast(m_Cycles, value, 0);
}

bool CSquareParameter::SetWidth(int32_t value)
{
    return RaisedTo(m_Width, value, 1);
}

// The spectrum length is not known here, so neither index is compared with it or with the other.
bool CSquareParameter::SetFirstIndex(uint64_t value)
{
    m_FirstIndex.Set(value);
    return true;
}

bool CSquareParameter::SetLastIndex(uint64_t value)
{
    m_LastIndex.Set(value);
    return true;
}

void CFourierParameter::Reset()
{
    CSmoothingParameter::Reset();
    m_Cycles = {};
    m_BlockSize = {};
    m_CutOff = {};
}

bool CFourierParameter::SetCycles(int32_t value)
{
    return AtLeast(m_Cycles, value, 0);
}

bool CFourierParameter::SetBlockSize(int32_t value)
{
    return RaisedTo(m_BlockSize, value, 2);
}

bool CFourierParameter::SetCutOff(int32_t value)
{
    return RaisedTo(m_CutOff, value, 0);
}

void CChemNoiseParameter::Reset()
{
    CSmoothingParameter::Reset();
    m_HistoryLength = {};
    m_Reduction = {};
}

bool CChemNoiseParameter::SetHistoryLength(int32_t value)
{
    return AtLeast(m_HistoryLength, value, 2);
}

bool CChemNoiseParameter::SetReduction(double value)
{
    return UnitInterval(m_Reduction, value);
}

void CLaplaceParameter::Reset()
{
    CSmoothingParameter::Reset();
    m_Cycles = {};
}

bool CLaplaceParameter::SetCycles(int32_t value)
{
    return AtLeast(m_Cycles, value, 0);
}

void CHaarSmoothParameter::Reset()
{
    CSmoothingParameter::Reset();
    m_Fraction = {};
}

bool CHaarSmoothParameter::SetFraction(double value)
{
    return UnitInterval(m_Fraction, value);
}

void CLaplaceRoughParameter::Reset()
{
    CSmoothingParameter::Reset();
    m_Cycles = {};
    m_Strength = {};
}

bool CLaplaceRoughParameter::SetCycles(int32_t value)
{
    return AtLeast(m_Cycles, value, 0);
}

// Takes any double, negative values and NaN included.
bool CLaplaceRoughParameter::SetStrength(double value)
{
    m_Strength.Set(value);
    return true;
}

void CAutoCorrParameter::Reset()
{
    CSmoothingParameter::Reset();
    m_Cycles = {};
    m_Width = {};
    m_PeakWidth = {};
    // Store puts the value in without marking it as set: GetDynamicRange returns false while
    // StoredDynamicRange gives 10.0.
    m_DynamicRange.Store(10.0);
}

bool CAutoCorrParameter::SetCycles(int32_t value)
{
    return AtLeast(m_Cycles, value, 0);
}

bool CAutoCorrParameter::SetWidth(int32_t value)
{
    return AtLeast(m_Width, value, 2);
}

bool CAutoCorrParameter::SetPeakWidth(double value)
{
    return Positive(m_PeakWidth, value);
}

bool CAutoCorrParameter::SetDynamicRange(double value)
{
    return Positive(m_DynamicRange, value);
}

void CSlidingSumParameter::Reset()
{
    CSmoothingParameter::Reset();
    m_Width = {};
    m_vStarts.clear();
    m_vWidths.clear();
    m_bSegments = false;
}

bool CSlidingSumParameter::SetWidth(int32_t value)
{
    return AtLeast(m_Width, value, 2);
}

bool CSlidingSumParameter::SetSegments(const std::vector<uint32_t>& starts, const std::vector<uint32_t>& widths)
{
    // Tested before anything is assigned, so a refusal keeps the old segments whole. Equal starts
    // pass, as do lists of different lengths, of which the filter uses the shorter length, and
    // widths of 0.
    if (widths.empty() || starts.empty() || starts[0] != 0 || !std::is_sorted(starts.begin(), starts.end()))
    {
        return false;
    }
    m_vStarts = starts;
    m_vWidths = widths;
    // Setting a Width later does not clear this flag; only Reset does.
    m_bSegments = true;
    return true;
}

void CSGDerivativeParameter::Reset()
{
    CSmoothingParameter::Reset();
    m_Width = {};
    m_Cycles = {};
}

bool CSGDerivativeParameter::SetWidth(int32_t value)
{
    // Half-width 1 is useful here, unlike in smoothing: the parabola through three points has the
    // centre slope (y[i + 1] - y[i - 1]) / 2.
    return AtLeast(m_Width, value, 1);
}

bool CSGDerivativeParameter::SetCycles(int32_t value)
{
    return AtLeast(m_Cycles, value, 1);
}

void CWaveletDenoisingVerbatimParameter::Reset()
{
    CSmoothingParameter::Reset();
    // Clear drops the flag but leaves the stored value, whereas assigning {} elsewhere replaces
    // the whole field.
    m_WaveletType.Clear();
    m_PaddingMode.Clear();
    m_Shrinkage.Clear();
    m_NoiseEstimator.Clear();
    m_NoiseGuidance.Clear();
    m_NoiseFunction.Clear();
    m_Levels.Clear();
    m_ThresholdFactor.Clear();
}

bool CWaveletDenoisingVerbatimParameter::SetThresholdFactor(double value)
{
    return Positive(m_ThresholdFactor, value);
}

} // namespace KORU::QOR
