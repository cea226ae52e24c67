/*
 * Exercises the dense matrix and vector types and, on top of them, the linear solver, the singular
 * value decomposition, the least-squares fits, and the ranking and sorting helpers. Expected
 * values come from an included fixture or from small cases that can be worked by hand. The fits
 * receive their model as a plain basis function that fills one design row per abscissa, so the
 * functions below stand for whole design matrices. Outcomes are reported in three ways: exceptions
 * for bad shapes and counts, LAPACK-style info integers from the matrix routines, and status codes
 * from the polynomial fit and the sort.
 */
#include "toolbox/core/CentralService.h"
#include "toolbox/numerics/LinearAlgebra.h"
#include "toolbox/numerics/PolynomialFit.h"
#include "toolbox/numerics/RankAndSort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

using namespace KORU::QOR;

namespace
{

#include "fixtures/linear_algebra_fixtures.inc"

// The fixture arrays run row by row while DenseMatrix stores column by column, so elements are
// copied by index; a block copy would transpose the layout.
DenseMatrix FromRowMajor(const double* values, uint64_t rows, uint64_t columns)
{
    DenseMatrix m(rows, columns);
    for (uint64_t i = 0; i < rows; ++i)
    {
        for (uint64_t j = 0; j < columns; ++j)
        {
            m(i, j) = values[i * columns + j];
        }
    }
    return m;
}

// Basis functions are plain functions: these read their design row from the
// fixture through the abscissa, which is the row number.
void FixtureRowBasis(double x, std::vector<double>& values)
{
    // The abscissa must be a whole row number from 0 up to the last fixture row, because it is
    // used as an index without a check.
    const auto row = static_cast<size_t>(x);
    for (size_t j = 0; j < values.size(); ++j)
    {
        values[j] = kLstsqA[row * kLstsqColumns + j];
    }
}

void ConstantBasis(double, std::vector<double>& values)
{
    values[0] = 1.0;
}

// 1, x and a function that is zero everywhere.
void LineWithDeadBasis(double x, std::vector<double>& values)
{
    values[0] = 1.0;
    values[1] = x;
    values[2] = 0.0;
}

void QuadraticBasis(double x, std::vector<double>& values)
{
    values[0] = 1.0;
    values[1] = x;
    values[2] = x * x;
}

// Point 0 gives (2, 0), point 1 gives (0, 0.5).
void DiagonalBasis(double x, std::vector<double>& values)
{
    // Exact comparison works because the test sets the abscissae to exactly 0 and 1. Another
    // abscissa would give a row of zeros.
    values[0] = x == 0.0 ? 2.0 : 0.0;
    values[1] = x == 1.0 ? 0.5 : 0.0;
}

} // namespace

TEST(DenseStorage, MatrixIsColumnMajorAndZeroed)
{
    DenseMatrix m(2, 3);
    EXPECT_EQ(m.Rows(), 2u);
    EXPECT_EQ(m.Columns(), 3u);
    for (uint64_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ(m.Data()[k], 0.0);
    }
    m(1, 2) = 7.0;
    // Element (i, j) sits at i + j * rows, so (1, 2) of a matrix with two rows is element 5.
    EXPECT_EQ(m.Data()[1 + 2 * 2], 7.0);
    EXPECT_EQ(DenseMatrix(0, 5).Data(), nullptr);
}

TEST(DenseStorage, OverflowingElementCountIsBadAlloc)
{
    // 2^33 times 2^33 is 2^66, which wraps to 0 in 64 bits. Without an overflow check the matrix
    // would pass for an empty one.
    EXPECT_THROW(DenseMatrix(uint64_t{1} << 33, uint64_t{1} << 33), std::bad_alloc);
}

