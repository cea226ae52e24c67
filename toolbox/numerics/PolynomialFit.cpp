/*
 * Fits polynomials in two ways, both on x scaled by 1 / max|x|. The class solves weighted normal
 * equations for its free coefficients, while the free function at the end uses an SVD fit with
 * unit weights and also gives errors. In the class SetData comes first, because it sizes the
 * coefficients and modes and resets the weights; modes, held values and weights follow, then Fit
 * or FitRobust. FitRobust calls Fit repeatedly and forms new weights from the residuals it leaves.
 * Coefficients are stored for the unscaled x, so Evaluate needs no scale.
 */
#include "toolbox/numerics/PolynomialFit.h"

#include "toolbox/core/CentralService.h"
#include "toolbox/core/PolynomialFitSource.h"
#include "toolbox/numerics/LinearAlgebra.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

// Until SetData runs the vectors are empty, so the coefficient setters return 0 and both fits
// return 2400.
CPolynomialFit::CPolynomialFit()
    : m_nStatus(1), m_nOrder(0), m_dXScale(1.0), m_nRobustIterations(100), m_dRobustCutFactor(2.0),
      m_bFitted(false)
{
}

// Values and modes are resized together because the fits index both with the same k.
void CPolynomialFit::ResizeCoefficients()
{
    m_vCoefficients.assign(static_cast<size_t>(m_nOrder) + 1, 0.0);
    m_vModes.assign(static_cast<size_t>(m_nOrder) + 1, 1);
}

uint32_t CPolynomialFit::SetData(const std::vector<double>& x, const std::vector<double>& y, uint32_t order)
{
    if (x.size() != y.size() || x.empty())
    {
        m_nOrder = 0;
        ResizeCoefficients();
        m_bFitted = false;
        return 2400;
    }
    // A new object has no coefficients yet, so the vectors are also sized
    // when the order stays the same.
    if (order != m_nOrder || m_vCoefficients.size() != static_cast<size_t>(order) + 1)
    {
        // With an unchanged order this is skipped, so modes and held values carry over to the new
        // data.
        m_nOrder = order;
        ResizeCoefficients();
    }
    m_vX = x;
    m_vY = y;
    // This discards earlier weights, so SetWeights has to be called after SetData.
    m_vWeights.assign(x.size(), 1.0);
    double largest = 0.0;
    for (double v : x)
    {
        // fmax passes over a NaN, so a NaN abscissa does not become the largest value.
        largest = std::fmax(largest, std::fabs(v));
    }
    // All-zero or non-finite abscissae would give an unusable scale.
    m_dXScale = (largest > 0.0 && std::isfinite(largest)) ? 1.0 / largest : 1.0;
    m_bFitted = false;
    return m_nStatus;
}

uint32_t CPolynomialFit::SetCoefficientMode(uint32_t mode, uint32_t index)
{
    if (index > m_nOrder || index >= m_vModes.size())
    {
        return 0;
    }
    m_vModes[index] = mode;
    return 1;
}

uint32_t CPolynomialFit::SetCoefficientValue(double value, uint32_t index)
{
    if (index > m_nOrder || index >= m_vCoefficients.size())
    {
        return 0;
    }
    m_vCoefficients[index] = value;
    return 1;
}

void CPolynomialFit::SetWeights(const std::vector<double>& weights)
{
    m_vWeights = weights;
}

