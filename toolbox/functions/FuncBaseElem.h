// The interface of every function element: the piece of a function
// implementation that computes y(x), its derivative, its inverse and its
// parameter gradient where its geometry element applies. Every operation
// receives the owning function, from which the fixed elements read their
// points and values; the typed elements keep their own knots and ignore it.
//
// Type tags (GetType): 1 CConst1dElem, 2 CHaar1dElem, 3 CLinear1dElem,
// 4 CSpec1dLinearElem, 5 CSpec1dConstElem, 6 CSpec1dCubicSplineElem,
// 7 CSpec1dIntPolynomElemXAll, 8 CSpec1dIntPolynomElemXCopyExt,
// 9 CSpec1dRealPolynomElemXDerivExt, 10 CSpec1dIntPolynomElemHPCExt,
// 11 CSpec1dAkimaElem, 12 CSpec1dAkimaPosConstrainedElem.
//
// The option argument is passed through unchanged; only the Haar element
// reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CFunctionImp;

class CFuncBaseElem
{
public:
    explicit CFuncBaseElem(uint32_t elemIndex) : m_nElemIndex(elemIndex) {}
    CFuncBaseElem(const CFuncBaseElem&) = default;
    virtual ~CFuncBaseElem() = default;

    // Copies the element index and the value indices.
    virtual CFuncBaseElem& operator=(const CFuncBaseElem& other);
    virtual std::unique_ptr<CFuncBaseElem> Clone() const = 0;
    // y is resized to the length of x; y[i] = GetValue(owner, x[i], option).
    virtual void GetValues(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                           uint32_t option);
    virtual double GetValue(const CFunctionImp& owner, double x, uint32_t option) = 0;
    // Central difference with the step 1e-6.
    virtual double GetDerivative(const CFunctionImp& owner, double x, uint32_t option);
    // The inverse of the function implementation with the tolerance
    // max(1e-13 |y|, 1e-13). That floor can lie below what a double reaches
    // near the solution (f = 10 (x - 1234.56789) at 0 leaves about 1e-12),
    // so a bisection that ends on neighbouring doubles with a residual at
    // their spacing also succeeds.
    virtual double GetInverseValue(const CFunctionImp& owner, double y, double start, double lower, double upper,
                                   uint32_t* status, double* residual, uint32_t option);
    // One solve per target, each from the previous solution; xs, statuses
    // and residuals are resized to the number of targets.
    virtual void GetInverseValues(const CFunctionImp& owner, const std::vector<double>& targets,
                                  std::vector<double>& xs, double start, double lower, double upper,
                                  std::vector<uint32_t>& statuses, std::vector<double>& residuals, uint32_t option);
    virtual std::vector<double> GetParameterGradient(const CFunctionImp& owner, double x, uint32_t option) = 0;
    // Coordinates of the end points of the element's geometry element.
    virtual void GetXValues(const CFunctionImp& owner, std::vector<double>& out) const;
    virtual uint32_t GetType() const = 0;

    // Whether the owner's geometry element of this element holds x.
    bool Contains(const CFunctionImp& owner, double x) const;
    uint32_t GetElemIndex() const { return m_nElemIndex; }
    const std::vector<uint32_t>& GetIndices() const { return m_vIndices; }

protected:
    uint32_t m_nElemIndex;
    std::vector<uint32_t> m_vIndices;
};

} // namespace KORU::QOR
