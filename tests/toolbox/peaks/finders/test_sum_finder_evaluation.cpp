// The sum peak finder's evaluations of detected peaks and what follows
// them: the border-baseline correction, the Gaussian height limit with the
// signal-to-noise filter, the correction factors and the peak limit.

#include "tests/toolbox/peaks/finders/SumFinderTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

constexpr double kMissing = CSumPeakFinderResult::kMissing;

// One row of a hand-made result.
struct Row
{
    double index;
    double mass;
    double intensity;
    double sn;
    double left = kMissing;
    double right = kMissing;
    double area = kMissing;
    double fwhm = kMissing;
};

void Fill(CSumPeakFinderResult& result, const std::vector<Row>& rows)
{
    result.Clear();
    for (const Row& r : rows)
    {
        result.IndexValues().push_back(static_cast<uint32_t>(r.index + 0.5));
        result.ColumnValues(SumColumn::DoubleIndex).push_back(r.index);
        result.ColumnValues(SumColumn::Mass).push_back(r.mass);
        result.ColumnValues(SumColumn::AbsIntensity).push_back(r.intensity);
        result.ColumnValues(SumColumn::SignalToNoise).push_back(r.sn);
        result.ColumnValues(SumColumn::LeftIndex).push_back(r.left);
        result.ColumnValues(SumColumn::RightIndex).push_back(r.right);
        result.ColumnValues(SumColumn::Area).push_back(r.area);
        result.ColumnValues(SumColumn::Fwhm).push_back(r.fwhm);
        result.ColumnValues(SumColumn::AuxIntensity).push_back(0.0);
    }
    for (const SumColumn c :
         {SumColumn::Index, SumColumn::DoubleIndex, SumColumn::Mass, SumColumn::AbsIntensity,
          SumColumn::SignalToNoise, SumColumn::LeftIndex, SumColumn::RightIndex, SumColumn::Area,
          SumColumn::Fwhm, SumColumn::AuxIntensity})
    {
        result.SetHoldsColumn(c, true);
    }
}

// Gaussians of standard deviation `sigma` points at the given indexes.
std::vector<double> Peaks(size_t n, const std::vector<double>& centres, double sigma, double height)
{
    std::vector<double> y(n, 0.0);
    for (const double c : centres)
    {
        AddGaussian(y, c, sigma, height);
    }
    return y;
}

class SumFinderEvaluation : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterPeakFinders(); }

    // Runs the steps after the evaluation (no evaluation: both flags
    // false) on the finder's hand-made rows.
    static uint32_t Finish(CSumFinderProbe& finder, const std::vector<double>& y,
                           const AreaWidthTransformatorPtr& t, bool flags = false)
    {
        SSumSearchState state = StateFor(y);
        state.transformator = t;
        return finder.EvaluatePeaks(y, state, flags, flags);
    }
};

TEST_F(SumFinderEvaluation, DefaultsMeasureBordersAreasAndWidthsOnly)
{
    // Default switches: no Flag1, no centroid level, areas and widths asked
    // for. The rows keep detection's masses and heights and gain borders,
    // areas and widths, as the area-and-width evaluation alone gives them.
    const AreaWidthTransformatorPtr axis = LinearAxis(100.0, 0.01);
    const std::vector<double> y = Peaks(2000, {600.3, 1400.0}, 8.0, 1000.0);
    CSumPeakFinderParameter p;
    p.SetCalibrationTransformator(axis);
    p.SetPeakWidth(0.2);
    CSumFinderProbe finder(p);
    ASSERT_EQ(FindOn(finder, y), 1u);
    const CSumPeakFinderResult searched = finder.Result();
    ASSERT_EQ(searched.GetNumPeaks(), 2u);
    for (const SumColumn c : {SumColumn::Area, SumColumn::Fwhm, SumColumn::LeftIndex, SumColumn::RightIndex,
                              SumColumn::LeftY, SumColumn::RightY})
    {
        EXPECT_TRUE(searched.HoldsColumn(c));
    }

    CSumFinderProbe alone(p);
    SSumSearchState state = StateFor(y);
    state.transformator = axis;
    ASSERT_EQ(alone.DetectPeaks(y, state), 1u);
    const std::vector<double> detectedMass = Column(alone.Result(), SumColumn::Mass);
    ASSERT_EQ(alone.EvaluateAreaWidth(alone.Result(), y, axis, true, true), 1u);
    for (const SumColumn c : {SumColumn::Mass, SumColumn::AbsIntensity, SumColumn::Area, SumColumn::Fwhm,
                              SumColumn::LeftIndex, SumColumn::RightIndex})
    {
        EXPECT_EQ(Column(searched, c), Column(alone.Result(), c)) << static_cast<int>(c);
    }
    EXPECT_EQ(Column(searched, SumColumn::Mass), detectedMass);
    // Widths in mass units: a standard deviation of 8 points is 0.0188 mass
    // units at half maximum.
    EXPECT_NEAR(Column(searched, SumColumn::Fwhm)[0], 8.0 * 2.3548 * 0.01, 0.002);
    // The area of a Gaussian, 1000 * 8 * sqrt(2 pi) points of 0.01.
    EXPECT_NEAR(Column(searched, SumColumn::Area)[0], 1000.0 * 8.0 * std::sqrt(2.0 * M_PI) * 0.01, 2.0);
}

