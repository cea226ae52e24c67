/*
 * Checks how an isotope pattern is fitted to a profile spectrum, from the helpers up to the whole
 * fit. The helpers turn a mass section into window widths and replace the section by its running
 * maximum; the scorer compares pattern and profile at one shift; the fit tries a grid of shifts
 * and reports the best. Most fit tests build a synthetic TOF profile and pass the calibrator
 * separately, so that a faulty one can be put in while the profile stays good. The fit answers 0
 * on success, 3 for pattern arrays of unequal length and 4 when no usable grid exists.
 */
#include "toolbox/annotation/deisotoping/PatternScoring.h"
#include "toolbox/annotation/deisotoping/ProfilePatternFit.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"

#include "tests/toolbox/calibration/CalibratorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace KORU::QOR;
using CalibratorTest::CalibratedFacade;

namespace
{

constexpr double kStep = 1.00235;

// mass = intercept + slope x index.
CCalibrator Linear(double intercept, double slope)
{
    return CCalibrator(CLinearCalibrationConstants(intercept, slope));
}

// A charge-1 pattern in the midpoint layout at `mono`, and a TOF profile
// with Gaussian peaks (3 points wide) at its isotope masses plus `offset`.
struct CTofProfile
{
    CCalibrator calibrator = CalibratedFacade();
    std::vector<double> profile;
    std::vector<double> masses;
    std::vector<double> intensities;
    uint32_t low = 0;
    uint32_t high = 0;

    CTofProfile(double mono, double offset, size_t points)
    {
        const std::vector<double> relative = {0.7, 1.0, 0.6, 0.25};
        for (size_t i = 0; i < relative.size(); ++i)
        {
            // Between two isotope lines the layout holds an entry of intensity 0 halfway, so four
            // lines give seven entries: mono, mono + 0.5 step, mono + 1 step and so on to mono + 3
            // steps.
            if (i > 0)
            {
                masses.push_back(mono + (static_cast<double>(i) - 0.5) * kStep);
                intensities.push_back(0.0);
            }
            masses.push_back(mono + static_cast<double>(i) * kStep);
            intensities.push_back(relative[i]);
        }
        // A constant floor of 2 lies under the peaks, so the profile is nowhere zero.
        profile.assign(points, 2.0);
        for (size_t i = 0; i < relative.size(); ++i)
        {
            // The centre stays a fractional index, so the peak is not rounded to a point. The
            // offset moves the profile but not the pattern masses, which makes it the shift a fit
            // should find.
            const double centre = calibrator.MassToDIndex(mono + offset + static_cast<double>(i) * kStep);
            for (size_t j = 0; j < points; ++j)
            {
                const double d = (static_cast<double>(j) - centre) / 3.0;
                profile[j] += 1000.0 * relative[i] * std::exp(-0.5 * d * d);
            }
        }
        // The last line lies about 3.007 above mono, so the range leaves roughly one mass unit
        // free on either side for the shifts.
        low = calibrator.MassToIndex(mono - 1.0);
        high = calibrator.MassToIndex(mono + 4.0);
    }
};

// A calibrator that reports a given mass step for the grid.
class CGridStepCalibrator : public CCalibrator
{
public:
    // The base is copied from a working calibrator, so the step is the only thing that differs.
    CGridStepCalibrator(const CCalibrator& c, double step) : CCalibrator(c), m_dStep(step) {}
    // The arguments are ignored and the stored step is handed out even if it is zero, negative or
    // NaN.
    uint32_t DIndexWidthToMassWidth(double, double, double& massWidth) override
    {
        massWidth = m_dStep;
        return 1;
    }

private:
    double m_dStep;
};

// A calibrator whose index-to-mass conversion does not advance.
class CStuckCalibrator : public CCalibrator
{
public:
    explicit CStuckCalibrator(const CCalibrator& c) : CCalibrator(c) {}
    // A loop that walks the indices until it reaches a higher mass would never end with this
    // answer.
    double IndexToMass(uint32_t) override { return 500.0; }
};

struct CFitOut
{
    // The score is read as well as written: the fit keeps the entry value when it tries no shift,
    // so tests preset it to see whether it was touched.
    double score = 0.0;
    double scale = 0.0;
    double ratio = 0.0;
    double lsq = 0.0;
    double shift = 0.0;
};

uint32_t Fit(CPatternScoring<double, double>& scorer, CTofProfile& p, CCalibrator& calibrator, double below,
             double above, CFitOut& out)
{
    return scorer.FitPatternToProfile(p.profile, calibrator, p.low, p.high, p.masses, p.intensities, 1, below, above,
                                      out.score, out.scale, out.ratio, out.lsq, out.shift);
}

} // namespace

