// Queries on formula atom compositions: counts and ratios of elements.
#pragma once

#include "toolbox/chemistry/AtomComposition.h"

#include <cstdint>
#include <string>

namespace KORU::QOR
{

// Sum of the counts of the entries that equal the key (an empty key symbol
// matches every entry of its atomic number).
float GetCount(const AtomComposition_t& composition, const CAtomsCore& key);
float GetCount(const AtomComposition_t& composition, uint64_t atomicNumber);
// By element (every isotope form), against the process-wide table; 0 when
// the table does not hold the symbol.
float GetElementCount(const AtomComposition_t& composition, const std::string& symbol);
// Count A over count B by atomic number; 1 for the same element, +inf when
// B's count is 0.
float GetRatio(const AtomComposition_t& composition, uint64_t atomicNumberA, uint64_t atomicNumberB);
// The same by symbols, their atomic numbers from the process-wide table (0
// when absent).
float GetRatioOfElements(const AtomComposition_t& composition, const std::string& symbolA,
                         const std::string& symbolB);

// The names the isotope code uses for the same functions.
inline float ComputeElementCount(const AtomComposition_t& composition, const std::string& symbol)
{
    return GetElementCount(composition, symbol);
}
inline float ComputeElementRatio(const AtomComposition_t& composition, const std::string& symbolA,
                                 const std::string& symbolB)
{
    return GetRatioOfElements(composition, symbolA, symbolB);
}

} // namespace KORU::QOR
