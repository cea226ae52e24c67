// The area calculator: its four versions, baseline modes and refusals.

#include "toolbox/peaks/finders/area/Area.h"
#include "toolbox/peaks/finders/area/AreaCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;
using namespace KORU::QOR::AREA_CODES;

// One integral with a known exact value, taken from index start to index end. Declared ahead of
// the fixtures include, which needs the type.
struct PolynomialCase
{
    std::vector<double> x;
    std::vector<double> y;
    uint32_t start;
    uint32_t end;
    double integral;
};

// A curve with the sum expected from version 3. It carries no borders because that version takes
// the whole curve.
struct SplineCase
{
    std::vector<double> x;
    std::vector<double> y;
    double area;
};

#include "tests/toolbox/peaks/finders/fixtures/area_fixtures.inc"

// The area sentinel: an area the calculator must not touch.
constexpr double kUntouched = -12345.0;

// One row of the table test. The number given to the constructor is not always the one in the
// text: the rows called version 1 pass 0 and those called version 2 pass 1, while versions 3 and 4
// pass 3 and 4.
struct AreaCase
{
    const char* what;
    uint32_t version;
    // Makes the one call under test, writing to the area and status that the loop supplies.
    std::function<void(CArea&, double*, uint32_t*)> call;
    // The expected area, or kUntouched where a refused call must leave the caller's value alone.
    double area;
    uint32_t status;
};

// Positions equal to the indices, so position and index calls on kTent describe the same curve.
const std::vector<double> kLine{0.0, 1.0, 2.0, 3.0, 4.0};
const std::vector<double> kTent{1.0, 2.0, 3.0, 2.0, 1.0};

