/*
 * Hands column-stored matrices to LAPACK and builds weighted linear least squares on its singular
 * value decomposition. SvdFit scales each point by its standard deviation, decomposes the design
 * matrix, clears small singular values and back-substitutes; SvdCovariance then needs the VT and w
 * that this fit left behind. LAPACK works in place, so a matrix given to a solve or a
 * decomposition loses its values. Bad shapes throw, while the solvers report numerical and
 * allocation failures as return codes.
 */
#include "toolbox/numerics/LinearAlgebra.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

// LAPACK with the 32-bit integer interface. The Fortran character
// arguments carry hidden length arguments at the end of the list.
extern "C" {
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb,
            int* info);
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda, double* s,
             double* u, const int* ldu, double* vt, const int* ldvt, double* work, const int* lwork, int* info,
             size_t jobuLength, size_t jobvtLength);
}

namespace KORU::QOR
{

namespace
{

// LAPACK counts are 32-bit: a larger count is refused, never truncated.
int ToLapack(uint64_t count)
{
    if (count > static_cast<uint64_t>(INT_MAX))
    {
        throw std::invalid_argument("Invalid dimensions: " + std::to_string(count) +
                                    " exceeds the 32-bit range of LAPACK\n");
    }
    return static_cast<int>(count);
}

// A leading dimension must be at least 1, also for an empty matrix.
int LeadingDimension(uint64_t rows)
{
    return std::max(1, ToLapack(rows));
}

// The storage of an empty matrix or vector; LAPACK reads nothing from it.
double* Elements(DenseMatrix& m, double& dummy)
{
    return m.Data() != nullptr ? m.Data() : &dummy;
}

double* Elements(DenseVector& v, double& dummy)
{
    return v.Data() != nullptr ? v.Data() : &dummy;
}

std::string Shape(uint64_t rows, uint64_t columns)
{
    return "(" + std::to_string(rows) + "," + std::to_string(columns) + ")";
}

// Compares the buffers with the job letters before anything is allocated or overwritten. Letters
// other than A and S put no demand on U or VT here, while s must hold min(m, n) values in any
// case. For a 5 x 3 matrix and 'S' that means 3 singular values, U with 5 rows and at least 15
// values, and VT with at least 3 rows.
void RequireFactorSizes(char jobu, char jobvt, const DenseMatrix& A, const DenseVector& s, const DenseMatrix& U,
                        const DenseMatrix& VT)
{
    const uint64_t m = A.Rows();
    const uint64_t n = A.Columns();
    const uint64_t k = std::min(m, n);
    bool fits = s.Count() >= k;
    if (jobu == 'A' || jobu == 'a')
    {
        fits = fits && U.Rows() >= m && U.Count() >= m * m;
    }
    else if (jobu == 'S' || jobu == 's')
    {
        fits = fits && U.Rows() >= m && U.Count() >= m * k;
    }
    if (jobvt == 'A' || jobvt == 'a')
    {
        fits = fits && VT.Rows() >= n && VT.Count() >= VT.Rows() * n;
    }
    else if (jobvt == 'S' || jobvt == 's')
    {
        // dgesvd steps through VT by its row count, so n columns of the full height are needed
        // even when only k rows are filled.
        fits = fits && VT.Rows() >= k && VT.Count() >= VT.Rows() * n;
    }
    if (!fits)
    {
        throw std::invalid_argument("Invalid dimensions:\nA=" + Shape(m, n) + "\ns=(" + std::to_string(s.Count()) +
                                    ")\nU=" + Shape(U.Rows(), U.Columns()) + "\nVT=" +
                                    Shape(VT.Rows(), VT.Columns()) + "\n");
    }
}

} // namespace

int SolveLinearSystem(DenseMatrix& A, DenseMatrix& B)
{
    if (A.Rows() != A.Columns() || B.Rows() != A.Columns())
    {
        throw std::invalid_argument("Invalid dimensions:\nA=" + Shape(A.Rows(), A.Columns()) + "\nb=" +
                                    Shape(B.Rows(), B.Columns()) + "\n");
    }
    return SolveLinearSystemUnchecked(A, B);
}

int SolveLinearSystemUnchecked(DenseMatrix& A, DenseMatrix& B)
{
    const int n = ToLapack(A.Rows());
    const int nrhs = ToLapack(B.Columns());
    const int lda = LeadingDimension(A.Rows());
    const int ldb = LeadingDimension(B.Rows());
    // dgesv writes one row interchange per row of A; at least one element is allocated so that
    // order 0 also has a valid array.
    std::unique_ptr<int[]> pivots(new (std::nothrow) int[static_cast<size_t>(std::max(n, 1))]);
    if (!pivots)
    {
        return -101;
    }
    double dummyA = 0.0;
    double dummyB = 0.0;
    int info = 0;
    dgesv_(&n, &nrhs, Elements(A, dummyA), &lda, pivots.get(), Elements(B, dummyB), &ldb, &info);
    return info;
}

int SvdWorkspaceSize(char mode, char jobu, char jobvt, DenseMatrix& A)
{
    const int m = ToLapack(A.Rows());
    const int n = ToLapack(A.Columns());
    if (mode == 'M')
    {
        const int k = std::min(m, n);
        // A 10 x 4 matrix gives max(10 + 12, 20) = 22, a 4 x 4 one max(4 + 12, 20) = 20, so either
        // term can decide.
        return std::max(std::max(m, n) + 3 * k, 5 * k);
    }
    if (mode != 'O')
    {
        return -13;
    }
    const int lda = std::max(1, m);
    const int ldu = std::max(1, m);
    const int ldvt = std::max(1, n);
    // A length of -1 turns dgesvd into a pure query: it puts the best length into the first work
    // element, here `query`, and computes no factors, which is why null pointers are enough for
    // them.
    const int lwork = -1;
    double dummy = 0.0;
    double query = 0.0;
    int info = 0;
    dgesvd_(&jobu, &jobvt, &m, &n, Elements(A, dummy), &lda, nullptr, nullptr, &ldu, nullptr, &ldvt, &query,
            &lwork, &info, 1, 1);
    return static_cast<int>(query);
}

int SingularValueDecomposition(char mode, char jobu, char jobvt, DenseMatrix& A, DenseVector& s, DenseMatrix& U,
                               DenseMatrix& VT)
{
    RequireFactorSizes(jobu, jobvt, A, s, U, VT);
    const int lwork = SvdWorkspaceSize(mode, jobu, jobvt, A);
    // An unknown mode arrives here as -13 and leaves as -101, the same code as a failed
    // allocation.
    if (lwork < 0)
    {
        return -101;
    }
    std::unique_ptr<double[]> work(new (std::nothrow) double[static_cast<size_t>(std::max(lwork, 1))]);
    if (!work)
    {
        return -101;
    }
    const int m = ToLapack(A.Rows());
    const int n = ToLapack(A.Columns());
    const int lda = LeadingDimension(A.Rows());
    const int ldu = LeadingDimension(U.Rows());
    const int ldvt = LeadingDimension(VT.Rows());
    double dummyA = 0.0;
    double dummyS = 0.0;
    double dummyU = 0.0;
    double dummyVT = 0.0;
    int info = 0;
    dgesvd_(&jobu, &jobvt, &m, &n, Elements(A, dummyA), &lda, Elements(s, dummyS), Elements(U, dummyU), &ldu,
            Elements(VT, dummyVT), &ldvt, work.get(), &lwork, &info, 1, 1);
    return info;
}

int EconomySvd(DenseMatrix& A, DenseMatrix& U, DenseVector& s, DenseMatrix& VT)
{
    return SingularValueDecomposition('O', 'S', 'S', A, s, U, VT);
}

// Works from right to left: first U^T b divided by the singular values, then the product with V,
// read as VT(j, l) because VT is stored transposed. The sizes are cut to the shortest operand, so
// surplus rows or columns are ignored.
DenseVector SvdBackSubstitute(const DenseMatrix& U, const DenseVector& w, const DenseMatrix& VT,
                              const DenseVector& b)
{
    const uint64_t k = w.Count();
    const uint64_t m = std::min(U.Rows(), b.Count());
    const uint64_t columns = std::min(k, U.Columns());
    DenseVector projected(k);
    for (uint64_t j = 0; j < columns; ++j)
    {
        // A cleared singular value marks a direction the data do not determine; dividing by it
        // would fill x with infinities or NaN.
        if (w[j] == 0.0)
        {
            continue;
        }
        double sum = 0.0;
        for (uint64_t i = 0; i < m; ++i)
        {
            sum += U(i, j) * b[i];
        }
        projected[j] = sum / w[j];
    }
    DenseVector x(k);
    const uint64_t vRows = std::min(k, VT.Rows());
    const uint64_t vColumns = std::min(k, VT.Columns());
    for (uint64_t l = 0; l < vColumns; ++l)
    {
        double sum = 0.0;
        for (uint64_t j = 0; j < vRows; ++j)
        {
            sum += VT(j, l) * projected[j];
        }
        x[l] = sum;
    }
    return x;
}

void SvdFit(const DenseVector& x, const DenseVector& y, const DenseVector& sig, DenseVector& a, double& chisq,
            BasisFunction basis, double tol, DenseMatrix& VT, DenseVector& w)
{
    const uint64_t n = std::min({x.Count(), y.Count(), sig.Count()});
    const uint64_t ma = a.Count();
    DenseMatrix design(n, ma);
    DenseMatrix U(n, ma);
    DenseVector rhs(n);
    std::vector<double> values(static_cast<size_t>(ma), 0.0);
    for (uint64_t i = 0; i < n; ++i)
    {
        // A point without a standard deviation cannot be weighted; its row
        // stays zero and so takes no part in the fit.
        if (sig[i] == 0.0)
        {
            continue;
        }
        // Cleared for each point, so an entry that the basis function leaves alone counts as 0 and
        // not as the value of the previous point.
        std::fill(values.begin(), values.end(), 0.0);
        basis(x[i], values);
        // Dividing the row and the right-hand side by sig makes the plain sum of squares the
        // weighted one: sig = 0.5 doubles the row and so counts its squared residual four times.
        const double t = 1.0 / sig[i];
        for (uint64_t j = 0; j < ma; ++j)
        {
            design(i, j) = t * values[static_cast<size_t>(j)];
        }
        rhs[i] = t * y[i];
    }
    // With fewer points than coefficients LAPACK sets only n singular
    // values; the others stay 0, so their directions drop out below.
    VT = DenseMatrix(ma, ma);
    w = DenseVector(ma);
    EconomySvd(design, U, w, VT);
    double wmax = 0.0;
    for (uint64_t j = 0; j < ma; ++j)
    {
        wmax = std::max(wmax, w[j]);
    }
    // Relative to the largest value, so scaling the whole problem does not change which directions
    // are kept. With tol = 0.001 and values 10 and 0.005 the threshold is 0.01 and the second
    // becomes 0.
    const double threshold = tol * wmax;
    for (uint64_t j = 0; j < ma; ++j)
    {
        if (w[j] < threshold)
        {
            w[j] = 0.0;
        }
    }
    a = SvdBackSubstitute(U, w, VT, rhs);
    chisq = 0.0;
    // The basis functions are evaluated again, since the decomposition has overwritten the design
    // matrix. With y = 10, a model value of 9 and sig = 0.5, r is 2 and the point adds 4.
    for (uint64_t i = 0; i < n; ++i)
    {
        if (sig[i] == 0.0)
        {
            continue;
        }
        std::fill(values.begin(), values.end(), 0.0);
        basis(x[i], values);
        double model = 0.0;
        for (uint64_t j = 0; j < ma; ++j)
        {
            model += a[j] * values[static_cast<size_t>(j)];
        }
        const double r = (y[i] - model) / sig[i];
        chisq += r * r;
    }
}

namespace
{

DenseVector ToDense(const std::vector<double>& v)
{
    DenseVector d(v.size());
    for (size_t i = 0; i < v.size(); ++i)
    {
        d[i] = v[i];
    }
    return d;
}

} // namespace

// The incoming size of a sets the number of coefficients; its values are not used as a start.
// SvdFit must run before SvdCovariance, which reads VT and the w whose small values are already
// cleared.
void SvdFitWithCovariance(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& sig,
                          std::vector<double>& a, double& chisq, BasisFunction basis, double tol,
                          std::vector<std::vector<double>>& covariance)
{
    const DenseVector dx = ToDense(x);
    const DenseVector dy = ToDense(y);
    const DenseVector dsig = ToDense(sig);
    const uint64_t ma = a.size();
    DenseMatrix VT(ma, ma);
    DenseVector w(ma);
    DenseVector coefficients(ma);
    DenseMatrix C(ma, ma);
    SvdFit(dx, dy, dsig, coefficients, chisq, basis, tol, VT, w);
    SvdCovariance(C, VT, w);
    for (uint64_t j = 0; j < ma; ++j)
    {
        a[static_cast<size_t>(j)] = coefficients[j];
    }
    covariance.clear();
    for (uint64_t i = 0; i < ma; ++i)
    {
        std::vector<double> row(static_cast<size_t>(ma));
        for (uint64_t j = 0; j < ma; ++j)
        {
            row[static_cast<size_t>(j)] = C(i, j);
        }
        covariance.push_back(std::move(row));
    }
}

// Entry (i, j) sums VT(l, i) VT(l, j) / w[l]^2 over the kept directions; w = 2 weighs its
// direction with 0.25. chisq does not enter, so the scale of the result rests on the sig values
// given to the fit.
void SvdCovariance(DenseMatrix& C, const DenseMatrix& VT, const DenseVector& w)
{
    const uint64_t k = std::min({w.Count(), VT.Rows(), VT.Columns(), C.Rows(), C.Columns()});
    std::vector<double> inverseSquares(static_cast<size_t>(k), 0.0);
    for (uint64_t l = 0; l < k; ++l)
    {
        if (w[l] != 0.0)
        {
            inverseSquares[static_cast<size_t>(l)] = 1.0 / (w[l] * w[l]);
        }
    }
    // The result is symmetric, so the lower triangle is computed and mirrored.
    for (uint64_t i = 0; i < k; ++i)
    {
        for (uint64_t j = 0; j <= i; ++j)
        {
            double sum = 0.0;
            for (uint64_t l = 0; l < k; ++l)
            {
                if (w[l] != 0.0)
                {
                    sum += VT(l, i) * VT(l, j) * inverseSquares[static_cast<size_t>(l)];
                }
            }
            C(i, j) = sum;
            C(j, i) = sum;
        }
    }
}

} // namespace KORU::QOR
