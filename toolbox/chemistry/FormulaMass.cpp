#include "toolbox/chemistry/FormulaMass.h"

#include "toolbox/chemistry/CompositionQueries.h"
#include "toolbox/chemistry/IsotopeSums.h"
#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace KORU::QOR
{

namespace
{

AtomComposition_t CompositionOf(const std::string& formula)
{
    AtomComposition_t composition;
    ParseAtomComposition(composition, CPerioTab::GetInstance(), formula, 1);
    return composition;
}

} // namespace

double MassToMz(double mass, int32_t charge)
{
    if (charge == 0)
    {
        return mass;
    }
    // 1.0 / charge in floating point: the integer quotient would be 0.
    const double z = static_cast<double>(charge);
    return (mass - z * kElectronMass) * std::fabs(1.0 / z);
}

double GetAverageMz(const std::string& formula, int32_t charge)
{
    return MassToMz(ComputeAverageMass(CompositionOf(formula)), charge);
}

double GetMostAbundantMz(const std::string& formula, int32_t charge)
{
    return MassToMz(ComputeFormulaMass(CompositionOf(formula)), charge);
}

double GetMonoisotopicMz(const std::string& formula, int32_t charge)
{
    return MassToMz(ComputeMonoisotopicMass(CompositionOf(formula)), charge);
}

int32_t GetNominalMass(const std::string& formula)
{
    return TruncateToInt32(ComputeAverageNominalMass(CompositionOf(formula)));
}

float GetElementRatio(const std::string& formula, const std::string& symbolA, const std::string& symbolB)
{
    return GetRatioOfElements(CompositionOf(formula), symbolA, symbolB);
}

float GetElementCount(const std::string& formula, const std::string& symbol)
{
    return GetElementCount(CompositionOf(formula), symbol);
}

int32_t EstimateUnitCount(double a, double b, int32_t charge, double r)
{
    if (a == 0.0 || b == 0.0 || !(r > 11.0))
    {
        return 0;
    }
    // The ratio divided by 0.01082, the carbon-13 share of one unit.
    const double q = (b / a) * 92.42144;
    if (!std::isfinite(q))
    {
        return 0;
    }
    if (!(q * 12.0 - 1.5 > std::fabs(static_cast<double>(charge)) * r))
    {
        return 0;
    }
    const int32_t n = TruncateToInt32(q - q * 0.1);
    if (n <= 0)
    {
        return n;
    }
    return std::max(n - 4, 1);
}

} // namespace KORU::QOR
