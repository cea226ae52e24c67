#include "toolbox/functions/PatternFunctors.h"

#include "toolbox/core/BaseException.h"
#include "toolbox/functions/EMGFwhmFunctor.h"
#include "toolbox/numerics/PeakProfiles.h"

#include <algorithm>

namespace KORU::QOR
{

CPatternFunctor::CPatternFunctor(const std::vector<double>& positions, const std::vector<double>& intensities)
    : m_vPositions(positions), m_vIntensities(intensities)
{
    if (positions.empty())
        KORU_QOR_THROW_BASE_EXCEPTION("a pattern needs at least one position");
    m_dReference = positions[0];
}

uint32_t CPatternFunctor::ShiftTo(double newReference)
{
    const double d = newReference - m_dReference;
    m_dReference = newReference;
    for (double& p : m_vPositions)
        p += d;
    return static_cast<uint32_t>(m_vPositions.size());
}

void CPatternFunctor::PadIntensities()
{
    if (m_vIntensities.size() < m_vPositions.size())
        m_vIntensities.resize(m_vPositions.size(), 0.0);
}

CGaussPatternFunctor::CGaussPatternFunctor(const std::vector<double>& positions, double width,
                                           const std::vector<double>& intensities)
    : CPatternFunctor(positions, intensities), m_dWidth(width)
{
    PadIntensities();
}

double CGaussPatternFunctor::Value(double x)
{
    double v = 0.0;
    for (size_t i = 0; i < m_vPositions.size(); ++i)
        v += GaussValue(x, m_vPositions[i], m_dWidth, m_vIntensities[i], 1);
    return v;
}

uint32_t CGaussPatternFunctor::Values(const std::vector<double>& x, std::vector<double>& out)
{
    out.assign(x.size(), 0.0);
    for (size_t i = 0; i < m_vPositions.size(); ++i)
        AddGaussProfiles(m_Helper, x.data(), out.data(), static_cast<int32_t>(x.size()), m_vPositions[i], m_dWidth,
                         m_vIntensities[i], true, 1);
    return static_cast<uint32_t>(m_vPositions.size());
}

CEMGPatternFunctor::CEMGPatternFunctor(const std::vector<double>& positions, double sigma, double tau,
                                       const std::vector<double>& intensities)
    : CPatternFunctor(positions, intensities), m_dSigma(sigma), m_dTau(tau), m_dAreaScale(1.0)
{
    PadIntensities();
    double position = 0.0;
    double maximum = 0.0;
    double width = 0.0;
    EMGFullWidthHalfMaximum(m_Helper, position, maximum, width, 0.0, sigma, tau, 1.0);
    if (m_Helper.GetStatus() == 1 && maximum > 0.0)
        for (double& v : m_vIntensities)
            v /= maximum;
}

double CEMGPatternFunctor::Value(double x)
{
    double v = 0.0;
    for (size_t i = 0; i < m_vPositions.size(); ++i)
        v += EMGValue(m_Helper, x, m_vPositions[i] + m_dShift, m_dSigma, m_dTau, m_vIntensities[i] * m_dAreaScale, 0);
    return v;
}

uint32_t CEMGPatternFunctor::Values(const std::vector<double>& x, std::vector<double>& out)
{
    out.assign(x.size(), 0.0);
    for (size_t i = 0; i < m_vPositions.size(); ++i)
        AddEMGProfiles(x.data(), out.data(), static_cast<int32_t>(x.size()), m_vPositions[i] + m_dShift, m_dSigma,
                       m_dTau, m_vIntensities[i] * m_dAreaScale, true, 0);
    return static_cast<uint32_t>(m_vPositions.size());
}

} // namespace KORU::QOR
