// The Levenberg-Marquardt fitter against SciPy's MINPACK fits of the same
// three-Gaussian model, data and start (fixtures/make_profile_fixtures.py).
#include "toolbox/numerics/LevenbergMarquardt.h"

#include "tests/toolbox/numerics/GaussSumModel.h"

#include "tests/toolbox/numerics/fixtures/profile_fit_fixtures.inc"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

using namespace KORU::QOR;

namespace
{

// The Gauss sum that can refuse a vector with a width at or below a floor,
// throw from its residuals, and counts the calls the fitter makes.
class CGaussSum : public testsupport::CGaussSumModel
{
public:
    using CGaussSumModel::CGaussSumModel;

    // Counts how often the parameters are read; a fit is expected to fetch its start vector once
    // and then work on its own copy.
    uint32_t GetFreeParameters(std::vector<double>& out) override
    {
        ++m_nGets;
        return CGaussSumModel::GetFreeParameters(out);
    }
    // Returning 0 is the refusal. It comes before the base class stores anything, so a refused
    // vector leaves the model with the last accepted one.
    uint32_t SetFreeParameters(const std::vector<double>& in) override
    {
        // Parameters come in threes with the width last, so widths sit at 2, 5, 8 and so on.
        for (size_t k = 2; k < in.size(); k += 3)
            if (in[k] <= m_dWidthFloor)
                return 0;
        return CGaussSumModel::SetFreeParameters(in);
    }
    int32_t Residuals(const std::vector<double>& x, std::vector<double>& y, int32_t mode) override
    {
        // Recorded before the possible throw, so the mode of a failing call is kept as well.
        m_nLastMode = mode;
        if (m_bThrow)
            throw std::runtime_error("model failed");
        return CGaussSumModel::Residuals(x, y, mode);
    }

    // Low enough that no ordinary width is refused until a test raises it.
    double m_dWidthFloor = -1e300;
    bool m_bThrow = false;
    int m_nGets = 0;
    int32_t m_nLastMode = 0;
};

// The tolerance scales with each expected value, so large and small parameters are held to the
// same relative accuracy; an expected value of exactly 0 would allow no difference.
void ExpectRelative(const std::vector<double>& got, const std::vector<double>& expected, double rel)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], expected[k], rel * std::fabs(expected[k])) << "parameter " << k;
}

} // namespace

TEST(CLevenbergMarquardt, FitsThreeGaussiansAsMinpackDoesWithAndWithoutJacobian)
{
    struct SCase
    {
        bool analytic;
        uint32_t mode;
        const std::vector<double>& expected;
    };
    // The numeric fit has its own reference because forward differences end at slightly different
    // parameters. The last row repeats the analytic fit with mode 2 and must reach the same result
    // as mode 0.
    const SCase cases[] = {{true, 0, kFitAnalyticResult}, {false, 0, kFitNumericResult}, {true, 2, kFitAnalyticResult}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.analytic ? "analytic Jacobian" : "forward differences");
        CGaussSum model(kFitStart, c.analytic);
        CLevenbergMarquardt fitter;
        uint32_t info = 99;
        uint32_t evaluations = 0;
        fitter.Fit(kFitX, kFitY, model, kFitTolerance, kFitMaxEvaluations, c.mode, &info, &evaluations);
        // As in MINPACK, codes 1 to 4 report that a convergence test was met; the starting value
        // 99 lies outside, so an unwritten info fails.
        EXPECT_GE(info, 1u);
        EXPECT_LE(info, 4u);
        EXPECT_GT(evaluations, 0u);
        EXPECT_LT(evaluations, kFitMaxEvaluations);
        EXPECT_EQ(model.m_nGets, 1);
        // The last residual call of a fit carries mode -1, whichever mode was passed to Fit.
        EXPECT_EQ(model.m_nLastMode, -1);
        ExpectRelative(model.m_p, c.expected, 1e-6);
    }
}

