/*
 * Finds a minimum or a zero of a scalar function by trying a fast interpolated step first and
 * falling back to a safe one that shrinks the interval by a fixed rule. Both searches keep the
 * best abscissa, older ones and their function values in locals, so each round costs one new
 * evaluation. A step shorter than the tolerance is lengthened to it. The result is written only
 * when the stop test is met; otherwise the status alone reports the failure.
 */
#include "toolbox/numerics/BrentSolver.h"

#include <cmath>
#include <utility>

namespace KORU::QOR
{

namespace
{

// sqrt of the smallest normalised double: the relative term of the
// minimisation's tolerance and its tolerance when none is given.
constexpr double kMinimizeRelative = 7.4583407312002034e-155;
// Twice the smallest normalised double: the relative term of the zero
// search's tolerance.
constexpr double kRootRelative = 1.1125369292535997e-308;

} // namespace

void CBrentSolver::Minimize(double a, double b, CDoubleFunctor& f, double tol, double& xmin,
                            uint32_t& status) const
{
    status = 1;
    if (tol == 0.0)
    {
        tol = kMinimizeRelative;
    }
    if (b < a)
    {
        std::swap(a, b);
    }
    if (a == b)
    {
        xmin = a;
        return;
    }

    // The golden-section fraction, about 0.381966.
    const double c = (3.0 - std::sqrt(5.0)) * 0.5;
    double x = a + c * (b - a);
    double w = x;
    double v = x;
    double fx = f.Value(x);
    double fw = fx;
    double fv = fx;

    for (int iteration = 0; iteration < kIterationLimit; ++iteration)
    {
        const double tol1 = kMinimizeRelative * std::fabs(x) + tol / 3.0;
        const double tol2 = 2.0 * tol1;
        const double xm = (a + b) * 0.5;
        // The left side is the distance from x to the farther end. For a = 0, b = 1, x = 0.4 it is
        // 0.1 + 0.5 = 0.6.
        if (std::fabs(x - xm) + (b - a) * 0.5 <= tol2)
        {
            xmin = x;
            return;
        }

        // Golden-section step into the larger part of the interval.
        const double e = x >= xm ? a - x : b - x;
        double d = c * e;

        // Parabola through the best, second-best and previous points.
        if (std::fabs(x - w) >= tol1)
        {
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0)
            {
                p = -p;
            }
            else
            {
                q = -q;
            }
            // The parabola's step p / q is taken only if it is shorter than the golden-section
            // step and lands more than tol2 inside both ends. A degenerate fit with q = 0 fails
            // the first comparison, so nothing is divided by zero.
            if (std::fabs(p) < std::fabs(q * d) && p > q * (a - x + tol2) && p < q * (b - x - tol2))
            {
                d = p / q;
            }
        }

        // Points closer than tol1 to x would give function values that differ by little more than
        // rounding.
        if (std::fabs(d) < tol1)
        {
            d = d > 0.0 ? tol1 : -tol1;
        }
        const double u = x + d;
        const double fu = f.Value(u);

        // The better of u and x stays inside the interval and the other becomes an end. w and v
        // then keep the second-best point and the one before it for the next parabola.
        if (fu <= fx)
        {
            if (u >= x)
            {
                a = x;
            }
            else
            {
                b = x;
            }
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        }
        else
        {
            if (u < x)
            {
                a = u;
            }
            else
            {
                b = u;
            }
            if (fu <= fw || w == x)
            {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            }
            else if (fu <= fv || v == x || v == w)
            {
                v = u;
                fv = fu;
            }
        }
    }
    // The stop test was never met: the last point is no result.
    status = kNoConvergence;
}

void CBrentSolver::FindRoot(double a, double b, CDoubleFunctor& f, double tol, double& root,
                            uint32_t& status) const
{
    status = 1;
    double fa = f.Value(a);
    double fb = f.Value(b);
    double c = a;
    double fc = fa;

    for (int iteration = 0; iteration < kIterationLimit; ++iteration)
    {
        const double step = b - a;
        // b must hold the smaller |f|, as it is both the result and the origin of the next step.
        if (std::fabs(fc) < std::fabs(fb))
        {
            a = b;
            fa = fb;
            b = c;
            fb = fc;
            c = a;
            fc = fa;
        }
        const double tol1 = kRootRelative * std::fabs(b) + tol * 0.5;
        const double xm = (c - b) * 0.5;
        if (std::fabs(xm) <= tol1 || fb == 0.0)
        {
            root = b;
            return;
        }

        double d = xm;
        // Interpolation is tried only if the last move was not tiny and reduced |f|; otherwise the
        // bisection step xm stands.
        if (std::fabs(step) >= tol1 && std::fabs(fa) > std::fabs(fb))
        {
            const double s = fb / fa;
            double p = 0.0;
            double q = 0.0;
            if (a == c)
            {
                // Secant step.
                p = s * (c - b);
                q = 1.0 - s;
            }
            else
            {
                // Inverse quadratic interpolation.
                const double inv = 1.0 / fc;
                const double qq = fa * inv;
                const double r = fb * inv;
                p = s * (qq * (qq - r) * (c - b) - (b - a) * (r - 1.0));
                q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
            }
            // Moves the sign into q so that p is not negative and the tests below need only one
            // side.
            if (p > 0.0)
            {
                q = -q;
            }
            else
            {
                p = -p;
            }
            // The step must stay within about three quarters of the way to c and below half the
            // last move. With b = 1 and c = 3 it must be under 1.5.
            if (p < 0.75 * q * (c - b) - 0.5 * std::fabs(q * tol1) && p < std::fabs(0.5 * q * step))
            {
                d = p / q;
            }
        }

        if (std::fabs(d) < tol1)
        {
            d = d > 0.0 ? tol1 : -tol1;
        }
        a = b;
        fa = fb;
        b += d;
        fb = f.Value(b);
        // If b and c now have the same sign, the previous b takes over as c. Given a sign change
        // at the start, this keeps the zero between b and c.
        if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0))
        {
            c = a;
            fc = fa;
        }
    }
    status = kNoConvergence;
}

} // namespace KORU::QOR
