// The Marquardt routines of the pattern fit: Gauss-Jordan and one step
// against numpy, the bound rules, the covariance step, the rejected equal
// chi-square, the loop limits of the three drivers and their failure.
#include "toolbox/annotation/patternfit/GaussPattern.h"
#include "toolbox/annotation/patternfit/MrqWisp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KORU::QOR;

namespace
{

#include "tests/toolbox/annotation/patternfit/pattern_fixture.inc"

constexpr double kFailedChiSquare = 8.98846567431158e307;

// A polynomial in the point index with N coefficients, its exact
// derivatives, and a count of evaluations; it writes 0 and 100 + a[0]
// behind the fitted entries. With flat set every value and
// derivative ignores the parameters (a chi-square that never changes); with
// singular every derivative is 0.
template <int N> class CPolynomial : public CGaussPattern
{
public:
    void Evaluate(tagPatternArgs& args) override
    {
        ++calls;
        for (int32_t i = 0; i < m_segmentSize; ++i)
        {
            const double x = i;
            double value = 0.0;
            double power = 1.0;
            for (int j = 0; j < N; ++j)
            {
                value += (flat ? 1.0 : args.params[j]) * power;
                args.dyda[N * i + j] = singular ? 0.0 : power;
                power *= x;
            }
            args.ymod[i] = value;
        }
        args.params[N] = 0.0;
        // The linear result, written behind the fitted entries.
        args.params[N + 1] = 100.0 + args.params[0];
    }
    int calls = 0;
    bool flat = false;
    bool singular = false;
};

template <size_t N> std::vector<double> PolynomialData(int points, const double (&coefficients)[N])
{
    std::vector<double> y(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i)
    {
        double power = 1.0;
        for (size_t j = 0; j < N; ++j)
        {
            y[static_cast<size_t>(i)] += coefficients[j] * power;
            power *= i;
        }
        // A small deterministic misfit, so that chi-square is not 0.
        y[static_cast<size_t>(i)] += (i % 3 == 0 ? 0.05 : -0.025);
    }
    return y;
}

// A fit object whose segment holds y.
void Load(CMrqWisp& mrq, const std::vector<double>& y)
{
    mrq.SetSegmentSize(static_cast<uint32_t>(y.size()));
    mrq.Reserve();
    for (size_t i = 0; i < y.size(); ++i)
    {
        mrq.IntensitiesData()[i] = y[i];
    }
}

// Gauss-Jordan on a copy of the N x N matrix and its right-hand side: the
// inverse and the solution within 1e-14 of numpy's.
template <size_t N>
void ExpectGaussJordanLikeNumpy(bool (*gaussJordan)(double*, double*), const double* matrix,
                                const double* rhs, const double* inverse, const double* solution)
{
    double m[N * N];
    double r[N];
    std::copy(matrix, matrix + N * N, m);
    std::copy(rhs, rhs + N, r);
    ASSERT_TRUE(gaussJordan(m, r)) << N;
    for (size_t i = 0; i < N * N; ++i)
    {
        EXPECT_NEAR(m[i], inverse[i], 1e-14) << N << " " << i;
    }
    for (size_t i = 0; i < N; ++i)
    {
        EXPECT_NEAR(r[i], solution[i], 1e-14) << N << " " << i;
    }
}

} // namespace

TEST(Marquardt, GaussJordanInvertsAndSolvesLikeNumpy)
{
    ExpectGaussJordanLikeNumpy<3>(CMrqBase::GaussJordan3, kGJ3Matrix, kGJ3Rhs, kGJ3Inverse, kGJ3Solution);
    ExpectGaussJordanLikeNumpy<2>(CMrqBase::GaussJordan2, kGJ2Matrix, kGJ2Rhs, kGJ2Inverse, kGJ2Solution);
}

