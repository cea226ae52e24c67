// The non-negative least-squares forms the pattern fit of the deisotoping
// uses, over a problem matrix A stored as a DenseMatrix (rows are equations,
// columns are unknowns, column-major) and vectors as DenseVector: the whole
// problem, the problem restricted to the columns that are still positive,
// and a per-column misfit of a solution.
//
// Each form hands the problem to SolveNnlsTransposed (Lawson and Hanson's
// active-set method); no scaling of the problem is applied, the equations
// count with weight 1. The solver's status does not reach the caller: a
// problem it refuses (no rows or no columns) leaves x at zeros.
#pragma once

#include "toolbox/numerics/DenseMatrix.h"

namespace KORU::QOR
{

// min |A x - b|^2 subject to x >= 0. A and b are copied; x is replaced by one
// value per column of A. b must hold one value per row of A; with fewer the
// problem is refused and x is all zeros.
void SolveNonNegativeLeastSquares(const DenseMatrix& A, const DenseVector& b, DenseVector& x);

// The columns j with x[j] > 0 on entry form a reduced problem, solved like
// SolveNonNegativeLeastSquares; x[j] receives the reduced solution for those
// columns and 0 for every other (also for NaN entries). x is resized to the
// column count first, added entries 0.
void SolveNonNegativeLeastSquaresOnSubset(const DenseMatrix& A, const DenseVector& b, DenseVector& x);

// With e = b - A x and y = A x: r[j] = sum_i |e[i]| A(i, j) / sum_i A(i, j)
// y[i], capped at 1.0. A column whose ratio is not a number (0 / 0: it fits
// nothing and misses nothing) gets 1.0 too, so that no NaN reaches the
// scores built on the misfit. r is resized to the column count. b and x
// shorter than the rows and columns of A count as zeros beyond their ends.
void RelativeColumnMisfit(const DenseMatrix& A, const DenseVector& b, const DenseVector& x, DenseVector& r);

} // namespace KORU::QOR
