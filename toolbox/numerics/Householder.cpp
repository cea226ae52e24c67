/*
 * Solves dense least-squares problems by orthogonal transformations done in place on the caller's
 * strided arrays. LSS_HFTI drives LSS_12: mode 1 builds a reflection and leaves it partly in the
 * matrix and partly in h or g, and mode 2 replays it on right-hand sides or solutions, so that
 * stored state must stay untouched in between. The rotation and matrix helpers stand apart from
 * this and keep nothing between calls.
 */
#include "toolbox/numerics/Householder.h"

#include "platform/NumberText.h"
#include "toolbox/numerics/LeastSquaresTrace.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace KORU::QOR
{

namespace
{

ptrdiff_t At(int i, int stride)
{
    return static_cast<ptrdiff_t>(i) * stride;
}

// The m x m matrix I + h h^T / b of the transformation, for the trace.
void TraceTransformation(int lpivot, int l1, int m, const double* u, int iue, double up, double b)
{
    std::unique_ptr<double[]> h(new (std::nothrow) double[static_cast<size_t>(m)]());
    if (!h)
    {
        return;
    }
    // The pivot component comes from up because u[lpivot] already holds the reduced value, not a
    // part of the reflection vector.
    h[static_cast<size_t>(lpivot)] = up;
    for (int i = l1; i < m; ++i)
    {
        h[static_cast<size_t>(i)] = u[At(i, iue)];
    }
    LeastSquaresTrace("Housholder transformation matrix:\n");
    for (int i = 0; i < m; ++i)
    {
        for (int j = 0; j < m; ++j)
        {
            const double delta = i == j ? 1.0 : 0.0;
            LeastSquaresTrace("%10.10lf ", delta + h[static_cast<size_t>(i)] * h[static_cast<size_t>(j)] / b);
        }
        LeastSquaresTrace("\n");
    }
}

} // namespace

int LSS_12(int mode, int lpivot, int l1, int m, double* u, int iue, double* up, double* c, int ice, int icv,
           int ncv)
{
    const bool trace = LssTraceLevel.load() > 1;
    if (trace)
    {
        LeastSquaresTrace("(II) LSS_12 called with mode (%d) !\n", mode);
    }
    if ((mode != 1 && mode != 2) || lpivot < 0 || l1 <= lpivot || l1 > m)
    {
        return 1;
    }
    double& pivot = u[At(lpivot, iue)];
    double cl = std::fabs(pivot);
    if (mode == 2)
    {
        // Mode 1 leaves a zero pivot when it meets only zeros and builds no reflection, so there
        // is nothing to replay.
        if (cl <= 0.0)
        {
            return 0;
        }
    }
    else
    {
        for (int i = l1; i < m; ++i)
        {
            cl = std::fmax(cl, std::fabs(u[At(i, iue)]));
        }
        if (cl <= 0.0)
        {
            return 0;
        }
        // Scaling by the largest magnitude keeps the squares from overflowing. For u = (3, 4), cl
        // is 4, sm is 0.5625 + 1 and cl becomes 4 * 1.25 = 5.
        const double clinv = 1.0 / cl;
        double sm = (pivot * clinv) * (pivot * clinv);
        for (int i = l1; i < m; ++i)
        {
            const double v = u[At(i, iue)] * clinv;
            sm += v * v;
        }
        cl *= std::sqrt(sm);
        // The new pivot takes the opposite sign of the old one, so pivot - cl adds magnitudes and
        // loses no digits to cancellation. With (3, 4), up is 3 + 5 = 8 and the pivot becomes -5,
        // while the 4 stays in u as part of the reflection vector.
        if (pivot > 0.0)
        {
            cl = -cl;
        }
        *up = pivot - cl;
        pivot = cl;
    }
    // A divisor below, so zero ends the call. In the example it is 8 * -5 = -40; the vector (3, 4)
    // then gives sm = (3 * 8 + 4 * 4) / -40 = -1 and turns into (3 - 8, 4 - 4) = (-5, 0).
    const double b = *up * pivot;
    if (b == 0.0)
    {
        return 0;
    }
    for (int k = 0; k < ncv; ++k)
    {
        double* vector = c + At(k, icv);
        double sm = vector[At(lpivot, ice)] * *up;
        for (int i = l1; i < m; ++i)
        {
            sm += vector[At(i, ice)] * u[At(i, iue)];
        }
        if (sm != 0.0)
        {
            sm /= b;
            vector[At(lpivot, ice)] += sm * *up;
            for (int i = l1; i < m; ++i)
            {
                vector[At(i, ice)] += sm * u[At(i, iue)];
            }
        }
    }
    if (trace)
    {
        TraceTransformation(lpivot, l1, m, u, iue, *up, b);
    }
    return 0;
}

// Dividing the smaller magnitude by the larger keeps the ratio within 1, so its square cannot
// overflow. For a = 3 and b = 4, xr is 0.75, yr 1.25, s 0.8, c 0.6 and sig 5.
void LSS_G1(double a, double b, double* c, double* s, double* sig)
{
    if (std::fabs(a) > std::fabs(b))
    {
        const double xr = b / a;
        const double yr = std::sqrt(xr * xr + 1.0);
        *c = std::copysign(1.0 / yr, a);
        *s = *c * xr;
        *sig = std::fabs(a) * yr;
    }
    else if (b != 0.0)
    {
        const double xr = a / b;
        const double yr = std::sqrt(xr * xr + 1.0);
        *s = std::copysign(1.0 / yr, b);
        *c = *s * xr;
        *sig = std::fabs(b) * yr;
    }
    else
    {
        *sig = 0.0;
        *c = 0.0;
        *s = 1.0;
    }
}

namespace
{

// A work array of the caller, or one of our own that lives for the call.
template <typename T>
T* WorkArray(T* given, std::unique_ptr<T[]>& own, int n, const char* trace)
{
    if (given != nullptr)
    {
        return given;
    }
    if (LssTraceLevel.load() > 2)
    {
        LeastSquaresTrace("%s", trace);
    }
    own.reset(new (std::nothrow) T[static_cast<size_t>(n)]);
    return own.get();
}

} // namespace

int LSS_HFTI(double* a, int mda, int m, int nda, int n, double* b, int mdb, int nb, double tau, int* krank,
             double* rnorm, double* h, double* g, int* ip)
{
    // No rows or no columns: nothing to solve and nothing is touched.
    if (m < 1 || n < 1)
    {
        return 1;
    }
    std::unique_ptr<double[]> ownH;
    std::unique_ptr<double[]> ownG;
    std::unique_ptr<int[]> ownIp;
    h = WorkArray(h, ownH, n, "allocating for w1!\n");
    g = WorkArray(g, ownG, n, "allocating for w2!\n");
    ip = WorkArray(ip, ownIp, n, "allocating for ip!\n");
    if (h == nullptr || g == nullptr || ip == nullptr)
    {
        return 1;
    }
    // LSS_12 leaves its up value unwritten for an all-zero vector, so the arrays need defined
    // contents beforehand.
    for (int j = 0; j < n; ++j)
    {
        ip[j] = 0;
        h[j] = 0.0;
        g[j] = 0.0;
    }
    const int level = LssTraceLevel.load();
    const int ldiag = m < n ? m : n;
    auto A = [&](int i, int j) -> double& { return a[At(i, nda) + j]; };
    auto B = [&](int i, int k) -> double& { return b[At(i, nb) + k]; };
    if (level > 0)
    {
        LeastSquaresTrace("(WW) LSS_HFTI called with m=%d, m_a=%d, n=%d, n_a=%d\n", m, mda, n, nda);
    }
    if (level > 1)
    {
        LeastSquaresTrace("Ldiag solved as: %d\n", ldiag);
        LeastSquaresTrace("matrix A:\n");
        LSS_PrintMatrixStrided(a, m, n, 1, nda);
        LeastSquaresTrace("matrix B:\n");
        LSS_PrintMatrix(b, mdb, nb);
    }
    for (int j = 0; j < ldiag; ++j)
    {
        int lmax = j;
        // The remaining column with the largest norm over rows j to m - 1 becomes the pivot
        // column; a tie keeps the lowest index. Norms are summed afresh because the previous
        // reflection changed these rows.
        for (int l = j; l < n; ++l)
        {
            double sum = 0.0;
            for (int i = j; i < m; ++i)
            {
                sum += A(i, l) * A(i, l);
            }
            h[l] = sum;
            if (h[l] > h[lmax])
            {
                lmax = l;
            }
        }
        ip[j] = lmax;
        if (lmax != j)
        {
            for (int i = 0; i < m; ++i)
            {
                std::swap(A(i, j), A(i, lmax));
            }
            h[lmax] = h[j];
        }
        // Mode 1 also carries the columns to the right along and replaces the norm in h[j] with
        // the up value. The next call needs that value and the vector left below the diagonal to
        // treat b alike.
        LSS_12(1, j, j + 1, m, a + j, nda, &h[j], a + j + 1, nda, 1, n - 1 - j);
        LSS_12(2, j, j + 1, m, a + j, nda, &h[j], b, nb, 1, nb);
        if (level > 1)
        {
            LeastSquaresTrace("converting..\n");
            LeastSquaresTrace("%d matrix A:\n", j);
            LSS_PrintMatrixStrided(a, m, n, 1, nda);
            LeastSquaresTrace("%d matrix B:\n", j);
            LSS_PrintMatrix(b, mdb, nb);
        }
    }
    int rank = 0;
    // Apart from rounding, the interchanges keep diagonal magnitudes from growing downwards, so
    // the first one below tau ends the count. With 5, 2 and 1e-9 and tau 1e-6, the loop stops at 2
    // and rank becomes 1.
    while (rank < ldiag && std::fabs(A(rank, rank)) >= tau)
    {
        ++rank;
    }
    rank -= 1;
    *krank = rank;
    if (rnorm != nullptr)
    {
        LeastSquaresTrace("(WW) Rnorm is not implimented!\n");
    }
    if (level > 1)
    {
        LeastSquaresTrace("Pseudorank= %d, tau=%f, ldiag=%d\n", rank, tau, ldiag);
    }
    if (rank >= 0 && rank < n - 1)
    {
        // Each reflection folds columns rank + 1 to n - 1 of row l into its diagonal and is
        // applied to the rows above. Going upwards leaves the finished rows below undisturbed.
        for (int l = rank; l >= 0; --l)
        {
            LSS_12(1, l, rank + 1, n, a + At(l, nda), 1, &g[l], a, 1, nda, l);
            if (level > 2)
            {
                LeastSquaresTrace("row loop=%d, matrix A:\n", l);
                LSS_PrintMatrixStrided(a, m, n, 1, nda);
                LeastSquaresTrace("row loop=%d, matrix B:\n", l);
                LSS_PrintMatrix(b, mdb, nb);
            }
        }
    }
    for (int k = 0; k < nb; ++k)
    {
        if (rank == -1)
        {
            for (int i = 0; i < n; ++i)
            {
                B(i, k) = 0.0;
            }
            continue;
        }
        B(rank, k) /= A(rank, rank);
        for (int i = rank - 1; i >= 0; --i)
        {
            double sum = B(i, k);
            for (int j = i + 1; j <= rank; ++j)
            {
                sum -= A(i, j) * B(j, k);
            }
            B(i, k) = sum / A(i, i);
        }
        // Zeros here give the solution of minimum length. For A = (1 1), b = 2 and tau 0.5, the
        // reflection below turns (-1.414, 0) into (1, 1).
        for (int i = rank + 1; i < n; ++i)
        {
            B(i, k) = 0.0;
        }
        if (rank < n - 1)
        {
            // The reverse of the order in which these reflections were built, as undoing their
            // product requires.
            for (int i = 0; i <= rank; ++i)
            {
                LSS_12(2, i, rank + 1, n, a + At(i, nda), 1, &g[i], b + k, nb, 1, 1);
            }
        }
        // Interchanges are undone last to first. With ip = {2, 2}, (10, 20, 30) becomes (10, 30,
        // 20) and then (20, 30, 10).
        for (int j = ldiag - 1; j >= 0; --j)
        {
            if (ip[j] != j)
            {
                std::swap(B(j, k), B(ip[j], k));
            }
        }
    }
    if (level > 1)
    {
        LeastSquaresTrace("matrix A:\n");
        LSS_PrintMatrixStrided(a, m, n, 1, nda);
        LeastSquaresTrace("matrix X:\n");
        LSS_PrintMatrix(b, mdb, nb);
    }
    if (level > 0)
    {
        LeastSquaresTrace("(II) HFTI DONE!\n");
    }
    return 0;
}

void LSS_PrintMatrix(const double* values, int rows, int cols)
{
    LSS_PrintMatrixStrided(values, rows, cols, 1, cols);
}

void LSS_PrintMatrixStrided(const double* values, int rows, int cols, int colStride, int rowStride)
{
    for (int i = 0; i < rows; ++i)
    {
        std::string line = "    ";
        for (int j = 0; j < cols; ++j)
        {
            char number[64];
            KORU::PLATFORM::SnprintfC(number, sizeof number, "%10.10lf ",
                                      values[At(i, rowStride) + At(j, colStride)]);
            line += number;
        }
        line += "\n";
        LeastSquaresTrace("%s", line.c_str());
    }
}

double LSS_SquaredDistance(const double* first, const double* second, int rows, int cols)
{
    double sum = 0.0;
    const ptrdiff_t count = static_cast<ptrdiff_t>(rows) * cols;
    for (ptrdiff_t k = 0; k < count; ++k)
    {
        const double d = first[k] - second[k];
        sum += d * d;
    }
    return sum;
}

// y must not overlap a or x, since y[i] is stored while later rows still read them.
void LSS_MatrixVector(const double* a, int rows, int cols, int, int rowStride, const double* x, int xStride,
                      double* y)
{
    for (int i = 0; i < rows; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < cols; ++j)
        {
            sum += a[At(i, rowStride) + j] * x[At(j, xStride)];
        }
        y[i] = sum;
    }
}

} // namespace KORU::QOR
