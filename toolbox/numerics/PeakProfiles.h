// Gaussian and exponentially modified Gaussian (EMG) peak profiles: single
// values, profiles written or added over a list of abscissae, and Gaussian
// interval areas.
//
// The cut modes of the Gaussian: 0 never cuts; 1 cuts beyond seven standard
// deviations. The profiles of AddGaussProfiles are peaks of the given
// height; EMG profiles are peaks of the given area.
#pragma once

#include "toolbox/numerics/RandomDeviates.h"

#include <cstdint>

namespace KORU::QOR
{

// |z| beyond which cut mode 1 gives 0.
inline constexpr double kGaussCutSigmas = 7.0;
// An EMG whose tau lies below this fraction of sigma is evaluated as a
// Gaussian of the same area.
inline constexpr double kEMGGaussianTauRatio = 1e-6;

// height * exp(-z^2 / 2), z = (x - mean) / sigma; cut mode 1 gives 0 where
// |z| > 7, any other mode never cuts.
double GaussValue(double x, double mean, double sigma, double height, int32_t cutMode);

// Walks count points of x and y in step. Cut mode 0: y becomes (add false)
// or is increased by (add true) the Gaussian. Cut mode 1 without add: y
// becomes 0 where |z| > 7 and the Gaussian elsewhere. Cut mode 1 with add:
// points with z <= -7 are skipped and the walk stops at the first point with
// z >= 7, so x must ascend. Any other cut mode does nothing.
void AddGaussProfiles(const double* x, double* y, uint32_t count, double mean, double sigma, double height, bool add,
                      int32_t cutMode);

// The form that carries a random-deviate source; the source is not used.
// A negative count does nothing.
void AddGaussProfiles(CRandomDeviates& source, const double* x, double* y, int32_t count, double mean, double sigma,
                      double height, bool add, int32_t cutMode);

// The normal probability mass between lower and upper:
// erfc(-(upper - mean) / (sigma sqrt 2)) / 2 - erfc(-(lower - mean) / (sigma sqrt 2)) / 2.
// An erfc outside the double range raises std::overflow_error.
double GaussIntervalArea(double lower, double upper, double mean, double sigma);

// The scaled complementary error function exp(u^2) erfc(u), accurate to a
// few units in the last place where erfc alone underflows; infinite for u
// below about -26.6, where it leaves the double range.
double ScaledErfc(double u);

// The EMG of the given area at x. For tau >= 1e-6 sigma:
// area / (2 tau) exp(sigma^2 / (2 tau^2) - (x - mean) / tau) erfc(u),
// u = (sigma / tau - z) / sqrt 2, z = (x - mean) / sigma. For u >= 0 the same
// value is computed as area / (2 tau) exp(-z^2 / 2) exp(u^2) erfc(u), which
// neither overflows nor underflows where the first product does. For u < 0 a
// non-finite erfc becomes 2 (argument <= 0) or 0, and an erfc outside the
// double range raises std::overflow_error. A non-finite result becomes 0.
// For tau < 1e-6 sigma: the Gaussian area / (sigma sqrt(2 pi)) exp(-z^2 / 2).
// The flag is ignored.
double EMGValue(double x, double mean, double sigma, double tau, double area, int32_t flag);

// EMGValue of one line at one point after another: the quotient sigma / tau
// and the prefactor area / (2 tau), which depend on the line alone, are
// formed once. Each value is the one EMGValue gives for the same arguments,
// bit for bit (EMGValue is this class at a single point).
class CEMGLine
{
public:
    CEMGLine(double mean, double sigma, double tau, double area);
    double operator()(double x) const;

private:
    double m_dMean;
    double m_dSigma;
    double m_dTau;
    double m_dArea;
    bool m_bGaussian;
    double m_dRatioHi = 0.0;
    double m_dRatioLo = 0.0;
    double m_dScale = 0.0;
};

// The form on a status holder, which it does not touch.
inline double EMGValue(CRandomDeviates& /*holder*/, double x, double mean, double sigma, double tau, double area,
                       int32_t flag)
{
    return EMGValue(x, mean, sigma, tau, area, flag);
}

// Writes (add false) or adds (add true) EMGValue at each of the count points;
// a negative count does nothing. For tau < 1e-6 sigma the Gaussian profile of
// the same area, as EMGValue gives it. The cut mode is ignored.
void AddEMGProfiles(const double* x, double* y, int32_t count, double mean, double sigma, double tau, double area,
                    bool add, int32_t cutMode);

} // namespace KORU::QOR