TEST(Marquardt, GaussJordanReportsSingularMatrices)
{
    double m2[4] = {1.0, 2.0, 2.0, 4.0};
    double r2[2] = {1.0, 1.0};
    EXPECT_FALSE(CMrqBase::GaussJordan2(m2, r2));
    double m3[9] = {1.0, 2.0, 3.0, 2.0, 4.0, 6.0, 0.0, 1.0, 1.0};
    double r3[3] = {1.0, 1.0, 1.0};
    EXPECT_FALSE(CMrqBase::GaussJordan3(m3, r3));
    double zero[4] = {};
    EXPECT_FALSE(CMrqBase::GaussJordan2(zero, r2));
    double nan[4] = {NAN, NAN, NAN, NAN};
    EXPECT_FALSE(CMrqBase::GaussJordan2(nan, r2));
}

TEST(Marquardt, OneStepSolvesTheScaledNormalEquationsLikeNumpy)
{
    std::vector<double> x(kFixturePoints);
    std::vector<std::vector<double>> work(3, std::vector<double>(kFixturePoints));
    for (int i = 0; i < kFixturePoints; ++i)
    {
        x[static_cast<size_t>(i)] = i;
    }
    const std::vector<double> intensities(kFixtureIntensities, kFixtureIntensities + 3);
    CGaussPatternV1 model;
    model.n_peaksPattern = 3;
    model.m_segmentSize = kFixturePoints;
    model.m_indicesData = x.data();
    model.m_intensitiesData = kFixtureY;
    model.m_indices0Theory = kFixtureOffsets;
    model.intensities = &intensities;
    model.m_pValues = work[0].data();
    model.m_pPositionStep = work[1].data();
    model.m_pSigmaStep = work[2].data();
    const std::vector<double> sig(kFixturePoints, 1.0);
    double a[4] = {kFixtureP0, kFixtureSigma, 0.0, 0.0};
    double alpha[4] = {};
    double covar[4] = {};
    double chisq = 0.0;
    double lambda = -1.0;
    CMrqBase mrq;
    ASSERT_TRUE(mrq.MrqMin2(kFixtureY, sig.data(), kFixturePoints, a, covar, alpha, chisq, model, lambda));
    // The step was accepted: lambda fell from 0.001 and a holds the trial.
    EXPECT_DOUBLE_EQ(lambda, 0.0001);
    EXPECT_NEAR(a[0], kStepTrial[0], 1e-6 * std::fabs(kStepTrial[0] - kFixtureP0));
    EXPECT_NEAR(a[1], kStepTrial[1], 1e-6 * std::fabs(kStepTrial[1] - kFixtureSigma));
    EXPECT_LT(chisq, kStepChiSquare);
}

