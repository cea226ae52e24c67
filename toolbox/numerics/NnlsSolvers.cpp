/*
 * Two entry points solve non-negative least squares through one helper, which copies the chosen
 * columns of A into a transposed problem and scatters the solution back to their original
 * positions. One passes every column; the other passes those still positive in x, so an earlier
 * solution can select the columns of the next. The misfit routine then judges a given solution
 * column by column and calls no solver.
 */
#include "toolbox/numerics/NnlsSolvers.h"

#include "toolbox/numerics/Nnls.h"

#include <cmath>
#include <vector>

namespace KORU::QOR
{

namespace
{

// Solves over the listed columns of A; the solution of column list[k] is
// written to x[list[k]]. x must already hold A.Columns() values.
void SolveOverColumns(const DenseMatrix& A, const DenseVector& b, const std::vector<uint64_t>& list, DenseVector& x)
{
    const uint64_t rows = A.Rows();
    if (list.empty() || rows == 0 || b.Count() < rows)
    {
        // Nothing is written to x here, so callers must zero it beforehand.
        return;
    }
    // SolveNnlsTransposed takes the problem one row per unknown.
    DenseMatrix transposed(list.size(), rows);
    for (uint64_t k = 0; k < list.size(); ++k)
    {
        for (uint64_t i = 0; i < rows; ++i)
        {
            transposed(k, i) = A(i, list[static_cast<size_t>(k)]);
        }
    }
    // The solver changes its right-hand side in place, hence a copy, cut to the row count.
    DenseVector rhs(rows);
    for (uint64_t i = 0; i < rows; ++i)
    {
        rhs[i] = b[i];
    }
    DenseVector solution;
    DenseVector dual;
    double rnorm = 0.0;
    // The status is not examined: an iteration limit leaves the last iterate,
    // which is as good an answer as the method gives.
    SolveNnlsTransposed(transposed, rhs, solution, rnorm, dual);
    for (uint64_t k = 0; k < list.size(); ++k)
    {
        x[list[static_cast<size_t>(k)]] = solution[k];
    }
}

} // namespace

void SolveNonNegativeLeastSquares(const DenseMatrix& A, const DenseVector& b, DenseVector& x)
{
    // x is replaced before b is read, so the two must be distinct objects.
    x = DenseVector(A.Columns());
    std::vector<uint64_t> all(static_cast<size_t>(A.Columns()));
    for (uint64_t j = 0; j < A.Columns(); ++j)
    {
        all[static_cast<size_t>(j)] = j;
    }
    SolveOverColumns(A, b, all, x);
}

void SolveNonNegativeLeastSquaresOnSubset(const DenseMatrix& A, const DenseVector& b, DenseVector& x)
{
    x.Resize(A.Columns(), 0.0, true);
    std::vector<uint64_t> kept;
    for (uint64_t j = 0; j < A.Columns(); ++j)
    {
        // With x = {0.5, 0, 2}, kept becomes {0, 2}, and solution[1] later lands in x[2]. The test
        // must precede the zeroing below.
        if (x[j] > 0.0)
        {
            kept.push_back(j);
        }
        x[j] = 0.0;
    }
    SolveOverColumns(A, b, kept, x);
}

void RelativeColumnMisfit(const DenseMatrix& A, const DenseVector& b, const DenseVector& x, DenseVector& r)
{
    const uint64_t rows = A.Rows();
    const uint64_t columns = A.Columns();
    r = DenseVector(columns);
    std::vector<double> fit(static_cast<size_t>(rows), 0.0);
    for (uint64_t j = 0; j < columns && j < x.Count(); ++j)
    {
        const double xj = x[j];
        for (uint64_t i = 0; i < rows; ++i)
        {
            fit[static_cast<size_t>(i)] += A(i, j) * xj;
        }
    }
    std::vector<double> residual(static_cast<size_t>(rows), 0.0);
    for (uint64_t i = 0; i < rows; ++i)
    {
        const double observed = i < b.Count() ? b[i] : 0.0;
        // Absolute values keep overshoot and undershoot in different rows from cancelling.
        residual[static_cast<size_t>(i)] = std::fabs(observed - fit[static_cast<size_t>(i)]);
    }
    for (uint64_t j = 0; j < columns; ++j)
    {
        double missed = 0.0;
        double explained = 0.0;
        for (uint64_t i = 0; i < rows; ++i)
        {
            missed += residual[static_cast<size_t>(i)] * A(i, j);
            explained += A(i, j) * fit[static_cast<size_t>(i)];
        }
        const double ratio = missed / explained;
        // Column (1, 1) with fit (2, 2) and b (3, 2) gives 1 / 4 = 0.25. A positive miss over zero
        // explained is infinite and becomes 1.
        r[j] = (ratio > 1.0 || std::isnan(ratio)) ? 1.0 : ratio;
    }
}

} // namespace KORU::QOR
