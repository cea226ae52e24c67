// The peak profile simulator: single peaks (stick, Gaussian counts against
// SciPy's norm.cdf, EMG samples against SciPy's exponnorm.pdf), the peaks it
// leaves out whole or never adds, and the random populations, whose draws
// are replayed with a second deviate source of the same fixed seed.
#include "fixtures/profile_simulator_fixtures.inc"

#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/functions/ProfileSimulator.h"
#include "toolbox/numerics/RandomDeviates.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

using KORU::QOR::CCalibrator;
using KORU::QOR::CLinearCalibrationConstants;
using KORU::QOR::CProfileSimulator;
using KORU::QOR::CRandomDeviates;
using Profile = std::vector<double>;

namespace
{

// Factor from a full width at half maximum to a sigma. The random forms take their height spreads
// and peak widths as full widths, so the replayed draws have to multiply by it.
constexpr double kSigma = CProfileSimulator::kFwhmToSigma;

// Maps index k to intercept + slope * k. It must be given the same two numbers as Axis, or the
// index of a mass would not match its place on the axis.
CCalibrator Linear(double intercept = kProfileIntercept, double slope = kProfileSlope)
{
    return CCalibrator(CLinearCalibrationConstants(intercept, slope));
}

std::vector<double> Axis(double intercept = kProfileIntercept, double slope = kProfileSlope,
                         int points = kProfilePoints)
{
    std::vector<double> axis(static_cast<size_t>(points));
    for (size_t k = 0; k < axis.size(); ++k)
    {
        axis[k] = intercept + slope * static_cast<double>(k);
    }
    return axis;
}

// The profile after one peak over a profile of ones.
Profile OnePeak(double mass, double height, uint32_t shape, double s, double tau,
                size_t length = kProfilePoints)
{
    CProfileSimulator simulator;
    CCalibrator calibrator = Linear();
    // The profile's length is independent of the axis, which lets a test pass a profile shorter
    // than its axis.
    Profile profile(length, 1.0);
    simulator.AddPeak(calibrator, Axis(), profile, mass, height, shape, s, tau);
    return profile;
}

size_t Changed(const Profile& profile)
{
    size_t n = 0;
    for (const double v : profile)
    {
        // Compares exactly with the ones that OnePeak starts from, so any contribution large
        // enough to alter a 1.0 counts as a change.
        n += v != 1.0 ? 1 : 0;
    }
    return n;
}

// The index of a mass on the linear axis.
size_t IndexOf(double mass)
{
    // Rounds to the nearest point: 107.003 lies at 700.3, and floor(700.8) gives 700. It uses the
    // fixture's intercept and slope, so it doesn't fit an axis built with others.
    return static_cast<size_t>(std::floor((mass - kProfileIntercept) / kProfileSlope + 0.5));
}

} // namespace

TEST(ProfileSimulator, GaussianPeaksAddWholeCountsOfTheirIntervalAreas)
{
    const SProfileCase& c = kGaussCase;
    const Profile profile = OnePeak(c.mass, c.height, 1, c.sigmaParameter, 0.0);
    for (size_t k = 0; k < profile.size(); ++k)
    {
        // Signed on purpose: k lies before the first listed point for much of the profile, and an
        // unsigned difference would wrap to a huge index.
        const auto j = static_cast<long>(k) - c.first;
        const double added =
            j >= 0 && j < static_cast<long>(c.added.size()) ? c.added[static_cast<size_t>(j)] : 0.0;
        // Exact equality holds because the counts added are whole numbers on top of 1.0.
        EXPECT_EQ(profile[k], 1.0 + added) << k;
    }
    // A peak of 0.4 counts has no interval with a whole count.
    EXPECT_EQ(Changed(OnePeak(c.mass, 0.4, 1, c.sigmaParameter, 0.0)), 0U);
}

TEST(ProfileSimulator, EMGPeaksAddTheirAreaTimesTheDensityAtEachPoint)
{
    const SProfileCase& c = kEMGCase;
    const Profile profile = OnePeak(c.mass, c.height, 2, c.sigmaParameter, c.tau);
    for (size_t k = 0; k < profile.size(); ++k)
    {
        const auto j = static_cast<long>(k) - c.first;
        if (j >= 0 && j < static_cast<long>(c.added.size()))
        {
            const double expected = c.added[static_cast<size_t>(j)];
            // The tolerance is relative for additions above 1 and absolute below, so the small
            // values in the tail don't demand more than 1e-9.
            EXPECT_NEAR(profile[k] - 1.0, expected, 1e-9 * std::max(1.0, expected)) << k;
        }
        else
        {
            // Outside the listed points the profile is untouched, exactly 1.0: the long tail of
            // the EMG is cut off at a finite reach and not added as tiny values.
            EXPECT_EQ(profile[k], 1.0) << k;
        }
    }
}

