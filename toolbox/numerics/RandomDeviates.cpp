#include "toolbox/numerics/RandomDeviates.h"

#include <cmath>

namespace KORU::QOR
{

double CRandomDeviates::Normal(double mean, double sd)
{
    double u = 0.0;
    double s = 0.0;
    // s = 0 is drawn again as well: the logarithm of 0 would turn the
    // deviate into 0 times infinity.
    do {
        u = 2.0 * Uniform() - 1.0;
        const double v = 2.0 * Uniform() - 1.0;
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    if (sd == 0.0)
        return mean;
    return mean + sd * u * std::sqrt(-2.0 * std::log(s) / s);
}

} // namespace KORU::QOR
