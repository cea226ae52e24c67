#include "toolbox/annotation/deisotoping/PatternFit.h"

#include "tests/toolbox/annotation/deisotoping/FakeIsotopePattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KORU::QOR;
using namespace KORU::QOR::PatternFit;
using KORU::QOR::Testing::CFakeIsotopePattern;
using KORU::QOR::Testing::PatternsOf;

namespace
{

constexpr double kStep = 1.00235;

struct CMatrixSetUp
{
    std::vector<double> masses;
    std::vector<double> intensities;
    DenseMatrix matrix;
    std::vector<tagFitCandidate> candidates;
    std::vector<double> rowMasses;
    std::vector<double> observed;

    void Build(const std::shared_ptr<const IsotopePatternList>& patterns)
    {
        Cluster cluster;
        for (uint64_t i = 0; i < masses.size(); ++i)
        {
            cluster.push_back(i);
        }
        const ChargeLists charges(masses.size(), std::vector<uint32_t>{1});
        BuildPatternMatrix(patterns, masses, intensities, charges, cluster, 0.3, 0.3, matrix, candidates, rowMasses,
                           observed);
    }
};

CIsotopePatternAttributes PatternAt(const std::vector<double>& masses, const std::vector<double>& intensities)
{
    CIsotopePatternAttributes p;
    p.SetMasses(masses);
    p.SetIntensities(intensities);
    p.SetReferenceMass0(masses.front());
    return p;
}

} // namespace

TEST(PatternFitMatrix, OnePeakClusterPutsEveryOtherPatternPeakOnExtraRows)
{
    CMatrixSetUp s;
    s.masses = {1000.0};
    s.intensities = {500.0};
    s.Build(PatternsOf(std::make_shared<CFakeIsotopePattern>(std::vector<double>{0.5, 1.0, 0.6, 0.2})));
    ASSERT_EQ(s.candidates.size(), 1u);
    ASSERT_EQ(s.matrix.Rows(), 4u);
    ASSERT_EQ(s.matrix.Columns(), 1u);
    EXPECT_EQ(s.matrix(0, 0), 1.0);
    // Extra rows in the order of creation: the position below, then the two
    // above; the pattern's own masses (no spacing from one matched peak).
    EXPECT_EQ(s.matrix(1, 0), 0.5);
    EXPECT_EQ(s.matrix(2, 0), 0.6);
    EXPECT_EQ(s.matrix(3, 0), 0.2);
    EXPECT_TRUE(std::isnan(s.candidates[0].spacing));
    ASSERT_EQ(s.rowMasses.size(), 4u);
    EXPECT_DOUBLE_EQ(s.rowMasses[1], 1000.0 - kStep);
    EXPECT_DOUBLE_EQ(s.rowMasses[2], 1000.0 + kStep);
    EXPECT_DOUBLE_EQ(s.rowMasses[3], 1000.0 + 2 * kStep);
    EXPECT_EQ(s.observed, (std::vector<double>{500.0, 0.0, 0.0, 0.0}));
    EXPECT_DOUBLE_EQ(s.candidates[0].referenceMass, 1000.0 - kStep);
}

TEST(PatternFitMatrix, MatchedRunGivesObservedSpacingAndReanchoredReference)
{
    // Three observed isotope peaks 1.001 apart; the pattern's most intense
    // peak is its second.
    CMatrixSetUp s;
    s.masses = {800.0, 801.001, 802.002};
    s.intensities = {60.0, 100.0, 50.0};
    s.Build(PatternsOf(std::make_shared<CFakeIsotopePattern>(std::vector<double>{0.6, 1.0, 0.5, 0.2})));
    ASSERT_EQ(s.candidates.size(), 3u);
    const tagFitCandidate& c = s.candidates[1];
    EXPECT_NEAR(c.spacing, 1.001, 1e-12);
    // One spacing below the anchor peak.
    EXPECT_NEAR(c.referenceMass, 800.0, 1e-12);
    EXPECT_EQ(c.patternMasses[0], 800.0);
    EXPECT_EQ(c.patternMasses[2], 802.002);
    // The fourth position is predicted with the observed spacing.
    ASSERT_EQ(c.matchedMasses.size(), 4u);
    EXPECT_NEAR(c.matchedMasses[3], 802.002 + 1.001, 1e-12);
    EXPECT_EQ(s.matrix(0, 1), 0.6);
    EXPECT_EQ(s.matrix(1, 1), 1.0);
    EXPECT_EQ(s.matrix(2, 1), 0.5);
}

