// The fixed elements (constant, linear, Haar over the owner's bars) and the
// fixed-element function: one-level polylines and steps, the Haar expansion
// level by level, its coefficient list, copies and refused data.
#include "toolbox/core/BaseException.h"
#include "toolbox/core/Function.h"
#include "toolbox/functions/FixedElementFunction.h"
#include "toolbox/functions/FixedElems.h"
#include "toolbox/functions/FunctionRegistration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KORU::QOR;

namespace
{

// An owner of sample points 0, 1, 2 .. and bars chosen by the test.
class COwner : public CFunctionImp
{
public:
    // Point i lies at coordinate i, so a bar's point indices can be read as its ends on the x
    // axis, and its length equals its number of sample steps.
    explicit COwner(uint32_t points)
    {
        for (uint32_t i = 0; i < points; ++i)
        {
            AddPoint(static_cast<double>(i));
        }
    }
    std::unique_ptr<IFunctionImp> Clone() const override { return std::make_unique<COwner>(*this); }
    void Init(const std::vector<double>&, const std::vector<double>&, uint32_t*) override {}
    uint32_t GetType() const override { return 2; }
    uint32_t Bar(uint32_t start, uint32_t end) { return AddGeomElem(std::make_unique<CBar1dElem>(start, end)); }
    // The third index names the bar's middle point, which the Haar element takes as the place of
    // its sign change.
    uint32_t Bar(uint32_t start, uint32_t end, uint32_t middle)
    {
        return AddGeomElem(std::make_unique<CBar1dElem>(start, end, middle));
    }
    // Elements hold indices into this array, so it must reach as far as the highest index a test
    // hands to them.
    void SetValues(std::vector<double> v) { m_vValues = std::move(v); }
};

// The type picks the element: 1 constant, 2 Haar, 3 linear. These numbers differ from the kinds of
// the CFunction handle, where 7 is the polyline and 8 the Haar expansion.
CFixedElementFunction Build(uint32_t type, const std::vector<double>& x, const std::vector<double>& y)
{
    CFixedElementFunction f(type);
    f.Init(x, y, nullptr);
    return f;
}

} // namespace

TEST(FixedElements, ConstantAndHaarAreNormalisedByTheBarsSampleSteps)
{
    COwner owner(17);
    owner.SetValues({8.0, 2.0});
    const uint32_t one = owner.Bar(3, 4);
    const uint32_t sixteen = owner.Bar(0, 16);
    CConst1dElem narrow(one, 0);
    CConst1dElem wide(sixteen, 0);
    // The coefficient 8 is divided by the root of the bar's steps: 8 / sqrt(1) = 8 here, 8 /
    // sqrt(16) = 2 on the wide bar. The gradient is that factor alone, 1 / 4.
    EXPECT_EQ(narrow.GetValue(owner, 3.5, 1), 8.0);
    EXPECT_EQ(wide.GetValue(owner, 3.5, 1), 2.0);
    EXPECT_EQ(wide.GetParameterGradient(owner, 0.0, 1), (std::vector<double>{0.25}));

    const uint32_t four = owner.Bar(0, 4, 2);
    CHaar1dElem haar(four, 1);
    EXPECT_EQ(haar.GetValue(owner, 2.0, 1), 1.0); // at the middle: left half
    EXPECT_EQ(haar.GetValue(owner, 2.5, 1), -1.0);
    // x = 3 lies in the right half, where option 1 would give -2 / sqrt(4) = -1; the result 2
    // shows that both sign and divisor are dropped.
    EXPECT_EQ(haar.GetValue(owner, 3.0, 2), 2.0); // option 2: the bare coefficient
    EXPECT_EQ(haar.GetParameterGradient(owner, 0.5, 1), (std::vector<double>{0.5}));
    // One step wide, no middle index: the sign changes half-way.
    CHaar1dElem step(one, 1);
    // The half-way point 3.5 still belongs to the left half, as the middle index does above; the
    // divisor is sqrt(1), so the coefficient 2 appears unscaled.
    EXPECT_EQ(step.GetValue(owner, 3.5, 1), 2.0);
    EXPECT_EQ(step.GetValue(owner, 3.6, 1), -2.0);

    std::vector<double> xs;
    // Only the two end points are listed; the middle point 2 is left out.
    haar.GetXValues(owner, xs);
    EXPECT_EQ(xs, (std::vector<double>{0.0, 4.0}));
}

