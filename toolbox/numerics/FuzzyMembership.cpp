#include "toolbox/numerics/FuzzyMembership.h"

#include <cmath>

namespace KORU::QOR
{

namespace
{

// The first of equal values wins, as the comparisons are strict.
double Smaller(double a, double b)
{
    return b < a ? b : a;
}

double Larger(double a, double b)
{
    return b > a ? b : a;
}

// Every compensatory operator: (1 - gamma) times a mean plus gamma times an
// extreme of the inputs.
double Blend(double gamma, double mean, double extreme)
{
    return (1.0 - gamma) * mean + gamma * extreme;
}

// The Gaussian side of width s (= K times the half-width) at distance e from
// the edge, or the ramp that stands in for it where the Gaussian is not
// worth evaluating (more than 1000 widths away). A width of exactly 0 is the
// limit of ever narrower sides: a step, 0 strictly beyond the edge.
double GaussSide(double half, double edge, double x)
{
    const double s = CFuzzyMembership::kWidthConstant * std::fabs(edge - half);
    const double e = std::fabs(x - edge);
    if (s == 0.0)
    {
        return e == 0.0 ? 0.5 : 0.0;
    }
    if (s >= 0.001 * e)
    {
        return std::exp(-e * e / (2.0 * s * s));
    }
    return CFuzzyMembership::Ramp(2.0 * half - edge, edge, x);
}

} // namespace

double CFuzzyMembership::Ramp(double p, double q, double x)
{
    if (p == q)
    {
        return 0.5;
    }
    if (p < q)
    {
        if (x <= p)
        {
            return 0.0;
        }
        if (x >= q)
        {
            return 1.0;
        }
        return (x - p) / (q - p);
    }
    if (x <= q)
    {
        return 1.0;
    }
    if (x >= p)
    {
        return 0.0;
    }
    return (x - p) / (q - p);
}

double CFuzzyMembership::Trapezoid(double a, double b, double c, double d, double x)
{
    if (x <= a || x >= d)
    {
        return 0.0;
    }
    if (x >= b && x <= c)
    {
        return 1.0;
    }
    if (x < b)
    {
        return (x - a) / (b - a);
    }
    return (d - x) / (d - c);
}

double CFuzzyMembership::GaussShoulder(double a, double b, double x)
{
    if (a == b)
    {
        return GaussSide(a, b, x);
    }
    const bool onHalfSide = (a < b && x < b) || (a > b && x > b);
    if (!onHalfSide)
    {
        const double s = kWidthConstant * std::fabs(b - a);
        const double d = std::fabs(x - b);
        // x at b or beyond it; the ramp for far points gives 1 there too.
        return s >= 0.001 * d ? 1.0 : Ramp(2.0 * a - b, b, x);
    }
    return GaussSide(a, b, x);
}

double CFuzzyMembership::GaussPlateau(double a, double b, double c, double d, double x)
{
    if (x >= b)
    {
        if (x <= c)
        {
            return 1.0;
        }
        return GaussSide(d, c, x);
    }
    return GaussSide(a, b, x);
}

double CFuzzyMembership::Logistic(double a, double b, double x)
{
    return 1.0 / (1.0 + std::exp(-(x - a) * kLogisticSlope / (a - b)));
}

double CFuzzyMembership::CompensatoryAnd(double u, double v, double gamma)
{
    return Blend(gamma, (u + v) * 0.5, Smaller(u, v));
}

double CFuzzyMembership::CompensatoryAnd(double u, double v, double w, double gamma)
{
    return Blend(gamma, (u + v + w) * 0.3333333333333333, Smaller(Smaller(u, v), w));
}

double CFuzzyMembership::CompensatoryAnd(double u, double v, double w, double z, double gamma)
{
    return Blend(gamma, (u + v + w + z) * 0.25, Smaller(Smaller(Smaller(u, v), w), z));
}

double CFuzzyMembership::CompensatoryOr(double u, double v, double gamma)
{
    return Blend(gamma, (u + v) * 0.5, Larger(u, v));
}

double CFuzzyMembership::CompensatoryOr(double u, double v, double w, double gamma)
{
    return Blend(gamma, (u + v + w) * 0.3333333333333333, Larger(Larger(u, v), w));
}

double CFuzzyMembership::CompensatoryOr(double u, double v, double w, double z, double gamma)
{
    return Blend(gamma, (u + v + w + z) * 0.25, Larger(Larger(Larger(u, v), w), z));
}

double CFuzzyMembership::WeightedCompensatoryOr(double u, double wu, double v, double wv, double gamma)
{
    return Blend(gamma, (u * wu + v * wv) / (wu + wv), Larger(u, v));
}

double CFuzzyMembership::CompensatoryDifference(double u, double v, double gamma)
{
    return Blend(gamma, (u + v) * 0.5, std::fabs(u - v));
}

} // namespace KORU::QOR