TEST_F(SumFinderEvaluation, BorderBaselineIsTheLineBetweenTheBorders)
{
    // Identity axis (mass = position); y is 10 at index 2 and 30 at index 8.
    std::vector<double> y(12, 0.0);
    y[2] = 10.0;
    y[8] = 30.0;
    struct Case
    {
        const char* name;
        Row row;
        double intensity;
        double sn;
        double baseline;
    };
    const Case cases[] = {
        // 10 + (5 - 2) (30 - 10) / (8 - 2) = 20.
        {"line at the mass", {5.0, 5.0, 100.0, 10.0, 2.0, 8.0}, 80.0, 8.0, 20.0},
        {"borders on one point subtract nothing", {5.0, 5.0, 100.0, 10.0, 5.0, 5.0}, 100.0, 10.0, 0.0},
        {"an undetermined ratio stays undetermined",
         {5.0, 5.0, 100.0, kMissing, 2.0, 8.0},
         80.0,
         kMissing,
         20.0},
        {"no borders, no baseline", {5.0, 5.0, 100.0, 10.0}, 100.0, 10.0, 0.0},
    };
    for (const Case& c : cases)
    {
        CSumPeakFinderParameter p;
        p.SetOption4(1);
        CSumFinderProbe finder(p);
        Fill(finder.Result(), {c.row});
        finder.CorrectBorderBaseline(y, IdentityAxis());
        EXPECT_DOUBLE_EQ(Column(finder.Result(), SumColumn::AbsIntensity)[0], c.intensity) << c.name;
        EXPECT_DOUBLE_EQ(Column(finder.Result(), SumColumn::SignalToNoise)[0], c.sn) << c.name;
        EXPECT_DOUBLE_EQ(Column(finder.Result(), SumColumn::AuxIntensity)[0], c.baseline) << c.name;
    }
}

TEST_F(SumFinderEvaluation, HeightIsLimitedToTheGaussianOfItsAreaAndWidth)
{
    const double limit = 10.0 * 0.9394372786996513 / 0.5;
    struct Case
    {
        const char* name;
        Row row;
        double intensity;
        double sn;
    };
    const Case cases[] = {
        {"above the limit", {5.0, 5.0, 25.0, 5.0, 2.0, 8.0, 10.0, 0.5}, limit, 5.0 * limit / 25.0},
        {"below the limit", {5.0, 5.0, 15.0, 5.0, 2.0, 8.0, 10.0, 0.5}, 15.0, 5.0},
        {"no width", {5.0, 5.0, 25.0, 5.0, 2.0, 8.0, 10.0, kMissing}, 25.0, 5.0},
        {"zero width", {5.0, 5.0, 25.0, 5.0, 2.0, 8.0, 10.0, 0.0}, 25.0, 5.0},
        {"no area", {5.0, 5.0, 25.0, 5.0, 2.0, 8.0, kMissing, 0.5}, 25.0, 5.0},
        {"no ratio", {5.0, 5.0, 25.0, kMissing, 2.0, 8.0, 10.0, 0.5}, limit, kMissing},
    };
    for (const Case& c : cases)
    {
        CSumFinderProbe finder;
        Fill(finder.Result(), {c.row});
        finder.LimitToGaussianHeight();
        ASSERT_EQ(finder.Result().GetNumPeaks(), 1u) << c.name;
        EXPECT_NEAR(Column(finder.Result(), SumColumn::AbsIntensity)[0], c.intensity, 1e-12) << c.name;
        EXPECT_NEAR(Column(finder.Result(), SumColumn::SignalToNoise)[0], c.sn, 1e-12) << c.name;
    }
    EXPECT_NEAR(limit, 18.79, 0.005);
}

