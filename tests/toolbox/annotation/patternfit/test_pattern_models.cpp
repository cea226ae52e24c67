// The isotope-pattern models against numpy and scipy (pattern_fixture.inc,
// made by make_pattern_fixture.py): values, amplitudes and difference
// quotients of the Gaussian models, the EMG model against
// scipy.stats.exponnorm; weights, all-zero models, thread-count identity
// and the one-peak two-width model.
#include "toolbox/annotation/patternfit/GaussPattern.h"
#include "toolbox/annotation/patternfit/MrqBase.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

using namespace KORU::QOR;

namespace
{

#include "tests/toolbox/annotation/patternfit/pattern_fixture.inc"
#include "tests/toolbox/annotation/patternfit/narrow_emg_fixture.inc"

// The segment, offsets and intensities of the fixture, and room for the
// model's arrays.
struct SSegment
{
    // Empty offsets select the fixture's three peaks and replace the theory as well, so
    // intensities passed without offsets are lost. A caller with offsets of its own has to pass
    // one intensity per peak.
    explicit SSegment(int points = kFixturePoints, std::vector<double> offsets = {}, std::vector<double> theory = {})
        : x(static_cast<size_t>(points)), y(static_cast<size_t>(points)), offsets0(std::move(offsets)),
          intensities(std::move(theory)), work(5, std::vector<double>(static_cast<size_t>(points)))
    {
        for (int i = 0; i < points; ++i)
        {
            x[static_cast<size_t>(i)] = i;
            y[static_cast<size_t>(i)] = i < kFixturePoints ? kFixtureY[i] : 0.0;
        }
        if (offsets0.empty())
        {
            offsets0.assign(kFixtureOffsets, kFixtureOffsets + 3);
            intensities.assign(kFixtureIntensities, kFixtureIntensities + 3);
        }
    }
    // The model borrows raw pointers into these vectors and the address of intensities itself. The
    // segment has to outlive the model, and resizing a vector after binding would leave a stale
    // pointer; values changed in place are seen by the next evaluation. The peak count comes from
    // offsets0 alone.
    void Bind(CGaussPattern& model) const
    {
        model.n_peaksPattern = static_cast<int32_t>(offsets0.size());
        model.m_segmentSize = static_cast<int32_t>(x.size());
        model.m_indicesData = x.data();
        model.m_intensitiesData = y.data();
        model.m_indices0Theory = offsets0.data();
        model.intensities = &intensities;
    }
    // The cast picks the base overload; without it the call would resolve to this function again
    // and never end. Weights are not bound here: the tests hand work[3] to CGaussPatternV3
    // themselves.
    void Bind(CGaussPatternV1& model) { Bind(static_cast<CGaussPattern&>(model)), Arrays(model); }
    void Arrays(CGaussPatternV1& model)
    {
        model.m_pValues = work[0].data();
        model.m_pPositionStep = work[1].data();
        model.m_pSigmaStep = work[2].data();
    }
    // The arrays are dealt out in another order than for the Gaussian models: the values lie in
    // work[1] instead of work[0], and the weights in work[4], where the weight test reads them.
    void Bind(CExpModGaussPatternV3& model)
    {
        Bind(static_cast<CGaussPattern&>(model));
        model.m_pPositionStep = work[0].data();
        model.m_pValues = work[1].data();
        model.m_pTauStep = work[2].data();
        model.m_pSigmaStep = work[3].data();
        model.m_pWeights = work[4].data();
    }
    size_t Size() const { return x.size(); }

    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> offsets0;
    std::vector<double> intensities;
    std::vector<std::vector<double>> work;
};

struct SResult
{
    // Five slots serve both parameter layouts. With two fitted parameters the amplitude is read
    // from slot 3, with three from slot 4; the slot before it is expected to be 0 in the Gaussian
    // and EMG tests.
    std::vector<double> params = std::vector<double>(5, 0.0);
    std::vector<double> ymod;
    std::vector<double> dyda;
};

// The model writes its amplitude back into params, so the result keeps its own copy. Values and
// derivatives start at -1, which exposes entries left unwritten where a test expects 0. dyda is
// stored point by point: with 2 columns, point i has its entries at 2i and 2i + 1.
SResult Evaluate(CGaussPattern& model, size_t points, int columns, std::vector<double> params)
{
    SResult r;
    r.params = std::move(params);
    r.params.resize(5, 0.0);
    r.ymod.assign(points, -1.0);
    r.dyda.assign(points * static_cast<size_t>(columns), -1.0);
    tagPatternArgs args;
    args.params = r.params.data();
    args.ymod = r.ymod.data();
    args.dyda = r.dyda.data();
    args.nParams = columns;
    model.Evaluate(args);
    return r;
}

// Relative agreement, with an absolute floor for values near 0.
void ExpectClose(double actual, double expected, double relative, double floor, const char* what, size_t i)
{
    // The larger tolerance counts: with 1e-12 for both, an expected 50 may be off by 5e-11, while
    // an expected 0.1 gets 1e-12 instead of 1e-13.
    EXPECT_NEAR(actual, expected, std::max(std::fabs(expected) * relative, floor)) << what << " " << i;
}

} // namespace

