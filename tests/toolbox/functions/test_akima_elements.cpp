// The Akima elements: agreement with SciPy's Akima interpolant for its node
// slopes, node values (the last node included), the constant continuation,
// the floor and the positivity constraint, and refused value lists.
#include "toolbox/core/BaseException.h"
#include "toolbox/functions/AkimaElems.h"
#include "ElementFunctionSupport.h"
#include "toolbox/functions/ElementFunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace KORU::QOR;
using ElementFunctionTest::Build;

namespace
{

#include "tests/toolbox/functions/fixtures/akima_fixture.inc"

// Builds the value list an Akima element expects: the node values, then as many slopes, then
// optionally one more value that serves as the floor.
std::vector<double> Join(const std::vector<double>& a, const std::vector<double>& b, std::vector<double> tail = {})
{
    std::vector<double> out = a;
    out.insert(out.end(), b.begin(), b.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}


} // namespace

TEST(AkimaElements, AgreeWithTheReferenceInterpolantForItsNodeSlopes)
{
    CSpec1dElementFunction f = Build(11, kAkimaNodes, Join(kAkimaValues, kAkimaSlopes));
    std::vector<double> listed;
    f.GetValues(kAkimaPoints, listed);
    ASSERT_EQ(listed.size(), kAkimaPoints.size());
    for (size_t i = 0; i < kAkimaPoints.size(); ++i)
    {
        // Relative for large values and absolute for small ones: an expected value of 250 allows
        // 2.5e-10, while one of 0.01 still allows 1e-12.
        const double tol = 1e-12 * std::max(1.0, std::fabs(kAkimaExpected[i]));
        EXPECT_NEAR(f.GetValue(kAkimaPoints[i], 1), kAkimaExpected[i], tol) << kAkimaPoints[i];
        EXPECT_NEAR(listed[i], kAkimaExpected[i], tol) << kAkimaPoints[i];
    }
}

TEST(AkimaElements, NodeValuesExactlyAtEveryNodeAndConstantBeyondTheEnds)
{
    // The fixed seed keeps the sequence of trials repeatable, so a trial number in a failure
    // message can be found again.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> step(0.1, 3.0);
    std::uniform_real_distribution<double> value(-50.0, 50.0);
    for (int trial = 0; trial < 200; ++trial)
    {
        // Gives 3 to 9 nodes. Each step is at least 0.1, which keeps the x values strictly
        // increasing.
        const size_t n = 3 + static_cast<size_t>(trial % 7);
        std::vector<double> x{value(random)};
        std::vector<double> y;
        std::vector<double> slopes;
        for (size_t i = 0; i < n; ++i)
        {
            if (i > 0)
            {
                x.push_back(x.back() + step(random));
            }
            y.push_back(value(random));
            slopes.push_back(value(random) / 10.0);
        }
        for (uint32_t type : {11u, 12u})
        {
            CSpec1dElementFunction f = Build(type, x, Join(y, slopes));
            std::vector<double> listed;
            f.GetValues(x, listed);
            for (size_t i = 0; i < n; ++i)
            {
                // Exact equality is intended, also at the last node. Single calls and list calls
                // must both return the stored node value, not one computed through the cubic with
                // rounding.
                ASSERT_EQ(f.GetValue(x[i], 1), y[i]) << "trial " << trial << " node " << i;
                ASSERT_EQ(listed[i], y[i]) << "trial " << trial << " node " << i;
            }
            EXPECT_EQ(f.GetValue(x.front() - 1.0, 1), y.front());
            EXPECT_EQ(f.GetValue(x.back() + 1.0, 1), y.back());
        }
    }
}

TEST(AkimaElements, FloorAndPositivityConstraintBoundTheDip)
{
    // Slopes that make the curve dip below 0 between the nodes at 1 and 2.
    const std::vector<double> x{0.0, 1.0, 2.0, 3.0};
    const std::vector<double> y{0.0, 1.0, 0.0, 1.0};
    const std::vector<double> slopes{1.0, -6.0, 6.0, 1.0};
    // On the interval from 1 to 2 the cubic gives 0.104 * 1 + 0.032 * -6 - 0.128 * 6 = -0.856
    // here, well below both node values.
    const double between = 1.8;

    CSpec1dElementFunction plain = Build(11, x, Join(y, slopes));
    const double dip = plain.GetValue(between, 1);
    ASSERT_LT(dip, 0.0);
    // With no ninth value the floor is so low that it does not touch the dip.
    EXPECT_EQ(dynamic_cast<const CSpec1dAkimaElem&>(plain.Element()).Floor(), -8.98846567431158e307);

    // Four nodes use eight values, so the ninth, 0.0, becomes the floor and lifts -0.856 to 0.0,
    // for single calls and lists alike.
    CSpec1dElementFunction floored = Build(11, x, Join(y, slopes, {0.0}));
    EXPECT_EQ(floored.GetValue(between, 1), 0.0);
    std::vector<double> listed;
    floored.GetValues({0.5, between, 2.5}, listed);
    EXPECT_EQ(listed[1], 0.0);

    // Type 12 needs no floor in the list, because it takes its lower limit from the nodes of the
    // interval: the smaller of 1.0 and 0.0.
    CSpec1dElementFunction constrained = Build(12, x, Join(y, slopes));
    EXPECT_EQ(constrained.GetValue(between, 1), 0.0); // min of the interval's node values
    EXPECT_GE(constrained.GetValue(1.4, 1), 0.0);
    // Derivative by central difference: flat where the clamp acts.
    EXPECT_EQ(constrained.GetDerivative(between, 1), 0.0);

    CSpec1dAkimaElem e(0, x, Join(y, slopes));
    EXPECT_EQ(e.GetParameterGradient(plain, 1.0, 1), (std::vector<double>(4, 0.0)));
}

TEST(AkimaElements, ShortValueListsAreRefusedAndNoNodesGiveZero)
{
    CSpec1dElementFunction f(11);
    try
    {
        // Three nodes need at least six values, three for the nodes and three slopes; five are one
        // too few.
        f.Init({0.0, 1.0, 2.0}, {1.0, 2.0, 3.0, 0.0, 0.0}, nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const EXCEPTION::CBaseException& e)
    {
        EXPECT_EQ(e.GetText(), "not initialized correctly, 2*xValues.size() > yValues.size()");
    }
    CSpec1dAkimaElem none(0, {}, {});
    EXPECT_EQ(none.GetValue(f, 1.0, 1), 0.0);
    // With no nodes the values and slopes take up no entries, so the first entry is already the
    // floor. It is stored, yet evaluation still gives 0.0 and not -1.0.
    CSpec1dAkimaElem floorOnly(0, {}, {-1.0});
    EXPECT_EQ(floorOnly.GetValue(f, 1.0, 1), 0.0);
    EXPECT_EQ(floorOnly.Floor(), -1.0);
}
