/*
 * Holds the defaults, range checks and copying of the running median and wavelet parameters.
 * Out-of-range median values are adjusted and accepted, whereas a bad wavelet Option6 is refused.
 */
#include "toolbox/filters/FilterParameters.h"

namespace KORU::QOR
{

CRunningMedianParameter& CRunningMedianParameter::Assign(const CParameter& other)
{
    // Must come before Reset, which would otherwise wipe the values about to be copied.
    if (&other == this)
    {
        return *this;
    }
    Reset();
    if (const auto* same = dynamic_cast<const CRunningMedianParameter*>(&other))
    {
        *this = *same;
    }
    return *this;
}

void CRunningMedianParameter::Reset()
{
    m_dFraction = 0.5;
    m_nWindow = 10000;
    m_bFlag = true;
}

bool CRunningMedianParameter::SetFraction(double value)
{
    // Negated because every ordered comparison with NaN is false; value <= 0.0 would let NaN
    // through to the last branch.
    if (!(value > 0.0))
    {
        m_dFraction = 0.0;
    }
    else if (value >= 1.0)
    {
        m_dFraction = 1.0;
    }
    else
    {
        m_dFraction = value;
    }
    return true;
}

bool CRunningMedianParameter::SetWindow(uint32_t value)
{
    m_nWindow = value < 3 ? 3 : value;
    return true;
}

void CWaveletFeatureExtractionParameter::Reset()
{
    CBaseFilterParameter::Reset();
    m_Option1.Clear();
    m_Option2.Clear();
    m_Option3.Clear();
    m_Option4.Clear();
    m_Option5.Clear();
    m_Option6.Clear();
}

bool CWaveletFeatureExtractionParameter::SetOption6(double value)
{
    // A refusal, also for NaN, keeps any value set earlier.
    if (!(value > 0.0))
    {
        return false;
    }
    m_Option6.Set(value);
    return true;
}

} // namespace KORU::QOR
