/*
 * Evaluates a cubic curve from nodes and slopes that the constructor cuts out of a single y list.
 * Single and batch evaluation both call the numerics and then pass each result through EndOrFloor,
 * so the end node and the floor are treated alike in both. The constrained class reuses all of
 * this and changes only the clamp mode and the type number, which the base reads through virtual
 * calls.
 */
#include "toolbox/functions/AkimaElems.h"

#include "toolbox/core/BaseException.h"
#include "toolbox/numerics/Akima.h"

#include <algorithm>
#include <cstddef>

namespace KORU::QOR
{

namespace
{

constexpr double kNoFloor = -8.98846567431158e307; // -2^1023

} // namespace

CSpec1dAkimaElem::CSpec1dAkimaElem(uint32_t elemIndex, const std::vector<double>& x, const std::vector<double>& y)
    : CFuncBaseElem(elemIndex), m_dFloor(kNoFloor)
{
    const size_t n = x.size();
    // Three nodes need six values; a seventh becomes the floor and further ones are ignored.
    if (y.size() < 2 * n)
    {
        KORU_QOR_THROW_BASE_EXCEPTION("not initialized correctly, 2*xValues.size() > yValues.size()");
    }
    const auto mid = y.begin() + static_cast<std::ptrdiff_t>(n);
    m_vX = x;
    m_vY.assign(y.begin(), mid);
    m_vSlopes.assign(mid, mid + static_cast<std::ptrdiff_t>(n));
    if (y.size() > 2 * n)
    {
        m_dFloor = y[2 * n];
    }
}

CSpec1dAkimaElem& CSpec1dAkimaElem::operator=(const CFuncBaseElem& other)
{
    if (&other != this)
    {
        CFuncBaseElem::operator=(other);
        const auto* same = dynamic_cast<const CSpec1dAkimaElem*>(&other);
        // The cast alone would also accept a constrained element as the source of a plain one.
        // Comparing type numbers prevents that; on a mismatch only the base class part is
        // assigned.
        if (same && other.GetType() == GetType())
        {
            m_dFloor = same->m_dFloor;
            m_vX = same->m_vX;
            m_vY = same->m_vY;
            m_vSlopes = same->m_vSlopes;
        }
    }
    return *this;
}

std::unique_ptr<CFuncBaseElem> CSpec1dAkimaElem::Clone() const
{
    return std::make_unique<CSpec1dAkimaElem>(*this);
}

// The last node is an end: its value is the node value, not the end of the
// last interval's cubic, which rounding leaves a few units off it.
double CSpec1dAkimaElem::EndOrFloor(double x, double value) const
{
    if (m_vX.size() >= 3 && x == m_vX.back())
    {
        value = m_vY.back();
    }
    // The floor is applied last, so it can raise the end node's value too. A NaN value passes
    // through, because the comparison inside std::max is false for it.
    return std::max(value, m_dFloor);
}

void CSpec1dAkimaElem::GetValues(const CFunctionImp&, const std::vector<double>& x, std::vector<double>& y,
                                 uint32_t)
{
    y.assign(x.size(), 0.0);
    std::vector<double> derivatives;
    uint32_t status = 0;
    AkimaValues(x, y, derivatives, m_vX, m_vY, m_vSlopes, status, ClampMode());
    // The status is not read. If the routine leaves y at another length, it is refilled with zeros
    // so that the loop below can index it by x.
    if (y.size() != x.size())
    {
        y.assign(x.size(), 0.0);
    }
    for (size_t i = 0; i < x.size(); ++i)
    {
        y[i] = EndOrFloor(x[i], y[i]);
    }
}

double CSpec1dAkimaElem::GetValue(const CFunctionImp&, double x, uint32_t)
{
    double value = 0.0;
    double derivative = 0.0;
    uint32_t status = 0;
    AkimaValue(x, value, derivative, m_vX, m_vY, m_vSlopes, status, ClampMode());
    return EndOrFloor(x, value);
}

std::vector<double> CSpec1dAkimaElem::GetParameterGradient(const CFunctionImp&, double, uint32_t)
{
    return std::vector<double>(4, 0.0);
}

void CSpec1dAkimaElem::GetXValues(const CFunctionImp&, std::vector<double>& out) const
{
    out = m_vX;
}

CSpec1dAkimaPosConstrainedElem& CSpec1dAkimaPosConstrainedElem::operator=(const CFuncBaseElem& other)
{
    CSpec1dAkimaElem::operator=(other);
    return *this;
}

// Needs its own override: the inherited Clone would build a plain element and lose the clamp mode.
std::unique_ptr<CFuncBaseElem> CSpec1dAkimaPosConstrainedElem::Clone() const
{
    return std::make_unique<CSpec1dAkimaPosConstrainedElem>(*this);
}

} // namespace KORU::QOR