TEST(Marquardt, TrialValuesAreBoundedAsTheRoutineSays)
{
    // Data of the line 10 + 2x; a start at (0, 0) steps to about (10, 2).
    const double line[2] = {10.0, 2.0};
    const std::vector<double> y = PolynomialData(20, line);
    const std::vector<double> sig(y.size(), 1.0);
    const std::vector<double> quadraticY = PolynomialData<3>(20, {10.0, 2.0, 0.0});
    struct SCase
    {
        const char* name;
        int routine; // 0 Clamped, 1 Pulled (three parameters), 2 Pulled (two)
        double low[3];
        double high[3];
        double expected0;
        double expected1;
    };
    // A trial of about 10 above a high of 4 goes to 4 (clamped) or to
    // (9 x 4 + 0) x 0.1 = 3.6 (pulled); a trial below a low of 12 to 12 or
    // 10.8; low == high leaves it free.
    const SCase cases[] = {
        {"clamped high", 0, {-5.0, -5.0, -5.0}, {4.0, 5.0, 5.0}, 4.0, NAN},
        {"clamped low", 0, {12.0, -5.0, -5.0}, {20.0, 5.0, 5.0}, 12.0, NAN},
        {"pulled high", 1, {-5.0, -5.0, -5.0}, {4.0, 5.0, 5.0}, 3.6, NAN},
        {"pulled low", 1, {12.0, -5.0, -5.0}, {20.0, 5.0, 5.0}, 10.8, NAN},
        {"two pulled high", 2, {-5.0, -5.0, 0.0}, {4.0, 5.0, 0.0}, 3.6, NAN},
        {"two free", 2, {4.0, 3.0, 0.0}, {4.0, 3.0, 0.0}, NAN, NAN},
    };
    for (const SCase& c : cases)
    {
        double a[5] = {};
        double covar[9] = {};
        double alpha[9] = {};
        double chisq = 0.0;
        double lambda = -1.0;
        CMrqBase mrq;
        bool ok = false;
        if (c.routine == 2)
        {
            CPolynomial<2> model;
            model.m_segmentSize = 20;
            ok = mrq.MrqMin2Pulled(y.data(), sig.data(), 20, a, c.low, c.high, covar, alpha, chisq, model, lambda);
        }
        else
        {
            CPolynomial<3> model;
            model.m_segmentSize = 20;
            ok = c.routine == 0 ? mrq.MrqMin3Clamped(quadraticY.data(), sig.data(), 20, a, c.low, c.high, covar,
                                                     alpha, chisq, model, lambda, 0.001)
                                : mrq.MrqMin3Pulled(quadraticY.data(), sig.data(), 20, a, c.low, c.high, covar,
                                                    alpha, chisq, model, lambda, 0.001);
            // The three-parameter steps copy only the fitted entries: a[4]
            // keeps what the model wrote at the start values.
            EXPECT_EQ(a[4], 100.0) << c.name;
        }
        ASSERT_TRUE(ok) << c.name;
        if (std::isnan(c.expected0))
        {
            // Free: the unbounded least-squares step, near 10 and 2.
            EXPECT_NEAR(a[0], 10.0, 0.1) << c.name;
            EXPECT_NEAR(a[1], 2.0, 0.01) << c.name;
            // The two-parameter steps copy the model's entries too.
            EXPECT_EQ(a[3], 100.0 + a[0]) << c.name;
        }
        else
        {
            EXPECT_DOUBLE_EQ(a[0], c.expected0) << c.name;
        }
    }
}

TEST(Marquardt, LambdaZeroGivesTheCovarianceWithoutAModelCall)
{
    const double line[2] = {10.0, 2.0};
    const std::vector<double> y = PolynomialData(20, line);
    const std::vector<double> sig(y.size(), 1.0);
    CPolynomial<2> model;
    model.m_segmentSize = 20;
    double a[4] = {9.0, 1.9, 0.0, 0.0};
    double covar[4] = {};
    double alpha[4] = {};
    double chisq = 0.0;
    double lambda = -1.0;
    CMrqBase mrq;
    ASSERT_TRUE(mrq.MrqMin2(y.data(), sig.data(), 20, a, covar, alpha, chisq, model, lambda));
    const int calls = model.calls;
    const double a0 = a[0];
    lambda = 0.0;
    ASSERT_TRUE(mrq.MrqMin2(y.data(), sig.data(), 20, a, covar, alpha, chisq, model, lambda));
    EXPECT_EQ(model.calls, calls);
    EXPECT_EQ(a[0], a0);
    // alpha of a line over x = 0..19: [[20, 190], [190, 2470]]; covar is its
    // inverse.
    const double det = 20.0 * 2470.0 - 190.0 * 190.0;
    EXPECT_NEAR(covar[0], 2470.0 / det, 1e-12);
    EXPECT_NEAR(covar[1], -190.0 / det, 1e-12);
    EXPECT_NEAR(covar[3], 20.0 / det, 1e-12);
}

TEST(Marquardt, AStepOfEqualChiSquareIsRejected)
{
    const std::vector<double> y(10, 3.0);
    const std::vector<double> sig(y.size(), 1.0);
    CPolynomial<2> model;
    model.m_segmentSize = 10;
    model.flat = true;
    double a[4] = {0.5, 0.25, 0.0, 0.0};
    double covar[4] = {};
    double alpha[4] = {};
    double chisq = 0.0;
    double lambda = -1.0;
    CMrqBase mrq;
    ASSERT_TRUE(mrq.MrqMin2(y.data(), sig.data(), 10, a, covar, alpha, chisq, model, lambda));
    EXPECT_DOUBLE_EQ(lambda, 0.01);
    EXPECT_EQ(a[0], 0.5);
    EXPECT_EQ(a[1], 0.25);
    // Sum over x = 0..9 of (3 - (1 + x))^2.
    EXPECT_EQ(chisq, 145.0);
}