TEST_F(SumFinderEvaluation, PostThresholdRemovesRowsBelowTheRatio)
{
    // No threshold given: 1.0. A ratio of exactly 1.0 stays; a row without a
    // ratio (no noise source) is not measured against it.
    CSumFinderProbe finder;
    Fill(finder.Result(),
         {{1.0, 1.0, 5.0, 0.99}, {3.0, 3.0, 5.0, 1.0}, {5.0, 5.0, 5.0, kMissing}, {7.0, 7.0, 5.0, 0.5}});
    finder.LimitToGaussianHeight();
    EXPECT_EQ(Column(finder.Result(), SumColumn::DoubleIndex), (std::vector<double>{3.0, 5.0}));

    // A given threshold; a negative one removes nothing.
    CSumPeakFinderParameter p;
    p.SetThreshSN(-1.0);
    CSumFinderProbe negative(p);
    Fill(negative.Result(), {{1.0, 1.0, 5.0, 0.0}, {3.0, 3.0, 5.0, 1.0}});
    negative.LimitToGaussianHeight();
    EXPECT_EQ(negative.Result().GetNumPeaks(), 2u);

    // Without areas and widths the post threshold does not apply.
    const std::vector<double> y(12, 0.0);
    CSumPeakFinderParameter post;
    post.SetOption5(true);
    CSumFinderProbe without(post);
    Fill(without.Result(), {{1.0, 1.0, 5.0, 0.99}});
    ASSERT_EQ(Finish(without, y, IdentityAxis(), false), 1u);
    EXPECT_EQ(without.Result().GetNumPeaks(), 1u);
}

TEST_F(SumFinderEvaluation, CorrectionFactorsScaleDeterminedAreas)
{
    const std::vector<double> y(12, 0.0);
    CSumFinderProbe finder;
    Fill(finder.Result(), {{1.0, 1.0, 5.0, 2.0, 0.0, 2.0, 10.0}, {5.0, 5.0, 5.0, 2.0, 4.0, 6.0, kMissing}});
    finder.Result().ColumnValues(SumColumn::ExtraIntensity) = {0.5, 0.5};
    finder.Result().SetHoldsColumn(SumColumn::ExtraIntensity, true);
    ASSERT_EQ(Finish(finder, y, IdentityAxis()), 1u);
    EXPECT_EQ(Column(finder.Result(), SumColumn::Area), (std::vector<double>{5.0, kMissing}));
}

TEST_F(SumFinderEvaluation, PeakLimitKeepsTheFirstByItsKey)
{
    const std::vector<double> y(12, 0.0);
    CSumPeakFinderParameter p;
    p.SetMaxNumberOfPeaks(2);
    p.SetOption9(4); // descending absolute intensity
    CSumFinderProbe finder(p);
    Fill(finder.Result(), {{1.0, 1.0, 5.0, 2.0}, {3.0, 3.0, 9.0, 2.0}, {5.0, 5.0, 7.0, 2.0}});
    ASSERT_EQ(Finish(finder, y, IdentityAxis()), 1u);
    EXPECT_EQ(Column(finder.Result(), SumColumn::AbsIntensity), (std::vector<double>{9.0, 7.0}));
}

class SumFinderCalibratedEvaluation : public SumFinderEvaluation
{
protected:
    static const AreaWidthTransformatorPtr& Axis()
    {
        static const AreaWidthTransformatorPtr axis = LinearAxis(100.0, 0.01);
        return axis;
    }
    // Two Gaussians of 20 points' standard deviation `apart` mass units
    // apart on mass = 100 + 0.01 i.
    static std::vector<double> Pair(double apart)
    {
        return Peaks(3000, {1000.0, 1000.0 + apart / 0.01}, 20.0, 1000.0);
    }
    static CSumPeakFinderParameter Calibrated(bool flag2, double level, bool flagB)
    {
        CSumPeakFinderParameter p;
        p.SetCalibrationTransformator(Axis());
        p.SetPeakWidth(0.3);
        p.SetFlag1(true);
        p.SetFlag2(flag2);
        p.SetFlag5(flagB);
        if (level != 0.0)
        {
            p.SetCentroidLevelPercent(level);
        }
        return p;
    }
    // A search with Flag1.
    static CSumPeakFinderResult Search(double apart, bool flag2, double level = 0.0, bool flagB = true)
    {
        CSumFinderProbe finder(Calibrated(flag2, level, flagB));
        EXPECT_EQ(FindOn(finder, Pair(apart)), 1u);
        return finder.Result();
    }
};