TEST(PatternFitMatrix, SharedExtraRowIsTheFirstSuitableOne)
{
    // One cluster whose peaks are 2.2 apart, so that neither walk matches,
    // and the predicted masses of the two candidates meet within the
    // tolerances.
    CMatrixSetUp s;
    s.masses = {1000.0, 1002.2};
    s.intensities = {100.0, 100.0};
    s.Build(PatternsOf(std::make_shared<CFakeIsotopePattern>(std::vector<double>{1.0, 0.5, 0.4, 0.1})));
    ASSERT_EQ(s.candidates.size(), 2u);
    // Candidate 0 creates 1001.00235, 1002.0047, 1003.00705. Candidate 1
    // predicts 1003.20235 (first suitable: 1003.00705, not a closer one),
    // 1004.2047 and 1005.20705 (new rows).
    ASSERT_EQ(s.rowMasses.size(), 2u + 5u);
    EXPECT_EQ(s.matrix(2 + 2, 1), 0.5);
    EXPECT_EQ(s.matrix(2 + 2, 0), 0.1);
    EXPECT_EQ(s.matrix(2 + 3, 1), 0.4);
    EXPECT_EQ(s.matrix(2 + 4, 1), 0.1);
}

TEST(PatternFitMatrix, OnePeakPatternGivesOneEntryAndNoExtraRow)
{
    CMatrixSetUp s;
    s.masses = {300.0, 301.0};
    s.intensities = {10.0, 20.0};
    s.Build(PatternsOf(std::make_shared<CFakeIsotopePattern>(std::vector<double>{1.0})));
    ASSERT_EQ(s.matrix.Rows(), 2u);
    ASSERT_EQ(s.matrix.Columns(), 2u);
    EXPECT_EQ(s.matrix(0, 0), 1.0);
    EXPECT_EQ(s.matrix(1, 0), 0.0);
    EXPECT_EQ(s.matrix(1, 1), 1.0);
    EXPECT_EQ(s.candidates[1].matchedMasses, (std::vector<double>{301.0}));
}

TEST(PatternFitMatrix, FailedPatternGivesAZeroColumnAndNoPattern)
{
    CMatrixSetUp s;
    s.masses = {600.0, 601.00235, 650.0};
    s.intensities = {100.0, 50.0, 30.0};
    auto pattern = std::make_shared<CFakeIsotopePattern>(std::vector<double>{1.0, 0.5});
    pattern->FailBetween(640.0, 660.0);
    s.Build(PatternsOf(pattern));
    ASSERT_EQ(s.candidates.size(), 3u);
    EXPECT_TRUE(IsPlaced(s.candidates[0]));
    EXPECT_FALSE(IsPlaced(s.candidates[2]));
    EXPECT_EQ(s.candidates[2].charge, 1u);
    ASSERT_EQ(s.matrix.Columns(), 3u);
    for (uint64_t r = 0; r < s.matrix.Rows(); ++r)
    {
        EXPECT_EQ(s.matrix(r, 2), 0.0);
    }
}

