// The correlation-enhanced finder (type 7) on Gaussian noise alone and on
// the same noise with 60 Gaussian peaks: the noise level of its chain must
// not fall as peaks are added, so the noise crests stay below the threshold
// and every peak is found.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/peaks/finders/CorrEnhPeakFinder.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// Each case builds a synthetic spectrum, runs it through a finder handle and compares the returned
// list with the positions it was built from. Peaks() lays out the true centres and Spectrum() adds
// them to a noisy floor, so the one list serves both as input and as expected answer. The handle
// is used in the order SetParameter, Find, GetResult, and a status other than 1 ends the test at
// that step. Because the noise is identical in each case, differences between the results come
// from the peaks alone.
constexpr size_t kPoints = 110000;
constexpr double kNoise = 20.0;
// Serves both as the deviation of the generated profiles and as the match tolerance of the test,
// so changing it moves both. The full width at half maximum is about 2.355 * 8 = 18.8 points.
constexpr double kSigmaPoints = 8.0;

struct SPeak
{
    double centre;
    double signalToNoise;
};

// mass = 900 + 0.01 i.
TransformatorPtr Axis()
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    return Koru::WUN::Transformation::ToTransformator(CCalibrator(CLinearCalibrationConstants(900.0, 0.01)));
}

// Evenly spread peaks with signal-to-noise from `lowest` to `highest` in nine
// steps.
std::vector<SPeak> Peaks(size_t count, double lowest, double highest)
{
    std::vector<SPeak> peaks;
    for (size_t k = 0; k < count; ++k)
    {
        // The half step keeps the outer peaks off the ends: 60 peaks are 1833.3 points apart and
        // the first lies at 916.7. The extra shift of 0 to 2.22 points varies where a centre falls
        // between two samples.
        const double centre = (static_cast<double>(k) + 0.5) * static_cast<double>(kPoints) /
                                  static_cast<double>(count) +
                              0.37 * static_cast<double>(k % 7);
        // For 10 to 50 the values run 10, 15, ... 50 and start again at 10 with k = 9.
        peaks.push_back({centre, lowest + (highest - lowest) * static_cast<double>(k % 9) / 8.0});
    }
    return peaks;
}

// The same noise (fixed seed, deviation 20 on a floor of 100) for every case.
std::vector<double> Spectrum(const std::vector<SPeak>& peaks)
{
    // Generator and distribution are local, so each call restarts the same sequence. The peaks are
    // added only after all draws and cannot shift it.
    std::mt19937_64 random(11);
    std::normal_distribution<double> normal(0.0, kNoise);
    std::vector<double> y(kPoints, 100.0);
    for (double& v : y)
    {
        v += normal(random);
    }
    for (const SPeak& p : peaks)
    {
        // The lower limit is clamped while still a double, since converting a negative value to
        // size_t is undefined. At 64 points from the centre the profile has dropped to exp(-32),
        // so the cut leaves no visible step.
        const auto lo = static_cast<size_t>(std::max(0.0, p.centre - 8.0 * kSigmaPoints));
        const size_t hi = std::min(kPoints, static_cast<size_t>(p.centre + 8.0 * kSigmaPoints));
        for (size_t i = lo; i < hi; ++i)
        {
            const double z = (static_cast<double>(i) - p.centre) / kSigmaPoints;
            y[i] += p.signalToNoise * kNoise * std::exp(-0.5 * z * z);
        }
    }
    return y;
}

TEST(CorrEnhFinderNoise, ReportsAtMostTwiceTheTruePeaksAndFindsEveryPeakOfSignalToNoiseTen)
{
    RegisterPeakFinders();
    struct SCase
    {
        const char* name;
        std::vector<SPeak> peaks;
    };
    const std::vector<SCase> cases = {
        {"noise alone", {}}, {"60 peaks of s/n 10 to 50", Peaks(60, 10.0, 50.0)}, {"60 peaks of s/n 100 to 500", Peaks(60, 100.0, 500.0)}};
    for (const SCase& c : cases)
    {
        CCorrEnhPeakFinderParameter p;
        p.SetCalibrationTransformator(Axis());
        p.SetThreshSN(3.0);
        CFinder finder(kCorrEnhPeakFinderType);
        uint32_t status = 0;
        finder.SetParameter(p, &status);
        ASSERT_EQ(status, 1u);
        std::vector<double> y = Spectrum(c.peaks);
        finder.Find(nullptr, &y, &status);
        ASSERT_EQ(status, 1u) << c.name;
        CPeakFinderResult result;
        finder.GetResult(result, &status);
        ASSERT_EQ(status, 1u) << c.name;
        // For noise alone the bound is 0, so a single reported crest fails; with 60 peaks up to
        // 120 are accepted.
        EXPECT_LE(result.GetNumPeaks(), 2 * c.peaks.size()) << c.name;
        for (const SPeak& peak : c.peaks)
        {
            const std::vector<tagPeakFinderResult>& found = result.GetPeaks();
            // Compared in points, not mass. The centres are over 1800 points apart, so one
            // reported peak cannot satisfy two true ones.
            EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                                    [&peak](const tagPeakFinderResult& r)
                                    { return std::fabs(r.m_dIndex - peak.centre) < kSigmaPoints; }))
                << c.name << ": peak at point " << peak.centre << ", s/n " << peak.signalToNoise;
        }
    }
}

} // namespace
} // namespace KORU::TEST::FINDERS
