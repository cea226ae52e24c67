#include "toolbox/numerics/PeakProfiles.h"

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/erf.hpp>

#include <cmath>
#include <numbers>

namespace KORU::QOR
{

namespace
{

// erfc as the profiles use it: a NaN argument gives NaN (which the callers
// turn into a value of their own); leaving the double range raises
// std::overflow_error ("numeric overflow").
using ProfilePolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::throw_on_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::promote_double<false>>;

double ProfileErfc(double v)
{
    return boost::math::erfc(v, ProfilePolicy());
}

// The EMG's exponents reach some 700 in magnitude where the values are still
// inside the double range; a single rounding of such an exponent would cost
// some 1e-13 of relative accuracy. They are therefore carried as unevaluated
// sums hi + lo of two doubles (error-free sums and products), and the
// exponential of such a sum is exp(hi) (1 + lo).

struct SDoubleSum
{
    double hi;
    double lo;
};

// a + b exactly, as the rounded sum and its rounding error.
SDoubleSum TwoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a / b as a rounded quotient and a correction carrying the next digits.
SDoubleSum Quotient(SDoubleSum a, double b)
{
    const double q = a.hi / b;
    return {q, (std::fma(-q, b, a.hi) + a.lo) / b};
}

// a * b for two sums, to about twice double precision.
SDoubleSum Product(SDoubleSum a, SDoubleSum b)
{
    const double p = a.hi * b.hi;
    return {p, std::fma(a.hi, b.hi, -p) + (a.hi * b.lo + a.lo * b.hi)};
}

// (x - mean) / sigma to about twice double precision.
SDoubleSum Standardised(double x, double mean, double sigma)
{
    return Quotient(TwoSum(x, -mean), sigma);
}

// factor * exp(e.hi + e.lo) without an intermediate overflow or underflow:
// where exp alone might leave the double range, the factor's power of two
// 2^k = exp(k ln 2) joins the exponent (ln 2 in two parts, the leading one
// short enough that k times it is exact), so that only the true result can
// underflow or overflow.
// Inlined into the EMG's per-point evaluation, which calls it once or
// twice per point; the arithmetic is the same wherever it is compiled in.
[[gnu::always_inline]] inline double ScaledExp(SDoubleSum e, double factor)
{
    constexpr double kLn2Hi = 6.93147180369123816490e-01;
    constexpr double kLn2Lo = 1.90821492927058770002e-10;
    constexpr double kRange = 700.0;
    // An infinite exponent leaves a NaN correction, which must not turn the
    // exponential's 0 or infinity into NaN.
    if (!std::isfinite(e.lo))
        e.lo = 0.0;
    if (std::fabs(e.hi) > kRange && std::isfinite(e.hi) && std::isfinite(factor) && factor != 0.0) {
        int k = 0;
        const double mantissa = std::frexp(factor, &k);
        // k ln 2's trailing part (up to some 2e-7) goes into the rounded
        // exponent too: the correction must stay small enough that
        // 1 + lo is its exponential.
        const SDoubleSum s = TwoSum(e.hi, k * kLn2Hi);
        const SDoubleSum t = TwoSum(s.hi, k * kLn2Lo);
        return std::exp(t.hi) * mantissa * (1.0 + (t.lo + (s.lo + e.lo)));
    }
    return std::exp(e.hi) * factor * (1.0 + e.lo);
}

double GaussianOfArea(double x, double mean, double sigma, double area)
{
    const SDoubleSum z = Standardised(x, mean, sigma);
    const SDoubleSum zz = Product(z, z);
    return ScaledExp({-0.5 * zz.hi, -0.5 * zz.lo}, area / (sigma * std::sqrt(2.0 * std::numbers::pi)));
}

// Where the scaled erfc changes from exp(u^2) erfc(u) to its asymptotic
// series.
constexpr double kScaledErfcSeriesStart = 25.0;

// At and below this argument erfc is 2 in double precision, and the
// library's erfc gives exactly 2 there: it forms erfc(u) of a negative u as
// 2 - erfc(-u), and erfc(7) is some 4.2e-23, far below 2^-53, half the
// spacing of the doubles just below 2, so the difference rounds to 2. A
// line's right tail, a long stretch of such arguments, thus takes the value
// without the erfc call (which costs two exponentials of its own).
constexpr double kErfcTwoBelow = -7.0;

bool IsGaussianEMG(double sigma, double tau)
{
    return tau < kEMGGaussianTauRatio * sigma;
}

} // namespace

double GaussValue(double x, double mean, double sigma, double height, int32_t cutMode)
{
    const double z = (x - mean) / sigma;
    if (cutMode == 1 && std::fabs(z) > kGaussCutSigmas)
        return 0.0;
    return height * std::exp(-0.5 * z * z);
}

void AddGaussProfiles(const double* x, double* y, uint32_t count, double mean, double sigma, double height, bool add,
                      int32_t cutMode)
{
    if (cutMode == 0) {
        for (uint32_t i = 0; i < count; ++i) {
            const double z = (x[i] - mean) / sigma;
            const double g = height * std::exp(-0.5 * z * z);
            y[i] = add ? y[i] + g : g;
        }
    } else if (cutMode == 1 && !add) {
        for (uint32_t i = 0; i < count; ++i) {
            const double z = (x[i] - mean) / sigma;
            y[i] = std::fabs(z) > kGaussCutSigmas ? 0.0 : height * std::exp(-0.5 * z * z);
        }
    } else if (cutMode == 1) {
        for (uint32_t i = 0; i < count; ++i) {
            const double z = (x[i] - mean) / sigma;
            if (z >= kGaussCutSigmas)
                break;
            if (z > -kGaussCutSigmas)
                y[i] += height * std::exp(-0.5 * z * z);
        }
    }
}

void AddGaussProfiles(CRandomDeviates& /*source*/, const double* x, double* y, int32_t count, double mean,
                      double sigma, double height, bool add, int32_t cutMode)
{
    if (count > 0)
        AddGaussProfiles(x, y, static_cast<uint32_t>(count), mean, sigma, height, add, cutMode);
}

double GaussIntervalArea(double lower, double upper, double mean, double sigma)
{
    const double scale = sigma * std::numbers::sqrt2;
    return 0.5 * ProfileErfc(-(upper - mean) / scale) - 0.5 * ProfileErfc(-(lower - mean) / scale);
}

namespace
{

[[gnu::always_inline]] inline double ScaledErfcOf(double u)
{
    // Up to 25, exp(u^2) erfc(u) with u^2 carried as an exact sum of two
    // doubles (erfc(25) is still some 1e-274, well inside the normal
    // range). Above, the asymptotic series
    // 1 / (u sqrt pi) * sum (-1)^k (2k - 1)!! / (2 u^2)^k, whose terms fall
    // by at least 1 / 100 each from there on, until they no longer count.
    if (!(u >= kScaledErfcSeriesStart)) {
        const double uu = u * u;
        return ScaledExp({uu, std::fma(u, u, -uu)}, ProfileErfc(u));
    }
    const double inv2u2 = 0.5 / (u * u);
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k <= 12 && std::fabs(term) > 1e-18; ++k) {
        term *= -(2.0 * k - 1.0) * inv2u2;
        sum += term;
    }
    return sum / (u * std::sqrt(std::numbers::pi));
}

} // namespace

