// Isotopomer combinations: every way of distributing n atoms of one element
// over its k isotopes, as rows of k counts, each with its multinomial
// coefficient. The row order is part of the contract: the first row puts
// every atom on the last isotope, the last row every atom on the first.
#pragma once

#include "toolbox/chemistry/isotopes/PascalTriangle.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

// The most rows an enumeration may make (about 100 bytes each). C(n + k - 1,
// n) grows fast: 100 atoms of a 10-isotope element would need 4.3e12 rows and
// exhaust memory long before anything else could report it, so a larger
// count is refused with std::length_error before anything is reserved.
constexpr double kMaxCombinationRows = 5.0e6;

// C(n + k - 1, k - 1), the number of rows for k isotopes and n atoms, as a
// product of k - 1 ratios (never fails, overflows to infinity); 0 for k = 0.
double CombinationRowCount(uint64_t isotopes, uint64_t atoms);
// Throws std::length_error naming the caller when the row count for k
// isotopes (1 to 11) and n atoms exceeds kMaxCombinationRows.
void CheckCombinationRowCount(uint64_t isotopes, uint64_t atoms, const char* caller);
// The table of isotope-abundance powers that turns a row of counts into its
// probability: row j (0 to atoms) holds every abundance to the power j.
std::vector<std::vector<double>> AbundancePowers(const std::vector<double>& abundances, uint64_t atoms);

class CCombinations
{
public:
    CCombinations() = default;
    CCombinations(uint64_t isotopes, uint64_t atoms);
    CCombinations(const CCombinations& other) = default;
    CCombinations& operator=(const CCombinations& other) = default;
    virtual ~CCombinations();

    // Fills the rows and their coefficients; k = 0 or k of 12 or more gives
    // none. Throws std::length_error beyond kMaxCombinationRows.
    void Enumerate();
    // The coefficient of every row: the multinomial coefficient, 0.0 where it
    // is not finite.
    void ComputeCoefficients();
    // The same rows in the reverse order into a row list that already holds
    // them all; started as (0, n, k zeros) for k of 2 or more.
    void EnumerateRecursive(uint32_t level, int32_t remaining, std::vector<uint64_t> row);

    std::vector<std::vector<uint64_t>> m_vCombinations;
    std::vector<double> m_vCoefficients;
    uint64_t m_nIsotopes = 0;
    uint64_t m_nAtoms = 0;
    uint64_t m_nNextRow = 0;
    std::shared_ptr<const CPascalTriangle> m_pPascalTriangle;
};

} // namespace KORU::QOR