uint32_t CPolynomialFit::Fit()
{
    const size_t n = m_vX.size();
    if (n == 0 || m_vY.size() != n || m_vWeights.size() != n)
    {
        m_nStatus = 2400;
        return m_nStatus;
    }
    // Maps each column of the reduced system to its power of x; with modes 1, 0, 1 it holds 0 and
    // 2.
    std::vector<uint32_t> freeIndex;
    for (uint32_t k = 0; k < m_vModes.size(); ++k)
    {
        if (m_vModes[k] != 0)
        {
            freeIndex.push_back(k);
        }
    }
    if (freeIndex.empty())
    {
        return m_nStatus;
    }
    if (n < freeIndex.size())
    {
        m_nStatus = 2400;
        return m_nStatus;
    }

    const size_t terms = m_vCoefficients.size();
    const uint32_t nf = static_cast<uint32_t>(freeIndex.size());
    DenseMatrix normal(nf, nf);
    DenseMatrix rhs(nf, 1);
    std::vector<double> powers(terms);
    for (size_t i = 0; i < n; ++i)
    {
        // The held coefficients act on the unscaled x; the free ones are
        // solved for in the scaled x for a better conditioned system.
        double r = m_vY[i];
        double xp = 1.0;
        for (size_t k = 0; k < terms; ++k)
        {
            if (m_vModes[k] == 0)
            {
                // Held terms move to the data side: with the constant held at 1, the free terms
                // are fitted to y - 1.
                r -= m_vCoefficients[k] * xp;
            }
            xp *= m_vX[i];
        }
        const double u = m_vX[i] * m_dXScale;
        double up = 1.0;
        for (size_t k = 0; k < terms; ++k)
        {
            powers[k] = up;
            up *= u;
        }
        const double w = m_vWeights[i];
        for (uint32_t a = 0; a < nf; ++a)
        {
            const double pa = powers[freeIndex[a]];
            rhs(a, 0) += w * pa * r;
            for (uint32_t b = 0; b < nf; ++b)
            {
                // Entry (a, b) sums w u^(j + k) for the free powers j and k, and the right side
                // sums w u^j r.
                normal(a, b) += w * pa * powers[freeIndex[b]];
            }
        }
    }
    // On success rhs holds the solution; on failure the coefficients have not been touched yet.
    if (SolveLinearSystem(normal, rhs) != 0)
    {
        m_nStatus = 2403;
        return m_nStatus;
    }
    for (uint32_t a = 0; a < nf; ++a)
    {
        // Since c u^k = c scale^k x^k, each solution is multiplied by scale^k: for max|x| = 10, a
        // quadratic coefficient of 50 in u becomes 0.5 in x.
        m_vCoefficients[freeIndex[a]] = rhs(a, 0) * std::pow(m_dXScale, static_cast<double>(freeIndex[a]));
    }
    m_vResiduals.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        double p = m_vCoefficients.back();
        // Horner's scheme from the highest power down; testing before the decrement ends the
        // unsigned loop at 0 and skips it for order 0.
        for (size_t k = terms - 1; k-- > 0;)
        {
            p = p * m_vX[i] + m_vCoefficients[k];
        }
        m_vResiduals[i] = m_vY[i] - p;
    }
    m_bFitted = true;
    m_nStatus = 1;
    return m_nStatus;
}

void CPolynomialFit::NormaliseWeights(std::vector<double>& weights)
{
    double sum = 0.0;
    for (double w : weights)
    {
        sum += w;
    }
    // A sum of zero leaves the weights as they are rather than dividing by it.
    if (sum > 0.0 && std::isfinite(sum))
    {
        for (double& w : weights)
        {
            w /= sum;
        }
    }
}

uint32_t CPolynomialFit::FitRobust()
{
    const size_t n = m_vX.size();
    if (n == 0 || m_vY.size() != n || m_vWeights.size() != n)
    {
        m_nStatus = 2400;
        return m_nStatus;
    }
    CCentralService service;
    const double cut = m_dRobustCutFactor;
    std::vector<double> squared(n);
    std::vector<double> newWeights(n);
    for (uint32_t pass = 0; pass < m_nRobustIterations; ++pass)
    {
        NormaliseWeights(m_vWeights);
        Fit();
        if (m_vResiduals.size() != n)
        {
            break;
        }
        for (size_t i = 0; i < n; ++i)
        {
            squared[i] = m_vResiduals[i] * m_vResiduals[i];
        }
        double q = 0.0;
        double deviation = 0.0;
        // The fraction 0.5 makes q the median of the squared residuals, which a few large outliers
        // hardly move.
        service.GetPercentileAndDeviation(squared, static_cast<uint32_t>(n), q, deviation, 0.5);
        double mean = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            // Squares below the cut are zeroed, so what remains marks the outliers, and a mean
            // near 0 means there are none left to weigh down.
            if (squared[i] < q * cut)
            {
                squared[i] = 0.0;
            }
            mean += squared[i];
        }
        mean /= static_cast<double>(n);
        if (mean <= 1e-16)
        {
            break;
        }
        for (size_t i = 0; i < n; ++i)
        {
            const double r2 = m_vResiduals[i] * m_vResiduals[i];
            // With q = 1 and a cut factor of 2, a squared residual of 1.5 was zeroed above and
            // gets the weight 1 - sqrt(0.75), about 0.13, while one of 5 gets 0. The added 1e-16
            // keeps the divisor above zero when the median is 0.
            newWeights[i] = squared[i] >= 1e-6 ? 0.0 : 1.0 - std::sqrt(r2 / (std::fabs(q * cut) + 1e-16));
        }
        double change = 0.0;
        size_t counted = 0;
        for (size_t i = 0; i < n; ++i)
        {
            if (m_vWeights[i] > 1e-6)
            {
                change += std::fabs(newWeights[i] / m_vWeights[i] - 1.0);
                ++counted;
            }
        }
        m_vWeights = newWeights;
        if (counted == 0 || change / static_cast<double>(counted) <= 1e-6)
        {
            break;
        }
    }
    // The loop can end just after storing new weights, so a last Fit is needed to bring the
    // coefficients and residuals in line with them.
    NormaliseWeights(m_vWeights);
    return Fit();
}

