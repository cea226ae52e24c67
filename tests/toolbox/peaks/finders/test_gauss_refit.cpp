// The refit of a finder's peaks by sums of Gaussians.

#include "tests/support/FakeFinder.h"

#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderFactory.h"
#include "toolbox/peaks/finders/GaussRefit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// Checks a refit that fits sums of Gaussians around a finder's peaks and returns their masses,
// widths and heights. The signals come from AddPeak or from fixtures, the start peaks lie somewhat
// off, and the outcome is compared with the known values or, where no fit is accepted, with the
// start. RunRefit takes the peaks through a fake finder; the last test goes through CFinder
// instead and reads the list written back. Signals are built from standard deviations, while peaks
// carry FWHM. Window borders are indices into x, not masses.
struct RefitCase
{
    int count;
    std::vector<double> y;
    std::vector<double> startMass;
    std::vector<double> startFwhm;
    std::vector<double> startHeight;
    std::vector<double> left;
    std::vector<double> right;
    std::vector<double> mass;
    std::vector<double> sigma;
    std::vector<double> height;
};

#include "tests/toolbox/peaks/finders/fixtures/refit_fixtures.inc"

// The width of a peak that was not refitted: its FWHM through the standard
// deviation and back.
constexpr double kRoundTrip = 0.424661 * 2.35482;

// x = start + step i, i = 0 .. n - 1.
std::vector<double> Grid(double start, double step, size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
    {
        x[i] = start + step * static_cast<double>(i);
    }
    return x;
}

// Adds to y instead of overwriting it, so repeated calls build overlapping peaks. sigma is the
// standard deviation: at mass + sigma the contribution is exp(-0.5), about 0.61 of height.
void AddPeak(const std::vector<double>& x, std::vector<double>& y, double mass, double sigma, double height)
{
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double z = (x[i] - mass) / sigma;
        y[i] += height * std::exp(-0.5 * z * z);
    }
}

tagPeakFinderResult Start(double mass, double fwhm, double height, double left, double right)
{
    tagPeakFinderResult peak;
    peak.SetMass(mass);
    peak.SetFwhm(fwhm);
    peak.SetAbsoluteIntensity(height);
    peak.SetLeftIndex(left);
    peak.SetRightIndex(right);
    return peak;
}

struct Refit
{
    std::vector<double> masses;
    std::vector<double> widths;
    std::vector<double> heights;
    uint32_t status = 0;
};

Refit RunRefit(const std::vector<tagPeakFinderResult>& peaks, const std::vector<double>& x,
               const std::vector<double>& y)
{
    CFakeFinderImp finder;
    CPeakFinderResult list;
    list.SetPeakList(peaks);
    finder.SetPeaks(list);
    Refit out;
    // The outputs go in non-empty, so a refit that appended to them or returned without clearing
    // them would show a leftover 7.
    out.masses = {7.0};
    out.widths = {7.0};
    out.heights = {7.0};
    RefinePeaksByGaussFit(finder, x, y, out.masses, out.widths, out.heights, &out.status);
    return out;
}

const std::vector<double> kX = Grid(99.0, 0.01, 401);

TEST(GaussRefit, AFinderWithoutPeaksGivesEmptyVectors)
{
    const Refit refit = RunRefit({}, kX, std::vector<double>(kX.size(), 0.0));
    EXPECT_EQ(refit.status, 1u);
    EXPECT_TRUE(refit.masses.empty());
    EXPECT_TRUE(refit.widths.empty());
    EXPECT_TRUE(refit.heights.empty());
}

// A start height of exactly 1.0 is still left out. The signal peaks at 100.0 while the start says
// 100.02, so a fit would have moved the mass. Only the width changes, by the factor of its round
// trip.
TEST(GaussRefit, PeaksOfHeightOneOrLessAreNeitherFittedNorChanged)
{
    std::vector<double> y(kX.size(), 0.0);
    AddPeak(kX, y, 100.0, 0.1, 1.0);
    AddPeak(kX, y, 102.0, 0.1, 0.5);
    const Refit refit =
        RunRefit({Start(102.03, 0.3, 0.5, 270, 330), Start(100.02, 0.2, 1.0, 70, 130)}, kX, y);
    ASSERT_EQ(refit.masses.size(), 2u);
    // Ascending mass order.
    EXPECT_EQ(refit.masses, (std::vector<double>{100.02, 102.03}));
    EXPECT_EQ(refit.heights, (std::vector<double>{1.0, 0.5}));
    EXPECT_DOUBLE_EQ(refit.widths[0], 0.2 * 1.00000021602);
    EXPECT_DOUBLE_EQ(refit.widths[1], 0.3 * 1.00000021602);
}

