// Dense linear algebra over LAPACK: square linear systems, the singular
// value decomposition and weighted linear least squares by SVD with the
// covariance of the fitted coefficients.
#pragma once

#include "toolbox/numerics/DenseMatrix.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// Writes the value of basis function j at x into values[j] for every j;
// `values` arrives with one 0.0 per coefficient and keeps its length.
using BasisFunction = void (*)(double x, std::vector<double>& values);

// Solves A X = B by LU with partial pivoting (dgesv); A receives its LU
// factors, B the solution. Returns the LAPACK info (0 solved, i > 0 U(i,i)
// exactly zero). std::invalid_argument when A is not square, B's row count
// is not A's order, or a count does not fit LAPACK's 32-bit integers.
int SolveLinearSystem(DenseMatrix& A, DenseMatrix& B);
// As SolveLinearSystem without the shape check; -101 when the pivots cannot
// be allocated.
int SolveLinearSystemUnchecked(DenseMatrix& A, DenseMatrix& B);

// Workspace length for dgesvd: mode 'M' the LAPACK minimum
// max(max(m, n) + 3 min(m, n), 5 min(m, n)), mode 'O' the optimal length
// that LAPACK reports; -13 for another mode.
int SvdWorkspaceSize(char mode, char jobu, char jobvt, DenseMatrix& A);
// dgesvd of A (destroyed) into s, U and VT (V transposed) with the
// workspace `mode` selects. Returns the LAPACK info, or -101 when the
// workspace cannot be allocated. std::invalid_argument when s, U or VT are
// too small for what jobu and jobvt ask, so LAPACK never writes past them.
int SingularValueDecomposition(char mode, char jobu, char jobvt, DenseMatrix& A, DenseVector& s, DenseMatrix& U,
                               DenseMatrix& VT);
// SingularValueDecomposition('O', 'S', 'S', A, s, U, VT).
int EconomySvd(DenseMatrix& A, DenseMatrix& U, DenseVector& s, DenseMatrix& VT);

// x = V diag(1/w) U^T b with V = VT^T; a zero w_k contributes nothing. U is
// m x k, w holds k values, VT is k x k; x has k entries.
DenseVector SvdBackSubstitute(const DenseMatrix& U, const DenseVector& w, const DenseMatrix& VT,
                              const DenseVector& b);

// Weighted least squares of the a.Count() basis coefficients by SVD.
// Singular values below tol x the largest become exactly 0 (equal ones are
// kept). With fewer points than coefficients the values LAPACK does not
// compute stay 0 and drop out. A point with sig 0 carries no weight and is
// skipped, in the design matrix and in chisq.
void SvdFit(const DenseVector& x, const DenseVector& y, const DenseVector& sig, DenseVector& a, double& chisq,
            BasisFunction basis, double tol, DenseMatrix& VT, DenseVector& w);
// SvdFit over standard vectors; the coefficients go to a's first entries
// and `covariance` receives the a.size() x a.size() covariance rows.
void SvdFitWithCovariance(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& sig,
                          std::vector<double>& a, double& chisq, BasisFunction basis, double tol,
                          std::vector<std::vector<double>>& covariance);
// C = V diag(1/w^2, 0 where w = 0) V^T, the covariance of the fit.
void SvdCovariance(DenseMatrix& C, const DenseMatrix& VT, const DenseVector& w);

} // namespace KORU::QOR
