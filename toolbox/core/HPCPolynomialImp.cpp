/*
 * Evaluates a polynomial between two bounds and, beyond them, a curve that fades from the
 * polynomial's value at the bound towards the identity y = x. Init sets the coefficients, bounds
 * and width that every evaluation reads. Value and derivative share one routine, so the inverse
 * search gets a slope that matches the function it solves.
 */
#include "toolbox/core/HPCPolynomialImp.h"

#include "toolbox/core/InverseSearch.h"
#include "toolbox/core/PolynomialEvaluation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace KORU::QOR
{

namespace
{

constexpr double kIntervalTolerance = 1e-10;
constexpr double kUnboundedLimit = 8.98846567431158e307; // 2^1023

// The HPC-extended polynomial (kind 9).
class CHPCPolynomialFunctionImp : public IFunctionImp
{
public:
    std::unique_ptr<IFunctionImp> Clone() const override
    {
        return std::make_unique<CHPCPolynomialFunctionImp>(*this);
    }

    void InitWithExtra(const std::vector<double>& x, const std::vector<double>& y, const std::vector<int32_t>&,
                       uint32_t* status) override
    {
        Init(x, y, status);
    }

    void Init(const std::vector<double>& x, const std::vector<double>& y, uint32_t*) override
    {
        // An empty list becomes the single coefficient 0.0, so the polynomial is never without a
        // term.
        m_vCoeff = y.empty() ? std::vector<double>{0.0} : y;
        // A single x value is not enough for an interval and is ignored: the bounds then span
        // nearly all doubles and the fade-out plays no part for ordinary x.
        if (x.size() < 2)
        {
            m_dLower = -kUnboundedLimit;
            m_dUpper = kUnboundedLimit;
        }
        else
        {
            m_dLower = x[0];
            m_dUpper = x[1];
        }
        m_dWidth = x.size() >= 3 ? x[2] : 1.0;
    }

    double GetValue(double x, uint32_t) override { return HPCValue(x); }
    double GetDerivative(double x, uint32_t) override { return HPCDerivative(x); }
    uint32_t GetType() const override { return 1; }

    void GetValues(const std::vector<double>& x, std::vector<double>& y) override
    {
        const size_t n = std::min(x.size(), y.size());
        for (size_t i = 0; i < n; ++i)
        {
            y[i] = HPCValue(x[i]);
        }
    }

    void GetInverseValues(const std::vector<double>& targets, std::vector<double>& xs, double start, double lower,
                          double upper, std::vector<uint32_t>& statuses, std::vector<double>& residuals) override
    {
        // The incoming length of xs limits the number of solves; its old values are not read.
        const size_t n = std::min(targets.size(), xs.size());
        statuses.resize(n, 0);
        residuals.resize(n, 0.0);
        for (size_t i = 0; i < n; ++i)
        {
            // Starting at the previous solution helps when neighbouring targets lie close
            // together. A failed solve still returns an x, which becomes the next start.
            xs[i] = GetInverseValue(targets[i], i == 0 ? start : xs[i - 1], lower, upper, &statuses[i],
                                    &residuals[i]);
        }
    }

    // The polynomial has no points of its own.
    void GetXValues(std::vector<double>& out) const override { out.clear(); }

    // The element bases' inverse: tolerance max(1e-13 |y|, 1e-13).
    double GetInverseValue(double y, double x0, double lo, double hi, uint32_t* status,
                           double* residual) override
    {
        // The floor keeps the tolerance above zero for small targets: y = 250 gives 2.5e-11, y = 0
        // gives 1e-13.
        const double tol = std::max(1e-13 * std::fabs(y), 1e-13);
        // The true accepts a bisection that ended on neighbouring doubles. Near x = 1000 these lie
        // about 1.1e-13 apart, so a slope of 10 already moves the value by 1.1e-12 per step and a
        // tolerance of 1e-13 may be out of reach.
        return INVERSE::Solve([this](double x) { return HPCValue(x); }, [this](double x) { return HPCDerivative(x); },
                              y, x0, lo, hi, tol, true, status, residual);
    }

private:
    bool Inside(double x) const
    {
        return m_dLower - kIntervalTolerance <= x && x <= m_dUpper + kIntervalTolerance;
    }

    double Polynomial(double x) const { return HornerValue(m_vCoeff, x); }
    double PolynomialDerivative(double x) const { return HornerDerivative(m_vCoeff, x); }

    double HPCValue(double x) const { return Evaluate(x, false); }
    double HPCDerivative(double x) const { return Evaluate(x, true); }

    // The value or, with `derivative`, the derivative at x.
    double Evaluate(double x, bool derivative) const
    {
        if (Inside(x))
        {
            return derivative ? PolynomialDerivative(x) : Polynomial(x);
        }
        const double bound = x < m_dLower ? m_dLower : m_dUpper;
        const double delta = x - bound;
        // At the bound itself the fade is 1 and the result is P(B), so the value joins the
        // polynomial there. With P(x) = 1 + x, upper bound 10 and width 1, x = 11 has offset 1 and
        // fade 0.368, giving the value 11.368 and the derivative 1 - 2 * 0.368 = 0.264.
        const double offset = Polynomial(bound) - bound;
        const double fade = std::exp(-m_dWidth * delta * delta);
        return derivative ? 1.0 - offset * 2.0 * m_dWidth * delta * fade : x + offset * fade;
    }

    // Before Init these defaults describe the zero polynomial without practical bounds.
    std::vector<double> m_vCoeff{0.0};
    double m_dLower = -kUnboundedLimit;
    double m_dUpper = kUnboundedLimit;
    double m_dWidth = 1.0;
};

} // namespace

std::unique_ptr<IFunctionImp> CreateBuiltInHPCPolynomialImp()
{
    return std::make_unique<CHPCPolynomialFunctionImp>();
}

} // namespace KORU::QOR
