// Binomial coefficients, isotopic combinations and cluster elements.
#include "toolbox/chemistry/isotopes/ClusterElement.h"
#include "toolbox/chemistry/isotopes/Combinations.h"
#include "toolbox/chemistry/isotopes/PascalTriangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace KORU::QOR;
using namespace KORU::QOR::ISOCLUSTERTREE;

using Rows = std::vector<std::vector<uint64_t>>;

// The table holds 1028 rows, so the cases take n on both sides of its end: counted from 0, row
// 1027 is the last, while 2000 and 2^20 lie past it. A k above n gives 0, and a k of 0 or n gives
// 1.
TEST(PascalTriangle, BinomialAndMultinomialCoefficients)
{
    const auto triangle = CPascalTriangle::GetSharedInstance();
    EXPECT_EQ(triangle, CPascalTriangle::GetSharedInstance());
    EXPECT_EQ(triangle->GetRowCount(), 1028U);
    struct SCase
    {
        uint64_t n;
        uint64_t k;
        double expected;
    };
    const SCase cases[] = {{5, 2, 10.0}, {2000, 3, 1331334000.0}, {3, 5, 0.0}, {7, 0, 1.0}, {7, 7, 1.0},
                           {1u << 20, 1, 1048576.0}, {1027, 2, 526851.0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.n);
        // The tolerance is relative, one part in a billion. For the expected 0 of (3, 5) it
        // shrinks to 0 too, so that result must be exact.
        EXPECT_NEAR(triangle->Binomial(c.n, c.k), c.expected, c.expected * 1e-9);
    }
    EXPECT_DOUBLE_EQ(triangle->Multinomial(4, {1, 1, 2}), 12.0);
    // Parts that add up to 2 instead of n = 4 describe no arrangement, so the coefficient is 0 and
    // not an error.
    EXPECT_DOUBLE_EQ(triangle->Multinomial(4, {1, 1}), 0.0);
    EXPECT_DOUBLE_EQ(triangle->Multinomial(0, {}), 1.0);
    // In 64 bits (2^64 - 1) + 4 wraps to 3, which equals n. A plain comparison of the sum would
    // accept these parts, so the overflow itself has to be noticed.
    EXPECT_DOUBLE_EQ(triangle->Multinomial(3, {~uint64_t{0}, 4}), 0.0);
}

// CCombinations(k, n) spreads n atoms over k isotopes. A row's coefficient is n! divided by the
// factorials of its counts: for two atoms (0,0,2) gives 2!/2! = 1 and (0,1,1) gives 2.
TEST(Combinations, RowsRunFromTheLastIsotopeToTheFirstWithTheirCoefficients)
{
    CCombinations three(3, 2);
    three.Enumerate();
    EXPECT_EQ(three.m_vCombinations, (Rows{{0, 0, 2}, {0, 1, 1}, {1, 0, 1}, {0, 2, 0}, {1, 1, 0}, {2, 0, 0}}));
    EXPECT_EQ(three.m_vCoefficients, (std::vector<double>{1, 2, 2, 1, 2, 1}));

    CCombinations two(2, 3);
    two.Enumerate();
    EXPECT_EQ(two.m_vCombinations, (Rows{{0, 3}, {1, 2}, {2, 1}, {3, 0}}));
    EXPECT_EQ(two.m_vCoefficients, (std::vector<double>{1, 3, 3, 1}));

    // No atoms still give one row of zeros with coefficient 1, not an empty list.
    CCombinations none(4, 0);
    none.Enumerate();
    EXPECT_EQ(none.m_vCombinations, (Rows{{0, 0, 0, 0}}));
    EXPECT_EQ(none.m_vCoefficients, (std::vector<double>{1}));

    CCombinations single(1, 9);
    single.Enumerate();
    EXPECT_EQ(single.m_vCombinations, (Rows{{9}}));
    EXPECT_EQ(single.m_vCoefficients, (std::vector<double>{1}));
}

