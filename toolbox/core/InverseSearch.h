// The inverse search shared by the function implementations and their
// elements (and the handle's built-in HPC polynomial): solve f(x) = target
// from a start value inside a bracket by Newton steps, then by bisection of
// the bracket.
//
// The bisection stops as soon as its midpoint no longer changes (the bracket
// has shrunk to neighbouring doubles): every further pass would evaluate the
// same point again, so the result is the one that running out the passes
// gives, without their cost.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace KORU::QOR::INVERSE
{

inline constexpr int kNewtonSteps = 1000;
inline constexpr int kBisectionPasses = 10000;
inline constexpr double kFlatDerivative = 1e-18;

struct SBisection
{
    double x;
    double residual;
    // The bracket had shrunk to neighbouring doubles.
    bool collapsed;
};

// Bisects [lo, hi] for r(x) = 0, with fa = r(lo), starting at the midpoint;
// a bracket end moves to the midpoint whose residual has the sign of fa.
template <class R>
SBisection Bisect(R&& r, double lo, double hi, double fa, double tol)
{
    double mid = (lo + hi) / 2.0;
    double fm = r(mid);
    for (int passes = 0; std::fabs(fm) > tol && passes < kBisectionPasses; ++passes)
    {
        if (passes > 0)
        {
            const double next = (lo + hi) / 2.0;
            if (next == mid)
            {
                return {mid, fm, true};
            }
            mid = next;
            fm = r(mid);
        }
        if ((fa < 0.0 && fm < 0.0) || (fa > 0.0 && fm > 0.0))
        {
            lo = mid;
            fa = fm;
        }
        else
        {
            hi = mid;
        }
    }
    return {mid, fm, false};
}

// A residual that one step to the neighbouring double of x cannot improve:
// within what f changes over that step, |f'(x)| times the double spacing at
// x (twice that, for the rounding of f itself).
inline bool AtDoubleSpacing(double residual, double x, double derivative)
{
    const double spacing = std::fabs(std::nextafter(x, std::numeric_limits<double>::infinity()) - x);
    return std::fabs(residual) <= 2.0 * std::fabs(derivative) * spacing;
}

// The three phases: bracket test, Newton from x0, bisection of [lo, hi].
// f and df take x; status 1 when the final residual is within tol (at most
// tol in the Newton phase, below it after the bisection), or, with
// acceptAtSpacing, when the bisection ended on neighbouring doubles with a
// residual at their spacing.
template <class F, class D>
double Solve(F&& f, D&& df, double y, double x0, double lo, double hi, double tol, bool acceptAtSpacing,
             uint32_t* status, double* residual)
{
    auto report = [&](uint32_t s, double res, double x)
    {
        if (status)
        {
            *status = s;
        }
        if (residual)
        {
            *residual = res;
        }
        return x;
    };
    auto r = [&](double x) { return f(x) - y; };

    const double fa = r(lo);
    const double fb = r(hi);
    if (fa * fb > 0.0)
    {
        return report(0, r(x0), x0);
    }

    double x = x0;
    double d = df(x);
    double res = r(x);
    for (int count = 0; count < kNewtonSteps; ++count)
    {
        if (std::fabs(res) <= tol)
        {
            return report(1, res, x);
        }
        const double step = std::fabs(d) > kFlatDerivative ? res / d : 0.0;
        const double next = x - step;
        // A step that no longer moves x leaves x, the residual and the
        // derivative as they are for every later step.
        const bool stuck = next == x;
        x = next;
        res = r(x);
        d = df(x);
        if (x <= lo || x >= hi || step == 0.0 || stuck)
        {
            break;
        }
    }

    const SBisection b = Bisect(r, lo, hi, fa, tol);
    bool ok = std::fabs(b.residual) < tol;
    if (!ok && acceptAtSpacing && b.collapsed)
    {
        ok = AtDoubleSpacing(b.residual, b.x, df(b.x));
    }
    return report(ok ? 1u : 0u, b.residual, b.x);
}

} // namespace KORU::QOR::INVERSE
