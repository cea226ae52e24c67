// The interface of a function object's implementation, the object that the
// handle CFunction owns. The function-object library's CFunctionImp derives
// from it and gives the bodies; the handle knows no more than this.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class IFunctionImp
{
public:
    virtual ~IFunctionImp() = default;

    // A new copy made by the class's copy constructor.
    virtual std::unique_ptr<IFunctionImp> Clone() const = 0;
    // Keeps the integer list, then runs Init(x, y, status).
    virtual void InitWithExtra(const std::vector<double>& x, const std::vector<double>& y,
                               const std::vector<int32_t>& extra, uint32_t* status) = 0;
    // Builds the function from the two lists; the status is not written.
    virtual void Init(const std::vector<double>& x, const std::vector<double>& y, uint32_t* status) = 0;
    // Evaluation may move search cursors, so it is not const: one object is
    // evaluated by one thread at a time.
    virtual double GetValue(double x, uint32_t option) = 0;
    // y[i] = GetValue(x[i], 1) for i below the smaller length; y is not resized.
    virtual void GetValues(const std::vector<double>& x, std::vector<double>& y) = 0;
    virtual double GetDerivative(double x, uint32_t option) = 0;
    // Solves f(x) = y inside [lower, upper] from `start`; status 1 when a
    // solution within the tolerance was found, else 0.
    virtual double GetInverseValue(double y, double start, double lower, double upper, uint32_t* status,
                                   double* residual) = 0;
    // One solve per target below the smaller of the two lengths, each from
    // the previous solution; statuses and residuals are resized to that count.
    virtual void GetInverseValues(const std::vector<double>& targets, std::vector<double>& xs, double start,
                                  double lower, double upper, std::vector<uint32_t>& statuses,
                                  std::vector<double>& residuals) = 0;
    // The coordinates of the function's points.
    virtual void GetXValues(std::vector<double>& out) const = 0;
    // 1 for an element function, 2 for a fixed-element function.
    virtual uint32_t GetType() const = 0;
};

} // namespace KORU::QOR
