// Lawson and Hanson's least-squares building blocks on plain arrays of
// doubles addressed through strides: the Householder transformation, the
// Givens rotation, rank-revealing least squares by Householder forward
// triangulation with column interchanges (HFTI) and small matrix helpers
// for the traces. Vector u of m elements with stride iue has element i at
// u[i * iue]; ncv vectors in c have element i of vector k at
// c[i * ice + k * icv].
#pragma once

namespace KORU::QOR
{

// Mode 1 constructs the transformation that zeroes u[l1 .. m) into
// u[lpivot] (changing u[lpivot], setting *up) and applies it to the ncv
// vectors of c; mode 2 applies one constructed earlier. 1 for bad
// parameters (mode not 1 or 2, lpivot < 0, l1 <= lpivot, l1 > m), else 0.
int LSS_12(int mode, int lpivot, int l1, int m, double* u, int iue, double* up, double* c, int ice, int icv,
           int ncv);

// The rotation with c a + s b = sig and -s a + c b = 0.
void LSS_G1(double a, double b, double* c, double* s, double* sig);

// Solves the nb problems min |A x - b_k| with pseudorank from tau. a is
// row-major (m rows, n used columns, row stride nda), b holds m (at least
// max(m, n)) rows of nb values; on return b's first n rows are the
// solutions and *krank the index of the last diagonal element not below
// tau (-1 when none). rnorm is never written (a notice is traced). h, g and
// ip are n-element work arrays, allocated when null. 1 when m < 1 or n < 1
// (nothing touched) or a work array cannot be allocated, else 0.
int LSS_HFTI(double* a, int mda, int m, int nda, int n, double* b, int mdb, int nb, double tau, int* krank,
             double* rnorm, double* h, double* g, int* ip);

// One trace line per row: four blanks, then "%10.10lf " per value.
void LSS_PrintMatrix(const double* values, int rows, int cols);
// The same for element (i, j) at values[i * rowStride + j * colStride].
void LSS_PrintMatrixStrided(const double* values, int rows, int cols, int colStride, int rowStride);
// Sum over rows x cols entries of (first - second)^2.
double LSS_SquaredDistance(const double* first, const double* second, int rows, int cols);
// y[i] = sum_j a[i * rowStride + j] x[j * xStride] for i < rows; the fourth
// argument is not used.
void LSS_MatrixVector(const double* a, int rows, int cols, int unused, int rowStride, const double* x, int xStride,
                      double* y);

} // namespace KORU::QOR
