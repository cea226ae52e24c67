/*
 * Integrates sampled curves between two sample indices and reports a status, with 1 for success.
 * IntegrateAll passes its range to IntegrateRange, which solves one to three points in closed form
 * and hands longer ranges to IntegrateUnequallySpaced. TrapezoidSum stands apart, as it takes no
 * abscissae. Both range functions check their indices first, then put them in ascending order and
 * multiply the area by the sign of the swap.
 */
#include "toolbox/numerics/AreaIntegration.h"

#include <utility>

namespace KORU::QOR
{

namespace
{

// Puts the index range in ascending order; the sign of the area: -1 when the
// indices came the other way round.
double AscendingRange(uint32_t& i0, uint32_t& i1)
{
    if (i1 < i0)
    {
        std::swap(i0, i1);
        return -1.0;
    }
    return 1.0;
}

} // namespace

int32_t IntegrateUnequallySpaced(const double* x, const double* y, uint32_t n, double& area, double& error)
{
    if (x == nullptr || y == nullptr)
    {
        return kAreaBadRange;
    }
    area = 0.0;
    error = 0.0;
    if (n < 4)
    {
        return kAreaTooFewPoints;
    }
    const double first = x[1] - x[0];
    for (uint32_t i = 1; i < n; ++i)
    {
        // Each step must have the sign of the first: 5, 3, 2 gives products 4 and 2 and passes.
        // The negated test also refuses NaN abscissae.
        if (!((x[i] - x[i - 1]) * first > 0.0))
        {
            return kAreaNotMonotone;
        }
    }

    // First interval, from the cubic through the first four points.
    double h2 = x[1] - x[0];
    double h3 = x[2] - x[1];
    double h4 = x[3] - x[2];
    // Divided differences: d3, d1 and r1 are of first order, d2 and r2 of second, r3 of third.
    // Inside the loop d1, d2 and d3 change role and hold the previous window's r1, r2 and r3.
    double d3 = (y[1] - y[0]) / h2;
    double d1 = (y[2] - y[1]) / h3;
    double d2 = (d1 - d3) / (h2 + h3);
    double r1 = (y[3] - y[2]) / h4;
    double r2 = (r1 - d1) / (h4 + h3);
    double h1 = h2 + h3 + h4;
    double r3 = (r2 - d2) / h1;
    double sum = h2 * (y[0] + h2 * (d3 / 2.0 - h2 * (d2 / 6.0 - (h2 + 2.0 * h3) * r3 / 12.0)));
    double s = -h2 * h2 * h2 * (h2 * (3.0 * h2 + 5.0 * h4) + 10.0 * h3 * h1) / 60.0;
    // The fourth difference needs a fifth point, so with n = 4 it stays 0 and so does the error.
    double r4 = 0.0;
    double err = 0.0;

    // Central intervals x_{i-1} .. x_i.
    for (uint32_t i = 2; i <= n - 2; ++i)
    {
        sum += h3 * ((y[i] + y[i - 1]) / 2.0 - h3 * h3 * (d2 + r2 + (h2 - h4) * r3) / 12.0);
        const double c = h3 * h3 * h3 * (2.0 * h3 * h3 + 5.0 * (h3 * (h4 + h2) + 2.0 * h4 * h2)) / 120.0;
        err += (c + s) * r4;
        // Each interval's coefficient is used twice, with its own r4 and with the next one. At i
        // == 2 r4 is still 0, hence the doubled c.
        s = i == 2 ? s + 2.0 * c : c;
        // Leaves before the shift, which would read x[n].
        if (i == n - 2)
        {
            break;
        }
        h1 = h2;
        h2 = h3;
        h3 = h4;
        d1 = r1;
        d2 = r2;
        d3 = r3;
        h4 = x[i + 2] - x[i + 1];
        r1 = (y[i + 2] - y[i + 1]) / h4;
        r2 = (r1 - d1) / (h4 + h3);
        r3 = (r2 - d2) / (h4 + h3 + h2);
        r4 = (r3 - d3) / (h4 + h3 + h2 + h1);
    }

    // Last interval.
    sum += h4 * (y[n - 1] - h4 * (r1 / 2.0 + h4 * (r2 / 6.0 + (2.0 * h3 + h4) * r3 / 12.0)));
    err = err - h4 * h4 * h4 * r4 * (h4 * (3.0 * h4 + 5.0 * h2) + 10.0 * h3 * (h2 + h3 + h4)) / 60.0 + s * r4;
    area = sum + err;
    // The error is already in the area; area - error gives back the uncorrected sum.
    error = err;
    return 1;
}

int32_t IntegrateRange(const std::vector<double>& x, const std::vector<double>& y, uint32_t i0, uint32_t i1,
                       double& area, double& error)
{
    if (x.size() != y.size())
    {
        return kAreaLengthsDiffer;
    }
    if (i0 >= x.size() || i1 >= x.size())
    {
        return kAreaBadRange;
    }
    const double sign = AscendingRange(i0, i1);
    const uint32_t m = i1 - i0 + 1;
    if (m == 1)
    {
        area = 0.0;
        error = 0.0;
        return 1;
    }
    if (m == 2)
    {
        area = sign * (y[i0] + y[i1]) * (x[i1] - x[i0]) / 2.0;
        error = 0.0;
        return 1;
    }
    if (m == 3)
    {
        const double a = x[i0];
        const double b = x[i0 + 1];
        const double c = x[i1];
        area = 0.0;
        // For x = 0, 1, 3 and y = 0, 1, 9: p = 1, q = 2, area = 3/6 * (0 + 4.5 + 13.5) = 9. A
        // repeated neighbour would divide by zero and leaves the area 0.
        if (a != b && b != c)
        {
            // The exact integral from a to c of the quadratic through the
            // three points.
            const double p = b - a;
            const double q = c - b;
            area = sign * (p + q) / 6.0 *
                   ((2.0 - q / p) * y[i0] + (p + q) * (p + q) / (p * q) * y[i0 + 1] + (2.0 - p / q) * y[i1]);
        }
        error = 0.0;
        return 1;
    }
    // The sub-range is integrated in place; nothing needs copying.
    const int32_t status = IntegrateUnequallySpaced(x.data() + i0, y.data() + i0, m, area, error);
    area *= sign;
    return status;
}

int32_t IntegrateAll(const std::vector<double>& x, const std::vector<double>& y, uint32_t n, double& area,
                     double& error)
{
    // Without this n - 1 would wrap around.
    if (n == 0)
    {
        return 0;
    }
    return IntegrateRange(x, y, 0, n - 1, area, error);
}

int32_t TrapezoidSum(const std::vector<double>& y, uint32_t i0, uint32_t i1, double& area, double& error)
{
    if (i0 >= y.size() || i1 >= y.size())
    {
        return kAreaBadRange;
    }
    const double sign = AscendingRange(i0, i1);
    double sum = 0.0;
    if (i0 < i1)
    {
        // y = 2, 4, 6 over 0 .. 2 gives 1 + 4 + 3 = 8, and -8 over 2 .. 0.
        sum = y[i0] / 2.0;
        for (uint32_t i = i0 + 1; i < i1; ++i)
        {
            sum += y[i];
        }
        sum += y[i1] / 2.0;
    }
    area = sign * sum;
    error = 0.0;
    return 1;
}

} // namespace KORU::QOR