TEST(PatternModels, GaussianValuesAmplitudesAndQuotientsAgreeWithNumpy)
{
    struct SCase
    {
        const char* name;
        bool weighted;
        const double* values;
        double amplitude;
        const double* dPosition;
        const double* dSigma;
    };
    const SCase cases[] = {{"V1", false, kV1Values, kV1Amplitude, kV1DPosition, kV1DSigma},
                           {"V3", true, kV3Values, kV3Amplitude, kV3DPosition, kV3DSigma}};
    for (const SCase& c : cases)
    {
        SSegment segment;
        CGaussPatternV3 v3;
        CGaussPatternV1 v1;
        segment.Bind(v1);
        segment.Bind(static_cast<CGaussPatternV1&>(v3));
        v3.m_pWeights = segment.work[3].data();
        CGaussPattern& model = c.weighted ? static_cast<CGaussPattern&>(v3) : v1;
        const SResult r = Evaluate(model, segment.Size(), 2, {kFixtureP0, kFixtureSigma});
        EXPECT_NEAR(r.params[3], c.amplitude, 1e-12 * std::fabs(c.amplitude)) << c.name;
        EXPECT_EQ(r.params[2], 0.0) << c.name;
        // Exact equality: the position must come back unchanged although the quotients need values
        // at a shifted one.
        EXPECT_EQ(r.params[0], kFixtureP0) << c.name;
        for (size_t i = 0; i < segment.Size(); ++i)
        {
            ExpectClose(r.ymod[i], c.values[i], 1e-12, 1e-12, c.name, i);
            // The quotients amplify rounding of the values by 1e8.
            ExpectClose(r.dyda[2 * i], c.dPosition[i], 1e-5, 1e-5, c.name, i);
            ExpectClose(r.dyda[2 * i + 1], c.dSigma[i], 1e-5, 1e-5, c.name, i);
        }
    }
}

TEST(PatternModels, WeightedGaussianWeightsTheFirstPeakFourOnlyAboveThreeTenths)
{
    const struct
    {
        // The bound is strict: exactly 0.3 keeps weight 1, and 0.300001 already gives 4.
        double first;
        double weight;
    } cases[] = {{0.3, 1.0}, {0.300001, 4.0}, {1.0, 4.0}};
    for (const auto& c : cases)
    {
        SSegment segment(kFixturePoints, {0.0, 10.3}, {c.first, 1.0});
        CGaussPatternV3 model;
        segment.Bind(static_cast<CGaussPatternV1&>(model));
        model.m_pWeights = segment.work[3].data();
        Evaluate(model, segment.Size(), 2, {15.0, 2.0});
        // Under the first peak (15 +- 6 sigma) the weight, far right of both 1.
        EXPECT_EQ(segment.work[3][15], c.weight) << c.first;
        // Point 4 is 11 left of the peak, just inside the 12 of 6 sigma. Point 59 is 33.7 to the
        // right of the second peak at 15 + 10.3 = 25.3.
        EXPECT_EQ(segment.work[3][4], c.weight) << c.first;
        EXPECT_EQ(segment.work[3][59], 1.0) << c.first;
    }
}