TEST(DenseStorage, ResizeKeepsOrFillsAsAsked)
{
    DenseVector v(2);
    v[0] = 1.0;
    v[1] = 2.0;
    // The arguments are the new count, the fill value and whether to keep the old elements. Here
    // the first two stay and only the added ones get 9.
    v.Resize(4, 9.0, true);
    ASSERT_EQ(v.Count(), 4u);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 2.0);
    EXPECT_EQ(v[2], 9.0);
    EXPECT_EQ(v[3], 9.0);
    v.Resize(1, 0.0, true);
    ASSERT_EQ(v.Count(), 1u);
    EXPECT_EQ(v[0], 1.0);
    // Without keeping, the fill value replaces the old elements too, so the 1 in v[0] becomes 5.
    v.Resize(3, 5.0, false);
    EXPECT_EQ(v[0], 5.0);
    v[0] = 4.0;
    v.Resize(3, 6.0, false); // same count: nothing happens
    EXPECT_EQ(v[0], 4.0);
    v.Resize(0, 0.0, true);
    EXPECT_EQ(v.Count(), 0u);
    EXPECT_EQ(v.Data(), nullptr);
}

TEST(SolveLinearSystem, SolvesSeveralRightHandSides)
{
    // The matrix is [2 1; 1 3] with determinant 5. For the right-hand side (3, 5) the solution is
    // ((9 - 5) / 5, (10 - 3) / 5) = (0.8, 1.4), and for (2, 1) it is (1, 0).
    DenseMatrix a(2, 2);
    a(0, 0) = 2.0;
    a(1, 0) = 1.0;
    a(0, 1) = 1.0;
    a(1, 1) = 3.0;
    DenseMatrix b(2, 2);
    b(0, 0) = 3.0;
    b(1, 0) = 5.0;
    b(0, 1) = 2.0;
    b(1, 1) = 1.0;
    // The solutions replace the right-hand sides in b, column by column.
    EXPECT_EQ(SolveLinearSystem(a, b), 0);
    EXPECT_NEAR(b(0, 0), 0.8, 1e-15);
    EXPECT_NEAR(b(1, 0), 1.4, 1e-15);
    EXPECT_NEAR(b(0, 1), 1.0, 1e-15);
    EXPECT_NEAR(b(1, 1), 0.0, 1e-15);
}

TEST(SolveLinearSystem, ShapeMismatchThrowsNamingBothShapes)
{
    DenseMatrix a(3, 2);
    DenseMatrix b(3, 1);
    // A marker that shows, after the exception, that the shapes are checked before a is modified.
    a(0, 0) = 1.0;
    try
    {
        SolveLinearSystem(a, b);
        // Without this line a call that fails to throw would pass the test unnoticed.
        FAIL() << "no exception";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_EQ(std::string(e.what()), "Invalid dimensions:\nA=(3,2)\nb=(3,1)\n");
    }
    EXPECT_EQ(a(0, 0), 1.0);
    DenseMatrix square(2, 2);
    DenseMatrix wrongB(3, 1);
    EXPECT_THROW(SolveLinearSystem(square, wrongB), std::invalid_argument);
}

TEST(SolveLinearSystem, SingularMatrixGivesPositiveInfo)
{
    DenseMatrix a(2, 2); // second column zero
    a(0, 0) = 1.0;
    a(1, 0) = 2.0;
    DenseMatrix b(2, 1);
    b(0, 0) = 1.0;
    // LAPACK reports an exactly zero pivot as a positive info value. It is a return value, not an
    // exception, so callers have to test it before they use b.
    EXPECT_GT(SolveLinearSystem(a, b), 0);
}

TEST(SolveLinearSystem, CountBeyondLapackRangeIsRefused)
{
    // A 2^31 x 1 right-hand side against an empty A: the check on the
    // counts refuses it before anything is allocated for LAPACK.
    DenseMatrix a(0, 0);
    // Zero rows make zero elements, so the test needs no large allocation, yet the column count is
    // one more than 2147483647, the largest 32-bit signed integer.
    DenseMatrix b(0, (uint64_t{1} << 31));
    EXPECT_THROW(SolveLinearSystemUnchecked(a, b), std::invalid_argument);
}

