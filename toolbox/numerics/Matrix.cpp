/*
 * Sizes the column-stored matrix and solves for one right-hand side in place through LAPACK.
 */
#include "toolbox/numerics/Matrix.h"

#include <limits>

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
                       const int* ldb, int* info);

namespace KORU::QOR
{

// The cast widens the product, so with a 64-bit size_t 70000 x 70000 does not wrap.
CMatrix::CMatrix(uint32_t rows, uint32_t columns, double value)
    : m_nRows(rows), m_nColumns(columns), m_vValues(static_cast<size_t>(rows) * columns, value)
{
}

int32_t SolveLinearSystem(CMatrix& a, std::vector<double>& b)
{
    const uint32_t rows = a.GetRows();
    if (rows != a.GetColumns() || b.size() != rows ||
        rows > static_cast<uint32_t>(std::numeric_limits<int>::max()))
    {
        return -1;
    }
    // dgesv rejects a leading dimension of 0, so an empty system is reported as solved here.
    if (rows == 0)
    {
        return 0;
    }
    const int n = static_cast<int>(rows);
    const int nrhs = 1;
    int info = 0;
    std::vector<int> pivots(rows);
    dgesv_(&n, &nrhs, a.GetData(), &n, pivots.data(), b.data(), &n, &info);
    return info;
}

} // namespace KORU::QOR
