// The EMG evaluated with extended-precision exponentials and erfc: the form
// the profiles used before they computed in double. The accuracy test sweeps
// it against EMGValue, and the profile benchmark runs it as the peer.
#pragma once

#include "toolbox/numerics/PeakProfiles.h"

#include <boost/math/special_functions/erf.hpp>

#include <cmath>
#include <numbers>

namespace KORU::QOR::testsupport
{

inline long double LongDoubleScaledErfc(long double u)
{
    if (u < 100.0L)
        return std::exp(u * u) * boost::math::erfc(u);
    const long double inv2u2 = 0.5L / (u * u);
    long double term = 1.0L;
    long double sum = 1.0L;
    for (int k = 1; k <= 8; ++k) {
        term *= -(2.0L * k - 1.0L) * inv2u2;
        sum += term;
    }
    return sum / (u * std::sqrt(std::numbers::pi_v<long double>));
}

inline double LongDoubleEMG(double x, double mean, double sigma, double tau, double area)
{
    const long double z = (static_cast<long double>(x) - mean) / sigma;
    if (tau < kEMGGaussianTauRatio * sigma)
        return static_cast<double>(area / (sigma * std::sqrt(2.0L * std::numbers::pi_v<long double>)) *
                                   std::exp(-0.5L * z * z));
    const long double ratio = static_cast<long double>(sigma) / tau;
    const long double u = (ratio - z) / std::numbers::sqrt2_v<long double>;
    const long double scale = static_cast<long double>(area) / (2.0L * tau);
    long double value = 0.0L;
    if (u >= 0.0L)
        value = scale * std::exp(-0.5L * z * z) * LongDoubleScaledErfc(u);
    else
        value = scale * std::exp(ratio * (0.5L * ratio - z)) * boost::math::erfc(u);
    const double out = static_cast<double>(value);
    return std::isfinite(out) ? out : 0.0;
}

} // namespace KORU::QOR::testsupport
