#include "toolbox/core/BaseException.h"
#include "toolbox/core/Function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace KORU::QOR;

namespace
{

// P(x) = 0.5 + 1.001 x on [100, 200], fading out with width factor w.
CFunction MakeHPC(double w)
{
    uint32_t status = 0;
    CFunction f(9, {100.0, 200.0, w}, {0.5, 1.001}, &status);
    EXPECT_EQ(status, 1u);
    return f;
}

} // namespace

TEST(FunctionHPCPolynomial, InsideIsThePolynomialWithTolerance)
{
    const CFunction f = MakeHPC(1.0);
    EXPECT_DOUBLE_EQ(f.GetValue(150.0, 1), 0.5 + 1.001 * 150.0);
    EXPECT_DOUBLE_EQ(f.GetDerivative(150.0, 1), 1.001);
    // Within 1e-10 of a bound still counts as inside.
    EXPECT_DOUBLE_EQ(f.GetValue(200.0 + 0.5e-10, 1), 0.5 + 1.001 * (200.0 + 0.5e-10));
}

TEST(FunctionHPCPolynomial, OutsideTheOffsetFadesAsAGaussian)
{
    const CFunction f = MakeHPC(1.0);
    const double offsetHigh = (0.5 + 1.001 * 200.0) - 200.0;
    EXPECT_NEAR(f.GetValue(201.0, 1), 201.0 + offsetHigh * std::exp(-1.0), 1e-12);
    const double offsetLow = (0.5 + 1.001 * 100.0) - 100.0;
    EXPECT_NEAR(f.GetValue(98.0, 1), 98.0 + offsetLow * std::exp(-4.0), 1e-12);
    EXPECT_NEAR(f.GetValue(300.0, 1), 300.0, 1e-12);
    EXPECT_NEAR(f.GetDerivative(201.0, 1), 1.0 - offsetHigh * 2.0 * std::exp(-1.0), 1e-12);
}

TEST(FunctionHPCPolynomial, FewBoundsMeanUnboundedAndEmptyCoefficientsZero)
{
    uint32_t status = 0;
    CFunction unbounded(9, {}, {1.0, 2.0}, &status);
    EXPECT_DOUBLE_EQ(unbounded.GetValue(1e6, 1), 1.0 + 2e6);
    CFunction zero(9, {0.0, 1.0}, {}, &status);
    EXPECT_DOUBLE_EQ(zero.GetValue(0.5, 1), 0.0);
}

TEST(FunctionHPCPolynomial, InverseFindsTheMassInsideTheBracket)
{
    const CFunction f = MakeHPC(1.0);
    const double target = f.GetValue(150.0, 1);
    uint32_t status = 7;
    double residual = 1.0;
    const double x = f.GetInverseValue(target, target, target - 1.0, target + 1.0, &status, &residual);
    EXPECT_EQ(status, 1u);
    EXPECT_NEAR(x, 150.0, 1e-9);
    EXPECT_LE(std::fabs(residual), 1e-10);
}

TEST(FunctionHPCPolynomial, InverseWithoutSignChangeReturnsTheStart)
{
    const CFunction f = MakeHPC(1.0);
    uint32_t status = 7;
    double residual = 0.0;
    const double x = f.GetInverseValue(1000.0, 120.0, 110.0, 130.0, &status, &residual);
    EXPECT_EQ(status, 0u);
    EXPECT_DOUBLE_EQ(x, 120.0);
    EXPECT_DOUBLE_EQ(residual, f.GetValue(120.0, 1) - 1000.0);
}

TEST(FunctionHandle, CopyEvaluatesLikeItsSourceAndOwnsItsImplementation)
{
    CFunction copy;
    {
        const CFunction f = MakeHPC(2.0);
        copy = f;
        EXPECT_EQ(copy.GetKind(), 9u);
        EXPECT_EQ(copy.GetStatus(), 1u);
    }
    EXPECT_NEAR(copy.GetValue(201.0, 1), 201.0 + 0.7 * std::exp(-2.0), 1e-12);
}

TEST(FunctionHandle, EmptyHandleGivesZeros)
{
    const CFunction f;
    EXPECT_EQ(f.GetStatus(), 1u);
    EXPECT_FALSE(f.HasImplementation());
    EXPECT_EQ(f.GetValue(3.0, 1), 0.0);
    uint32_t status = 5;
    double residual = 5.0;
    EXPECT_EQ(f.GetInverseValue(1.0, 0.0, -1.0, 1.0, &status, &residual), 0.0);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(residual, 0.0);
}

TEST(FunctionHandle, UnavailableKindSetsStatus2101AndRaises)
{
    // Nothing in this program registers function elements: only kind 9 is
    // built in.
    struct Case
    {
        uint32_t kind;
        const char* element;
    };
    const Case cases[] = {{1234, "element type 4"}, {3, "element type 6"}, {7, "fixed-element type 3"}};
    for (const Case& c : cases)
    {
        CFunction f = MakeHPC(1.0);
        uint32_t status = 0;
        try
        {
            f.Init(c.kind, {}, {}, &status);
            ADD_FAILURE() << c.kind;
        }
        catch (const EXCEPTION::CBaseException& e)
        {
            EXPECT_NE(e.GetText().find("kind " + std::to_string(c.kind)), std::string::npos) << e.GetText();
            EXPECT_NE(e.GetText().find(c.element), std::string::npos) << e.GetText();
        }
        EXPECT_EQ(status, 2101u);
        EXPECT_EQ(f.GetStatus(), 2101u);
        EXPECT_FALSE(f.HasImplementation());
        EXPECT_EQ(f.GetValue(150.0, 1), 0.0);
    }
}
