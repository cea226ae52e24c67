// The fit flow of one pattern on hand-made workspaces over a linear axis:
// agreement with scipy.optimize.least_squares (fit_fixture.inc, made by
// make_fit_fixture.py), the tries, the EMG refinement, the two-width fit's
// height, and the 401 and 402 outcomes.
#include "tests/toolbox/annotation/patternfit/PatternFitTestSupport.h"
#include "toolbox/annotation/patternfit/GaussPattern.h"
#include "toolbox/annotation/patternfit/MrqWisp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::TEST::PATTERNFIT;

namespace
{

#include "tests/toolbox/annotation/patternfit/fit_fixture.inc"

// The fixture's spectrum and pattern (mass = 1000 + 0.01 i).
std::unique_ptr<CWispWorkspace> FixtureWorkspace(double sign = 1.0)
{
    // The fixture is copied because the sign is applied in place; -1 turns the peaks upside down
    // for the negative-height case while positions and widths stay the same.
    std::vector<double> y(kFitY, kFitY + kFitPoints);
    for (double& v : y)
    {
        v *= sign;
    }
    auto w = Workspace(y, 1000.0, 0.01, 5.0, 1003.0, 0.07, 500.0);
    w->patterns.push_back(SPattern().Input());
    // The record's start index is expected to equal this value, so the segment has to begin where
    // the fixture's own fit began.
    w->patterns[0].m_nSegmentStart = kFitStart;
    return w;
}

// The tolerance scales with the size of the expected value, so a negative expectation works too.
// An expected value of 0 would leave no tolerance and demand an exact match.
void ExpectRelative(double actual, double expected, double relative, const char* what)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * relative) << what;
}

} // namespace

// Positions and sigma are compared in points with an absolute tolerance; height, area and errors
// differ in scale and are compared relatively. The errors get 2e-3 instead of 1e-5, so they are
// held to the reference less tightly than the fitted values.
TEST(PatternFitFlow, GaussianFitAgreesWithScipyLeastSquares)
{
    auto w = FixtureWorkspace();
    CMrqWisp mrq;
    tagWispFitRecord record;
    ASSERT_EQ(mrq.WispPattern(*w, record), 1u);
    EXPECT_EQ(record.m_nStartIndex, static_cast<uint32_t>(kFitStart));
    // Both kFitStart and kFitEnd belong to the segment, hence the + 1.
    EXPECT_EQ(record.m_nSegmentSize, static_cast<uint32_t>(kFitEnd - kFitStart + 1));
    EXPECT_NEAR(record.m_dPosition, kFitPosition, 1e-4);
    EXPECT_EQ(record.m_dPositionCopy, record.m_dPosition);
    EXPECT_NEAR(record.m_dSigma, kFitSigma, 1e-4);
    EXPECT_EQ(record.m_dSigmaCopy, record.m_dSigma);
    ExpectRelative(record.m_dHeight, kFitHeight, 1e-5, "height");
    ExpectRelative(record.m_dArea, kFitArea, 1e-5, "area");
    ExpectRelative(record.m_dFwhm, kFitFwhm, 1e-5, "fwhm");
    ExpectRelative(record.m_dPositionError, kFitPositionError, 2e-3, "position error");
    ExpectRelative(record.m_dSigmaError, kFitSigmaError, 2e-3, "sigma error");
    // The reference is chi-square divided by the number of points, not the plain sum of squares.
    ExpectRelative(record.m_dChiSquare, kFitChiSquarePerPoint, 1e-7, "chi-square");
    EXPECT_EQ(record.m_dNoise, 5.0);
    EXPECT_EQ(record.m_dEmgTau, 0.0);
    // An ASSERT, because the curve is indexed below; a short vector would otherwise be read past
    // its end.
    ASSERT_EQ(record.m_Curve.size(), 2 * record.m_nSegmentSize);
    // The curve is the model at the fit: its value at the first line.
    const size_t top = static_cast<size_t>(std::lround(record.m_dPosition)) - record.m_nStartIndex;
    // The rounded index can lie up to half a point from the true top. With a sigma of 3 points a
    // Gaussian has lost 1 - exp(-0.25 / 18), about 1.4 %, there, so 2 % is enough.
    EXPECT_NEAR(record.m_Curve[top], kFitHeight, 0.02 * kFitHeight);
    EXPECT_EQ(mrq.GetLastTries(), std::vector<int64_t>{0});
}

