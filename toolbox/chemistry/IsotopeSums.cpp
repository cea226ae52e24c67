/*
 * Adds up per-atom values over a composition, each weighted by the count of its entry. The mass
 * and variance functions pass the value they need as a lambda to one shared loop, while the CHNO
 * counts and the element ratio run their own loops because they sort entries by element. Each loop
 * resolves its atoms through AtomOf, so a null atom ends the call with an exception. The two
 * predicates at the end are plain arithmetic.
 */
#include "toolbox/chemistry/IsotopeSums.h"

#include "toolbox/core/NumericCast.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace KORU::QOR
{

namespace
{

template <typename Value> double Sum(const AtomComposition_t& composition, const char* caller, Value value)
{
    double sum = 0.0;
    for (const AtomCompositionEntry& entry : composition)
    {
        sum += entry.second * value(AtomOf(entry, caller));
    }
    return sum;
}

uint32_t RoundedCount(double sum)
{
    return TruncateToUInt32(sum + 0.5);
}

} // namespace

const CAtoms& AtomOf(const AtomCompositionEntry& entry, const char* caller)
{
    if (!entry.first)
    {
        throw std::runtime_error(std::string(caller) + ": CAtom in AtomComposition_t is a null pointer!");
    }
    return *entry.first;
}

double ComputeLightestNominalMass(const AtomComposition_t& composition)
{
    // Each atom's mass is rounded before the count multiplies it: 100 hydrogens of 1.0078 give
    // 100, while rounding the total of 100.78 would give 101.
    return Sum(composition, "ComputeLightestNominalMass",
               [](const CAtoms& atom) { return std::floor(atom.GetLightestMass() + 0.5); });
}

double ComputeMonoisotopicMass(const AtomComposition_t& composition)
{
    return Sum(composition, "ComputeMonoisotopicMass", [](const CAtoms& atom) { return atom.GetLightestMass(); });
}

double ComputeFormulaMass(const AtomComposition_t& composition)
{
    return Sum(composition, "ComputeFormulaMass", [](const CAtoms& atom) { return atom.GetMostAbundantMass(); });
}

double ComputeAverageMass(const AtomComposition_t& composition)
{
    return Sum(composition, "ComputeAverageMass", [](const CAtoms& atom) { return atom.GetAverageMass(); });
}

double ComputeAverageNominalMass(const AtomComposition_t& composition)
{
    return Sum(composition, "ComputeAverageNominalMass",
               [](const CAtoms& atom) { return atom.GetAverageNominalMass(); });
}

double ComputeMassSpread(const AtomComposition_t& composition)
{
    return Sum(composition, "ComputeMassSpread", [](const CAtoms& atom) { return atom.GetMassRange(); });
}

double ComputeMassVariance(const AtomComposition_t& composition)
{
    // Variances of independent atoms add up, so the count enters linearly and not squared.
    return Sum(composition, "ComputeMassVariance", [](const CAtoms& atom) { return atom.GetMassVariance(); });
}

double ComputeNominalMassVariance(const AtomComposition_t& composition)
{
    return Sum(composition, "ComputeNominalMassVariance",
               [](const CAtoms& atom) { return atom.GetNominalMassVariance(); });
}

void CountCHNO(const AtomComposition_t& composition, uint32_t& carbon, uint32_t& hydrogen, uint32_t& nitrogen,
               uint32_t& oxygen)
{
    double c = 0.0;
    double h = 0.0;
    double n = 0.0;
    double o = 0.0;
    for (const AtomCompositionEntry& entry : composition)
    {
        switch (AtomOf(entry, "CountCHNO").GetAtomicNumber())
        {
        case 6:
            c += entry.second;
            break;
        case 1:
            h += entry.second;
            break;
        case 7:
            n += entry.second;
            break;
        case 8:
            o += entry.second;
            break;
        default:
            break;
        }
    }
    // Rounding comes after summing, so two carbon entries of 0.5 give 1 and not 2. The outputs are
    // written only here, so an exception in the loop leaves them as they were.
    carbon = RoundedCount(c);
    hydrogen = RoundedCount(h);
    nitrogen = RoundedCount(n);
    oxygen = RoundedCount(o);
}

float ComputeElementRatio(const AtomComposition_t& composition, const CAtomsCore& a, const CAtomsCore& b)
{
    if (a == b)
    {
        return 1.0f;
    }
    double sumA = 0.0;
    double sumB = 0.0;
    for (const AtomCompositionEntry& entry : composition)
    {
        const CAtoms& atom = AtomOf(entry, "ComputeElementRatio");
        if (atom == a)
        {
            sumA += entry.second;
        }
        else if (atom == b)
        {
            sumB += entry.second;
        }
    }
    // Also taken when neither element occurs, where 0/0 would give NaN.
    if (sumB == 0.0)
    {
        return std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(sumA / sumB);
}

bool IsHalfIntegral(double x, bool odd)
{
    // k is 2|x| rounded to the nearest integer: 1.5 gives 3 (odd), 2.0 gives 4 (even), and 1.3
    // gives 2.6 and so also 3.
    const uint64_t k = TruncateToUInt64(2.0 * std::fabs(x) + 0.5);
    return odd ? (k % 2 == 1) : (k % 2 == 0);
}

bool CheckParity(bool a, bool b, bool c, uint8_t d, bool e)
{
    const int sum = (b ? 1 : 0) + (c ? 1 : 0) + (e ? 1 : 0);
    // r is true when the number of set flags among b, c and e plus d is even; a = false inverts
    // the answer. With b and c set, e clear and d = 3 the total is 5, so r is false and the result
    // is !a.
    const bool r = (sum % 2 == 0) != ((d & 1u) == 1u);
    return a ? r : !r;
}

} // namespace KORU::QOR
