/*
 * Holds and checks the settings of a peak finder that accepts two chemical-noise filter types.
 * Both own values are set from construction on, so their getters answer true before any setter has
 * run; only the filter type is checked on entry.
 */
#include "toolbox/core/parameters/CorrEnhPeakFinderParameter.h"

namespace KORU::QOR
{

namespace
{

// The chemical-noise smoothing filters by model correlation and in the
// Fourier domain.
constexpr int32_t kCorrelationSmoothingType = 23;
constexpr int32_t kFourierSmoothingType = 24;

} // namespace

CCorrEnhPeakFinderParameter::CCorrEnhPeakFinderParameter()
{
    m_SmoothingFilterType.Set(kFourierSmoothingType);
    m_Switch1.Set(false);
}

std::unique_ptr<CParameter> CCorrEnhPeakFinderParameter::Clone() const
{
    return std::make_unique<CCorrEnhPeakFinderParameter>(*this);
}

void CCorrEnhPeakFinderParameter::Assign(const CBaseFinderParameter& other)
{
    AssignParameter<CCorrEnhPeakFinderParameter, CBaseFinderParameter>(*this, other);
}

void CCorrEnhPeakFinderParameter::Reset()
{
    CBaseFinderParameter::Reset();
}

bool CCorrEnhPeakFinderParameter::SetSmoothingFilterType(int32_t type)
{
    if (type != kCorrelationSmoothingType && type != kFourierSmoothingType)
    {
        // A refused type also drops the earlier choice: after 23 is set, a call with 5 leaves the
        // getter answering false, not 23.
        m_SmoothingFilterType.Clear();
        return false;
    }
    m_SmoothingFilterType.Set(type);
    return true;
}

bool CCorrEnhPeakFinderParameter::SetSwitch1(bool value)
{
    m_Switch1.Set(value);
    return true;
}

} // namespace KORU::QOR