// The limit is strict: starts exactly 1.5 apart stay separate. 100.0 and 101.5 are exact in
// binary, so the second case hits the limit itself.
TEST(GaussRefit, NeighboursCloserThanOneAndAHalfAreFittedTogether)
{
    // The second peak's own window holds two points, too few for a fit: it
    // is fitted only in a group with the first, whose window covers its top.
    struct GroupCase
    {
        double distance;
        bool together;
    };
    for (const GroupCase c : {GroupCase{1.2, true}, GroupCase{1.5, false}, GroupCase{1.6, false}})
    {
        SCOPED_TRACE(c.distance);
        const double second = 100.0 + c.distance;
        std::vector<double> y(kX.size(), 0.0);
        AddPeak(kX, y, 100.0, 0.1, 1000.0);
        AddPeak(kX, y, second - 0.03, 0.1, 800.0);
        // For a distance of 1.2 this is index 220, while the real top at 101.17 lies at 217:
        // inside the first window, 50 to 222, but before the second. lround absorbs the rounding
        // error of the division.
        const auto top = static_cast<double>(std::lround((second - 99.0) / 0.01));
        const Refit refit = RunRefit(
            {Start(100.0, 0.25, 900.0, 50, top + 2), Start(second, 0.25, 700.0, top, top + 2)}, kX, y);
        ASSERT_EQ(refit.masses.size(), 2u);
        EXPECT_NEAR(refit.masses[0], 100.0, 1e-6);
        if (c.together)
        {
            EXPECT_NEAR(refit.masses[1], second - 0.03, 1e-6);
            EXPECT_NEAR(refit.heights[1], 800.0, 1e-3);
        }
        else
        {
            EXPECT_EQ(refit.masses[1], second);
            EXPECT_EQ(refit.heights[1], 700.0);
        }
    }
}

// A rejected fit shows as height 0, with mass and width back at the start. Index 120 is mass
// 100.20, short of the centre 100.35; sigma 0.04 is under 0.05 and 0.25 over 0.2; height 5000 is
// over 4000.
TEST(GaussRefit, ImplausibleFitsLoseTheirHeightAndKeepTheirStart)
{
    struct RejectCase
    {
        const char* what;
        double mass;
        double sigma;
        double height;
        double startMass;
        double left;
        double right;
        bool accepted;
    };
    // Start width 0.1 (as a standard deviation), start height 1000.
    const RejectCase cases[] = {
        {"a plausible fit", 100.0, 0.1, 1100.0, 100.02, 50, 150, true},
        {"the centre beyond the window", 100.35, 0.1, 1000.0, 100.0, 70, 120, false},
        {"less than half the start width", 100.0, 0.04, 1000.0, 100.0, 80, 120, false},
        {"more than twice the start width", 100.0, 0.25, 1000.0, 100.0, 0, 200, false},
        {"more than four times the start height", 100.0, 0.1, 5000.0, 100.0, 50, 150, false},
        {"a negative height", 100.0, 0.1, -1000.0, 100.0, 50, 150, false},
    };
    const double fwhm = 0.1 / 0.424661;
    for (const RejectCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<double> y(kX.size(), 0.0);
        AddPeak(kX, y, c.mass, c.sigma, c.height);
        const Refit refit = RunRefit({Start(c.startMass, fwhm, 1000.0, c.left, c.right)}, kX, y);
        ASSERT_EQ(refit.masses.size(), 1u);
        if (c.accepted)
        {
            EXPECT_NEAR(refit.masses[0], c.mass, 1e-7);
            EXPECT_NEAR(refit.widths[0], c.sigma * 2.35482, 1e-7);
            EXPECT_NEAR(refit.heights[0], c.height, 1e-4);
        }
        else
        {
            EXPECT_EQ(refit.heights[0], 0.0);
            EXPECT_EQ(refit.masses[0], c.startMass);
            EXPECT_DOUBLE_EQ(refit.widths[0], fwhm * kRoundTrip);
        }
    }
}

// A Gaussian contains only the square of its width, so a start of -0.25 describes the same curve
// as 0.25 and the fit may settle on a negative width. The result must be positive, here 0.235482.
TEST(GaussRefit, ANegativeWidthComesBackAsItsMagnitude)
{
    std::vector<double> y(kX.size(), 0.0);
    AddPeak(kX, y, 100.0, 0.1, 1000.0);
    const Refit refit = RunRefit({Start(100.02, -0.25, 900.0, 50, 150)}, kX, y);
    ASSERT_EQ(refit.widths.size(), 1u);
    EXPECT_NEAR(refit.widths[0], 0.1 * 2.35482, 1e-7);
    EXPECT_NEAR(refit.heights[0], 1000.0, 1e-4);
}