// TriesToRun is called directly, without a fit. In mode 0 the click index decides, in mode 1 delta
// or, for unchanged data without refinement, the fixed tries -2 to 0. A try t survives only if p0
// + t x spacing lies within start and end, both included.
TEST(PatternFitFlow, TriesFollowTheClickMassTheCentroidsAndTheSegment)
{
    struct SCase
    {
        const char* name;
        uint8_t fitMode;
        double clickMass;
        bool unchanged;
        uint8_t refine;
        double p0;
        // Counted in line spacings, not points: 1.6 with a spacing of 10 points reaches try 2,
        // whereas 0.75 in either direction still gives the single try 0.
        double delta;
        // Expected in ascending order; the vector comparison fails on a different order as well as
        // on different members.
        std::vector<int64_t> tries;
        double spacing = 10.0;
        int32_t start = 100;
        int32_t end = 400;
    };
    // The huge delta is stopped by the segment: 250 + 15 x 10 = 400 is the end and still counts,
    // try 16 at 410 does not. In the same way a p0 of 100 loses try -1 at 90, and a p0 of 400
    // loses try 1 at 410. With a spacing of 0 the tries all stay at 250, so none is dropped.
    const std::vector<SCase> cases = {
        {"click 3500.0", 0, 3500.0, false, 0, 250.0, 0.0, {0}},
        {"click above", 0, 3500.5, false, 0, 250.0, 0.0, {-1, 0, 1}},
        {"delta 0.75", 1, 1000.0, false, 0, 250.0, 0.75, {0}},
        {"delta -0.75", 1, 1000.0, false, 0, 250.0, -0.75, {0}},
        {"delta 1.6", 1, 1000.0, false, 0, 250.0, 1.6, {0, 1, 2}},
        {"delta -1.6", 1, 1000.0, false, 0, 250.0, -1.6, {-2, -1, 0}},
        {"unchanged data", 1, 1000.0, true, 0, 250.0, 1.6, {-2, -1, 0}},
        {"unchanged, refined", 1, 1000.0, true, 1, 250.0, 1.6, {0, 1, 2}},
        // Index 1000 is one past the data: "not equal", so delta decides.
        {"reference off the data", 1, 1000.0, true, 0, 1000.0, 0.0, {0}, 10.0, 900, 1100},
        {"start counts", 0, 3600.0, false, 0, 100.0, 0.0, {0, 1}},
        {"end counts", 0, 3600.0, false, 0, 400.0, 0.0, {-1, 0}},
        {"one peak: no spacing", 0, 3600.0, false, 0, 250.0, 0.0, {-1, 0, 1}, 0.0},
        {"huge delta", 1, 1000.0, false, 0, 250.0, 2.6e10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"NaN delta", 1, 1000.0, false, 0, 250.0, NAN, {0}},
    };
    for (const SCase& c : cases)
    {
        // mass = 3000 + 0.5 i: the click index 1000 is at 3500.0.
        std::vector<double> y(1000, 2.0);
        auto w = Workspace(y, 3000.0, 0.5, 1.0, 3100.0, 0.5, 10.0);
        // The inverse of the mass axis: 3600.0 gives (3600 - 3000) / 0.5 = 1200. Rounding keeps a
        // quotient just under a whole number from falling to the index below.
        w->m_nClickIndex = static_cast<uint32_t>(std::lround((c.clickMass - 3000.0) / 0.5));
        if (c.clickMass == 3500.5)
        {
            w->m_nClickIndex = 1001;
        }
        w->m_bFitMode = c.fitMode;
        w->m_bRefineByCorrelation = c.refine;
        // The data are 2.0 throughout, so filling the second buffer with 3.0 makes the two differ
        // at whichever index is compared.
        if (!c.unchanged)
        {
            w->m_vBuffer2.assign(1000, 3.0);
        }
        CMrqWisp mrq;
        EXPECT_EQ(mrq.TriesToRun(*w, c.p0, c.spacing, c.delta, c.start, c.end), c.tries) << c.name;
    }
}

