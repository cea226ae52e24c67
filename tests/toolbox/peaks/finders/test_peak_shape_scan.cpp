// The enhanced sum finder's scan: the ring buffer of window sums, the
// candidates resolved at the crest or by the model fit, the tail test
// against the last accepted peak, the recorded rows and the subtraction
// that never makes a sum negative; the model quantities the scan reads are
// not clamped for the default options.
#include "tests/support/TransformatorDoubles.h"
#include "tests/toolbox/peaks/finders/EnhSumFinderTestSupport.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "wun/CalibrationServices.h"

#include "toolbox/peaks/finders/PeakShapeSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

constexpr double kLargest = std::numeric_limits<double>::max();

// The threshold (extra value 1) as the finder sets it for noise 1 and
// threshold 1.
tagPeakShapeOptions Options(int32_t rangeLength, double width = 2.5, int32_t points = 1)
{
    tagPeakShapeOptions o;
    o.SetExtraValue1(1.0);
    o.SetWidth(width);
    o.SetPoints(points);
    o.SetRangeLength(rangeLength);
    return o;
}

SPeakShapeScanInput Input(double noise = 1.0, double s = 1.0)
{
    SPeakShapeScanInput in;
    in.minIntensity = -kLargest;
    in.maxIntensity = kLargest;
    in.massLow = -kLargest;
    in.massHigh = kLargest;
    in.noise = noise;
    in.s = s;
    return in;
}

struct SScan
{
    uint32_t status = 0;
    std::vector<double> positions;
    std::vector<double> heights;
    double basePeak = -kLargest;
};

SScan RunScan(tagPeakShapeSettings& settings, const std::vector<double>& y, const SPeakShapeScanInput& in)
{
    SScan out;
    CSumPeakFinderResult result;
    out.status = settings.Scan(y.data(), static_cast<int64_t>(y.size()), 0, result, in, out.basePeak);
    out.positions = result.ColumnValues(SumColumn::DoubleIndex);
    out.heights = result.ColumnValues(SumColumn::AbsIntensity);
    return out;
}

SScan RunScan(const std::vector<double>& y, const tagPeakShapeOptions& o,
              const SPeakShapeScanInput& in = Input())
{
    tagPeakShapeSettings settings;
    settings.SetOptions(o);
    return RunScan(settings, y, in);
}

TEST(PeakShapeScan, DefaultOptionsReadNoClampedModelSum)
{
    for (const int32_t range : {100, 1000, 100000})
    {
        tagPeakShapeSettings settings;
        settings.SetOptions(Options(range));
        const PeakShapeModel& m = *settings.m_pModel;
        ASSERT_FALSE(m.error);
        const int64_t P = m.points;
        const int64_t A = P / 2;
        const int64_t B = P - A;
        const int64_t c = m.centreLessHalf + A;
        const int64_t W = settings.m_Options.GetSecondIntegerOption();
        const auto r = static_cast<int64_t>(std::trunc(settings.m_Options.GetWidth() + 0.5));
        const int64_t fit = m.fitPoints;
        // Every index the quantities D to Z, Q0-Q3, X, Gr, Gl, Gt and the
        // tail test's T(c - A + j), T(c - B + j) (j < fit) read.
        const int64_t lowest = std::min(
            {c - P - B - W, c - B - W, c - P - B, c - B - 1, c - A - 1, c - r - P, c + A - 1, c + A - W});
        const int64_t highest = std::max({c + A + 1, c + 1 - A, c + 1 - B, c - r + 1, c - A + fit - 1});
        EXPECT_GE(lowest, 0) << range;
        EXPECT_LE(highest, m.sumCount - 1) << range;
    }
}

TEST(PeakShapeScan, WithOnePointTheCrestComparesEachIntensityWithTheOneTwoBefore)
{
    // P = 1: the window sums are the intensities; the difference at i is
    // y[i] - y[i - 2], which first turns non-positive one point past the
    // top of a symmetric peak.
    tagPeakShapeSettings settings;
    settings.SetOptions(Options(200));
    std::vector<double> y(201, 0.0);
    uint32_t status = 1;
    ASSERT_EQ(settings.InitRunningSums(y.data(), 201, &status), settings.m_Options.GetFitPoints());
    y[100] = 10.0;
    y[101] = 20.0;
    y[102] = 10.0;
    const SScan scan = RunScan(settings, y, Input());
    EXPECT_EQ(scan.status, 1u);
    ASSERT_EQ(scan.positions.size(), 1u);
    EXPECT_NEAR(scan.positions[0], 101.0, 1e-9);
}

