/*
 * Evaluates logarithms, gamma, beta and binomial functions by picking, for each range of the
 * argument, a form that avoids cancellation or overflow. LogGamma uses Gamma up to 10 in magnitude
 * and Stirling's formula with LogGammaCorrection beyond; the beta and binomial functions are built
 * on these. Conditions are reported through the caller's status while a value is still returned.
 * Apart from BinomialDeviance, a status is written only when there is something to report, so the
 * caller sets it beforehand. LogBeta also keeps recent results in the object.
 */
#include "toolbox/numerics/MathPolicy.h"
#include "toolbox/numerics/SpecialFunctionTables.h"
#include "toolbox/numerics/SpecialFunctions.h"

#include <boost/math/special_functions/gamma.hpp>
#include <boost/math/special_functions/sin_pi.hpp>

#include <cfloat>
#include <cmath>

namespace KORU::QOR
{

using namespace SpecialFunctionTables;

double CSpecialFunctions::Log1p(uint32_t* status, double x) const
{
    if (x == 0.0)
    {
        return 0.0;
    }
    if (x == -1.0)
    {
        return m_dMachineNegInf;
    }
    // The negated comparison also catches NaN, which fails every ordered test.
    if (!(x > -1.0))
    {
        return RefuseDomain(status);
    }
    if (std::fabs(x) > 0.375)
    {
        if (x < -1.0 + m_dHalfPrecision)
        {
            *status = 4104;
        }
        return std::log(1.0 + x);
    }
    if (std::fabs(x) < 1.1102230246251565e-16)
    {
        return x;
    }
    // Two terms of the series suffice: the next is x^2 / 3 relative to x, about 3e-17 at x = 1e-8,
    // below half a unit in the last place.
    if ((x > 0.0 && x < 1e-8) || (x > -1e-9 && x < 0.0))
    {
        return x * (1.0 - x / 2.0);
    }
    // The C library's log1p is correctly rounded to within an ulp here, at
    // a fraction of the cost of the 22-term series of (1 - ln(1 + x) / x) / x
    // (kLnrel, kept for reference and its table tests).
    return std::log1p(x);
}

double CSpecialFunctions::Expm1(uint32_t* status, double x) const
{
    const double a = std::fabs(x);
    if (a < 2.220446049250313e-16)
    {
        return x;
    }
    if (a > 0.697)
    {
        return std::exp(x) - 1.0;
    }
    // The first estimate y loses digits to cancellation; one Newton step on ln(1 + y) = x restores
    // them. With |x| at most 0.697, y stays above about -0.51, well clear of the singularity of
    // Log1p at -1.
    const double y = a > 1e-8 ? std::exp(x) - 1.0 : (x / 2.0 + 1.0) * x;
    return y - (1.0 + y) * (Log1p(status, y) - x);
}

double CSpecialFunctions::LogGammaCorrection(uint32_t* status, double x) const
{
    if (!(x >= 10.0))
    {
        return RefuseDomain(status);
    }
    if (x >= m_dCorrectionMax)
    {
        *status = 4105;
        return m_dUnderflowResult;
    }
    if (x >= m_dCorrectionBig)
    {
        return 1.0 / (12.0 * x);
    }
    // Maps x from 10 upwards into (-1, 1], the interval of the Chebyshev series: x = 20 gives t =
    // 0.5 and the argument -0.5.
    const double t = 10.0 / x;
    return ChebyshevEval(status, 2.0 * t * t - 1.0, kAlgmcs, m_nCorrectionTerms) / x;
}

double CSpecialFunctions::Gamma(uint32_t* status, double x) const
{
    if (IsNaN(x))
    {
        return x;
    }
    const double y = std::fabs(x);
    // For negative x this is the nearest integer, e.g. -3 for -2.999; the tests for closeness to a
    // pole below use it.
    const double m = Trunc(x - 0.5);
    if (y <= 10.0)
    {
        double n = Trunc(x);
        if (x < 0.0)
        {
            n -= 1.0;
        }
        // The series gives gamma at 1 + f, and the recurrence carries it to x. For x = 3.5, f =
        // 0.5 and n ends as 2, so gamma(1.5) is multiplied by 1.5 and 2.5. For x = -1.5, f = 0.5
        // and n ends as -3, so it is divided by -1.5, -0.5 and 0.5.
        const double f = x - n;
        n -= 1.0;
        double value = ChebyshevEval(status, 2.0 * f - 1.0, kGamcs, m_nGammaTerms) + 0.9375;
        if (n == 0.0)
        {
            return value;
        }
        if (n > 0.0)
        {
            const int count = static_cast<int>(n);
            for (int i = 1; i <= count; ++i)
            {
                value *= f + i;
            }
            return value;
        }
        // Must come before the division loop, where x + i would reach zero at a pole.
        if (x == 0.0 || (x < 0.0 && x == Trunc(x)))
        {
            *status = 4102;
            return m_dMachineNaN;
        }
        if (x < -0.5 && std::fabs((x - m) / x) < m_dHalfPrecision)
        {
            *status = 4104;
        }
        // The guard is on |x|: 1 / x itself overflows below this.
        if (y < 2.2474362225598545e-308)
        {
            *status = 4102;
            return x > 0.0 ? m_dMachinePosInf : m_dMachineNegInf;
        }
        const int count = static_cast<int>(-n);
        for (int i = 0; i < count; ++i)
        {
            value /= x + i;
        }
        return value;
    }
    if (x > 171.61447887182297)
    {
        *status = 4102;
        return m_dMachinePosInf;
    }
    if (x < -170.5674972726612)
    {
        *status = 4105;
        return m_dUnderflowResult;
    }
    // Beyond 10 Stirling's form exp((y - 0.5) ln y - y + ...) loses up to
    // 1e-13 through its large exponent, and sin(pi y) through pi y: both
    // come from Boost.Math, which keeps them to a few units in the last
    // place, inside the thresholds and statuses above.
    const double value = boost::math::tgamma(y, MathPolicy());
    if (x > 0.0)
    {
        return value;
    }
    if (std::fabs((x - m) / x) < m_dHalfPrecision)
    {
        *status = 4104;
    }
    const double s = boost::math::sin_pi(y, MathPolicy());
    if (s == 0.0)
    {
        *status = 4102;
        return m_dMachinePosInf;
    }
    // Reflection formula for x = -y. The lower cutoff above keeps y small enough for gamma(y) to
    // stay finite.
    return -m_dPi / (y * s * value);
}

// Logarithm of |gamma(x)|; the sign of gamma is not reported.
double CSpecialFunctions::LogGamma(uint32_t* status, double x) const
{
    if (IsNaN(x))
    {
        return RefuseDomain(status);
    }
    if (x <= 0.0 && x == Trunc(x))
    {
        *status = 4102;
        return m_dMachinePosInf;
    }
    const double y = std::fabs(x);
    if (y <= 10.0)
    {
        return std::log(std::fabs(Gamma(status, x)));
    }
    if (y > 2.5327372760800758e+305)
    {
        *status = 4102;
        return m_dMachinePosInf;
    }
    if (x > 0.0)
    {
        return m_dLnSqrt2Pi + (x - 0.5) * std::log(x) - x + LogGammaCorrection(status, x);
    }
    const double s = std::fabs(boost::math::sin_pi(y, MathPolicy()));
    if (s == 0.0)
    {
        return RefuseDomain(status);
    }
    // The reflection formula in logarithms, with Stirling's form of ln gamma(y) substituted; no
    // gamma value is formed, so large y cannot overflow it.
    const double ans = m_dLnSqrtHalfPi + (x - 0.5) * std::log(y) - x - std::log(s) - LogGammaCorrection(status, y);
    const double m = Trunc(x - 0.5);
    if (std::fabs((x - m) * ans / x) < m_dHalfPrecision)
    {
        *status = 4104;
    }
    return ans;
}

// ln n! minus Stirling's approximation (n + 0.5) ln n - n + ln sqrt(2 pi).
double CSpecialFunctions::StirlingError(uint32_t* status, double n) const
{
    if (!(n >= 0.0))
    {
        return RefuseDomain(status);
    }
    constexpr double S0 = 1.0 / 12.0;
    constexpr double S1 = 1.0 / 360.0;
    constexpr double S2 = 1.0 / 1260.0;
    constexpr double S3 = 1.0 / 1680.0;
    constexpr double S4 = 1.0 / 1188.0;
    if (n <= 15.0)
    {
        // The table is indexed by 2n, so n = 2.5 reads entry 5 and n = 15 entry 30. It also
        // answers n = 0, which keeps log(0) out of the formula below.
        const double twice = n + n;
        if (twice == std::floor(twice))
        {
            return kStirlingHalves[static_cast<int>(twice)];
        }
        return LogGamma(status, n + 1.0) - (n + 0.5) * std::log(n) + n - m_dLnSqrt2Pi;
    }
    const double nn = n * n;
    // The series in 1 / n^2 needs fewer terms as n grows; all five serve 15 < n <= 35.
    if (n > 500.0)
    {
        return (S0 - S1 / nn) / n;
    }
    if (n > 80.0)
    {
        return (S0 - (S1 - S2 / nn) / nn) / n;
    }
    if (n > 35.0)
    {
        return (S0 - (S1 - (S2 - S3 / nn) / nn) / nn) / n;
    }
    return (S0 - (S1 - (S2 - (S3 - S4 / nn) / nn) / nn) / nn) / n;
}

double CSpecialFunctions::BinomialDeviance(uint32_t* status, double x, double np) const
{
    *status = 1;
    // Near x = np the closed form subtracts nearly equal numbers, so ln(x / np) is expanded in v
    // instead. For x = 11, np = 10, v = 1/21: the sum starts at 0.047619, and the first term
    // raises it to 0.048411. As |v| < 0.1, ej shrinks at least a hundredfold per round and the
    // loop ends once the sum stops changing.
    if (std::fabs(x - np) < 0.1 * (x + np))
    {
        const double v = (x - np) / (x + np);
        double s = (x - np) * v;
        double ej = 2.0 * x * v;
        const double v2 = v * v;
        for (int j = 1; j < 1000; ++j)
        {
            ej *= v2;
            const double s1 = s + ej / (2 * j + 1);
            if (s1 == s)
            {
                return s1;
            }
            s = s1;
        }
        return s;
    }
    // x ln(x / np) tends to 0 as x does: the deviance of x = 0 is np.
    if (x == 0.0)
    {
        return np;
    }
    return x * std::log(x / np) + np - x;
}

// Looks in four stored results first, matching a and b exactly and in order. A hit leaves the
// status alone. Although const, a miss may change the object's stored entries.
double CSpecialFunctions::LogBeta(uint32_t* status, double a, double b) const
{
    for (const CLogBetaEntry& e : m_aLogBeta)
    {
        if (e.a == a && e.b == b)
        {
            return e.value;
        }
    }
    // A status of its own, starting at 1, separates what this evaluation reports from whatever the
    // caller's status already held.
    uint32_t own = 1;
    const double value = LogBetaUncached(&own, a, b);
    if (own != 1)
    {
        // A value with a status is not kept, so the status comes every time.
        *status = own;
        return value;
    }
    // Slots are overwritten in turn, regardless of which was used last.
    m_aLogBeta[m_nLogBetaNext] = CLogBetaEntry{a, b, value};
    m_nLogBetaNext = (m_nLogBetaNext + 1) % 4;
    return value;
}

double CSpecialFunctions::LogBetaUncached(uint32_t* status, double a, double b) const
{
    const double p = Min2(a, b);
    const double q = Max2(a, b);
    if (IsNaN(a) || IsNaN(b) || p < 0.0)
    {
        return RefuseDomain(status);
    }
    if (p == 0.0)
    {
        return m_dMachinePosInf;
    }
    if (!IsFinite(q))
    {
        return m_dMachineNegInf;
    }
    // Subtracting whole log gammas would cancel large numbers; here the large Stirling parts are
    // combined algebraically and only the small corrections are subtracted.
    if (p >= 10.0)
    {
        const double corr =
            LogGammaCorrection(status, p) + LogGammaCorrection(status, q) - LogGammaCorrection(status, p + q);
        return -0.5 * std::log(q) + m_dLnSqrt2Pi + corr + (p - 0.5) * std::log(p / (p + q)) +
               q * Log1p(status, -p / (p + q));
    }
    if (q >= 10.0)
    {
        const double corr = LogGammaCorrection(status, q) - LogGammaCorrection(status, p + q);
        return LogGamma(status, p) + corr + p - p * std::log(p + q) + (q - 0.5) * Log1p(status, -p / (p + q));
    }
    // Both arguments are below 10, so p + q stays below 20, far from the upper cutoff of Gamma.
    return std::log(Gamma(status, p) * (Gamma(status, q) / Gamma(status, p + q)));
}

double CSpecialFunctions::LogChoose(uint32_t* status, double n, double k) const
{
    return LogGamma(status, n + 1.0) - LogGamma(status, k + 1.0) - LogGamma(status, n - k + 1.0);
}

double CSpecialFunctions::Choose(uint32_t* status, double n, double k) const
{
    // Both arguments are rounded to the nearest integer first: 4.6 counts as 5.
    n = std::floor(n + 0.5);
    k = std::floor(k + 0.5);
    if (!(k >= 0.0 && n >= k))
    {
        return RefuseDomain(status);
    }
    const double value = std::exp(LogChoose(status, n, k));
    if (!(value < DBL_MAX))
    {
        // Beyond the double range: the overflow status, as Gamma gives it,
        // not returned as infinity.
        *status = 4102;
        return m_dMachinePosInf;
    }
    // The exponential of a sum of logarithms is only close to an integer: for n = 5, k = 2 it
    // lands near 10, and rounding makes it exact.
    return value < 9.2233720368547758e18 ? std::floor(value + 0.5) : value;
}

} // namespace KORU::QOR
