#include "toolbox/numerics/Akima.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace KORU::QOR
{

namespace
{

bool StrictlyAscending(const std::vector<double>& x)
{
    for (size_t i = 1; i < x.size(); ++i)
    {
        if (!(x[i] > x[i - 1]))
        {
            return false;
        }
    }
    return true;
}

// Knots an evaluation can use: x and y of one length, strictly ascending,
// and (from two knots on) one slope per knot.
bool UsableKnots(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& slopes)
{
    if (x.size() != y.size())
    {
        return false;
    }
    return x.size() < 2 || (slopes.size() == x.size() && StrictlyAscending(x));
}

void Clamp(double& value, double& derivative, double y0, double y1, int32_t mode)
{
    if (mode < 0)
    {
        const double upper = y0 == y1 ? y0 : std::max(y0, y1);
        if (upper < value)
        {
            value = upper;
            derivative = 0.0;
        }
    }
    else if (mode > 0)
    {
        const double lower = y0 == y1 ? y0 : std::min(y0, y1);
        if (lower > value)
        {
            value = lower;
            derivative = 0.0;
        }
    }
}

// The cubic Hermite polynomial of one interval: its coefficients depend on
// the interval alone, so that a run of points in one interval forms them
// once; every value is the same sequence of operations either way.
struct SHermiteInterval
{
    SHermiteInterval(size_t i, const std::vector<double>& x, const std::vector<double>& y,
                     const std::vector<double>& t)
        : x0(x[i]), y0(y[i]), y1(y[i + 1]), t0(t[i])
    {
        const double h = x[i + 1] - x[i];
        const double m = (y[i + 1] - y[i]) / h;
        c2 = (3.0 * m - 2.0 * t[i] - t[i + 1]) / h;
        c3 = (t[i] + t[i + 1] - 2.0 * m) / (h * h);
    }

    double Value(double d) const { return ((c3 * d + c2) * d + t0) * d + y0; }

    double x0;
    double y0;
    double y1;
    double t0;
    double c2 = 0.0;
    double c3 = 0.0;
};

// The cubic Hermite polynomial of interval i at u, then the clamp.
void EvaluateInterval(size_t i, double u, const std::vector<double>& x, const std::vector<double>& y,
                      const std::vector<double>& t, int32_t mode, double& value, double& derivative)
{
    const SHermiteInterval cubic(i, x, y, t);
    const double d = u - cubic.x0;
    value = cubic.Value(d);
    derivative = (3.0 * cubic.c3 * d + 2.0 * cubic.c2) * d + cubic.t0;
    Clamp(value, derivative, y[i], y[i + 1], mode);
}

// Below the first or above the last of n >= 3 knots: the end value, flat.
bool OutsideKnots(double u, const std::vector<double>& x, const std::vector<double>& y, double& value,
                  double& derivative)
{
    if (u < x.front())
    {
        value = y.front();
        derivative = 0.0;
        return true;
    }
    if (u > x.back())
    {
        value = y.back();
        derivative = 0.0;
        return true;
    }
    return false;
}

// The interval [x_lo, x_lo+1] that holds u, by bisection over the table.
size_t Bisect(double u, const std::vector<double>& x)
{
    size_t lo = 0;
    size_t hi = x.size() - 1;
    while (hi - lo > 1)
    {
        const size_t mid = (lo + hi) / 2;
        if (u >= x[mid])
        {
            lo = mid;
        }
        else
        {
            hi = mid;
        }
    }
    return lo;
}

// The interval that holds u for a walk over points in order, starting from
// the previous point's interval lo (n >= 3 knots). Interval k holds
// [x_k, x_k+1), the last one also its end: a point on an inner knot belongs
// to the interval that starts there, as in AkimaValue, where its value is
// the knot's value exactly. The neighbours are tried first, then the
// bisection, so the interval is the same however the walk reaches it.
size_t IntervalOf(double u, const std::vector<double>& x, size_t lo)
{
    const size_t n = x.size();
    auto holds = [&](size_t k) { return x[k] <= u && (u < x[k + 1] || (k + 2 == n && u <= x[k + 1])); };
    if (!holds(lo))
    {
        if (u >= x[lo + 1] && lo + 2 < n)
        {
            ++lo;
        }
        else if (u < x[lo] && lo > 0)
        {
            --lo;
        }
        if (!holds(lo))
        {
            lo = Bisect(u, x);
        }
    }
    return lo;
}

// The quadratic through (r, yr), (r + z1, y1), (r + z2, y2) at r + z; the
// monomial coefficients are formed in coordinates shifted to r, where they
// do not cancel as they do at large raw abscissae.
double QuadraticAt(double z, double yr, double z1, double y1, double z2, double y2)
{
    const double w0 = yr / (z1 * z2);
    const double w1 = y1 / (z1 * (z1 - z2));
    const double w2 = y2 / (z2 * (z2 - z1));
    const double a = w0 + w1 + w2;
    const double b = -(w0 * (z1 + z2) + w1 * z2 + w2 * z1);
    return (a * z + b) * z + yr;
}

} // namespace

void ExtendKnotsByQuadratic(uint32_t n, std::vector<double>& xe, std::vector<double>& ye,
                            const std::vector<double>& x, const std::vector<double>& y)
{
    xe.assign(size_t{n} + 6, 0.0);
    ye.assign(size_t{n} + 6, 0.0);
    std::copy_n(x.begin(), n, xe.begin() + 3);
    std::copy_n(y.begin(), n, ye.begin() + 3);

    const double f1 = x[1] - x[0];
    const double f2 = x[2] - x[0];
    const std::array<double, 3> front = {-2.0 * f2, -f2, -f1};
    for (size_t p = 0; p < 3; ++p)
    {
        xe[p] = x[0] + front[p];
        ye[p] = QuadraticAt(front[p], y[0], f1, y[1], f2, y[2]);
    }
    const size_t e = n - 1;
    const double b1 = x[e - 1] - x[e];
    const double b2 = x[e - 2] - x[e];
    const std::array<double, 3> back = {-b1, -b2, -2.0 * b2};
    for (size_t p = 0; p < 3; ++p)
    {
        xe[n + 3 + p] = x[e] + back[p];
        ye[n + 3 + p] = QuadraticAt(back[p], y[e], b1, y[e - 1], b2, y[e - 2]);
    }
}

void FourPointCubicSlope(double& slope, double& curvature, double a0, double a1, double a2, double a3, double b0,
                         double b1, double b2, double b3)
{
    // Lagrange weights and the monomial coefficients of the cubic in
    // z = x - a0, so that the slope at a0 is the linear coefficient itself.
    const std::array<double, 4> a = {a0, a1, a2, a3};
    const std::array<double, 4> b = {b0, b1, b2, b3};
    const std::array<double, 4> z = {0.0, a1 - a0, a2 - a0, a3 - a0};
    double c3 = 0.0;
    double c2 = 0.0;
    double c1 = 0.0;
    for (size_t k = 0; k < 4; ++k)
    {
        double denominator = 1.0;
        std::array<double, 3> others{};
        size_t o = 0;
        for (size_t j = 0; j < 4; ++j)
        {
            if (j != k)
            {
                denominator *= a[k] - a[j];
                others[o++] = z[j];
            }
        }
        const double w = b[k] / denominator;
        c3 += w;
        c2 -= w * (others[0] + others[1] + others[2]);
        c1 += w * (others[0] * others[1] + others[0] * others[2] + others[1] * others[2]);
    }
    slope = c1;
    const double zmin = *std::min_element(z.begin(), z.end());
    const double zmax = *std::max_element(z.begin(), z.end());
    const double pMin = 6.0 * c3 * zmin + 2.0 * c2;
    const double pMax = 6.0 * c3 * zmax + 2.0 * c2;
    curvature = std::max(pMin * pMin, pMax * pMax);
}

void SquaredDistanceSum(double& sum, double a0, double a1, double a2, double a3)
{
    sum = (a1 - a0) * (a1 - a0) + (a2 - a0) * (a2 - a0) + (a3 - a0) * (a3 - a0);
}

void AkimaSlopes(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& slopes,
                 uint32_t& status)
{
    status = 1;
    const size_t n = x.size();
    if (n >= 2 && !StrictlyAscending(x))
    {
        status = kAkimaBadKnots;
        return;
    }
    if (n == 2 && y.size() != n)
    {
        status = kAkimaBadKnots;
        return;
    }
    slopes.assign(n, 0.0);
    if (n < 2)
    {
        return;
    }
    if (n == 2)
    {
        slopes[0] = slopes[1] = (y[1] - y[0]) / (x[1] - x[0]);
        return;
    }
    if (y.size() != n)
    {
        status = kAkimaBadKnots;
        return;
    }

    std::vector<double> xe;
    std::vector<double> ye;
    ExtendKnotsByQuadratic(static_cast<uint32_t>(n), xe, ye, x, y);
    // The three neighbours of position k in each of the six four-point sets.
    static constexpr std::array<std::array<int, 3>, 6> kSets = {{
        {-1, -2, -3},
        {-1, 1, -3},
        {-1, 1, -2},
        {-1, 1, 2},
        {-1, 1, 3},
        {1, 2, 3},
    }};
    for (size_t i = 0; i < n; ++i)
    {
        const size_t k = i + 3;
        std::array<double, 6> d{};
        std::array<double, 6> w{};
        std::array<double, 6> v{};
        double largest = 0.0;
        for (size_t s = 0; s < 6; ++s)
        {
            std::array<size_t, 3> p{};
            for (size_t q = 0; q < 3; ++q)
            {
                p[q] = static_cast<size_t>(static_cast<std::ptrdiff_t>(k) + kSets[s][q]);
            }
            double curvature = 0.0;
            FourPointCubicSlope(d[s], curvature, xe[k], xe[p[0]], xe[p[1]], xe[p[2]], ye[k], ye[p[0]], ye[p[1]],
                                ye[p[2]]);
            SquaredDistanceSum(v[s], xe[k], xe[p[0]], xe[p[1]], xe[p[2]]);
            w[s] = 1.0 / (curvature + 1e-200);
            largest = std::max(largest, w[s]);
        }
        // Dividing by the largest weight only keeps the weights in range; it
        // cancels in the mean.
        double sum = 0.0;
        double weighted = 0.0;
        for (size_t s = 0; s < 6; ++s)
        {
            w[s] = w[s] / (largest * v[s]);
            sum += w[s];
            weighted += w[s] * d[s];
        }
        slopes[i] = weighted * (1.0 / sum);
    }
}

void AkimaValue(double u, double& value, double& derivative, const std::vector<double>& x,
                const std::vector<double>& y, const std::vector<double>& slopes, uint32_t& status, int32_t clampMode)
{
    status = 1;
    if (!UsableKnots(x, y, slopes))
    {
        status = kAkimaBadKnots;
        return;
    }
    const size_t n = x.size();
    if (n == 0)
    {
        value = 0.0;
        derivative = 0.0;
        return;
    }
    if (n == 1)
    {
        value = y[0];
        derivative = 0.0;
        return;
    }
    if (n == 2)
    {
        value = y[0] + (u - x[0]) * slopes[0];
        derivative = slopes[0];
        Clamp(value, derivative, y[0], y[1], clampMode);
        return;
    }
    if (OutsideKnots(u, x, y, value, derivative))
    {
        return;
    }
    size_t i = 0;
    while (i + 2 < n && x[i + 1] <= u)
    {
        ++i;
    }
    EvaluateInterval(i, u, x, y, slopes, clampMode, value, derivative);
}

void AkimaValues(const std::vector<double>& points, std::vector<double>& values, std::vector<double>& derivatives,
                 const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& slopes,
                 uint32_t& status, int32_t clampMode)
{
    status = 1;
    if (!UsableKnots(x, y, slopes))
    {
        status = kAkimaBadKnots;
        return;
    }
    const size_t m = points.size();
    values.assign(m, 0.0);
    derivatives.assign(m, 0.0);
    const size_t n = x.size();
    if (n < 3)
    {
        for (size_t j = 0; j < m; ++j)
        {
            AkimaValue(points[j], values[j], derivatives[j], x, y, slopes, status, clampMode);
        }
        return;
    }
    size_t lo = m > 0 ? Bisect(points[0], x) : 0;
    for (size_t j = 0; j < m; ++j)
    {
        const double u = points[j];
        if (OutsideKnots(u, x, y, values[j], derivatives[j]))
        {
            continue;
        }
        lo = IntervalOf(u, x, lo);
        EvaluateInterval(lo, u, x, y, slopes, clampMode, values[j], derivatives[j]);
    }
}

void AkimaValueRange(const double* points, size_t count, double* values, const std::vector<double>& x,
                     const std::vector<double>& y, const std::vector<double>& slopes, uint32_t& status,
                     int32_t clampMode)
{
    status = 1;
    if (!UsableKnots(x, y, slopes))
    {
        status = kAkimaBadKnots;
        return;
    }
    const size_t n = x.size();
    double unused = 0.0;
    if (n < 3)
    {
        for (size_t j = 0; j < count; ++j)
        {
            AkimaValue(points[j], values[j], unused, x, y, slopes, status, clampMode);
        }
        return;
    }
    // The interval that holds a point is one and the same however it is
    // found (see AkimaValues), so a range that starts anywhere gives each
    // point the value AkimaValues gives it.
    size_t lo = count > 0 ? Bisect(points[0], x) : 0;
    SHermiteInterval cubic(lo, x, y, slopes);
    size_t formed = lo;
    for (size_t j = 0; j < count; ++j)
    {
        const double u = points[j];
        if (OutsideKnots(u, x, y, values[j], unused))
        {
            continue;
        }
        lo = IntervalOf(u, x, lo);
        if (lo != formed)
        {
            cubic = SHermiteInterval(lo, x, y, slopes);
            formed = lo;
        }
        double value = cubic.Value(u - cubic.x0);
        Clamp(value, unused, cubic.y0, cubic.y1, clampMode);
        values[j] = value;
    }
}

} // namespace KORU::QOR
