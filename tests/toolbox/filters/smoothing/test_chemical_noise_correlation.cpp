// Chemical-noise smoothing by model correlation (filter type 23) and its two
// correlation routines.
#include "tests/toolbox/filters/smoothing/fixtures/correlation_fixture.inc"
#include "tests/wun/TransformatorStubs.h"
#include "tests/wun/WunTestSupport.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/ChemicalNoiseCorrelation.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace KORU::QOR;

// mass = 100 + 0.1 index.
class CTenthAxis final : public KORU::TEST::WUN::CTransformatorStubs
{
public:
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override { return Koru::ZOP::NewZOPObject<CTenthAxis>(); }
    void GetText(std::string& text) const override { text = "tenth axis"; }
    // This and MassesToDIndices are inverses: index 3 lies at mass 100.3, and 100.3 leads back to
    // (100.3 - 100) / 0.1 = 3, up to rounding.
    double IndexToMass(int32_t index) const override { return 100.0 + 0.1 * static_cast<double>(index); }
    void MassesToDIndices(const std::vector<double>& masses, std::vector<double>& indices) const override
    {
        // The output is replaced, not extended, so a vector reused between calls holds one index
        // for each mass.
        indices.clear();
        for (const double m : masses)
        {
            // Indices stay fractional, so a mass between two points keeps its exact place.
            indices.push_back((m - 100.0) / 0.1);
        }
    }
};

TEST(ChemicalNoiseCorrelation, RoutinesMatchTheCorrelationOfThePaddedSeries)
{
    CFFT<double, double> fft(1);
    const TransformatorPtr axis = Koru::ZOP::NewZOPObject<CTenthAxis>();
    std::vector<double> lags;
    std::vector<double> autocorrelation;
    std::vector<double> normalisedAuto;
    uint32_t status = 0;
    ComputeMassAutocorrelation(fft, kCorrY, axis, &lags, &autocorrelation, &normalisedAuto, &status);
    ASSERT_EQ(status, 1u);
    ASSERT_EQ(autocorrelation.size(), kCorrAuto.size());
    for (size_t i = 0; i < kCorrAuto.size(); ++i)
    {
        EXPECT_NEAR(autocorrelation[i], kCorrAuto[i], 1e-9) << i;
        // The normalised series is the raw one divided by its value at lag 0, so it starts at 1.
        EXPECT_NEAR(normalisedAuto[i], kCorrAuto[i] / kCorrAuto[0], 1e-12) << i;
        EXPECT_NEAR(lags[i], 0.1 * static_cast<double>(i), 1e-12) << i;
    }

    std::vector<double> raw;
    std::vector<double> normalised;
    // The value of the autocorrelation at lag 0 goes in as the energy that scales the normalised
    // result, which ties this call to the routine tested above.
    ComputeModelCrossCorrelation(fft, kCorrY, axis, kCorrPositions, kCorrHeights, kCorrWidths, kCorrAuto[0], &lags,
                                 &raw, &normalised, &status);
    ASSERT_EQ(status, 1u);
    ASSERT_EQ(raw.size(), kCorrRaw.size());
    for (size_t i = 0; i < kCorrRaw.size(); ++i)
    {
        EXPECT_NEAR(raw[i], kCorrRaw[i], 1e-9) << i;
        EXPECT_NEAR(normalised[i], kCorrNormalised[i], 1e-9) << i;
    }
    // These lags run to both sides, from 12 steps of 0.1 below zero to 11 above, while the
    // autocorrelation's began at 0.
    EXPECT_NEAR(lags.front(), -1.2, 1e-12);
    EXPECT_NEAR(lags.back(), 1.1, 1e-12);
}

TEST(ChemicalNoiseCorrelation, RoutinesRefuseWhatTheyCannotCompute)
{
    CFFT<double, double> fft(1);
    const TransformatorPtr axis = Koru::ZOP::NewZOPObject<CTenthAxis>();
    std::vector<double> lags;
    std::vector<double> out;
    // One status serves all five calls. Neighbouring calls expect different codes, so a value left
    // over from the previous call cannot pass for a refusal.
    uint32_t status = 0;
    // Lags alone do not count as a result: with both series null there is nothing to compute.
    ComputeMassAutocorrelation(fft, kCorrY, axis, &lags, nullptr, nullptr, &status);
    EXPECT_EQ(status, kCorrelationNoOutput);
    // A single point is too short to correlate.
    ComputeMassAutocorrelation(fft, {4.0}, axis, &lags, &out, nullptr, &status);
    EXPECT_EQ(status, kCorrelationBadInput);
    // Twelve zeros have a sum of squares of 0. That is refused even though only the raw series is
    // asked for.
    ComputeMassAutocorrelation(fft, std::vector<double>(12, 0.0), axis, &lags, &out, nullptr, &status);
    EXPECT_EQ(status, kCorrelationZeroEnergy);
    // Two heights for one position and one width: the three lists must have equal lengths.
    ComputeModelCrossCorrelation(fft, kCorrY, axis, {100.3}, {1.0, 2.0}, {0.1}, 1.0, &lags, &out, nullptr, &status);
    EXPECT_EQ(status, kCorrelationBadInput);
    // The model is well formed here; the refusal comes from the energy of 0.0, by which nothing
    // can be scaled.
    ComputeModelCrossCorrelation(fft, kCorrY, axis, {100.3}, {1.0}, {0.1}, 0.0, &lags, &out, nullptr, &status);
    EXPECT_EQ(status, kCorrelationZeroEnergy);
}

