#include "toolbox/functions/FunctorLeastSquares.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <new>
#include <utility>

extern "C" {
void dpbtrf_(const char* uplo, const int* n, const int* kd, double* ab, const int* ldab, int* info);
void dpbtrs_(const char* uplo, const int* n, const int* kd, const int* nrhs, const double* ab, const int* ldab,
             double* b, const int* ldb, int* info);
void dpbcon_(const char* uplo, const int* n, const int* kd, const double* ab, const int* ldab, const double* anorm,
             double* rcond, double* work, int* iwork, int* info);
void dgelss_(const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b, const int* ldb,
             double* s, const double* rcond, int* rank, double* work, const int* lwork, int* info);
}

namespace KORU::QOR
{

namespace
{

int ToInt(uint64_t v)
{
    return static_cast<int>(std::min<uint64_t>(v, INT_MAX));
}

struct SShape
{
    int m, n, nrhs, lda, ldb;
};

SShape ShapeOf(const DenseMatrix& a, const DenseMatrix& b)
{
    const int m = ToInt(a.Rows());
    const int n = ToInt(a.Columns());
    return {m, n, ToInt(b.Columns()), std::max(1, m), std::max({1, ToInt(b.Rows())})};
}

int CallDgelss(DenseMatrix& a, DenseMatrix& b, std::vector<double>& s, const SShape& d, double* work, int lwork)
{
    if (lwork == 0)
        return kLeastSquaresNoWorkspace;
    s.resize(std::max<size_t>(s.size(), static_cast<size_t>(std::max(1, std::min(d.m, d.n)))));
    const double rcond = -1.0;
    int rank = 0;
    int info = 0;
    dgelss_(&d.m, &d.n, &d.nrhs, a.Data(), &d.lda, b.Data(), &d.ldb, s.data(), &rcond, &rank, work, &lwork, &info);
    return info;
}

std::vector<double> Workspace(int lwork, int& granted)
{
    try {
        std::vector<double> work(static_cast<size_t>(std::max(lwork, 1)));
        granted = lwork;
        return work;
    } catch (const std::bad_alloc&) {
        granted = 0;
        return {};
    }
}

} // namespace

void ResizeKeepOverlap(DenseMatrix& target, DenseMatrix& scratch)
{
    const uint64_t rows = std::min(target.Rows(), scratch.Rows());
    const uint64_t columns = std::min(target.Columns(), scratch.Columns());
    for (uint64_t c = 0; c < columns; ++c)
        for (uint64_t r = 0; r < rows; ++r)
            scratch(r, c) = target(r, c);
    std::swap(target, scratch);
}

void TransposeCopy(DenseMatrix& target, const DenseMatrix& source)
{
    for (uint64_t c = 0; c < target.Columns(); ++c)
        for (uint64_t r = 0; r < target.Rows(); ++r)
            target(r, c) = source(c, r);
}

void AssignTranspose(DenseMatrix& target, const DenseMatrix& source)
{
    DenseMatrix t(source.Columns(), source.Rows());
    TransposeCopy(t, source);
    std::swap(target, t);
}

int MinimalLeastSquaresWorkspace(int m, int n, int nrhs)
{
    const int k = std::min(m, n);
    return 3 * k + std::max({2 * k, std::max(m, n), nrhs});
}

int SolveLeastSquaresQueried(DenseMatrix& a, DenseMatrix& b, std::vector<double>& s)
{
    const SShape d = ShapeOf(a, b);
    double optimal = 0.0;
    const int info = CallDgelss(a, b, s, d, &optimal, -1);
    if (info != 0)
        return info;
    int granted = 0;
    std::vector<double> work = Workspace(static_cast<int>(optimal), granted);
    return CallDgelss(a, b, s, d, work.data(), granted);
}

int SolveLeastSquaresMinimalWork(DenseMatrix& a, DenseMatrix& b, std::vector<double>& s)
{
    const SShape d = ShapeOf(a, b);
    int granted = 0;
    std::vector<double> work = Workspace(MinimalLeastSquaresWorkspace(d.m, d.n, d.nrhs), granted);
    return CallDgelss(a, b, s, d, work.data(), granted);
}

int SolveLeastSquares(DenseMatrix& a, DenseMatrix& b)
{
    std::vector<double> s;
    return SolveLeastSquaresMinimalWork(a, b, s);
}

void ListAll(std::vector<int32_t>& list, size_t n)
{
    list.clear();
    for (size_t i = 0; i < n; ++i)
        list.push_back(static_cast<int32_t>(i));
}

namespace
{

// The reciprocal condition number (1-norm estimate) from which the Cholesky
// solution stands for the minimum-norm one. The SVD drops only singular
// values below the machine precision (2.2e-16) times the largest; a matrix
// whose estimate is 1e-12 or more has a 2-norm condition number well below
// 1e15 (the estimate is within a small multiple of the truth), so it has no
// such values, and both solve the same full-rank system. The Cholesky
// answer's error then depends only on the condition of the equilibrated
// matrix, which is the SVD's bound or better. Worse conditioned or
// rank-deficient matrices go to the SVD.
constexpr double kCholeskyConditionLimit = 1e-12;

// The rows of the matrix that take part in the solve: those with a nonzero
// diagonal. The products are those of profiles, so a zero diagonal (a
// pattern without points) has a zero row and column, and the minimum-norm
// solution is 0 there and that of the other rows elsewhere.
std::vector<size_t> ActiveRows(const DenseMatrix& products, size_t n)
{
    std::vector<size_t> active;
    for (size_t r = 0; r < n; ++r)
        if (products(r, r) != 0.0)
            active.push_back(r);
    return active;
}

// The half bandwidth of the active rows' matrix: the largest distance in
// the active list between two rows with a nonzero product.
size_t HalfBandwidth(const DenseMatrix& products, const std::vector<size_t>& active)
{
    const size_t n = active.size();
    size_t kd = 0;
    for (size_t r = 0; r < n; ++r)
        for (size_t c = n - 1; c > r + kd; --c)
            if (products(active[r], active[c]) != 0.0) {
                kd = c - r;
                break;
            }
    return kd;
}

// The banded Cholesky solution of the system, when the matrix of its
// active rows is positive definite and well conditioned; false otherwise,
// with solution untouched.
bool SolveBandedCholesky(const DenseMatrix& products, const std::vector<double>& rhs, std::vector<double>& solution)
{
    const std::vector<size_t> active = ActiveRows(products, rhs.size());
    const size_t n = active.size();
    if (n == 0 || n > static_cast<size_t>(INT_MAX))
        return false;
    const size_t kd = HalfBandwidth(products, active);
    const size_t ldab = kd + 1;
    // Upper band storage: A(r, c) at ab[kd + r - c + c * ldab], r <= c.
    std::vector<double> ab(ldab * n, 0.0);
    std::vector<double> columnSums(n, 0.0);
    for (size_t c = 0; c < n; ++c)
        for (size_t r = c >= kd ? c - kd : 0; r <= c; ++r) {
            const double v = products(active[r], active[c]);
            ab[kd + r - c + c * ldab] = v;
            columnSums[c] += std::fabs(v);
            if (r != c)
                columnSums[r] += std::fabs(v);
        }
    double anorm = 0.0;
    for (const double v : columnSums)
        anorm = std::max(anorm, v);
    if (!(anorm > 0.0) || !std::isfinite(anorm))
        return false;
    const char uplo = 'U';
    const int in = static_cast<int>(n);
    const int ikd = static_cast<int>(kd);
    const int ildab = static_cast<int>(ldab);
    int info = 0;
    dpbtrf_(&uplo, &in, &ikd, ab.data(), &ildab, &info);
    if (info != 0)
        return false;
    double rcond = 0.0;
    std::vector<double> work(3 * n);
    std::vector<int> iwork(n);
    dpbcon_(&uplo, &in, &ikd, ab.data(), &ildab, &anorm, &rcond, work.data(), iwork.data(), &info);
    if (info != 0 || !(rcond >= kCholeskyConditionLimit))
        return false;
    std::vector<double> b(n);
    for (size_t r = 0; r < n; ++r)
        b[r] = rhs[active[r]];
    const int one = 1;
    dpbtrs_(&uplo, &in, &ikd, &one, ab.data(), &ildab, b.data(), &in, &info);
    if (info != 0)
        return false;
    for (const double v : b)
        if (!std::isfinite(v))
            return false;
    std::fill(solution.begin(), solution.end(), 0.0);
    for (size_t r = 0; r < n; ++r)
        solution[active[r]] = b[r];
    return true;
}

// The minimum-norm solution by the SVD, into a solution of n zeros.
int SolveNormalEquationsBySvd(const DenseMatrix& products, const std::vector<double>& rhs, bool queried,
                              std::vector<double>& solution)
{
    const size_t n = rhs.size();
    DenseMatrix a(n, n);
    // One right-hand side: the solution comes back in its first n entries.
    DenseMatrix b(n, 1);
    for (size_t r = 0; r < n; ++r) {
        for (size_t c = 0; c < n; ++c)
            a(r, c) = products(std::min(r, c), std::max(r, c));
        b(r, 0) = rhs[r];
    }
    std::vector<double> s(n);
    const int info = queried ? SolveLeastSquaresQueried(a, b, s) : SolveLeastSquares(a, b);
    if (info == 0)
        for (size_t i = 0; i < n; ++i)
            solution[i] = b(i, 0);
    return info;
}

// Sets the solution to n zeros and solves what needs no SVD: an empty
// system, or one the banded Cholesky accepts. False leaves the zeros for
// the SVD.
bool SolvedWithoutSvd(const DenseMatrix& products, const std::vector<double>& rhs, std::vector<double>& solution)
{
    solution.assign(rhs.size(), 0.0);
    return rhs.empty() || SolveBandedCholesky(products, rhs, solution);
}

} // namespace

int SolveCachedNormalEquations(const DenseMatrix& products, const std::vector<double>& rhs, bool queried,
                               std::vector<double>& solution)
{
    if (SolvedWithoutSvd(products, rhs, solution))
        return 0;
    return SolveNormalEquationsBySvd(products, rhs, queried, solution);
}

int CNormalEquationsSolver::Solve(const DenseMatrix& products, const std::vector<double>& rhs, bool queried,
                                  std::vector<double>& solution)
{
    if (SolvedWithoutSvd(products, rhs, solution))
        return 0;
    const size_t n = rhs.size();
    // The system as the SVD reads it: the upper triangle by columns, then
    // the right-hand side; compared by bits, so that -0 and 0 or two NaNs
    // of other payloads are told apart.
    m_vSystem.clear();
    for (size_t c = 0; c < n; ++c)
        for (size_t r = 0; r <= c; ++r)
            m_vSystem.push_back(products(r, c));
    m_vSystem.insert(m_vSystem.end(), rhs.begin(), rhs.end());
    const size_t bytes = m_vSystem.size() * sizeof(double);
    for (const SKept& kept : m_vKept)
        if (kept.queried == queried && kept.system.size() == m_vSystem.size() &&
            std::memcmp(kept.system.data(), m_vSystem.data(), bytes) == 0) {
            solution = kept.solution;
            return kept.info;
        }
    const int info = SolveNormalEquationsBySvd(products, rhs, queried, solution);
    if (m_vKept.size() < kRecent)
        m_vKept.emplace_back();
    SKept& slot = m_vKept[m_nNext % m_vKept.size()];
    m_nNext = (m_nNext + 1) % kRecent;
    slot.queried = queried;
    std::swap(slot.system, m_vSystem);
    slot.solution = solution;
    slot.info = info;
    return info;
}

} // namespace KORU::QOR
