// Levenberg-Marquardt least squares over a parameter functor, by MINPACK's
// lmder (the functor's own Jacobian) or lmdif (forward differences).
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// What the fitter needs of a model: the four operations it calls. The
// parameter functors of the function objects implement it.
class ILeastSquaresFunctor
{
public:
    virtual ~ILeastSquaresFunctor() = default;

    // The vector the fitter varies; the result is its length.
    virtual uint32_t GetFreeParameters(std::vector<double>& out) = 0;
    // Takes a trial vector; the result is the number of values taken, and
    // anything but the vector's length refuses it.
    virtual uint32_t SetFreeParameters(const std::vector<double>& in) = 0;
    // y enters as the measurements at x and leaves as model - measurement.
    // mode below 1 selects the functor's own mode; the fitter passes -1.
    virtual int32_t Residuals(const std::vector<double>& x, std::vector<double>& y, int32_t mode) = 0;
    // d residual_i / d parameter_k into out[k * m + i]; the result is the
    // number of entries written, and below 1 tells the fitter to
    // differentiate numerically.
    virtual uint32_t Jacobian(const std::vector<double>& x, const std::vector<double>& y, double* out) = 0;
};

class CLevenbergMarquardt
{
public:
    // Info codes. 0 to 8 are MINPACK's: 0 improper input (no points, no
    // free parameters, fewer points than parameters, x and y of different
    // lengths, a tolerance below 0); 1 to 4 converged (relative reduction
    // of the sum of squares, relative step, both, residuals orthogonal to
    // the Jacobian); 5 the evaluation limit reached; 6 to 8 the tolerance
    // too small to improve further.
    static constexpr uint32_t kInfoImproperInput = 0;
    static constexpr uint32_t kInfoTooManyEvaluations = 5;
    // The functor refused a trial vector or gave a residual list of the
    // wrong length: the fit stops at the last accepted vector.
    static constexpr uint32_t kInfoFunctorRefused = 9;

    CLevenbergMarquardt() = default;
    ~CLevenbergMarquardt() = default;

    // Fits the functor's free parameters to (x, y), starting from its
    // current ones; the tolerance bounds both the relative reduction of the
    // sum of squares and the relative step. mode 2 scales the parameters
    // by unit factors; any other mode lets MINPACK scale them by the
    // Jacobian's column norms. The functor is left holding the result
    // vector. info and evaluations (function evaluations, forward
    // differences included) are written when not null.
    void Fit(const std::vector<double>& x, const std::vector<double>& y, ILeastSquaresFunctor& functor,
             double tolerance, uint32_t maxEvaluations, uint32_t mode, uint32_t* info, uint32_t* evaluations);
};

} // namespace KORU::QOR
