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

// The EMG's exponents are formed in extended precision: for |z| near 37 the
// exponent is about 700, and its rounding in double alone would cost some
// 1e-13 of relative accuracy.

double GaussianOfArea(double x, double mean, double sigma, double area)
{
    const long double z = (static_cast<long double>(x) - mean) / sigma;
    return static_cast<double>(area / (sigma * std::sqrt(2.0L * std::numbers::pi_v<long double>)) *
                               std::exp(-0.5L * z * z));
}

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

double ScaledErfc(double u)
{
    // Below 100 the product of an extended-precision exponential and erfc
    // stays inside the extended range; above, the asymptotic series
    // 1 / (u sqrt pi) * sum (-1)^k (2k - 1)!! / (2 u^2)^k has converged to
    // double precision within a few terms.
    if (u < 100.0) {
        const long double ul = u;
        return static_cast<double>(std::exp(ul * ul) * boost::math::erfc(ul, ProfilePolicy()));
    }
    const double inv2u2 = 0.5 / (u * u);
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k <= 6; ++k) {
        term *= -(2.0 * k - 1.0) * inv2u2;
        sum += term;
    }
    return sum / (u * std::sqrt(std::numbers::pi));
}

double EMGValue(double x, double mean, double sigma, double tau, double area, int32_t /*flag*/)
{
    if (IsGaussianEMG(sigma, tau))
        return GaussianOfArea(x, mean, sigma, area);
    const long double z = (static_cast<long double>(x) - mean) / sigma;
    const long double ratio = static_cast<long double>(sigma) / tau;
    const double u = static_cast<double>((ratio - z) / std::numbers::sqrt2_v<long double>);
    // The factors are multiplied in extended range, so that a small
    // exponential does not underflow before a large prefactor lifts it.
    const long double scale = static_cast<long double>(area) / (2.0L * tau);
    double value = 0.0;
    if (u >= 0.0) {
        value = static_cast<double>(scale * std::exp(-0.5L * z * z) * ScaledErfc(u));
    } else {
        double e = ProfileErfc(u);
        if (!std::isfinite(e))
            e = u <= 0.0 ? 2.0 : 0.0;
        // sigma^2 / (2 tau^2) - (x - mean) / tau = ratio (ratio / 2 - z).
        value = static_cast<double>(scale * std::exp(ratio * (0.5L * ratio - z)) * e);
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
    for (uint32_t i = 0; i < n; ++i) {
        const double v = EMGValue(x[i], mean, sigma, tau, area, 0);
        y[i] = add ? y[i] + v : v;
    }
}

} // namespace KORU::QOR
