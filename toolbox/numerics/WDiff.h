// The standardised two-sample rank-sum statistic of the shifted first
// sample x - d against y, with tie and continuity corrections, minus a
// target quantile: the function whose roots in d are the normal-approximation
// confidence bounds of the location shift.
#pragma once

#include "toolbox/core/DoubleFunctor.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CWDiff : public CDoubleFunctor
{
public:
    // alternative: 0 two-sided, 1 less, 2 greater.
    CWDiff(uint32_t alternative, double zq, const std::vector<double>& x, const std::vector<double>& y,
           bool correct);

    // (rank-sum statistic - continuity correction) / sigma - zq. When every
    // value is tied sigma is 0 and the IEEE quotient is returned; the root
    // search of the caller reports that it did not converge.
    double Value(double d) override;
    uint32_t Values(const std::vector<double>& x, std::vector<double>& out) override;

private:
    uint32_t m_nAlternative;
    double m_dZq;
    std::vector<double> m_vX;
    std::vector<double> m_vY;
    bool m_bCorrect;
    uint32_t m_nX;
    uint32_t m_nY;
};

} // namespace KORU::QOR
