// The element function: what each handle kind builds, the empty and
// one-point data, the type-9 exponents from the extra list, and the
// constant, linear and cubic spline elements behind it.
#include "toolbox/core/BaseException.h"
#include "toolbox/core/Function.h"
#include "toolbox/core/FunctionKinds.h"
#include "toolbox/functions/ConstLinearElems.h"
#include "toolbox/functions/CubicSplineElem.h"
#include "ElementFunctionSupport.h"
#include "toolbox/functions/ElementFunction.h"
#include "toolbox/functions/FixedElementFunction.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/functions/PolynomialElems.h"
#include "toolbox/core/SplineNumerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace KORU::QOR;
using ElementFunctionTest::Build;

namespace
{


const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Kinds and element types are numbered differently: kind 2 builds type 4, the linear element, and
// kind 1 builds type 5. Kinds 7 and 8 build the fixed-element function, and the unlisted kinds 0,
// 12 and 77 fall back to type 4.
TEST(FunctionKinds, EveryKindBuildsItsImplementationAndOtherKindsTheLinearOne)
{
    // Has to run before implementations are asked for by kind, since it registers what the factory
    // builds.
    RegisterFunctionObjects();
    struct Case
    {
        uint32_t kind;
        uint32_t family; // 1 element function, 2 fixed-element function
        uint32_t elemType;
    };
    const Case cases[] = {{1, 1, 5},  {2, 1, 4},  {3, 1, 6}, {4, 1, 7}, {5, 1, 8},  {6, 1, 9},  {7, 2, 3},
                          {8, 2, 2},  {9, 1, 10}, {10, 1, 11}, {11, 1, 12}, {0, 1, 4}, {12, 1, 4}, {77, 1, 4}};
    for (const Case& c : cases)
    {
        const std::unique_ptr<IFunctionImp> imp = CreateFunctionImpOfKind(c.kind);
        ASSERT_TRUE(imp) << c.kind;
        EXPECT_EQ(imp->GetType(), c.family) << c.kind;
        // The family number and the actual class are checked separately. The element type can be
        // read only after the cast, as the two implementations are distinct classes that each
        // offer GetElemType.
        if (const auto* e = dynamic_cast<const CSpec1dElementFunction*>(imp.get()))
        {
            EXPECT_EQ(e->GetElemType(), c.elemType) << c.kind;
        }
        else if (const auto* f = dynamic_cast<const CFixedElementFunction*>(imp.get()))
        {
            EXPECT_EQ(f->GetElemType(), c.elemType) << c.kind;
        }
        else
        {
            ADD_FAILURE() << "kind " << c.kind << " is not a function-object implementation";
        }
    }
}

// A refused Init leaves the function without elements, and it stays that way. Every way of
// evaluating it must then throw the same exception instead of returning a number.
TEST(ElementFunction, EmptyXListIsRefusedAndLeavesEveryEvaluationRefused)
{
    CSpec1dElementFunction f(4);
    try
    {
        f.Init({}, {1.0}, nullptr);
        // Reached only when Init returns normally. The try block is used in place of EXPECT_THROW
        // because the contents of the exception are checked as well.
        ADD_FAILURE() << "no exception";
    }
    catch (const EXCEPTION::CBaseException& e)
    {
        EXPECT_EQ(e.GetTitle(), "Container(s) empty");
        EXPECT_EQ(e.GetCategory(), 2u);
        EXPECT_EQ(e.GetSource(), "CSpec1dElemFunc");
    }
    std::vector<double> out;
    std::vector<uint32_t> statuses;
    uint32_t status = 0;
    double residual = 0.0;
    // Captured by reference so that the calls share the output variables. Passing out twice to
    // GetInverseValues does no harm here, as the call must throw.
    const std::function<void()> evaluations[] = {
        [&] { f.GetValue(1.0, 1); },
        [&] { f.GetValues({1.0}, out); },
        [&] { f.GetDerivative(1.0, 1); },
        [&] { f.GetInverseValue(1.0, 0.0, -1.0, 1.0, &status, &residual); },
        [&] { f.GetInverseValues({1.0}, out, 0.0, -1.0, 1.0, statuses, out); },
        [&] { f.GetXValues(out); },
    };
    for (const auto& evaluate : evaluations)
    {
        try
        {
            evaluate();
            ADD_FAILURE() << "no exception";
        }
        catch (const EXCEPTION::CBaseException& e)
        {
            EXPECT_EQ(e.GetText(), "not initialized correctly, m_vFuncElems empty");
            EXPECT_EQ(e.GetCategory(), 0u);
        }
    }

    // Through the handle: the status tells, the exception passes on.
    RegisterFunctionObjects();
    CFunction handle;
    EXPECT_THROW(handle.Init(2, {}, {}, &status), EXCEPTION::CBaseException);
    // The status is written before the exception leaves the handle, so a caller that catches it
    // can still read the reason.
    EXPECT_EQ(status, 2101u);
}

TEST(ElementFunction, OnePointAndUnknownTypesAndTheTypeOfTheFunction)
{
    // A single point is doubled into two points with the same x, which is why PointCount is 2 and
    // coordinate 1 is 2.0 again. The value 5.0 then holds on both sides and the derivative is 0.
    CSpec1dElementFunction one = Build(4, {2.0}, {5.0});
    std::vector<double> xs;
    EXPECT_EQ(one.GetValue(-3.0, 1), 5.0);
    EXPECT_EQ(one.GetValue(9.0, 1), 5.0);
    EXPECT_EQ(one.GetDerivative(2.0, 1), 0.0);
    EXPECT_EQ(one.PointCount(), 2u);
    EXPECT_EQ(one.PointCoordinate(1), 2.0);

    // Types that this function does not build become the linear element, so x = 0.5 gives the
    // midpoint of 1.0 and 3.0. GetType on the function is the family number 1 and does not follow
    // the element type.
    for (uint32_t type : {0u, 3u, 13u})
    {
        CSpec1dElementFunction f = Build(type, {0.0, 1.0}, {1.0, 3.0});
        EXPECT_EQ(f.Element().GetType(), 4u) << type;
        EXPECT_EQ(f.GetValue(0.5, 1), 2.0) << type;
        EXPECT_EQ(f.GetType(), 1u);
    }
}

TEST(ElementFunction, TypeNineReadsItsExponentsFromTheExtraList)
{
    struct Case
    {
        std::vector<int32_t> extra;
        double a, b;
    };
    // Four entries form two fractions: 3/2 gives A = 1.5 and 0/5 gives B = 0. With fewer than four
    // entries, or with zero denominators, the defaults A = 0 and B = 1 apply; the three-entry list
    // does not keep its valid 3/2.
    const Case cases[] = {{{3, 2, 0, 5}, 1.5, 0.0}, {{3, 2, 0}, 0.0, 1.0}, {{1, 0, 1, 0}, 0.0, 1.0}, {{}, 0.0, 1.0}};
    for (const Case& c : cases)
    {
        CSpec1dElementFunction f = Build(9, {1.0, 2.0}, {0.0, 1.0}, c.extra);
        const auto& e = dynamic_cast<const CSpec1dRealPolynomElemXDerivExt&>(f.Element());
        EXPECT_EQ(e.A(), c.a) << c.extra.size();
        EXPECT_EQ(e.B(), c.b) << c.extra.size();
    }
}

TEST(ElementFunction, XValuesAreTheElementsOwnOrTheTwoEndPoints)
{
    const std::vector<double> x{0.0, 1.0, 3.0};
    struct Case
    {
        uint32_t type;
        std::vector<double> y;
        std::vector<double> expected;
    };
    // Types 4, 5, 6 and 11 store their nodes and return them all. Types 7 and 10 return only the
    // first and last x. Types 6 and 11 need two values per node, hence the three zeros at the end.
    const Case cases[] = {
        {4, {1, 2, 3}, x},
        {5, {1, 2, 3}, x},
        {6, {1, 2, 3, 0, 0, 0}, x},
        {11, {1, 2, 3, 0, 0, 0}, x},
        {7, {1, 2}, {0.0, 3.0}},
        {10, {1, 2}, {0.0, 3.0}},
    };
    for (const Case& c : cases)
    {
        CSpec1dElementFunction f = Build(c.type, x, c.y);
        std::vector<double> out;
        f.GetXValues(out);
        EXPECT_EQ(out, c.expected) << c.type;
    }
}

TEST(KnotElements, EndsDerivativesAndTheCachedIntervalOfTheLinearElement)
{
    const std::vector<double> x{0.0, 1.0, 3.0};
    const std::vector<double> y{1.0, 3.0, 2.0};
    CSpec1dLinearElem line(0, x, y);
    CSpec1dConstElem step(0, x, y);
    // Passed only because the element methods take an owner; it is never initialised, so the
    // elements must get by with their own data.
    CSpec1dElementFunction owner(4);
    EXPECT_EQ(line.GetValue(owner, 0.0, 1), 1.0);
    EXPECT_EQ(step.GetValue(owner, 0.0, 1), 1.0);
    EXPECT_EQ(line.GetValue(owner, 3.0, 1), 2.0);
    EXPECT_EQ(step.GetValue(owner, 3.0, 1), 2.0);
    EXPECT_EQ(line.GetValue(owner, 5.0, 1), 2.0);
    EXPECT_EQ(line.GetDerivative(owner, 3.0, 1), 0.0);
    // The constant element holds the value of the left node across an interval, so x = 2.0 between
    // 1 and 3 gives 3.0. At the last x it switches to the last value, 2.0.
    EXPECT_EQ(step.GetValue(owner, 2.0, 1), 3.0);

    // At the first x: the first slope from interval 0, but 0 once the cached
    // interval has moved on (the scan meets the left end from the last one).
    CSpec1dLinearElem fresh(0, x, y);
    // The first slope is (3 - 1) / (1 - 0) = 2.
    EXPECT_EQ(fresh.GetDerivative(owner, 0.0, 1), 2.0);
    // Evaluating at 2.0 moves the cached interval to index 1, the one from 1 to 3. The next
    // derivative at the same x as before therefore gives a different result.
    fresh.GetValue(owner, 2.0, 1);
    ASSERT_EQ(fresh.CachedInterval(), 1u);
    EXPECT_EQ(fresh.GetDerivative(owner, 0.0, 1), 0.0);
    EXPECT_DOUBLE_EQ(fresh.GetValue(owner, 0.5, 1), 2.0); // wraps once to the first interval

    // The gradient holds the weights of the interval's two node values. At 2.0, halfway between 1
    // and 3, both are 0.5. Outside the nodes the linear element gives zeros, while the constant
    // element still gives 1 beyond its end.
    EXPECT_EQ(line.GetParameterGradient(owner, 2.0, 1), (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(line.GetParameterGradient(owner, 4.0, 1), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(line.GetParameterGradient(owner, -1.0, 1), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(step.GetParameterGradient(owner, 99.0, 1), (std::vector<double>{1.0}));
}

TEST(KnotElements, ListsInAnyOrderAndNaNGiveWhatSingleCallsGive)
{
    const std::vector<double> x{0.0, 1.0, 3.0, 4.0};
    const std::vector<double> y{1.0, 3.0, 2.0, 6.0};
    // Unsorted on purpose, with points beyond both ends, on a node, and a NaN in between. The
    // interval search must recover after each of them, also for the 2.5 that follows the NaN.
    const std::vector<double> points{5.0, 3.5, 2.0, 1.0, 0.2, -1.0, kNaN, 2.5};
    CSpec1dElementFunction owner(4);
    for (bool linear : {true, false})
    {
        // Two instances are needed because an element remembers its last interval: sharing one
        // would let the list call influence the single calls it is compared with.
        std::unique_ptr<CFuncBaseElem> listed;
        std::unique_ptr<CFuncBaseElem> single;
        if (linear)
        {
            listed = std::make_unique<CSpec1dLinearElem>(0, x, y);
            single = std::make_unique<CSpec1dLinearElem>(0, x, y);
        }
        else
        {
            listed = std::make_unique<CSpec1dConstElem>(0, x, y);
            single = std::make_unique<CSpec1dConstElem>(0, x, y);
        }
        std::vector<double> out;
        listed->GetValues(owner, points, out, 1);
        ASSERT_EQ(out.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_EQ(out[i], single->GetValue(owner, points[i], 1)) << linear << " " << points[i];
        }
        // NaN gives the ordinary number 0.0. This also makes the comparison in the loop possible,
        // since a NaN result would never compare equal.
        EXPECT_EQ(single->GetValue(owner, kNaN, 1), 0.0);
        EXPECT_EQ(single->GetDerivative(owner, kNaN, 1), 0.0);
    }
    CSpec1dLinearElem line(0, x, y);
    EXPECT_EQ(line.GetParameterGradient(owner, kNaN, 1), (std::vector<double>{0.0, 0.0}));
}

// A copy constructor starts over at interval 0, but assignment from the same type carries the
// cached interval along with the nodes and the element index.
TEST(KnotElements, CopiesStartAtTheFirstIntervalAndAssignmentFollowsTheType)
{
    CSpec1dElementFunction owner(4);
    CSpec1dLinearElem source(3, {0.0, 1.0, 2.0}, {0.0, 1.0, 4.0});
    source.GetValue(owner, 1.5, 1);
    ASSERT_EQ(source.CachedInterval(), 1u);
    const CSpec1dLinearElem copy(source);
    EXPECT_EQ(copy.CachedInterval(), 0u);

    CSpec1dLinearElem target(0, {5.0, 6.0}, {1.0, 1.0});
    target = source;
    EXPECT_EQ(target.CachedInterval(), 1u);
    EXPECT_EQ(target.GetElemIndex(), 3u);
    // Between the nodes at 1 and 2 the values run from 1 to 4, so x = 1.5 gives 1 + 0.5 * 3 = 2.5.
    EXPECT_DOUBLE_EQ(target.GetValue(owner, 1.5, 1), 2.5);

    // From another type only the base part changes.
    CSpec1dConstElem other(7, {0.0, 1.0}, {9.0, 9.0});
    target = other;
    EXPECT_EQ(target.GetElemIndex(), 7u);
    // Still 2.5 and not 9.0: the element index came from the other element, but the nodes and
    // values of the target stayed.
    EXPECT_DOUBLE_EQ(target.GetValue(owner, 1.5, 1), 2.5);
    // The base reference sends the self-assignment through the assignment from a base element, the
    // same path as for another type.
    CFuncBaseElem& alias = target;
    target = alias;
    EXPECT_EQ(target.GetElemIndex(), 7u);
}

TEST(KnotElements, TooFewValuesAreRefusedAtConstruction)
{
    for (uint32_t type : {4u, 5u})
    {
        CSpec1dElementFunction f(type);
        EXPECT_THROW(f.Init({0.0, 1.0, 2.0}, {1.0, 2.0}, nullptr), EXCEPTION::CBaseException) << type;
        // The exception leaves no half-built element behind, so the function counts as not
        // initialised.
        EXPECT_EQ(f.ElementCount(), 0u);
    }
}

TEST(CubicSplineElement, ValueListOfTwiceTheKnotsSplitsIntoValuesAndSecondDerivatives)
{
    const std::vector<double> x{0.0, 1.0, 2.0};
    // Three knots need exactly six values. One too many is refused just like one too few, unlike
    // the Akima elements, where an extra value is the floor.
    for (size_t size : {5u, 7u})
    {
        try
        {
            CSpec1dCubicSplineElem e(0, x, std::vector<double>(size, 0.0));
            ADD_FAILURE() << size;
        }
        catch (const EXCEPTION::CBaseException& ex)
        {
            EXPECT_EQ(ex.GetText(), "not initialized correctly, 2*xValues.size() != yValues.size()");
            // The line reported by the exception is part of the expected result, so it has to stay
            // 119.
            EXPECT_EQ(ex.GetLine(), 119u);
        }
    }
    // The first three entries are the knot values and the last three the second derivatives, in
    // knot order.
    const CSpec1dCubicSplineElem e(0, x, {0.0, 1.0, 0.0, 0.0, -3.0, 0.0});
    EXPECT_EQ(e.SecondDerivatives(), (std::vector<double>{0.0, -3.0, 0.0}));

    // Through the handle's kind 3, with second derivatives from the numerics.
    RegisterFunctionObjects();
    const std::vector<double> knots{0.0, 0.5, 1.5, 2.0, 3.5};
    const std::vector<double> values{1.0, -0.5, 2.0, 2.5, 0.0};
    std::vector<double> y2;
    ASSERT_EQ(SplineSecondDerivatives(knots, values, 1e30, 1e30, y2), 1u);
    // Five knots give ten entries: the values first, then the second derivatives computed from
    // them.
    std::vector<double> y = values;
    y.insert(y.end(), y2.begin(), y2.end());
    uint32_t status = 0;
    const CFunction f(3, knots, y, &status);
    ASSERT_EQ(status, 1u);
    const std::vector<double> points{-1.0, 0.0, 0.7, 1.5, 2.9, 4.0};
    std::vector<double> listed;
    f.GetValues(points, listed);
    for (size_t i = 0; i < points.size(); ++i)
    {
        double expected = 0.0;
        // The numerics routine is the reference, and the element must match it bit for bit, even
        // at -1.0 and 4.0 outside the knots. Changing the order of the arithmetic in only one of
        // the two can break this.
        SplineInterpolate(knots, values, y2, points[i], expected);
        EXPECT_EQ(f.GetValue(points[i], 1), expected) << points[i];
        EXPECT_EQ(listed[i], expected) << points[i];
    }
    EXPECT_EQ(f.GetValue(1.5, 1), 2.0);
}

// With zero second derivatives the spline becomes straight lines with slopes 2 and 0.5. Beyond the
// ends it continues them: -1.0 gives -2.0, and 5.0 gives 3 + 2 * 0.5 = 4. The linear element would
// hold its end values there.
TEST(CubicSplineElement, ZeroSecondDerivativesInterpolateAndExtrapolateLinearly)
{
    CSpec1dElementFunction f = Build(6, {0.0, 1.0, 3.0}, {0.0, 2.0, 3.0, 0.0, 0.0, 0.0});
    EXPECT_DOUBLE_EQ(f.GetValue(0.5, 1), 1.0);
    EXPECT_DOUBLE_EQ(f.GetValue(2.0, 1), 2.5);
    EXPECT_DOUBLE_EQ(f.GetValue(-1.0, 1), -2.0);
    EXPECT_DOUBLE_EQ(f.GetValue(5.0, 1), 4.0);
    EXPECT_NEAR(f.GetDerivative(2.0, 1), 0.5, 1e-9);
    CSpec1dCubicSplineElem e(0, {0.0, 1.0}, {0.0, 1.0, 0.0, 0.0});
    EXPECT_EQ(e.GetParameterGradient(f, 0.3, 1), (std::vector<double>(4, 0.0)));

    // No knots: 0.0.
    CSpec1dCubicSplineElem none(0, {}, {});
    EXPECT_EQ(none.GetValue(f, 1.0, 1), 0.0);
    std::vector<double> out;
    // The list must still get one entry per point, so two points give two zeros and not an empty
    // vector.
    none.GetValues(f, {1.0, 2.0}, out, 1);
    EXPECT_EQ(out, (std::vector<double>{0.0, 0.0}));
}
