// The FTMS finder (type 10) side by side with OpenMS's PeakPickerHiRes on the
// profile of bench/GaussianPeakProfile.h (1,000,000 points, 5,000 Gaussians
// of true FWHM 0.0047 m/z on a noisy floor), both asked for a
// signal-to-noise ratio of 3. It prints, for
// each picker, the number of peaks, the fraction of the true peaks found
// within half a FWHM and its position errors; for the pairs of the two
// pickers within half a FWHM of each other, the matched fractions, the
// median and 95th percentile of the position differences and the median of
// the height ratio; and both times (best of five runs). Nothing is
// asserted.
//
// Built only with -DKORU_BUILD_OPENMS_COMPARISON=ON (Debian's
// libopenms-dev); no part of the build or the tests needs it:
//
//     build/rel/bench/ftms_openms_compare
#include "bench/GaussianPeakProfile.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/FTMSPeakFinderParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "wun/CalibrationServices.h"

#include <OpenMS/KERNEL/MSSpectrum.h>
#include <OpenMS/TRANSFORMATIONS/RAW2PEAK/PeakPickerHiRes.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

using namespace KORU::QOR;

using namespace KORU::BENCH;

constexpr double kTrueFwhm = 2.3548200450309493 * kProfileSigma * kProfileStep;

struct Picked
{
    std::vector<double> mz;
    std::vector<double> height;
};

double BestOfFive(const std::function<void()>& run)
{
    double best = 1e300;
    for (int k = 0; k < 5; ++k)
    {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(
            best,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
    {
        return std::nan("");
    }
    const auto k = static_cast<size_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// For each a, the nearest b (both ascending); -1 when none lies within tolerance.
std::vector<long> Match(const std::vector<double>& a, const std::vector<double>& b, double tolerance)
{
    std::vector<long> partner(a.size(), -1);
    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto it = std::lower_bound(b.begin(), b.end(), a[i]);
        long best = -1;
        double distance = tolerance;
        for (auto c : {it, it == b.begin() ? it : it - 1})
        {
            if (c != b.end() && std::fabs(*c - a[i]) <= distance)
            {
                distance = std::fabs(*c - a[i]);
                best = c - b.begin();
            }
        }
        partner[i] = best;
    }
    return partner;
}

void ReportAgainstTruth(const char* name, const Picked& picked, const std::vector<double>& truth, double ms)
{
    const auto partner = Match(truth, picked.mz, 0.5 * kTrueFwhm);
    std::vector<double> errors;
    for (size_t i = 0; i < truth.size(); ++i)
    {
        if (partner[i] >= 0)
        {
            errors.push_back(std::fabs(picked.mz[static_cast<size_t>(partner[i])] - truth[i]));
        }
    }
    std::printf("%-18s %6zu peaks, %.4f of the true peaks within FWHM/2, |error| median %.3g, 95%% %.3g m/z, "
                "%.2f ms\n",
                name, picked.mz.size(),
                static_cast<double>(errors.size()) / static_cast<double>(truth.size()), Quantile(errors, 0.5),
                Quantile(errors, 0.95), ms);
}

} // namespace

int main()
{
    const SGaussianPeakProfile& s = GaussianPeakProfile();
    std::vector<double> trueMz;
    for (const double centre : s.centres)
    {
        trueMz.push_back(kProfileFirstMz + kProfileStep * centre);
    }

    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterPeakFinders();
    CFTMSPeakFinderParameter parameter;
    parameter.SetCalibrationTransformator(Koru::WUN::Transformation::ToTransformator(
        CCalibrator(CLinearCalibrationConstants(kProfileFirstMz, kProfileStep))));
    parameter.SetThreshSN(3.0);
    CFinder finder(10);
    uint32_t status = 0;
    finder.SetParameter(parameter, &status);
    CSumPeakFinderResult result;
    const double oursMs = BestOfFive(
        [&]
        {
            std::vector<double> y = s.y;
            finder.Find(nullptr, &y, &status);
            finder.GetResult(result, &status);
        });
    Picked ours;
    result.GetMasses(ours.mz);
    result.GetAbsIntensities(ours.height);

    OpenMS::MSSpectrum profile;
    profile.reserve(kProfilePoints);
    for (size_t i = 0; i < kProfilePoints; ++i)
    {
        profile.push_back(OpenMS::Peak1D(kProfileFirstMz + kProfileStep * static_cast<double>(i),
                                         static_cast<float>(s.y[i])));
    }
    OpenMS::PeakPickerHiRes picker;
    OpenMS::Param p = picker.getParameters();
    p.setValue("signal_to_noise", 3.0);
    picker.setParameters(p);
    OpenMS::MSSpectrum centroided;
    const double peerMs = BestOfFive(
        [&]
        {
            centroided.clear(true);
            picker.pick(profile, centroided);
        });
    Picked peer;
    for (const OpenMS::Peak1D& peak : centroided)
    {
        peer.mz.push_back(peak.getMZ());
        peer.height.push_back(peak.getIntensity());
    }

    std::printf("1,000,000 points, %zu true peaks, true FWHM %.4g m/z\n", trueMz.size(), kTrueFwhm);
    ReportAgainstTruth("FTMS finder", ours, trueMz, oursMs);
    ReportAgainstTruth("PeakPickerHiRes", peer, trueMz, peerMs);

    const auto partner = Match(ours.mz, peer.mz, 0.5 * kTrueFwhm);
    std::vector<double> differences;
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.mz.size(); ++i)
    {
        if (partner[i] >= 0)
        {
            const auto j = static_cast<size_t>(partner[i]);
            differences.push_back(std::fabs(ours.mz[i] - peer.mz[j]));
            ratios.push_back(ours.height[i] / peer.height[j]);
        }
    }
    const double matched = static_cast<double>(differences.size());
    std::printf("pairs within FWHM/2: %.0f, %.4f of ours, %.4f of the peer's; |difference| median %.3g, 95%% "
                "%.3g m/z; "
                "height ratio ours/peer median %.4f (ours lie above the picker's local base)\n",
                matched, matched / static_cast<double>(std::max<size_t>(ours.mz.size(), 1)),
                matched / static_cast<double>(std::max<size_t>(peer.mz.size(), 1)),
                Quantile(differences, 0.5), Quantile(differences, 0.95), Quantile(ratios, 0.5));
    return 0;
}
