/*
 * Sets the defaults of the baseline parameter classes and holds those setters that check a value
 * or adjust its set flag. Each option pairs a value with a flag, and the setters differ in what a
 * refused value does: some store 0, others keep what was there. Each constructor runs its own
 * class's Reset, which resets the base classes before its own options, so a reset object equals a
 * newly built one.
 */
#include "toolbox/core/parameters/BaseLineParameters.h"

namespace KORU::QOR
{

namespace
{

// Stores a value that must not be negative: a negative value (or NaN) is
// stored as 0 and answered with false.
template <class T> bool SetNotNegative(COptionalValue<T>& option, T value)
{
    // NaN compares false here and so lands on the refused side; a test for value < 0 would let it
    // through.
    const bool accepted = value >= T{0};
    // A refused value still replaces the earlier one and counts as set: after 5.0, a call with
    // -3.0 leaves 0.0 and returns false.
    option.Set(accepted ? value : T{0});
    return accepted;
}

} // namespace

CSlidingBaseLineParameter::CSlidingBaseLineParameter()
{
    // The qualified name binds the call to this class's version; from a constructor, an override
    // in a class derived further would not be reached anyway.
    CSlidingBaseLineParameter::Reset();
}

void CSlidingBaseLineParameter::Reset()
{
    CBaseLineParameter::Reset();
    m_ZeroOutput.Clear();
    m_TimeConstant.Clear();
    m_StartLevel.Clear();
    m_StartStep.Clear();
    m_MinimumStep.Clear();
    m_BelowFraction.Clear();
    m_AboveFraction.Clear();
}

CMedianBaseLineParameter::CMedianBaseLineParameter()
{
    CMedianBaseLineParameter::Reset();
}

void CMedianBaseLineParameter::Reset()
{
    CBaseLineParameter::Reset();
    // The noise options sit in a second base class with its own Reset, so both base calls are
    // needed.
    CHistogramNoiseParameter::Reset();
    m_NoiseMode.Store(0);
    m_Percentile.Store(0.5);
    m_CentreMassPerWindow.Store(0.0);
}

bool CMedianBaseLineParameter::SetCentreMassPerWindow(double value)
{
    return SetNotNegative(m_CentreMassPerWindow, value);
}

CHierarchBaseLineParameter::CHierarchBaseLineParameter()
{
    CHierarchBaseLineParameter::Reset();
}

void CHierarchBaseLineParameter::Reset()
{
    CBaseLineParameter::Reset();
    // SetOption1 and GetOption1 are overridden to use this member, so the default of 1.0 belongs
    // here and not to the base's option.
    m_OwnOption1.Store(1.0);
    m_CentreMassPerWindow.Store(0.0);
    m_SeqMode.Store(0);
    m_SectionRange.Store({0.0, 0.0});
    m_SectionWidth.Store(0.0);
    m_Request.Store(nullptr);
    m_ProgressEvent.Store(nullptr);
}

bool CHierarchBaseLineParameter::SetOption1(double value)
{
    m_OwnOption1.Set(value);
    return true;
}

bool CHierarchBaseLineParameter::SetCentreMassPerWindow(double value)
{
    return SetNotNegative(m_CentreMassPerWindow, value);
}

bool CHierarchBaseLineParameter::SetSeqMode(uint32_t value)
{
    // For an unsigned value this refuses just 0, the number Reset stores to go with the unset
    // state. Unlike a negative centre mass, a refused mode leaves the earlier one in place.
    if (value < 1)
    {
        return false;
    }
    m_SeqMode.Set(value);
    return true;
}

void CHierarchBaseLineParameter::SetRequest(IRequest* request)
{
    m_Request.Set(request);
    // Set marks the option as set even for null, so the flag has to be taken back afterwards;
    // GetRequest then answers false.
    if (!request)
    {
        m_Request.Clear();
    }
}

void CHierarchBaseLineParameter::SetProgressEvent(IProgressEvent* progress)
{
    m_ProgressEvent.Set(progress);
    // Same order as in SetRequest: the null pointer is stored first, then the flag is cleared.
    if (!progress)
    {
        m_ProgressEvent.Clear();
    }
}

CConvexHullV2BaseLineParameter::CConvexHullV2BaseLineParameter()
{
    CConvexHullV2BaseLineParameter::Reset();
}

void CConvexHullV2BaseLineParameter::Reset()
{
    CBaseLineParameter::Reset();
    m_ClipNegative.Store(true);
    m_MinAnchorDistance.Store(10.0);
    m_NoiseLogarithmic.Store(false);
    m_NoiseMaxSegments.Store(100);
}

bool CConvexHullV2BaseLineParameter::SetClipNegative(bool value)
{
    m_ClipNegative.Set(value);
    return true;
}

bool CConvexHullV2BaseLineParameter::SetMinAnchorDistance(double value)
{
    // No range check: zero, negative values and NaN are stored as given, so the result is true in
    // every case.
    m_MinAnchorDistance.Set(value);
    return true;
}

bool CConvexHullV2BaseLineParameter::SetNoiseLogarithmic(bool value)
{
    m_NoiseLogarithmic.Set(value);
    return true;
}

bool CConvexHullV2BaseLineParameter::SetNoiseMaxSegments(uint64_t value)
{
    m_NoiseMaxSegments.Set(value);
    return true;
}

CConvexHullV3BaseLineParameter::CConvexHullV3BaseLineParameter()
{
    CConvexHullV3BaseLineParameter::Reset();
}

void CConvexHullV3BaseLineParameter::Reset()
{
    CBaseLineParameter::Reset();
    CHistogramNoiseParameter::Reset();
    m_ClipNegative.Store(true);
    m_MinAnchorDistance.Store(10.0);
}

bool CConvexHullV3BaseLineParameter::SetClipNegative(bool value)
{
    m_ClipNegative.Set(value);
    return true;
}

bool CConvexHullV3BaseLineParameter::SetMinAnchorDistance(double value)
{
    m_MinAnchorDistance.Set(value);
    return true;
}

CHalberdHistBaseLineParameter::CHalberdHistBaseLineParameter()
{
    CHalberdHistBaseLineParameter::Reset();
}

void CHalberdHistBaseLineParameter::Reset()
{
    CBaseLineParameter::Reset();
    m_StartDerivative.Store(0);
    m_Derivative.Store(0);
    m_DerivativeWidth.Store(0);
    m_LevelFloorA.Store(0.0);
    m_LevelFloorB.Store(0.0);
    // A plain bool without a set flag: its getter returns the value itself and cannot tell a
    // default from a caller's choice.
    m_bLimitHalfHeightSearch = true;
}

bool CHalberdHistBaseLineParameter::SetStartDerivative(int32_t value)
{
    return SetNotNegative(m_StartDerivative, value);
}

bool CHalberdHistBaseLineParameter::SetDerivative(int32_t value)
{
    return SetNotNegative(m_Derivative, value);
}

CLocalHistogramBaseLineParameter::CLocalHistogramBaseLineParameter()
{
    CLocalHistogramBaseLineParameter::Reset();
}

void CLocalHistogramBaseLineParameter::Reset()
{
    CBaseLineParameter::Reset();
    m_DerivativeWidth.Clear();
    m_BinCount.Clear();
    m_WindowOverlap.Clear();
    m_bSubtractBaseLine = true;
}

bool CLocalHistogramBaseLineParameter::SetWindowOverlap(double value)
{
    // The negated form also refuses NaN, for which both comparisons are false. The ends are
    // excluded: 0.5 is stored, while 0.0 and 1.0 return false and keep the earlier overlap.
    if (!(value > 0.0 && value < 1.0))
    {
        return false;
    }
    m_WindowOverlap.Set(value);
    return true;
}

CTopHatBaseLineParameter::CTopHatBaseLineParameter()
{
    CTopHatBaseLineParameter::Reset();
}

void CTopHatBaseLineParameter::Reset()
{
    CBaseLineParameter::Reset();
    CHistogramNoiseParameter::Reset();
    m_ClipNegative.Store(false);
    // Set, not Store as for its neighbours: the pre-filter counts as chosen right after a reset.
    m_PreFilter.Set(true);
    m_MedianOffset.Store(false);
    m_bUseIonNoise = true;
    m_bKeepBaselineFunction = true;
    m_MinimumRelativeWidth.Store(0.0);
}

bool CTopHatBaseLineParameter::SetPreset(int32_t mode)
{
    CHistogramNoiseParameter::SetPreset(mode);
    // Fill leaves an option alone that the caller has set. After SetClipNegative(false), mode 4
    // keeps false; with clip still unset, mode 4 gives true and mode 1 gives false.
    m_ClipNegative.Fill(mode == 4 || mode == 5);
    m_PreFilter.Fill(true);
    m_MedianOffset.Fill(false);
    m_MinimumRelativeWidth.Fill(mode == 1 ? 0.1 : 0.0);
    return true;
}

bool CTopHatBaseLineParameter::SetMinimumRelativeWidth(double value)
{
    m_MinimumRelativeWidth.Set(value);
    return true;
}

bool CTopHatBaseLineParameter::GetMinimumRelativeWidth(double& out) const
{
    // Read past the flag, so that the caller gets a usable number even when unset: after Reset,
    // out becomes 0.0 and the result is false.
    out = m_MinimumRelativeWidth.Value();
    return m_MinimumRelativeWidth.IsSet();
}

} // namespace KORU::QOR
