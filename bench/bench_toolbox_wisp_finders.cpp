// The WISP-2 finder (type 9) through the finder handle over the deisotoping
// engine, and the WISP finder (type 2, charge limit 4: the multiply charged
// class of a TOF spectrum) over the annotation stages, on a 1,000,000-point time-of-flight profile (the real calibration
// of the WISP-2 end-to-end test from index 0, 0.9 to 10,189 m/z), with 300
// averagine isotope patterns of charges 1 to 4 (molecules of 1,000 to 6,000
// Da at 600 m/z or above, isotope peaks from the isotope calculator,
// Gaussian profiles at resolution 20,000, heights 10^3 to 10^5) over a
// baseline of 20 with noise of standard deviation 2. Beside it, on the same
// profile: the sum finder (type 4) with a median baseline and the peak width
// of the profile at its middle, the plain peak search that a deisotoping
// does more than. Items are data points; "records" counts what each
// reports, "patterns" the generated patterns that a type-9 record matches
// (its charge, its monoisotopic m/z within half a width).
#include "tests/support/IsotopeProfileFixture.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::SIsotopeProfile;

namespace
{

constexpr size_t kPoints = 1000000;
constexpr size_t kPatterns = 300;

const SIsotopeProfile& Data()
{
    static const SIsotopeProfile profile = []
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterWispFinders();
        KORU::TEST::CFixtureRandom random(97);
        std::vector<KORU::TEST::SIsotopePatternSpec> specs;
        for (size_t k = 0; k < kPatterns; ++k)
        {
            const auto charge = static_cast<int32_t>(1 + k % 4);
            // Molecules of 1,000 to 6,000 Da, at 600 m/z or above.
            const double neutral = random.Uniform(std::max(1000.0, 600.0 * charge), 6000.0);
            specs.push_back({neutral, charge, std::pow(10.0, random.Uniform(3.0, 5.0))});
        }
        return KORU::TEST::MakeIsotopeProfile(specs, kPoints, 0.0);
    }();
    return profile;
}

TransformatorPtr Axis()
{
    return Koru::WUN::Transformation::ToTransformator(CCalibrator(Data().constants));
}

size_t MatchedPatterns(const std::vector<tagWispFinderResult>& records)
{
    size_t matched = 0;
    for (const auto& pattern : Data().patterns)
    {
        for (const tagWispFinderResult& r : records)
        {
            if (r.m_nCharge == pattern.charge &&
                std::fabs(r.m_dMass - pattern.monoMz) <= 0.5 * Data().Fwhm(pattern.monoMz))
            {
                ++matched;
                break;
            }
        }
    }
    return matched;
}

// One WISP-type finder's search of the whole profile per iteration, with
// charge limit 4 (class 8 for the WISP finder), reporting its records and
// the patterns it found at their monoisotopic m/z and charge.
template <class TParameter>
void RunWispTypeFinder(benchmark::State& state, uint32_t type, const char* failure)
{
    const SIsotopeProfile& data = Data();
    TParameter parameter;
    parameter.SetCalibrationTransformator(Axis());
    parameter.SetChargeLimit(4);
    CFinder finder(type);
    uint32_t status = 0;
    finder.SetParameter(parameter, &status);
    std::vector<tagWispFinderResult> records;
    for (auto _ : state)
    {
        std::vector<double> y = data.intensities;
        finder.Find(&data.masses, &y, &status);
        if (status != 1)
        {
            state.SkipWithError(failure);
            return;
        }
        CWispResult result;
        finder.GetResult(result, &status);
        records = result.GetWispPeaks();
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["records"] = static_cast<double>(records.size());
    state.counters["patterns"] = static_cast<double>(MatchedPatterns(records));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}

void BM_Wisp2Finder_Deisotoping(benchmark::State& state)
{
    RunWispTypeFinder<CWisp2Parameter>(state, 9, "the WISP-2 finder failed");
}

#if !defined(__SANITIZE_ADDRESS__)
void BM_WispFinder_Annotation(benchmark::State& state)
{
    RunWispTypeFinder<CWispParameter>(state, 2, "the WISP finder failed");
}
#endif

void BM_SumFinder_MedianBaseline(benchmark::State& state)
{
    const SIsotopeProfile& data = Data();
    CSumPeakFinderParameter parameter;
    const TransformatorPtr axis = Axis();
    parameter.SetCalibrationTransformator(axis);
    const double middle = data.masses[kPoints / 2];
    parameter.SetPeakWidth(data.Fwhm(middle));
    parameter.SetThreshSN(2.5);
    CMedianBaseLineParameter median;
    parameter.SetBaseLineParameter(&median);
    CFinder finder(4);
    uint32_t status = 0;
    finder.SetParameter(parameter, &status);
    size_t peaks = 0;
    for (auto _ : state)
    {
        std::vector<double> y = data.intensities;
        finder.Find(nullptr, &y, &status);
        if (status != 1)
        {
            state.SkipWithError("the sum finder failed");
            return;
        }
        CPeakFinderResult result;
        finder.GetResult(result, &status);
        peaks = result.GetPeaks().size();
        benchmark::DoNotOptimize(peaks);
    }
    state.counters["records"] = static_cast<double>(peaks);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}

} // namespace

BENCHMARK(BM_SumFinder_MedianBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wisp2Finder_Deisotoping)->Unit(benchmark::kMillisecond);
// The WISP finder's whole run takes minutes in the sanitizer build, which
// runs every benchmark once as a test; its search is tested there by the
// finder tests, so that build leaves this benchmark out.
#if !defined(__SANITIZE_ADDRESS__)
BENCHMARK(BM_WispFinder_Annotation)->Unit(benchmark::kMillisecond);
#endif
