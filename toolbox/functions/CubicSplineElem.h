// The element of a cubic spline (type 6) whose second derivatives the
// creator supplies: the y list holds the n knot values, then the n second
// derivatives. Evaluation is the spline numerics of SplineNumerics.h; the
// end cubics continue beyond the knots. Without knots the value is 0.0.
#pragma once

#include "toolbox/functions/FuncBaseElem.h"

namespace KORU::QOR
{

class CSpec1dCubicSplineElem : public CFuncBaseElem
{
public:
    // Throws a CBaseException ("not initialized correctly, 2*xValues.size()
    // != yValues.size()") unless y holds exactly 2n values.
    CSpec1dCubicSplineElem(uint32_t elemIndex, const std::vector<double>& x, const std::vector<double>& y);
    CSpec1dCubicSplineElem(const CSpec1dCubicSplineElem& other) = default;
    CSpec1dCubicSplineElem& operator=(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    void GetValues(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                   uint32_t option) override;
    double GetValue(const CFunctionImp& owner, double x, uint32_t option) override;
    // (0, 0, 0, 0).
    std::vector<double> GetParameterGradient(const CFunctionImp& owner, double x, uint32_t option) override;
    void GetXValues(const CFunctionImp& owner, std::vector<double>& out) const override;
    uint32_t GetType() const override { return 6; }

    const std::vector<double>& SecondDerivatives() const { return m_vY2; }

private:
    std::vector<double> m_vX;
    std::vector<double> m_vY;
    std::vector<double> m_vY2;
};

} // namespace KORU::QOR
