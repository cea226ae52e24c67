// Chemical-noise smoothing in the Fourier domain (filter type 24) and its
// resampling routine.
#include "tests/wun/WunTestSupport.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/ChemicalNoiseFourier.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using namespace KORU::QOR;

// mass = 100 + step * index.
CCalibrator Axis(double step)
{
    KORU::TEST::WUN::RegisterClasses();
    return CCalibrator(CLinearCalibrationConstants(100.0, step));
}

// The axis is read back from the calibrator itself, so x[i] and index i agree by construction.
// With a step of 0.05, 500 points run from 100 to 124.95.
std::vector<double> MassesOf(CCalibrator& calibrator, size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
    {
        x[i] = calibrator.IndexToMass(static_cast<uint32_t>(i));
    }
    return x;
}

struct SRun
{
    uint32_t status = 0;
    std::vector<double> y;
};

// Works on its own copy of y, so the caller can compare its spectrum with the result afterwards. A
// negative rangeEnd means the range end is left unset. The constructor and the filter call share
// one status variable, so the returned value is what stands there after filtering.
SRun Smooth(std::vector<double> y, CCalibrator& calibrator, const std::vector<double>& x, double rangeEnd = -1.0)
{
    RegisterSmoothingFilters();
    CChemNoiseParameter parameter;
    // EXPECT is used because the ASSERT macros of GoogleTest return without a value and do not
    // compile in a function that returns one.
    EXPECT_TRUE(parameter.SetCalibrator(calibrator));
    if (rangeEnd >= 0.0)
    {
        parameter.SetRangeEnd(rangeEnd);
    }
    SRun run;
    CFilter filter(24, parameter, &run.status);
    filter.Filter(&x, &y, &run.status);
    run.y = std::move(y);
    return run;
}

// The argument is 2 pi times the mass, so the ripple has a period of one mass unit, or 20 points
// at a step of 0.05. Level 100 and amplitude 30 keep the values between 70 and 130.
std::vector<double> Ripple(const std::vector<double>& x, double level, double amplitude)
{
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        y[i] = level + amplitude * std::cos(6.283185307179586 * x[i]);
    }
    return y;
}

TEST(ChemicalNoiseFourier, GridTransformatorMapsMassesToGridIndices)
{
    CCalibrator calibrator = Axis(0.05);
    const auto transformator = Koru::WUN::Transformation::ToTransformator(calibrator);
    ASSERT_TRUE(transformator);
    const std::vector<double> run = {1.0, 2.0, 3.0, 4.0, 5.0};
    double mean = 0.0;
    std::vector<double> grid;
    std::vector<double> values;
    TransformatorPtr gridTransformator;
    uint32_t status = 0;
    ResampleSegmentToMassGrid(run.data(), run.data() + run.size(), transformator, true, 2, mean, &grid, &values,
                              gridTransformator, &status);
    ASSERT_EQ(status, 1u);
    // m = 10 grid points over 100 .. 100.2, N = 32 > 20.
    ASSERT_EQ(values.size(), 32u);
    ASSERT_EQ(grid.size(), 32u);
    // Five points at a step of 0.05 span 0.2, and ten grid points over that span have nine gaps,
    // so dm is about 0.0222. The grid keeps this step beyond the data: point 31 lies near 100.689.
    const double dm = 0.2 / 9.0;
    EXPECT_NEAR(grid[31], 100.0 + 31.0 * dm, 1e-12);
    // The resampled run rises linearly from 1 to 5; the mean is its sum / N.
    EXPECT_NEAR(mean, 30.0 / 32.0, 1e-12);
    // The ten resampled values average 3 and sum to 30, so the mean over all 32 places is 0.9375
    // and the last data value becomes 4.0625. The mean is taken off the data points only: the
    // padding from index 10 on is exactly zero, not -0.9375.
    EXPECT_NEAR(values[9], 5.0 - mean, 1e-12);
    EXPECT_EQ(values[10], 0.0);
    ASSERT_TRUE(gridTransformator);
    std::vector<double> positions;
    // The new transformator must return fractional positions on the resampled grid. 4.5 * dm is
    // 0.1, so mass 100.1 lies halfway between grid points 4 and 5, whereas on the original axis it
    // is index 2.
    gridTransformator->MassesToDIndices({100.0, 100.0 + 4.5 * dm}, positions);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_NEAR(positions[0], 0.0, 1e-9);
    EXPECT_NEAR(positions[1], 4.5, 1e-9);

    // One point has no mass step.
    ResampleSegmentToMassGrid(run.data(), run.data() + 1, transformator, true, 1, mean, &grid, &values,
                              gridTransformator, &status);
    EXPECT_EQ(status, kResampleTooFewPoints);
}