TEST(SvdWorkspace, MinimumModeAndUnknownMode)
{
    struct Case
    {
        uint64_t rows;
        uint64_t columns;
        int expected;
    };
    // The minimum for LAPACK's dgesvd is the larger of 3 * min + max and 5 * min of the two
    // dimensions. For 10 x 4 that is max(22, 20) = 22, for 3 x 3 it is max(12, 15) = 15, and for 1
    // x 1 it is max(4, 5) = 5. The shape 4 x 10 checks that the formula does not depend on which
    // dimension is larger.
    for (const Case& c : {Case{10, 4, 22}, Case{4, 10, 22}, Case{3, 3, 15}, Case{1, 1, 5}})
    {
        DenseMatrix a(c.rows, c.columns);
        EXPECT_EQ(SvdWorkspaceSize('M', 'S', 'S', a), c.expected) << c.rows << "x" << c.columns;
    }
    DenseMatrix a(10, 4);
    EXPECT_EQ(SvdWorkspaceSize('X', 'S', 'S', a), -13);
    // Only a lower bound is tested, since the size given for this mode may depend on the LAPACK
    // library in use.
    EXPECT_GE(SvdWorkspaceSize('O', 'S', 'S', a), 22);
    // The factors have the right shapes for a 10 x 4 matrix, so the unknown mode is the only
    // reason for the error code.
    DenseVector s(4);
    DenseMatrix u(10, 4);
    DenseMatrix vt(4, 4);
    EXPECT_EQ(SingularValueDecomposition('X', 'S', 'S', a, s, u, vt), -101);
}

TEST(SvdWorkspace, FactorsTooSmallAreRefused)
{
    DenseMatrix a(5, 3);
    // One element short: a 5 x 3 matrix has min(5, 3) = 3 singular values.
    DenseVector s(2);
    DenseMatrix u(5, 3);
    DenseMatrix vt(3, 3);
    EXPECT_THROW(EconomySvd(a, u, s, vt), std::invalid_argument);
}

TEST(SingularValueDecomposition, MatchesNumpyAndReconstructs)
{
    struct Case
    {
        const double* values;
        int rows;
        int columns;
        const double* singular;
    };
    for (const Case& c : {Case{kTallMatrix, kTallRows, kTallColumns, kTallSingular},
                          Case{kWideMatrix, kWideRows, kWideColumns, kWideSingular}})
    {
        const uint64_t m = static_cast<uint64_t>(c.rows);
        const uint64_t n = static_cast<uint64_t>(c.columns);
        // The economy form keeps min(m, n) singular values, which sets the inner dimension of both
        // factors.
        const uint64_t k = std::min(m, n);
        DenseMatrix a = FromRowMajor(c.values, m, n);
        DenseVector s(k);
        DenseMatrix u(m, k);
        DenseMatrix vt(k, n);
        ASSERT_EQ(EconomySvd(a, u, s, vt), 0);
        for (uint64_t j = 0; j < k; ++j)
        {
            // The bound scales with the largest singular value, because the rounding error of the
            // decomposition does so too; small singular values do not have the same relative
            // accuracy.
            EXPECT_NEAR(s[j], c.singular[j], 1e-13 * c.singular[0]);
        }
        for (uint64_t i = 0; i < m; ++i)
        {
            for (uint64_t j = 0; j < n; ++j)
            {
                // The signs of singular vectors are not unique, so the factors are not compared
                // one by one. Their product u * diag(s) * vt has to give back the input. It is
                // compared with the fixture rather than with a, so the check holds even if the
                // call overwrites its matrix.
                double sum = 0.0;
                for (uint64_t l = 0; l < k; ++l)
                {
                    sum += u(i, l) * s[l] * vt(l, j);
                }
                EXPECT_NEAR(sum, c.values[i * n + j], 1e-13);
            }
        }
    }
}

TEST(SvdFit, LeastSquaresMatchesNumpyLstsq)
{
    const uint64_t n = kLstsqRows;
    DenseVector x(n);
    DenseVector y(n);
    DenseVector sig(n);
    for (uint64_t i = 0; i < n; ++i)
    {
        // The row number is the abscissa from which FixtureRowBasis finds its design row.
        x[i] = static_cast<double>(i);
        y[i] = kLstsqB[i];
        // With unit sig the chi-square is the plain sum of squared residuals, which is what the
        // fixture holds.
        sig[i] = 1.0;
    }
    DenseVector a(kLstsqColumns);
    // vt and w are passed in empty; the fit gives them their size.
    DenseMatrix vt;
    DenseVector w;
    double chisq = -1.0;
    SvdFit(x, y, sig, a, chisq, FixtureRowBasis, 1e-12, vt, w);
    for (uint64_t j = 0; j < static_cast<uint64_t>(kLstsqColumns); ++j)
    {
        EXPECT_NEAR(a[j], kLstsqX[j], 1e-13);
    }
    EXPECT_NEAR(chisq, kLstsqResidual, 1e-12);
}