TEST(FixedElements, LinearRunsFromLeftToRightValueAndContinuesBeyond)
{
    COwner owner(5);
    owner.SetValues({1.0, 3.0});
    const uint32_t bar = owner.Bar(2, 4);
    CLinear1dElem line(bar, 0, 1);
    EXPECT_EQ(line.GetValue(owner, 2.0, 1), 1.0);
    EXPECT_EQ(line.GetValue(owner, 4.0, 1), 3.0);
    // The element does not test whether x is on its bar: with slope (3 - 1) / 2 = 1 it gives 4 at
    // x = 5. Limiting x to the bar is up to the function that searches the elements.
    EXPECT_EQ(line.GetValue(owner, 5.0, 1), 4.0);
    EXPECT_EQ(line.GetValue(owner, 0.0, 1), -1.0);
    // The weights of the left and right value: (4 - 3.5) / 2 = 0.25 and (3.5 - 2) / 2 = 0.75.
    EXPECT_EQ(line.GetParameterGradient(owner, 3.5, 1), (std::vector<double>{0.25, 0.75}));
}

TEST(FixedElementFunction, OneLevelPolylineAndStepsOverTheSamples)
{
    const std::vector<double> x{0.0, 1.0, 2.0};
    const std::vector<double> y{1.0, 3.0, 2.0};
    CFixedElementFunction line = Build(3, x, y);
    struct Case
    {
        double x, value;
    };
    // At the inner sample 1.0 both lines give 3, so it does not matter which bar is found. Outside
    // the samples the function is 0, not the continued line.
    for (const Case& c : {Case{0.5, 2.0}, Case{1.5, 2.5}, Case{1.0, 3.0}, Case{-0.1, 0.0}, Case{2.1, 0.0}})
    {
        EXPECT_DOUBLE_EQ(line.GetValue(c.x, 1), c.value) << c.x;
    }
    // Within the bars' tolerance left of the first point: just below 1.
    const double edge = line.GetValue(-0.5e-8, 1);
    // The first line is continued to the left: 1 + 2 * (-0.5e-8) = 1 - 1e-8, which is neither the
    // clamped value 1 nor the 0 of a missed bar.
    EXPECT_LT(edge, 1.0);
    EXPECT_GT(edge, 1.0 - 1e-7);

    CFixedElementFunction steps = Build(1, x, y);
    // Each step carries the value of its left sample, so the last sample, 2.0, shows up in no
    // step.
    EXPECT_EQ(steps.GetValue(0.5, 1), 1.0);
    EXPECT_EQ(steps.GetValue(1.5, 1), 3.0);
    // Both steps hold x = 1 but disagree there, and the answer may depend on where the search
    // begins, so either value is accepted.
    const double shared = steps.GetValue(1.0, 1);
    EXPECT_TRUE(shared == 1.0 || shared == 3.0);

    // One sample: no elements, 0 everywhere.
    CFixedElementFunction single = Build(3, {1.0}, {4.0});
    EXPECT_EQ(single.GetValue(1.0, 1), 0.0);
}

TEST(FixedElementFunction, HaarOfThreePointsReproducesTheQuarterPointValues)
{
    const double a = 1.0;
    const double b = 5.0;
    const double c = 2.0;
    CFixedElementFunction f = Build(2, {0.0, 1.0, 2.0}, {a, b, c});
    // Level 0 is one Haar element over both steps, level 1 starts at index 1 with one element per
    // step, and the constant stands last at index 3.
    EXPECT_EQ(f.GetLevelStarts(), (std::vector<uint32_t>{0, 1, 3}));
    EXPECT_EQ(f.ElementCount(), 4u); // three Haar elements and the constant
    // The finest elements change sign half-way through a step, so the expansion is flat over
    // pieces 0.5 wide. Each piece has the polyline's value at its centre: (3 * 1 + 5) / 4 = 2 at
    // 0.25.
    EXPECT_NEAR(f.GetValue(0.25, 1), (3.0 * a + b) / 4.0, 1e-12);
    EXPECT_NEAR(f.GetValue(0.75, 1), (a + 3.0 * b) / 4.0, 1e-12);
    EXPECT_NEAR(f.GetValue(1.25, 1), (3.0 * b + c) / 4.0, 1e-12);

    // A copy starts its level cursors afresh and evaluates alike.
    const std::unique_ptr<IFunctionImp> copy = f.Clone();
    // The positions jump back and forth, so a search that could only move forward from its last
    // hit would fail.
    for (double x : {1.75, 0.25, 1.25, 0.75})
    {
        EXPECT_EQ(copy->GetValue(x, 1), f.GetValue(x, 1)) << x;
    }
}

