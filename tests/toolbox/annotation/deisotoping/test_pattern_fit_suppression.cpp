/*
 * Calls SuppressShadowCandidates and ComputeCandidateAmplitudes directly on hand-made candidates,
 * without a peak list or a solver. Candidate, matrix column and solution element belong together
 * by index; matrix rows stand for observed intensities. Suppression sets elements of the solution
 * to 0 in place through three rules: close neighbours, one isotope step, and isotope positions of
 * an earlier candidate. The values are picked so that the rule under test decides the result while
 * the other two stay quiet. The amplitude step then chooses between the solved value and the
 * observed intensity.
 */
#include "toolbox/annotation/deisotoping/PatternFit.h"

#include <gtest/gtest.h>

#include <limits>

using namespace KORU::QOR;
using namespace KORU::QOR::PatternFit;

namespace
{

// The default pattern has a single entry, which leaves the isotope position pass no higher
// position to work with. The masses are merely filled to the same length with the reference.
tagFitCandidate CandidateAt(double reference, std::vector<double> intensities = {1.0})
{
    tagFitCandidate c;
    c.referenceMass = reference;
    c.patternIntensities = std::move(intensities);
    // The size is read from the member because the parameter has been moved from by now.
    c.patternMasses.assign(c.patternIntensities.size(), reference);
    return c;
}

DenseVector Solution(const std::vector<double>& values)
{
    DenseVector x(values.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        x[i] = values[i];
    }
    return x;
}

// The call changes x in place; the copy into a std::vector lets the tests compare it with a
// literal list. Values and candidates need the same length, as the matrix gets one column per
// candidate.
std::vector<double> Suppressed(const std::vector<tagFitCandidate>& candidates, const std::vector<double>& values)
{
    DenseMatrix matrix(1, candidates.size());
    DenseVector x = Solution(values);
    SuppressShadowCandidates(candidates, matrix, x, DenseVector());
    std::vector<double> out(values.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        out[i] = x[i];
    }
    return out;
}

} // namespace

TEST(PatternFitSuppression, NeighbourPassZeroesCandidatesBelowATenth)
{
    // The two are 1.5 apart, and a tenth of 100.0 is 10.0: 9.0 falls below it and is zeroed, 11.0
    // stays.
    const std::vector<tagFitCandidate> candidates = {CandidateAt(500.0), CandidateAt(501.5)};
    EXPECT_EQ(Suppressed(candidates, {100.0, 9.0}), (std::vector<double>{100.0, 0.0}));
    EXPECT_EQ(Suppressed(candidates, {100.0, 11.0}), (std::vector<double>{100.0, 11.0}));
    // 2.1 apart is no longer a neighbour.
    EXPECT_EQ(Suppressed({CandidateAt(500.0), CandidateAt(502.1)}, {100.0, 9.0}), (std::vector<double>{100.0, 9.0}));
}

TEST(PatternFitSuppression, IsotopeStepPassOnlyAboveThousandAndStrictlyAboveFiveTimes)
{
    struct Case
    {
        double low;
        double strong;
        double weak;
        bool zeroed;
    };
    // Five times 10.0 is 50.0, so 51.0 zeroes the weak one and 50.0 does not; a low mass of
    // exactly 1000.0 is still outside the rule. The neighbour pass stays quiet throughout, as 10.0
    // is above a tenth of 51.0.
    const Case cases[] = {
        {1500.0, 51.0, 10.0, true},
        {1500.0, 50.0, 10.0, false},
        {1000.0, 51.0, 10.0, false},
        {1000.5, 51.0, 10.0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.low);
        // The weak candidate first, so that the forward-only isotope
        // position pass cannot reach it.
        const std::vector<tagFitCandidate> candidates = {CandidateAt(c.low), CandidateAt(c.low + kIsotopeStep)};
        const std::vector<double> x = Suppressed(candidates, {c.weak, c.strong});
        EXPECT_EQ(x[0], c.zeroed ? 0.0 : c.weak);
        EXPECT_EQ(x[1], c.strong);
    }
}

