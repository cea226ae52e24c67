/*
 * Compares the non-negative pattern solvers and the relative column misfit with stored SciPy
 * results, then pins down their behaviour on refused or degenerate input. MatrixOf and VectorOf
 * turn the flat fixture arrays into fresh dense objects, and ExpectNear checks length before
 * values. The full solver sizes its output itself, whereas the subset solver takes its column
 * choice from the vector that it then overwrites with the solution.
 */
#include "toolbox/numerics/NnlsSolvers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KORU::QOR;

namespace
{

#include "fixtures/pattern_nnls_fixtures.inc"

// The fixture stores column after column, so entry (r, c) is at c * rows + r; with 3 rows, entry
// (1, 2) is element 7.
DenseMatrix MatrixOf(const CPatternNnlsFixture& f)
{
    DenseMatrix A(static_cast<uint64_t>(f.rows), static_cast<uint64_t>(f.columns));
    for (int c = 0; c < f.columns; ++c)
    {
        for (int r = 0; r < f.rows; ++r)
        {
            A(static_cast<uint64_t>(r), static_cast<uint64_t>(c)) = f.a[c * f.rows + r];
        }
    }
    return A;
}

DenseVector VectorOf(const double* values, int count)
{
    DenseVector v(static_cast<uint64_t>(count));
    for (int i = 0; i < count; ++i)
    {
        v[static_cast<uint64_t>(i)] = values[i];
    }
    return v;
}

// Agreement within 1e-10 (the fixtures' amplitudes reach about 1000).
void ExpectNear(const DenseVector& got, const double* want, int count)
{
    // Ends this helper on a wrong length, before the loop could read past the vector; the calling
    // test carries on.
    ASSERT_EQ(got.Count(), static_cast<uint64_t>(count));
    for (int j = 0; j < count; ++j)
    {
        EXPECT_NEAR(got[static_cast<uint64_t>(j)], want[j], 1e-10) << "entry " << j;
    }
}

} // namespace

TEST(PatternNnlsSolvers, SolutionSubsetAndMisfitAgreeWithScipyNnls)
{
    // Pairs each fixture with its row of subset starts, so it must advance exactly once per pass.
    int index = 0;
    for (const CPatternNnlsFixture& f : kPatternNnlsFixtures)
    {
        SCOPED_TRACE(index);
        const DenseMatrix A = MatrixOf(f);
        const DenseVector b = VectorOf(f.b, f.rows);

        DenseVector x;
        SolveNonNegativeLeastSquares(A, b, x);
        ExpectNear(x, f.x, f.columns);

        DenseVector misfit;
        // Uses the stored solution rather than the x just computed, so an error in the solver does
        // not show up as an error in the misfit.
        RelativeColumnMisfit(A, b, VectorOf(f.x, f.columns), misfit);
        ExpectNear(misfit, f.misfit, f.columns);

        // Input and output in one: positive entries mark the columns that may take part, and the
        // solution replaces them.
        DenseVector subset = VectorOf(kPatternSubsetStarts[index], f.columns);
        SolveNonNegativeLeastSquaresOnSubset(A, b, subset);
        ExpectNear(subset, f.subset, f.columns);
        ++index;
    }
}

TEST(PatternNnlsSolvers, InputsAreLeftUnchanged)
{
    const CPatternNnlsFixture& f = kPatternNnlsFixtures[1];
    const DenseMatrix A = MatrixOf(f);
    const DenseVector b = VectorOf(f.b, f.rows);
    DenseVector x;
    SolveNonNegativeLeastSquares(A, b, x);
    for (int i = 0; i < f.rows; ++i)
    {
        // Compared exactly, since a solver that worked in place on b or A would change the values
        // by far more than rounding.
        EXPECT_EQ(b[static_cast<uint64_t>(i)], f.b[i]);
        for (int c = 0; c < f.columns; ++c)
        {
            EXPECT_EQ(A(static_cast<uint64_t>(i), static_cast<uint64_t>(c)), f.a[c * f.rows + i]);
        }
    }
}

TEST(PatternNnlsSolvers, SubsetWithNoPositiveEntryGivesZerosAndNaNCountsAsNotPositive)
{
    const CPatternNnlsFixture& f = kPatternNnlsFixtures[0];
    const DenseMatrix A = MatrixOf(f);
    const DenseVector b = VectorOf(f.b, f.rows);
    DenseVector x(static_cast<uint64_t>(f.columns));
    // NaN fails a greater-than-zero test just as -3 does. With the remaining entries at their
    // initial zero, no column is selected and the NaN must be replaced by 0.
    x[0] = std::numeric_limits<double>::quiet_NaN();
    x[1] = -3.0;
    SolveNonNegativeLeastSquaresOnSubset(A, b, x);
    for (uint64_t j = 0; j < x.Count(); ++j)
    {
        EXPECT_EQ(x[j], 0.0);
    }
}

TEST(PatternNnlsSolvers, RefusedProblemsGiveZerosOfTheColumnCount)
{
    // A right-hand side shorter than the rows, and a matrix without rows.
    DenseMatrix A(3, 2);
    A(0, 0) = 1.0;
    A(1, 1) = 1.0;
    DenseVector shortB(2);
    shortB[0] = 5.0;
    DenseVector x;
    // x goes in empty. A refused problem still sets its length to the column count of A, so
    // callers can index it by column without checking for failure.
    SolveNonNegativeLeastSquares(A, shortB, x);
    ASSERT_EQ(x.Count(), 2u);
    EXPECT_EQ(x[0], 0.0);
    EXPECT_EQ(x[1], 0.0);

    DenseMatrix noRows(0, 4);
    // The column count comes from the matrix even when it has no rows.
    SolveNonNegativeLeastSquares(noRows, DenseVector(), x);
    EXPECT_EQ(x.Count(), 4u);
}

TEST(PatternNnlsSolvers, MisfitIsCappedAtOneAndAColumnFittingNothingGetsOne)
{
    // Column 0 explained exactly, column 1 left at 0 (0 / 0), column 2 of
    // zeros (0 / 0), column 3 carries a fit far above its observation.
    DenseMatrix A(3, 4);
    A(0, 0) = 1.0;
    A(1, 1) = 1.0;
    A(2, 3) = 1.0;
    DenseVector b(3);
    b[0] = 10.0;
    b[2] = 1.0;
    DenseVector x(4);
    x[0] = 10.0;
    x[3] = 100.0;
    DenseVector r;
    // Where both the fit and the difference are zero the quotient would be NaN; such a column gets
    // 1, the worst value, so that it does not pass for a perfect match.
    RelativeColumnMisfit(A, b, x, r);
    ASSERT_EQ(r.Count(), 4u);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 1.0);
    EXPECT_EQ(r[2], 1.0);
    // Column 3 fits 100 where 1 was observed: |1 - 100| / 100 = 0.99. The divisor is the fitted
    // amount; dividing by the observed 1 would give 99.
    EXPECT_DOUBLE_EQ(r[3], 0.99);
}
