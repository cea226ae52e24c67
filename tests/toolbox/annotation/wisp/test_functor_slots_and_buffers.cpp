// The forwarding slots of the parameter functor implementations (the fit
// view falls back on the whole parameter vector) and the copy of the dense
// arrays that the fits keep their elements in.
#include "toolbox/functions/ParameterFunctor.h"
#include "toolbox/functions/PatternFunctors.h"
#include "toolbox/functions/TestParameterFunctor.h"
#include "toolbox/numerics/DenseMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

using namespace KORU::QOR;

TEST(ParameterFunctorSlots, TestModelsExchangeTheirWholeVectorThroughTheFitSlots)
{
    struct Case
    {
        uint32_t kind;
        std::vector<double> values;
        uint32_t taken;
    };
    const Case cases[] = {{1, {0.5}, 1}, {2, {2.0, -1.0, 0.5}, 3}, {2, {1.0}, 0}, {1, {}, 0}};
    for (const Case& c : cases)
    {
        CTestParameterFunctorImp direct(c.kind);
        CTestParameterFunctorImp viaFit(c.kind);
        // Reached through the base, as the front reaches them.
        CParameterFunctorImp& base = viaFit;
        EXPECT_EQ(base.SetFreeParameters(c.values), direct.SetParameters(c.values)) << c.kind;
        EXPECT_EQ(base.SetFreeParameters(c.values), c.taken);
        std::vector<double> a = {9.0};
        std::vector<double> b = {9.0};
        base.GetFreeParameters(a);
        direct.GetParameters(b);
        EXPECT_EQ(a, b);
        // Both hold the same model afterwards.
        EXPECT_EQ(viaFit.Value(1.5), direct.Value(1.5));
    }
}

TEST(ParameterFunctorSlots, FrontReachesTheFitSlotsOfItsImplementation)
{
    CParameterFunctor front(CParameterFunctor::kTestModels, 2, 0);
    EXPECT_EQ(front.SetFreeParameters({2.0, 1.0, 0.0}), 3u);
    std::vector<double> held;
    front.GetParameters(held);
    EXPECT_EQ(held, (std::vector<double>{2.0, 1.0, 0.0}));
    std::vector<double> free;
    EXPECT_EQ(front.GetFreeParameters(free), 3u);
    EXPECT_EQ(free, held);
}

TEST(ParameterFunctorSlots, PatternSetKeepsItsOwnFitSlots)
{
    // Mode 2 frees only the offsets: the fit view is shorter than the
    // parameter vector, so the base forms are not the ones that run.
    CGaussPatternFunctor a({5.0}, 0.2, {1.0});
    CGaussPatternFunctor b({14.0}, 0.3, {1.0});
    CParameterFunctor f(CParameterFunctor::kPatternSet, std::vector<CPatternFunctor*>{&a, &b}, 2);
    ASSERT_EQ(f.SetParameters({5.0, 1.0, 14.0, 2.0}), 4u);
    std::vector<double> free;
    EXPECT_EQ(f.GetFreeParameters(free), 2u);
    std::vector<double> all;
    f.GetParameters(all);
    EXPECT_EQ(all.size(), 4u);
}

TEST(DenseArrayCopy, EmptyCopyHoldsNoStorage)
{
    const DenseVector emptyVector;
    const DenseVector vectorCopy(emptyVector);
    EXPECT_EQ(vectorCopy.Count(), 0u);
    EXPECT_EQ(vectorCopy.Data(), nullptr);
    const DenseMatrix emptyMatrix(0, 5);
    const DenseMatrix matrixCopy(emptyMatrix);
    EXPECT_EQ(matrixCopy.Count(), 0u);
    EXPECT_EQ(matrixCopy.Data(), nullptr);
    EXPECT_EQ(matrixCopy.Columns(), 5u);
}

TEST(DenseArrayCopy, CopiesAreIndependentOfTheirSource)
{
    auto source = std::make_unique<DenseMatrix>(2, 3);
    for (uint64_t j = 0; j < 3; ++j)
    {
        for (uint64_t i = 0; i < 2; ++i)
        {
            (*source)(i, j) = static_cast<double>(10 * i + j);
        }
    }
    DenseMatrix copy(*source);
    ASSERT_NE(copy.Data(), source->Data());
    copy(1, 2) = -1.0;
    EXPECT_EQ((*source)(1, 2), 12.0);
    source.reset();
    for (uint64_t j = 0; j < 3; ++j)
    {
        for (uint64_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(copy(i, j), i == 1 && j == 2 ? -1.0 : static_cast<double>(10 * i + j));
        }
    }

    DenseVector v(4);
    v[0] = 1.0;
    v[3] = 4.0;
    DenseVector w(v);
    w[0] = 7.0;
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(w[3], 4.0);
    EXPECT_NE(w.Data(), v.Data());
}

TEST(DenseArrayCopy, OversizedArraysRaiseBadAlloc)
{
    // A byte size beyond 64 bits is refused before anything is allocated.
    EXPECT_THROW(DenseVector(uint64_t{1} << 61), std::bad_alloc);
    EXPECT_THROW(DenseMatrix(std::numeric_limits<uint64_t>::max(), 2), std::bad_alloc);
}

TEST(ParameterFunctorFit, ConvergesOrSaysItCannotFit)
{
    CParameterFunctor parabola(CParameterFunctor::kTestModels, 1, 0);
    ASSERT_EQ(parabola.SetParameters({1.0}), 1u);
    std::vector<double> x;
    std::vector<double> y;
    for (int i = 1; i <= 10; ++i)
    {
        x.push_back(0.1 * i);
        y.push_back(4.0 * x.back() * x.back());
    }
    EXPECT_EQ(parabola.Fit(x, y, -1), 1u);
    std::vector<double> a;
    parabola.GetParameters(a);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NEAR(std::fabs(a[0]), 2.0, 1e-8);
    // No points: nothing to fit.
    EXPECT_EQ(parabola.Fit({}, {}, -1), 2u);
    EXPECT_EQ(parabola.Fit(x, {1.0}, -1), 2u);
}
