/*
 * Allocates and resizes the dense containers, passing each element count through one overflow and
 * size check before any storage is requested.
 */
#include "toolbox/numerics/DenseMatrix.h"

#include <algorithm>
#include <limits>
#include <new>

namespace KORU::QOR
{

namespace
{

// Dividing first detects a product that would wrap: 2^33 rows by 2^32 columns are refused, as the
// limit there is 2^32 - 1.
size_t CheckedElementCount(uint64_t rows, uint64_t columns)
{
    if (columns != 0 && rows > std::numeric_limits<uint64_t>::max() / columns)
    {
        throw std::bad_alloc();
    }
    const uint64_t count = rows * columns;
    if (count > std::vector<double>().max_size())
    {
        throw std::bad_alloc();
    }
    return static_cast<size_t>(count);
}

} // namespace

DenseMatrix::DenseMatrix(uint64_t rows, uint64_t columns)
    : m_nRows(rows), m_nColumns(columns), m_vElements(CheckedElementCount(rows, columns), 0.0)
{
}

DenseVector::DenseVector(uint64_t count) : m_vElements(CheckedElementCount(count, 1), 0.0)
{
}

void DenseVector::Resize(uint64_t count, double fill, bool preserve)
{
    if (count == m_vElements.size())
    {
        return;
    }
    if (count == 0)
    {
        // Swapping with an empty vector releases the memory, which clear() would keep as capacity.
        std::vector<double>().swap(m_vElements);
        return;
    }
    // The new array is complete before the swap, so a failed allocation leaves the old elements
    // intact.
    std::vector<double> fresh(CheckedElementCount(count, 1), fill);
    if (preserve)
    {
        const size_t keep = std::min(fresh.size(), m_vElements.size());
        std::copy(m_vElements.begin(), m_vElements.begin() + static_cast<std::ptrdiff_t>(keep), fresh.begin());
    }
    m_vElements.swap(fresh);
}

} // namespace KORU::QOR