TEST(ProfilePatternFit, OneEntryPatternScoresHundredWithoutReadingTheProfile)
{
    CPatternScoring<double, double> scorer;
    // The profile is empty and the calibrator uncalibrated, so the answer cannot depend on either
    // of them.
    CCalibrator none(5u);
    CFitOut out;
    EXPECT_EQ(scorer.FitPatternToProfile({}, none, 0, 0, {500.0}, {1.0}, 1, 1.0, 1.0, out.score, out.scale,
                                         out.ratio, out.lsq, out.shift),
              0u);
    EXPECT_EQ(out.score, 100.0);
    EXPECT_EQ(scorer.ScoreProfileMatch({}, none, 0, 0, {500.0}, {1.0}, {0}, 0.0, out.score, out.scale, out.ratio,
                                       out.lsq),
              0u);
    EXPECT_EQ(out.score, 100.0);
}

TEST(ProfilePatternFit, WindowWidthIsAThirdSpacingMadeOdd)
{
    struct Case
    {
        double pointsPerSixth;
        int32_t width;
    };
    // An odd count stays (17), an even one drops by one (16 gives 15), and less than one point
    // still gives a window of 1.
    const Case cases[] = {{17.0, 17}, {16.0, 15}, {1.0, 1}, {0.5, 1}};
    for (const Case& c : cases)
    {
        // The slope is the mass per point, chosen so that a mass width of 1/6 spans exactly the
        // points of the case.
        CCalibrator linear = Linear(500.0, (1.0 / 6.0) / c.pointsPerSixth);
        std::vector<int32_t> widths;
        int32_t largest = 0;
        // Charge 2: a third of the spacing is 1/6.
        ASSERT_TRUE(ProfileFit::WindowWidths(linear, 500.0, 502.0, 1.0 / 6.0, widths, largest));
        ASSERT_FALSE(widths.empty());
        EXPECT_TRUE(std::all_of(widths.begin(), widths.end(), [&](int32_t w) { return w == c.width; }))
            << c.pointsPerSixth;
        EXPECT_EQ(largest, c.width);
    }
}

