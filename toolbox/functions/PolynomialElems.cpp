#include "toolbox/functions/PolynomialElems.h"

#include "toolbox/core/InverseSearch.h"
#include "toolbox/core/PolynomialEvaluation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace KORU::QOR
{

namespace
{

constexpr double kIntervalTolerance = 1e-10;
constexpr double kUnbounded = 8.98846567431158e307; // 2^1023
constexpr int kContinuationDerivatives = 100;
constexpr double kContinuationTolerance = 1e-10;

std::vector<double> CoefficientsOrZero(const std::vector<double>& c)
{
    return c.empty() ? std::vector<double>{0.0} : c;
}

} // namespace

CSpec1dPolynomElem::CSpec1dPolynomElem(uint32_t elemIndex, const std::vector<double>& coefficients)
    : CFuncBaseElem(elemIndex), m_vCoeff(CoefficientsOrZero(coefficients)),
      m_nDegree(static_cast<int32_t>(m_vCoeff.size()) - 1)
{
}

void CSpec1dPolynomElem::AssignFrom(const CFuncBaseElem& other)
{
    if (&other == this)
    {
        return;
    }
    CFuncBaseElem::operator=(other);
    const auto* same = dynamic_cast<const CSpec1dPolynomElem*>(&other);
    if (same && other.GetType() == GetType())
    {
        m_vCoeff = same->m_vCoeff;
        m_nDegree = same->m_nDegree;
        m_vBounds = same->m_vBounds;
        m_dA = same->m_dA;
        m_dB = same->m_dB;
    }
}

std::vector<double> CSpec1dPolynomElem::GetParameterGradient(const CFunctionImp&, double, uint32_t)
{
    return std::vector<double>(m_vCoeff.size(), 0.0);
}

double CSpec1dPolynomElem::P(double x) const
{
    return HornerValue(m_vCoeff, x);
}

double CSpec1dPolynomElem::DP(double x) const
{
    return HornerDerivative(m_vCoeff, x);
}

CSpec1dIntPolynomElemXAll::CSpec1dIntPolynomElemXAll(uint32_t elemIndex, const std::vector<double>& coefficients)
    : CSpec1dPolynomElem(elemIndex, coefficients)
{
}

CSpec1dIntPolynomElemXAll& CSpec1dIntPolynomElemXAll::operator=(const CFuncBaseElem& other)
{
    AssignFrom(other);
    return *this;
}

std::unique_ptr<CFuncBaseElem> CSpec1dIntPolynomElemXAll::Clone() const
{
    return std::make_unique<CSpec1dIntPolynomElemXAll>(*this);
}

void CSpec1dIntPolynomElemXAll::GetValues(const CFunctionImp&, const std::vector<double>& x, std::vector<double>& y,
                                          uint32_t)
{
    y.resize(x.size());
    std::transform(x.begin(), x.end(), y.begin(), [this](double v) { return P(v); });
}

double CSpec1dIntPolynomElemXAll::GetValue(const CFunctionImp&, double x, uint32_t)
{
    return P(x);
}

double CSpec1dIntPolynomElemXAll::GetDerivative(const CFunctionImp&, double x, uint32_t)
{
    return DP(x);
}

bool CSpec1dBoundedPolynomElem::Inside(double x) const
{
    return m_vBounds[0] - kIntervalTolerance <= x && x <= m_vBounds[1] + kIntervalTolerance;
}

void CSpec1dBoundedPolynomElem::ValuesPerPoint(const CFunctionImp& owner, const std::vector<double>& x,
                                               std::vector<double>& y, uint32_t option)
{
    y.resize(x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        y[i] = GetValue(owner, x[i], option);
    }
}

void CSpec1dBoundedPolynomElem::OrderBounds()
{
    if (m_vBounds[0] > m_vBounds[1])
    {
        std::swap(m_vBounds[0], m_vBounds[1]);
    }
}

void CSpec1dBoundedPolynomElem::GetInverseValues(const CFunctionImp& owner, const std::vector<double>& targets,
                                                 std::vector<double>& xs, double start, double lower, double upper,
                                                 std::vector<uint32_t>& statuses, std::vector<double>& residuals,
                                                 uint32_t option)
{
    const size_t n = targets.size();
    xs.assign(n, 0.0);
    residuals.assign(n, 0.0);
    statuses.assign(n, 0);
    if (n == 0)
    {
        return;
    }
    auto f = [&](double x) { return GetValue(owner, x, option); };
    xs[0] = GetInverseValue(owner, targets[0], start, lower, upper, &statuses[0], &residuals[0], option);
    if (n == 1)
    {
        return;
    }
    const double fLower = f(lower);
    const double fUpper = f(upper);
    for (size_t i = 1; i < n; ++i)
    {
        const double y = targets[i];
        double x = xs[i - 1];
        double r = targets[i - 1] + residuals[i - 1] - y;
        const double tol = std::max(kContinuationTolerance, kContinuationTolerance * std::fabs(y));
        uint32_t status = 0;
        if ((fUpper - y) * (fLower - y) > 0.0)
        {
            r = f(x) - y;
        }
        else
        {
            for (int derivatives = 0; std::fabs(r) > tol && derivatives < kContinuationDerivatives;)
            {
                const double d = GetDerivative(owner, x, option);
                ++derivatives;
                if (std::fabs(d) <= INVERSE::kFlatDerivative || x < lower || x > upper)
                {
                    break;
                }
                x -= r / d;
                r = f(x) - y;
            }
            if (std::fabs(r) <= tol)
            {
                status = 1;
            }
            else
            {
                const INVERSE::SBisection b =
                    INVERSE::Bisect([&](double v) { return f(v) - y; }, lower, upper, fLower - y, tol);
                x = b.x;
                r = b.residual;
                const bool ok = std::fabs(r) < tol ||
                                (b.collapsed && INVERSE::AtDoubleSpacing(r, x, GetDerivative(owner, x, option)));
                status = ok ? 1u : 0u;
            }
        }
        xs[i] = x;
        statuses[i] = status;
        residuals[i] = r;
    }
}

CSpec1dIntPolynomElemXCopyExt::CSpec1dIntPolynomElemXCopyExt(uint32_t elemIndex, const std::vector<double>& x,
                                                             const std::vector<double>& coefficients)
    : CSpec1dBoundedPolynomElem(elemIndex, coefficients)
{
    m_vBounds = x.size() < 2 ? std::vector<double>{-kUnbounded, kUnbounded} : x;
}

CSpec1dIntPolynomElemXCopyExt& CSpec1dIntPolynomElemXCopyExt::operator=(const CFuncBaseElem& other)
{
    AssignFrom(other);
    return *this;
}

std::unique_ptr<CFuncBaseElem> CSpec1dIntPolynomElemXCopyExt::Clone() const
{
    return std::make_unique<CSpec1dIntPolynomElemXCopyExt>(*this);
}

void CSpec1dIntPolynomElemXCopyExt::GetValues(const CFunctionImp& owner, const std::vector<double>& x,
                                              std::vector<double>& y, uint32_t option)
{
    ValuesPerPoint(owner, x, y, option);
}

double CSpec1dIntPolynomElemXCopyExt::GetValue(const CFunctionImp&, double x, uint32_t)
{
    return Inside(x) ? P(x) : x;
}

double CSpec1dIntPolynomElemXCopyExt::GetDerivative(const CFunctionImp&, double x, uint32_t)
{
    return Inside(x) ? DP(x) : 1.0;
}

CSpec1dRealPolynomElemXDerivExt::CSpec1dRealPolynomElemXDerivExt(uint32_t elemIndex, const std::vector<double>& x,
                                                                 const std::vector<double>& coefficients, double a,
                                                                 double b)
    : CSpec1dBoundedPolynomElem(elemIndex, coefficients)
{
    m_dA = a;
    m_dB = b;
    if (x.size() == 2)
    {
        m_vBounds = {std::max(x[0], 0.0), std::max(x[1], 0.0)};
    }
    else
    {
        m_vBounds = {1e-10, 1.0};
    }
    OrderBounds();
}

CSpec1dRealPolynomElemXDerivExt& CSpec1dRealPolynomElemXDerivExt::operator=(const CFuncBaseElem& other)
{
    AssignFrom(other);
    return *this;
}

std::unique_ptr<CFuncBaseElem> CSpec1dRealPolynomElemXDerivExt::Clone() const
{
    return std::make_unique<CSpec1dRealPolynomElemXDerivExt>(*this);
}

double CSpec1dRealPolynomElemXDerivExt::InsideValue(double x) const
{
    double t = 0.0;
    double s = 1.0;
    if (x > 0.0)
    {
        t = std::pow(x, m_dB);
        s = std::pow(t, m_dA);
    }
    double q = m_vCoeff.back();
    for (size_t k = m_vCoeff.size() - 1; k-- > 0;)
    {
        q = q * t + m_vCoeff[k];
    }
    return s * q;
}

double CSpec1dRealPolynomElemXDerivExt::InsideDerivative(double x) const
{
    const size_t d = m_vCoeff.size() - 1;
    if (d == 0)
    {
        return 0.0;
    }
    double t = 0.0;
    double sd = 1.0;
    if (x > 0.0)
    {
        t = std::pow(x, m_dB);
        sd = std::pow(x, m_dA + m_dB - 1.0);
    }
    double e = static_cast<double>(d) * m_dB;
    double r = e * m_vCoeff[d];
    for (size_t k = d - 1; k >= 1; --k)
    {
        e -= m_dB;
        r = r * t + e * m_vCoeff[k];
    }
    return r * sd;
}

// Outside, the tangent at the nearer bound: the bound's value and slope come
// from the inside formulas, so no evaluation outside can call itself.
double CSpec1dRealPolynomElemXDerivExt::GetValue(const CFunctionImp&, double x, uint32_t)
{
    if (Inside(x))
    {
        return InsideValue(x);
    }
    const double lower = Lower();
    const double upper = Upper();
    if (x <= lower)
    {
        return InsideValue(lower) - (lower - x) * InsideDerivative(lower);
    }
    return InsideValue(upper) + (x - upper) * InsideDerivative(upper);
}

double CSpec1dRealPolynomElemXDerivExt::GetDerivative(const CFunctionImp&, double x, uint32_t)
{
    if (Inside(x))
    {
        return InsideDerivative(x);
    }
    return InsideDerivative(x <= Lower() ? Lower() : Upper());
}

void CSpec1dRealPolynomElemXDerivExt::GetValues(const CFunctionImp& owner, const std::vector<double>& x,
                                                std::vector<double>& y, uint32_t option)
{
    ValuesPerPoint(owner, x, y, option);
}

CSpec1dIntPolynomElemHPCExt::CSpec1dIntPolynomElemHPCExt(uint32_t elemIndex, const std::vector<double>& x,
                                                         const std::vector<double>& coefficients)
    : CSpec1dBoundedPolynomElem(elemIndex, coefficients)
{
    m_vBounds = x.size() < 2 ? std::vector<double>{-kUnbounded, kUnbounded} : x;
    if (m_vBounds.size() < 3)
    {
        m_vBounds.push_back(1.0);
    }
    OrderBounds();
}

CSpec1dIntPolynomElemHPCExt& CSpec1dIntPolynomElemHPCExt::operator=(const CFuncBaseElem& other)
{
    AssignFrom(other);
    return *this;
}

std::unique_ptr<CFuncBaseElem> CSpec1dIntPolynomElemHPCExt::Clone() const
{
    return std::make_unique<CSpec1dIntPolynomElemHPCExt>(*this);
}

double CSpec1dIntPolynomElemHPCExt::Faded(double x, double bound, double offset) const
{
    const double delta = x - bound;
    return x + offset * std::exp(-Width() * delta * delta);
}

double CSpec1dIntPolynomElemHPCExt::GetHPCValue(double x) const
{
    if (Inside(x))
    {
        return P(x);
    }
    const double bound = x < Lower() ? Lower() : Upper();
    return Faded(x, bound, P(bound) - bound);
}

double CSpec1dIntPolynomElemHPCExt::GetHPCDerivative(double x) const
{
    if (Inside(x))
    {
        return DP(x);
    }
    const double bound = x < Lower() ? Lower() : Upper();
    const double delta = x - bound;
    const double offset = P(bound) - bound;
    return 1.0 - offset * 2.0 * Width() * delta * std::exp(-Width() * delta * delta);
}

double CSpec1dIntPolynomElemHPCExt::GetValue(const CFunctionImp&, double x, uint32_t)
{
    return GetHPCValue(x);
}

double CSpec1dIntPolynomElemHPCExt::GetDerivative(const CFunctionImp&, double x, uint32_t)
{
    return GetHPCDerivative(x);
}

void CSpec1dIntPolynomElemHPCExt::GetValues(const CFunctionImp&, const std::vector<double>& x, std::vector<double>& y,
                                            uint32_t)
{
    const double lower = Lower();
    const double upper = Upper();
    const double offsetLower = P(lower) - lower;
    const double offsetUpper = P(upper) - upper;
    y.resize(x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double v = x[i];
        if (Inside(v))
        {
            y[i] = P(v);
        }
        else
        {
            y[i] = v < lower ? Faded(v, lower, offsetLower) : Faded(v, upper, offsetUpper);
        }
    }
}

} // namespace KORU::QOR
