// The function handle of the toolbox: a one-dimensional function y(x) of a
// numbered kind. The handle owns one implementation and clones it on copy.
//
// Kinds available: 9, the HPC-extended polynomial. Its x list holds the lower
// and upper bound of the polynomial and the width factor w of the Gaussian
// fade-out (1.0 when missing), its y list the coefficients c0 .. cn. Inside
// [lower - 1e-10, upper + 1e-10] the value is the polynomial; outside it is
// x + (P(B) - B) * exp(-w (x - B)^2) with B the nearer bound.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CFunctionImp
{
public:
    virtual ~CFunctionImp() = default;

    virtual std::unique_ptr<CFunctionImp> Clone() const = 0;
    virtual void Init(const std::vector<double>& x, const std::vector<double>& y, uint32_t* status) = 0;
    virtual double GetValue(double x, uint32_t option) const = 0;
    virtual double GetDerivative(double x, uint32_t option) const = 0;
    // Solves f(x) = y inside [lower, upper] starting at `start`; the status is
    // 1 when a solution within the tolerance was found, else 0.
    virtual double GetInverseValue(double y, double start, double lower, double upper, uint32_t* status,
                                   double* residual) const = 0;
    virtual uint32_t GetType() const = 0;
};

class CFunction
{
public:
    // A handle without implementation, status 1.
    CFunction();
    // Creates and initialises the implementation of the kind. A toolbox
    // CBaseException sets the status to 2101 and is raised again, any other
    // exception sets 2100 and passes on.
    CFunction(uint32_t kind, const std::vector<double>& x, const std::vector<double>& y, uint32_t* status);
    CFunction(const CFunction& other);
    CFunction& operator=(const CFunction& other);
    ~CFunction();

    // Replaces the implementation by a new one of the kind; failures as for
    // the constructor.
    void Init(uint32_t kind, const std::vector<double>& x, const std::vector<double>& y, uint32_t* status);

    // 0.0 without implementation.
    double GetValue(double x, uint32_t option) const;
    double GetDerivative(double x, uint32_t option) const;
    // Without implementation: status 0, residual 0.0, result 0.0.
    double GetInverseValue(double y, double start, double lower, double upper, uint32_t* status,
                           double* residual) const;

    uint32_t GetKind() const { return m_nKind; }
    uint32_t GetStatus() const { return m_nStatus; }
    bool HasImplementation() const { return m_pImp != nullptr; }

private:
    void CreateAndInit(const std::vector<double>& x, const std::vector<double>& y, uint32_t* status);

    uint32_t m_nKind;
    uint32_t m_nStatus;
    std::unique_ptr<CFunctionImp> m_pImp;
};

} // namespace KORU::QOR