TEST(PatternModels, EmgAgreesWithScipyExponnorm)
{
    SSegment segment;
    CExpModGaussPatternV3 model;
    segment.Bind(model);
    const SResult r = Evaluate(model, segment.Size(), 3, {kEmgPosition, kEmgSigma, kEmgTau});
    EXPECT_EQ(r.params[3], 0.0);
    EXPECT_NEAR(r.params[4], kEmgAmplitude, 1e-9 * kEmgAmplitude);
    for (size_t i = 0; i < segment.Size(); ++i)
    {
        ExpectClose(r.ymod[i], kEmgValues[i], 1e-9, 1e-9, "EMG", i);
    }
}

TEST(PatternModels, EmgRaisesTauBelowATenThousandthOfSigma)
{
    SSegment segment;
    CExpModGaussPatternV3 model;
    segment.Bind(model);
    // The first tau is exactly the bound, the second far below it. Comparing bytes demands that
    // the smaller tau is replaced by the bound before any arithmetic uses it.
    const SResult raised = Evaluate(model, segment.Size(), 3, {kEmgPosition, kEmgSigma, 1e-4 * kEmgSigma});
    const SResult tiny = Evaluate(model, segment.Size(), 3, {kEmgPosition, kEmgSigma, 1e-9});
    EXPECT_EQ(std::memcmp(raised.ymod.data(), tiny.ymod.data(), raised.ymod.size() * sizeof(double)), 0);
    EXPECT_EQ(raised.params[4], tiny.params[4]);
    // Two all-zero lines would also compare equal; a positive amplitude rules that out.
    EXPECT_GT(tiny.params[4], 0.0);
}

// One line of unit area (sigma 1.2) with narrow tails, against the EMG
// density of narrow_emg_fixture.inc (mpmath): sigma / 30 lies where the
// product exp(e) erfc(-z) is finite everywhere; from about sigma / 37.7 on
// exp(e) overflows in the core of the line, which must still come out, and
// sum to its area, down to the clamp at sigma / 10,000, where the line is
// the Gaussian of the same area.
TEST(PatternModels, NarrowEmgTailsKeepTheLineAndItsArea)
{
    static_assert(std::size(kNarrowRatios) == std::size(kNarrowLines));
    for (size_t c = 0; c < std::size(kNarrowRatios); ++c)
    {
        const double* line = kNarrowLines[c];
        SSegment segment(kFixturePoints, {0.0}, {1.0});
        for (size_t i = 0; i < segment.Size(); ++i)
        {
            // With one peak of intensity 1, data of 100 times the density make the fitted
            // amplitude the area, so 100 is expected whatever the width of the tail.
            segment.y[i] = 100.0 * line[i];
        }
        CExpModGaussPatternV3 model;
        segment.Bind(model);
        const double tau = kNarrowSigma / kNarrowRatios[c];
        const SResult r = Evaluate(model, segment.Size(), 3, {kNarrowCentre, kNarrowSigma, tau});
        const double amplitude = r.params[4];
        // An ASSERT, because the values are divided by the amplitude below.
        ASSERT_GT(amplitude, 0.0) << kNarrowRatios[c];
        EXPECT_NEAR(amplitude, 100.0, 1e-10) << kNarrowRatios[c];
        // Far left tails (below 1e-30 of the top) may be left out.
        const double top = *std::max_element(line, line + kFixturePoints);
        double sum = 0.0;
        for (size_t i = 0; i < segment.Size(); ++i)
        {
            const double value = r.ymod[i] / amplitude;
            // The relative bound governs down to 1e-19 of the top, where 1e-11 of the value equals
            // the floor. Below that the floor takes over, so values under 1e-30 of the top may
            // even be 0.
            ExpectClose(value, line[i], 1e-11, 1e-30 * top, "narrow EMG", i);
            sum += value;
        }
        // The points are 1 apart, so the plain sum of the density stands for its integral.
        EXPECT_NEAR(sum, 1.0, 1e-12) << kNarrowRatios[c];
    }
}

