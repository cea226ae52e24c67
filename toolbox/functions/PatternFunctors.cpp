#include "toolbox/functions/PatternFunctors.h"

#include "toolbox/core/BaseException.h"
#include "toolbox/functions/EMGFwhmFunctor.h"
#include "toolbox/numerics/PeakProfiles.h"

#include <algorithm>
#include <cmath>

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
    for (size_t i = 0; i < m_vPositions.size(); ++i) {
        const double mean = m_vPositions[i];
        // The profile adds a line only where z = (x - mean) / width lies
        // above -kGaussCutSigmas and stops at the first point at or beyond
        // +kGaussCutSigmas. On the ascending x, z is computed exactly as
        // there and rounds monotonically, so the points left of the line's
        // reach are found by bisection instead of being walked one by one;
        // the same points get the same values.
        size_t first = 0;
        if (m_dWidth > 0.0 && std::isfinite(mean) && std::isfinite(m_dWidth)) {
            const double width = m_dWidth;
            first = static_cast<size_t>(
                std::partition_point(x.begin(), x.end(),
                                     [mean, width](double v) { return !((v - mean) / width > -kGaussCutSigmas); }) -
                x.begin());
        }
        AddGaussProfiles(m_Helper, x.data() + first, out.data() + first, static_cast<int32_t>(x.size() - first),
                         mean, m_dWidth, m_vIntensities[i], true, 1);
    }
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

namespace
{

// A line's values below this fraction of its largest one (2^-60, some
// 8.7e-19) are left out of a profile. Inside the line, where the line
// itself sets the scale of the profile and of its residuals, such a value
// lies below half the rounding unit (2^-53) of a point at 2^-7 of the
// line's height or above, so it changes no sum there; the pattern set leaves
// profile values below 1e-12 out of its products anyway. Where a line is all
// that is left, it changes a residual only where the data are more than
// 2^7 times smaller than the line's height.
constexpr double kEMGLineCut = 0x1p-60;

// Adds the EMG line of the given area at mean to out over the ascending x,
// starting at the first point at or right of mean and walking outwards. The
// EMG is the convolution of a Gaussian with an exponential, both
// log-concave, so it is unimodal: left of the mean it falls towards the
// left, right of its mode towards the right, and once a value has dropped
// below kEMGLineCut times the largest one seen, every further value on that
// side is smaller still. A line whose values are not all finite numbers
// never meets the stop and is evaluated everywhere, as is the Gaussian
// stand-in of a vanishing tau.
void AddEMGLine(const std::vector<double>& x, std::vector<double>& out, double mean, double sigma, double tau,
                double area)
{
    const auto count = static_cast<int32_t>(x.size());
    if (tau < kEMGGaussianTauRatio * sigma || !std::isfinite(mean)) {
        AddEMGProfiles(x.data(), out.data(), count, mean, sigma, tau, area, true, 0);
        return;
    }
    const size_t start = static_cast<size_t>(std::lower_bound(x.begin(), x.end(), mean) - x.begin());
    const CEMGLine line(mean, sigma, tau, area);
    double largest = 0.0;
    for (size_t k = start; k < x.size(); ++k) {
        const double v = line(x[k]);
        out[k] += v;
        largest = std::max(largest, v);
        if (v < kEMGLineCut * largest)
            break;
    }
    for (size_t k = start; k-- > 0;) {
        const double v = line(x[k]);
        out[k] += v;
        largest = std::max(largest, v);
        if (v < kEMGLineCut * largest)
            break;
    }
}

} // namespace

uint32_t CEMGPatternFunctor::Values(const std::vector<double>& x, std::vector<double>& out)
{
    out.assign(x.size(), 0.0);
    for (size_t i = 0; i < m_vPositions.size(); ++i)
        AddEMGLine(x, out, m_vPositions[i] + m_dShift, m_dSigma, m_dTau, m_vIntensities[i] * m_dAreaScale);
    return static_cast<uint32_t>(m_vPositions.size());
}

} // namespace KORU::QOR
