// The five peak-search workers with the real top-hat filter and the real
// folder-format and sum finders on a small profile: isolated Gaussian peaks
// on a noisy floor, each found near its centre, and nothing of the floor
// reported as a strong peak.
#include "tests/wun/WunTestSupport.h"
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/annotation/deisotoping/PeakSearchSteps.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/results/BasePeakFinderResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr uint32_t kPoints = 4000;
constexpr double kFirstMass = 1000.0;
constexpr double kStep = 0.01;
// Centres (data points) and heights of the peaks; standard deviation 3
// points, a floor of 20 with normal noise of 2.
const std::vector<double> kCentres = {600.5, 1500.0, 2400.25, 3300.0};
const std::vector<double> kHeights = {800.0, 2000.0, 500.0, 1200.0};

struct SProfile
{
    std::vector<double> masses;
    std::vector<double> intensities;
};

SProfile Profile()
{
    SProfile p;
    std::mt19937_64 rng(73);
    std::normal_distribution<double> noise(0.0, 2.0);
    for (uint32_t i = 0; i < kPoints; ++i)
    {
        p.masses.push_back(kFirstMass + kStep * static_cast<double>(i));
        double y = 20.0 + noise(rng);
        for (size_t k = 0; k < kCentres.size(); ++k)
        {
            const double d = (static_cast<double>(i) - kCentres[k]) / 3.0;
            y += kHeights[k] * std::exp(-0.5 * d * d);
        }
        p.intensities.push_back(y);
    }
    return p;
}

using Worker = bool (*)(const SProfile&, std::vector<double>&, std::shared_ptr<CBasePeakFinderResult>&,
                        const CWisp2Parameter&);

// What a worker is held to: every peak near its centre with nothing of the
// floor near the weakest (`all`), or only the tallest peak and the mass
// order. The adaptive search leaves one top between two points to its
// flanks, and the alternating search, which gives the finder no noise
// level, reports the floor's wiggles and the tops at floor height.
struct SWorker
{
    const char* name;
    Worker run;
    bool all;
    bool tallest;
};

const SWorker kWorkers[] = {
    {"ICR",
     [](const SProfile&, std::vector<double>& y, std::shared_ptr<CBasePeakFinderResult>& peaks,
        const CWisp2Parameter& p) {
         return DeisotopingEngine::FindPeaksIcr(y.data(), static_cast<uint32_t>(y.size()), peaks, p);
     },
     true, true},
    {"TOF",
     [](const SProfile& s, std::vector<double>& y, std::shared_ptr<CBasePeakFinderResult>& peaks,
        const CWisp2Parameter& p) {
         return DeisotopingEngine::FindPeaksTof(s.masses.data(), y.data(), static_cast<uint32_t>(y.size()), peaks,
                                                p);
     },
     true, true},
    {"adaptive noise",
     [](const SProfile& s, std::vector<double>& y, std::shared_ptr<CBasePeakFinderResult>& peaks,
        const CWisp2Parameter& p) {
         return DeisotopingEngine::FindPeaksAdaptiveNoise(s.masses.data(), y.data(), static_cast<uint32_t>(y.size()),
                                                          peaks, p);
     },
     false, true},
    {"alternating",
     [](const SProfile& s, std::vector<double>& y, std::shared_ptr<CBasePeakFinderResult>& peaks,
        const CWisp2Parameter& p) {
         return DeisotopingEngine::FindPeaksAlternating(s.masses.data(), y.data(), static_cast<uint32_t>(y.size()),
                                                        peaks, p);
     },
     false, false},
    {"smoothed sum",
     [](const SProfile& s, std::vector<double>& y, std::shared_ptr<CBasePeakFinderResult>& peaks,
        const CWisp2Parameter& p) {
         return DeisotopingEngine::FindPeaksSmoothedSum(s.masses.data(), y.data(), static_cast<uint32_t>(y.size()),
                                                        peaks, p);
     },
     true, true},
};

class RealPeakSearch : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterFunctionObjects();
        RegisterBaseLineFilters();
        RegisterPeakFinders();
    }
};

} // namespace

