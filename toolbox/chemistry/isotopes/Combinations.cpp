/*
 * Lists every way to spread n atoms over k isotopes and gives each row its multinomial
 * coefficient. Enumerate first checks the row count, then runs a loop nest chosen by k, and
 * finally has ComputeCoefficients fill a second list that matches the rows by index.
 * EnumerateRecursive walks the same rows backwards and writes into a list that must already have
 * its full size. AbundancePowers supplies the factors that turn a row and its coefficient into a
 * probability.
 */
#include "toolbox/chemistry/isotopes/Combinations.h"

#include "toolbox/core/NumericCast.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace KORU::QOR
{

double CombinationRowCount(uint64_t isotopes, uint64_t atoms)
{
    if (isotopes == 0)
    {
        return 0.0;
    }
    // After step i the product is C(n + i, i). For three isotopes and two atoms it goes 1, 3, 6.
    double rows = 1.0;
    for (uint64_t i = 1; i < isotopes; ++i)
    {
        rows = rows * (static_cast<double>(atoms) + static_cast<double>(i)) / static_cast<double>(i);
    }
    return rows;
}

void CheckCombinationRowCount(uint64_t isotopes, uint64_t atoms, const char* caller)
{
    // Enumerate makes no rows for these isotope counts, so there is nothing to refuse.
    if (isotopes == 0 || isotopes > 11)
    {
        return;
    }
    const double rows = CombinationRowCount(isotopes, atoms);
    // A count equal to the limit passes: two isotopes allow 4999999 atoms, which make 5000000
    // rows. An infinite count is refused here as well.
    if (rows > kMaxCombinationRows)
    {
        std::ostringstream text;
        text.precision(17);
        text << caller << ": " << atoms << " atoms over " << isotopes << " isotopes make " << rows
             << " isotopic combinations, more than the " << kMaxCombinationRows << " that can be listed";
        throw std::length_error(text.str());
    }
}

std::vector<std::vector<double>> AbundancePowers(const std::vector<double>& abundances, uint64_t atoms)
{
    // Row 0 stays at 1.0, so an isotope that does not occur leaves a probability unchanged, even
    // when its abundance is 0.
    std::vector<std::vector<double>> powers(static_cast<size_t>(atoms) + 1,
                                            std::vector<double>(abundances.size(), 1.0));
    for (size_t j = 1; j < powers.size(); ++j)
    {
        for (size_t i = 0; i < abundances.size(); ++i)
        {
            powers[j][i] = abundances[i] * powers[j - 1][i];
        }
    }
    return powers;
}

namespace
{

using Row = std::vector<uint64_t>;
using Rows = std::vector<Row>;

// The loop nest of depth D, unrolled at compile time: it sets position D - 1
// from the atoms not yet assigned down to 0 and hands the rest to the nest
// one level shallower; depth 1 gives position 0 what is left and appends the
// row.
template <size_t D>
void Nest(uint64_t assigned, uint64_t n, Row& row, Rows& rows)
{
    // The compile-time branch also ends the template recursion, so Nest<0> is never instantiated.
    if constexpr (D == 1)
    {
        row[0] = n - assigned;
        rows.push_back(row);
    }
    else
    {
        // Starting one too high and decrementing inside the test lets the unsigned counter reach 0
        // without wrapping. Two atoms over two isotopes give (0, 2), (1, 1), (2, 0).
        for (uint64_t c = n - assigned + 1; c-- > 0;)
        {
            row[D - 1] = c;
            Nest<D - 1>(assigned + c, n, row, rows);
        }
    }
}

} // namespace

CCombinations::CCombinations(uint64_t isotopes, uint64_t atoms)
    : m_nIsotopes(isotopes), m_nAtoms(atoms), m_pPascalTriangle(CPascalTriangle::GetSharedInstance())
{
}

CCombinations::~CCombinations() = default;

void CCombinations::Enumerate()
{
    const uint64_t k = m_nIsotopes;
    const uint64_t n = m_nAtoms;
    // Cleared before the checks, so an unsupported isotope count or a refused row count leaves
    // both lists empty.
    m_vCombinations.clear();
    m_vCoefficients.clear();
    if (k == 0 || k > 11)
    {
        return;
    }
    CheckCombinationRowCount(k, n, "CCombinations::Enumerate");
    Row row(k, 0);
    // A default-constructed object has no triangle, and the product formula then gives the size to
    // reserve.
    const double reserve = m_pPascalTriangle ? m_pPascalTriangle->Binomial(n + k - 1, n) : CombinationRowCount(k, n);
    m_vCombinations.reserve(TruncateToUInt64(reserve));
    // The nest depth is a template argument, so each k needs its own case. The default can only be
    // 11 because of the guard above; raising that bound needs new cases here.
    switch (k)
    {
    case 1: Nest<1>(0, n, row, m_vCombinations); break;
    case 2: Nest<2>(0, n, row, m_vCombinations); break;
    case 3: Nest<3>(0, n, row, m_vCombinations); break;
    case 4: Nest<4>(0, n, row, m_vCombinations); break;
    case 5: Nest<5>(0, n, row, m_vCombinations); break;
    case 6: Nest<6>(0, n, row, m_vCombinations); break;
    case 7: Nest<7>(0, n, row, m_vCombinations); break;
    case 8: Nest<8>(0, n, row, m_vCombinations); break;
    case 9: Nest<9>(0, n, row, m_vCombinations); break;
    case 10: Nest<10>(0, n, row, m_vCombinations); break;
    default: Nest<11>(0, n, row, m_vCombinations); break;
    }
    ComputeCoefficients();
}

void CCombinations::ComputeCoefficients()
{
    const std::shared_ptr<const CPascalTriangle> triangle =
        m_pPascalTriangle ? m_pPascalTriangle : CPascalTriangle::GetSharedInstance();
    m_vCoefficients.resize(m_vCombinations.size());
    for (size_t r = 0; r < m_vCombinations.size(); ++r)
    {
        const double c = triangle->Multinomial(m_nAtoms, m_vCombinations[r]);
        // With 0.0 the row gets probability 0 in CElementalIsotopomer instead of carrying an
        // infinity or NaN into the sort.
        m_vCoefficients[r] = std::isfinite(c) ? c : 0.0;
    }
}

// The row is passed by value, so deeper levels cannot disturb the caller's copy. One atom over
// three isotopes gives (1, 0, 0), (0, 1, 0), (0, 0, 1). Coefficients are not touched.
void CCombinations::EnumerateRecursive(uint32_t level, int32_t remaining, std::vector<uint64_t> row)
{
    // The walk writes position level + 1, so it needs two isotopes at least
    // (it is not defined for one) and a row as long as there are isotopes.
    if (remaining < 0 || m_nIsotopes < 2 || row.size() < m_nIsotopes || level + 1 >= m_nIsotopes)
    {
        return;
    }
    for (int32_t j = 0; j <= remaining; ++j)
    {
        row[level] = static_cast<uint64_t>(remaining - j);
        // With j = 0 no atoms are left for later positions, which still hold their starting zeros,
        // so the row is complete without going deeper.
        if (level + 2 < m_nIsotopes && j >= 1)
        {
            EnumerateRecursive(level + 1, j, row);
        }
        else
        {
            row[size_t{level} + 1] = static_cast<uint64_t>(j);
            // m_nNextRow runs on across all levels and is not reset here; at() throws
            // std::out_of_range if the list is too short.
            m_vCombinations.at(m_nNextRow) = row;
            ++m_nNextRow;
        }
    }
}

} // namespace KORU::QOR
