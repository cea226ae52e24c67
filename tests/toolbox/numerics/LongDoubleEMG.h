// The EMG as the profiles computed it before they worked in double: its
// exponentials and products in extended precision, erfc in extended
// precision for u >= 0 and in double below. The accuracy test sweeps
// it against EMGValue, and the profile benchmark runs it as the peer.
#pragma once

#include "toolbox/numerics/PeakProfiles.h"

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/erf.hpp>

#include <cmath>
#include <numbers>

namespace KORU::QOR::testsupport
{

// erfc with the policy the profiles use: NaN through, overflow throws.
using LongDoubleEMGPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::throw_on_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::promote_double<false>>;

inline double LongDoubleScaledErfc(double u)
{
    if (u < 100.0) {
        const long double ul = u;
        return static_cast<double>(std::exp(ul * ul) * boost::math::erfc(ul, LongDoubleEMGPolicy()));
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

inline double LongDoubleEMG(double x, double mean, double sigma, double tau, double area)
{
    const long double z = (static_cast<long double>(x) - mean) / sigma;
    if (tau < kEMGGaussianTauRatio * sigma)
        return static_cast<double>(area / (sigma * std::sqrt(2.0L * std::numbers::pi_v<long double>)) *
                                   std::exp(-0.5L * z * z));
    const long double ratio = static_cast<long double>(sigma) / tau;
    const double u = static_cast<double>((ratio - z) / std::numbers::sqrt2_v<long double>);
    const long double scale = static_cast<long double>(area) / (2.0L * tau);
    double value = 0.0;
    if (u >= 0.0) {
        value = static_cast<double>(scale * std::exp(-0.5L * z * z) * LongDoubleScaledErfc(u));
    } else {
        double e = boost::math::erfc(u, LongDoubleEMGPolicy());
        if (!std::isfinite(e))
            e = u <= 0.0 ? 2.0 : 0.0;
        value = static_cast<double>(scale * std::exp(ratio * (0.5L * ratio - z)) * e);
    }
    return std::isfinite(value) ? value : 0.0;
}

} // namespace KORU::QOR::testsupport