TEST(PeakShapeScan, IsolatedSymmetricPeakIsRecordedAtItsPositionWithItsHeight)
{
    for (const double x : {200.0, 200.25, 200.5, 200.8})
    {
        for (const auto& [width, points] : {std::pair{2.5, 1}, std::pair{4.0, 3}, std::pair{6.0, 5}})
        {
            const std::vector<double> y = Peaks(401, {{x, 1000.0}}, width);
            const SScan scan = RunScan(y, Options(400, width, points));
            EXPECT_EQ(scan.status, 1u);
            ASSERT_GE(scan.positions.size(), 1u) << x << " " << width;
            EXPECT_NEAR(scan.positions[0], x, 0.05) << x << " " << width;
            EXPECT_NEAR(scan.heights[0], 1000.0, 1.0) << x << " " << width;
            // The neighbour-pair limits of the subtraction take the model
            // at offset 0: for a peak between two points they can leave a
            // few per cent of it, which with the overlap fraction 0 is
            // recorded again at the same place.
            for (size_t k = 1; k < scan.heights.size(); ++k)
            {
                EXPECT_NEAR(scan.positions[k], x, 0.1);
                EXPECT_LT(scan.heights[k], 60.0);
            }
        }
    }
}

TEST(PeakShapeScan, ShortRangeRecordsNothing)
{
    // len = 10 <= P + fit + 1 with fit = min(10 - 1 - 1, 11) = 8.
    const std::vector<double> y = Peaks(11, {{5.0, 100.0}}, 2.5);
    const SScan scan = RunScan(y, Options(10));
    EXPECT_EQ(scan.status, 1u);
    EXPECT_TRUE(scan.positions.empty());
}

TEST(PeakShapeScan, StatusesOfTheScan)
{
    const std::vector<double> y = Peaks(401, {{200.0, 1000.0}}, 2.5);
    EXPECT_EQ(RunScan(y, Options(400), Input(0.0)).status, kEnhSumNoNoise);
    EXPECT_EQ(RunScan(y, Options(400), Input(-1.0)).status, kEnhSumNoNoise);
    // Points 20 at width 1: A = 10 and fit = trunc(4.5) + 1 = 5 ... the
    // model fit would read the sum 10 points ahead of one that exists 5.
    tagPeakShapeOptions o = Options(400, 1.0, 20);
    ASSERT_EQ(o.GetPoints(), 20);
    EXPECT_EQ(RunScan(y, o).status, kEnhSumModelUnusable);
}

TEST(PeakShapeScan, RangeShorterThanOneWindowReadsOnlyItsIntensities)
{
    tagPeakShapeSettings settings;
    settings.SetOptions(Options(1, 2.5, 5));
    // Two intensities, a window of five: the rest counts as 0.
    const std::vector<double> y{3.0, 4.0};
    uint32_t status = 1;
    settings.InitRunningSums(y.data(), 2, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_DOUBLE_EQ(settings.Sum(0), 7.0);
    EXPECT_DOUBLE_EQ(settings.Sum(-1), 7.0);
    EXPECT_DOUBLE_EQ(settings.Sum(-5), 0.0);
}

TEST(PeakShapeScan, TailTestAgainstTheLastAcceptedPeak)
{
    tagPeakShapeSettings settings;
    settings.SetOptions(Options(400));
    // f = 0: every later candidate with a positive height is accepted.
    EXPECT_TRUE(settings.AcceptPeak(100.0, 50, 0.0));
    EXPECT_TRUE(settings.AcceptPeak(0.001, 51, 0.0));
    EXPECT_FALSE(settings.AcceptPeak(0.0, 52, 0.0));
    // j truncated toward 0: 1.5 points before the last one is refused, less
    // than 1.5 points before is tested as at distance 0.
    EXPECT_TRUE(settings.AcceptPeak(1.0, 60, 0.0));
    EXPECT_FALSE(settings.AcceptPeak(1.0, 59, 0.5));
    EXPECT_TRUE(settings.AcceptPeak(1.0, 59, 0.4));
    // Beyond fit: accepted whatever the height.
    EXPECT_TRUE(settings.AcceptPeak(-5.0, 200, 0.0));

    tagPeakShapeOptions o = Options(400);
    o.SetSecondWidth(1.0);
    settings.SetOptions(o);
    EXPECT_TRUE(settings.AcceptPeak(100.0, 50, 0.0));
    // Under the full tail of the previous peak one point away.
    EXPECT_FALSE(settings.AcceptPeak(10.0, 51, 0.0));
}

TEST(PeakShapeScan, RejectedCandidateRaisesTheBasePeakAndKeepsTheScanGoing)
{
    const std::vector<double> y = Peaks(401, {{100.0, 1000.0}, {300.0, 500.0}}, 2.5);
    SPeakShapeScanInput in = Input();
    in.maxIntensity = 800.0;
    const SScan scan = RunScan(y, Options(400), in);
    EXPECT_EQ(scan.status, 1u);
    ASSERT_EQ(scan.positions.size(), 1u);
    EXPECT_NEAR(scan.positions[0], 300.0, 0.05);
    EXPECT_NEAR(scan.basePeak, 1000.0, 30.0);
}

TEST(PeakShapeScan, SubtractionNeverMakesASumNegativeNorAPositionNotANumber)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int run = 0; run < 40; ++run)
    {
        const double width = 1.0 + 8.0 * uniform(random);
        const auto points = static_cast<int32_t>(1 + 6 * uniform(random));
        std::vector<std::pair<double, double>> peaks;
        for (int k = 0; k < 30; ++k)
        {
            peaks.emplace_back(20.0 + 960.0 * uniform(random), 10.0 + 1000.0 * uniform(random));
        }
        std::vector<double> y = Peaks(1001, peaks, width, 5.0);
        for (double& v : y)
        {
            v += 3.0 * uniform(random);
        }
        tagPeakShapeOptions o = Options(1000, width, points);
        o.SetSecondWidth(uniform(random));
        tagPeakShapeSettings settings;
        settings.SetOptions(o);
        const SScan scan = RunScan(settings, y, Input(1.0, 3.0));
        ASSERT_TRUE(scan.status == 1u || scan.status == kEnhSumModelUnusable) << scan.status;
        for (const double sum : settings.m_Sums)
        {
            EXPECT_GE(sum, 0.0);
        }
        for (size_t k = 0; k < scan.positions.size(); ++k)
        {
            EXPECT_TRUE(std::isfinite(scan.positions[k]));
            EXPECT_TRUE(std::isfinite(scan.heights[k]));
        }
    }
}

