// The function that the mass-offset search of the TOF2 fits minimises: for a
// trial mass offset x it fits t = a0 + a1 u + ... + aN u^N with
// u = sqrt(x + r) over the reference points (weighted least squares) and
// returns the weighted root-mean-square time residual.
#pragma once

#include "toolbox/core/DoubleFunctor.h"

#include <vector>

namespace KORU::QOR
{

class CDMFitFunctor : public CDoubleFunctor
{
public:
    CDMFitFunctor() = default;

    // The residual at one offset. A failed fit stores its status in the
    // integer parameter and gives a quiet NaN; a successful one leaves the
    // integer parameter and stores the coefficients.
    double Value(double x) override;
    uint32_t Values(const std::vector<double>& x, std::vector<double>& out) override;

    // The coefficients a0 .. aN of the last successful evaluation.
    std::vector<double> m_vCoefficients;
    // Polynomial order: 2 or 3.
    int32_t m_nOrder = 2;
    // Reference masses after the HPC step, without the mass offset.
    std::vector<double> m_vRawMasses;
    std::vector<double> m_vTimes;
    std::vector<double> m_vWeights;
};

} // namespace KORU::QOR
