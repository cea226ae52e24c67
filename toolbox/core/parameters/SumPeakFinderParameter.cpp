/*
 * Gives the sum-peak finder settings their starting state and carries them between objects.
 * Construction sets three options that a reset leaves unset, so a reset object reports fewer
 * values than a new one. The resolution pair and the width-range triple have one flag each, so
 * their parts are set and read only together.
 */
#include "toolbox/core/parameters/SumPeakFinderParameter.h"

namespace KORU::QOR
{

CSumPeakFinderParameter::CSumPeakFinderParameter()
    : m_pNoiseParameter(std::make_shared<CNoiseParameterDefault>())
{
    m_Option3.Set(0);
    m_AreaWidthVersion.Set(1);
    m_Option4.Set(0);
}

std::unique_ptr<CParameter> CSumPeakFinderParameter::Clone() const
{
    return std::make_unique<CSumPeakFinderParameter>(*this);
}

void CSumPeakFinderParameter::Assign(const CBaseFinderParameter& other)
{
    AssignParameter<CSumPeakFinderParameter, CBaseFinderParameter>(*this, other);
}

// The detector and sum-intensity switches and the noise parameter object are not touched here, so
// they also outlast an assignment from another finder class.
void CSumPeakFinderParameter::Reset()
{
    CBaseFinderParameter::Reset();
    m_bHasOption1 = false;
    m_Option3.Clear();
    m_AreaWidthVersion.Clear();
    m_Option4.Clear();
    m_Option5.Clear();
    m_bHasOption6 = false;
    m_bOption7 = true;
    m_MultiPass.Clear();
}

void CSumPeakFinderParameter::SetOption1(double resolution, uint32_t points)
{
    m_dResolution = resolution;
    m_nResolutionPoints = points;
    m_bHasOption1 = true;
}

bool CSumPeakFinderParameter::GetOption1(double& resolution, uint32_t& points) const
{
    if (m_bHasOption1)
    {
        resolution = m_dResolution;
        points = m_nResolutionPoints;
    }
    return m_bHasOption1;
}

void CSumPeakFinderParameter::SetOption6(double startWidth, double endWidth, uint32_t segments)
{
    m_dStartWidth = startWidth;
    m_dEndWidth = endWidth;
    m_nWidthSegments = segments;
    m_bHasOption6 = true;
}

bool CSumPeakFinderParameter::GetOption6(double& startWidth, double& endWidth, uint32_t& segments) const
{
    if (m_bHasOption6)
    {
        startWidth = m_dStartWidth;
        endWidth = m_dEndWidth;
        segments = m_nWidthSegments;
    }
    return m_bHasOption6;
}

} // namespace KORU::QOR
