/*
 * Checks the dense least-squares routines, from single Householder and Givens steps through HFTI
 * to non-negative least squares and its row weights. Small systems are worked by hand, and larger
 * NNLS problems are compared with stored solutions. The routines work in place on raw arrays, so
 * each test builds its own inputs and reads the results from the same storage. CTraceCapture
 * redirects the trace output into a string for one scope, and CColumns lays a flat column-major
 * array out as the column pointers NNLS takes. Refused calls are checked through both the return
 * code and outputs preset to recognisable values.
 */
#include "toolbox/numerics/Householder.h"
#include "toolbox/numerics/LeastSquaresTrace.h"
#include "toolbox/numerics/Nnls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

#include "fixtures/nnls_fixtures.inc"

// Captures the least-squares traces for the life of a test.
class CTraceCapture
{
public:
    // The sink in force before is kept, so captures can nest as long as they end in reverse order.
    CTraceCapture()
    {
        // The lambda stores this object's address, so a capture must stay where it was built until
        // its destructor has run.
        m_previous = SetLeastSquaresTraceSink([this](const std::string& text) { m_text += text; });
    }
    // Without this the sink would go on appending to the string of a destroyed object in the next
    // test that traces.
    ~CTraceCapture() { SetLeastSquaresTraceSink(m_previous); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    LeastSquaresTraceSink m_previous;
};

// Column storage for NNLS: columns[j] points at the m values of column j.
struct CColumns
{
    // Copies the data, which gives the solver writable columns while the fixtures stay const.
    // Column j begins at j * m, so for 3 rows and 2 columns the pointers are at offsets 0 and 3.
    // They point into this object's own vector: resizing it, or copying the struct, leaves
    // pointers into another buffer.
    CColumns(const double* columnMajor, int m, int n)
        : values(columnMajor, columnMajor + static_cast<size_t>(m) * static_cast<size_t>(n))
    {
        for (int j = 0; j < n; ++j)
        {
            pointers.push_back(values.data() + static_cast<size_t>(j) * static_cast<size_t>(m));
        }
    }
    std::vector<double> values;
    std::vector<double*> pointers;
};

} // namespace

TEST(HouseholderTransformation, BadParametersAreRefusedUntouched)
{
    struct Case
    {
        int mode;
        int lpivot;
        int l1;
    };
    // In turn: an unknown mode, l1 not beyond the pivot, a negative pivot, and l1 = 3 for a vector
    // of length 2. An l1 equal to the length is still accepted, as the test of an empty tail below
    // shows.
    for (const Case& c : {Case{3, 0, 1}, Case{1, 1, 1}, Case{1, -1, 1}, Case{2, 0, 3}})
    {
        double u[2] = {3.0, 4.0};
        double up = 7.0;
        EXPECT_EQ(LSS_12(c.mode, c.lpivot, c.l1, 2, u, 1, &up, nullptr, 1, 1, 0), 1) << c.mode << c.lpivot << c.l1;
        EXPECT_EQ(u[0], 3.0);
        EXPECT_EQ(up, 7.0);
    }
}

TEST(HouseholderTransformation, ZeroesTheVectorBelowThePivot)
{
    // The length of (3, 4) is 5 and takes the sign opposite to the pivot, which avoids
    // cancellation: u[0] becomes -5 and up = 3 - (-5) = 8. Together up and the untouched u[1] = 4
    // hold the reflection vector (8, 4) for later use.
    double u[2] = {3.0, 4.0};
    double up = 0.0;
    double c[2] = {3.0, 4.0};
    EXPECT_EQ(LSS_12(1, 0, 1, 2, u, 1, &up, c, 1, 1, 1), 0);
    // c equals the original u, so the same call must map it to (-5, 0).
    EXPECT_DOUBLE_EQ(u[0], -5.0);
    EXPECT_DOUBLE_EQ(up, 8.0);
    EXPECT_DOUBLE_EQ(c[0], -5.0);
    EXPECT_NEAR(c[1], 0.0, 1e-15);
    // Mode 2 applies the stored transformation to another vector.
    double d[2] = {0.0, 5.0};
    // Worked through with the vector (8, 4): the product with d is 20, divided by 8 * -5 it gives
    // -0.5, so d becomes (0 - 4, 5 - 2) = (-4, 3), and its length stays 5.
    EXPECT_EQ(LSS_12(2, 0, 1, 2, u, 1, &up, d, 1, 1, 1), 0);
    EXPECT_DOUBLE_EQ(d[0], -4.0);
    EXPECT_DOUBLE_EQ(d[1], 3.0);
}

