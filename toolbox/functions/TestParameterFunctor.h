// Two closed-form models with analytic Jacobians for checking a fitter:
// kind 1, the parabola a^2 x^2 in one parameter a; kind 2, the difference of
// two exponentials p0 (exp(p1 x) - exp(p2 x)). Any other kind is 0
// everywhere and offers no Jacobian.
#pragma once

#include "toolbox/functions/ParameterFunctor.h"

namespace KORU::QOR
{

class CTestParameterFunctorImp : public CParameterFunctorImp
{
public:
    explicit CTestParameterFunctorImp(uint32_t kind) : m_nKind(kind) {}

    double Value(double x) override;
    void GetParameters(std::vector<double>& out) override { out = m_vParameters; }
    // Kind 1 needs one value and kind 2 three: a shorter list is refused
    // (nothing stored, result 0).
    uint32_t SetParameters(const std::vector<double>& in) override;
    uint32_t Jacobian(const std::vector<double>& x, const std::vector<double>& y, double* out) override;

private:
    uint32_t m_nKind;
    double m_dA = 0.0;
    std::vector<double> m_vParameters;
};

} // namespace KORU::QOR