TEST(PatternFitFlow, AZeroSumSegmentRunsOnlyTriesInsideIt)
{
    // Fit mode, data changed at the pattern: the tries follow the centroid
    // difference. Two points of opposite sign sum to 1e-9, which would put
    // the segment centroid 10^9 points away.
    std::vector<double> y(1000, 0.0);
    // The first moment is 320 - 321 + 321e-9, about -1; divided by the sum of 1e-9 it gives a
    // centroid near -10^9.
    y[320] = 1.0;
    y[321] = -1.0 + 1e-9;
    auto w = Workspace(y, 1000.0, 0.01, 5.0, 1003.0, 0.07, 500.0);
    w->patterns.push_back(SPattern().Input());
    w->m_bFitMode = 1;
    w->m_vBuffer2.assign(1000, 1.0);
    CMrqWisp mrq;
    tagWispFitRecord record;
    // The returned status is left unchecked: whether this signal can be fitted does not matter,
    // only which tries were chosen.
    mrq.WispPattern(*w, record);
    const std::vector<int64_t>& tries = mrq.GetLastTries();
    // Tighter than the range check below, which alone would admit tries -5 to 9 at about 50.1
    // points each.
    EXPECT_LE(tries.size(), 5u);
    for (const int64_t t : tries)
    {
        // The first line is at (1003 - 1000) / 0.01 = 300, and one try moves it by a line spacing
        // of 1.00235 / 2 in mass, about 50.1 points.
        const double x0 = 300.0 + static_cast<double>(t) * 1.00235 / 2.0 / 0.01;
        EXPECT_GE(x0, 0.0) << t;
        EXPECT_LE(x0, 773.0) << t;
    }
}

// The fixture stays the same and only the model number changes, so differences in the record come
// from the model. Fields that belong to another model must still hold 0.
TEST(PatternFitFlow, OnlyFitModelOneRefinesWithAnEmg)
{
    for (const uint32_t model : {0u, 1u, 2u, 3u})
    {
        auto w = FixtureWorkspace();
        w->m_nFitModel = model;
        CMrqWisp mrq;
        tagWispFitRecord record;
        ASSERT_EQ(mrq.WispPattern(*w, record), 1u) << model;
        if (model == 1)
        {
            EXPECT_GT(record.m_dEmgTau, 0.0);
            // A whole point of tolerance, against 1e-4 for the plain Gaussian: the exponential
            // tail takes up part of the peak's offset, so the EMG's position parameter need not
            // match the Gaussian centre.
            EXPECT_NEAR(record.m_dEmgPosition, kFitPosition, 1.0);
            EXPECT_EQ(record.m_dEmgHeight, record.m_dHeight);
            EXPECT_GT(record.m_dEmgChiSquare, 0.0);
            EXPECT_EQ(record.m_dAreaCopy, record.m_dArea);
            EXPECT_NEAR(record.m_dHeight, kFitHeight, 0.05 * kFitHeight);
        }
        else
        {
            EXPECT_EQ(record.m_dEmgTau, 0.0) << model;
            EXPECT_EQ(record.m_dEmgPosition, 0.0) << model;
        }
        // Checks both directions: the field is filled for model 2 and stays 0 for the other three.
        EXPECT_EQ(record.m_dMassFirst != 0.0, model == 2) << model;
    }
}