// Unlike a rejected fit, a window that allows no fit keeps its start height, 900 and not 0. Where
// there are data, they peak at 100.0, so a mass of exactly 100.02 shows that nothing was fitted.
TEST(GaussRefit, WindowsThatCannotBeFittedKeepTheStartValues)
{
    std::vector<double> y(kX.size(), 0.0);
    AddPeak(kX, y, 100.0, 0.1, 1000.0);
    struct KeepCase
    {
        const char* what;
        tagPeakFinderResult peak;
        std::vector<double> x;
        std::vector<double> y;
    };
    const KeepCase cases[] = {
        {"a width of 0", Start(100.02, 0.0, 900.0, 50, 150), kX, y},
        {"borders beyond the data", Start(100.02, 0.25, 900.0, 5000, 9000), kX, y},
        {"borders in falling order", Start(100.02, 0.25, 900.0, 150, 50), kX, y},
        {"no data", Start(100.02, 0.25, 900.0, 50, 150), {}, {}},
    };
    for (const KeepCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Refit refit = RunRefit({c.peak}, c.x, c.y);
        ASSERT_EQ(refit.masses.size(), 1u);
        EXPECT_EQ(refit.masses[0], 100.02);
        EXPECT_EQ(refit.heights[0], 900.0);
        EXPECT_DOUBLE_EQ(refit.widths[0], c.peak.m_dFwhm * kRoundTrip);
    }
}

TEST(GaussRefit, OneToFiveOverlappingGaussiansMatchTheLeastSquaresOptimum)
{
    const std::vector<double> x = Grid(100.0, 0.02, 400);
    for (const RefitCase& c : kRefitCases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " peaks");
        std::vector<tagPeakFinderResult> peaks;
        // The peaks go in from last to first but are compared in fixture order, so the refit has
        // to sort them. k is signed because the loop ends at -1.
        for (int k = c.count - 1; k >= 0; --k)
        {
            const auto i = static_cast<size_t>(k);
            peaks.push_back(Start(c.startMass[i], c.startFwhm[i], c.startHeight[i], c.left[i], c.right[i]));
        }
        const Refit refit = RunRefit(peaks, x, c.y);
        ASSERT_EQ(refit.masses.size(), static_cast<size_t>(c.count));
        for (size_t k = 0; k < refit.masses.size(); ++k)
        {
            SCOPED_TRACE(k);
            // The tolerance is relative: near mass 100 it is 1e-4, a two-hundredth of the grid
            // step.
            EXPECT_NEAR(refit.masses[k], c.mass[k], 1e-6 * c.mass[k]);
            EXPECT_NEAR(refit.widths[k] / 2.35482, c.sigma[k], 1e-6 * c.sigma[k]);
            EXPECT_NEAR(refit.heights[k], c.height[k], 1e-6 * c.height[k]);
        }
    }
}

TEST(GaussRefit, TheFindersRefinePeaksWritesTheRefitBack)
{
    constexpr uint32_t kFake = 202;
    RegisterFinderClass<CFakeFinderImp>(kFake);
    std::vector<double> y(kX.size(), 0.0);
    AddPeak(kX, y, 100.0, 0.1, 1000.0);
    AddPeak(kX, y, 101.0, 0.12, 600.0);
    CFinder finder(kFake);
    // The finder must go on using the object returned here, since the peaks set on it are the ones
    // RefinePeaks reads.
    auto* fake = dynamic_cast<CFakeFinderImp*>(finder.CreateImplementation());
    ASSERT_NE(fake, nullptr);
    CPeakFinderResult list;
    list.AppendPeak(Start(100.02, 0.25, 900.0, 50, 150));
    // The starts are 0.96 apart, less than 1.5, so both peaks are fitted as one group. They are
    // appended in ascending order, the opposite of what GetResult must return.
    list.AppendPeak(Start(100.98, 0.3, 700.0, 160, 240));
    fake->SetPeaks(list);
    uint32_t status = 0;
    finder.RefinePeaks(&kX, &y, &status);
    EXPECT_EQ(status, 1u);
    CPeakFinderResult refined;
    finder.GetResult(refined, &status);
    ASSERT_EQ(refined.GetNumPeaks(), 2u);
    // Sorted by descending mass.
    EXPECT_NEAR(refined.GetPeaks()[0].m_dMass, 101.0, 1e-7);
    EXPECT_NEAR(refined.GetPeaks()[0].m_dAbsIntensity, 600.0, 1e-4);
    EXPECT_NEAR(refined.GetPeaks()[1].m_dMass, 100.0, 1e-7);
    EXPECT_NEAR(refined.GetPeaks()[1].m_dFwhm, 0.1 * 2.35482, 1e-7);
}

} // namespace
} // namespace KORU::TEST::FINDERS
