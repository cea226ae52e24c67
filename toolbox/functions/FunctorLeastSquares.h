// Minimum-norm least squares of the peak models over LAPACK's dgelss, with
// the matrix reshaping they use. The matrices are the toolbox's column-major
// DenseMatrix, addressed by (row, column); LDA and LDB are the row counts.
// The peak models hand over a symmetric A and put their one right-hand side
// in the first column of B (the first n doubles of its storage), where the
// solution comes back.
#pragma once

#include "toolbox/numerics/DenseMatrix.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// INFO of a solve that found no workspace: dgelss is not called, since
// reference LAPACK ends the process on an illegal LWORK of 0. The value is
// the one dgelss gives for its twelfth argument.
inline constexpr int kLeastSquaresNoWorkspace = -12;

// scratch comes with the wanted shape; the block both shapes share is copied
// from target, then the two exchange shape and storage.
void ResizeKeepOverlap(DenseMatrix& target, DenseMatrix& scratch);
// target(r, c) = source(c, r) over target's shape, which must be source's
// transposed shape.
void TransposeCopy(DenseMatrix& target, const DenseMatrix& source);
// target becomes the transpose of source, whatever its shape before.
void AssignTranspose(DenseMatrix& target, const DenseMatrix& source);

// The smallest workspace dgelss accepts:
// 3 min(M, N) + max(2 min(M, N), max(M, N), NRHS).
int MinimalLeastSquaresWorkspace(int m, int n, int nrhs);

// dgelss on A (M x N) and B (NRHS columns) with RCOND -1, after a workspace
// query. S is enlarged to min(M, N) entries when shorter. Returns INFO.
int SolveLeastSquaresQueried(DenseMatrix& a, DenseMatrix& b, std::vector<double>& s);
// The same with the minimal workspace and no query.
int SolveLeastSquaresMinimalWork(DenseMatrix& a, DenseMatrix& b, std::vector<double>& s);
// SolveLeastSquaresMinimalWork with a singular-value array of its own.
int SolveLeastSquares(DenseMatrix& a, DenseMatrix& b);

// The recompute list of the peak models: 0 .. n - 1.
void ListAll(std::vector<int32_t>& list, size_t n);
// The minimum-norm solution of the symmetric n x n system whose upper
// triangle is cached in products, for the right-hand side rhs. A positive
// definite, well-conditioned matrix is solved by a Cholesky factorisation
// over its band (the products of patterns that do not overlap are 0);
// any other, rank-deficient ones included, by SolveLeastSquaresQueried when
// queried is set, else SolveLeastSquares, with the one right-hand side.
// solution gets n values, all 0 when the solve fails. Returns INFO.
int SolveCachedNormalEquations(const DenseMatrix& products, const std::vector<double>& rhs, bool queried,
                               std::vector<double>& solution);

// SolveCachedNormalEquations for one caller that meets the same systems
// again: the systems that went to the SVD are kept with their answers (the
// last kRecent of them), and a system equal to a kept one bit for bit, its
// upper triangle and right-hand side, takes the kept answer instead of a new
// SVD. A difference Jacobian meets its base system again in every column
// whose step leaves the products and right-hand sides as they were. The
// answer is the one the SVD gives, since the SVD of the same bits gives the
// same bits.
class CNormalEquationsSolver
{
public:
    static constexpr size_t kRecent = 16;

    int Solve(const DenseMatrix& products, const std::vector<double>& rhs, bool queried,
              std::vector<double>& solution);

private:
    struct SKept
    {
        bool queried = false;
        std::vector<double> system;
        std::vector<double> solution;
        int info = 0;
    };
    std::vector<SKept> m_vKept;
    size_t m_nNext = 0;
    std::vector<double> m_vSystem;
};

} // namespace KORU::QOR