TEST(ProfileSimulator, AStickAddsItsHeightAtOnePointAndOtherShapesNothing)
{
    const double mass = 107.003;
    const Profile stick = OnePeak(mass, 25.0, 0, 0.1, 0.0);
    EXPECT_EQ(Changed(stick), 1U);
    // The mass lies between two points, at 700.3. The full height goes to the nearest one and
    // isn't shared between neighbours.
    EXPECT_EQ(stick[IndexOf(mass)], 26.0);
    EXPECT_EQ(Changed(OnePeak(mass, 25.0, 3, 0.1, 0.0)), 0U);
}

TEST(ProfileSimulator, PeaksThatDoNotFitOrLieOffTheAxisAddNothing)
{
    // The rows cover the separate reasons for leaving a peak out. A peak whose reach crosses an
    // end is dropped whole, since a clipped one would add a wrong area.
    const SProfileCase& g = kGaussCase;
    const struct
    {
        const char* what;
        double mass;
        double height;
        uint32_t shape;
        double s;
        size_t length;
    } cases[] = {
        // The Gaussian reaches 9 points below its index; at index 5 it does
        // not fit (its width parameter scaled to the same sigma there).
        {"closer than left to the start", 100.053, 1000.0, 1,
         g.sigmaParameter * 5.3 / 500.3 * 105.003 / 100.053, kProfilePoints},
        {"past the end of the axis", 119.953, 1000.0, 1, 1.0, kProfilePoints}, // 21 points up, 4 left
        {"below the axis", 99.5, 1000.0, 0, 0.1, kProfilePoints},
        {"above the axis", 120.5, 1000.0, 0, 0.1, kProfilePoints},
        {"height 0", g.mass, 0.0, 0, 0.1, kProfilePoints},
        {"negative height", g.mass, -5.0, 1, 0.1, kProfilePoints},
        {"index past a shorter profile", g.mass, 1000.0, 0, 0.1, 400},
        {"reaching past a shorter profile", g.mass, 1000.0, 1, g.sigmaParameter, 505},
        {"width 0", g.mass, 1000.0, 1, 0.0, kProfilePoints},
        {"negative width", g.mass, 1000.0, 1, -0.1, kProfilePoints},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The last field sets the profile's length. Mass 105.003 has index 500, so it lies past a
        // profile of 400 points, and with 505 points only four remain above it, too few for the
        // Gaussian.
        const Profile profile = OnePeak(c.mass, c.height, c.shape, c.s, 0.0, c.length);
        // The simulator must not lengthen a short profile to make room for a peak.
        EXPECT_EQ(profile.size(), c.length);
        EXPECT_EQ(Changed(profile), 0U);
    }
    // The same Gaussian fits one point further in.
    EXPECT_GT(Changed(OnePeak(100.093, 1000.0, 1, g.sigmaParameter * 9.3 / 500.3 * 105.003 / 100.093, 0.0)),
              0U);

    // A facade without calibration converts nothing: no peak lands at 0.
    CProfileSimulator simulator;
    CCalibrator none(5);
    Profile profile(kProfilePoints, 1.0);
    simulator.AddPeak(none, Axis(), profile, g.mass, 10.0, 0, 0.1, 0.0);
    EXPECT_EQ(Changed(profile), 0U);
}