TEST(ProfilePatternFit, VaryingWidthsTakeThePiecewiseMaximum)
{
    // Over a wide TOF section the points per third of a spacing change.
    CCalibrator tof = CalibratedFacade();
    const double lowMass = tof.IndexToMass(20000);
    const double highMass = tof.IndexToMass(60000);
    std::vector<int32_t> widths;
    int32_t largest = 0;
    ASSERT_TRUE(ProfileFit::WindowWidths(tof, lowMass, highMass, 1.0 / 3.0, widths, largest));
    // These two checks guard the test itself: with equal widths the piecewise path below would not
    // be exercised.
    ASSERT_GT(widths.size(), 2u);
    ASSERT_NE(*std::min_element(widths.begin(), widths.end()), largest);

    int64_t covered = 0;
    for (int32_t w : widths)
    {
        covered += w;
    }
    // The last stretch keeps a single point, so the section's end cuts it. Widths 3, 5 and 7 would
    // give 9 points: stretches 0 to 2, 3 to 7, and point 8 alone.
    std::vector<double> section(static_cast<size_t>(covered - widths.back() + 1));
    for (size_t i = 0; i < section.size(); ++i)
    {
        // The values are repeatable and rise and fall within 0 to 13, so windows of different
        // widths tend to have different maxima.
        section[i] = std::fmod(static_cast<double>(i) * 7.31, 13.0);
    }
    // Each point takes the maximum over the window of its stretch, centred
    // on it and cut at the ends.
    std::vector<double> expected(section.size());
    size_t start = 0;
    for (int32_t w : widths)
    {
        const int64_t half = w / 2;
        // A width has two roles: it is the length of the stretch and the size of the window around
        // each of its points. A window may therefore reach into the neighbouring stretches.
        for (size_t i = start; i < std::min(section.size(), start + static_cast<size_t>(w)); ++i)
        {
            const int64_t a = std::max<int64_t>(0, static_cast<int64_t>(i) - half);
            const int64_t b = std::min<int64_t>(static_cast<int64_t>(section.size()) - 1, static_cast<int64_t>(i) + half);
            expected[i] = *std::max_element(section.begin() + a, section.begin() + b + 1);
        }
        start += static_cast<size_t>(w);
    }
    std::vector<double> work;
    // The section is overwritten with its maxima, so the expectation has to be built beforehand.
    ProfileFit::SectionRunningMaximum(section, widths, largest, work);
    EXPECT_EQ(section, expected);

    // Equal widths: one window over the whole section.
    std::vector<double> flat = {1.0, 5.0, 2.0, 0.0, 0.0, 3.0, 0.0};
    // Point 0 sees 1 and 5, point 3 sees 2, 0, 0 and point 4 sees 0, 0, 3, which gives 5, 2 and 3.
    // The widths add up to 9 for only 7 points.
    ProfileFit::SectionRunningMaximum(flat, {3, 3, 3}, 3, work);
    EXPECT_EQ(flat, (std::vector<double>{5.0, 5.0, 5.0, 2.0, 3.0, 3.0, 3.0}));
}

TEST(ProfilePatternFit, BestShiftFindsTheOffsetAndTheSmallestPositiveScoreIsSubtracted)
{
    CPatternScoring<double, double> scorer;
    CTofProfile p(700.0, 0.02, 70000);
    CFitOut out;
    ASSERT_EQ(Fit(scorer, p, p.calibrator, 0.1, 0.1, out), 0u);
    EXPECT_GT(out.score, 0.0);
    EXPECT_NEAR(out.shift, 0.02, 0.01);
    EXPECT_GT(out.scale, 0.0);
    // A lone positive grid score is its own minimum: it ends at 0.
    CFitOut lone;
    // A range of 1e-9 leaves room for one shift only, 0.
    ASSERT_EQ(Fit(scorer, p, p.calibrator, 0.0, 1e-9, lone), 0u);
    EXPECT_EQ(lone.score, 0.0);
    EXPECT_EQ(lone.shift, 0.0);
}

TEST(ProfilePatternFit, EmptyGridKeepsTheEntryScore)
{
    CPatternScoring<double, double> scorer;
    CTofProfile p(700.0, 0.0, 70000);
    for (double entry : {0.0, 7.0})
    {
        CFitOut out;
        out.score = entry;
        // With no room on either side not even shift 0 is tried. That counts as success, and the
        // score stays as it came in.
        EXPECT_EQ(Fit(scorer, p, p.calibrator, 0.0, 0.0, out), 0u);
        EXPECT_EQ(out.score, entry);
    }
}

