// The half-maximum function of an exponentially modified Gaussian (EMG)
// peak, and the searches for the peak's maximum and its full width at half
// maximum that drive it.
#pragma once

#include "toolbox/core/DoubleFunctor.h"
#include "toolbox/numerics/RandomDeviates.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// 0.5 maximum - EMGValue(x): positive where the peak lies below half its
// maximum, negative between the two half-maximum points.
class CEMGFwhmFunctor : public CDoubleFunctor
{
public:
    CEMGFwhmFunctor(double mean, double sigma, double tau, double area, double maximum)
        : m_dMean(mean), m_dSigma(sigma), m_dTau(tau), m_dArea(area), m_dMaximum(maximum)
    {
    }

    double Value(double x) override;
    // out[0] = Value(x[0]) when both lists hold an entry; nothing else.
    uint32_t Values(const std::vector<double>& x, std::vector<double>& out) override;

private:
    CRandomDeviates m_Helper;
    double m_dMean;
    double m_dSigma;
    double m_dTau;
    double m_dArea;
    double m_dMaximum;
};

// The position and value of the EMG's maximum. For tau < 1e-6 sigma the
// Gaussian's: the mean and area / (sigma sqrt(2 pi)). Otherwise the zero of
// the derivative right of the mean, bracketed by mean + k tau for
// k = 1, 2, 4, ..., 64; without a bracket the holder's status becomes 2200
// and nothing is written. The search tolerance is 5e-5 (sigma + tau), so
// that it scales with the peak.
void EMGMaximum(CRandomDeviates& holder, double& position, double& value, double mean, double sigma, double tau,
                double area);

// EMGMaximum, then the two half-maximum points by root search in
// [mean - 5 sigma, p] and [p, p + 10 (sigma + tau)] with tolerance
// 1e-6 (sigma + tau); the width is their distance. A failed search leaves
// its status in the holder and the later outputs unwritten.
void EMGFullWidthHalfMaximum(CRandomDeviates& holder, double& position, double& maximum, double& width,
                             double mean, double sigma, double tau, double area);

} // namespace KORU::QOR