TEST(PeakShapeScan, RowCarriesMassAndSignalToNoise)
{
    const std::vector<double> y = Peaks(401, {{200.0, 1000.0}}, 2.5);
    tagPeakShapeSettings settings;
    settings.SetOptions(Options(400));
    SPeakShapeScanInput in = Input();
    in.transformator = Koru::ZOP::NewZOPObject<CLinearTransformatorDouble>(100.0, 0.5);
    in.hasLevel = true;
    in.level = 10.0;
    CSumPeakFinderResult result;
    double basePeak = -kLargest;
    ASSERT_EQ(settings.Scan(y.data(), 401, 10, result, in, basePeak), 1u);
    ASSERT_EQ(result.ColumnValues(SumColumn::DoubleIndex).size(), 1u);
    const double position = result.ColumnValues(SumColumn::DoubleIndex)[0];
    EXPECT_NEAR(position, 210.0, 0.05);
    EXPECT_DOUBLE_EQ(result.ColumnValues(SumColumn::Mass)[0], 100.0 + 0.5 * position);
    EXPECT_DOUBLE_EQ(result.ColumnValues(SumColumn::SignalToNoise)[0],
                     result.ColumnValues(SumColumn::AbsIntensity)[0] / 10.0);
    EXPECT_DOUBLE_EQ(result.ColumnValues(SumColumn::Goodness)[0], -1.0);
    EXPECT_DOUBLE_EQ(result.ColumnValues(SumColumn::AuxIntensity)[0], 0.0);
}

TEST(PeakShapeScan, CalibratorFormsConvertTheCalibratorOnce)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    const CCalibrator calibrator(CLinearCalibrationConstants(100.0, 0.5));
    const std::vector<double> y = Peaks(401, {{200.0, 1000.0}}, 2.5);
    tagPeakShapeSettings settings;
    settings.SetOptions(Options(400));
    CSumPeakFinderResult result;
    double basePeak = -kLargest;
    ASSERT_EQ(settings.ScanWithCalibrator(y.data(), 401, 0, result, calibrator, Input(), basePeak), 1u);
    ASSERT_EQ(result.ColumnValues(SumColumn::Mass).size(), 1u);
    EXPECT_NEAR(result.ColumnValues(SumColumn::Mass)[0], 200.0, 0.01);
    EXPECT_EQ(settings.RecordPeakWithCalibrator(1000.0, 300, 0.0, result, 0, calibrator, Input(), basePeak),
              1u);
    EXPECT_DOUBLE_EQ(result.ColumnValues(SumColumn::Mass)[1], 250.0);
}

} // namespace
} // namespace KORU::TEST::FINDERS