TEST(CLevenbergMarquardt, EvaluationLimitGivesInfoFiveAndKeepsAnAcceptedVector)
{
    for (const bool analytic : {true, false}) {
        CGaussSum model(kFitStart, analytic);
        CLevenbergMarquardt fitter;
        uint32_t info = 99;
        uint32_t evaluations = 0;
        // Four evaluations are too few to converge, so the fit stops at the limit with or without
        // an analytic Jacobian.
        fitter.Fit(kFitX, kFitY, model, kFitTolerance, 4, 0, &info, &evaluations);
        EXPECT_EQ(info, CLevenbergMarquardt::kInfoTooManyEvaluations) << analytic;
        EXPECT_LE(evaluations, 4u) << analytic;
        // The vector left in the model fits no worse than the start.
        double start = 0.0;
        double left = 0.0;
        // A fresh model still holding the start vector, used to compare sums of squared residuals
        // before and after. A rejected trial step left in the fitted model could make the second
        // sum the larger one.
        CGaussSum initial(kFitStart, analytic);
        for (size_t i = 0; i < kFitX.size(); ++i) {
            start += std::pow(initial.Value(kFitX[i]) - kFitY[i], 2);
            left += std::pow(model.Value(kFitX[i]) - kFitY[i], 2);
        }
        EXPECT_LE(left, start) << analytic;
    }
}

TEST(CLevenbergMarquardt, RefusedVectorStopsTheFitWithItsOwnCode)
{
    // The fitted first width is about 0.79999; a floor just below the start
    // width lets the fit begin and refuses it on the way.
    CGaussSum model(kFitStart, true);
    // The refusal arises part way through: the start width passes, and the steps towards 0.79999
    // eventually try a width of at most 0.9.
    model.m_dWidthFloor = 0.9;
    CLevenbergMarquardt fitter;
    uint32_t info = 99;
    uint32_t evaluations = 0;
    fitter.Fit(kFitX, kFitY, model, kFitTolerance, kFitMaxEvaluations, 0, &info, &evaluations);
    EXPECT_EQ(info, CLevenbergMarquardt::kInfoFunctorRefused);
    // The model still holds an accepted vector, because the refused one was turned away before it
    // was stored.
    EXPECT_GT(model.m_p[2], 0.9);

    // A functor that refuses even its own start vector: nothing evaluated.
    CGaussSum refusing(kFitStart, true);
    // The floor now lies above the start width, so the first attempt to set parameters fails.
    refusing.m_dWidthFloor = 10.0;
    fitter.Fit(kFitX, kFitY, refusing, kFitTolerance, kFitMaxEvaluations, 0, &info, &evaluations);
    EXPECT_EQ(info, CLevenbergMarquardt::kInfoFunctorRefused);
    // The variable still held the count from the previous fit, so the fitter has to write the 0
    // even when it stops at once.
    EXPECT_EQ(evaluations, 0u);
}

TEST(CLevenbergMarquardt, ImproperInputIsRefusedWithoutEvaluating)
{
    const std::vector<double> x = {0.0, 1.0, 2.0};
    const std::vector<double> shortY = {1.0, 2.0};
    const std::vector<double> y = {1.0, 2.0, 1.0};
    struct SCase
    {
        const char* what;
        // Refers to the vectors declared above, which must outlive the table.
        const std::vector<double>& y;
        std::vector<double> start;
        double tolerance;
        uint32_t maxEvaluations;
    };
    // Each row breaks the rule it names. The second has six parameters for three points, which
    // leaves the fit underdetermined.
    const SCase cases[] = {{"y shorter than x", shortY, {1.0, 1.0, 1.0}, 1e-8, 100},
                           {"fewer points than parameters", y, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0}, 1e-8, 100},
                           {"no free parameter", y, {}, 1e-8, 100},
                           {"negative tolerance", y, {1.0, 1.0, 1.0}, -1.0, 100},
                           {"no evaluation allowed", y, {1.0, 1.0, 1.0}, 1e-8, 0}};
    for (const auto& c : cases) {
        CGaussSum model(c.start, true);
        CLevenbergMarquardt fitter;
        uint32_t info = 99;
        // Starts at 99, so a refusal must reset the count and not just return early. The
        // parameters are compared with the start vector to show that the model was not moved
        // either.
        uint32_t evaluations = 99;
        fitter.Fit(x, c.y, model, c.tolerance, c.maxEvaluations, 0, &info, &evaluations);
        EXPECT_EQ(info, CLevenbergMarquardt::kInfoImproperInput) << c.what;
        EXPECT_EQ(evaluations, 0u) << c.what;
        EXPECT_EQ(model.m_p, c.start) << c.what;
    }
}

TEST(CLevenbergMarquardt, FunctorExceptionReachesTheCaller)
{
    CGaussSum model(kFitStart, true);
    // Set after construction, so the exception comes from a residual call made inside Fit and has
    // to pass through it with its type intact.
    model.m_bThrow = true;
    CLevenbergMarquardt fitter;
    uint32_t info = 0;
    EXPECT_THROW(fitter.Fit(kFitX, kFitY, model, kFitTolerance, kFitMaxEvaluations, 0, &info, nullptr),
                 std::runtime_error);
}