TEST(HouseholderTransformation, NothingBelowThePivotStillReflectsIt)
{
    // Pivot 1 is the last element, so the tail is empty and the length is just 9. The pivot still
    // flips to -9 and up is 9 - (-9) = 18; the element before the pivot is left alone.
    double u[2] = {2.0, 9.0};
    double up = 0.0;
    EXPECT_EQ(LSS_12(1, 1, 2, 2, u, 1, &up, nullptr, 1, 1, 0), 0);
    EXPECT_EQ(u[1], -9.0);
    EXPECT_EQ(up, 18.0);
    EXPECT_EQ(u[0], 2.0);
}

TEST(GivensRotation, CosineSineAndLength)
{
    struct Case
    {
        double a, b, c, s, sig;
    };
    // The length is non-negative and the signs go into cosine and sine, as for (-3, 0) with cosine
    // -1. Two zeros have no direction, so that case is fixed at cosine 0 and sine 1 rather than
    // dividing 0 by 0.
    for (const Case& k : {Case{3, 4, 0.6, 0.8, 5}, Case{-3, 0, -1, 0, 3}, Case{0, 0, 0, 1, 0}, Case{4, -3, 0.8, -0.6, 5}})
    {
        double c = 9.0;
        double s = 9.0;
        double sig = 9.0;
        LSS_G1(k.a, k.b, &c, &s, &sig);
        EXPECT_NEAR(c, k.c, 1e-15) << k.a << "," << k.b;
        EXPECT_NEAR(s, k.s, 1e-15);
        EXPECT_NEAR(sig, k.sig, 1e-15);
    }
}

TEST(Hfti, FullRankSystemIsSolvedExactly)
{
    CTraceCapture capture;
    // Row-major 3 x 3 with solution (1, -2, 3).
    double a[9] = {2, 1, 1, 1, 3, 2, 1, 0, 0};
    // Each entry is one row times (1, -2, 3), written out term by term; the solution later
    // replaces these values in b.
    double b[3] = {2 - 2 + 3, 1 - 6 + 6, 1};
    int krank = 0;
    ASSERT_EQ(LSS_HFTI(a, 3, 3, 3, 3, b, 3, 1, 1e-10, &krank, nullptr, nullptr, nullptr, nullptr), 0);
    // krank is the zero-based index of the last accepted pivot, not a count: 2 means full rank 3,
    // and -1 means no pivot at all.
    EXPECT_EQ(krank, 2);
    EXPECT_NEAR(b[0], 1.0, 1e-14);
    EXPECT_NEAR(b[1], -2.0, 1e-14);
    EXPECT_NEAR(b[2], 3.0, 1e-14);
    EXPECT_EQ(capture.Text(), "(WW) LSS_HFTI called with m=3, m_a=3, n=3, n_a=3\n(II) HFTI DONE!\n");
}

