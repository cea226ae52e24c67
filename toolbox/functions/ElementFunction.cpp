/*
 * Builds one typed element over the whole data range and forwards evaluation to it. Init picks the
 * element from the type number given at construction, then records the two end points, one
 * geometry element and the value list before storing the element itself. Until Init has succeeded
 * there is no element, and the accessors that every forwarding method goes through throw. The
 * function passes itself along as owner with each call.
 */
#include "toolbox/functions/ElementFunction.h"

#include "toolbox/core/BaseException.h"
#include "toolbox/functions/AkimaElems.h"
#include "toolbox/functions/ConstLinearElems.h"
#include "toolbox/functions/CubicSplineElem.h"
#include "toolbox/functions/PolynomialElems.h"

namespace KORU::QOR
{

namespace
{

const char* const kSource = "CSpec1dElemFunc";
constexpr uint32_t kHPCElementType = 10;
constexpr double kUnbounded = 8.98846567431158e307; // 2^1023

// The exponents of element type 9 from the extra integers.
void Exponents(const std::vector<int32_t>& extra, double& a, double& b)
{
    // The defaults go in first because a short list returns early and each fraction falls back on
    // its own: (1, 2, 3, 2) gives a = 0.5 and b = 1.5, while (1, 0, 3, 2) leaves a at 0 and still
    // sets b to 1.5.
    a = 0.0;
    b = 1.0;
    if (extra.size() < 4)
    {
        return;
    }
    if (extra[1] >= 1)
    {
        // Both integers are converted before dividing; an integer division would turn 1/2 into 0.
        a = static_cast<double>(extra[0]) / static_cast<double>(extra[1]);
    }
    if (extra[3] >= 1)
    {
        b = static_cast<double>(extra[2]) / static_cast<double>(extra[3]);
    }
}

// The extra integers matter to type 9 alone and are turned into plain numbers here, so they must
// be set before Init runs.
std::unique_ptr<CFuncBaseElem> MakeElement(uint32_t type, uint32_t index, const std::vector<double>& x,
                                           const std::vector<double>& y, const std::vector<int32_t>& extra)
{
    switch (type)
    {
    case 5:
        return std::make_unique<CSpec1dConstElem>(index, x, y);
    case 6:
        return std::make_unique<CSpec1dCubicSplineElem>(index, x, y);
    case 7:
        // The one element made without x; the function still takes its end points from x in Init.
        return std::make_unique<CSpec1dIntPolynomElemXAll>(index, y);
    case 8:
        return std::make_unique<CSpec1dIntPolynomElemXCopyExt>(index, x, y);
    case 9:
    {
        double a = 0.0;
        double b = 1.0;
        Exponents(extra, a, b);
        return std::make_unique<CSpec1dRealPolynomElemXDerivExt>(index, x, y, a, b);
    }
    case 10:
        return std::make_unique<CSpec1dIntPolynomElemHPCExt>(index, x, y);
    case 11:
        return std::make_unique<CSpec1dAkimaElem>(index, x, y);
    case 12:
        return std::make_unique<CSpec1dAkimaPosConstrainedElem>(index, x, y);
    default:
        // Covers type 4 and every unlisted number. The function keeps the number it was given: for
        // 99, GetElemType returns 99 while the element reports 4.
        return std::make_unique<CSpec1dLinearElem>(index, x, y);
    }
}

} // namespace

CSpec1dElementFunction::CSpec1dElementFunction(uint32_t elemType) : m_nElemType(elemType) {}

std::unique_ptr<IFunctionImp> CSpec1dElementFunction::Clone() const
{
    return std::make_unique<CSpec1dElementFunction>(*this);
}

void CSpec1dElementFunction::Init(const std::vector<double>& x, const std::vector<double>& y, uint32_t*)
{
    // The HPC polynomial (type 10) reads x as its bounds, and without them
    // it is unbounded, as the handle's built-in entry of kind 9 has always
    // taken it: its points then lie at the unbounded limits.
    const bool unboundedHPC = x.empty() && m_nElemType == kHPCElementType;
    if (x.empty() && !unboundedHPC)
    {
        throw EXCEPTION::CBaseException::MakeContainerEmpty(kSource, static_cast<uint32_t>(__LINE__));
    }
    // The element is made first, so that one refusing the data leaves the
    // function as it was.
    std::unique_ptr<CFuncBaseElem> element = MakeElement(m_nElemType, 0, x, y, m_vExtra);
    m_nLevels = 1;
    // The range is the first and last entry as given, not the smallest and largest; nothing here
    // sorts x.
    AddPoint(unboundedHPC ? -kUnbounded : x.front());
    AddPoint(unboundedHPC ? kUnbounded : x.back());
    AddGeomElem(std::make_unique<CSpec1dElem>());
    // The step function and the polyline hold the values already: the
    // value list shares them rather than holding a second copy.
    const auto* knots = dynamic_cast<const CSpec1dKnotElem*>(element.get());
    // Has to happen while the local pointer still owns the element, since the move below empties
    // it.
    if (knots != nullptr)
    {
        m_vValues.Share(knots->SharedYValues());
    }
    else
    {
        // The list is kept whole: for a cubic spline it holds the second derivatives behind the
        // knot values.
        m_vValues = y;
    }
    AddFuncElem(std::move(element));
}

void CSpec1dElementFunction::CheckElement() const
{
    if (!HasElements())
    {
        throw EXCEPTION::CBaseException("BaseException", "not initialized correctly, m_vFuncElems empty", kSource,
                                        static_cast<uint32_t>(__LINE__), 0);
    }
}

// Gives a non-const element because the element's evaluation methods are themselves non-const;
// Element is the read-only counterpart.
CFuncBaseElem& CSpec1dElementFunction::Checked()
{
    CheckElement();
    return FuncElem(0);
}

const CFuncBaseElem& CSpec1dElementFunction::Element() const
{
    CheckElement();
    return FuncElem(0);
}

double CSpec1dElementFunction::GetValue(double x, uint32_t option)
{
    return Checked().GetValue(*this, x, option);
}

void CSpec1dElementFunction::GetValues(const std::vector<double>& x, std::vector<double>& y)
{
    Checked().GetValues(*this, x, y, 1);
}

double CSpec1dElementFunction::GetDerivative(double x, uint32_t option)
{
    return Checked().GetDerivative(*this, x, option);
}

double CSpec1dElementFunction::GetInverseValue(double y, double start, double lower, double upper,
                                               uint32_t* status, double* residual)
{
    return Checked().GetInverseValue(*this, y, start, lower, upper, status, residual, 1);
}

void CSpec1dElementFunction::GetInverseValues(const std::vector<double>& targets, std::vector<double>& xs,
                                              double start, double lower, double upper,
                                              std::vector<uint32_t>& statuses, std::vector<double>& residuals)
{
    Checked().GetInverseValues(*this, targets, xs, start, lower, upper, statuses, residuals, 1);
}

void CSpec1dElementFunction::GetXValues(std::vector<double>& out) const
{
    // Asks the element because the function itself has recorded just the two end points.
    Element().GetXValues(*this, out);
}

} // namespace KORU::QOR