TEST(SvdFit, ExactBasisGivesZeroChisq)
{
    const std::vector<double> x{-1.0, 0.0, 1.0, 2.0, 3.0};
    std::vector<double> y;
    for (double v : x)
    {
        // The data lie exactly on 2 - 3x + 0.5x^2, which QuadraticBasis can represent, so nothing
        // but rounding is left in chisq.
        y.push_back(2.0 - 3.0 * v + 0.5 * v * v);
    }
    std::vector<double> a(3, 0.0);
    double chisq = -1.0;
    std::vector<std::vector<double>> cov;
    SvdFitWithCovariance(x, y, std::vector<double>(x.size(), 1.0), a, chisq, QuadraticBasis, 1e-12, cov);
    EXPECT_NEAR(a[0], 2.0, 1e-13);
    EXPECT_NEAR(a[1], -3.0, 1e-13);
    EXPECT_NEAR(a[2], 0.5, 1e-13);
    EXPECT_NEAR(chisq, 0.0, 1e-24);
}

TEST(SvdFit, SingleConstantGivesMeanAndItsVariance)
{
    const std::vector<double> y{1.0, 2.0, 4.0, 9.0};
    std::vector<double> a(1, 0.0);
    double chisq = 0.0;
    std::vector<std::vector<double>> cov;
    // The mean is 16 / 4 = 4. Each design entry is 1 / 0.5 = 2, their squares sum to 16, and the
    // variance is 1 / 16 = 0.0625, the same as sig^2 / n.
    SvdFitWithCovariance({0, 1, 2, 3}, y, std::vector<double>(4, 0.5), a, chisq, ConstantBasis, 1e-8, cov);
    EXPECT_NEAR(a[0], 4.0, 1e-14);
    ASSERT_EQ(cov.size(), 1u);
    ASSERT_EQ(cov[0].size(), 1u);
    EXPECT_NEAR(cov[0][0], 0.25 / 4.0, 1e-15);
}

TEST(SvdFit, ZeroBasisColumnDropsOutOfFitAndCovariance)
{
    const std::vector<double> x{0.0, 1.0, 2.0, 3.0};
    const std::vector<double> y{1.0, 3.0, 5.0, 7.0};
    std::vector<double> a(3, 0.0);
    double chisq = 0.0;
    std::vector<std::vector<double>> cov;
    SvdFitWithCovariance(x, y, std::vector<double>(4, 1.0), a, chisq, LineWithDeadBasis, 1e-8, cov);
    EXPECT_NEAR(a[0], 1.0, 1e-13);
    EXPECT_NEAR(a[1], 2.0, 1e-13);
    EXPECT_EQ(a[2], 0.0);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(cov[i][2], 0.0);
        EXPECT_EQ(cov[2][i], 0.0);
    }
    // Unit sig: the variance of the intercept of a line through 0..3.
    EXPECT_NEAR(cov[0][0], 0.7, 1e-13);
}

