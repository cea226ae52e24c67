// The deisotoping side by side with OpenMS's Deisotoper::deisotopeAndSingleCharge
// (charges 1 to 4, 10 ppm, at least two isotope peaks, monoisotopic peaks
// kept with their charge) on the end-to-end test's peak list
// (tests/toolbox/annotation/deisotoping/cluster_peaks.txt, with its known
// clusters). It prints, for each known cluster, what each side reports
// within 0.01 m/z of its monoisotopic m/z and with which charge, the number
// of clusters both find, their charge agreement and the m/z differences;
// then the time of both on that list and on the 10,000 peaks of
// bench/ClusteredPeakList.h (best of five runs, the engine's patterns
// cached). Nothing is asserted.
//
// Built only with -DKORU_BUILD_OPENMS_COMPARISON=ON (Debian's
// libopenms-dev); no part of the build or the tests needs it:
//
//     build/rel/bench/deisotoping_openms_compare
#include "bench/ClusteredPeakList.h"
#include "bench/DeisotopingBenchSupport.h"
#include "tests/toolbox/annotation/deisotoping/ClusterPeaksFixture.h"
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"

#include <OpenMS/FILTERING/DATAREDUCTION/Deisotoper.h>
#include <OpenMS/KERNEL/MSSpectrum.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace KORU::QOR;

using KORU::BENCH::SClusteredPeakList;
using KORU::TEST::DEISOTOPING::SCluster;

// A reported monoisotopic peak: m/z and charge.
struct SFound
{
    double mz;
    int charge;
};

// The engine comes in by reference and keeps its state from call to call, while the result is new
// each time, so records of repeated timed runs do not add up.
std::vector<SFound> RunEngine(DeisotopingEngine& engine, const CWisp2Parameter& parameter,
                              const SClusteredPeakList& l)
{
    std::shared_ptr<CBasePeakFinderResult> peaks = KORU::BENCH::PeakListHolder(l);
    CWispResult result;
    engine.Run(nullptr, nullptr, 0, peaks, parameter, result);
    std::vector<SFound> found;
    for (const tagWispFinderResult& r : result.GetWispPeaks())
    {
        found.push_back({r.m_dMass, r.m_nCharge});
    }
    return found;
}

// The deisotoper changes the spectrum in place, so each call builds a new one from the list. That
// conversion, with intensities narrowed to float, is therefore part of the measured time.
std::vector<SFound> RunOpenMS(const SClusteredPeakList& l)
{
    OpenMS::MSSpectrum spectrum;
    for (size_t k = 0; k < l.masses.size(); ++k)
    {
        spectrum.push_back(OpenMS::Peak1D(l.masses[k], static_cast<float>(l.intensities[k])));
    }
    // The last two flags leave m/z values as they are instead of converting them to single charge,
    // and store the charges in an integer array. With conversion on, peaks of charge 2 and above
    // would move away from the m/z that Nearest looks for.
    OpenMS::Deisotoper::deisotopeAndSingleCharge(spectrum, 10.0, true, 1, 4, true, 2, 10, false, true);
    std::vector<SFound> found;
    const auto& arrays = spectrum.getIntegerDataArrays();
    const auto charges =
        std::find_if(arrays.begin(), arrays.end(),
                     [](const OpenMS::DataArrays::IntegerDataArray& a) { return a.getName() == "charge"; });
    for (size_t k = 0; k < spectrum.size(); ++k)
    {
        // A missing or too short charge array gives charge 0, so the peak can still match by m/z
        // but is not counted as having a known cluster's charge.
        const int z = charges != arrays.end() && k < charges->size() ? (*charges)[k] : 0;
        found.push_back({spectrum[k].getMZ(), z});
    }
    return found;
}

// Returns seconds, which main scales to milliseconds. Taking the minimum keeps a slow first run or
// a passing disturbance out of the figure.
double BestOfFive(const std::function<void()>& work)
{
    double best = 1e300;
    for (int k = 0; k < 5; ++k)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The window is strict and the closest entry wins; on equal distance the earlier one stays. For
// 500.000 with entries at 500.004 and 499.998, the second replaces the first. The pointer refers
// into the given vector, so it must not outlive or survive a change of that vector; null means no
// match.
const SFound* Nearest(const std::vector<SFound>& found, double mz)
{
    const SFound* best = nullptr;
    for (const SFound& f : found)
    {
        if (std::fabs(f.mz - mz) < 0.01 &&
            (best == nullptr || std::fabs(f.mz - mz) < std::fabs(best->mz - mz)))
        {
            best = &f;
        }
    }
    return best;
}

} // namespace