double ScaledErfc(double u)
{
    return ScaledErfcOf(u);
}

CEMGLine::CEMGLine(double mean, double sigma, double tau, double area)
    : m_dMean(mean), m_dSigma(sigma), m_dTau(tau), m_dArea(area), m_bGaussian(IsGaussianEMG(sigma, tau))
{
    if (m_bGaussian)
        return;
    const SDoubleSum ratio = Quotient({sigma, 0.0}, tau);
    m_dRatioHi = ratio.hi;
    m_dRatioLo = ratio.lo;
    m_dScale = area / (2.0 * tau);
}

double EMGValue(double x, double mean, double sigma, double tau, double area, int32_t /*flag*/)
{
    return CEMGLine(mean, sigma, tau, area)(x);
}

double CEMGLine::operator()(double x) const
{
    if (m_bGaussian)
        return GaussianOfArea(x, m_dMean, m_dSigma, m_dArea);
    const SDoubleSum z = Standardised(x, m_dMean, m_dSigma);
    const SDoubleSum ratio = {m_dRatioHi, m_dRatioLo};
    // ratio - z is formed exactly before it is rounded: near u = 0 both may
    // be large and nearly equal.
    const SDoubleSum diff = TwoSum(ratio.hi, -z.hi);
    const double u = (diff.hi + (diff.lo + (ratio.lo - z.lo))) / std::numbers::sqrt2;
    const double scale = m_dScale;
    double value = 0.0;
    if (u >= 0.0) {
        // exp(-z^2 / 2) and the prefactor meet in ScaledExp, so that a small
        // exponential does not underflow before a large prefactor lifts it.
        const SDoubleSum zz = Product(z, z);
        value = ScaledExp({-0.5 * zz.hi, -0.5 * zz.lo}, scale * ScaledErfcOf(u));
    } else {
        double e = 2.0;
        if (!(u <= kErfcTwoBelow)) {
            e = ProfileErfc(u);
            if (!std::isfinite(e))
                e = u <= 0.0 ? 2.0 : 0.0;
        }
        // sigma^2 / (2 tau^2) - (x - mean) / tau = ratio (ratio / 2 - z).
        const SDoubleSum half = TwoSum(0.5 * ratio.hi, -z.hi);
        const SDoubleSum w = {half.hi, half.lo + (0.5 * ratio.lo - z.lo)};
        value = ScaledExp(Product(ratio, w), scale * e);
    }
    return std::isfinite(value) ? value : 0.0;
}

void AddEMGProfiles(const double* x, double* y, int32_t count, double mean, double sigma, double tau, double area,
                    bool add, int32_t /*cutMode*/)
{
    if (count <= 0)
        return;
    const auto n = static_cast<uint32_t>(count);
    if (IsGaussianEMG(sigma, tau)) {
        AddGaussProfiles(x, y, n, mean, sigma, area / (sigma * std::sqrt(2.0 * std::numbers::pi)), add, 0);
        return;
    }
    const CEMGLine line(mean, sigma, tau, area);
    for (uint32_t i = 0; i < n; ++i) {
        const double v = line(x[i]);
        y[i] = add ? y[i] + v : v;
    }
}

} // namespace KORU::QOR
