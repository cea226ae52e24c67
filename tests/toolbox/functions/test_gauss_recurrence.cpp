// The Gaussian recurrence against the bell 0.5^((x - x0)^2 / w^2) evaluated
// point by point: walks by its ratios, the grid fill across the centre, the
// bell of no width and the peak-shape table built on it.
#include "toolbox/functions/PeakShapeOptions.h"
#include "toolbox/functions/PeakShapeTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace KORU::QOR;

namespace
{

double Bell(double x, double centre, double w)
{
    const double d = (x - centre) / w;
    return std::pow(0.5, d * d);
}

// Products of up to 50 ratios, each ratio itself a product of up to 50
// factors q: the relative error grows with the square of the steps, about
// 50^2 / 2 rounding errors, far below this bound.
constexpr double kRelativeBound = 1e-11;

void ExpectBell(double value, double x, double centre, double w)
{
    const double reference = Bell(x, centre, w);
    EXPECT_NEAR(value, reference, kRelativeBound * reference + 1e-300) << "x " << x << " centre " << centre
                                                                       << " w " << w;
}

struct SBell
{
    double centre;
    double w;
};

const SBell kBells[] = {{0.0, 1.0}, {400.0, 10.0}, {12.3, 2.5}, {-7.5, 0.7}, {1e4 + 0.25, 40.0}};

} // namespace

TEST(GaussRecurrence, FiftyStepWalksEachWayFollowTheBell)
{
    for (const SBell& b : kBells)
    {
        GaussRecurrence g;
        g.SetHalfWidth(b.w);
        g.SetCentre(b.centre);
        const double start = std::floor(b.centre);
        g.SetPosition(start);
        ExpectBell(g.Value(), start, b.centre, b.w);

        // Up: the value by the up ratio, then the up ratio by q and the down
        // ratio by 1/q.
        double value = g.Value();
        double up = g.ForwardRatio();
        double down = g.BackwardRatio();
        for (int k = 1; k <= 50; ++k)
        {
            value *= up;
            up *= g.Q();
            down *= g.InverseQ();
            ExpectBell(value, start + k, b.centre, b.w);
        }
        // The down ratio followed the walk: one step back gives the value
        // before the last step.
        ExpectBell(value * down, start + 49, b.centre, b.w);
        // Down from the same start: the value by the down ratio, then the
        // down ratio by q.
        value = g.Value();
        down = g.BackwardRatio();
        for (int k = 1; k <= 50; ++k)
        {
            value *= down;
            down *= g.Q();
            ExpectBell(value, start - k, b.centre, b.w);
        }
    }
}

TEST(GaussRecurrence, GridFillCrossesTheCentreFromFarBelowIt)
{
    // 40 half widths below centre 400 the bell underflows to 0: a walk that
    // started there would stay 0 through the centre.
    GaussRecurrence g;
    g.SetHalfWidth(10.0);
    g.SetCentre(400.0);
    g.SetPosition(0.0);
    ASSERT_EQ(g.Value(), 0.0);

    std::vector<double> grid(801, -1.0);
    g.FillGrid(0, static_cast<int32_t>(grid.size()), grid.data());
    for (size_t i = 0; i < grid.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(grid[i])) << i;
        ExpectBell(grid[i], static_cast<double>(i), 400.0, 10.0);
    }
    EXPECT_EQ(grid[400], 1.0);

    // A range that does not hold the centre starts at its end nearest it.
    for (const SBell& b : kBells)
    {
        for (int32_t first : {-300, -40, 0, 390, 20000})
        {
            GaussRecurrence r;
            r.SetHalfWidth(b.w);
            r.SetCentre(b.centre);
            std::vector<double> values(120);
            r.FillGrid(first, 120, values.data());
            for (int32_t k = 0; k < 120; ++k)
            {
                ASSERT_TRUE(std::isfinite(values[static_cast<size_t>(k)]));
                ExpectBell(values[static_cast<size_t>(k)], first + k, b.centre, b.w);
            }
        }
    }
}

