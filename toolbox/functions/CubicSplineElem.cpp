/*
 * Evaluates a cubic spline from knots, values and second derivatives that the caller has already
 * worked out. The constructor splits the single y list into the two halves that both evaluation
 * forms then pass, with the knots, to the shared spline routines. No interval cursor is kept in
 * the element, and the owner and option arguments go unused.
 */
#include "toolbox/functions/CubicSplineElem.h"

#include "toolbox/core/BaseException.h"
#include "toolbox/core/SplineNumerics.h"

namespace KORU::QOR
{

CSpec1dCubicSplineElem::CSpec1dCubicSplineElem(uint32_t elemIndex, const std::vector<double>& x,
                                               const std::vector<double>& y)
    : CFuncBaseElem(elemIndex)
{
    const size_t n = x.size();
    // Checked before the split, whose iterators would otherwise run past a short y. Three knots
    // need six values: (5, 6, 7, 0, 3, 0) becomes values 5, 6, 7 and second derivatives 0, 3, 0.
    // Two empty lists pass.
    if (2 * n != y.size())
    {
        throw EXCEPTION::CBaseException("BaseException", "not initialized correctly, 2*xValues.size() != yValues.size()",
                                        ".\\CSpec1dCubicSplineElem", 119, 0);
    }
    m_vX = x;
    m_vY.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
    m_vY2.assign(y.begin() + static_cast<std::ptrdiff_t>(n), y.end());
}

CSpec1dCubicSplineElem& CSpec1dCubicSplineElem::operator=(const CFuncBaseElem& other)
{
    if (&other != this)
    {
        CFuncBaseElem::operator=(other);
        const auto* same = dynamic_cast<const CSpec1dCubicSplineElem*>(&other);
        // An element of another type hands over its base part only; the knots here stay.
        if (same && other.GetType() == GetType())
        {
            m_vX = same->m_vX;
            m_vY = same->m_vY;
            m_vY2 = same->m_vY2;
        }
    }
    return *this;
}

std::unique_ptr<CFuncBaseElem> CSpec1dCubicSplineElem::Clone() const
{
    return std::make_unique<CSpec1dCubicSplineElem>(*this);
}

void CSpec1dCubicSplineElem::GetValues(const CFunctionImp&, const std::vector<double>& x, std::vector<double>& y,
                                       uint32_t)
{
    y.assign(x.size(), 0.0);
    // Without knots, or for an empty x list, the zeros stand.
    SplineInterpolateVector(m_vX, m_vY, m_vY2, x, y);
}

double CSpec1dCubicSplineElem::GetValue(const CFunctionImp&, double x, uint32_t)
{
    double y = 0.0;
    SplineInterpolate(m_vX, m_vY, m_vY2, x, y);
    return y;
}

std::vector<double> CSpec1dCubicSplineElem::GetParameterGradient(const CFunctionImp&, double, uint32_t)
{
    return std::vector<double>(4, 0.0);
}

void CSpec1dCubicSplineElem::GetXValues(const CFunctionImp&, std::vector<double>& out) const
{
    out = m_vX;
}

} // namespace KORU::QOR