TEST(FixedElementFunction, HaarExtendsTheDataByMirroringToTwoToTheLPlusOnePoints)
{
    struct Case
    {
        std::vector<double> x, y;
        size_t points;
        uint32_t levels;
    };
    const Case cases[] = {
        {{0.0, 1.0}, {2.0, 4.0}, 2, 2},
        {{0.0, 1.0, 2.0, 3.0}, {1.0, 2.0, 7.0, 3.0}, 5, 4},
        {{0.0, 1.0, 2.0, 3.0, 4.0, 5.0}, {1.0, 2.0, 7.0, 3.0, 1.0, 1.0}, 9, 5},
    };
    for (const Case& c : cases)
    {
        CFixedElementFunction f = Build(2, c.x, c.y);
        std::vector<double> xs;
        f.GetXValues(xs);
        ASSERT_EQ(xs.size(), c.points);
        EXPECT_EQ(f.Levels(), c.levels);
        const size_t n = c.x.size();
        // New points mirror the old ones about the last sample: six points ending at 5 gain 6, 7
        // and 8 from 4, 3 and 2. With two points nothing is added and the loop does not run.
        for (size_t k = 1; n + k <= c.points; ++k)
        {
            EXPECT_EQ(xs[n - 1 + k], 2.0 * c.x[n - 1] - c.x[n - 1 - k]);
        }
    }
    // Four points: the mirrored fifth point at 4 carries y[2] = 7, so the
    // expansion is not zero up there.
    CFixedElementFunction four = Build(2, {0.0, 1.0, 2.0, 3.0}, {1.0, 2.0, 7.0, 3.0});
    EXPECT_NEAR(four.GetValue(3.75, 1), (3.0 + 3.0 * 7.0) / 4.0, 1e-12);
    EXPECT_EQ(four.GetValue(4.5, 1), 0.0);
}

TEST(FixedElementFunction, HaarCoefficientsCanBeReadAndReplaced)
{
    CFixedElementFunction f = Build(2, {0.0, 1.0, 2.0}, {1.0, 5.0, 2.0});
    std::vector<double> coefficients = f.GetValueList();
    ASSERT_EQ(coefficients.size(), 4u);
    // Only the constant left: the mean level over all points.
    for (size_t i = 0; i + 1 < coefficients.size(); ++i)
    {
        coefficients[i] = 0.0;
    }
    ASSERT_TRUE(f.SetValueList(coefficients));
    EXPECT_NEAR(f.GetValue(0.25, 1), f.GetValue(1.75, 1), 1e-15);
    // This is the mean of the polyline over [0, 2]: (3 + 3.5) / 2 = 3.25.
    EXPECT_NEAR(f.GetValue(0.25, 1), (0.5 * (1.0 + 5.0) + 0.5 * (5.0 + 2.0)) / 2.0, 1e-12);
    // A list of the wrong length is refused, and the function keeps its four coefficients.
    EXPECT_FALSE(f.SetValueList({1.0}));
    EXPECT_EQ(f.GetValueList().size(), 4u);

    // All-zero data give all-zero coefficients.
    CFixedElementFunction zero = Build(2, {0.0, 1.0, 2.0, 3.0, 4.0}, {0.0, 0.0, 0.0, 0.0, 0.0});
    for (double v : zero.GetValueList())
    {
        EXPECT_EQ(v, 0.0);
    }
}

TEST(FixedElementFunction, UnusableDataIsRefusedAsEmptyContainersAndTheHandleReportsIt)
{
    // The handle is built from a kind number, so the kinds are registered first. The next test
    // registers them again, so repeated calls in one process must work.
    RegisterFunctionObjects();
    struct Case
    {
        const char* name;
        uint32_t kind;
        std::vector<double> x, y;
    };
    const Case cases[] = {
        {"Haar of one point", 8, {1.0}, {2.0}},
        {"Haar without points", 8, {}, {2.0}},
        {"Haar with fewer values than points", 8, {0.0, 1.0, 2.0}, {1.0, 2.0}},
        {"polyline without values", 7, {0.0, 1.0}, {}},
        {"polyline with fewer values than points", 7, {0.0, 1.0, 2.0}, {1.0, 2.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint32_t status = 0;
        try
        {
            CFunction f(c.kind, c.x, c.y, &status);
            // A non-fatal failure, so the status check below and the remaining cases still run.
            ADD_FAILURE() << "no exception";
        }
        catch (const EXCEPTION::CBaseException& e)
        {
            EXPECT_EQ(e.GetTitle(), "Container(s) empty");
            EXPECT_EQ(e.GetCategory(), 2u);
        }
        // The handle's code for a failed toolbox condition.
        EXPECT_EQ(status, 2101u);
    }
}

TEST(FixedElementFunction, HandleKindsSevenAndEightBuildThePolylineAndTheHaarExpansion)
{
    RegisterFunctionObjects();
    uint32_t status = 0;
    const CFunction line(7, {0.0, 1.0, 2.0}, {1.0, 3.0, 2.0}, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_DOUBLE_EQ(line.GetValue(1.5, 1), 2.5);
    EXPECT_EQ(line.GetValue(2.1, 1), 0.0);
    const CFunction haar(8, {0.0, 1.0, 2.0}, {1.0, 5.0, 2.0}, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_NEAR(haar.GetValue(0.25, 1), 2.0, 1e-12);
}