TEST(PatternFitMatrix, AnchorAtTheEndsIsNotWalkedPastThem)
{
    // Descending cluster masses let a walk past the end find a peak; the
    // anchor at position 0 is not walked down and at n - 1 not up.
    const CIsotopePatternAttributes pattern = PatternAt({499.0, 500.0, 501.0}, {0.5, 1.0, 0.5});
    struct Case
    {
        std::vector<double> masses;
        int32_t k;
        std::vector<int32_t> rows;
    };
    const Case cases[] = {
        {{500.0, 499.0}, 0, {-1, 0, -1}},
        {{501.0, 500.0}, 1, {-1, 1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.k);
        std::vector<int32_t> rows;
        std::vector<double> extra;
        std::vector<int32_t> extraIndices;
        std::vector<double> values;
        tagFitCandidate candidate;
        PlacePattern(pattern, c.k, 1, 0.3, 0.3, c.masses, {10.0, 10.0}, rows, extra, extraIndices, values,
                     candidate);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(extra.size(), 2u);
    }
}

TEST(PatternFitMatrix, FindMassWindowInBothOrdersAndWithOneMass)
{
    struct Case
    {
        std::vector<double> masses;
        double lower;
        double upper;
        int32_t start;
        int32_t lowest;
        int32_t highest;
    };
    const Case cases[] = {
        {{}, 0.0, 10.0, 0, -1, -1},
        {{5.0}, 4.0, 6.0, 0, 0, 0},
        {{5.0}, 5.5, 6.0, 0, -1, -1},
        // Ascending, start inside, above and below the window.
        {{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, 2.5, 4.5, 2, 2, 3},
        {{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, 2.5, 4.5, 5, 2, 3},
        {{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, 2.5, 4.5, 0, 2, 3},
        {{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, 2.1, 2.9, 4, -1, -1},
        {{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, 2.1, 2.9, 0, -1, -1},
        // Descending: the lowest mass lies at the higher index.
        {{6.0, 5.0, 4.0, 3.0, 2.0, 1.0}, 2.5, 4.5, 0, 3, 2},
        {{6.0, 5.0, 4.0, 3.0, 2.0, 1.0}, 2.5, 4.5, 5, 3, 2},
        {{6.0, 5.0, 4.0, 3.0, 2.0, 1.0}, 2.5, 4.5, 3, 3, 2},
        // A start outside the masses begins at the nearer end.
        {{1.0, 2.0, 3.0}, 1.5, 2.5, 99, 1, 1},
    };
    for (const Case& c : cases)
    {
        int32_t lowest = 7;
        int32_t highest = 7;
        FindMassWindow(c.masses, c.lower, c.upper, c.start, lowest, highest);
        EXPECT_EQ(lowest, c.lowest) << c.lower << " " << c.start;
        EXPECT_EQ(highest, c.highest) << c.lower << " " << c.start;
    }
}

TEST(PatternFitMatrix, PickWindowPeakTakesTheMostIntenseNearEnough)
{
    const std::vector<double> masses = {99.7, 99.95, 100.05, 100.25};
    struct Case
    {
        std::vector<double> intensities;
        double target;
        int32_t picked;
    };
    const Case cases[] = {
        // Nearest 0.05 away: 3 x 0.05 = 0.15 admits 99.95 and 100.05 only.
        {{900.0, 10.0, 20.0, 800.0}, 100.0, 2},
        // Equally intense: the first wins.
        {{900.0, 20.0, 20.0, 800.0}, 100.0, 1},
        // The most intense is at the floor (0): the other one is picked.
        {{900.0, 0.0, 5.0, 800.0}, 100.05, 2},
        // Nothing above the floor.
        {{0.0, 0.0, 0.0, 0.0}, 100.0, -1},
    };
    for (const Case& c : cases)
    {
        int32_t picked = 7;
        PickWindowPeak(masses, c.intensities, 99.8, 100.3, c.target, 1, picked);
        EXPECT_EQ(picked, c.picked);
    }
    int32_t picked = 7;
    PickWindowPeak(masses, {1.0, 1.0, 1.0, 1.0}, 101.0, 102.0, 101.5, 0, picked);
    EXPECT_EQ(picked, -1);
}

TEST(PatternFitMatrix, MeanMatchedSpacingOverMatchedPairsOnly)
{
    const std::vector<double> masses = {10.0, 11.0, 12.5, 20.0};
    EXPECT_TRUE(std::isnan(MeanMatchedSpacing({0}, masses)));
    EXPECT_TRUE(std::isnan(MeanMatchedSpacing({-1, 1, -1}, masses)));
    EXPECT_DOUBLE_EQ(MeanMatchedSpacing({0, 1, 2}, masses), 1.25);
    EXPECT_DOUBLE_EQ(MeanMatchedSpacing({0, 1, -1, 3}, masses), 1.0);
}

TEST(PatternFitMatrix, AnchorStepsSaturateInsteadOfWrapping)
{
    struct Case
    {
        double reference;
        std::vector<double> patternMasses;
        double expected;
    };
    const Case cases[] = {
        // Two whole steps below the anchor peak.
        {500.0, {500.0, 501.0, 502.0}, 502.0 - 2 * 1.01},
        // A reference above the peak: 0 steps (not 4294967294).
        {510.0, {500.0, 501.0, 502.0}, 502.0},
        // Equal first pattern masses: an infinite or NaN quotient gives 0
        // steps.
        {500.0, {500.0, 500.0, 502.0}, 502.0},
        {502.0, {500.0, 500.0, 502.0}, 502.0},
    };
    for (const Case& c : cases)
    {
        tagFitCandidate candidate;
        candidate.referenceMass = c.reference;
        candidate.spacing = 1.01;
        candidate.patternMasses = c.patternMasses;
        candidate.patternIntensities = {0.2, 0.5, 1.0};
        candidate.matchedMasses = {0.0, 0.0, 502.0};
        AnchorCandidateToPeaks(candidate, {-1, -1, 7});
        EXPECT_DOUBLE_EQ(candidate.referenceMass, c.expected) << c.reference;
        EXPECT_EQ(candidate.patternMasses[2], 502.0);
    }
}

TEST(PatternFitMatrix, AnchorWithoutSpacingChangesNothing)
{
    tagFitCandidate candidate;
    candidate.referenceMass = 500.0;
    candidate.patternMasses = {500.0, 501.0};
    candidate.patternIntensities = {1.0, 0.5};
    candidate.matchedMasses = {500.2, 0.0};
    AnchorCandidateToPeaks(candidate, {0, -1});
    EXPECT_EQ(candidate.referenceMass, 500.0);
    EXPECT_EQ(candidate.patternMasses[0], 500.0);
}