// Mode 0 integrates down to zero and mode 1 subtracts the line through the border points. For
// kTent the trapezoids 1.5 + 2.5 + 2.5 + 1.5 give 8, and the baseline of 1 over width 4 leaves 4.
// The explicit baseline row takes Simpson's 16 / 3 over indices 1 to 3 and subtracts a line from 1
// at 0.6 to 2 at 3.4; its mean level between the borders is 1.5, over a width of 2.
TEST(AreaCalculator, TheCasesOfEveryVersion)
{
    // Outlives the table below, whose lambda holds it by reference.
    const std::vector<double> repeated{0.0, 1.0, 1.0, 2.0, 3.0};
    const AreaCase cases[] = {
        {"version 1, start = end", 0,
         [](CArea& c, double* a, uint32_t* s) { c.Area(a, kLine, kTent, 2, 2, 1, s); }, 0.0, kSuccess},
        {"version 1, three points with x[0] = x[1]", 0,
         [](CArea& c, double* a, uint32_t* s) {
             // With three points a repeated position gives area 0 and success, whereas the longer
             // range in the next row is refused with kNotMonotone.
             c.Area(a, {5.0, 5.0, 6.0}, {1.0, 2.0, 3.0}, 0, 2, 0, s);
         },
         0.0, kSuccess},
        {"version 1, a repeated x in four points", 0,
         [&](CArea& c, double* a, uint32_t* s) { c.Area(a, repeated, kTent, 0, 4, 0, s); }, 0.0,
         kNotMonotone},
        {"version 1, two equal x in mode 0", 0,
         [](CArea& c, double* a, uint32_t* s) {
             // Two points at the same position enclose no width, so the area is 0 whatever their
             // heights; the next row shows the same with a baseline.
             c.Area(a, {5.0, 5.0}, {1.0, 3.0}, 0, 1, 0, s);
         },
         0.0, kSuccess},
        {"version 1, two equal x in mode 1", 0,
         [](CArea& c, double* a, uint32_t* s) {
             c.Area(a, {5.0, 5.0}, {1.0, 3.0}, 0, 1, 1, s);
         },
         0.0, kSuccess},
        {"version 1, x and y of different lengths", 0,
         [](CArea& c, double* a, uint32_t* s) {
             // Refused although indices 0 and 1 exist in both vectors: the lengths must agree as a
             // whole, not just over the range.
             c.Area(a, {0.0, 1.0}, kTent, 0, 1, 0, s);
         },
         kUntouched, kBadData},
        {"version 1, end outside", 0,
         [](CArea& c, double* a, uint32_t* s) { c.Area(a, kLine, kTent, 0, 5, 0, s); }, kUntouched,
         kIndexOutside},
        {"version 1, start beyond the signed range", 0,
         [](CArea& c, double* a, uint32_t* s) { c.Area(a, kLine, kTent, 0x80000000u, 1, 0, s); }, kUntouched,
         kIndexOutside},
        {"version 1, a baseline index outside", 0,
         [](CArea& c, double* a, uint32_t* s)
         { c.AreaWithBaseline(a, kLine, kTent, 0, 4, 0.0, 4.6, 1.0, 1.0, s); },
         kUntouched, kIndexOutside},
        {"version 1, explicit baseline", 0,
         [](CArea& c, double* a, uint32_t* s)
         { c.IndexAreaWithBaseline(a, kTent, 1, 3, 0.6, 3.4, 1.0, 2.0, s); },
         16.0 / 3.0 - 2.0 * 1.5, kSuccess},
        {"version 2, mode 0", 1, [](CArea& c, double* a, uint32_t* s) { c.IndexArea(a, kTent, 0, 4, 0, s); },
         8.0, kSuccess},
        {"version 2, mode 1", 1, [](CArea& c, double* a, uint32_t* s) { c.IndexArea(a, kTent, 0, 4, 1, s); },
         4.0, kSuccess},
        {"version 2, an unknown mode counts as 0", 1,
         [](CArea& c, double* a, uint32_t* s) { c.IndexArea(a, kTent, 0, 4, 9, s); }, 8.0, kSuccess},
        {"version 2, start > end negates", 1,
         [](CArea& c, double* a, uint32_t* s) { c.IndexArea(a, kTent, 4, 0, 1, s); }, -4.0, kSuccess},
        {"version 2, start = end", 1,
         [](CArea& c, double* a, uint32_t* s) { c.IndexArea(a, kTent, 2, 2, 1, s); }, 0.0, kSuccess},
        {"version 2, end outside", 1,
         [](CArea& c, double* a, uint32_t* s) { c.IndexArea(a, kTent, 0, 5, 0, s); }, kUntouched, kBadData},
        {"version 2, the position axis", 1,
         [](CArea& c, double* a, uint32_t* s) { c.Area(a, kLine, kTent, 0, 4, 0, s); }, kUntouched,
         kNotSupported},
        {"version 3, a constant negative curve", 3,
         [](CArea& c, double* a, uint32_t* s) {
             // Version 3 adds positive samples only, so a curve below zero gives 0 rather than a
             // negative area.
             c.Area(a, kLine, {-2.0, -2.0, -2.0, -2.0, -2.0}, 0, 0, 0, s);
         },
         0.0, kSuccess},
        {"version 3, the unit square", 3,
         [](CArea& c, double* a, uint32_t* s) {
             // The result is a sum of samples, not an exact integral, so a unit square yields 1.1
             // instead of 1. Areas of version 3 should not be compared with those of the
             // integrating versions.
             c.Area(a, {0.0, 1.0}, {1.0, 1.0}, 0, 0, 0, s);
         },
         1.1, kSuccess},
        {"version 3, one point", 3,
         [](CArea& c, double* a, uint32_t* s) { c.Area(a, {2.0}, {7.5}, 0, 0, 0, s); }, 7.5, kSuccess},
        {"version 3, no points", 3, [](CArea& c, double* a, uint32_t* s) { c.Area(a, {}, {}, 0, 0, 0, s); },
         0.0, kSuccess},
        {"version 3, x and y of different lengths", 3,
         [](CArea& c, double* a, uint32_t* s) {
             // The length check comes into play even though version 3 makes no use of the borders.
             c.Area(a, kLine, {1.0, 1.0}, 0, 0, 0, s);
         },
         kUntouched, kBadData},
        {"version 3 through IndexArea", 3,
         [](CArea& c, double* a, uint32_t* s) { c.IndexArea(a, kTent, 0, 4, 0, s); }, kUntouched,
         kNotSupported},
        {"version 4, three equal points", 4,
         [](CArea& c, double* a, uint32_t* s) {
             // Every point counts with a full spacing: 3 * 1 = 3, where the integral from 0 to 2
             // would be 2.
             c.Area(a, {0.0, 1.0, 2.0}, {1.0, 1.0, 1.0}, 0, 0, 0, s);
         },
         3.0, kSuccess},
        {"version 4, two points", 4,
         [](CArea& c, double* a, uint32_t* s) {
             // The spacing of 2 applies to both points, (1 + 2) * 2 = 6; a trapezoid would give 3.
             // The borders 0 and 0 do not restrict the sum.
             c.Area(a, {1.0, 3.0}, {1.0, 2.0}, 0, 0, 0, s);
         },
         6.0, kSuccess},
        {"version 4, x and y of different lengths", 4,
         [](CArea& c, double* a, uint32_t* s) {
             c.Area(a, {0.0}, {1.0, 1.0}, 0, 0, 0, s);
         },
         kUntouched, kBadData},
        {"version 4 through IndexArea", 4,
         [](CArea& c, double* a, uint32_t* s) { c.IndexArea(a, kTent, 0, 4, 0, s); }, kUntouched,
         kNotSupported},
        {"version 4 with a baseline", 4,
         [](CArea& c, double* a, uint32_t* s) { c.IndexAreaWithBaseline(a, kTent, 0, 4, 0, 4, 1, 1, s); },
         kUntouched, kNotSupported},
    };
    for (const AreaCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new calculator per row keeps one row's state from affecting the next.
        CArea calculator(c.version);
        // Preset to the sentinel, so that a refusal which still writes an area is noticed.
        double area = kUntouched;
        uint32_t status = 0;
        c.call(calculator, &area, &status);
        EXPECT_EQ(status, c.status);
        // A row that fails with another expected area, such as the kNotMonotone one, is checked
        // for its status only; its area is left open.
        if (c.status == kSuccess || c.area == kUntouched)
        {
            EXPECT_NEAR(area, c.area, 1e-12);
        }
    }
}

