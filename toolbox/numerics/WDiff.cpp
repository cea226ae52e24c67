/*
 * Ranks the shifted first sample together with the second and turns the rank sum into a
 * standardised distance from the target quantile, afresh for each shift that Value or Values is
 * given.
 */
#include "toolbox/numerics/WDiff.h"

#include "toolbox/numerics/RankAndSort.h"

#include <cmath>

namespace KORU::QOR
{

CWDiff::CWDiff(uint32_t alternative, double zq, const std::vector<double>& x, const std::vector<double>& y,
               bool correct)
    : m_nAlternative(alternative), m_dZq(zq), m_vX(x), m_vY(y), m_bCorrect(correct),
      m_nX(static_cast<uint32_t>(x.size())), m_nY(static_cast<uint32_t>(y.size()))
{
}

double CWDiff::Value(double d)
{
    std::vector<double> dr;
    dr.reserve(m_vX.size() + m_vY.size());
    for (double v : m_vX)
    {
        dr.push_back(v - d);
    }
    // The x values must stay in front: the rank sum below takes the first m_nX ranks as theirs.
    dr.insert(dr.end(), m_vY.begin(), m_vY.end());
    std::vector<double> ranks;
    double t1 = 0.0;
    double t3 = 0.0;
    RankWithTies(ranks, t1, t3, dr);
    const double nx = m_nX;
    const double ny = m_nY;
    double rankSum = 0.0;
    for (uint32_t i = 0; i < m_nX; ++i)
    {
        rankSum += ranks[i];
    }
    // Subtracts the smallest possible rank sum, then the expected excess over it. With two values
    // each and x on top, ranks 3 and 4 give 7 - 3 - 2 = 2.
    const double dz = rankSum - nx * (nx + 1.0) / 2.0 - nx * ny / 2.0;
    double cc = 0.0;
    if (m_bCorrect)
    {
        if (m_nAlternative == 0)
        {
            cc = dz > 0.0 ? 0.5 : (dz < 0.0 ? -0.5 : 0.0);
        }
        else if (m_nAlternative == 1)
        {
            cc = -0.5;
        }
        else if (m_nAlternative == 2)
        {
            cc = 0.5;
        }
    }
    const double total = nx + ny;
    const double sigma = std::sqrt(((total + 1.0) - (t3 - t1) / ((total - 1.0) * total)) * (nx * ny / 12.0));
    return (dz - cc) / sigma - m_dZq;
}

uint32_t CWDiff::Values(const std::vector<double>& x, std::vector<double>& out)
{
    out.resize(x.size(), 0.0);
    for (size_t i = 0; i < x.size(); ++i)
    {
        out[i] = Value(x[i]);
    }
    return 1;
}

} // namespace KORU::QOR
