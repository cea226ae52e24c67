// The toolbox's dense matrix and vector of doubles. Both hold 64-bit counts
// and one contiguous, zero-initialised element array. The matrix is stored
// column after column, element (i, j) at i + j * rows, so its array goes to
// LAPACK unchanged with the row count as leading dimension. Every dense
// matrix of the toolbox is this one class; readers that take the layout as
// row-major are wrong, column-major holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class DenseMatrix
{
public:
    DenseMatrix() = default;
    // rows x columns zeros; std::bad_alloc when the element count does not
    // fit in memory (also when rows x columns overflows 64 bits).
    DenseMatrix(uint64_t rows, uint64_t columns);

    uint64_t Rows() const { return m_nRows; }
    uint64_t Columns() const { return m_nColumns; }
    uint64_t Count() const { return m_vElements.size(); }

    // Unchecked element access, column-major.
    double& operator()(uint64_t i, uint64_t j) { return m_vElements[static_cast<size_t>(i + j * m_nRows)]; }
    double operator()(uint64_t i, uint64_t j) const { return m_vElements[static_cast<size_t>(i + j * m_nRows)]; }

    // The element array; nullptr when the matrix has no elements.
    double* Data() { return m_vElements.empty() ? nullptr : m_vElements.data(); }
    const double* Data() const { return m_vElements.empty() ? nullptr : m_vElements.data(); }

private:
    uint64_t m_nRows = 0;
    uint64_t m_nColumns = 0;
    std::vector<double> m_vElements;
};

class DenseVector
{
public:
    DenseVector() = default;
    // count zeros; std::bad_alloc when the count does not fit in memory.
    explicit DenseVector(uint64_t count);

    uint64_t Count() const { return m_vElements.size(); }

    // Nothing when the count is already `count`. Otherwise the storage is
    // replaced by `count` elements; with `preserve` the old ones that fit
    // are kept and the added ones set to `fill`; without it every element
    // is set to `fill`. A count of 0 frees the storage.
    void Resize(uint64_t count, double fill, bool preserve);

    double& operator[](uint64_t i) { return m_vElements[static_cast<size_t>(i)]; }
    double operator[](uint64_t i) const { return m_vElements[static_cast<size_t>(i)]; }

    double* Data() { return m_vElements.empty() ? nullptr : m_vElements.data(); }
    const double* Data() const { return m_vElements.empty() ? nullptr : m_vElements.data(); }

private:
    std::vector<double> m_vElements;
};

} // namespace KORU::QOR