TEST(SvdFit, SingularValueAtTheToleranceIsKeptBelowItDropped)
{
    // Diagonal design diag(2, 0.5): singular values exactly 2 and 0.5, so
    // tol 0.25 puts the threshold exactly on the smaller one.
    DenseVector x(2);
    // x[0] keeps its initial 0, which selects the first row of the diagonal design.
    x[1] = 1.0;
    DenseVector y(2);
    y[0] = 4.0;
    y[1] = 1.0;
    DenseVector sig(2);
    sig[0] = 1.0;
    sig[1] = 1.0;
    DenseVector a(2);
    DenseMatrix vt;
    DenseVector w;
    double chisq = 0.0;
    // The threshold is tol times the largest singular value, 0.25 * 2 = 0.5. Only smaller values
    // are dropped, so 0.5 stays and both coefficients are determined: 4 / 2 = 2 and 1 / 0.5 = 2.
    SvdFit(x, y, sig, a, chisq, DiagonalBasis, 0.25, vt, w);
    EXPECT_EQ(w[1], 0.5);
    EXPECT_NEAR(a[0], 2.0, 1e-15);
    EXPECT_NEAR(a[1], 2.0, 1e-15);
    // The next double above 0.25 lifts the threshold just past 0.5. The dropped value is set to
    // zero in the returned w as well, its coefficient becomes 0, and the second point keeps its
    // full residual of 1, which is the whole chisq.
    SvdFit(x, y, sig, a, chisq, DiagonalBasis, std::nextafter(0.25, 1.0), vt, w);
    EXPECT_EQ(w[1], 0.0);
    EXPECT_EQ(a[1], 0.0);
    EXPECT_NEAR(a[0], 2.0, 1e-15);
    EXPECT_NEAR(chisq, 1.0, 1e-15);
}

TEST(SvdFit, FewerPointsThanCoefficientsLeavesUnsetValuesOut)
{
    // Two points, three coefficients: the third singular value is never
    // computed and must not carry stale values into the fit.
    std::vector<double> a(3, 0.0);
    double chisq = 0.0;
    std::vector<std::vector<double>> cov;
    SvdFitWithCovariance({1.0, 2.0}, {1.0, 2.0}, {1.0, 1.0}, a, chisq, QuadraticBasis, 1e-8, cov);
    EXPECT_NEAR(chisq, 0.0, 1e-20);
    for (double v : a)
    {
        EXPECT_TRUE(std::isfinite(v));
    }
    // Many parabolas pass through two points, so the coefficients are not tested themselves, only
    // that the curve gives 2 at x = 2.
    EXPECT_NEAR(a[0] + a[1] * 2.0 + a[2] * 4.0, 2.0, 1e-12);
}

TEST(SvdFit, PointWithZeroSigIsSkipped)
{
    std::vector<double> a(1, 0.0);
    double chisq = 0.0;
    std::vector<std::vector<double>> cov;
    // Weighting divides by sig, so the point with sig 0 has to be left out. The other two give the
    // mean (1 + 3) / 2 = 2 and chisq 1 + 1 = 2; the value 1000 would be plain to see in either.
    SvdFitWithCovariance({0, 1, 2}, {1.0, 3.0, 1000.0}, {1.0, 1.0, 0.0}, a, chisq, ConstantBasis, 1e-8, cov);
    EXPECT_NEAR(a[0], 2.0, 1e-14);
    EXPECT_NEAR(chisq, 2.0, 1e-13);
}

TEST(FitPolynomial, RecoversAnExactCubicWithTinyErrors)
{
    std::vector<double> x;
    std::vector<double> y;
    for (int i = 0; i < 20; ++i)
    {
        const double v = 100.0 + 10.0 * i;
        x.push_back(v);
        y.push_back(4.0 - 0.5 * v + 2e-3 * v * v - 1e-6 * v * v * v);
    }
    y.push_back(123.0); // longer y: only the first 20 points count
    std::vector<double> c;
    std::vector<double> e;
    uint32_t status = 0;
    // The third argument is the degree, so there are four coefficients and four errors, lowest
    // power first.
    FitPolynomial(x, y, 3, c, e, status);
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(c.size(), 4u);
    ASSERT_EQ(e.size(), 4u);
    // The bounds tighten with the power because an error in c[k] is multiplied by x^k. At the last
    // abscissa, 290, x^3 is about 2.4e7, so 1e-16 in c[3] changes the curve by only 2.4e-9.
    EXPECT_NEAR(c[0], 4.0, 1e-8);
    EXPECT_NEAR(c[1], -0.5, 1e-10);
    EXPECT_NEAR(c[2], 2e-3, 1e-13);
    EXPECT_NEAR(c[3], -1e-6, 1e-16);
    // Unit weights: the errors are those of the design, larger for the
    // lower powers over abscissae far from 0.
    EXPECT_GT(e[0], e[1]);
    EXPECT_GT(e[3], 0.0);
}