TEST(PatternFitFlow, EmgHeightWithoutAMaximumIsTheCurveValue)
{
    // Widths that convert to NaN leave the EMG maximum search without a
    // bracket: the height is the curve's value at the EMG position and the
    // area stays the Gaussian one.
    auto w = FixtureWorkspace();
    w->m_nFitModel = 1;
    // The workspace holds its transformator through a base pointer; the switch for NaN widths
    // exists only on the test's linear class.
    auto* linear = dynamic_cast<CLinearTransformator*>(w->m_Transformator.get());
    ASSERT_NE(linear, nullptr);
    linear->nanWidths = true;
    CMrqWisp mrq;
    tagWispFitRecord record;
    ASSERT_EQ(mrq.WispPattern(*w, record), 1u);
    // Proves that the EMG refinement ran; without it the height would simply be the Gaussian one
    // and the checks below would say nothing about the fallback.
    ASSERT_GT(record.m_dEmgTau, 0.0);
    // Rounds to the nearest point, then makes the index relative to the segment, since the curve
    // starts at the segment's first point.
    const size_t i = static_cast<size_t>(std::trunc(record.m_dEmgPosition + 0.5)) - record.m_nStartIndex;
    EXPECT_EQ(record.m_dHeight, record.m_Curve[i]);
    EXPECT_TRUE(std::isfinite(record.m_dHeight));
    EXPECT_EQ(record.m_dEmgHeight, record.m_dHeight);
    // The area depends on the converted width and is therefore NaN here. NaN never compares equal
    // to itself, so the two fields are tested one by one.
    EXPECT_TRUE(std::isnan(record.m_dAreaCopy) && std::isnan(record.m_dArea));
}

// The linear amplitude is not in the record by itself, so the model is evaluated once more at the
// recorded parameters and its amplitude compared with the recorded height.
TEST(PatternFitFlow, TwoWidthHeightIsTheAmplitudeAtTheFinalParameters)
{
    auto w = FixtureWorkspace();
    w->m_nFitModel = 2;
    CMrqWisp mrq;
    tagWispFitRecord record;
    ASSERT_EQ(mrq.WispPattern(*w, record), 1u);
    EXPECT_NEAR(record.m_dMassFirst, 1003.0, 0.01);
    EXPECT_NEAR(record.m_dMassShift, record.m_dMassFirst - record.m_dMassGroup, 1e-12);
    // The two-width model evaluated at the kept parameters.
    const size_t points = record.m_nSegmentSize;
    std::vector<double> x(points);
    std::vector<double> y(kFitY + kFitStart, kFitY + kFitStart + points);
    for (size_t i = 0; i < points; ++i)
    {
        // Absolute data indices, not positions within the segment, because the masses converted
        // for q below are absolute indices too.
        x[i] = static_cast<double>(kFitStart + static_cast<int>(i));
    }
    const SPattern pattern;
    std::vector<double> offsets;
    for (const double m : pattern.Masses())
    {
        // Distance of each line from the first one in points: the mass difference divided by the
        // axis step of 0.01.
        offsets.push_back((m - pattern.Masses()[0]) / 0.01);
    }
    // The model receives raw pointers into these vectors, so they must neither be resized nor
    // destroyed before Evaluate has run.
    std::vector<std::vector<double>> work(4, std::vector<double>(points));
    CHalberdGaussPatternV2 model(4, static_cast<int32_t>(points), x.data(), y.data(), offsets.data(),
                                 &pattern.intensities, work[0].data(), work[1].data(), work[2].data(),
                                 work[3].data());
    // Three fitted entries, with the two masses turned back into indices, followed by two slots
    // that Evaluate fills with its linear results.
    double q[5] = {(record.m_dMassGroup - 1000.0) / 0.01, record.m_dSigma, (record.m_dMassFirst - 1000.0) / 0.01,
                   0.0, 0.0};
    std::vector<double> ymod(points);
    // One derivative per fitted parameter and point.
    std::vector<double> dyda(3 * points);
    tagPatternArgs args;
    args.params = q;
    args.ymod = ymod.data();
    args.dyda = dyda.data();
    args.nParams = 3;
    model.Evaluate(args);
    // q[4] started at 0 and now holds the amplitude of the whole pattern; times the first
    // intensity it is the height of the first line. The tolerance covers the trip from index to
    // mass and back.
    EXPECT_NEAR(record.m_dHeight, q[4] * pattern.intensities[0], 1e-7 * std::fabs(record.m_dHeight));
}