int main()
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    const KORU::TEST::DEISOTOPING::SClusterPeaks fixture = KORU::TEST::DEISOTOPING::ReadClusterPeaks();
    // Filled by position, so the order must follow the member order of SClusteredPeakList.
    const SClusteredPeakList list{fixture.masses, fixture.intensities, fixture.sn, fixture.fwhm, fixture.areas};
    const std::vector<SCluster>& clusters = fixture.clusters;
    const CWisp2Parameter parameter = KORU::BENCH::TofDeisotopingParameter();
    DeisotopingEngine engine;
    // The replacement ignores its arguments and returns 0. It stays set for the comparison and for
    // the timed runs, as they share this engine.
    engine.SetDeconvolutionSeam([](CWispResult&, CCalibrator&, uint32_t, double, bool, double, double)
                                { return 0u; });
    const std::vector<SFound> ours = RunEngine(engine, parameter, list);
    const std::vector<SFound> theirs = RunOpenMS(list);

    std::printf("%zu known clusters, %zu peaks; the engine reports %zu records, OpenMS keeps %zu peaks\n",
                clusters.size(), list.masses.size(), ours.size(), theirs.size());
    std::printf("%12s %3s | %12s %3s | %12s %3s\n", "mono m/z", "z", "engine dm/z", "z", "OpenMS dm/z", "z");
    size_t oursFound = 0;
    size_t theirsFound = 0;
    size_t shared = 0;
    size_t agree = 0;
    std::vector<double> differences;
    for (const SCluster& c : clusters)
    {
        const SFound* a = Nearest(ours, c.mono);
        const SFound* b = Nearest(theirs, c.mono);
        std::printf("%12.5f %3d | ", c.mono, c.charge);
        a != nullptr ? std::printf("%12.5f %3d | ", a->mz - c.mono, a->charge)
                     : std::printf("%12s %3s | ", "-", "-");
        b != nullptr ? std::printf("%12.5f %3d\n", b->mz - c.mono, b->charge)
                     : std::printf("%12s %3s\n", "-", "-");
        // A match counts here only with the cluster's known charge. An entry at the right m/z with
        // charge 2 for a cluster of charge 3 is left out, yet still goes into the shared count
        // below.
        oursFound += a != nullptr && a->charge == c.charge ? 1 : 0;
        theirsFound += b != nullptr && b->charge == c.charge ? 1 : 0;
        if (a != nullptr && b != nullptr)
        {
            ++shared;
            // Compares the two sides with each other, not with the known charge: if both say 2 for
            // a cluster of charge 3, they agree.
            agree += a->charge == b->charge ? 1 : 0;
            differences.push_back(std::fabs(a->mz - b->mz));
        }
    }
    // The median and the largest value below are read by position, so the sort has to come first.
    // With an even count the median is the upper middle value: of four differences, the third.
    std::sort(differences.begin(), differences.end());
    std::printf(
        "with the right charge: engine %zu, OpenMS %zu of %zu; found by both %zu, charges agreeing %zu\n",
        oursFound, theirsFound, clusters.size(), shared, agree);
    if (!differences.empty())
    {
        std::printf("|engine - OpenMS| m/z of the shared clusters: median %.6f, largest %.6f\n",
                    differences[differences.size() / 2], differences.back());
    }

    const SClusteredPeakList& large = KORU::BENCH::ClusteredPeaks();
    // The pairs hold pointers, so neither list is copied.
    for (const auto& [name, l] : {std::pair<const char*, const SClusteredPeakList*>{"end-to-end list", &list},
                                  std::pair<const char*, const SClusteredPeakList*>{"10,000 peaks", &large}})
    {
        size_t records = 0;
        size_t kept = 0;
        // Each run overwrites the count, so the one printed comes from the last run, while the
        // time is that of the fastest. The lambda captures l, a structured binding, which standard
        // C++ allows from C++20 on.
        const double a = BestOfFive([&] { records = RunEngine(engine, parameter, *l).size(); });
        const double b = BestOfFive([&] { kept = RunOpenMS(*l).size(); });
        std::printf("%s (%zu peaks): engine Run %.3f ms (%zu records), OpenMS %.3f ms (%zu peaks)\n", name,
                    l->masses.size(), 1e3 * a, records, 1e3 * b, kept);
    }
    return 0;
}