TEST_F(SumFinderCalibratedEvaluation, CandidatesCloserThanOneAndAHalfMassUnitsMerge)
{
    // The detected masses are set to exact values, so that the rule's
    // boundary itself is tested.
    struct Case
    {
        double apart;
        uint32_t rows;
    };
    for (const Case c : {Case{1.2, 1}, Case{1.5, 2}})
    {
        const std::vector<double> y = Pair(c.apart);
        CSumFinderProbe finder(Calibrated(false, 0.0, true));
        SSumSearchState state = StateFor(y);
        state.transformator = Axis();
        ASSERT_EQ(finder.DetectPeaks(y, state), 1u);
        ASSERT_EQ(finder.Result().GetNumPeaks(), 2u) << c.apart;
        finder.Result().ColumnValues(SumColumn::Mass) = {110.0, 110.0 + c.apart};
        ASSERT_EQ(finder.EvaluateCalibrated(finder.Result(), Axis(), y, 0.0, true, true), 1u);
        EXPECT_EQ(finder.Result().GetNumPeaks(), c.rows) << c.apart;
    }
    // Merged, the mass is the centroid of both peaks.
    const CSumPeakFinderResult merged = Search(1.2, false);
    ASSERT_EQ(merged.GetNumPeaks(), 1u);
    EXPECT_NEAR(Column(merged, SumColumn::Mass)[0], 110.0 + 0.6, 0.01);
    // Apart, each is its own centroid, with its width from the analysis.
    const CSumPeakFinderResult separate = Search(1.6, false);
    ASSERT_EQ(separate.GetNumPeaks(), 2u);
    EXPECT_NEAR(Column(separate, SumColumn::Mass)[0], 110.0, 0.002);
    EXPECT_NEAR(Column(separate, SumColumn::Mass)[1], 111.6, 0.002);
    EXPECT_NEAR(Column(separate, SumColumn::Fwhm)[0], 20.0 * 2.3548 * 0.01, 0.01);
}

TEST_F(SumFinderCalibratedEvaluation, CompactingEvaluationAnalysesTheWholeSpectrum)
{
    // Flag2: each peak is analysed over 0 .. n (the analysis reads no point
    // past the last) at half its height; the borders take the wider of the
    // calculator's and the analysis'.
    const CSumPeakFinderResult r = Search(1.5, true, 50.0);
    ASSERT_EQ(r.GetNumPeaks(), 2u);
    EXPECT_NEAR(Column(r, SumColumn::Mass)[0], 110.0, 0.02);
    EXPECT_NEAR(Column(r, SumColumn::Mass)[1], 111.5, 0.02);
    const std::vector<double> left = Column(r, SumColumn::LeftIndex);
    const std::vector<double> right = Column(r, SumColumn::RightIndex);
    EXPECT_LT(left[0], 1000.0);
    EXPECT_GT(right[1], 1150.0);
    EXPECT_LE(right[1], 2999.0);
    // Without widths the fwhm stays undetermined.
    const CSumPeakFinderResult noWidths = Search(1.5, true, 50.0, false);
    ASSERT_EQ(noWidths.GetNumPeaks(), 2u);
    EXPECT_DOUBLE_EQ(noWidths.ColumnValues(SumColumn::Fwhm)[0], kMissing);
}

// A finder that keeps the calculated widths in the calibrated evaluations,
// as the ion-noise finder does.
class CKeepWidthFinder : public CSumFinderProbe
{
public:
    using CSumFinderProbe::CSumFinderProbe;

protected:
    bool KeepsCalculatedWidth() const override { return true; }
};

TEST_F(SumFinderCalibratedEvaluation, FinderCanKeepTheCalculatedWidths)
{
    for (const bool flag2 : {false, true})
    {
        const std::vector<double> y = Pair(1.6);
        const CSumPeakFinderParameter p = Calibrated(flag2, 50.0, true);
        CKeepWidthFinder keeping(p);
        CSumPeakFinderParameter areaWidth = p;
        areaWidth.SetFlag1(false);
        areaWidth.SetCentroidLevelPercent(0.0);
        CSumFinderProbe calculated(areaWidth);
        ASSERT_EQ(FindOn(keeping, y), 1u);
        ASSERT_EQ(FindOn(calculated, y), 1u);
        ASSERT_EQ(keeping.Result().GetNumPeaks(), 2u) << flag2;
        EXPECT_EQ(Column(keeping.Result(), SumColumn::Fwhm), Column(calculated.Result(), SumColumn::Fwhm))
            << flag2;
        // The masses are the analysed centroids all the same.
        EXPECT_NEAR(Column(keeping.Result(), SumColumn::Mass)[1], 111.6, 0.002) << flag2;
    }
}

