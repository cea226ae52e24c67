// The three elements of the fixed-element function. They keep no data of
// their own: the region is the owner's bar (geometry element m_nElemIndex),
// the knots are the owner's points and the value or coefficient is the
// owner's value list at the element's value indices. The constant and Haar
// elements are normalised by the square root of the bar's size in sample
// steps, so that a function built of them is an orthonormal expansion in
// sample-index space.
#pragma once

#include "toolbox/functions/FuncBaseElem.h"

namespace KORU::QOR
{

// V / sqrt(measure) on its bar (type 1).
class CConst1dElem : public CFuncBaseElem
{
public:
    CConst1dElem(uint32_t elemIndex, uint32_t valueIndex);
    CConst1dElem(const CConst1dElem&) = default;
    CConst1dElem& operator=(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    double GetValue(const CFunctionImp& owner, double x, uint32_t option) override;
    // (1 / sqrt(measure)).
    std::vector<double> GetParameterGradient(const CFunctionImp& owner, double x, uint32_t option) override;
    uint32_t GetType() const override { return 1; }
};

// +c / sqrt(measure) up to the bar's middle, -c / sqrt(measure) right of it;
// with option 2 the bare coefficient c (type 2).
class CHaar1dElem : public CFuncBaseElem
{
public:
    CHaar1dElem(uint32_t elemIndex, uint32_t valueIndex);
    CHaar1dElem(const CHaar1dElem&) = default;
    CHaar1dElem& operator=(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    double GetValue(const CFunctionImp& owner, double x, uint32_t option) override;
    // The basis function: the value with c = 1.
    std::vector<double> GetParameterGradient(const CFunctionImp& owner, double x, uint32_t option) override;
    uint32_t GetType() const override { return 2; }

private:
    double Basis(const CFunctionImp& owner, double x, uint32_t option) const;
};

// The straight line from V[left] at the bar's start to V[right] at its end,
// continued beyond both (type 3).
class CLinear1dElem : public CFuncBaseElem
{
public:
    CLinear1dElem(uint32_t elemIndex, uint32_t leftIndex, uint32_t rightIndex);
    CLinear1dElem(const CLinear1dElem&) = default;
    CLinear1dElem& operator=(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    double GetValue(const CFunctionImp& owner, double x, uint32_t option) override;
    // (1 - t, t).
    std::vector<double> GetParameterGradient(const CFunctionImp& owner, double x, uint32_t option) override;
    uint32_t GetType() const override { return 3; }

private:
    double Position(const CFunctionImp& owner, double x) const;
};

} // namespace KORU::QOR
