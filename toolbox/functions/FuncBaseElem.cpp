#include "toolbox/functions/FuncBaseElem.h"

#include "toolbox/functions/FunctionImp.h"
#include "toolbox/core/InverseSearch.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

constexpr double kDerivativeStep = 1e-6;
constexpr double kInverseToleranceFloor = 1e-13;

} // namespace

CFuncBaseElem& CFuncBaseElem::operator=(const CFuncBaseElem& other)
{
    if (this != &other)
    {
        m_vIndices = other.m_vIndices;
        m_nElemIndex = other.m_nElemIndex;
    }
    return *this;
}

void CFuncBaseElem::GetValues(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                              uint32_t option)
{
    y.resize(x.size(), 0.0);
    for (size_t i = 0; i < x.size(); ++i)
    {
        y[i] = GetValue(owner, x[i], option);
    }
}

double CFuncBaseElem::GetDerivative(const CFunctionImp& owner, double x, uint32_t option)
{
    const double above = GetValue(owner, x + kDerivativeStep, option);
    const double below = GetValue(owner, x - kDerivativeStep, option);
    return (above - below) / (2.0 * kDerivativeStep);
}

double CFuncBaseElem::GetInverseValue(const CFunctionImp& owner, double y, double start, double lower, double upper,
                                      uint32_t* status, double* residual, uint32_t option)
{
    const double tol = std::max(kInverseToleranceFloor * std::fabs(y), kInverseToleranceFloor);
    return INVERSE::Solve([&](double x) { return GetValue(owner, x, option); },
                          [&](double x) { return GetDerivative(owner, x, option); }, y, start, lower, upper, tol,
                          true, status, residual);
}

void CFuncBaseElem::GetInverseValues(const CFunctionImp& owner, const std::vector<double>& targets,
                                     std::vector<double>& xs, double start, double lower, double upper,
                                     std::vector<uint32_t>& statuses, std::vector<double>& residuals,
                                     uint32_t option)
{
    const size_t n = targets.size();
    xs.resize(n, 0.0);
    statuses.resize(n, 0);
    residuals.resize(n, 0.0);
    for (size_t i = 0; i < n; ++i)
    {
        xs[i] = GetInverseValue(owner, targets[i], i == 0 ? start : xs[i - 1], lower, upper, &statuses[i],
                                &residuals[i], option);
    }
}

void CFuncBaseElem::GetXValues(const CFunctionImp& owner, std::vector<double>& out) const
{
    const CGeomBaseElem& g = owner.GeomElem(m_nElemIndex);
    const uint32_t k = g.GetPointCount();
    out.resize(k, 0.0);
    for (uint32_t i = 0; i < k; ++i)
    {
        out[i] = owner.PointCoordinate(g.GetPointIndex(i));
    }
}

bool CFuncBaseElem::Contains(const CFunctionImp& owner, double x) const
{
    return owner.GeomElem(m_nElemIndex).Contains(owner, x);
}

} // namespace KORU::QOR
