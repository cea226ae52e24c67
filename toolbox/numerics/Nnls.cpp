/*
 * Minimises the length of a x - b with no x below zero by an active-set method. The unknowns are
 * split into a set P, solved freely, and a set Z, held at 0; the main loop moves one unknown from
 * Z to P, and the secondary loop moves back those that block a feasible step. Orthogonal
 * transformations keep the columns of P triangular and act on b as well, so NNLS overwrites a and
 * b. The weighting functions scale the equations in place and therefore belong before the solve.
 */
#include "toolbox/numerics/Nnls.h"

#include "toolbox/numerics/Householder.h"
#include "toolbox/numerics/LeastSquaresTrace.h"

#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace KORU::QOR
{

namespace
{

// Uses the caller's array as it is, without clearing it, or allocates a zeroed one that `own`
// frees when NNLS returns. Null means that the allocation failed.
template <typename T>
T* ZeroedWorkArray(T* given, std::unique_ptr<T[]>& own, int count)
{
    if (given != nullptr)
    {
        return given;
    }
    own.reset(new (std::nothrow) T[static_cast<size_t>(count)]());
    return own.get();
}

void TraceProblem(double** a, int m, int n, const double* b)
{
    LeastSquaresTrace("(II) NNLS Called with input matrix A:\n");
    for (int l = 0; l < m; ++l)
    {
        LeastSquaresTrace("   ");
        for (int j = 0; j < n; ++j)
        {
            LeastSquaresTrace("%f ", a[j][l]);
        }
        LeastSquaresTrace("\n");
    }
    LeastSquaresTrace(" vector b:\n");
    LSS_PrintMatrix(b, m, 1);
}

void TraceStep(const char* text)
{
    if (NnlsTraceLevel.load() > 2)
    {
        LeastSquaresTrace("%s", text);
    }
}

// The working state of one NNLS run; positions and unknowns count from 0.
struct CNnlsState
{
    double** a;
    int m;
    int n;
    double* b;
    double* x;
    double* zz;
    // Positions 0 to nsetp - 1 list the set P in the order of its triangular columns, positions
    // iz1 to iz2 the set Z. Between steps iz1, nsetp and npp1 are equal; npp1 is also the row of
    // the next pivot.
    int* index;
    int iz1;
    int iz2;
    int nsetp;
    int npp1;

    // zz := the solution of the upper-triangular system of the set P.
    void SolveTriangular()
    {
        // Back substitution by columns: from the second pass on, jj still names the column solved
        // last, whose share is subtracted from the rows above. With columns (2, 0) and (1, 4) and
        // zz = (5, 8), zz[1] becomes 2, then zz[0] = (5 - 2) / 2 = 1.5.
        int jj = 0;
        for (int l = 0; l < nsetp; ++l)
        {
            const int ip = nsetp - 1 - l;
            if (l > 0)
            {
                for (int i = 0; i <= ip; ++i)
                {
                    zz[i] -= a[jj][i] * zz[ip + 1];
                }
            }
            jj = index[ip];
            zz[ip] /= a[jj][ip];
        }
    }

    // Moves the unknown at position p of P back to Z, restoring the
    // triangular form by Givens rotations.
    void RemoveFromSolutionSet(int p)
    {
        const int k = index[p];
        x[k] = 0.0;
        // Each column behind p moves one place left and so has one entry below the diagonal;
        // rotating rows q - 1 and q removes it. The rotation covers the other columns and b too,
        // otherwise they would describe different equations.
        for (int q = p + 1; q < nsetp; ++q)
        {
            const int ii = index[q];
            index[q - 1] = ii;
            double c = 0.0;
            double s = 0.0;
            LSS_G1(a[ii][q - 1], a[ii][q], &c, &s, &a[ii][q - 1]);
            a[ii][q] = 0.0;
            for (int l = 0; l < n; ++l)
            {
                if (l != ii)
                {
                    const double first = a[l][q - 1];
                    const double second = a[l][q];
                    a[l][q - 1] = c * first + s * second;
                    a[l][q] = -s * first + c * second;
                }
            }
            const double first = b[q - 1];
            const double second = b[q];
            b[q - 1] = c * first + s * second;
            b[q] = -s * first + c * second;
        }
        // The freed position becomes the first of Z. Removing p = 0 from P = {4, 2, 7} gives P =
        // {2, 7} with 4 at position 2, the new iz1.
        npp1 = nsetp - 1;
        nsetp -= 1;
        iz1 -= 1;
        index[iz1] = k;
    }
};

} // namespace

long long NnlsIterationLimit(int n)
{
    return n < 3 ? 3LL * n : static_cast<long long>(n) * n;
}

// Returns 0 when solved, 1 at the iteration limit and 2 for bad arguments or a failed allocation.
int NNLS(double** a, int m, int n, double* b, double* x, double* rnorm, double* w, double* zz, int* index)
{
    if (m < 1 || n < 1 || a == nullptr || b == nullptr || x == nullptr)
    {
        return 2;
    }
    std::unique_ptr<double[]> ownW;
    std::unique_ptr<double[]> ownZz;
    std::unique_ptr<int[]> ownIndex;
    w = ZeroedWorkArray(w, ownW, n);
    zz = ZeroedWorkArray(zz, ownZz, m);
    index = ZeroedWorkArray(index, ownIndex, n);
    if (w == nullptr || zz == nullptr || index == nullptr)
    {
        return 2;
    }
    for (int k = 0; k < n; ++k)
    {
        x[k] = 0.0;
        index[k] = k;
    }
    CNnlsState st{a, m, n, b, x, zz, index, 0, n - 1, 0, 0};
    const long long itmax = NnlsIterationLimit(n);
    long long iter = 0;
    int code = 0;
    bool done = false;
    while (!done && st.iz1 <= st.iz2 && st.nsetp < m)
    {
        for (int iz = st.iz1; iz <= st.iz2; ++iz)
        {
            const int j = index[iz];
            double sum = 0.0;
            // Columns of P are zero from row npp1 on, so these rows of b are the residual and the
            // sum is the dual value of unknown j.
            for (int l = st.npp1; l < m; ++l)
            {
                sum += a[j][l] * b[l];
            }
            w[j] = sum;
        }
        if (NnlsTraceLevel.load() > 1)
        {
            TraceProblem(a, m, n, b);
        }
        // Selection of the unknown with the largest positive dual value
        // whose column is independent of P and whose trial value is
        // positive.
        int j = -1;
        int izmax = 0;
        double up = 0.0;
        while (true)
        {
            TraceStep("(II) New iteration begins..\n");
            double wmax = 0.0;
            for (int iz = st.iz1; iz <= st.iz2; ++iz)
            {
                if (w[index[iz]] > wmax)
                {
                    wmax = w[index[iz]];
                    izmax = iz;
                }
            }
            if (wmax <= 0.0)
            {
                done = true;
                break;
            }
            j = index[izmax];
            const int npp1 = st.npp1;
            // Kept because building the transformation overwrites the pivot, and a rejected column
            // must return to its former state.
            const double asave = a[j][npp1];
            LSS_12(1, npp1, npp1 + 1, m, a[j], 1, &up, nullptr, 1, 1, 0);
            double unorm = 0.0;
            for (int l = 0; l < st.nsetp; ++l)
            {
                unorm += a[j][l] * a[j][l];
            }
            unorm = std::sqrt(unorm);
            // True only if a hundredth of the pivot still changes unorm in floating point. With
            // unorm = 1 and a pivot of 1e-15 the sum stays 1, and the column counts as dependent
            // on P.
            if ((unorm + 0.01 * std::fabs(a[j][npp1])) - unorm > 0.0)
            {
                for (int l = 0; l < m; ++l)
                {
                    zz[l] = b[l];
                }
                LSS_12(2, npp1, npp1 + 1, m, a[j], 1, &up, zz, 1, 1, 1);
                const double ztest = zz[npp1] / a[j][npp1];
                if (ztest > 0.0)
                {
                    break;
                }
            }
            a[j][npp1] = asave;
            // Zeroing the dual value keeps the next pass from choosing j again, so the search
            // ends.
            w[j] = 0.0;
        }
        if (done)
        {
            break;
        }
        for (int l = 0; l < m; ++l)
        {
            b[l] = zz[l];
        }
        index[izmax] = index[st.iz1];
        index[st.iz1] = j;
        st.iz1 += 1;
        st.npp1 += 1;
        st.nsetp = st.npp1;
        for (int jz = st.iz1; jz <= st.iz2; ++jz)
        {
            LSS_12(2, st.nsetp - 1, st.npp1, m, a[j], 1, &up, a[index[jz]], 1, 1, 1);
        }
        // These entries belong to the transformation and may be cleared only after the columns of
        // Z have received it.
        for (int l = st.npp1; l < m; ++l)
        {
            a[j][l] = 0.0;
        }
        w[j] = 0.0;
        TraceStep("(II) Solving triangular system..\n");
        st.SolveTriangular();
        TraceStep("(II) Going secondary loop..\n");
        // Stopping here leaves zz uncopied, so x keeps the last feasible values.
        if (++iter >= itmax)
        {
            code = 1;
            break;
        }
        // Secondary loop: step back towards the previous feasible x while a
        // trial value is not positive.
        while (true)
        {
            // The step fractions lie between 0 and 1, so 2 marks that no trial value blocked. For
            // x = 3 and zz = -1 the fraction is 3 / 4, which brings x to 0.
            double alpha = 2.0;
            int p = -1;
            for (int ip = 0; ip < st.nsetp; ++ip)
            {
                const int l = index[ip];
                if (zz[ip] <= 0.0)
                {
                    const double t = -x[l] / (zz[ip] - x[l]);
                    if (t < alpha)
                    {
                        alpha = t;
                        p = ip;
                    }
                }
            }
            if (alpha == 2.0)
            {
                break;
            }
            TraceStep("(II) Interpolating..\n");
            for (int ip = 0; ip < st.nsetp; ++ip)
            {
                const int l = index[ip];
                x[l] += alpha * (zz[ip] - x[l]);
            }
            TraceStep("(II) Moving coefficients..\n");
            st.RemoveFromSolutionSet(p);
            TraceStep("(II) Checking  coefficients..\n");
            // Rounding or a tie can leave further unknowns at 0 or below. The scan restarts after
            // each removal because the positions behind it shift.
            bool removed = true;
            while (removed)
            {
                removed = false;
                for (int q = 0; q < st.nsetp; ++q)
                {
                    if (x[index[q]] <= 0.0)
                    {
                        st.RemoveFromSolutionSet(q);
                        removed = true;
                        break;
                    }
                }
            }
            TraceStep("(II) Copying..\n");
            // The rotations changed b, so the trial solution is built afresh from it.
            for (int l = 0; l < m; ++l)
            {
                zz[l] = b[l];
            }
            st.SolveTriangular();
            if (++iter >= itmax)
            {
                code = 1;
                done = true;
                break;
            }
        }
        if (done)
        {
            break;
        }
        for (int ip = 0; ip < st.nsetp; ++ip)
        {
            x[index[ip]] = zz[ip];
        }
    }
    TraceStep("(II) All done..\n");
    if (rnorm != nullptr)
    {
        if (st.nsetp < m)
        {
            double sum = 0.0;
            for (int l = st.nsetp; l < m; ++l)
            {
                sum += b[l] * b[l];
            }
            *rnorm = std::sqrt(sum);
        }
        else
        {
            *rnorm = 0.0;
            for (int k = 0; k < n; ++k)
            {
                w[k] = 0.0;
            }
        }
    }
    return code;
}

namespace
{

int ScaleEquations(int n, int m, double** a, double* b, const double* factors)
{
    for (int l = 0; l < m; ++l)
    {
        for (int j = 0; j < n; ++j)
        {
            a[j][l] *= factors[l];
        }
        b[l] *= factors[l];
    }
    return 0;
}

} // namespace

int NNLS_ApplyWeights(int n, int m, double** a, double* b, const double* weight)
{
    if (n < 1 || m < 1 || a == nullptr || b == nullptr || weight == nullptr)
    {
        return 1;
    }
    std::unique_ptr<double[]> factors(new (std::nothrow) double[static_cast<size_t>(m)]);
    if (!factors)
    {
        return 2;
    }
    for (int l = 0; l < m; ++l)
    {
        // The square root is used because the solver squares the residuals: weight 4 doubles the
        // equation. Weights up to 1e-20, negative ones included, switch the equation off.
        factors[static_cast<size_t>(l)] = weight[l] <= 1e-20 ? 0.0 : std::sqrt(weight[l]);
    }
    return ScaleEquations(n, m, a, b, factors.get());
}

int NNLS_ApplyRootWeights(int n, int m, double** a, double* b, const double* rootWeight)
{
    if (n < 1 || m < 1 || a == nullptr || b == nullptr || rootWeight == nullptr)
    {
        return 1;
    }
    return ScaleEquations(n, m, a, b, rootWeight);
}

// Rows of M are unknowns and columns are equations, so a 3 x 100 matrix fits 3 unknowns to 100
// equations. M is copied and stays intact, while b is overwritten. A return of 2 leaves rnorm
// unwritten.
int SolveNnlsTransposed(const DenseMatrix& M, DenseVector& b, DenseVector& x, double& rnorm, DenseVector& w)
{
    const uint64_t unknowns = M.Rows();
    const uint64_t equations = M.Columns();
    x.Resize(unknowns, 0.0, true);
    w.Resize(unknowns, 0.0, true);
    if (unknowns == 0 || equations == 0 || unknowns > INT_MAX || equations > INT_MAX || b.Count() < equations)
    {
        return 2;
    }
    const int n = static_cast<int>(unknowns);
    const int m = static_cast<int>(equations);
    std::vector<double> block(static_cast<size_t>(unknowns * equations));
    std::vector<double*> columns(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
    {
        double* column = block.data() + static_cast<size_t>(j) * static_cast<size_t>(m);
        for (int l = 0; l < m; ++l)
        {
            column[l] = M(static_cast<uint64_t>(j), static_cast<uint64_t>(l));
        }
        columns[static_cast<size_t>(j)] = column;
    }
    return NNLS(columns.data(), m, n, b.Data(), x.Data(), &rnorm, w.Data(), nullptr, nullptr);
}

} // namespace KORU::QOR
