// Polynomial elements, one polynomial over the whole element, with
// coefficients c_0 .. c_d (constant first; an empty list means (0.0)):
//   7 XAll      P(x) everywhere;
//   8 XCopyExt  P(x) inside [lower, upper], x itself outside;
//   9 XDerivExt s(x) Q(x^b) inside, with s = (x^b)^a, continued outside by
//               the tangent at the nearer bound;
//  10 HPCExt    P(x) inside; outside x + (P(B) - B) exp(-w (x - B)^2) with
//               B the nearer bound and w the width factor: the calibrators'
//               HPC mass correction.
// Inside means lower - 1e-10 <= x <= upper + 1e-10. Bounds given in
// descending order are swapped, so that the continuation outside always
// evaluates inside.
#pragma once

#include "toolbox/functions/FuncBaseElem.h"

namespace KORU::QOR
{

class CSpec1dPolynomElem : public CFuncBaseElem
{
public:
    // d + 1 zeros.
    std::vector<double> GetParameterGradient(const CFunctionImp& owner, double x, uint32_t option) override;
    const std::vector<double>& Coefficients() const { return m_vCoeff; }

protected:
    CSpec1dPolynomElem(uint32_t elemIndex, const std::vector<double>& coefficients);
    CSpec1dPolynomElem(const CSpec1dPolynomElem&) = default;
    // Base part always; the fields of the same type only.
    void AssignFrom(const CFuncBaseElem& other);
    double P(double x) const;
    double DP(double x) const;

    std::vector<double> m_vCoeff;
    int32_t m_nDegree;
    // Lower, upper (and for HPCExt the width factor); empty for XAll.
    std::vector<double> m_vBounds;
    double m_dA = 0.0;
    double m_dB = 1.0;
};

class CSpec1dIntPolynomElemXAll : public CSpec1dPolynomElem
{
public:
    CSpec1dIntPolynomElemXAll(uint32_t elemIndex, const std::vector<double>& coefficients);
    CSpec1dIntPolynomElemXAll(const CSpec1dIntPolynomElemXAll&) = default;
    CSpec1dIntPolynomElemXAll& operator=(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    void GetValues(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                   uint32_t option) override;
    double GetValue(const CFunctionImp& owner, double x, uint32_t option) override;
    double GetDerivative(const CFunctionImp& owner, double x, uint32_t option) override;
    uint32_t GetType() const override { return 7; }
};

// The bounded forms share the continuation solver of their inverse: each
// target starts from the previous solution, with f(lower) and f(upper)
// evaluated once per call.
class CSpec1dBoundedPolynomElem : public CSpec1dPolynomElem
{
public:
    void GetInverseValues(const CFunctionImp& owner, const std::vector<double>& targets, std::vector<double>& xs,
                          double start, double lower, double upper, std::vector<uint32_t>& statuses,
                          std::vector<double>& residuals, uint32_t option) override;
    double Lower() const { return m_vBounds[0]; }
    double Upper() const { return m_vBounds[1]; }

protected:
    using CSpec1dPolynomElem::CSpec1dPolynomElem;
    CSpec1dBoundedPolynomElem(const CSpec1dBoundedPolynomElem&) = default;
    bool Inside(double x) const;
    // Puts the first two bounds in ascending order.
    void OrderBounds();
    // y resized to x, each entry the element's GetValue.
    void ValuesPerPoint(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                        uint32_t option);
};

class CSpec1dIntPolynomElemXCopyExt : public CSpec1dBoundedPolynomElem
{
public:
    // Fewer than two x values: bounds -2^1023 .. 2^1023.
    CSpec1dIntPolynomElemXCopyExt(uint32_t elemIndex, const std::vector<double>& x,
                                  const std::vector<double>& coefficients);
    CSpec1dIntPolynomElemXCopyExt(const CSpec1dIntPolynomElemXCopyExt&) = default;
    CSpec1dIntPolynomElemXCopyExt& operator=(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    void GetValues(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                   uint32_t option) override;
    double GetValue(const CFunctionImp& owner, double x, uint32_t option) override;
    double GetDerivative(const CFunctionImp& owner, double x, uint32_t option) override;
    uint32_t GetType() const override { return 8; }
};

class CSpec1dRealPolynomElemXDerivExt : public CSpec1dBoundedPolynomElem
{
public:
    // Exactly two x values are the bounds, a negative one raised to 0;
    // otherwise [1e-10, 1]. The derivative inside uses x^(a + b - 1) as the
    // prefactor's derivative (exact for a = 0), which stored calibrations
    // rely on.
    CSpec1dRealPolynomElemXDerivExt(uint32_t elemIndex, const std::vector<double>& x,
                                    const std::vector<double>& coefficients, double a, double b);
    CSpec1dRealPolynomElemXDerivExt(const CSpec1dRealPolynomElemXDerivExt&) = default;
    CSpec1dRealPolynomElemXDerivExt& operator=(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    void GetValues(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                   uint32_t option) override;
    double GetValue(const CFunctionImp& owner, double x, uint32_t option) override;
    double GetDerivative(const CFunctionImp& owner, double x, uint32_t option) override;
    uint32_t GetType() const override { return 9; }
    double A() const { return m_dA; }
    double B() const { return m_dB; }

private:
    double InsideValue(double x) const;
    double InsideDerivative(double x) const;
};

class CSpec1dIntPolynomElemHPCExt : public CSpec1dBoundedPolynomElem
{
public:
    // Fewer than two x values: bounds -2^1023 .. 2^1023; no third value:
    // width factor 1.0.
    CSpec1dIntPolynomElemHPCExt(uint32_t elemIndex, const std::vector<double>& x,
                                const std::vector<double>& coefficients);
    CSpec1dIntPolynomElemHPCExt(const CSpec1dIntPolynomElemHPCExt&) = default;
    CSpec1dIntPolynomElemHPCExt& operator=(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    void GetValues(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                   uint32_t option) override;
    double GetValue(const CFunctionImp& owner, double x, uint32_t option) override;
    double GetDerivative(const CFunctionImp& owner, double x, uint32_t option) override;
    uint32_t GetType() const override { return 10; }
    virtual double GetHPCValue(double x) const;
    virtual double GetHPCDerivative(double x) const;
    double Width() const { return m_vBounds[2]; }

private:
    // The value outside for the bound B and its offset P(B) - B.
    double Faded(double x, double bound, double offset) const;
};

} // namespace KORU::QOR