TEST(ProfileSimulator, RandomPeaksDrawThePositionThenTheHeight)
{
    const std::vector<double> axis = Axis();
    const double low = axis.front();
    const double high = axis.back();
    CCalibrator calibrator = Linear();
    CProfileSimulator simulator;
    Profile profile(axis.size(), 0.0);
    // A mean height that falls along the axis to below 0: the later peaks
    // count but add nothing.
    simulator.AddRandomPeaks(calibrator, axis, profile, 200, 50.0, 0, -4.0, 10.0, 0.05, 0.0);

    // A default deviate source starts from the same fixed seed as the one in a new simulator. The
    // replay works only while both take the same draws in the same order; one extra or swapped
    // draw would shift the rest of the sequence.
    CRandomDeviates twin;
    Profile expected(axis.size(), 0.0);
    size_t negative = 0;
    for (int n = 0; n < 200; ++n)
    {
        // Position first, then height, because the mean height depends on the position. The mean
        // 50 - 4 (m - low) reaches 0 at 12.5 above the start of an axis about 20 long, so roughly
        // a third of the peaks get no positive height.
        const double m = low + twin.Uniform() * (high - low);
        const double h = twin.Normal(50.0 - 4.0 * (m - low), 10.0 * kSigma);
        if (h > 0.0)
        {
            // Shape 0 puts the whole height on one point, so the expected profile needs no peak
            // shape. Peaks that share a point add up.
            expected[IndexOf(m)] += h;
        }
        else
        {
            ++negative;
        }
    }
    // Makes sure that the case of a height at or below 0 really occurred, since the comparison of
    // profiles alone wouldn't tell.
    EXPECT_GT(negative, 50U);
    EXPECT_EQ(profile, expected);

    // A count of 0 draws nothing: the next population draws as the first.
    CProfileSimulator fresh;
    CProfileSimulator idle;
    Profile a(axis.size(), 0.0);
    Profile b(axis.size(), 0.0);
    // If a count of 0 used up even one deviate, the two populations drawn next would differ.
    idle.AddRandomPeaks(calibrator, axis, b, 0, 50.0, 0, 0.0, 10.0, 0.05, 0.0);
    EXPECT_EQ(b, Profile(axis.size(), 0.0));
    fresh.AddRandomPeaks(calibrator, axis, a, 5, 50.0, 0, 0.0, 10.0, 0.05, 0.0);
    idle.AddRandomPeaks(calibrator, axis, b, 5, 50.0, 0, 0.0, 10.0, 0.05, 0.0);
    EXPECT_EQ(a, b);
}

TEST(ProfileSimulator, MixturesDrawComponentsByTheirSpreadsAndRedrawMassesOffTheAxis)
{
    const std::vector<double> axis = Axis();
    const std::vector<double> centres{104.0, 135.0, 112.0};
    const std::vector<double> spreads{0.5, 1.0, 0.5};
    CCalibrator calibrator = Linear();
    CProfileSimulator simulator;
    Profile profile(axis.size(), 0.0);
    // The spreads serve twice, as the widths of the components and, divided by their sum of 2, as
    // their weights.
    simulator.AddMixturePeaks(calibrator, axis, profile, 100, centres, spreads, 30.0, 0, 0.5, 5.0, 0.05, 0.0);

    // Weights 0.25, 0.5, 0.25; the component at 135 lies off the axis, so
    // its draws (and their heights) are used up without counting.
    CRandomDeviates twin;
    Profile expected(axis.size(), 0.0);
    int added = 0;
    int rejected = 0;
    // Counts the masses that land on the axis, not the draws, so the number of deviates used
    // depends on how many are rejected.
    while (added < 100)
    {
        const double u = twin.Uniform();
        // Picks the first component whose running sum of weights exceeds u: 0.25, then 0.75, then
        // the last.
        const size_t j = u < 0.25 ? 0 : u < 0.75 ? 1 : 2;
        const double m = twin.Normal(centres[j], spreads[j]);
        // The height is drawn before the mass is tested. Testing first would save a deviate for
        // each rejected mass and put the replay out of step.
        const double h = twin.Normal(30.0 + 0.5 * (m - axis.front()), 5.0 * kSigma);
        if (m < axis.front() || m > axis.back())
        {
            ++rejected;
            continue;
        }
        // Counted before the height is looked at, so a peak with a height of 0 or less uses up its
        // place although it adds nothing.
        ++added;
        if (h > 0.0)
        {
            expected[IndexOf(m)] += h;
        }
    }
    // The component at 135 lies about 15 spreads beyond the axis and takes half of the draws, so
    // about as many masses are rejected as are added.
    EXPECT_GT(rejected, 50);
    EXPECT_EQ(profile, expected);

    // The Gaussian mixture is the mixture of Gaussian peaks without tau.
    CProfileSimulator a;
    CProfileSimulator b;
    Profile pa(axis.size(), 0.0);
    Profile pb(axis.size(), 0.0);
    // Each form gets its own new simulator, so both start at the same point of the deviate
    // sequence. The Gaussian form must equal shape 1 with a tau of 0.
    a.AddGaussMixturePeaks(calibrator, axis, pa, 20, centres, spreads, 500.0, 0.0, 50.0, 0.05);
    b.AddMixturePeaks(calibrator, axis, pb, 20, centres, spreads, 500.0, 1, 0.0, 50.0, 0.05, 0.0);
    EXPECT_EQ(pa, pb);
    // Two empty profiles would also be equal, so this shows that peaks were added.
    EXPECT_NE(pa, Profile(axis.size(), 0.0));
}