TEST(FitPolynomial, NoPointsGives2400AndZeros)
{
    std::vector<double> c{1.0};
    std::vector<double> e{1.0};
    uint32_t status = 0;
    // The outputs come in with one stale element each and must leave with degree + 1 = 3 zeros,
    // even though there is nothing to fit.
    FitPolynomial({}, {1.0}, 2, c, e, status);
    EXPECT_EQ(status, 2400u);
    EXPECT_EQ(c, std::vector<double>(3, 0.0));
    EXPECT_EQ(e, std::vector<double>(3, 0.0));
}

TEST(RankWithTies, TiedValuesShareMeanRankAndCountTies)
{
    struct Case
    {
        std::vector<double> values;
        std::vector<double> ranks;
        double sumT;
        double sumT3;
    };
    // Columns are the input, the ranks, the sum of the tie group sizes t, and the sum of t^3. In
    // {5, 5, 5, 1} the fives occupy ranks 2, 3 and 4 and share the mean 3; the groups have sizes 3
    // and 1, which gives 3 + 1 = 4 and 27 + 1 = 28. An untied value counts as a group of one.
    const Case cases[] = {
        {{1, 1, 2}, {1.5, 1.5, 3}, 3, 9},
        {{3, 1, 2}, {3, 1, 2}, 3, 3},
        {{5, 5, 5, 1}, {3, 3, 3, 1}, 4, 28},
        {{}, {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The stale element checks that old contents are replaced, also when the input is empty.
        std::vector<double> ranks{99.0};
        double t = -1.0;
        double t3 = -1.0;
        EXPECT_EQ(RankWithTies(ranks, t, t3, c.values), 1);
        EXPECT_EQ(ranks, c.ranks);
        EXPECT_EQ(t, c.sumT);
        EXPECT_EQ(t3, c.sumT3);
    }
}

TEST(SortLabelledValues, SortsKeepsCountAndRefusesUnequalSizes)
{
    using Pairs = std::vector<std::pair<double, int32_t>>;
    Pairs pairs{{0.0, 0}};
    // Two labels against one value: the call returns 3100 and the output keeps its old pair.
    EXPECT_EQ(SortLabelledValues({1, 2}, {1.0}, pairs, 2, 0, true), 3100);
    EXPECT_EQ(pairs, (Pairs{{0.0, 0}}));

    const std::vector<int32_t> labels{10, 20, 30, 40};
    const std::vector<double> values{0.3, 0.9, 0.1, 0.9};
    // After the output come the count, the start and the direction. The two values of 0.9 come out
    // with label 20 before 40.
    EXPECT_EQ(SortLabelledValues(labels, values, pairs, 4, 0, true), 1);
    EXPECT_EQ(pairs, (Pairs{{0.1, 30}, {0.3, 10}, {0.9, 20}, {0.9, 40}}));
    // The count limits the sorted result, not the input: label 40 is the last input element and
    // still gets in. In descending order, 20 still precedes 40, so this is not simply the
    // ascending list reversed.
    EXPECT_EQ(SortLabelledValues(labels, values, pairs, 2, 0, false), 1);
    EXPECT_EQ(pairs, (Pairs{{0.9, 20}, {0.9, 40}}));
    // The start skips input elements before the sort. From index 2 on only 0.1 and 0.9 remain, and
    // a count of 9 is cut to these two.
    EXPECT_EQ(SortLabelledValues(labels, values, pairs, 9, 2, true), 1);
    EXPECT_EQ(pairs, (Pairs{{0.1, 30}, {0.9, 40}}));
    EXPECT_EQ(SortLabelledValues(labels, values, pairs, 9, 5, true), 1);
    EXPECT_EQ(pairs, (Pairs{{0.1, 30}, {0.9, 40}})); // start beyond the end: untouched
}

TEST(FitPolynomial, CentralServiceForwardsToTheFit)
{
    CCentralService service;
    std::vector<double> c;
    std::vector<double> e;
    service.FitPolynomial({0.0, 1.0, 2.0}, {1.0, 3.0, 5.0}, 1, c, e);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR(c[0], 1.0, 1e-14);
    EXPECT_NEAR(c[1], 2.0, 1e-14);
    EXPECT_EQ(e.size(), 2u);
}