TEST(PatternFitFlow, NoTryOnTheSegmentGives401)
{
    // The first line lies below the data: its only try starts off the
    // segment.
    SPattern pattern;
    // Puts the first line at (999 - 1000) / 0.01 = -100, while the fourth, at about 50, is still
    // on the data. The pattern thus has a window, and the 401 comes from the tries.
    pattern.mono = 999.0;
    auto w = Workspace(std::vector<double>(kFitY, kFitY + kFitPoints), 1000.0, 0.01, 5.0, 999.0, 0.07, 500.0);
    w->patterns.push_back(pattern.Input());
    CMrqWisp mrq;
    tagWispFitRecord record;
    EXPECT_EQ(mrq.WispPattern(*w, record), 401u);
    EXPECT_TRUE(mrq.GetLastTries().empty());
    // The status is not sticky: the next pattern fits.
    auto good = FixtureWorkspace();
    // The same object is used again on purpose, since a new one could not show that the 401 was
    // forgotten.
    EXPECT_EQ(mrq.WispPattern(*good, record), 1u);
}

// The three variants are a first line at index 5000, a pattern with no lines, and one with fewer
// intensities than masses.
TEST(PatternFitFlow, PatternOffTheDataOrWithoutLinesGives401WithoutTouchingTheRecord)
{
    for (const int variant : {0, 1, 2})
    {
        auto w = FixtureWorkspace();
        if (variant == 0)
        {
            SPattern above;
            above.mono = 1050.0;
            w->patterns[0] = above.Input();
        }
        else if (variant == 1)
        {
            w->patterns[0].massesTheory.clear();
            w->patterns[0].intensities.clear();
        }
        else
        {
            w->patterns[0].intensities.resize(2);
        }
        CMrqWisp mrq;
        tagWispFitRecord record;
        // A marker that no fit on this axis would produce; finding it afterwards shows the record
        // was not written.
        record.m_dPosition = -3.0;
        EXPECT_EQ(mrq.WispPattern(*w, record), 401u) << variant;
        EXPECT_EQ(record.m_dPosition, -3.0) << variant;
        // The 401 is only returned; the object's own status stays 1 and later fits can run.
        EXPECT_EQ(mrq.GetStatus(), 1u) << variant;
    }
}

// Unlike 401, a 402 remains in the object: a pattern that fits on a new object is answered with
// 402 here. A caller that wants to go on needs another object.
TEST(PatternFitFlow, NegativeHeightGives402AndStays)
{
    auto w = FixtureWorkspace(-1.0);
    CMrqWisp mrq;
    tagWispFitRecord record;
    EXPECT_EQ(mrq.WispPattern(*w, record), 402u);
    // The record is filled in despite the error status, so a caller has to look at the status
    // before using it.
    EXPECT_LT(record.m_dHeight, 0.0);
    EXPECT_EQ(record.m_nSegmentSize, static_cast<uint32_t>(kFitEnd - kFitStart + 1));
    auto good = FixtureWorkspace();
    tagWispFitRecord next;
    EXPECT_EQ(mrq.WispPattern(*good, next), 402u);
}

TEST(PatternFitFlow, IndexesOutsideTheWorkspaceGive432)
{
    for (const int variant : {0, 1})
    {
        auto w = FixtureWorkspace();
        if (variant == 0)
        {
            // The workspace holds one pattern, so index 1 is the first one past the end.
            w->m_nPatternIndex = 1;
        }
        else
        {
            w->m_nPeakIndex = 3;
        }
        CMrqWisp mrq;
        tagWispFitRecord record;
        EXPECT_EQ(mrq.WispPattern(*w, record), 432u) << variant;
    }
}