TEST_F(RealPeakSearch, WorkersFindThePeaksOfAProfileNearTheirCentres)
{
    const SProfile profile = Profile();
    CWisp2Parameter parameter;
    parameter.SetCalibrator(CCalibrator(CLinearCalibrationConstants(kFirstMass, kStep)));
    for (const SWorker& w : kWorkers)
    {
        std::vector<double> y = profile.intensities;
        std::shared_ptr<CBasePeakFinderResult> peaks;
        testing::internal::CaptureStdout();
        const bool found = w.run(profile, y, peaks, parameter);
        // The filter gives every function the workers ask for, and the
        // ion-trap workers skip the baseline by their own parameter: no
        // message.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << w.name;
        ASSERT_TRUE(found) << w.name;
        ASSERT_TRUE(peaks) << w.name;
        std::vector<double> masses;
        std::vector<double> intensities;
        peaks->GetMasses(masses);
        peaks->GetAbsIntensities(intensities);
        ASSERT_EQ(masses.size(), intensities.size()) << w.name;
        EXPECT_TRUE(std::is_sorted(masses.begin(), masses.end())) << w.name;
        for (size_t k = 0; k < kCentres.size(); ++k)
        {
            if (!w.all && !(w.tallest && k == 1))
            {
                continue;
            }
            const double centre = kFirstMass + kStep * kCentres[k];
            // The strongest peak within three standard deviations.
            double best = 0.0;
            double bestMass = 0.0;
            for (size_t j = 0; j < masses.size(); ++j)
            {
                if (std::fabs(masses[j] - centre) < 0.09 && intensities[j] > best)
                {
                    best = intensities[j];
                    bestMass = masses[j];
                }
            }
            EXPECT_GT(best, 0.5 * kHeights[k]) << w.name << " peak " << k;
            EXPECT_NEAR(bestMass, centre, 0.02) << w.name << " peak " << k;
        }
        // Nothing on the floor comes near the weakest peak.
        for (size_t j = 0; w.all && j < masses.size(); ++j)
        {
            bool nearPeak = false;
            for (const double c : kCentres)
            {
                nearPeak = nearPeak || std::fabs(masses[j] - (kFirstMass + kStep * c)) < 0.15;
            }
            if (!nearPeak)
            {
                EXPECT_LT(intensities[j], 250.0) << w.name << " at " << masses[j];
            }
        }
    }
}

TEST_F(RealPeakSearch, AdaptiveSearchSkipsTheBaselineAndHandsBackTheIntensitiesAsGiven)
{
    // Nothing of the profile lies below its low-intensity floor, and the
    // skipped baseline subtracts nothing.
    const SProfile profile = Profile();
    CWisp2Parameter parameter;
    parameter.SetCalibrator(CCalibrator(CLinearCalibrationConstants(kFirstMass, kStep)));
    std::vector<double> y = profile.intensities;
    std::shared_ptr<CBasePeakFinderResult> peaks;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(DeisotopingEngine::FindPeaksAdaptiveNoise(profile.masses.data(), y.data(),
                                                          static_cast<uint32_t>(y.size()), peaks, parameter));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(y, profile.intensities);
}

TEST_F(RealPeakSearch, AMissingBaselineIsReportedOnlyWhenItWasAskedFor)
{
    // Three points or more the filter searches; two it refuses before it
    // makes either function.
    struct SCase
    {
        const char* name;
        bool skipBaseline;
        std::ptrdiff_t points;
        const char* out;
        bool subtracted;
    };
    const SCase cases[] = {
        {"baseline asked for and made", false, kPoints, "", true},
        {"baseline skipped", true, kPoints, "", false},
        {"baseline asked for, filter refuses", false, 2, "Can't get baselineFunction\nCan't get noiseFunction\n",
         false},
        {"baseline skipped, filter refuses", true, 2, "Can't get noiseFunction\n", false},
    };
    const SProfile profile = Profile();
    const CCalibrator calibrator(CLinearCalibrationConstants(kFirstMass, kStep));
    for (const SCase& c : cases)
    {
        CTopHatBaseLineParameter topHat;
        PEAKSEARCH::SetUpIonTrapTopHat(topHat, calibrator, 25);
        topHat.CBaseLineParameter::SetOption4(c.skipBaseline);
        const std::vector<double> x(profile.masses.begin(), profile.masses.begin() + c.points);
        const std::vector<double> given(profile.intensities.begin(), profile.intensities.begin() + c.points);
        std::vector<double> y = given;
        CFunction noise;
        testing::internal::CaptureStdout();
        PEAKSEARCH::SubtractBaseLine(topHat, &x, y, noise);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.name;
        EXPECT_EQ(y != given, c.subtracted) << c.name;
    }
}
