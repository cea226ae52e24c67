/*
 * Binomial coefficients come from the cheapest route that covers them: closed cases first, then a
 * table of doubles filled row by row, then the exponential of a logarithm. Multinomial
 * coefficients are products of these binomials and so use the same routes. After construction the
 * table is only read, so threads can share one instance without a lock.
 */
#include "toolbox/chemistry/isotopes/PascalTriangle.h"

#include "toolbox/numerics/SpecialFunctions.h"

#include <cmath>

namespace KORU::QOR
{

CPascalTriangle::CPascalTriangle(uint32_t rows)
{
    m_vRows.resize(rows);
    for (uint32_t r = 0; r < rows; ++r)
    {
        m_vRows[r].assign(size_t{r} + 1, 1.0);
    }
    for (uint32_t r = 2; r < rows; ++r)
    {
        for (uint32_t c = 1; c < r; ++c)
        {
            // Row 3 (1 3 3 1) gives row 4 as 1 4 6 4 1; both ends keep the 1.0 assigned above.
            m_vRows[r][c] = m_vRows[r - 1][c - 1] + m_vRows[r - 1][c];
        }
    }
}

std::shared_ptr<const CPascalTriangle> CPascalTriangle::GetSharedInstance()
{
    static const std::shared_ptr<const CPascalTriangle> triangle =
        std::make_shared<const CPascalTriangle>(kSharedRows);
    return triangle;
}

double CPascalTriangle::Binomial(uint64_t n, uint64_t k) const
{
    if (k == 0 || k == n)
    {
        return 1.0;
    }
    if (k == 1)
    {
        return static_cast<double>(n);
    }
    if (k > n)
    {
        return 0.0;
    }
    if (n < m_vRows.size() && n <= kSharedRows)
    {
        return m_vRows[n][k];
    }
    const CSpecialFunctions functions;
    uint32_t status = 1;
    const double logChoose = functions.LogChoose(&status, static_cast<double>(n), static_cast<double>(k));
    if (status != 1)
    {
        return 0.0;
    }
    return std::exp(logChoose);
}

double CPascalTriangle::Multinomial(uint64_t n, const std::vector<uint64_t>& counts) const
{
    uint64_t sum = 0;
    for (const uint64_t c : counts)
    {
        // A sum that wraps around cannot be n's: such counts give 0.
        if (c > n - sum)
        {
            return 0.0;
        }
        sum += c;
    }
    if (sum != n)
    {
        return 0.0;
    }
    double result = 1.0;
    uint64_t used = 0;
    for (size_t i = 0; i < counts.size() && used < n; ++i)
    {
        // For n = 4 and counts 2, 1, 1 this gives C(4,2) * C(2,1) * C(1,1) = 6 * 2 * 1 = 12.
        result *= Binomial(n - used, counts[i]);
        used += counts[i];
    }
    return result;
}

} // namespace KORU::QOR