TEST(ChemicalNoiseFourier, SegmentsOfTenMassUnitsAndTheUntouchedTail)
{
    // 25 mass units at 20 points each: two segments; the last 5 units stay.
    CCalibrator calibrator = Axis(0.05);
    const std::vector<double> x = MassesOf(calibrator, 500);
    const std::vector<double> u = Ripple(x, 100.0, 30.0);
    const SRun run = Smooth(u, calibrator, x);
    ASSERT_EQ(run.status, 1u);
    // Mass 120 is (120 - 100) / 0.05 = 400 on this axis, which leaves about 100 points in the
    // tail. They are compared exactly, because a tail that went through the transform and back
    // would already differ by rounding.
    const uint32_t tail = calibrator.MassToIndex(120.0);
    for (size_t i = tail; i < u.size(); ++i)
    {
        EXPECT_EQ(run.y[i], u[i]) << i;
    }
    // The two segments are filtered.
    EXPECT_NE(std::vector<double>(run.y.begin(), run.y.begin() + tail),
              std::vector<double>(u.begin(), u.begin() + tail));
    for (const double v : run.y)
    {
        EXPECT_GE(v, 0.0);
    }
}

TEST(ChemicalNoiseFourier, ShortRangesAndBadInputChangeNothing)
{
    CCalibrator calibrator = Axis(0.05);
    const std::vector<double> x = MassesOf(calibrator, 500);
    const std::vector<double> u = Ripple(x, 100.0, 30.0);
    // A range end 11 units above the start: nothing to do.
    const SRun shortRange = Smooth(u, calibrator, x, 111.0);
    EXPECT_EQ(shortRange.status, 1u);
    EXPECT_EQ(shortRange.y, u);
    // x of another length.
    const SRun mismatch = Smooth(u, calibrator, std::vector<double>(x.begin(), x.end() - 1));
    EXPECT_EQ(mismatch.status, kSmoothingBadInput);
    EXPECT_EQ(mismatch.y, u);
    // Segments of five or fewer points (0.4 points per mass unit) are skipped.
    CCalibrator coarse = Axis(2.5);
    // The axis runs from 100 to 197.5, far longer than two segments, so the range itself is no
    // reason to stop. Ten mass units hold only four points here, which is what makes the filter
    // pass over each segment and still report success.
    const std::vector<double> cx = MassesOf(coarse, 40);
    const std::vector<double> cu(40, 7.0);
    const SRun skipped = Smooth(cu, coarse, cx);
    EXPECT_EQ(skipped.status, 1u);
    EXPECT_EQ(skipped.y, cu);
}

TEST(ChemicalNoiseFourier, ZeroSpectrumStaysZero)
{
    CCalibrator calibrator = Axis(0.05);
    const std::vector<double> x = MassesOf(calibrator, 500);
    const std::vector<double> zero(500, 0.0);
    const SRun run = Smooth(zero, calibrator, x);
    EXPECT_EQ(run.status, 1u);
    for (const double v : run.y)
    {
        // A tolerance instead of equality leaves room for rounding in the transforms.
        EXPECT_NEAR(v, 0.0, 1e-12);
    }
}

TEST(ChemicalNoiseFourier, RepeatedRunsGiveTheSameResult)
{
    // The filter moves the index offset of its calibrator per segment and
    // restores it, so a second run starts from the same calibration.
    CCalibrator calibrator = Axis(0.05);
    const std::vector<double> x = MassesOf(calibrator, 500);
    const std::vector<double> u = Ripple(x, 100.0, 30.0);
    RegisterSmoothingFilters();
    CChemNoiseParameter parameter;
    ASSERT_TRUE(parameter.SetCalibrator(calibrator));
    uint32_t status = 0;
    // One filter object serves both runs. The Smooth helper would not do here, since it builds a
    // new filter per call and an offset left behind by the first run would go unseen.
    CFilter filter(24, parameter, &status);
    std::vector<double> first = u;
    std::vector<double> second = u;
    filter.Filter(&x, &first, &status);
    filter.Filter(&x, &second, &status);
    EXPECT_EQ(first, second);
    // Without this check the test would also pass if both runs returned their input.
    EXPECT_NE(first, u);
}

} // namespace
