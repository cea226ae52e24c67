/*
 * Implements the copying, resetting and range checks shared by filter settings, and adds four
 * options for baselines. Constructors start from Reset, which stores defaults without marking them
 * as set; the setters then mark values, and Assign takes over another object's state. The
 * baseline's Assign copies the base part first and then its own options when the source has them.
 */
#include "toolbox/core/parameters/FilterParameter.h"

#include "toolbox/calibration/Calibrator.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

CBaseFilterParameter::CBaseFilterParameter()
{
    CBaseFilterParameter::Reset();
}

CBaseFilterParameter::CBaseFilterParameter(const CBaseFilterParameter& other) : CParameter(other)
{
    CBaseFilterParameter::Reset();
    CBaseFilterParameter::Assign(other);
}

CBaseFilterParameter& CBaseFilterParameter::operator=(const CBaseFilterParameter& other)
{
    // Without this check Reset would wipe the source before Assign could notice that both are the
    // same object.
    if (this != &other)
    {
        CBaseFilterParameter::Reset();
        CBaseFilterParameter::Assign(other);
    }
    return *this;
}

CBaseFilterParameter::~CBaseFilterParameter() = default;

void CBaseFilterParameter::Reset()
{
    m_RangeStart.Store(0.0);
    m_RangeEnd.Store(0.0);
    m_Calibration.Clear();
}

void CBaseFilterParameter::Assign(const CBaseFilterParameter& other)
{
    if (&other == this)
    {
        return;
    }
    m_RangeStart.CopySetFrom(other.m_RangeStart);
    m_RangeEnd.CopySetFrom(other.m_RangeEnd);
    m_Calibration = other.m_Calibration;
}

bool CBaseFilterParameter::SetRangeStart(double value)
{
    // Negated so that NaN is refused too: value < 0.0 would be false for NaN and let it through.
    if (!(value >= 0.0))
    {
        return false;
    }
    m_RangeStart.Set(value);
    return true;
}

bool CBaseFilterParameter::SetRangeEnd(double value)
{
    if (!(value >= 0.0))
    {
        return false;
    }
    m_RangeEnd.Set(value);
    return true;
}

CBaseLineParameter::CBaseLineParameter()
{
    CBaseLineParameter::Reset();
}

void CBaseLineParameter::Reset()
{
    CBaseFilterParameter::Reset();
    m_Option1.Store(0.0);
    m_Option2.Store(0.0);
    m_Option3.Store(false);
    m_Option4.Store(false);
}

void CBaseLineParameter::Assign(const CBaseFilterParameter& other)
{
    AssignBaseLinePart(other);
}

void CBaseLineParameter::AssignBaseLinePart(const CBaseFilterParameter& other)
{
    if (&other == this)
    {
        return;
    }
    CBaseFilterParameter::Assign(other);
    // A source that is not a baseline parameter leaves the four options here as they were.
    if (const auto* line = dynamic_cast<const CBaseLineParameter*>(&other))
    {
        m_Option1.CopySetFrom(line->m_Option1);
        m_Option2.CopySetFrom(line->m_Option2);
        m_Option3.CopySetFrom(line->m_Option3);
        m_Option4.CopySetFrom(line->m_Option4);
    }
}

bool CBaseLineParameter::SetOption1(double value)
{
    const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    m_Option1.Set(clamped);
    // NaN compares unequal to the stored 0.0, so it is reported as clamped; 1.5 is stored as 1.0
    // and also gives false.
    return clamped == value;
}

bool CBaseLineParameter::SetOption2(double value)
{
    const bool accepted = value >= 0.0;
    m_Option2.Set(accepted ? value : 0.0);
    return accepted;
}

bool CBaseLineParameter::SetOption3(bool value)
{
    m_Option3.Set(value);
    return true;
}

bool CBaseLineParameter::SetOption4(bool value)
{
    m_Option4.Set(value);
    return true;
}

} // namespace KORU::QOR
