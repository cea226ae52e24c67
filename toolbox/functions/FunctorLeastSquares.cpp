#include "toolbox/functions/FunctorLeastSquares.h"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>

extern "C" {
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

int SolveCachedNormalEquations(const DenseMatrix& products, const std::vector<double>& rhs, bool queried,
                               std::vector<double>& solution)
{
    const size_t n = rhs.size();
    solution.assign(n, 0.0);
    if (n == 0)
        return 0;
    DenseMatrix a(n, n);
    DenseMatrix b(n, n);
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

} // namespace KORU::QOR