TEST(Hfti, OverdeterminedRankDeficientGivesMinimumNorm)
{
    CTraceCapture capture;
    // 4 x 3 with the third column the sum of the first two: pseudorank index
    // 1 and the minimum-norm least-squares solution.
    double a[12] = {1, 0, 1, 0, 1, 1, 1, 1, 2, 2, 1, 3};
    double b[4] = {1, 2, 3, 5};
    int krank = 0;
    // A recognisable start value, since passing a non-null pointer yields a warning in the trace
    // instead of a result.
    double rnorm = -7.0;
    ASSERT_EQ(LSS_HFTI(a, 4, 4, 3, 3, b, 4, 1, 1e-9, &krank, &rnorm, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(krank, 1);
    EXPECT_EQ(rnorm, -7.0); // never written
    EXPECT_NE(capture.Text().find("(WW) Rnorm is not implimented!\n"), std::string::npos);
    // Minimum-norm least-squares solution, as numpy.linalg.lstsq gives it.
    EXPECT_NEAR(b[0], 2.0 / 9.0, 1e-12);
    // Adding any multiple of (1, 1, -1) to a solution leaves the fit unchanged. The shortest
    // solution is orthogonal to that direction, so the third entry must be the sum of the first
    // two: 2/9 + 8/9 = 10/9.
    EXPECT_NEAR(b[1], 8.0 / 9.0, 1e-12);
    EXPECT_NEAR(b[2], 10.0 / 9.0, 1e-12);
}

TEST(Hfti, TauAboveEveryPivotGivesRankMinusOneAndZeros)
{
    CTraceCapture capture;
    double a[4] = {1, 2, 3, 4};
    double b[2] = {5, 6};
    int krank = 0;
    // No pivot can exceed its column's length, below 5 for these entries, so a tau of 1e6 rejects
    // all of them. The right-hand side is then overwritten with zeros and the call still returns
    // 0.
    ASSERT_EQ(LSS_HFTI(a, 2, 2, 2, 2, b, 2, 1, 1e6, &krank, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(krank, -1);
    EXPECT_EQ(b[0], 0.0);
    EXPECT_EQ(b[1], 0.0);
}

TEST(Hfti, NoRowsOrNoColumnsTouchNothing)
{
    CTraceCapture capture;
    double a[2] = {1, 2};
    double b[2] = {3, 4};
    int krank = 42;
    // An empty system returns 1 before anything is written or traced, which is why krank, a, b and
    // the captured text are all checked.
    EXPECT_EQ(LSS_HFTI(a, 1, 0, 2, 2, b, 2, 1, 0.0, &krank, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(LSS_HFTI(a, 1, 1, 2, 0, b, 2, 1, 0.0, &krank, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(krank, 42);
    EXPECT_EQ(a[0], 1.0);
    EXPECT_EQ(b[0], 3.0);
    EXPECT_EQ(capture.Text(), "");
}

TEST(LeastSquaresTraces, PrintMatrixFormat)
{
    CTraceCapture capture;
    const double one = 1.5;
    LSS_PrintMatrix(&one, 1, 1);
    const double two[4] = {1, 2, 3, 4};
    // Stepping by 1 between rows and by 2 between columns reads the stored 1 2 3 4 as the rows (1,
    // 3) and (2, 4).
    LSS_PrintMatrixStrided(two, 2, 2, 2, 1); // transposed view
    EXPECT_EQ(capture.Text(), "    1.5000000000 \n"
                              "    1.0000000000 3.0000000000 \n"
                              "    2.0000000000 4.0000000000 \n");
    // The points are (1, 2) and (3, 4), so the result is 4 + 4, with no square root taken.
    EXPECT_EQ(LSS_SquaredDistance(two, two + 2, 1, 2), 8.0);
    double y[2] = {0, 0};
    const double x[2] = {1, 1};
    LSS_MatrixVector(two, 2, 2, 0, 2, x, 1, y);
    EXPECT_EQ(y[0], 3.0);
    EXPECT_EQ(y[1], 7.0);
}

TEST(LeastSquaresTraces, HouseholderTraceAtLevelTwo)
{
    CTraceCapture capture;
    // The level is global and outlives the test, so it is put back to 1 below; tests that compare
    // the whole captured text depend on it.
    LssTraceLevel = 2;
    double u[2] = {3.0, 4.0};
    double up = 0.0;
    LSS_12(1, 0, 1, 2, u, 1, &up, nullptr, 1, 1, 0);
    LssTraceLevel = 1;
    // The printed matrix is I - 2vv'/(v'v) for v = (8, 4): with v'v = 80 the entries are 1 -
    // 128/80 = -0.6, -64/80 = -0.8 and 1 - 32/80 = 0.6.
    EXPECT_EQ(capture.Text(), "(II) LSS_12 called with mode (1) !\n"
                              "Housholder transformation matrix:\n"
                              "-0.6000000000 -0.8000000000 \n"
                              "-0.8000000000 0.6000000000 \n");
}

TEST(Nnls, BadArgumentsGiveTwo)
{
    double col[1] = {1.0};
    double* a[1] = {col};
    double b[1] = {1.0};
    double x[1] = {5.0};
    // The sizes, the matrix, b and x are required, whereas the trailing pointers may be null, as
    // the successful calls below show. x keeps its 5.0 in each refusal.
    EXPECT_EQ(NNLS(a, 0, 1, b, x, nullptr, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(NNLS(a, 1, 0, b, x, nullptr, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(NNLS(nullptr, 1, 1, b, x, nullptr, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(NNLS(a, 1, 1, nullptr, x, nullptr, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(NNLS(a, 1, 1, b, nullptr, nullptr, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(x[0], 5.0);
}

TEST(Nnls, PositiveLeastSquaresSolutionComesBackUnchanged)
{
    // Columns (1, 0, 1) and (0, 1, 1); b = A (2, 3) exactly.
    const double columns[6] = {1, 0, 1, 0, 1, 1};
    // The unconstrained optimum is already positive, so the constraint does not bind: 2 * (1, 0,
    // 1) + 3 * (0, 1, 1) = (2, 3, 5) with no residual.
    CColumns a(columns, 3, 2);
    double b[3] = {2, 3, 5};
    double x[2] = {0, 0};
    double rnorm = -1.0;
    EXPECT_EQ(NNLS(a.pointers.data(), 3, 2, b, x, &rnorm, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(x[0], 2.0, 1e-14);
    EXPECT_NEAR(x[1], 3.0, 1e-14);
    EXPECT_NEAR(rnorm, 0.0, 1e-14);
}

TEST(Nnls, ZeroRightHandSideAndNegativeColumnGiveZero)
{
    struct Case
    {
        std::vector<double> columns;
        int m;
        int n;
        std::vector<double> b;
        double rnorm;
    };
    // With b zero there is nothing to gain from any column. With the single column -1 and b = 1, a
    // positive x gives a residual of 1 + x, so x stays at 0 and the residual norm is 1.
    const Case cases[] = {
        {{1, 2, 3, 4}, 2, 2, {0, 0}, 0.0},
        {{-1}, 1, 1, {1}, 1.0},
    };
    for (const Case& c : cases)
    {
        CColumns a(c.columns.data(), c.m, c.n);
        std::vector<double> b = c.b;
        // Preset to 9 so that the zeros must really be written.
        std::vector<double> x(static_cast<size_t>(c.n), 9.0);
        double rnorm = -1.0;
        EXPECT_EQ(NNLS(a.pointers.data(), c.m, c.n, b.data(), x.data(), &rnorm, nullptr, nullptr, nullptr), 0);
        for (double v : x)
        {
            EXPECT_EQ(v, 0.0);
        }
        EXPECT_EQ(rnorm, c.rnorm);
    }
}

TEST(Nnls, IterationLimitGrowsWithTheUnknowns)
{
    // The values match the larger of 3n and n squared: 6 against 4, 9 for both at n = 3, and 100
    // against 30.
    EXPECT_EQ(NnlsIterationLimit(2), 6);
    EXPECT_EQ(NnlsIterationLimit(3), 9);
    EXPECT_EQ(NnlsIterationLimit(10), 100);
}

TEST(Nnls, RandomProblemsAgreeWithScipy)
{
    for (const CNnlsFixture& f : kNnlsFixtures)
    {
        // Built anew for each fixture, so work done in place on the columns cannot reach the
        // stored data.
        CColumns a(f.a, f.m, f.n);
        std::vector<double> b(f.b, f.b + f.m);
        std::vector<double> x(static_cast<size_t>(f.n));
        std::vector<double> w(static_cast<size_t>(f.n));
        double rnorm = -1.0;
        EXPECT_EQ(NNLS(a.pointers.data(), f.m, f.n, b.data(), x.data(), &rnorm, w.data(), nullptr, nullptr), 0);
        for (int j = 0; j < f.n; ++j)
        {
            EXPECT_NEAR(x[static_cast<size_t>(j)], f.x[j], 1e-10) << f.m << "x" << f.n << " unknown " << j;
        }
        EXPECT_NEAR(rnorm, f.rnorm, 1e-10);
    }
}

TEST(Nnls, TransposedMatrixFormSolvesTheSameProblem)
{
    const CNnlsFixture& f = kNnlsFixtures[0];
    // The matrix is passed transposed: row j of M is column j of the problem, so M has n rows and
    // m columns, and the column-major fixture fills it row by row.
    DenseMatrix M(static_cast<uint64_t>(f.n), static_cast<uint64_t>(f.m));
    for (int j = 0; j < f.n; ++j)
    {
        for (int l = 0; l < f.m; ++l)
        {
            M(static_cast<uint64_t>(j), static_cast<uint64_t>(l)) = f.a[j * f.m + l];
        }
    }
    DenseVector b(static_cast<uint64_t>(f.m));
    for (int l = 0; l < f.m; ++l)
    {
        b[static_cast<uint64_t>(l)] = f.b[l];
    }
    DenseVector x;
    DenseVector w;
    double rnorm = 0.0;
    EXPECT_EQ(SolveNnlsTransposed(M, b, x, rnorm, w), 0);
    // x went in empty and must come back with one entry per row of M; stopping here keeps the loop
    // from indexing a shorter vector.
    ASSERT_EQ(x.Count(), static_cast<uint64_t>(f.n));
    for (int j = 0; j < f.n; ++j)
    {
        EXPECT_NEAR(x[static_cast<uint64_t>(j)], f.x[j], 1e-10);
    }
    EXPECT_NEAR(rnorm, f.rnorm, 1e-10);
    DenseVector shortB(2);
    EXPECT_EQ(SolveNnlsTransposed(M, shortB, x, rnorm, w), 2);
    EXPECT_EQ(SolveNnlsTransposed(DenseMatrix(0, 3), b, x, rnorm, w), 2);
}

TEST(NnlsWeights, TinyWeightZeroesAnEquationFourDoublesIt)
{
    std::vector<double> col0{1, 2, 3};
    std::vector<double> col1{4, 5, 6};
    double* a[2] = {col0.data(), col1.data()};
    double b[3] = {7, 8, 9};
    const double weight[3] = {1e-20, 4.0, 1.0};
    // Each equation is scaled by the square root of its weight, so 4 turns (2, 5 | 8) into (4, 10
    // | 16). The root of 1e-20 is 1e-10, and the exact zeros in the first equation show that such
    // a weight is cut to zero instead.
    EXPECT_EQ(NNLS_ApplyWeights(2, 3, a, b, weight), 0);
    EXPECT_EQ(col0, (std::vector<double>{0, 4, 3}));
    EXPECT_EQ(col1, (std::vector<double>{0, 10, 6}));
    EXPECT_EQ(b[0], 0.0);
    EXPECT_EQ(b[1], 16.0);
    EXPECT_EQ(b[2], 9.0);
    EXPECT_EQ(NNLS_ApplyWeights(0, 3, a, b, weight), 1);
    EXPECT_EQ(NNLS_ApplyWeights(2, 3, a, b, nullptr), 1);
    const double roots[3] = {-1.0, 0.5, 1.0};
    // Here the factors are taken as roots already, and they act on the rows scaled above: 0.5
    // halves 4, 10 and 16 to 2, 5 and 8.
    EXPECT_EQ(NNLS_ApplyRootWeights(2, 3, a, b, roots), 0);
    // -0.0 and 0.0 compare equal, so the sign of the zero in the first row does not matter.
    EXPECT_EQ(col0, (std::vector<double>{-0.0, 2, 3}));
    EXPECT_EQ(b[1], 8.0);
    EXPECT_EQ(NNLS_ApplyRootWeights(2, 0, a, b, roots), 1);
}