uint32_t CPolynomialFit::GetCoefficients(std::vector<double>& out) const
{
    out = m_vCoefficients;
    return m_nStatus;
}

uint32_t CPolynomialFit::FitCoefficients(std::vector<double>& out)
{
    const uint32_t status = Fit();
    if (status == 1)
    {
        out = m_vCoefficients;
    }
    return status;
}

void CPolynomialFit::Evaluate(const std::vector<double>& x, std::vector<double>& out) const
{
    out.assign(x.size(), 0.0);
    if (!m_bFitted || m_vCoefficients.empty())
    {
        return;
    }
    for (size_t i = 0; i < x.size(); ++i)
    {
        double p = m_vCoefficients.back();
        for (size_t k = m_vCoefficients.size() - 1; k-- > 0;)
        {
            p = p * x[i] + m_vCoefficients[k];
        }
        out[i] = p;
    }
}

namespace
{

// Writes u^j into values[j]; the scaled abscissa keeps the powers near 1.
void PowerBasis(double u, std::vector<double>& values)
{
    // The length of values sets the number of powers, starting with u^0 = 1.
    double p = 1.0;
    for (double& v : values)
    {
        v = p;
        p *= u;
    }
}

} // namespace

void FitPolynomial(const std::vector<double>& x, const std::vector<double>& y, uint32_t order,
                   std::vector<double>& coefficients, std::vector<double>& errors, uint32_t& status)
{
    const size_t terms = static_cast<size_t>(order) + 1;
    // Surplus values in the longer vector are ignored, and y is cut to the same length below to
    // match u.
    const size_t n = std::min(x.size(), y.size());
    coefficients.assign(terms, 0.0);
    errors.assign(terms, 0.0);
    if (n == 0)
    {
        status = 2400;
        return;
    }
    double largest = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        largest = std::fmax(largest, std::fabs(x[i]));
    }
    const double scale = (largest > 0.0 && std::isfinite(largest)) ? 1.0 / largest : 1.0;
    std::vector<double> u(n);
    for (size_t i = 0; i < n; ++i)
    {
        u[i] = x[i] * scale;
    }
    const std::vector<double> yUsed(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<double> sig(n, 1.0);
    double chisq = 0.0;
    std::vector<std::vector<double>> covariance;
    SvdFitWithCovariance(u, yUsed, sig, coefficients, chisq, PowerBasis, 1e-8, covariance);
    double factor = 1.0;
    for (size_t k = 0; k < terms; ++k)
    {
        coefficients[k] *= factor;
        // An error scales by the same power as its coefficient: for max|x| = 4 the factor runs 1,
        // 0.25, 0.0625.
        errors[k] = std::sqrt(covariance[k][k]) * factor;
        factor *= scale;
    }
    status = 1;
}

namespace
{

// The central service's polynomial fit is this one: filled in as the library
// loads.
[[maybe_unused]] const bool g_PolynomialFitInstalled = (SetPolynomialFitRoutine(&FitPolynomial), true);

} // namespace

} // namespace KORU::QOR

// Named to the linker by the library's target (koru_keep_load_time), so that
// every program that links the library keeps this object and the slot filled.
extern "C" const char koru_toolbox_numerics_load_time = 0;
