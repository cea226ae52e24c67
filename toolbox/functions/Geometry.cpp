/*
 * Points hold one x each, and elements say where a function element applies. An element stores
 * point indices at most, so each query takes the owning function and reads the coordinates from it
 * at that moment. Both element kinds accept their end points in either order. Assignment through
 * the base classes copies only what the concrete type can use and otherwise leaves the target as
 * it was.
 */
#include "toolbox/functions/Geometry.h"

#include "toolbox/functions/FunctionImp.h"

#include <cmath>

namespace KORU::QOR
{

namespace
{

constexpr double kBarTolerance = 1e-8;

} // namespace

CGeomBasePoint& CGeomBasePoint::operator=(const CGeomBasePoint& other)
{
    if (this != &other)
    {
        m_nDim = other.m_nDim;
    }
    return *this;
}

CGeomPoint1d::CGeomPoint1d(double x) : m_dX(x)
{
    m_nDim = 1;
}

CGeomPoint1d::CGeomPoint1d(const CGeomPoint1d& other) : CGeomBasePoint(other), m_dX(other.m_dX)
{
    m_nDim = 1;
}

CGeomPoint1d& CGeomPoint1d::operator=(const CGeomBasePoint& other)
{
    if (this != &other)
    {
        CGeomBasePoint::operator=(other);
        m_dX = other.GetCoordinate();
    }
    return *this;
}

CGeomPoint1d& CGeomPoint1d::operator=(const CGeomPoint1d& other)
{
    // The cast picks the base-class overload; without it this operator would call itself without
    // end.
    return operator=(static_cast<const CGeomBasePoint&>(other));
}

std::unique_ptr<CGeomBasePoint> CGeomPoint1d::Clone() const
{
    return std::make_unique<CGeomPoint1d>(*this);
}

std::unique_ptr<CGeomBaseElem> CSpec1dElem::Clone() const
{
    return std::make_unique<CSpec1dElem>(*this);
}

bool CSpec1dElem::Contains(const CFunctionImp& owner, double x) const
{
    const double p0 = owner.PointCoordinate(0);
    const double p1 = owner.PointCoordinate(1);
    // The second half serves descending points: with point 0 at 5 and point 1 at 2, x = 3 passes
    // there.
    return (p0 <= x && x <= p1) || (p1 <= x && x <= p0);
}

double CSpec1dElem::GetLength(const CFunctionImp& owner) const
{
    return std::fabs(owner.PointCoordinate(1) - owner.PointCoordinate(0));
}

CSpec1dElem& CSpec1dElem::operator=(const CGeomBaseElem&)
{
    // The region is fixed to points 0 and 1, so there is no state to take over, whatever the
    // source is.
    return *this;
}

CBar1dElem::CBar1dElem(uint32_t start, uint32_t end) : m_vPointIndices{start, end} {}

// The middle goes last, so that entries 0 and 1 are start and end in both forms of the bar.
CBar1dElem::CBar1dElem(uint32_t start, uint32_t end, uint32_t middle) : m_vPointIndices{start, end, middle} {}

std::unique_ptr<CGeomBaseElem> CBar1dElem::Clone() const
{
    return std::make_unique<CBar1dElem>(*this);
}

bool CBar1dElem::Contains(const CFunctionImp& owner, double x) const
{
    const double p0 = owner.PointCoordinate(m_vPointIndices[0]);
    const double p1 = owner.PointCoordinate(m_vPointIndices[1]);
    // For points 1 and 2 this accepts x from 0.99999999 to 2.00000001.
    if (p0 - kBarTolerance <= x && x <= p1 + kBarTolerance)
    {
        return true;
    }
    // Descending points get the exact closed interval, without the tolerance.
    return p1 <= x && x <= p0;
}

double CBar1dElem::GetLength(const CFunctionImp& owner) const
{
    return std::fabs(owner.PointCoordinate(m_vPointIndices[1]) - owner.PointCoordinate(m_vPointIndices[0]));
}

double CBar1dElem::GetMeasure() const
{
    // Converted before subtracting, since unsigned indices would wrap: start 7 and end 3 give -4.
    return static_cast<double>(m_vPointIndices[1]) - static_cast<double>(m_vPointIndices[0]);
}

uint32_t CBar1dElem::GetPointIndex(uint32_t i) const
{
    // A middle is reachable as index 2 although GetPointCount says 2. The fallback 0 is itself a
    // valid point index, so the result alone does not tell that i was out of range.
    return i < m_vPointIndices.size() ? m_vPointIndices[i] : 0;
}

CBar1dElem& CBar1dElem::operator=(const CGeomBaseElem& other)
{
    const auto* bar = dynamic_cast<const CBar1dElem*>(&other);
    if (bar && bar != this && other.GetType() == GetType())
    {
        // The whole list is replaced, so the bar gains or loses a middle with it.
        m_vPointIndices = bar->m_vPointIndices;
    }
    return *this;
}

} // namespace KORU::QOR