TEST(ProfileSimulator, MixturesStopWithoutHitsTakeTheLastComponentAndRefuseMissingOnes)
{
    const std::vector<double> axis = Axis();
    CCalibrator calibrator = Linear();

    // Nothing ever falls on the axis: the draws stop, nothing is added.
    CProfileSimulator far;
    Profile profile(axis.size(), 0.0);
    // Asking for three hits on a component at 1e6 would never end if the draws weren't limited, so
    // the call also checks that it returns.
    far.AddMixturePeaks(calibrator, axis, profile, 3, {1e6}, {1.0}, 30.0, 0, 0.0, 5.0, 0.05, 0.0);
    EXPECT_EQ(profile, Profile(axis.size(), 0.0));

    // Weights that sum to nothing (every spread 0) leave every running sum
    // below the deviate: the last component serves.
    CProfileSimulator zero;
    zero.AddMixturePeaks(calibrator, axis, profile, 10, {104.003, 112.003}, {0.0, 0.0}, 30.0, 0, 0.0, 0.0,
                         0.05, 0.0);
    // With spreads of 0 each mass is exactly its centre and each height exactly 30, so ten sticks
    // give exactly 300 at the last component.
    EXPECT_EQ(profile[IndexOf(112.003)], 300.0);
    EXPECT_EQ(profile[IndexOf(104.003)], 0.0);

    // A component index past the centres, and a mixture without components.
    CProfileSimulator s;
    // There are two spreads but one centre, so a draw of the second component, which has half the
    // weight, finds no centre. With 100 peaks wanted and a fixed seed it is met on each run.
    EXPECT_THROW(
        s.AddMixturePeaks(calibrator, axis, profile, 100, {104.0}, {1.0, 1.0}, 30.0, 0, 0.0, 5.0, 0.05, 0.0),
        std::out_of_range);
    EXPECT_THROW(s.AddMixturePeaks(calibrator, axis, profile, 1, {}, {}, 30.0, 0, 0.0, 5.0, 0.05, 0.0),
                 std::out_of_range);
}

TEST(ProfileSimulator, TheCombHasAComponentAtEveryWholeMassInsideTheAxis)
{
    // 100.2 to exactly 103.0: the centres 101 and 102, equal weights.
    std::vector<double> axis = Axis(100.2, 0.01, 281);
    // 100.2 + 280 * 0.01 need not round to exactly 103. Setting the end by hand puts a whole mass
    // right on it, and the replay shows that such a mass gets no component.
    axis.back() = 103.0;
    CCalibrator calibrator = Linear(100.2, 0.01);
    CProfileSimulator comb;
    Profile profile(axis.size(), 0.0);
    comb.AddCombPeaks(calibrator, axis, profile, 40, 0.05, 2000.0, 0.0, 100.0, 0.03);

    CRandomDeviates twin;
    // Only adds peaks whose values come from the twin, so the state of its own deviates doesn't
    // matter.
    CProfileSimulator peaks;
    Profile expected(axis.size(), 0.0);
    for (int added = 0; added < 40;)
    {
        // The one shared spread of 0.05 gives both centres the same weight, so 0.5 separates them.
        const double centre = twin.Uniform() < 0.5 ? 101.0 : 102.0;
        const double m = twin.Normal(centre, 0.05);
        const double h = twin.Normal(2000.0, 100.0 * kSigma);
        // Both ends of the axis count as inside for a drawn mass, unlike for the centres. The
        // height has been drawn already, so a rejected mass uses up its deviates here too.
        if (axis.front() <= m && m <= axis.back())
        {
            // AddPeak takes the width as a sigma and AddCombPeaks as a full width, hence the
            // factor.
            peaks.AddPeak(calibrator, axis, expected, m, h, 1, 0.03 * kSigma, 0.0);
            ++added;
        }
    }
    EXPECT_EQ(profile, expected);
    double total = 0.0;
    for (const double v : profile)
    {
        total += v;
    }
    // Forty peaks of about 2000 counts give about 80000. The bound leaves room for the parts of a
    // count lost in each interval, and shows that the equality above didn't compare two empty
    // profiles.
    EXPECT_GT(total, 40 * 1900.0);
}

