#include "toolbox/functions/FunctionImp.h"

#include "toolbox/functions/FuncBaseElem.h"
#include "toolbox/core/InverseSearch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace KORU::QOR
{

namespace
{

constexpr double kDerivativeStep = 1e-6;
constexpr double kInverseTolerance = 1e-10;

} // namespace

CFunctionImp::CFunctionImp() = default;

void CFunctionImp::CSharedValues::push_back(double value)
{
    if (m_pValues.use_count() > 1)
    {
        m_pValues = std::make_shared<std::vector<double>>(*m_pValues);
    }
    m_pValues->push_back(value);
}

CFunctionImp::CFunctionImp(const CFunctionImp& other)
    : IFunctionImp(other), m_nLevels(other.m_nLevels), m_vExtra(other.m_vExtra), m_vValues(other.m_vValues)
{
    m_vPoints.reserve(other.m_vPoints.size());
    for (const auto& p : other.m_vPoints)
    {
        m_vPoints.push_back(p->Clone());
    }
    m_vGeomElems.reserve(other.m_vGeomElems.size());
    for (const auto& g : other.m_vGeomElems)
    {
        m_vGeomElems.push_back(g->Clone());
    }
    m_vFuncElems.reserve(other.m_vFuncElems.size());
    for (const auto& e : other.m_vFuncElems)
    {
        m_vFuncElems.push_back(e->Clone());
    }
}

CFunctionImp::~CFunctionImp() = default;

void CFunctionImp::InitWithExtra(const std::vector<double>& x, const std::vector<double>& y,
                                 const std::vector<int32_t>& extra, uint32_t* status)
{
    m_vExtra = extra;
    Init(x, y, status);
}

double CFunctionImp::ElementValue(uint32_t i, double x, uint32_t option)
{
    return m_vFuncElems[i]->GetValue(*this, x, option);
}

double CFunctionImp::FirstMatch(uint32_t& cursor, double x, uint32_t option)
{
    const size_t count = m_vFuncElems.size();
    if (cursor >= count)
    {
        cursor = 0;
    }
    if (count == 0)
    {
        return 0.0;
    }
    for (int wraps = 0; wraps < 2;)
    {
        const uint32_t i = cursor;
        const bool hit = ElementContains(i, x);
        const double value = hit ? ElementValue(i, x, option) : 0.0;
        if (++cursor == count)
        {
            cursor = 0;
            ++wraps;
        }
        if (hit)
        {
            return value;
        }
    }
    return 0.0;
}

double CFunctionImp::GetValue(double x, uint32_t option)
{
    if (m_nLevels != 0)
    {
        return FirstMatch(m_nCursor, x, option);
    }
    if (m_nCursor >= m_vFuncElems.size())
    {
        m_nCursor = 0;
    }
    double sum = 0.0;
    for (uint32_t i = 0; i < m_vFuncElems.size(); ++i)
    {
        if (ElementContains(i, x))
        {
            sum += ElementValue(i, x, option);
        }
    }
    return sum;
}

void CFunctionImp::GetValues(const std::vector<double>& x, std::vector<double>& y)
{
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
    {
        y[i] = GetValue(x[i], 1);
    }
}

double CFunctionImp::GetDerivative(double x, uint32_t option)
{
    const double above = GetValue(x + kDerivativeStep, option);
    const double below = GetValue(x - kDerivativeStep, option);
    return (above - below) / (2.0 * kDerivativeStep);
}

void CFunctionImp::GetDerivatives(const std::vector<double>& x, std::vector<double>& y)
{
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
    {
        y[i] = GetDerivative(x[i], 1);
    }
}

double CFunctionImp::GetInverseValue(double y, double start, double lower, double upper, uint32_t* status,
                                     double* residual)
{
    return INVERSE::Solve([this](double x) { return GetValue(x, 1); },
                          [this](double x) { return GetDerivative(x, 1); }, y, start, lower, upper,
                          kInverseTolerance * std::fabs(y), false, status, residual);
}

void CFunctionImp::GetInverseValues(const std::vector<double>& targets, std::vector<double>& xs, double start,
                                    double lower, double upper, std::vector<uint32_t>& statuses,
                                    std::vector<double>& residuals)
{
    const size_t n = std::min(targets.size(), xs.size());
    statuses.resize(n, 0);
    residuals.resize(n, 0.0);
    for (size_t i = 0; i < n; ++i)
    {
        xs[i] = GetInverseValue(targets[i], i == 0 ? start : xs[i - 1], lower, upper, &statuses[i], &residuals[i]);
    }
}

void CFunctionImp::GetXValues(std::vector<double>& out) const
{
    out.resize(m_vPoints.size());
    for (size_t i = 0; i < m_vPoints.size(); ++i)
    {
        out[i] = m_vPoints[i]->GetCoordinate();
    }
}

bool CFunctionImp::ElementContains(uint32_t i, double x) const
{
    return i < m_vFuncElems.size() && m_vFuncElems[i]->Contains(*this, x);
}

double CFunctionImp::PointCoordinate(uint32_t k) const
{
    return m_vPoints.at(k)->GetCoordinate();
}

const CGeomBaseElem& CFunctionImp::GeomElem(uint32_t g) const
{
    return *m_vGeomElems.at(g);
}

void CFunctionImp::AddPoint(double x)
{
    m_vPoints.push_back(std::make_unique<CGeomPoint1d>(x));
}

uint32_t CFunctionImp::AddGeomElem(std::unique_ptr<CGeomBaseElem> elem)
{
    m_vGeomElems.push_back(std::move(elem));
    return static_cast<uint32_t>(m_vGeomElems.size() - 1);
}

void CFunctionImp::AddFuncElem(std::unique_ptr<CFuncBaseElem> elem)
{
    m_vFuncElems.push_back(std::move(elem));
}

} // namespace KORU::QOR
