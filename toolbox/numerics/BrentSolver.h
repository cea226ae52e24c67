// One-dimensional searches on a scalar function object: Brent's minimisation
// (golden-section steps with parabolic interpolation) inside an interval, and
// Brent's zero search (bisection, secant and inverse quadratic
// interpolation). The solver holds nothing between calls.
#pragma once

#include "toolbox/core/DoubleFunctor.h"

#include <cstdint>

namespace KORU::QOR
{

class CBrentSolver
{
public:
    // Status of a search that did not meet its stop test within the
    // iteration limit: no convergence.
    static constexpr uint32_t kNoConvergence = 4104;
    // Evaluations of the function inside the search loop.
    static constexpr int kIterationLimit = 100;

    CBrentSolver() = default;

    // A local minimum of f on [min(a, b), max(a, b)], written to xmin.
    // status is 1 on success; kNoConvergence when the stop test was not met
    // within the iteration limit, with xmin left as it was. A tolerance of 0
    // is replaced by the smallest one the search distinguishes. a == b gives
    // a without evaluating f.
    void Minimize(double a, double b, CDoubleFunctor& f, double tol, double& xmin, uint32_t& status) const;

    // A zero of f searched from the abscissae a and b, written to root. An
    // interval without sign change is not refused: the search then ends near
    // the point of smallest |f|. status is 1 on success; kNoConvergence
    // when the stop test was not met within the iteration limit, with root
    // left as it was.
    void FindRoot(double a, double b, CDoubleFunctor& f, double tol, double& root, uint32_t& status) const;
};

} // namespace KORU::QOR
