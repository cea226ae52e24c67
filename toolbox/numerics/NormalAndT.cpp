// Normal and Student t distributions.
//
// Cody's ANORM and Wichura's AS 241 are minimax rational fits whose
// coefficients no formula regenerates. Their rational steps are computed
// here through the C library's erf and erfc on the natural scale and
// Boost.Math (erfc on the log scale, the inverses) inside the algorithms'
// own switch points, tail handling, log scale, flush rules and statuses;
// results may differ from the published tables in the last bits. On the
// log scale beyond sqrt(32) the scaled tail Phi(-y) e^(y^2/2)
// comes from the continued fraction of the Mills ratio, and log-scale
// quantiles beyond the double range are refined by Newton steps on the
// log-scale NormalCdf.
#include "toolbox/numerics/MathPolicy.h"
#include "toolbox/numerics/SpecialFunctions.h"

#include <boost/math/special_functions/erf.hpp>

#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace KORU::QOR
{

namespace
{

// Mills ratio R(y) = Phi(-y) / phi(y) by its continued fraction
// 1 / (y + 1 / (y + 2 / (y + 3 / ...))), evaluated backwards. The fraction
// converges faster the larger y: above sqrt(32), 12 + 80 / y terms stay
// within 3e-19 relative of the limit (22 are needed at sqrt(32), 8 at 20).
// The tail f = y + k / f is carried as the ratio num / den, so the chain
// needs one division instead of one per term; all terms are positive, and
// num stays below y^26 < 1e20 over the range where it is used.
double MillsRatio(double y)
{
    if (y >= 1e10)
    {
        // 1 / y (1 - 1 / y^2 + ...): the correction is below 1e-20.
        return 1.0 / y;
    }
    const int terms = y < 80.0 ? 12 + static_cast<int>(80.0 / y) : 13;
    double num = y;
    double den = 1.0;
    for (int k = terms; k >= 1; --k)
    {
        const double next = y * num + k * den;
        den = num;
        num = next;
    }
    return den / num;
}

// 1/sqrt(2) as the double nearest to it and the remainder.
constexpr double kInvSqrt2Hi = 0.7071067811865476;
constexpr double kInvSqrt2Lo = -4.833646656726457e-17;

// Phi(-y) for y >= 0 on the natural scale, from one erfc of the C library
// (within 4e-16 relative of the exact erfc of its argument, and faster
// than Boost's). erfc is taken at z = fl(y / sqrt(2)); that rounding alone
// would cost about y^2 ulps, since erfc falls as e^(-z^2). The residual
// d = y / sqrt(2) - z, exact to the last bits through a fused multiply-add,
// corrects the result to first order, erfc(z + d) = erfc(z) (1 - 2 z d):
// the derivative ratio 2 z stands for 2 e^(-z^2) / (sqrt(pi) erfc(z)),
// which it approaches where d matters; elsewhere the difference stays below
// 1e-17 relative. Beyond 38.5 the probability is below the smallest
// subnormal and the result is 0.
double NormalUpperTail(double y)
{
    if (!(y <= 38.5))
    {
        return 0.0;
    }
    const double z = y * kInvSqrt2Hi;
    const double d = std::fma(y, kInvSqrt2Hi, -z) + y * kInvSqrt2Lo;
    return 0.5 * std::erfc(z) * (1.0 - 2.0 * z * d);
}

// Phi(z) - 1/2 for |z| <= 0.6745 from the C library's erf.
double NormalCentre(double z)
{
    return 0.5 * std::erf(z * kInvSqrt2Hi);
}

// One correction step of the t quantile q (degrees of freedom n) from the
// ratio of its cdf error to its density; a step that leaves the positive
// finite numbers halves q instead. True once the step moved q by at most
// 1e-5 of its new value: the step is of third order, so the error left is
// of the order of that change's cube.
bool TQuantileStep(double& q, double ratio, double n)
{
    double next = q + ratio * (1.0 + ratio * q * (n + 1.0) / (2.0 * (q * q + n)));
    if (!(next > 0.0) || !std::isfinite(next))
    {
        next = q / 2.0;
    }
    const double change = std::fabs(next - q);
    q = next;
    return change <= 1e-5 * q;
}

// 2 / (2k + 3), the k-th ratio of (3/2)_k to (3/2)_(k+1), correctly rounded
// at compile time; the centre series of the t cdf needs 21 terms at most.
constexpr int kCentreTerms = 32;
constexpr std::array<double, kCentreTerms> kTwoOverOdd = [] {
    std::array<double, kCentreTerms> table{};
    for (size_t k = 0; k < table.size(); ++k)
    {
        table[k] = 2.0 / static_cast<double>(2 * k + 3);
    }
    return table;
}();

// True where P(0 < T < t) comes from the centre series: t^2 <= min(1, n / 9)
// keeps x = t^2 / (n + t^2) <= 1/10 and the series short.
bool InTCentre(double t, double n)
{
    const double t2 = t * t;
    return t2 <= 1.0 && 9.0 * t2 <= n;
}

} // namespace

double CSpecialFunctions::NormalDensity(uint32_t* status, double x, double mu, double sigma, int giveLog)
{
    if (AnyNaN(status, {x, mu, sigma}) || !(sigma > 0.0))
    {
        return RefuseDomain(status);
    }
    const double z = (x - mu) / sigma;
    if (giveLog)
    {
        return -(std::log(sigma) + z * z / 2.0 + m_dLnSqrt2Pi);
    }
    return m_dOneOverSqrt2Pi * std::exp(-z * z / 2.0) / sigma;
}

void CSpecialFunctions::NormalTailTerms(uint32_t* status, double X, int logP, double x, double temp, bool lower,
                                        bool upper, double& xsq, double& del, double& cum, double& ccum)
{
    xsq = Trunc(X * 16.0) / 16.0;
    del = (X - xsq) * (X + xsq);
    if (logP)
    {
        cum = -xsq * xsq * 0.5 - del * 0.5 + std::log(temp);
        if ((lower && x > 0.0) || (upper && x <= 0.0))
        {
            ccum = Log1p(status, -std::exp(-xsq * xsq * 0.5) * std::exp(-del * 0.5) * temp);
        }
    }
    else
    {
        cum = std::exp(-xsq * xsq * 0.5) * std::exp(-del * 0.5) * temp;
        ccum = 1.0 - cum;
    }
}

void CSpecialFunctions::NormalCdfBoth(uint32_t* status, double x, double& cum, double& ccum, int iTail, int logP)
{
    // The result depends on the arguments alone, not on an earlier code.
    *status = 1;
    const bool lower = iTail != 1;
    const bool upper = iTail != 0;
    const double y = std::fabs(x);
    double xsq = 0.0;
    double del = 0.0;
    if (y <= 0.67448975)
    {
        const double temp = NormalCentre(x);
        if (lower)
        {
            cum = 0.5 + temp;
        }
        if (upper)
        {
            ccum = 0.5 - temp;
        }
        if (logP)
        {
            if (lower)
            {
                cum = std::log(cum);
            }
            if (upper)
            {
                ccum = std::log(ccum);
            }
        }
    }
    else
    {
        if (!logP)
        {
            // On the natural scale the tail term is Phi(-y) itself, taken
            // straight from erfc with the residual of its argument rather
            // than rebuilt from the scaled tail; it is 0 in the far tail.
            cum = NormalUpperTail(y);
            ccum = 1.0 - cum;
        }
        else if (y <= m_dSqrt32)
        {
            // Phi(-y) e^(y^2 / 2), the quantity of Cody's c/d rational step.
            const double temp = 0.5 * boost::math::erfc(y / m_dSqrt2, MathPolicy()) * std::exp(y * y * 0.5);
            NormalTailTerms(status, y, logP, x, temp, lower, upper, xsq, del, cum, ccum);
        }
        else
        {
            // Beyond sqrt(32) the log-scale tail is split as
            // e^(-xsq^2 / 2) e^(-del / 2) times the Mills ratio: erfc of the
            // rounded argument y / sqrt(2) would lose about y^2 ulps, and
            // its logarithm holds far beyond the double range of Phi(-y).
            const double temp = MillsRatio(y) * m_dOneOverSqrt2Pi;
            NormalTailTerms(status, x, logP, x, temp, lower, upper, xsq, del, cum, ccum);
        }
        if (*status != 1)
        {
            return;
        }
        SwapTails(lower ? 1 : 0, x, cum, ccum);
    }
    if (logP)
    {
        if (cum > -DBL_MIN)
        {
            cum = -0.0;
        }
        if (ccum > -DBL_MIN)
        {
            ccum = -0.0;
        }
    }
    else
    {
        if (cum < DBL_MIN)
        {
            cum = 0.0;
        }
        if (ccum < DBL_MIN)
        {
            ccum = 0.0;
        }
    }
}

double CSpecialFunctions::NormalCdf(uint32_t* status, double x, double mu, double sigma, int lowerTail, int logP)
{
    if (AnyNaN(status, {x, mu, sigma}) || sigma < 0.0)
    {
        return RefuseDomain(status);
    }
    const double z = (x - mu) / sigma;
    if (!logP && IsFinite(z))
    {
        // The natural scale needs one erf or erfc of the asked tail only:
        // the same values NormalCdfBoth gives, without forming the other
        // tail.
        const double y = std::fabs(z);
        double v = 0.0;
        if (y <= 0.67448975)
        {
            const double temp = NormalCentre(z);
            v = lowerTail ? 0.5 + temp : 0.5 - temp;
        }
        else
        {
            const double tail = NormalUpperTail(y);
            v = (z > 0.0) == (lowerTail != 0) ? 1.0 - tail : tail;
        }
        return v < DBL_MIN ? 0.0 : v;
    }
    if (IsFinite(z))
    {
        double cum = 0.0;
        double ccum = 0.0;
        uint32_t own = 1;
        NormalCdfBoth(&own, z, cum, ccum, lowerTail ? 0 : 1, logP);
        if (own != 1)
        {
            *status = own;
        }
        return lowerTail ? cum : ccum;
    }
    if (IsNaN(z))
    {
        return m_dMachineNaN;
    }
    return z >= 0.0 ? TailOne(lowerTail, logP) : TailZero(lowerTail, logP);
}

double CSpecialFunctions::NormalQuantile(uint32_t* status, double p, double mu, double sigma, int lowerTail,
                                         int logP)
{
    if (AnyNaN(status, {p, mu, sigma}))
    {
        return m_dMachineNaN;
    }
    if (p == TailZero(lowerTail, logP))
    {
        return m_dMachineNegInf;
    }
    if (p == TailOne(lowerTail, logP))
    {
        return m_dMachinePosInf;
    }
    if (IsInvalidProb(logP, p) || sigma < 0.0)
    {
        return RefuseDomain(status);
    }
    if (sigma == 0.0)
    {
        return mu;
    }
    const double p_ = LowerTailProb(lowerTail, logP, p);
    const double q = p_ - 0.5;
    double val = 0.0;
    if (std::fabs(q) <= 0.425)
    {
        val = m_dSqrt2 * boost::math::erf_inv(2.0 * q, MathPolicy());
    }
    else
    {
        // The smaller tail: its probability r, or its logarithm L when the
        // caller gave exactly that tail on the log scale.
        const bool givenLog = logP && ((lowerTail && q <= 0.0) || (!lowerTail && q > 0.0));
        const double L = givenLog ? p : std::log(q > 0.0 ? UpperTailProb(lowerTail, logP, p) : p_);
        if (L > -700.0)
        {
            const double r = std::exp(L);
            val = m_dSqrt2 * boost::math::erfc_inv(2.0 * r, MathPolicy());
        }
        else
        {
            // Beyond the double range of r: z with log Phi(-z) = L, by
            // Newton steps on the log-scale distribution function from the
            // asymptotic start z^2 = -2 L - ln(-2 L) - ln(2 pi).
            const double t = -2.0 * L;
            double z = std::sqrt(t - std::log(t) - std::log(m_dTwoPi));
            for (int step = 0; step < 20; ++step)
            {
                uint32_t own = 1;
                const double g = NormalCdf(&own, -z, 0.0, 1.0, 1, 1) - L;
                const double dz = g * MillsRatio(z);
                z += dz;
                if (std::fabs(dz) <= 1e-15 * z)
                {
                    break;
                }
            }
            val = z;
        }
        if (q < 0.0)
        {
            val = -val;
        }
    }
    return mu + sigma * val;
}

// The part of the t density's logarithm that depends on n alone.
double CSpecialFunctions::TDensityPart(uint32_t* status, double n) const
{
    return StirlingError(status, (n + 1.0) / 2.0) - BinomialDeviance(status, n / 2.0, (n + 1.0) / 2.0) -
           StirlingError(status, n / 2.0);
}

double CSpecialFunctions::TDensity(uint32_t* status, double x, double n, int giveLog)
{
    if (AnyNaN(status, {x, n}) || !(n > 0.0))
    {
        return RefuseDomain(status);
    }
    if (!IsFinite(x))
    {
        return ProbZero(giveLog);
    }
    if (!IsFinite(n))
    {
        return NormalDensity(status, x, 0.0, 1.0, giveLog);
    }
    const double t = TDensityPart(status, n);
    if (giveLog)
    {
        if (!(x * x > 0.2 * n))
        {
            // The deviance of the centre sets the status word, as below.
            *status = 1;
        }
        return TLogDensity(x, n, t);
    }
    const double x2n = x * x / n;
    double u = 0.0;
    if (x * x > 0.2 * n)
    {
        u = std::log(1.0 + x2n) * n / 2.0;
    }
    else
    {
        u = x * x / 2.0 - BinomialDeviance(status, n / 2.0, (n + x * x) / 2.0);
    }
    return ExpOverSqrt(giveLog, m_dTwoPi * (1.0 + x2n), t - u);
}

double CSpecialFunctions::TLogDensity(double x, double n, double nPart) const
{
    uint32_t ignored = 1;
    const double x2n = x * x / n;
    double u = 0.0;
    if (x * x > 0.2 * n)
    {
        u = std::log(1.0 + x2n) * n / 2.0;
    }
    else
    {
        u = x * x / 2.0 - BinomialDeviance(&ignored, n / 2.0, (n + x * x) / 2.0);
    }
    return ExpOverSqrt(1, m_dTwoPi * (1.0 + x2n), nPart - u);
}

// The t density at 0, Gamma((n + 1) / 2) / (sqrt(n pi) Gamma(n / 2)). The
// ratio r(z) = Gamma(z + 1/2) / Gamma(z) at z = n / 2 is taken at z + m >= 20,
// where the Stirling errors and the deviance give it to full relative
// precision, as exp(their sum) sqrt(z + m), and brought back by
// r(z) = r(z + m) prod (z + k) / (z + k + 1/2), formed in long double; below
// 20 a difference of log-gammas would lose some ulps.
double CSpecialFunctions::TCentreDensityOf(double n) const
{
    const double z = n / 2.0;
    long double num = 1.0L;
    long double den = 1.0L;
    double shifted = z;
    if (z < 20.0)
    {
        const int m = static_cast<int>(std::ceil(20.0 - z));
        for (int k = 0; k < m; ++k)
        {
            const long double zk = static_cast<long double>(z) + k;
            num *= zk;
            den *= zk + 0.5L;
        }
        shifted = z + m;
    }
    uint32_t ignored = 1;
    const double nShifted = 2.0 * shifted;
    const double part = TDensityPart(&ignored, nShifted);
    const long double scale = std::sqrt(static_cast<long double>(shifted) / (2.0L * std::numbers::pi_v<long double> * z));
    return static_cast<double>(static_cast<long double>(std::exp(part)) * scale * num / den);
}

// The t density at 0 for the cdf near its centre.
double CSpecialFunctions::TCentreDensity(double n)
{
    if (!(m_tCentreDensity.n == n))
    {
        m_tCentreDensity.value = TCentreDensityOf(n);
        m_tCentreDensity.n = n;
    }
    return m_tCentreDensity.value;
}

// P(0 < T < t) = I_x(1/2, n/2) / 2 with x = t^2 / (n + t^2) is
// t f(t) 2F1((n + 1) / 2, 1; 3/2; x): the prefactor
// sqrt(x) (1 - x)^(n/2) / B(1/2, n/2) is t times the density
// f(t) = f0 (1 + t^2 / n)^(-(n + 1) / 2). The series' terms are positive
// and each is the last one times ((n + 1) / 2 + k) x / (k + 3/2), at most
// 1/3 where the centre applies, so it ends when a term no longer moves
// the sum.
double CSpecialFunctions::TCentre(double t, double n, double f0, double& density)
{
    const double t2 = t * t;
    const double h = (n + 1.0) / 2.0;
    density = f0 * std::exp(-h * std::log1p(t2 / n));
    const double x = t2 / (n + t2);
    double term = 1.0;
    double sum = 1.0;
    for (size_t k = 0; k < kTwoOverOdd.size(); ++k)
    {
        term *= (h + static_cast<double>(k)) * x * kTwoOverOdd[k];
        sum += term;
        if (term <= 1e-17 * sum)
        {
            break;
        }
    }
    return t * density * sum;
}

double CSpecialFunctions::TCdf(uint32_t* status, double x, double n, int lowerTail, int logP)
{
    if (AnyNaN(status, {x, n}) || !(n > 0.0))
    {
        return RefuseDomain(status);
    }
    if (!IsFinite(x))
    {
        return x >= 0.0 ? TailOne(lowerTail, logP) : TailZero(lowerTail, logP);
    }
    if (!IsFinite(n))
    {
        return NormalCdf(status, x, 0.0, 1.0, lowerTail, logP);
    }
    if (InTCentre(x, n))
    {
        // Near the centre the cdf is 1/2 plus or minus P(0 < T < |x|), which
        // the series gives to full relative precision at every n; from the
        // tail 1 - I_y(n/2, 1/2) / 2 the small difference would be lost,
        // all of it once n / (n + x^2) rounds to 1.
        double density = 0.0;
        const double centre = TCentre(std::fabs(x), n, TCentreDensity(n), density);
        const double signedCentre = (x > 0.0) == (lowerTail != 0) ? centre : -centre;
        if (logP)
        {
            return Log1p(status, 2.0 * signedCentre) - m_dLn2;
        }
        return 0.5 + signedCentre;
    }
    if (n > 400000.0)
    {
        const double v = 1.0 / (4.0 * n);
        return NormalCdf(status, x * (1.0 - v) / std::sqrt(1.0 + 2.0 * v * x * x), 0.0, 1.0, lowerTail, logP);
    }
    const double y = n / (n + x * x);
    double val = 0.0;
    if (y >= 1.0)
    {
        val = ProbOne(logP);
    }
    else if (y <= 0.0)
    {
        val = ProbZero(logP);
    }
    else
    {
        val = BetaCdfRaw(status, y, n / 2.0, 0.5, 1);
        if (logP)
        {
            val = std::log(val);
        }
    }
    int tail = lowerTail;
    if (x <= 0.0)
    {
        tail = !tail;
    }
    if (logP)
    {
        return tail ? Log1p(status, -std::exp(val) / 2.0) : val - m_dLn2;
    }
    val /= 2.0;
    return tail ? 1.0 - val : val;
}

double CSpecialFunctions::TQuantile(uint32_t* status, double p, double n, int lowerTail, int logP)
{
    if (AnyNaN(status, {p, n}))
    {
        return m_dMachineNaN;
    }
    if (p == TailZero(lowerTail, logP))
    {
        return m_dMachineNegInf;
    }
    if (p == TailOne(lowerTail, logP))
    {
        return m_dMachinePosInf;
    }
    if (IsInvalidProb(logP, p) || !(n >= 1.0))
    {
        return RefuseDomain(status);
    }
    if (n > 1e20)
    {
        return NormalQuantile(status, p, 0.0, 1.0, lowerTail, logP);
    }
    double P = logP ? std::exp(p) : p;
    const bool negative = (lowerTail && P <= 0.5) || (!lowerTail && P >= 0.5);
    // The caller's tail holds the small one-sided probability when the
    // result is negative for the lower tail or positive for the upper.
    const bool givenIsSmall = lowerTail ? negative : !negative;
    P = negative ? 2.0 * (lowerTail ? P : 1.0 - P) : 2.0 * (lowerTail ? 1.0 - P : P);
    // log of the one-sided tail P / 2, from p itself where that is exact.
    uint32_t own = 1;
    const double logTail = logP ? (givenIsSmall ? p : Log1MinusExp(&own, p)) : std::log(P / 2.0);
    const double lowerValue = LowerValue(lowerTail, p);
    // |p - 1/2| near the centre, where P = 1 - 2 |p - 1/2| has lost the
    // small difference: p - 1/2 is exact for p in [1/4, 1].
    const double half = P > 0.5 ? (logP ? std::fabs(std::exp(p) - 0.5) : std::fabs(p - 0.5)) : 0.0;
    if (P > 0.5 && half == 0.0)
    {
        return 0.0;
    }
    double q = 0.0;
    if (std::fabs(n - 2.0) < 1e-12 && P > 0.5)
    {
        // F(t) = 1/2 + t / (2 sqrt(2 + t^2)) solved from the centre.
        q = 2.0 * half * std::sqrt(2.0 / ((1.0 - 2.0 * half) * (1.0 + 2.0 * half)));
        return negative ? -q : q;
    }
    if (n < 1.000000000001 && P > 0.5)
    {
        // Cauchy from the centre: cot(pi P / 2) = tan(pi |p - 1/2|).
        q = std::tan(m_dPi * half);
        return negative ? -q : q;
    }
    if (std::fabs(n - 2.0) < 1e-12)
    {
        // Closed form of two degrees of freedom.
        if (P > 0.0)
        {
            q = std::sqrt(2.0 / (P * (2.0 - P)) - 2.0);
        }
        else
        {
            q = logP ? m_dSqrt2 * std::exp(-lowerValue / 2.0) : m_dMachinePosInf;
        }
        return negative ? -q : q;
    }
    if (n < 1.000000000001)
    {
        // Cauchy: cot(pi P / 2), which stays accurate for tiny P where
        // -tan((P + 1) pi / 2) rounds to tan(pi / 2).
        if (P > 0.0)
        {
            const double t = std::tan(P * m_dHalfPi);
            q = t > 0.0 && 1.0 / t < DBL_MAX ? 1.0 / t : m_dMachinePosInf;
        }
        else
        {
            q = logP ? m_dOneOverPi * std::exp(-lowerValue) : m_dMachinePosInf;
        }
        return negative ? -q : q;
    }
    // A run of quantiles of one n forms what depends on n alone once.
    CTQuantileOfN& ofN = m_tQuantileOfN;
    if (!(ofN.n == n))
    {
        ofN.a = 1.0 / (n - 0.5);
        ofN.b = 48.0 / (ofN.a * ofN.a);
        ofN.c = ((20700.0 * ofN.a / ofN.b - 98.0) * ofN.a - 16.0) * ofN.a + 96.36;
        ofN.d = ((94.5 / (ofN.b + ofN.c) - 3.0) / ofN.b + 1.0) * std::sqrt(ofN.a * m_dHalfPi) * n;
        ofN.twoOverN = 2.0 / n;
        // The part of the log density that depends on n alone, for all the
        // correction steps below.
        uint32_t constant = 1;
        ofN.densityPart = TDensityPart(&constant, n);
        ofN.n = n;
    }
    const double a = ofN.a;
    const double b = ofN.b;
    double c = ofN.c;
    const double d = ofN.d;
    const bool zeroOnLog = P == 0.0 && logP;
    double y = zeroOnLog ? std::exp(ofN.twoOverN * (std::log(d) + m_dLn2 + lowerValue)) : std::pow(d * P, ofN.twoOverN);
    if ((n < 2.1 && P > 0.5) || y > a + 0.05)
    {
        double x = zeroOnLog ? NormalQuantile(status, p, 0.0, 1.0, lowerTail, 1)
                             : NormalQuantile(status, P / 2.0, 0.0, 1.0, 1, 0);
        y = x * x;
        if (n < 5.0)
        {
            c += 0.3 * (n - 4.5) * (x + 0.6);
        }
        c = (((0.05 * d * x - 5.0) * x - 7.0) * x - 2.0) * x + b + c;
        y = (((((0.4 * y + 6.3) * y + 36.0) * y + 94.5) / c - y - 3.0) / b + 1.0) * x;
        y = Expm1(status, a * y * y);
    }
    else
    {
        y = ((1.0 / (((n + 6.0) / (n * y) - 0.089 * d - 0.822) * (n + 2.0) * 3.0) + 0.5 / (n + 4.0)) * y - 1.0) *
                (n + 1.0) / (n + 2.0) +
            1.0 / y;
    }
    q = std::sqrt(n * y);
    const double nPart = ofN.densityPart;
    if (P > 0.5 && q > 0.0 && std::isfinite(q))
    {
        // Near the centre the one-sided tail is close to 1/2 and the
        // difference of two such tails loses the small t: the steps solve
        // P(0 < T < q) = |p - 1/2| instead, with P(0 < T < q) from the centre
        // series or, for small n beyond its reach, from the lower tail of the
        // Beta(1/2, n/2) at q^2 / (n + q^2); both keep their relative
        // precision as q tends to 0.
        for (int step = 0; step < 60; ++step)
        {
            uint32_t inner = 1;
            double f = 0.0;
            double centre = 0.0;
            if (InTCentre(q, n))
            {
                centre = TCentre(q, n, TCentreDensity(n), f);
            }
            else
            {
                centre = 0.5 * BetaCdfRaw(&inner, q * q / (n + q * q), 0.5, n / 2.0, 1);
                f = std::exp(TLogDensity(q, n, nPart));
            }
            const double ratio = (half - centre) / f;
            if (TQuantileStep(q, ratio, n))
            {
                break;
            }
        }
        return negative ? -q : q;
    }
    // The correction step, repeated until it no longer moves q: one step
    // alone leaves a relative error of 2e-3 near n = 1. The ratios are
    // formed on the log scale, so a density that underflows far in the
    // tail does not divide by zero.
    if (std::isfinite(logTail) && q > 0.0 && std::isfinite(q))
    {
        for (int step = 0; step < 60; ++step)
        {
            uint32_t inner = 1;
            const double logF = TCdf(&inner, q, n, 0, 1);
            const double logf = TLogDensity(q, n, nPart);
            if (!std::isfinite(logF) || !std::isfinite(logf) || logF <= -DBL_MAX || logf <= -DBL_MAX)
            {
                break;
            }
            const double ratio = std::exp(logF - logf) - std::exp(logTail - logf);
            if (TQuantileStep(q, ratio, n))
            {
                break;
            }
        }
    }
    return negative ? -q : q;
}

} // namespace KORU::QOR