// With twelve isotopes Enumerate returns quietly and leaves both vectors empty, so a caller has to
// check for an empty result instead of expecting an exception.
TEST(Combinations, EveryDepthUpToElevenListsAllRowsOnceInOrderAndTwelveListsNone)
{
    for (uint64_t k = 1; k <= 12; ++k)
    {
        SCOPED_TRACE(k);
        CCombinations c(k, 3);
        c.Enumerate();
        // For k isotopes and 3 atoms the row count is C(k + 2, 3): 1 for k = 1, 10 for k = 3 and
        // 286 for k = 11.
        const double expected = k <= 11 ? CombinationRowCount(k, 3) : 0.0;
        ASSERT_EQ(static_cast<double>(c.m_vCombinations.size()), expected);
        EXPECT_EQ(c.m_vCoefficients.size(), c.m_vCombinations.size());
        double total = 0.0;
        for (size_t r = 0; r < c.m_vCombinations.size(); ++r)
        {
            uint64_t sum = 0;
            for (const uint64_t v : c.m_vCombinations[r])
            {
                sum += v;
            }
            EXPECT_EQ(sum, 3U);
            // Read from the last isotope to the first, every row lies
            // strictly below the one before: the last count runs outermost,
            // from n down to 0, and so on inwards.
            if (r > 0)
            {
                // The comparison is strict, so it also rules out duplicates. Together with the row
                // count and the sum of 3 in each row, this proves the list complete.
                EXPECT_TRUE(std::lexicographical_compare(
                    c.m_vCombinations[r].rbegin(), c.m_vCombinations[r].rend(), c.m_vCombinations[r - 1].rbegin(),
                    c.m_vCombinations[r - 1].rend()));
            }
            total += c.m_vCoefficients[r];
        }
        // The coefficients count every arrangement: k^n in all.
        EXPECT_DOUBLE_EQ(total, k <= 11 ? std::pow(static_cast<double>(k), 3.0) : 0.0);
    }
    CCombinations zero(0, 5);
    zero.Enumerate();
    EXPECT_TRUE(zero.m_vCombinations.empty());
}

// The recursive walk gives the listed order, which is the forward rows
// reversed except that (1,0,1) and (0,2,0) keep their order; it lists the
// same rows.
TEST(Combinations, RecursiveEnumerationListsTheSameRowsFromTheFirstIsotope)
{
    CCombinations forward(3, 2);
    forward.Enumerate();
    CCombinations backward(3, 2);
    // The walk is called directly here, without Enumerate, so the test itself supplies the six
    // rows of three counts that it fills.
    backward.m_vCombinations.assign(6, std::vector<uint64_t>(3, 0));
    backward.EnumerateRecursive(0, 2, std::vector<uint64_t>(3, 0));
    EXPECT_EQ(backward.m_vCombinations, (Rows{{2, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 2, 0}, {0, 1, 1}, {0, 0, 2}}));
    Rows a = forward.m_vCombinations;
    Rows b = backward.m_vCombinations;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    // One isotope is not defined for the walk: nothing is written.
    CCombinations one(1, 2);
    one.EnumerateRecursive(0, 2, {0});
    EXPECT_EQ(one.m_nNextRow, 0U);
}

TEST(Combinations, TooManyRowsAreRefusedBeforeAnythingIsReserved)
{
    // 100 atoms of a 10-isotope element: 4.3e12 rows.
    CCombinations huge(10, 100);
    EXPECT_THROW(huge.Enumerate(), std::length_error);
    // Two isotopes give n + 1 rows, here 2^64 - 1, the largest 64-bit value. The count must be
    // seen as too large and not wrap to something small.
    CCombinations saturated(2, ~uint64_t{0} - 1);
    EXPECT_THROW(saturated.Enumerate(), std::length_error);
    // Three isotopes and 1000 atoms: the central coefficients overflow and
    // are stored as 0.
    CCombinations wide(3, 1000);
    wide.Enumerate();
    ASSERT_EQ(wide.m_vCombinations.size(), 501501U);
    bool sawCentre = false;
    for (size_t r = 0; r < wide.m_vCombinations.size(); ++r)
    {
        // 1000!/(333! 333! 334!) lies far above the largest double, about 1.8e308, so this row
        // shows the overflow case.
        if (wide.m_vCombinations[r] == std::vector<uint64_t>{333, 333, 334})
        {
            sawCentre = true;
            EXPECT_EQ(wide.m_vCoefficients[r], 0.0);
        }
    }
    EXPECT_TRUE(sawCentre);
}

namespace
{

CClusterElement TwoIsotopes(uint64_t n, double a, double b)
{
    CClusterElement element("X", n);
    element.AddIsotope(10, 10.0, a, "X");
    element.AddIsotope(11, 11.0, b, "X");
    return element;
}

} // namespace

