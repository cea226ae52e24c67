// Sums over a formula atom composition: masses of the lightest, most
// abundant and average isotopologue, nominal masses and variances, the CHNO
// counts, element ratios and two parity predicates. They belong with the
// isotope code but live here, because the formula functions and the
// composition queries of this folder call them and this folder must not
// link the isotope folder above it.
#pragma once

#include "toolbox/chemistry/AtomComposition.h"

#include <cstdint>

namespace KORU::QOR
{

// Each sum throws std::runtime_error for an entry without an atom.
double ComputeLightestNominalMass(const AtomComposition_t& composition);
double ComputeMonoisotopicMass(const AtomComposition_t& composition);
double ComputeFormulaMass(const AtomComposition_t& composition);
double ComputeAverageMass(const AtomComposition_t& composition);
double ComputeAverageNominalMass(const AtomComposition_t& composition);
double ComputeMassSpread(const AtomComposition_t& composition);
double ComputeMassVariance(const AtomComposition_t& composition);
double ComputeNominalMassVariance(const AtomComposition_t& composition);

// Counts by atomic number 6, 1, 7 and 8: the sum plus 0.5, truncated when
// positive (saturating), else 0.
void CountCHNO(const AtomComposition_t& composition, uint32_t& carbon, uint32_t& hydrogen, uint32_t& nitrogen,
               uint32_t& oxygen);
// 1 when A and B are the same element; +inf when B's count is 0.
float ComputeElementRatio(const AtomComposition_t& composition, const CAtomsCore& a, const CAtomsCore& b);

// The names the composition queries use for the same two functions.
inline void GetCHNOCounts(const AtomComposition_t& composition, uint32_t& carbon, uint32_t& hydrogen,
                          uint32_t& nitrogen, uint32_t& oxygen)
{
    CountCHNO(composition, carbon, hydrogen, nitrogen, oxygen);
}
inline float GetAtomRatio(const AtomComposition_t& composition, const CAtomsCore& a, const CAtomsCore& b)
{
    return ComputeElementRatio(composition, a, b);
}

bool IsHalfIntegral(double x, bool odd);
bool CheckParity(bool a, bool b, bool c, uint8_t d, bool e);

// Throws std::runtime_error naming the caller when an entry has no atom.
const CAtoms& AtomOf(const AtomCompositionEntry& entry, const char* caller);

} // namespace KORU::QOR
