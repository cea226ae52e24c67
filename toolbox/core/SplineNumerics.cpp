/*
 * Computes the second derivatives of a cubic spline through a knot table and evaluates the spline
 * at one point or over a list. SplineSecondDerivatives has to run first: its y2a goes, with the
 * same xa and ya, into the evaluators. These check the table, answer a single knot directly, and
 * otherwise find the interval of x and apply its cubic. The list evaluators carry the interval
 * from one x to the next, but no state outlives a call.
 */
#include "toolbox/core/SplineNumerics.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace KORU::QOR
{

namespace
{

constexpr double kNaturalEnd = 9.9e9;
constexpr double kZeroBelow = 1e-10;

// Zero for tiny or non-finite values (NaN compares as tiny).
double Cleaned(double v)
{
    // The isfinite test is there for infinities, which pass the magnitude test.
    return (!(std::fabs(v) >= kZeroBelow) || !std::isfinite(v)) ? 0.0 : v;
}

// The interval [klo, klo + 1] of x by bisection; an x on a knot lies in the
// interval that starts there (the last knot in the last interval).
size_t Bisect(const std::vector<double>& xa, double x)
{
    // Needs at least two knots, since callers go on to read klo + 1. For knots 0, 1, 2, 3 and x =
    // 2 the bounds go (0, 3), (1, 3), (2, 3) and the result is 2; a NaN x ends at 0.
    size_t klo = 0;
    size_t khi = xa.size() - 1;
    while (khi - klo > 1)
    {
        const size_t k = (khi + klo) / 2;
        if (x >= xa[k])
        {
            klo = k;
        }
        else
        {
            khi = k;
        }
    }
    return klo;
}

double Cubic(const std::vector<double>& xa, const std::vector<double>& ya, const std::vector<double>& y2a,
             size_t klo, double x)
{
    const size_t khi = klo + 1;
    const double h = xa[khi] - xa[klo];
    const double a = (xa[khi] - x) / h;
    const double b = (x - xa[klo]) / h;
    return a * ya[klo] + b * ya[khi] + ((a * a * a - a) * y2a[klo] + (b * b * b - b) * y2a[khi]) * (h * h) / 6.0;
}

// Moves [klo, klo + 1] towards x: one step, then bisection when x is still
// outside (and not beyond the table's ends).
void Track(const std::vector<double>& xa, double x, size_t& klo)
{
    const size_t last = xa.size() - 1;
    // An x on the upper knot stays here, unlike in Bisect, but both neighbouring cubics give the
    // knot's value. With knots 0, 1, 2, 3, klo = 0 and x = 2.5, the step to 1 falls short and
    // Bisect returns 2.
    if (x > xa[klo + 1] && klo + 1 < last)
    {
        ++klo;
        if (x > xa[klo + 1] && klo + 1 < last)
        {
            klo = Bisect(xa, x);
        }
    }
    if (x < xa[klo] && klo >= 1)
    {
        --klo;
        if (x < xa[klo] && klo != 0)
        {
            klo = Bisect(xa, x);
        }
    }
}

uint32_t TableStatus(const std::vector<double>& xa, const std::vector<double>& ya, const std::vector<double>& y2a)
{
    if (xa.empty())
    {
        return kSplineEmptyInput;
    }
    if (ya.size() < xa.size() || y2a.size() < xa.size())
    {
        return kSplineShortTable;
    }
    return 1;
}

// The cubic of interval klo as c0 + c1 d + c2 d^2 + c3 d^3 with d = x - x_lo.
struct SLocalCubic
{
    double origin;
    double c0, c1, c2, c3;

    double At(double x) const
    {
        const double d = x - origin;
        return ((c3 * d + c2) * d + c1) * d + c0;
    }
};

SLocalCubic Expand(const std::vector<double>& xa, const std::vector<double>& ya, const std::vector<double>& y2a,
                   size_t klo)
{
    const size_t khi = klo + 1;
    const double h = xa[khi] - xa[klo];
    const double s0 = y2a[klo];
    const double s1 = y2a[khi];
    // With b = d / h and a = 1 - b, the spline formula in powers of d.
    SLocalCubic c{};
    c.origin = xa[klo];
    c.c0 = ya[klo];
    // The slope at x_lo. For h = 2, y from 0 to 4 and s0 = s1 = 3 it is 2 - 3 = -1, with c2 = 1.5
    // and c3 = 0; at d = 2 that gives -2 + 6 = 4, the upper knot's value.
    c.c1 = (ya[khi] - ya[klo]) / h - h * (2.0 * s0 + s1) / 6.0;
    c.c2 = s0 / 2.0;
    c.c3 = (s1 - s0) / (6.0 * h);
    return c;
}

} // namespace

uint32_t SplineSecondDerivatives(const std::vector<double>& xa, const std::vector<double>& ya, double yp1,
                                 double ypn, std::vector<double>& y2a)
{
    const size_t n = xa.size();
    if (n == 0)
    {
        y2a.clear();
        return kSplineEmptyInput;
    }
    if (ya.size() < n)
    {
        y2a.assign(n, 0.0);
        return kSplineShortTable;
    }
    std::vector<double> u;
    try
    {
        u.assign(n, 0.0);
        y2a.assign(n, 0.0);
    }
    catch (const std::bad_alloc&)
    {
        return kSplineNoWorkMemory;
    }
    if (n == 1)
    {
        return 1;
    }

    if (yp1 > kNaturalEnd)
    {
        y2a[0] = 0.0;
        u[0] = 0.0;
    }
    else
    {
        const double h = xa[1] - xa[0];
        y2a[0] = -0.5;
        u[0] = (3.0 / h) * ((ya[1] - ya[0]) / h - yp1);
    }
    for (size_t i = 1; i + 1 < n; ++i)
    {
        // Forward elimination of a tridiagonal system: until the back substitution, y2a holds
        // elimination factors and u the right-hand sides. With ascending knots sig lies between 0
        // and 1 and the factors between -0.5 and 0, so p cannot come near zero.
        const double sig = (xa[i] - xa[i - 1]) / (xa[i + 1] - xa[i - 1]);
        const double p = sig * y2a[i - 1] + 2.0;
        y2a[i] = (sig - 1.0) / p;
        const double d = (ya[i + 1] - ya[i]) / (xa[i + 1] - xa[i]) - (ya[i] - ya[i - 1]) / (xa[i] - xa[i - 1]);
        u[i] = Cleaned((6.0 * d / (xa[i + 1] - xa[i - 1]) - sig * u[i - 1]) / p);
    }
    double qn = 0.0;
    double un = 0.0;
    if (!(ypn > kNaturalEnd))
    {
        const double h = xa[n - 1] - xa[n - 2];
        qn = 0.5;
        un = (3.0 / h) * (ypn - (ya[n - 1] - ya[n - 2]) / h);
    }
    y2a[n - 1] = (un - qn * u[n - 2]) / (qn * y2a[n - 2] + 1.0);
    // The test runs before the decrement, so k goes from n - 2 down to 0 without wrapping. For
    // knots 0, 1, 2 with values 0, 1, 0 and natural ends, the sweep leaves y2a[1] = -0.25 and u[1]
    // = -3, and the result is (0, -3, 0).
    for (size_t k = n - 1; k-- > 0;)
    {
        y2a[k] = Cleaned(y2a[k] * y2a[k + 1] + u[k]);
    }
    return 1;
}

uint32_t SplineInterpolate(const std::vector<double>& xa, const std::vector<double>& ya,
                           const std::vector<double>& y2a, double x, double& y)
{
    y = 0.0;
    const uint32_t status = TableStatus(xa, ya, y2a);
    if (status != 1)
    {
        return status;
    }
    if (xa.size() == 1)
    {
        y = ya[0];
        return 1;
    }
    y = Cubic(xa, ya, y2a, Bisect(xa, x), x);
    return 1;
}

uint32_t SplineInterpolateVector(const std::vector<double>& xa, const std::vector<double>& ya,
                                 const std::vector<double>& y2a, const std::vector<double>& x,
                                 std::vector<double>& y)
{
    uint32_t status = TableStatus(xa, ya, y2a);
    if (status == 1 && (x.empty() || y.size() < x.size()))
    {
        status = kSplineEmptyInput;
    }
    if (status != 1)
    {
        y.assign(x.size(), 0.0);
        return status;
    }
    if (xa.size() == 1)
    {
        std::fill_n(y.begin(), x.size(), ya[0]);
        return 1;
    }
    size_t klo = Bisect(xa, x[0]);
    for (size_t i = 0; i < x.size(); ++i)
    {
        Track(xa, x[i], klo);
        y[i] = Cubic(xa, ya, y2a, klo, x[i]);
    }
    return 1;
}

uint32_t SplineInterpolateArray(const std::vector<double>& xa, const std::vector<double>& ya,
                                const std::vector<double>& y2a, const double* x, double* y, size_t count)
{
    // Tested ahead of the table, so a count of 0 succeeds even with an empty table or null
    // pointers, and x[0] exists below.
    if (count == 0)
    {
        return 1;
    }
    const uint32_t status = TableStatus(xa, ya, y2a);
    if (status != 1 || !x || !y)
    {
        if (y)
        {
            std::fill_n(y, count, 0.0);
        }
        return status != 1 ? status : kSplineEmptyInput;
    }
    if (xa.size() == 1)
    {
        std::fill_n(y, count, ya[0]);
        return 1;
    }
    size_t klo = Bisect(xa, x[0]);
    SLocalCubic cubic = Expand(xa, ya, y2a, klo);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t before = klo;
        Track(xa, x[i], klo);
        if (klo != before)
        {
            cubic = Expand(xa, ya, y2a, klo);
        }
        // x[i] is read for the last time before y[i] is written, so x and y may be the same array.
        y[i] = cubic.At(x[i]);
    }
    return 1;
}

} // namespace KORU::QOR