TEST(ClusterElement, CombinationsCarryTheirMultinomialWeights)
{
    const double a = 0.6;
    const double b = 0.4;
    CClusterElement element = TwoIsotopes(3, a, b);
    EXPECT_DOUBLE_EQ(element.CombinationCount(), 4.0);
    // Expansion comes first, because the probabilities belong to the expanded rows. Nothing is
    // pruned or reordered by these two steps: component i holds i light and 3 - i heavy atoms.
    element.ExpandCombinations();
    element.ComputeProbabilities();
    ASSERT_EQ(element.GetComponentCount(), 4U);
    const double factors[] = {1, 3, 3, 1};
    const double weights[] = {b * b * b, 3 * a * b * b, 3 * a * a * b, a * a * a};
    const double masses[] = {33.0, 32.0, 31.0, 30.0};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ(element.componentAt(i)->GetFactor(), factors[i]);
        EXPECT_NEAR(element.componentAt(i)->GetWeight(), weights[i], 1e-15);
        EXPECT_DOUBLE_EQ(element.componentAt(i)->GetMass(), masses[i]);
    }

    CClusterElement single("F", 7);
    single.AddIsotope(19, 18.998, 1.0, "F");
    single.Compute(0.001, 30000.0);
    ASSERT_EQ(single.GetComponentCount(), 1U);
    EXPECT_DOUBLE_EQ(single.componentAt(0)->GetWeight(), 1.0);
    EXPECT_DOUBLE_EQ(single.componentAt(0)->GetFactor(), 1.0);

    CClusterElement none = TwoIsotopes(0, a, b);
    none.Compute(0.001, 30000.0);
    ASSERT_EQ(none.GetComponentCount(), 1U);
    EXPECT_DOUBLE_EQ(none.componentAt(0)->GetWeight(), 1.0);
    EXPECT_EQ(none.componentAt(0)->GetCounts(), (std::vector<uint64_t>{0, 0}));
}

// The cut is the smaller of the threshold and 1e-4. So 5e-5 is dropped at 0.001 but stays at
// 0.00001, and 2e-4 stays at 0.001 although it lies below that threshold.
TEST(ClusterElement, PruningUsesTheThresholdButAtMostOneInTenThousand)
{
    struct SCase
    {
        double threshold;
        double b;
        size_t kept;
    };
    // n = 1: weights a and b. b = 5e-5 lies below 1e-4 and above 1e-5.
    const SCase cases[] = {{0.001, 5e-5, 1}, {0.00001, 5e-5, 2}, {0.001, 2e-4, 2}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.threshold);
        CClusterElement element = TwoIsotopes(1, 1.0 - c.b, c.b);
        element.Compute(c.threshold, 30000.0);
        EXPECT_EQ(element.GetComponentCount(), c.kept);
        EXPECT_TRUE(element.IsComputedFor(c.threshold));
        // Enumeration lists the heavier isotope first, yet after Compute the lighter, more
        // abundant one is component 0. Positions seen after ExpandCombinations therefore do not
        // carry over to a computed element.
        EXPECT_DOUBLE_EQ(element.componentAt(0)->GetMass(), 10.0);
    }
}

TEST(ClusterElement, ResolutionAndIndexErrorsNameTheirValues)
{
    struct SCase
    {
        double resolution;
        const char* text;
    };
    // The value is printed with 17 significant digits, which is why -0.1 shows its rounding error.
    const SCase cases[] = {{0.0, "Resolution can not be <= 0.0, but is 0"},
                           {-5.0, "Resolution can not be <= 0.0, but is -5"},
                           {-0.1, "Resolution can not be <= 0.0, but is -0.10000000000000001"}};
    for (const SCase& c : cases)
    {
        CClusterElement element = TwoIsotopes(2, 0.5, 0.5);
        try
        {
            element.Compute(0.001, c.resolution);
            FAIL();
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), c.text);
        }
        // The refused resolution is stored all the same, while no component is made.
        EXPECT_DOUBLE_EQ(element.GetResolution(), c.resolution);
        EXPECT_EQ(element.GetComponentCount(), 0U);
    }
    CClusterElement element = TwoIsotopes(2, 0.5, 0.5);
    // Threshold 0 prunes nothing: the counts (2,0), (1,1) and (0,2) remain, so index 3 is the
    // first one out of range.
    element.Compute(0.0, 30000.0);
    ASSERT_EQ(element.GetComponentCount(), 3U);
    try
    {
        element.componentAt(3);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "CClusterElement::componentAt(...): Index out of range: 3");
    }
}

TEST(ClusterElement, TooManyCombinationsAreRefusedWithALengthError)
{
    CClusterElement element("Q", 100);
    for (int32_t i = 0; i < 10; ++i)
    {
        element.AddIsotope(100 + i, 100.0 + i, 0.1, "Q");
    }
    EXPECT_THROW(element.Compute(0.001, 30000.0), std::length_error);
}