TEST(Marquardt, DriversRunAtMostTheirLoopStepsAndGiveTheCovariance)
{
    struct SCase
    {
        const char* name;
        int driver;
        int maxCalls; // the first step's two evaluations plus one per loop step
    };
    const SCase cases[] = {{"Gauss2", 0, 2 + 5}, {"Halberd3", 1, 2 + 10}, {"Emg3", 2, 2 + 10}};
    for (const SCase& c : cases)
    {
        CMrqWisp mrq;
        double variances[3] = {-1.0, -1.0, -1.0};
        double chisq = 0.0;
        uint32_t status = 0;
        int calls = 0;
        if (c.driver == 0)
        {
            Load(mrq, PolynomialData<2>(30, {10.0, 2.0}));
            CPolynomial<2> model;
            model.m_segmentSize = 30;
            double a[4] = {9.0, 1.8, 0.0, 0.0};
            const double low[2] = {0.0, 0.0};
            const double high[2] = {50.0, 5.0};
            status = mrq.FitGauss2(model, chisq, a, low, high, 1.0, variances);
            calls = model.calls;
            EXPECT_NEAR(a[0], 10.0, 0.05) << c.name;
        }
        else
        {
            Load(mrq, PolynomialData<3>(30, {10.0, 2.0, 0.1}));
            CPolynomial<3> model;
            model.m_segmentSize = 30;
            double a[5] = {9.0, 1.8, 0.09, 0.0, 0.0};
            const double low[3] = {0.0, 0.0, 0.0};
            const double high[3] = {50.0, 5.0, 1.0};
            status = c.driver == 1 ? mrq.FitHalberd3(model, chisq, a, low, high, 1.0, variances)
                                   : mrq.FitEmg3(model, chisq, a, low, high, 1.0, variances);
            calls = model.calls;
            EXPECT_NEAR(a[2], 0.1, 0.01) << c.name;
        }
        EXPECT_EQ(status, 1u) << c.name;
        EXPECT_LE(calls, c.maxCalls) << c.name;
        EXPECT_GT(variances[0], 0.0) << c.name;
        EXPECT_GT(variances[1], 0.0) << c.name;
        EXPECT_LT(chisq, 1.0) << c.name;
    }
}

TEST(Marquardt, ADriverThatCannotStepGives401AndTheFailedChiSquare)
{
    for (int driver = 0; driver < 3; ++driver)
    {
        CMrqWisp mrq;
        Load(mrq, std::vector<double>(12, 1.0));
        double variances[3] = {};
        double chisq = 0.0;
        uint32_t status = 0;
        if (driver == 0)
        {
            CPolynomial<2> model;
            model.m_segmentSize = 12;
            model.singular = true;
            double a[4] = {1.0, 1.0, 0.0, 0.0};
            const double bounds[2] = {0.0, 0.0};
            status = mrq.FitGauss2(model, chisq, a, bounds, bounds, 1.0, variances);
        }
        else
        {
            CPolynomial<3> model;
            model.m_segmentSize = 12;
            model.singular = true;
            double a[5] = {1.0, 1.0, 1.0, 0.0, 0.0};
            const double bounds[3] = {0.0, 0.0, 0.0};
            status = driver == 1 ? mrq.FitHalberd3(model, chisq, a, bounds, bounds, 1.0, variances)
                                 : mrq.FitEmg3(model, chisq, a, bounds, bounds, 1.0, variances);
        }
        EXPECT_EQ(status, 401u) << driver;
        EXPECT_EQ(chisq, kFailedChiSquare) << driver;
    }
}