TEST(ProfilePatternFit, CalibratorsThatGiveNoGridAnswerFour)
{
    CPatternScoring<double, double> scorer;
    CTofProfile p(700.0, 0.0, 70000);
    CCalibrator uncalibrated(5u);
    // A zero step never advances, a negative one moves away from the upper end, and NaN makes
    // every comparison with the end false.
    CGridStepCalibrator zeroStep(p.calibrator, 0.0);
    CGridStepCalibrator negativeStep(p.calibrator, -0.01);
    CGridStepCalibrator nanStep(p.calibrator, std::nan(""));
    // This step is positive but vanishes when added to a shift of about 0.1, so the shift would
    // stand still.
    CGridStepCalibrator tinyStep(p.calibrator, 1e-300);
    // A step that moves the shift, but over the grid's 0.2 takes 2e11 steps.
    CGridStepCalibrator smallStep(p.calibrator, 1e-12);
    CStuckCalibrator stuck(p.calibrator);
    for (CCalibrator* calibrator :
         {&uncalibrated, static_cast<CCalibrator*>(&zeroStep), static_cast<CCalibrator*>(&negativeStep),
          static_cast<CCalibrator*>(&nanStep), static_cast<CCalibrator*>(&tinyStep),
          static_cast<CCalibrator*>(&smallStep), static_cast<CCalibrator*>(&stuck)})
    {
        CFitOut out;
        // The preset score shows that a refused fit leaves the caller's value alone.
        out.score = 3.0;
        EXPECT_EQ(Fit(scorer, p, *calibrator, 0.1, 0.1, out), 4u);
        EXPECT_EQ(out.score, 3.0);
    }
    // A grid reaching infinitely far would never end either.
    CFitOut out;
    EXPECT_EQ(Fit(scorer, p, p.calibrator, 0.1, std::numeric_limits<double>::infinity(), out), 4u);
}

TEST(ProfilePatternFit, PatternArraysOfDifferentLengthsAnswerThree)
{
    CPatternScoring<double, double> scorer;
    CTofProfile p(700.0, 0.0, 70000);
    // Seven masses now stand against six intensities.
    p.intensities.pop_back();
    CFitOut out;
    EXPECT_EQ(Fit(scorer, p, p.calibrator, 0.1, 0.1, out), 3u);
    EXPECT_EQ(out.score, 0.0);
}

TEST(ProfilePatternFit, ProfileScoreReadsOnlyInsideTheIndexRange)
{
    // mass = index: 9.7 lies just below index low 10 and reads only
    // profile[10]; 500.0 lies far outside and reads 0.
    CPatternScoring<double, double> scorer;
    CCalibrator identity = Linear(0.0, 1.0);
    std::vector<double> profile(30, 0.0);
    // Mass 9.7 lies between points 9 and 10, so this large value would spoil the numbers below if
    // the point under the range were read.
    profile[9] = 1000.0;
    profile[10] = 4.0;
    double score = 0.0;
    double scale = 0.0;
    double ratio = 0.0;
    double lsq = 0.0;
    ASSERT_EQ(scorer.ScoreProfileMatch(profile, identity, 10, 20, {9.7, 500.0}, {1.0, 0.5}, {0, 1}, 0.0, score,
                                       scale, ratio, lsq),
              0u);
    // Only the first entry meets a signal, pattern 1.0 against profile 4.0, so all three estimates
    // are 1 / 4.
    EXPECT_DOUBLE_EQ(ratio, 0.25);
    EXPECT_DOUBLE_EQ(scale, 0.25);
    EXPECT_DOUBLE_EQ(lsq, 0.25);
    // chi = (1 - 0.25 x 4)^2 + (0.5 - 0)^2 = 0.25.
    EXPECT_DOUBLE_EQ(score, 8.0);
    // An index high beyond the profile is cut at its end.
    ASSERT_EQ(scorer.ScoreProfileMatch(profile, identity, 10, 4000000000u, {29.5, 12.0}, {1.0, 0.5}, {0, 1}, 0.0,
                                       score, scale, ratio, lsq),
              0u);
    // Point 30, the right neighbour of 29.5, is past the end, and the points at 29 and 12 hold 0.
    // With no signal under the pattern the ratio is reported as -1.
    EXPECT_EQ(ratio, -1.0);
}
