#include "toolbox/functions/EMGFwhmFunctor.h"

#include "toolbox/numerics/BrentSolver.h"
#include "toolbox/numerics/PeakProfiles.h"

#include <cmath>
#include <numbers>

namespace KORU::QOR
{

namespace
{

// The sign of the EMG's derivative: d/dx EMG = area / (2 tau) exp(-z^2 / 2)
// (sqrt(2 / pi) / sigma - exp(u^2) erfc(u) / tau), whose bracket, times
// tau, is this function. It falls with x, so its one zero is the maximum.
class CEMGSlopeSign : public CDoubleFunctor
{
public:
    CEMGSlopeSign(double mean, double sigma, double tau) : m_dMean(mean), m_dSigma(sigma), m_dTau(tau) {}

    double Value(double x) override
    {
        const double z = (x - m_dMean) / m_dSigma;
        const double u = (m_dSigma / m_dTau - z) / std::numbers::sqrt2;
        return std::sqrt(2.0 / std::numbers::pi) * m_dTau / m_dSigma - ScaledErfc(u);
    }
    uint32_t Values(const std::vector<double>& x, std::vector<double>& out) override
    {
        out.resize(x.size());
        for (size_t i = 0; i < x.size(); ++i)
            out[i] = Value(x[i]);
        return static_cast<uint32_t>(x.size());
    }

private:
    double m_dMean;
    double m_dSigma;
    double m_dTau;
};

// Both searches work on an axis of any scale: their tolerances are taken
// relative to the peak's own extent.
constexpr double kMaximumTolerance = 5e-5;
constexpr double kHalfMaximumTolerance = 1e-6;
// The bracket's right end grows as mean + k tau, k doubling from 1 to 64.
constexpr int kLastBracketFactor = 64;

} // namespace

double CEMGFwhmFunctor::Value(double x)
{
    return 0.5 * m_dMaximum - EMGValue(m_Helper, x, m_dMean, m_dSigma, m_dTau, m_dArea, 0);
}

uint32_t CEMGFwhmFunctor::Values(const std::vector<double>& x, std::vector<double>& out)
{
    if (x.empty() || out.empty())
        return 0;
    out[0] = Value(x[0]);
    return 1;
}

void EMGMaximum(CRandomDeviates& holder, double& position, double& value, double mean, double sigma, double tau,
                double area)
{
    if (tau < kEMGGaussianTauRatio * sigma) {
        position = mean;
        value = area / (sigma * std::sqrt(2.0 * std::numbers::pi));
        return;
    }
    CEMGSlopeSign slope(mean, sigma, tau);
    int k = 1;
    while (!(slope.Value(mean + k * tau) <= 0.0)) {
        if (k == kLastBracketFactor) {
            holder.SetStatus(CRandomDeviates::kSearchFailed);
            return;
        }
        k *= 2;
    }
    const CBrentSolver solver;
    double root = mean;
    uint32_t status = 1;
    solver.FindRoot(mean, mean + k * tau, slope, kMaximumTolerance * (sigma + tau), root, status);
    if (status != 1) {
        holder.SetStatus(status);
        return;
    }
    position = root;
    value = EMGValue(holder, root, mean, sigma, tau, area, 0);
}

void EMGFullWidthHalfMaximum(CRandomDeviates& holder, double& position, double& maximum, double& width,
                             double mean, double sigma, double tau, double area)
{
    const uint32_t before = holder.GetStatus();
    holder.SetStatus(1);
    double p = 0.0;
    double v = 0.0;
    EMGMaximum(holder, p, v, mean, sigma, tau, area);
    if (holder.GetStatus() != 1)
        return;
    holder.SetStatus(before);
    position = p;
    maximum = v;
    CEMGFwhmFunctor half(mean, sigma, tau, area, v);
    const CBrentSolver solver;
    const double tol = kHalfMaximumTolerance * (sigma + tau);
    double left = 0.0;
    double right = 0.0;
    uint32_t status = 1;
    solver.FindRoot(mean - 5.0 * sigma, p, half, tol, left, status);
    if (status == 1)
        solver.FindRoot(p, p + 10.0 * (sigma + tau), half, tol, right, status);
    if (status != 1) {
        holder.SetStatus(status);
        return;
    }
    width = right - left;
}

} // namespace KORU::QOR
