// The function implementation of one typed element over all the data (the
// handle's kinds other than the fixed-element ones). Its evaluations go
// straight to that element, with option 1 for the list forms and the
// inverse; the element search of the base is not used.
//
// Element types: 4 linear, 5 constant, 6 cubic spline, 7 to 10 the
// polynomials, 11 and 12 Akima; any other type builds a linear element.
// Type 9 reads its exponents a and b from the extra list as two fractions
// extra[0] / extra[1] and extra[2] / extra[3] (a = 0 and b = 1 when the list
// is shorter than four or a denominator is below 1).
#pragma once

#include "toolbox/functions/FunctionImp.h"

namespace KORU::QOR
{

class CSpec1dElementFunction : public CFunctionImp
{
public:
    explicit CSpec1dElementFunction(uint32_t elemType);
    CSpec1dElementFunction(const CSpec1dElementFunction& other) = default;

    std::unique_ptr<IFunctionImp> Clone() const override;
    // Throws "Container(s) empty" (category 2) for an empty x list, leaving
    // the function unchanged (except for type 10, whose empty bound list
    // means unbounded); elements throw for y lists they cannot use.
    void Init(const std::vector<double>& x, const std::vector<double>& y, uint32_t* status) override;
    // Each of these throws "not initialized correctly, m_vFuncElems empty"
    // on a function without element.
    double GetValue(double x, uint32_t option) override;
    void GetValues(const std::vector<double>& x, std::vector<double>& y) override;
    double GetDerivative(double x, uint32_t option) override;
    double GetInverseValue(double y, double start, double lower, double upper, uint32_t* status,
                           double* residual) override;
    void GetInverseValues(const std::vector<double>& targets, std::vector<double>& xs, double start, double lower,
                          double upper, std::vector<uint32_t>& statuses, std::vector<double>& residuals) override;
    void GetXValues(std::vector<double>& out) const override;
    uint32_t GetType() const override { return 1; }

    uint32_t GetElemType() const { return m_nElemType; }
    // The element, for inspection; throws like the evaluations without one.
    const CFuncBaseElem& Element() const;

private:
    void CheckElement() const;
    CFuncBaseElem& Checked();

    uint32_t m_nElemType;
};

} // namespace KORU::QOR
