// The dense matrix of doubles of the numerical primitives. Values are held
// column after column: element (row, column) lies at rows * column + row, so
// the storage can be handed to LAPACK directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CMatrix
{
public:
    CMatrix() = default;
    CMatrix(uint32_t rows, uint32_t columns, double value = 0.0);

    uint32_t GetRows() const { return m_nRows; }
    uint32_t GetColumns() const { return m_nColumns; }

    // Unchecked element access.
    double& operator()(uint32_t row, uint32_t column) { return m_vValues[Offset(row, column)]; }
    double operator()(uint32_t row, uint32_t column) const { return m_vValues[Offset(row, column)]; }

    double* GetData() { return m_vValues.data(); }
    const double* GetData() const { return m_vValues.data(); }

private:
    size_t Offset(uint32_t row, uint32_t column) const { return static_cast<size_t>(m_nRows) * column + row; }

    uint32_t m_nRows = 0;
    uint32_t m_nColumns = 0;
    std::vector<double> m_vValues;
};

// Solves a x = b for a square matrix by LU decomposition with partial
// pivoting (LAPACK dgesv); a is overwritten by its factors and b by the
// solution. Returns the LAPACK info: 0 solved, > 0 singular, < 0 bad
// argument; -1 also for a matrix that is not square or a b of another size.
int32_t SolveLinearSystem(CMatrix& a, std::vector<double>& b);

} // namespace KORU::QOR
