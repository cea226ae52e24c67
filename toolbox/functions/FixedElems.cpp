/*
 * Evaluates the constant, Haar and linear elements that live on a bar. An element stores indices
 * only; coefficients, point coordinates and bar sizes are read from the owner passed to each call.
 * A copied element therefore works with whichever function it is handed to, provided that
 * function's lists match the indices.
 */
#include "toolbox/functions/FixedElems.h"

#include "toolbox/functions/FunctionImp.h"

#include <cmath>

namespace KORU::QOR
{

namespace
{

// The position in the index list is unchecked: 0 for constant and Haar elements, 0 or 1 for linear
// ones.
double Value(const CFunctionImp& owner, const std::vector<uint32_t>& indices, size_t which)
{
    return owner.Values().at(indices[which]);
}

double RootMeasure(const CFunctionImp& owner, uint32_t elemIndex)
{
    // Dividing by this root normalises a basis function: on a measure of 4 its height is 1/2, and
    // (1/2)^2 * 4 = 1.
    return std::sqrt(owner.GeomElem(elemIndex).GetMeasure());
}

} // namespace

CConst1dElem::CConst1dElem(uint32_t elemIndex, uint32_t valueIndex) : CFuncBaseElem(elemIndex)
{
    m_vIndices.push_back(valueIndex);
}

CConst1dElem& CConst1dElem::operator=(const CFuncBaseElem& other)
{
    CFuncBaseElem::operator=(other);
    return *this;
}

std::unique_ptr<CFuncBaseElem> CConst1dElem::Clone() const
{
    return std::make_unique<CConst1dElem>(*this);
}

double CConst1dElem::GetValue(const CFunctionImp& owner, double, uint32_t)
{
    return Value(owner, m_vIndices, 0) / RootMeasure(owner, m_nElemIndex);
}

std::vector<double> CConst1dElem::GetParameterGradient(const CFunctionImp& owner, double, uint32_t)
{
    return {1.0 / RootMeasure(owner, m_nElemIndex)};
}

CHaar1dElem::CHaar1dElem(uint32_t elemIndex, uint32_t valueIndex) : CFuncBaseElem(elemIndex)
{
    m_vIndices.push_back(valueIndex);
}

CHaar1dElem& CHaar1dElem::operator=(const CFuncBaseElem& other)
{
    CFuncBaseElem::operator=(other);
    return *this;
}

std::unique_ptr<CFuncBaseElem> CHaar1dElem::Clone() const
{
    return std::make_unique<CHaar1dElem>(*this);
}

double CHaar1dElem::Basis(const CFunctionImp& owner, double x, uint32_t option) const
{
    if (option == 2)
    {
        return 1.0;
    }
    const CGeomBaseElem& g = owner.GeomElem(m_nElemIndex);
    // Index 0 stands for no middle point, which works because point 0 can only be a left end. The
    // midpoint of the two ends is used then.
    const uint32_t middle = g.GetPointIndex(2);
    const double m = middle != 0 ? owner.PointCoordinate(middle)
                                 : 0.5 * (owner.PointCoordinate(g.GetPointIndex(0)) +
                                          owner.PointCoordinate(g.GetPointIndex(1)));
    const double s = RootMeasure(owner, m_nElemIndex);
    // The middle itself counts to the left half: on a bar from 0 to 4 with measure 4, x = 2 gives
    // 0.5 and x = 3 gives -0.5.
    return x <= m ? 1.0 / s : -1.0 / s;
}

double CHaar1dElem::GetValue(const CFunctionImp& owner, double x, uint32_t option)
{
    const double c = Value(owner, m_vIndices, 0);
    return option == 2 ? c : c * Basis(owner, x, option);
}

std::vector<double> CHaar1dElem::GetParameterGradient(const CFunctionImp& owner, double x, uint32_t option)
{
    // Must not touch the value list: the Haar construction calls this to compute the coefficient
    // before it is stored.
    return {Basis(owner, x, option)};
}

CLinear1dElem::CLinear1dElem(uint32_t elemIndex, uint32_t leftIndex, uint32_t rightIndex) : CFuncBaseElem(elemIndex)
{
    m_vIndices.push_back(leftIndex);
    m_vIndices.push_back(rightIndex);
}

CLinear1dElem& CLinear1dElem::operator=(const CFuncBaseElem& other)
{
    CFuncBaseElem::operator=(other);
    return *this;
}

std::unique_ptr<CFuncBaseElem> CLinear1dElem::Clone() const
{
    return std::make_unique<CLinear1dElem>(*this);
}

// The fraction of the bar left of x, not clamped: on a bar from 2 to 6 of length 4, x = 3 gives
// 0.25 and x = 7 gives 1.25.
double CLinear1dElem::Position(const CFunctionImp& owner, double x) const
{
    const CGeomBaseElem& g = owner.GeomElem(m_nElemIndex);
    return (x - owner.PointCoordinate(g.GetPointIndex(0))) / g.GetLength(owner);
}

double CLinear1dElem::GetValue(const CFunctionImp& owner, double x, uint32_t)
{
    const double t = Position(owner, x);
    // With values 10 and 20 and t = 0.25 this is 5 + 7.5 = 12.5.
    return t * Value(owner, m_vIndices, 1) + (1.0 - t) * Value(owner, m_vIndices, 0);
}

std::vector<double> CLinear1dElem::GetParameterGradient(const CFunctionImp& owner, double x, uint32_t)
{
    const double t = Position(owner, x);
    // Same order as the stored indices, left weight first.
    return {1.0 - t, t};
}

} // namespace KORU::QOR
