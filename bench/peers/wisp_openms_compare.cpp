// The WISP finder's whole run (kind 8, all cores) side by side with OpenMS's
// PeakPickerHiRes followed by Deisotoper::deisotopeAndSingleCharge (10 ppm,
// charges 1 to 3, at least two isotope peaks, monoisotopic peaks kept with
// their charge) on the spectrum of bench/WispWholeRunSpectrum.h (200,000
// points, 500 averagine clusters of charges 1 to 3). It prints, for each
// side, the number of records or peaks, the share of clusters reported at
// their monoisotopic m/z (within 0.01) with their charge, and the time
// (best of three runs). Nothing is asserted.
//
// Built only with -DKORU_BUILD_OPENMS_COMPARISON=ON (Debian's
// libopenms-dev); no part of the build or the tests needs it:
//
//     build/rel/bench/wisp_openms_compare
//
// Debian keeps OpenMS's generated headers (OpenMS/config.h and its
// neighbours) under a build path of their own, which the build copies into
// a folder it puts on the include path. A compiler run without that folder
// gets a program that only says so.
#if __has_include(<OpenMS/config.h>)
#include "bench/WispWholeRunSpectrum.h"
#include "bench/peers/OpenMsDeisotopingPeer.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"


#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

using namespace KORU::QOR;

// A reported monoisotopic peak: m/z and charge.
using SFound = KORU::BENCH::SPeerPeak;

double BestOfThree(const std::function<void()>& work)
{
    double best = 1e300;
    for (int k = 0; k < 3; ++k)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best,
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double Share(const KORU::TEST::SIsotopeProfile& s, const std::vector<SFound>& found)
{
    return KORU::BENCH::RightClusterShare(
        s, found, [](const SFound& f) { return f.mz; }, [](const SFound& f) { return f.charge; });
}

} // namespace

int main()
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterWispFinders();
    const KORU::TEST::SIsotopeProfile s = KORU::BENCH::MakeWholeRunSpectrum();

    CWispParameter parameter;
    parameter.SetCalibrationTransformator(Koru::WUN::Transformation::ToTransformator(CCalibrator(s.constants)));
    parameter.SetChargeLimit(3);
    CFinder finder(2);
    uint32_t status = 0;
    finder.SetParameter(parameter, &status);
    CWispResult result;
    const double oursMs = BestOfThree(
        [&]
        {
            std::vector<double> y = s.intensities;
            finder.Find(&s.masses, &y, &status);
            finder.GetResult(result, &status);
        });
    std::vector<SFound> ours;
    for (const tagWispFinderResult& r : result.GetWispPeaks())
    {
        ours.push_back({r.m_dMIsoMass, r.m_nCharge});
    }

    const OpenMS::MSSpectrum profile = KORU::BENCH::PeerProfile(s);
    std::vector<SFound> theirs;
    const double peerMs = BestOfThree([&] { theirs = KORU::BENCH::RunDeisotopingPeer(profile, 3); });

    std::printf("%zu points, %zu clusters (charges 1 to 3), best of three runs\n", s.masses.size(),
                s.patterns.size());
    std::printf("%-40s %8s %8s %10s\n", "", "records", "right", "ms");
    std::printf("%-40s %8zu %8.3f %10.1f\n", "WISP finder, kind 8, all cores", ours.size(), Share(s, ours), oursMs);
    std::printf("%-40s %8zu %8.3f %10.1f\n", "PeakPickerHiRes + Deisotoper", theirs.size(), Share(s, theirs),
                peerMs);
    return 0;
}

#else

#include <cstdio>

int main()
{
    std::fputs("wisp_openms_compare: built without OpenMS's generated headers; configure with "
               "-DKORU_BUILD_OPENMS_COMPARISON=ON\n",
               stderr);
    return 2;
}

#endif