TEST(GaussRecurrence, RatiosAtTheCentreAreTheHalfPowerOfOneOverWSquared)
{
    for (const SBell& b : kBells)
    {
        GaussRecurrence g;
        g.SetHalfWidth(b.w);
        g.SetCentre(b.centre);
        EXPECT_EQ(g.MoveTo(b.centre), b.centre);
        const double expected = std::pow(0.5, 1.0 / (b.w * b.w));
        EXPECT_NEAR(g.ForwardRatio(), expected, 1e-14);
        EXPECT_NEAR(g.BackwardRatio(), expected, 1e-14);
        EXPECT_DOUBLE_EQ(g.Value(), 1.0);
        EXPECT_NEAR(g.Q() * g.InverseQ(), 1.0, 1e-15);
    }
}

TEST(GaussRecurrence, NegativeHalfWidthIsStoredAsItsSize)
{
    GaussRecurrence negative;
    GaussRecurrence positive;
    EXPECT_EQ(negative.SetHalfWidth(-2.5), 2.5);
    positive.SetHalfWidth(2.5);
    EXPECT_EQ(negative.GetHalfWidth(), 2.5);
    for (double x : {-3.0, 0.0, 1.5, 7.0})
    {
        negative.SetPosition(x);
        positive.SetPosition(x);
        EXPECT_EQ(negative.Value(), positive.Value());
        EXPECT_EQ(negative.ForwardRatio(), positive.ForwardRatio());
    }
}

TEST(GaussRecurrence, NewObjectIsTheUnitBellAtZero)
{
    const GaussRecurrence g;
    EXPECT_EQ(g.GetHalfWidth(), 1.0);
    EXPECT_EQ(g.GetCentre(), 0.0);
    EXPECT_EQ(g.GetPosition(), 0.0);
    EXPECT_EQ(g.Value(), 1.0);
    EXPECT_DOUBLE_EQ(g.ForwardRatio(), 0.5);
    EXPECT_DOUBLE_EQ(g.Q(), 0.25);
}

TEST(GaussRecurrence, BellOfNoWidthIsOneAtTheCentreAndZeroElsewhere)
{
    struct SCase
    {
        double width;
        double centre;
    };
    for (const SCase& c : {SCase{0.0, 5.0}, SCase{-0.0, 5.0}, SCase{1e-170, 5.0}, SCase{0.0, 5.5}})
    {
        GaussRecurrence g;
        g.SetHalfWidth(c.width);
        g.SetCentre(c.centre);
        for (double x : {4.0, 5.0, 5.5, 6.0})
        {
            g.SetPosition(x);
            EXPECT_EQ(g.Value(), x == c.centre ? 1.0 : 0.0) << x;
            EXPECT_FALSE(std::isnan(g.ForwardRatio()));
            EXPECT_FALSE(std::isnan(g.BackwardRatio()));
        }
        std::vector<double> grid(11, -1.0);
        g.FillGrid(0, 11, grid.data());
        for (size_t i = 0; i < grid.size(); ++i)
        {
            EXPECT_EQ(grid[i], static_cast<double>(i) == c.centre ? 1.0 : 0.0) << c.width << " " << i;
        }
    }
}

TEST(GaussRecurrence, PeakShapeTableOfNoWidthHasNoUndefinedSamples)
{
    tagPeakShapeOptions options;
    options.width = 0.0;
    options.points = 3;
    PeakShapeTable table(options);
    const int32_t n = table.GetSampleCount();
    const int32_t centre = table.GetCentreIndex();
    const double* a = table.GetSamples();
    const double* b = table.GetShiftedSamples();
    ASSERT_TRUE(a && b);
    for (int32_t i = 0; i < n; ++i)
    {
        EXPECT_EQ(a[i], i == centre ? 1.0 : 0.0) << i;
        EXPECT_EQ(b[i], 0.0) << i;
    }
}