TEST(ProfileSimulator, TheTransformatorFormsAddWhatTheFacadeFormsAdd)
{
    // The interface classes are registered before the conversion below, which the assertion then
    // requires to give a transformator.
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    const std::vector<double> axis = Axis();
    CCalibrator calibrator = Linear();
    const auto transformator = Koru::WUN::Transformation::ToTransformator(calibrator);
    ASSERT_TRUE(transformator);
    using Form = void (*)(CProfileSimulator&, CCalibrator*, const CProfileSimulator::TransformatorPtr*,
                          const std::vector<double>&, Profile&);
    // Each entry calls one kind of population through either overload. Just one of c and t may be
    // set: a calibrator wins if present, otherwise t is dereferenced and must not be null. The
    // lambdas capture nothing, which lets them convert to plain function pointers.
    const Form forms[] = {
        [](CProfileSimulator& s, CCalibrator* c, const CProfileSimulator::TransformatorPtr* t,
           const std::vector<double>& x, Profile& p)
        {
            c ? s.AddRandomPeaks(*c, x, p, 30, 500.0, 2, 0.0, 50.0, 0.05, 0.01)
              : s.AddRandomPeaks(*t, x, p, 30, 500.0, 2, 0.0, 50.0, 0.05, 0.01);
        },
        [](CProfileSimulator& s, CCalibrator* c, const CProfileSimulator::TransformatorPtr* t,
           const std::vector<double>& x, Profile& p)
        {
            const std::vector<double> cs{104.0, 112.0};
            const std::vector<double> ss{0.5, 1.0};
            c ? s.AddMixturePeaks(*c, x, p, 30, cs, ss, 500.0, 1, 0.0, 50.0, 0.05, 0.0)
              : s.AddMixturePeaks(*t, x, p, 30, cs, ss, 500.0, 1, 0.0, 50.0, 0.05, 0.0);
        },
        [](CProfileSimulator& s, CCalibrator* c, const CProfileSimulator::TransformatorPtr* t,
           const std::vector<double>& x, Profile& p)
        {
            const std::vector<double> cs{104.0, 112.0};
            const std::vector<double> ss{0.5, 1.0};
            c ? s.AddGaussMixturePeaks(*c, x, p, 30, cs, ss, 500.0, 0.0, 50.0, 0.05)
              : s.AddGaussMixturePeaks(*t, x, p, 30, cs, ss, 500.0, 0.0, 50.0, 0.05);
        },
        [](CProfileSimulator& s, CCalibrator* c, const CProfileSimulator::TransformatorPtr* t,
           const std::vector<double>& x, Profile& p)
        {
            c ? s.AddCombPeaks(*c, x, p, 30, 0.05, 500.0, 0.0, 50.0, 0.05)
              : s.AddCombPeaks(*t, x, p, 30, 0.05, 500.0, 0.0, 50.0, 0.05);
        },
    };
    for (size_t r = 0; r < std::size(forms); ++r)
    {
        SCOPED_TRACE(r);
        // New simulators for each form put both overloads at the start of the same sequence.
        // Reusing one would make the second call draw other peaks.
        CProfileSimulator byFacade;
        CProfileSimulator byTransformator;
        Profile a(axis.size(), 0.0);
        Profile b(axis.size(), 0.0);
        forms[r](byFacade, &calibrator, nullptr, axis, a);
        forms[r](byTransformator, nullptr, &transformator, axis, b);
        // Exact equality means that the transformator gives the same indices as the facade, not
        // merely close ones.
        EXPECT_EQ(a, b);
        EXPECT_NE(a, Profile(axis.size(), 0.0));
    }
    // No transformator: a facade without calibration, which adds nothing.
    CProfileSimulator s;
    // The null pointer must be accepted without a throw and leave the profile at zero, as the
    // facade without calibration does for a single peak.
    Profile p(axis.size(), 0.0);
    s.AddRandomPeaks(CProfileSimulator::TransformatorPtr(), axis, p, 30, 500.0, 0, 0.0, 50.0, 0.05, 0.0);
    EXPECT_EQ(p, Profile(axis.size(), 0.0));
}
