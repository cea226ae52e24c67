// Non-negative least squares, min |A x - b| subject to x >= 0, by Lawson
// and Hanson's active-set method on plain arrays, the scaling of a problem
// by per-equation weights, and the form over a transposed DenseMatrix.
#pragma once

#include "toolbox/numerics/DenseMatrix.h"

namespace KORU::QOR
{

// a: n pointers, a[j] leading to the m values of column j (changed in
// place); b: m values (changed in place); x: n values out. rnorm, w (n),
// zz (m) and index (n) are optional; those not given are allocated for the
// call. 0 solved; 1 iteration limit (x holds the last iterate); 2 m < 1,
// n < 1, a, b or x null, or no memory.
// The iteration limit of NNLS for n unknowns: 3n when n < 3, else n^2.
long long NnlsIterationLimit(int n);

int NNLS(double** a, int m, int n, double* b, double* x, double* rnorm, double* w, double* zz, int* index);

// Multiplies equation l (row l of every column and b[l]) by sqrt(weight[l]),
// or by 0 when weight[l] <= 1e-20. 1 for n < 1, m < 1 or a null pointer; 2
// when the scratch array cannot be allocated; else 0.
int NNLS_ApplyWeights(int n, int m, double** a, double* b, const double* weight);
// The same with the factors rootWeight[l] as given. 1 on bad arguments,
// else 0.
int NNLS_ApplyRootWeights(int n, int m, double** a, double* b, const double* rootWeight);

// NNLS over M transposed: n = M.Rows() unknowns, m = M.Columns() equations,
// problem element (l, j) = M(j, l). x and w are resized to n (old values
// kept, new ones 0). b holds the m right-hand sides and is changed as NNLS
// changes it; M is not changed. 2 for an empty M or a b of fewer than m
// values.
int SolveNnlsTransposed(const DenseMatrix& M, DenseVector& b, DenseVector& x, double& rnorm, DenseVector& w);

} // namespace KORU::QOR