TEST(AreaCalculator, SwappingStartAndEndNegatesTheAreaAndItsBaseline)
{
    const std::vector<double> x{0.0, 0.5, 1.5, 2.0, 3.5, 4.0};
    const std::vector<double> y{1.0, 4.0, 6.0, 5.0, 2.0, 1.5};
    CArea calculator;
    double forward = 0.0;
    double backward = 0.0;
    uint32_t status = 0;
    // Mode 1 brings in the baseline, so both the integral and the part subtracted from it have to
    // change sign on the swap.
    calculator.Area(&forward, x, y, 1, 4, 1, &status);
    EXPECT_EQ(status, kSuccess);
    calculator.Area(&backward, x, y, 4, 1, 1, &status);
    EXPECT_EQ(status, kSuccess);
    EXPECT_NEAR(backward, -forward, 1e-12);
    // Two results of 0 would also pass the comparison above; this rules them out.
    EXPECT_GT(forward, 0.0);
}

// Numbers without a method of their own fall back to that of version 0, yet GetVersion still
// reports the number given.
TEST(AreaCalculator, VersionTwoSevenAndLargeVersionsWorkAsVersionZero)
{
    const std::vector<double> x{0.0, 0.5, 1.5, 2.0, 3.5, 4.0};
    const std::vector<double> y{1.0, 4.0, 6.0, 5.0, 2.0, 1.5};
    double reference = 0.0;
    uint32_t status = 0;
    CArea(0).Area(&reference, x, y, 0, 5, 1, &status);
    for (const uint32_t version : {2u, 7u, 1000u})
    {
        SCOPED_TRACE(version);
        CArea calculator(version);
        EXPECT_EQ(calculator.GetVersion(), version);
        double area = 0.0;
        calculator.Area(&area, x, y, 0, 5, 1, &status);
        EXPECT_EQ(status, kSuccess);
        // Exact equality, without a tolerance: the fallback has to do the very same arithmetic as
        // version 0.
        EXPECT_EQ(area, reference);
    }
}

// Runs 50 points and then 6 through one calculator. Positions left over from the longer spectrum
// must not disturb the shorter one.
TEST(AreaCalculator, TheIndexAxisServesAShorterSpectrumAfterALongerOne)
{
    const std::vector<double> longer(50, 3.0);
    const std::vector<double> y{0.0, 1.0, 4.0, 9.0, 16.0, 25.0};
    CArea used;
    double area = 0.0;
    uint32_t status = 0;
    used.IndexArea(&area, longer, 0, 49, 0, &status);
    ASSERT_EQ(status, kSuccess);
    // 49 intervals of height 3 give 147.
    EXPECT_NEAR(area, 147.0, 1e-12);

    double fresh = 0.0;
    CArea().IndexArea(&fresh, y, 0, 5, 0, &status);
    ASSERT_EQ(status, kSuccess);
    used.IndexArea(&area, y, 0, 5, 0, &status);
    EXPECT_EQ(status, kSuccess);
    // The reused calculator must match a new one to the last bit.
    EXPECT_EQ(area, fresh);
    // x^2 integrates exactly: 125 / 3.
    EXPECT_NEAR(area, 125.0 / 3.0, 1e-12);
}