TEST(PatternModels, EmgWeightsNegativeIntensitiesZero)
{
    SSegment segment;
    CExpModGaussPatternV3 model;
    segment.Bind(model);
    const SResult reference = Evaluate(model, segment.Size(), 3, {kEmgPosition, kEmgSigma, kEmgTau});
    // Making the negative points more negative changes neither weights nor
    // the weighted sums: the amplitude stays.
    for (double& v : segment.y)
    {
        if (v < 0.0)
        {
            // If negative points still counted, turning -2 into -100 would move the amplitude. No
            // rebinding is needed, since the values change inside the buffer the model already
            // points to.
            v *= 50.0;
        }
    }
    const SResult changed = Evaluate(model, segment.Size(), 3, {kEmgPosition, kEmgSigma, kEmgTau});
    EXPECT_EQ(changed.params[4], reference.params[4]);
    for (size_t i = 0; i < segment.Size(); ++i)
    {
        EXPECT_GE(segment.work[4][i], 0.0);
    }
}

TEST(PatternModels, EmgWithSigmaZeroStaysFiniteInsideTheParallelSections)
{
    SSegment segment(kFixturePoints * 40);
    CExpModGaussPatternV3 model;
    segment.Bind(model);
    // With sigma 0 the lower bound of tau, a ten-thousandth of sigma, is 0 as well, so raising tau
    // cannot be what keeps the values finite here.
    const SResult r = Evaluate(model, segment.Size(), 3, {kEmgPosition, 0.0, 0.0});
    for (size_t i = 0; i < segment.Size(); ++i)
    {
        EXPECT_TRUE(std::isfinite(r.ymod[i])) << i;
    }
    EXPECT_EQ(r.params[4], 0.0);
}

TEST(PatternModels, AllZeroModelGivesAmplitudeZeroAndZeroDerivatives)
{
    // With sigma 2, a line at -400 is 200 sigma from point 0, and exp(-200 * 200 / 2) underflows
    // to exactly 0. The sums behind the amplitude are then 0 too, and their quotient has to come
    // out as 0 rather than NaN.
    for (const double position : {-400.0, 900.0})
    {
        SSegment segment;
        CGaussPatternV1 v1;
        segment.Bind(v1);
        CGaussPatternV3 v3;
        segment.Bind(static_cast<CGaussPatternV1&>(v3));
        v3.m_pWeights = segment.work[3].data();
        for (CGaussPattern* model : {static_cast<CGaussPattern*>(&v1), static_cast<CGaussPattern*>(&v3)})
        {
            const SResult r = Evaluate(*model, segment.Size(), 2, {position, 2.0});
            EXPECT_EQ(r.params[3], 0.0) << position;
            for (size_t i = 0; i < r.dyda.size(); ++i)
            {
                EXPECT_EQ(r.dyda[i], 0.0) << position << " " << i;
            }
        }
        CExpModGaussPatternV3 emg;
        SSegment emgSegment;
        emgSegment.Bind(emg);
        const SResult r = Evaluate(emg, emgSegment.Size(), 3, {position, 2.0, 1.0});
        EXPECT_EQ(r.params[4], 0.0) << position;
        for (size_t i = 0; i < r.dyda.size(); ++i)
        {
            EXPECT_EQ(r.dyda[i], 0.0) << position << " " << i;
            // dyda has three entries per point, so i / 3 is the point: i = 7 belongs to point 2.
            EXPECT_EQ(r.ymod[i / 3], 0.0) << position;
        }
        // The two-width model guards its four sums too.
        CHalberdGaussPatternV2 halberd(3, kFixturePoints, segment.x.data(), segment.y.data(), segment.offsets0.data(),
                                       &segment.intensities, segment.work[0].data(), segment.work[1].data(),
                                       segment.work[2].data(), segment.work[3].data());
        // Slots 0 and 2 both hold positions, of the group and of the first peak, and both have to
        // lie off the segment for the whole model to be 0.
        const SResult h = Evaluate(halberd, segment.Size(), 3, {position, 2.0, position});
        EXPECT_EQ(h.params[4], 0.0) << position;
        for (size_t i = 0; i < h.dyda.size(); ++i)
        {
            EXPECT_EQ(h.dyda[i], 0.0) << position << " " << i;
        }
    }
}

