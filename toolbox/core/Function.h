// The function handle of the toolbox: a one-dimensional function y(x) of a
// numbered kind. The handle owns one implementation (FunctionImp.h), made
// for its kind through the kind table (FunctionKinds.h), and clones it on
// copy.
//
// Creation and initialisation fail alike on every path (both constructors,
// Init and InitWithExtra): a toolbox CBaseException sets the status 2101 and
// a copy of it is raised again; any other exception sets 2100 and passes on.
// The status goes to the caller's pointer and to the handle, and after a
// failure the handle keeps no implementation, so it evaluates to 0.0.
#pragma once

#include "toolbox/core/FunctionImp.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CFunction
{
public:
    // A handle without implementation, status 1.
    CFunction();
    CFunction(uint32_t kind, const std::vector<double>& x, const std::vector<double>& y, uint32_t* status);
    CFunction(uint32_t kind, const std::vector<double>& x, const std::vector<double>& y,
              const std::vector<int32_t>& extra, uint32_t* status);
    // Clone of the other's implementation, its kind and status.
    CFunction(const CFunction& other);
    CFunction& operator=(const CFunction& other);
    // Takes the other's implementation, kind and status without a clone;
    // the other is left as a handle without implementation, status 1.
    CFunction(CFunction&& other) noexcept;
    CFunction& operator=(CFunction&& other) noexcept;
    ~CFunction();

    // Replace the implementation by a new one of the kind.
    void Init(uint32_t kind, const std::vector<double>& x, const std::vector<double>& y, uint32_t* status);
    void InitWithExtra(uint32_t kind, const std::vector<double>& x, const std::vector<double>& y,
                       const std::vector<int32_t>& extra, uint32_t* status);

    // 0.0 without implementation.
    double GetValue(double x, uint32_t option) const;
    double GetDerivative(double x, uint32_t option) const;
    // y is resized to the length of x; zeros without implementation.
    void GetValues(const std::vector<double>& x, std::vector<double>& y) const;
    void GetDerivatives(const std::vector<double>& x, std::vector<double>& y) const;

    // Without implementation: status 0, residual 0.0, result 0.0.
    double GetInverseValue(double y, double start, double lower, double upper, uint32_t* status,
                           double* residual) const;
    // GetInverseValue starting at (lower + upper) / 2.
    double GetInverseValueInRange(double y, double lower, double upper, uint32_t* status, double* residual) const;
    // xs, statuses and residuals are resized to the number of targets; all
    // zeros without implementation.
    void GetInverseValues(const std::vector<double>& targets, std::vector<double>& xs, double start, double lower,
                          double upper, std::vector<uint32_t>& statuses, std::vector<double>& residuals) const;
    // GetInverseValues starting at (lower + upper) / 2.
    void GetInverseValuesInRange(const std::vector<double>& targets, std::vector<double>& xs, double lower,
                                 double upper, std::vector<uint32_t>& statuses, std::vector<double>& residuals) const;

    uint32_t GetKind() const { return m_nKind; }
    uint32_t GetStatus() const { return m_nStatus; }
    bool HasImplementation() const { return m_pImp != nullptr; }

private:
    void Build(uint32_t kind, const std::vector<double>& x, const std::vector<double>& y,
               const std::vector<int32_t>* extra, uint32_t* status);

    uint32_t m_nKind;
    uint32_t m_nStatus;
    std::unique_ptr<IFunctionImp> m_pImp;
};

} // namespace KORU::QOR