TEST(AreaCalculator, ModeTwoTakesTheQuietestRunOfTenOutsideEachBorder)
{
    // Fifteen points of 2 on each side of the peak 4, 6, 4: from each border
    // the ten samples outward hold the border itself and nine points of 2,
    // their mean 2.2.
    std::vector<double> y(15, 2.0);
    y.insert(y.end(), {4.0, 6.0, 4.0});
    y.insert(y.end(), 15, 2.0);
    // Integrates the peak from index 15 to 17 with a new calculator each time, so that only
    // version and mode vary between the checks.
    const auto withMode = [&](uint32_t version, uint32_t mode)
    {
        double area = 0.0;
        uint32_t status = 0;
        CArea(version).IndexArea(&area, y, 15, 17, mode, &status);
        EXPECT_EQ(status, kSuccess);
        return area;
    };
    // The trapezoids give 5 + 5 = 10 and the level 2.2 is taken off over a width of 2, leaving
    // 5.6.
    EXPECT_NEAR(withMode(1, 2), 10.0 - 2.0 * 2.2, 1e-12);
    // Mode 1 uses the border values of 4 themselves, so the baseline is higher and only 2 remains.
    EXPECT_NEAR(withMode(1, 1), 10.0 - 2.0 * 4.0, 1e-12);
    // Version 0 integrates by Simpson's rule, (4 + 4 * 6 + 4) / 3 = 32 / 3; the baseline is the
    // same as for version 1.
    EXPECT_NEAR(withMode(0, 2), 32.0 / 3.0 - 2.0 * 2.2, 1e-12);

    // At the first point there is nothing further out: the level is the
    // point itself.
    double area = 0.0;
    uint32_t status = 0;
    CArea(1).IndexArea(&area, {3.0, 5.0, 3.0}, 0, 2, 2, &status);
    EXPECT_EQ(status, kSuccess);
    // The last point has nothing further out either, so both levels are 3 and 8 - 6 = 2 remains.
    EXPECT_NEAR(area, 8.0 - 2.0 * 3.0, 1e-12);
}

TEST(AreaCalculator, VersionOneIntegratesPolynomialsOfItsRulesDegreeExactlyOnUnevenSpacing)
{
    for (const PolynomialCase& c : kPolynomialCases)
    {
        SCOPED_TRACE(testing::Message() << c.x.size() << " points, " << c.start << " to " << c.end);
        double area = 0.0;
        uint32_t status = 0;
        CArea().Area(&area, c.x, c.y, c.start, c.end, 0, &status);
        EXPECT_EQ(status, kSuccess);
        // The tolerance is relative for integrals above 1 and absolute below, so an integral near
        // 0 does not demand an impossible precision.
        EXPECT_NEAR(area, c.integral, 1e-12 * std::max(1.0, std::fabs(c.integral)));
    }
}

TEST(AreaCalculator, VersionThreeSumsThePositiveNaturalSplineSamples)
{
    for (const SplineCase& c : kSplineCases)
    {
        SCOPED_TRACE(c.x.size());
        double area = 0.0;
        uint32_t status = 0;
        // The range 7 to 3 and mode 1 have no effect here: where borders count, a reversed range
        // would negate the area, but version 3 still returns the sum over the whole curve.
        CArea(3).Area(&area, c.x, c.y, 7, 3, 1, &status);
        EXPECT_EQ(status, kSuccess);
        EXPECT_NEAR(area, c.area, 1e-12 * std::max(1.0, std::fabs(c.area)));
    }
}

TEST(AreaCalculator, CopiesKeepTheVersionAndAssignmentKeepsItsOwnStatus)
{
    CArea three(3);
    CArea copy(three);
    EXPECT_EQ(copy.GetVersion(), 3u);
    // The copy reports status 1 before it has calculated anything.
    EXPECT_EQ(copy.GetStatus(), 1u);
    // Starts with another version, so the 3 read back below can only come from the assignment.
    CArea assigned(1);
    assigned = three;
    EXPECT_EQ(assigned.GetVersion(), 3u);
    double area = 0.0;
    uint32_t status = 0;
    assigned.Area(&area, {0.0, 1.0}, {1.0, 1.0}, 0, 1, 0, &status);
    // The 1.1 shows that the method changed along with the number: a calculator built with 1
    // refuses the position axis and would have left the area at 0.
    EXPECT_NEAR(area, 1.1, 1e-12);
    // A null status or area pointer is allowed.
    assigned.Area(nullptr, {0.0, 1.0}, {1.0, 1.0}, 0, 1, 0, nullptr);
}

} // namespace
} // namespace KORU::TEST::FINDERS
