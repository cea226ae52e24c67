// The data reduction (type 30): the noise-guided point reduction of mode 0
// over the median baseline's noise (a double of type 5 here), the binning of
// mode 1 with the calibration of the coarser grid for TOF and TOF2 and none
// for other kinds, the parameter's refusals and the statuses that leave x
// and y as they were.
#include "tests/support/ConstantFunctionImp.h"
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/smoothing/ReduceData.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::TEST::FILTERS;

namespace
{

CFunction Constant(double value)
{
    return KORU::TEST::ConstantFunction(value);
}

// Stands in for the median baseline: a constant noise function, none, or a
// failing status.
class CMedianDouble : public CBaseLineFilterImp
{
public:
    CMedianDouble() { m_pParameter = std::make_unique<CMedianBaseLineParameter>(); }
    void Filter(const std::vector<double>*, std::vector<double>*, uint32_t* status) override
    {
        // Without this call the result carries no noise function, which the reduction answers with
        // status 3096. The cast is unchecked and relies on the inherited result being a
        // CBaseLineResult.
        if (s_withNoise)
            static_cast<CBaseLineResult&>(*m_pResult).SetNoiseFunction(Constant(s_noise));
        // The status is written whether or not a noise function was set, so a test can combine a
        // failing status with noise that is present.
        WriteStatus(status, s_status);
    }
    // The settings are static because the registered creator takes no arguments and the test never
    // sees the object it makes. They outlive a test, so a test that needs the double sets them
    // again through MedianDouble.
    static inline double s_noise = 1.0;
    static inline bool s_withNoise = true;
    static inline uint32_t s_status = 1;
};

// Sets status and noise switch together and registers the double as filter type 5. Called without
// arguments it brings back the working case after a test of failures; s_noise is not touched.
void MedianDouble(uint32_t status = 1, bool withNoise = true)
{
    CMedianDouble::s_status = status;
    CMedianDouble::s_withNoise = withNoise;
    RegisterFilterCreator(5, [] { return std::make_unique<CMedianDouble>(); });
}

std::vector<double> Indices(size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<double>(i);
    return x;
}

// FilterAxis takes a writable x, which the reduction needs because it shortens x together with y.
// The status starts at 0 and success is 1, so a call that never wrote it would be noticed.
uint32_t Reduce(CFilter& filter, std::vector<double>& x, std::vector<double>& y)
{
    uint32_t status = 0;
    filter.FilterAxis(&x, &y, &status);
    return status;
}

// Builds a filter for a single run. Tests that read the result or change the parameter afterwards
// keep their own filter and use the overload above.
uint32_t Reduce(const CReduceDataParameter& p, std::vector<double>& x, std::vector<double>& y)
{
    RegisterSmoothingFilters();
    uint32_t status = 0;
    CFilter filter(30, p, &status);
    EXPECT_EQ(status, 1u);
    return Reduce(filter, x, y);
}

CReduceDataParameter Binning(uint32_t k)
{
    CReduceDataParameter p;
    EXPECT_TRUE(p.SetMode(1));
    EXPECT_TRUE(p.SetBinningFactor(k));
    return p;
}

TEST(ReduceData, TenEqualPointsShrinkPassAfterPassToThree)
{
    MedianDouble();
    std::vector<double> x = Indices(10);
    std::vector<double> y(10, 3.0);
    // A default parameter has no mode and no factor set, so this also shows that the filter falls
    // back to mode 0 with a tolerance above zero.
    ASSERT_EQ(Reduce(CReduceDataParameter(), x, y), 1u);
    // 10 -> 6 (0, 2, 4, 6, 8, 9) -> 4 (0, 4, 8, 9) -> 3 (0, 8, 9).
    EXPECT_EQ(x, (std::vector<double>{0, 8, 9}));
    EXPECT_EQ(y, (std::vector<double>{3, 3, 3}));
}

TEST(ReduceData, PointsThatTheNeighboursCannotReplaceWithinTheNoiseStay)
{
    // By hand: the first pass drops 1 and 7 (8 points left), the second 2
    // (7 left); the third drops nothing more and ends the reduction.
    std::vector<double> x = Indices(10);
    std::vector<double> y{0, 0, 0, 0, 10, 0, 0, 0, 0, 0};
    // The noise is passed in directly, so no baseline filter is involved. Point 4 stands 10 above
    // its neighbours against a noise of 1, so it stays, and so do 3 and 5, which each have the
    // peak as a neighbour. Only flat points further out are thinned.
    ASSERT_EQ(CReduceDataImp::ReducePoints(1.0, x, y, std::vector<double>(10, 1.0)), 1u);
    EXPECT_EQ(x, (std::vector<double>{0, 3, 4, 5, 6, 8, 9}));
    EXPECT_EQ(y, (std::vector<double>{0, 0, 10, 0, 0, 0, 0}));
}

TEST(ReduceData, NoToleranceOrFewerThanFourPointsRemoveNothing)
{
    MedianDouble();
    CReduceDataParameter p;
    // A factor of zero switches the reduction off. All values equal 3, so a plain comparison with
    // zero tolerance could still have dropped points that match their neighbours exactly.
    ASSERT_TRUE(p.SetNoiseFactor(0.0));
    std::vector<double> x = Indices(10);
    std::vector<double> y(10, 3.0);
    ASSERT_EQ(Reduce(p, x, y), 1u);
    EXPECT_EQ(x, Indices(10));

    std::vector<double> three = Indices(3);
    std::vector<double> values(3, 3.0);
    ASSERT_EQ(Reduce(CReduceDataParameter(), three, values), 1u);
    EXPECT_EQ(three, Indices(3));
    EXPECT_EQ(values, std::vector<double>(3, 3.0));
}

TEST(ReduceData, BinsAverageWithSharedEndPointsHalvedForEvenFactors)
{
    struct Case
    {
        uint32_t k;
        std::vector<double> y;
        std::vector<double> x, expected;
    };
    const std::vector<double> y10{1, 2, 4, 8, 16, 32, 64, 128, 256, 512};
    const std::vector<double> y8{1, 2, 4, 8, 16, 32, 64, 128};
    // For factor 3 the bins are centred on 0, 3, 6 and 9: (1 + 2) / 2 = 1.5, then (4 + 8 + 16) /
    // 3, and at the end (256 + 512) / 2 = 384. For factor 2 the last bin also takes in the
    // leftover point 7 and reports its x, so the axis ends 4, 7. The five-point case gives two
    // bins that both hold the overall mean, 20 / 5 = 4.
    const Case cases[] = {
        {3, y10, {0, 3, 6, 9}, {1.5, 28.0 / 3.0, 224.0 / 3.0, 384.0}},
        {2,
         y8,
         {0, 2, 4, 7},
         {(1 + 0.5 * 2) / 1.5, (0.5 * 2 + 4 + 0.5 * 8) / 2, (0.5 * 8 + 16 + 0.5 * 32) / 2, (0.5 * 32 + 64 + 128) / 2.5}},
        {2, {1, 2, 3, 4, 10}, {0, 4}, {4, 4}},
        {1, y8, Indices(8), y8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "k " << c.k << " n " << c.y.size());
        std::vector<double> x = Indices(c.y.size());
        std::vector<double> y = c.y;
        ASSERT_EQ(Reduce(Binning(c.k), x, y), 1u);
        // No calibrator is set here, so x consists of values picked from the input and can be
        // compared exactly.
        EXPECT_EQ(x, c.x);
        ASSERT_EQ(y.size(), c.expected.size());
        for (size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(y[i], c.expected[i], 1e-12) << i;
    }
}

TEST(ReduceData, BinningATimeOfFlightGridScalesItsTimeStepAndHandsOutTheCalibration)
{
    KORU::TEST::WUN::RegisterClasses();
    struct Case
    {
        const char* what;
        CCalibrator calibrator;
        uint32_t mode;
    };
    const Case cases[] = {{"TOF", TOFCalibrator(), 1}, {"TOF2", CCalibrator(KORU::TEST::WUN::TOF2Constants()), 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CCalibrator original = c.calibrator;
        struct Grid
        {
            size_t n;
            uint32_t k;
            std::vector<uint32_t> indices; // of the bins on the input grid
        };
        // In the second grid the factor is 2 but the two bins lie at input indices 0 and 4. The
        // time step therefore has to grow by the real distance of the bins, 4, and not by the
        // binning factor.
        for (const Grid& g : {Grid{10, 3, {0, 3, 6, 9}}, Grid{5, 2, {0, 4}}})
        {
            CReduceDataParameter p = Binning(g.k);
            ASSERT_TRUE(p.SetCalibrator(c.calibrator));
            std::vector<double> x = Indices(g.n), y(g.n, 1.0);
            RegisterSmoothingFilters();
            uint32_t status = 0;
            CFilter filter(30, p, &status);
            ASSERT_EQ(Reduce(filter, x, y), 1u);
            ASSERT_EQ(x.size(), g.indices.size());
            for (size_t j = 0; j < x.size(); ++j)
            {
                // The input x holds plain indices, yet the output must hold masses: bin 2 of the
                // first grid has to carry the mass of input index 6. The tolerance is relative to
                // that mass.
                const double expected = original.IndexToMass(g.indices[j]);
                EXPECT_NEAR(x[j], expected, 1e-9 * expected) << j;
            }
            CReduceDataResult result;
            filter.GetResult(result, &status);
            ASSERT_EQ(status, 1u);
            std::unique_ptr<CCalibrator> binned;
            ASSERT_TRUE(result.GetCalibrator(binned));
            EXPECT_EQ(binned->GetCalibrationMode(), c.mode);
            // Index 1 of the binned calibration must give the same mass as the second bin's index
            // on the input grid, 3 or 4. This ties the calibration handed out to the x values
            // checked above.
            EXPECT_NEAR(binned->IndexToMass(1), original.IndexToMass(g.indices[1]), 1e-9 * x[1]);
        }
    }
}

TEST(ReduceData, BinningWithAnotherCalibrationKeepsThePickedXAndClearsAnEarlierResult)
{
    KORU::TEST::WUN::RegisterClasses();
    RegisterSmoothingFilters();
    CReduceDataParameter tof = Binning(3);
    ASSERT_TRUE(tof.SetCalibrator(TOFCalibrator()));
    uint32_t status = 0;
    CFilter filter(30, tof, &status);
    std::vector<double> x = Indices(10), y(10, 1.0);
    ASSERT_EQ(Reduce(filter, x, y), 1u);
    CReduceDataResult result;
    filter.GetResult(result, &status);
    TransformatorPtr held;
    ASSERT_TRUE(result.GetCalibrationTransformator(held));

    CReduceDataParameter icr = Binning(3);
    ASSERT_TRUE(icr.SetCalibrator(CCalibrator(KORU::TEST::WUN::ICRConstants())));
    // The same filter goes on with a new parameter, so a calibration stored by the first run would
    // still be there if the second did not clear it.
    filter.SetParameter(icr, &status);
    ASSERT_EQ(status, 1u);
    x = Indices(10);
    y.assign(10, 1.0);
    ASSERT_EQ(Reduce(filter, x, y), 1u);
    // With the ICR calibration x keeps the picked input values and is not turned into masses.
    EXPECT_EQ(x, (std::vector<double>{0, 3, 6, 9}));
    filter.GetResult(result, &status);
    // The result object is reused as well, so fetching the result again must also remove the
    // transformator it received from the first run.
    EXPECT_FALSE(result.GetCalibrationTransformator(held));
}

TEST(ReduceData, RefusalsAndFailuresLeaveXAndYUnchanged)
{
    RegisterSmoothingFilters();
    const std::vector<double> x0 = Indices(10);
    const std::vector<double> y0(10, 3.0);
    struct Case
    {
        const char* what;
        uint32_t medianStatus;
        bool withNoise;
        size_t xLength;
        uint32_t status;
    };
    // The failing baseline still supplies a noise function, so its status alone has to stop the
    // reduction. Each cause has its own status, and 1941 from the baseline is reported as 3095
    // rather than passed on.
    const Case cases[] = {
        {"baseline fails", 1941, true, 10, 3095},
        {"no noise function", 1, false, 10, 3096},
        {"lengths differ", 1, true, 9, 3093},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MedianDouble(c.medianStatus, c.withNoise);
        std::vector<double> x = Indices(c.xLength), y = y0;
        EXPECT_EQ(Reduce(CReduceDataParameter(), x, y), c.status);
        EXPECT_EQ(x, Indices(c.xLength));
        EXPECT_EQ(y, y0);
    }
    // Brings back a baseline that works, so the statuses below come from the arguments and not
    // from the last settings in the loop.
    MedianDouble();

    uint32_t status = 0;
    CFilter filter(30);
    std::vector<double> x = x0, y = y0;
    // x handed in read-only cannot follow y; a missing x is refused alike.
    filter.Filter(&x0, &y, &status);
    EXPECT_EQ(status, 3094u);
    filter.FilterAxis(nullptr, &y, &status);
    EXPECT_EQ(status, 3094u);
    filter.FilterAxis(&x, nullptr, &status);
    EXPECT_EQ(status, 3094u);
    EXPECT_EQ(y, y0);

    CReduceDataParameter seven;
    // The parameter accepts a mode the filter does not act on. Filtering then succeeds and leaves
    // both vectors alone, so status 1 does not prove that points were reduced.
    ASSERT_TRUE(seven.SetMode(7));
    filter.SetParameter(seven, &status);
    ASSERT_EQ(status, 1u);
    EXPECT_EQ(Reduce(filter, x, y), 1u);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);

    // A parameter of another filter family is refused with 3091, and a result object of another
    // family with 3092.
    filter.SetParameter(CMedianBaseLineParameter(), &status);
    EXPECT_EQ(status, 3091u);
    CBaseLineResult baseline;
    filter.GetResult(baseline, &status);
    EXPECT_EQ(status, 3092u);
}

TEST(ReduceData, ParameterRefusesNegativeAndUndefinedFactors)
{
    CReduceDataParameter p;
    // The outputs start at 9, so a getter that reports an unset value can be checked for leaving
    // its argument alone.
    uint32_t mode = 9, k = 9;
    double f = 9.0;
    EXPECT_FALSE(p.GetMode(mode));
    EXPECT_FALSE(p.GetNoiseFactor(f));
    EXPECT_FALSE(p.GetBinningFactor(k));
    EXPECT_EQ(mode, 9u);
    EXPECT_FALSE(p.SetNoiseFactor(-0.5));
    // NaN needs its own case: it compares false with any number, so a test for f < 0 alone would
    // let it through.
    EXPECT_FALSE(p.SetNoiseFactor(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(p.SetBinningFactor(0));
    // The refused calls must not mark the factor as set. Zero is valid for the noise factor below,
    // where it means no reduction, but not for the binning factor.
    EXPECT_FALSE(p.GetNoiseFactor(f));
    EXPECT_TRUE(p.SetNoiseFactor(0.0));
    EXPECT_TRUE(p.SetBinningFactor(4));
    EXPECT_TRUE(p.SetMode(1));

    // A copy through the parameter family keeps values and flags.
    const std::unique_ptr<CParameter> clone = p.Clone();
    // 51 is the type number of the parameter, not the filter type 30. The cast to a reference
    // below throws if the clone has lost its derived type.
    ASSERT_EQ(clone->GetType(), 51u);
    const auto& copy = dynamic_cast<const CReduceDataParameter&>(*clone);
    EXPECT_TRUE(copy.GetNoiseFactor(f));
    EXPECT_EQ(f, 0.0);
    EXPECT_TRUE(copy.GetBinningFactor(k));
    EXPECT_EQ(k, 4u);
    p.Reset();
    EXPECT_FALSE(p.GetMode(mode));
}

TEST(ReduceData, DirectCallsWithLengthsThatDifferChangeNothing)
{
    struct Case
    {
        const char* name;
        size_t nx, ny, noise;
    };
    for (const Case& c : {Case{"x shorter", 10, 20, 20}, Case{"x longer", 30, 20, 30}, Case{"short noise", 20, 20, 3}})
    {
        std::vector<double> x = Indices(c.nx);
        std::vector<double> y(c.ny, 2.0);
        EXPECT_EQ(CReduceDataImp::ReducePoints(1.0, x, y, std::vector<double>(c.noise, 1.0)), 3093u) << c.name;
        EXPECT_EQ(x, Indices(c.nx));
        EXPECT_EQ(y, std::vector<double>(c.ny, 2.0));
        // The case with equal x and y lengths differs only in its noise, which binning does not
        // take, so it ends here.
        if (c.nx == c.ny)
            continue;
        TransformatorPtr none;
        // The lengths are refused with 3093 even though there is no calibration, both with an
        // empty transformator and with a null calibrator.
        EXPECT_EQ(CReduceDataImp::BinPoints(3, x, y, none), 3093u) << c.name;
        EXPECT_EQ(CReduceDataImp::BinPointsWithCalibrator(3, x, y, nullptr), 3093u) << c.name;
        EXPECT_EQ(x, Indices(c.nx));
        EXPECT_EQ(y, std::vector<double>(c.ny, 2.0));
    }
}

} // namespace