TEST_F(SumFinderCalibratedEvaluation, CentroidLevelPlacesThePeakAtItsUpperPartsCentroid)
{
    // A peak between two points: the centroid of its upper half lies at its
    // centre, where detection's interpolation is only near it.
    const AreaWidthTransformatorPtr axis = LinearAxis(100.0, 0.01);
    const std::vector<double> y = Peaks(2000, {1000.4}, 6.0, 1000.0);
    CSumPeakFinderParameter p;
    p.SetCalibrationTransformator(axis);
    p.SetPeakWidth(0.15);
    p.SetCentroidLevelPercent(50.0);
    CSumFinderProbe finder(p);
    ASSERT_EQ(FindOn(finder, y), 1u);
    ASSERT_EQ(finder.Result().GetNumPeaks(), 1u);
    EXPECT_NEAR(Column(finder.Result(), SumColumn::Mass)[0], 100.0 + 10.004, 0.0005);
    EXPECT_NEAR(Column(finder.Result(), SumColumn::Fwhm)[0], 6.0 * 2.3548 * 0.01, 0.005);
    EXPECT_GT(Column(finder.Result(), SumColumn::Area)[0], 0.0);
}

TEST_F(SumFinderEvaluation, PeakAreaIsInMassUnits)
{
    std::vector<double> y(11, 2.0);
    CSumFinderProbe finder;
    // Ten unit steps of 2.0 on an axis of 0.5 mass units per point.
    EXPECT_NEAR(finder.PeakArea(y, LinearAxis(0.0, 0.5), 0, 10), 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(finder.PeakArea(y, AreaWidthTransformatorPtr(), 0, 10), 0.0);
}

TEST_F(SumFinderEvaluation, AFinderThatSearchesAgainEvaluatesAsAFreshOne)
{
    // The finder keeps its area-and-width calculator between searches while
    // the version stays: each search, on a longer or a shorter spectrum and
    // after a change of version, must give every column a fresh finder
    // gives, bit for bit.
    struct SCase
    {
        size_t points;
        std::vector<double> centres;
        uint32_t version;
    };
    const std::vector<SCase> cases = {
        {3000, {600.3, 1400.0, 2210.7}, 1},
        {1500, {400.0, 905.5, 1455.0}, 1},
        {2600, {500.2, 530.0, 1800.4}, 1},
        {2000, {700.6, 1500.0}, 2},
        {2400, {650.0, 1650.3}, 0},
        {2400, {650.0, 1690.3}, 0},
    };
    const AreaWidthTransformatorPtr axis = LinearAxis(100.0, 0.01);
    const auto settings = [&](uint32_t version)
    {
        CSumPeakFinderParameter p;
        p.SetCalibrationTransformator(axis);
        p.SetPeakWidth(0.2);
        p.SetAreaWidthVersion(version);
        return p;
    };
    const auto bits = [](const std::vector<double>& values)
    {
        std::vector<uint64_t> out;
        for (const double v : values)
        {
            out.push_back(std::bit_cast<uint64_t>(v));
        }
        return out;
    };
    CSumFinderProbe again;
    for (size_t k = 0; k < cases.size(); ++k)
    {
        const SCase& c = cases[k];
        std::vector<double> y = Peaks(c.points, c.centres, 8.0, 1000.0);
        // Some noise, so that the borders do not fall on exact zeros.
        for (size_t i = 0; i < y.size(); ++i)
        {
            y[i] += 3.0 * std::sin(0.37 * static_cast<double>(i * (k + 1)));
        }
        uint32_t status = 0;
        again.SetParameter(settings(c.version), &status);
        ASSERT_EQ(status, 1u);
        ASSERT_EQ(FindOn(again, y), 1u) << k;
        CSumFinderProbe fresh(settings(c.version));
        ASSERT_EQ(FindOn(fresh, y), 1u) << k;
        ASSERT_GT(fresh.Result().GetNumPeaks(), 0u) << k;
        ASSERT_EQ(again.Result().GetNumPeaks(), fresh.Result().GetNumPeaks()) << k;
        EXPECT_EQ(again.Result().IndexValues(), fresh.Result().IndexValues()) << k;
        for (uint32_t column = static_cast<uint32_t>(SumColumn::DoubleIndex);
             column <= static_cast<uint32_t>(SumColumn::RightY); ++column)
        {
            const auto name = static_cast<SumColumn>(column);
            EXPECT_EQ(again.Result().HoldsColumn(name), fresh.Result().HoldsColumn(name)) << k << ' ' << column;
            EXPECT_EQ(bits(Column(again.Result(), name)), bits(Column(fresh.Result(), name))) << k << ' ' << column;
        }
    }
}

} // namespace
} // namespace KORU::TEST::FINDERS
