// Fuzzy-logic membership functions that map a measured quantity to a degree
// in [0, 1] (ramp, trapezoid, Gaussian shoulder and plateau, logistic) and
// compensatory operators that blend the mean of several degrees with their
// extreme. The class holds nothing; callers build one on the stack.
#pragma once

namespace KORU::QOR
{

class CFuzzyMembership
{
public:
    // 1 / sqrt(2 ln 2): a Gaussian of standard deviation K w is 0.5 at w.
    static constexpr double kWidthConstant = 0.849321800288019;
    // ln 19: the logistic slope that puts 0.05 and 0.95 one half-width away.
    static constexpr double kLogisticSlope = 2.9444389791664403;

    // 0 at p, 1 at q, linear between, constant beyond; 0.5 for p == q.
    static double Ramp(double p, double q, double x);
    // a <= b <= c <= d: 0 outside (a, d), 1 on [b, c], linear between.
    static double Trapezoid(double a, double b, double c, double d, double x);
    // 1 at b and on the side of b away from a, a Gaussian falling towards a
    // that is 0.5 at a. With a == b there is no width and no side: 0.5 at b
    // and 0 everywhere else.
    static double GaussShoulder(double a, double b, double x);
    // a <= b <= c <= d: 1 on [b, c], Gaussian shoulders that are 0.5 at a and
    // at d. A side of zero width is a step: 0 strictly beyond the plateau.
    static double GaussPlateau(double a, double b, double c, double d, double x);
    // 0.5 at a, 0.05 at b, 0.95 at 2a - b; a == b is outside the domain.
    static double Logistic(double a, double b, double x);

    // (1 - gamma) mean + gamma minimum.
    static double CompensatoryAnd(double u, double v, double gamma);
    static double CompensatoryAnd(double u, double v, double w, double gamma);
    static double CompensatoryAnd(double u, double v, double w, double z, double gamma);
    // (1 - gamma) mean + gamma maximum.
    static double CompensatoryOr(double u, double v, double gamma);
    static double CompensatoryOr(double u, double v, double w, double gamma);
    static double CompensatoryOr(double u, double v, double w, double z, double gamma);
    // (1 - gamma) weighted mean + gamma max(u, v).
    static double WeightedCompensatoryOr(double u, double wu, double v, double wv, double gamma);
    // (1 - gamma) mean + gamma |u - v|.
    static double CompensatoryDifference(double u, double v, double gamma);
};

} // namespace KORU::QOR