TEST(PatternFitSuppression, IsotopePositionPassLooksForwardFromFourHundred)
{
    // Entry k limits a candidate k steps up to 1.2 times that entry times the earlier value. The
    // distances 3.00705 and 4.0094 are three and four steps of 1.00235, beyond the reach of the
    // neighbour pass, so the position pass alone can zero those.
    const std::vector<double> pattern = {1.0, 0.8, 0.5, 0.3, 0.2};
    struct Case
    {
        double first;
        double distance;
        std::vector<double> x;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // 100 x 1.2 x 0.8 = 96 > 90: zeroed one step up (the isotope-step
        // pass is off below 1000.0, the neighbour pass does not fire at 90).
        {600.0, kIsotopeStep, {100.0, 90.0}, {100.0, 0.0}},
        {600.0, kIsotopeStep, {100.0, 97.0}, {100.0, 97.0}},
        // Third and fifth position: 1.2 x 0.3 x 100 = 36 and 24.
        {600.0, 3.0070500000000004, {100.0, 35.0}, {100.0, 0.0}},
        {600.0, 4.0094, {100.0, 23.0}, {100.0, 0.0}},
        {600.0, 4.0094, {100.0, 25.0}, {100.0, 25.0}},
        // Below 400.0 the earlier candidate suppresses nothing.
        {399.0, kIsotopeStep, {100.0, 90.0}, {100.0, 90.0}},
        // A value already 0 suppresses nothing.
        {600.0, kIsotopeStep, {0.0, 1.0}, {0.0, 1.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        const std::vector<tagFitCandidate> candidates = {CandidateAt(c.first, pattern),
                                                         CandidateAt(c.first + c.distance, pattern)};
        EXPECT_EQ(Suppressed(candidates, c.x), c.expected);
    }
    // Never backward: the later, stronger candidate leaves the earlier one.
    const std::vector<tagFitCandidate> candidates = {CandidateAt(600.0, pattern),
                                                     CandidateAt(600.0 + kIsotopeStep, pattern)};
    // Looking backward would give the limit 1.2 x 0.8 x 100 = 96 and zero the 90.0.
    EXPECT_EQ(Suppressed(candidates, {90.0, 100.0}), (std::vector<double>{90.0, 100.0}));
}

TEST(PatternFitSuppression, CandidateWithoutPatternTakesNoPart)
{
    // A failed candidate (no pattern, reference 0.0) next to a strong one at
    // 1.0 would otherwise be compared by its reference.
    tagFitCandidate failed;
    const std::vector<tagFitCandidate> candidates = {CandidateAt(1.5), failed};
    EXPECT_EQ(Suppressed(candidates, {100.0, 0.0}), (std::vector<double>{100.0, 0.0}));
    // The references 0.0 and 1.5 are within neighbour distance and 9.0 is far below a tenth of
    // 1000.0, so it survives only because the failed candidate is left out.
    EXPECT_EQ(Suppressed({failed, CandidateAt(1.5)}, {1000.0, 9.0}), (std::vector<double>{1000.0, 9.0}));
}

TEST(PatternFitAmplitudes, ExclusiveColumnsTakeTheirLargestObservation)
{
    // Column 0 alone on rows 0 and 1; columns 1 and 2 share row 3.
    DenseMatrix A(5, 3);
    A(0, 0) = 1.0;
    A(1, 0) = 0.5;
    A(2, 1) = 1.0;
    A(3, 1) = 0.3;
    A(3, 2) = 1.0;
    A(4, 2) = 0.4;
    const std::vector<tagFitCandidate> candidates = {CandidateAt(500.0), CandidateAt(600.0), CandidateAt(601.0)};
    std::vector<double> amplitudes;
    // Column 0 shares no row, so the larger of 40.0 and 70.0 replaces the solved 7.0, without
    // division by the matrix element 0.5. One shared row is enough for columns 1 and 2 to keep 8.0
    // and 9.0, although each also has a row of its own.
    ComputeCandidateAmplitudes(candidates, A, Solution({7.0, 8.0, 9.0}), {40.0, 70.0, 1.0, 2.0, 3.0}, amplitudes);
    EXPECT_EQ(amplitudes, (std::vector<double>{70.0, 8.0, 9.0}));
}

TEST(PatternFitAmplitudes, OnePeakClusterTakesItsObservedIntensityAtLeastZero)
{
    DenseMatrix A(3, 1);
    A(0, 0) = 1.0;
    A(1, 0) = 0.5;
    const std::vector<tagFitCandidate> candidates = {CandidateAt(500.0)};
    std::vector<double> amplitudes;
    // The column is exclusive, so the solved 123.0 is ignored in both calls; the negative
    // observation in the second one ends as 0.0.
    ComputeCandidateAmplitudes(candidates, A, Solution({123.0}), {250.0, 0.0, 0.0}, amplitudes);
    EXPECT_EQ(amplitudes, (std::vector<double>{250.0}));
    ComputeCandidateAmplitudes(candidates, A, Solution({123.0}), {-5.0, 0.0, 0.0}, amplitudes);
    EXPECT_EQ(amplitudes, (std::vector<double>{0.0}));
}

TEST(PatternFitAmplitudes, NaNElementCountsAsShared)
{
    DenseMatrix A(2, 2);
    A(0, 0) = 1.0;
    A(0, 1) = std::numeric_limits<double>::quiet_NaN();
    A(1, 1) = 1.0;
    const std::vector<tagFitCandidate> candidates = {CandidateAt(500.0), CandidateAt(600.0)};
    std::vector<double> amplitudes;
    // Were the NaN taken for an empty element, both columns would be exclusive and yield 10.0 and
    // 20.0 instead of the solved values.
    ComputeCandidateAmplitudes(candidates, A, Solution({3.0, 4.0}), {10.0, 20.0}, amplitudes);
    EXPECT_EQ(amplitudes, (std::vector<double>{3.0, 4.0}));
}

TEST(PatternFitAmplitudes, CandidateWithoutPatternHasAmplitudeZero)
{
    DenseMatrix A(2, 2);
    A(0, 0) = 1.0;
    const std::vector<tagFitCandidate> candidates = {CandidateAt(500.0), tagFitCandidate()};
    std::vector<double> amplitudes;
    ComputeCandidateAmplitudes(candidates, A, Solution({3.0, 0.0}), {10.0, 20.0}, amplitudes);
    EXPECT_EQ(amplitudes, (std::vector<double>{10.0, 0.0}));
    // The vector still holds two values from the call before; with an empty matrix and solution it
    // has to end empty, although two candidates are passed.
    ComputeCandidateAmplitudes(candidates, DenseMatrix(), Solution({}), {}, amplitudes);
    EXPECT_TRUE(amplitudes.empty());
}