// mass = 100 + step * index.
CCalibrator Axis(double step)
{
    KORU::TEST::WUN::RegisterClasses();
    return CCalibrator(CLinearCalibrationConstants(100.0, step));
}

struct SRun
{
    uint32_t status = 0;
    std::vector<double> x;
    std::vector<double> y;
};

// Runs filter 23 on a copy of the input, so that callers can compare the result with u point by
// point. A negative rangeEnd leaves the range end at the parameter's own default.
SRun Smooth(const std::vector<double>& u, double step, double rangeEnd = -1.0)
{
    RegisterSmoothingFilters();
    CCalibrator calibrator = Axis(step);
    SRun run;
    run.x.resize(u.size());
    for (size_t i = 0; i < u.size(); ++i)
    {
        // The masses come from the same calibrator that the parameter receives, so the x values
        // and the calibration describe one axis.
        run.x[i] = calibrator.IndexToMass(static_cast<uint32_t>(i));
    }
    CChemNoiseParameter parameter;
    EXPECT_TRUE(parameter.SetCalibrator(calibrator));
    if (rangeEnd >= 0.0)
    {
        parameter.SetRangeEnd(rangeEnd);
    }
    CFilter filter(23, parameter, &run.status);
    run.y = u;
    filter.Filter(&run.x, &run.y, &run.status);
    return run;
}

// A comb of narrow peaks at every nominal mass over a level of 5.
std::vector<double> Comb(size_t n, double step)
{
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double mass = 100.0 + step * static_cast<double>(i);
        // The distance to the nearest whole mass in units of 0.04. With a step of 0.05 the point
        // on a peak gets 105, its neighbour has d = 1.25 and gets about 50.8, and the next has d =
        // 2.5 and about 9.4.
        const double d = (mass - std::round(mass)) / 0.04;
        y[i] = 5.0 + 100.0 * std::exp(-0.5 * d * d);
    }
    return y;
}

TEST(ChemicalNoiseCorrelation, CombIsReducedInWholeSegmentsOnly)
{
    // 25 mass units at 20 points each: two segments, the last 5 units stay.
    const std::vector<double> u = Comb(500, 0.05);
    // A segment spans ten mass units, here 200 points. Two of them end at index 400, mass 120, and
    // the remaining 100 points make no whole segment.
    const SRun run = Smooth(u, 0.05);
    ASSERT_EQ(run.status, 1u);
    double before = 0.0;
    double after = 0.0;
    for (size_t i = 0; i < 400; ++i)
    {
        before += u[i];
        after += run.y[i];
        // The correction may only take away: a point neither falls below zero nor rises above its
        // input.
        EXPECT_GE(run.y[i], 0.0) << i;
        EXPECT_LE(run.y[i], u[i]) << i;
    }
    // A single point may keep its value, so the sums have to show that something was removed at
    // all.
    EXPECT_LT(after, before);
    for (size_t i = 400; i < u.size(); ++i)
    {
        EXPECT_EQ(run.y[i], u[i]) << i;
    }
}

TEST(ChemicalNoiseCorrelation, NothingChangesWithoutWork)
{
    const std::vector<double> u = Comb(500, 0.05);
    // A range of 11 mass units.
    const SRun shortRange = Smooth(u, 0.05, 111.0);
    // A range too short to work on is not an error: the status is 1 and the data stay as they
    // were.
    EXPECT_EQ(shortRange.status, 1u);
    EXPECT_EQ(shortRange.y, u);
    // A zero spectrum: every routine reports zero energy.
    const std::vector<double> zero(500, 0.0);
    const SRun zeros = Smooth(zero, 0.05);
    // Here the status does report the failure, yet the intensities are still left alone.
    EXPECT_EQ(zeros.status, kCorrelationZeroEnergy);
    EXPECT_EQ(zeros.y, zero);
    // Segments of five or fewer points (0.4 points per mass unit).
    const std::vector<double> coarse = Comb(40, 2.5);
    // With 2.5 mass units between points a segment of ten units holds only 4, too few to be
    // processed, so the whole spectrum passes through.
    const SRun skipped = Smooth(coarse, 2.5);
    EXPECT_EQ(skipped.y, coarse);
}

} // namespace
