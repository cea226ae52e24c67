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
    double rows = 1.0;
    for (uint64_t i = 1; i < isotopes; ++i)
    {
        rows = rows * (static_cast<double>(atoms) + static_cast<double>(i)) / static_cast<double>(i);
    }
    return rows;
}

void CheckCombinationRowCount(uint64_t isotopes, uint64_t atoms, const char* caller)
{
    if (isotopes == 0 || isotopes > 11)
    {
        return;
    }
    const double rows = CombinationRowCount(isotopes, atoms);
    if (rows > kMaxCombinationRows)
    {
        std::ostringstream text;
        text.precision(17);
        text << caller << ": " << atoms << " atoms over " << isotopes << " isotopes make " << rows
             << " isotopic combinations, more than the " << kMaxCombinationRows << " that can be listed";
        throw std::length_error(text.str());
    }
}

namespace
{

using Row = std::vector<uint64_t>;
using Rows = std::vector<Row>;

// The loop nests, one routine per depth. A routine of depth d sets positions
// d - 1 and d - 2, each from the atoms not yet assigned down to 0, and hands
// the rest to the routine two levels shallower; depth 2 sets position 1 and
// gives position 0 what is left, so the innermost step appends the row.
void Nest2(uint64_t assigned, uint64_t n, Row& row, Rows& rows)
{
    for (uint64_t c1 = n - assigned + 1; c1-- > 0;)
    {
        row[1] = c1;
        row[0] = n - assigned - c1;
        rows.push_back(row);
    }
}

void Nest3(uint64_t assigned, uint64_t n, Row& row, Rows& rows)
{
    for (uint64_t c2 = n - assigned + 1; c2-- > 0;)
    {
        row[2] = c2;
        for (uint64_t c1 = n - assigned - c2 + 1; c1-- > 0;)
        {
            row[1] = c1;
            row[0] = n - assigned - c2 - c1;
            rows.push_back(row);
        }
    }
}

void Nest4(uint64_t assigned, uint64_t n, Row& row, Rows& rows)
{
    for (uint64_t c3 = n - assigned + 1; c3-- > 0;)
    {
        row[3] = c3;
        for (uint64_t c2 = n - assigned - c3 + 1; c2-- > 0;)
        {
            row[2] = c2;
            Nest2(assigned + c3 + c2, n, row, rows);
        }
    }
}

void Nest5(uint64_t assigned, uint64_t n, Row& row, Rows& rows)
{
    for (uint64_t c4 = n - assigned + 1; c4-- > 0;)
    {
        row[4] = c4;
        for (uint64_t c3 = n - assigned - c4 + 1; c3-- > 0;)
        {
            row[3] = c3;
            Nest3(assigned + c4 + c3, n, row, rows);
        }
    }
}

void Nest6(uint64_t assigned, uint64_t n, Row& row, Rows& rows)
{
    for (uint64_t c5 = n - assigned + 1; c5-- > 0;)
    {
        row[5] = c5;
        for (uint64_t c4 = n - assigned - c5 + 1; c4-- > 0;)
        {
            row[4] = c4;
            Nest4(assigned + c5 + c4, n, row, rows);
        }
    }
}

void Nest7(uint64_t assigned, uint64_t n, Row& row, Rows& rows)
{
    for (uint64_t c6 = n - assigned + 1; c6-- > 0;)
    {
        row[6] = c6;
        for (uint64_t c5 = n - assigned - c6 + 1; c5-- > 0;)
        {
            row[5] = c5;
            Nest5(assigned + c6 + c5, n, row, rows);
        }
    }
}

void Nest8(uint64_t assigned, uint64_t n, Row& row, Rows& rows)
{
    for (uint64_t c7 = n - assigned + 1; c7-- > 0;)
    {
        row[7] = c7;
        for (uint64_t c6 = n - assigned - c7 + 1; c6-- > 0;)
        {
            row[6] = c6;
            Nest6(assigned + c7 + c6, n, row, rows);
        }
    }
}

void Nest9(uint64_t assigned, uint64_t n, Row& row, Rows& rows)
{
    for (uint64_t c8 = n - assigned + 1; c8-- > 0;)
    {
        row[8] = c8;
        for (uint64_t c7 = n - assigned - c8 + 1; c7-- > 0;)
        {
            row[7] = c7;
            Nest7(assigned + c8 + c7, n, row, rows);
        }
    }
}

void Nest10(uint64_t assigned, uint64_t n, Row& row, Rows& rows)
{
    for (uint64_t c9 = n - assigned + 1; c9-- > 0;)
    {
        row[9] = c9;
        for (uint64_t c8 = n - assigned - c9 + 1; c8-- > 0;)
        {
            row[8] = c8;
            Nest8(assigned + c9 + c8, n, row, rows);
        }
    }
}

void Nest11(uint64_t assigned, uint64_t n, Row& row, Rows& rows)
{
    for (uint64_t c10 = n - assigned + 1; c10-- > 0;)
    {
        row[10] = c10;
        for (uint64_t c9 = n - assigned - c10 + 1; c9-- > 0;)
        {
            row[9] = c9;
            Nest9(assigned + c10 + c9, n, row, rows);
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
    m_vCombinations.clear();
    m_vCoefficients.clear();
    if (k == 0 || k > 11)
    {
        return;
    }
    CheckCombinationRowCount(k, n, "CCombinations::Enumerate");
    Row row(k, 0);
    const double reserve = m_pPascalTriangle ? m_pPascalTriangle->Binomial(n + k - 1, n) : CombinationRowCount(k, n);
    m_vCombinations.reserve(TruncateToUInt64(reserve));
    switch (k)
    {
    case 1:
        row[0] = n;
        m_vCombinations.push_back(row);
        break;
    case 2: Nest2(0, n, row, m_vCombinations); break;
    case 3: Nest3(0, n, row, m_vCombinations); break;
    case 4: Nest4(0, n, row, m_vCombinations); break;
    case 5: Nest5(0, n, row, m_vCombinations); break;
    case 6: Nest6(0, n, row, m_vCombinations); break;
    case 7: Nest7(0, n, row, m_vCombinations); break;
    case 8: Nest8(0, n, row, m_vCombinations); break;
    case 9: Nest9(0, n, row, m_vCombinations); break;
    case 10: Nest10(0, n, row, m_vCombinations); break;
    default: Nest11(0, n, row, m_vCombinations); break;
    }
    m_vCoefficients.assign(m_vCombinations.size(), 0.0);
    if (k == 1)
    {
        m_vCoefficients[0] = 1.0;
    }
    else
    {
        ComputeCoefficients();
    }
}

void CCombinations::ComputeCoefficients()
{
    const std::shared_ptr<const CPascalTriangle> triangle =
        m_pPascalTriangle ? m_pPascalTriangle : CPascalTriangle::GetSharedInstance();
    m_vCoefficients.resize(m_vCombinations.size());
    for (size_t r = 0; r < m_vCombinations.size(); ++r)
    {
        const double c = triangle->Multinomial(m_nAtoms, m_vCombinations[r]);
        m_vCoefficients[r] = std::isfinite(c) ? c : 0.0;
    }
}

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
        if (level + 2 < m_nIsotopes && j >= 1)
        {
            EnumerateRecursive(level + 1, j, row);
        }
        else
        {
            row[size_t{level} + 1] = static_cast<uint64_t>(j);
            m_vCombinations.at(m_nNextRow) = row;
            ++m_nNextRow;
        }
    }
}

} // namespace KORU::QOR