TEST(PatternModels, EmgIsBitIdenticalOnOneAndFourThreads)
{
    // Six peaks over 400 points: enough work for the parallel sections.
    SSegment segment(400, {0.0, 10.0, 20.0, 30.0, 40.0, 50.0}, {1.0, 0.8, 0.5, 0.3, 0.15, 0.05});
    for (size_t i = 0; i < segment.Size(); ++i)
    {
        segment.y[i] = 100.0 * std::exp(-0.5 * std::pow((static_cast<double>(i) - 150.0) / 3.0, 2.0));
    }
    std::vector<SResult> results;
    for (const int threads : {1, 4})
    {
        omp_set_num_threads(threads);
        CExpModGaussPatternV3 model;
        segment.Bind(model);
        results.push_back(Evaluate(model, segment.Size(), 3, {147.3, 2.5, 1.7}));
    }
    // Without this, later tests in the process would go on with four threads.
    omp_set_num_threads(omp_get_num_procs());
    // The memcmp calls take their length from the first result, so unequal sizes must stop the
    // test here.
    ASSERT_EQ(results[0].ymod.size(), results[1].ymod.size());
    // Floating-point sums depend on the order of addition, so bit identity means that the grouping
    // of the sums may not follow the thread count. memcmp also tells 0.0 from -0.0, which
    // comparing the values would not.
    EXPECT_EQ(std::memcmp(results[0].ymod.data(), results[1].ymod.data(), results[0].ymod.size() * sizeof(double)),
              0);
    EXPECT_EQ(std::memcmp(results[0].dyda.data(), results[1].dyda.data(), results[0].dyda.size() * sizeof(double)),
              0);
    EXPECT_EQ(std::memcmp(results[0].params.data(), results[1].params.data(), 5 * sizeof(double)), 0);
}

TEST(PatternModels, OnePeakTwoWidthModelHasAZeroGroupColumnAndASingularStep)
{
    SSegment segment(kFixturePoints, {0.0}, {1.0});
    CHalberdGaussPatternV2 model(1, kFixturePoints, segment.x.data(), segment.y.data(), segment.offsets0.data(),
                                 &segment.intensities, segment.work[0].data(), segment.work[1].data(),
                                 segment.work[2].data(), segment.work[3].data());
    const SResult r = Evaluate(model, segment.Size(), 3, {20.0, 2.0, 15.2});
    EXPECT_GT(r.params[4], 0.0);
    bool firstMoves = false;
    for (size_t i = 0; i < segment.Size(); ++i)
    {
        // With a single peak, moving the group position in slot 0 changes no value, so its
        // quotient is exactly 0. Column 2, the position of the first peak, must change at least
        // one point.
        EXPECT_EQ(r.dyda[3 * i], 0.0) << i;
        firstMoves = firstMoves || r.dyda[3 * i + 2] != 0.0;
    }
    EXPECT_TRUE(firstMoves);
    CMrqBase mrq;
    std::vector<double> a = {20.0, 2.0, 15.2, 0.0, 0.0};
    const std::vector<double> sig(segment.Size(), 1.0);
    const double low[3] = {0.0, 0.0, 0.0};
    const double high[3] = {0.0, 0.0, 0.0};
    double covar[9] = {};
    double alpha[9] = {};
    double chisq = 0.0;
    double lambda = -1.0;
    // The zero column gives the 3 x 3 normal matrix a zero row and a zero column, so no step can
    // be solved for and the call has to report false.
    EXPECT_FALSE(mrq.MrqMin3Pulled(segment.y.data(), sig.data(), kFixturePoints, a.data(), low, high, covar, alpha,
                                   chisq, model, lambda, 0.01));
}
