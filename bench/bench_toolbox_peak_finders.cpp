// The shared peak measures of the finders on 1,000,000 points with 5,000
// peaks (Gaussians of 4 points standard deviation on a flat baseline with
// noise, on the linear axis mass = 1000 + 0.001 i):
//   - CAreaWidth::Compute of versions 0, 1 and 2 (borders, areas and full
//     widths at half maximum of every peak, in mass units), beside a bare
//     loop over the same data that copies the intensities once and, for
//     every peak, walks from the top to half height on each side,
//     interpolates the crossings and sums the trapezoid over six standard
//     deviations;
//   - RefinePeaksByGaussFit over the peaks with the borders and widths of
//     version 0 (neighbours 0.2 mass units apart, so that they are fitted in
//     groups), beside a bare loop of the Levenberg-Marquardt fits alone:
//     five neighbouring peaks at a time over their joint window.
// Items are peaks.
#include "bench/PeakProfile.h"
#include "tests/support/FakeFinder.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/functions/ParameterFunctor.h"
#include "toolbox/numerics/LevenbergMarquardt.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/finders/GaussRefit.h"
#include "toolbox/peaks/finders/area/AreaWidth.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPoints = 1000000;
constexpr size_t kPeaks = 5000;
constexpr int64_t kPeakItems = 5000;
constexpr double kSigma = 4.0;
constexpr double kStep = 0.001;

struct Fixture
{
    std::vector<double> x;
    std::vector<double> y;
    AreaWidthTransformatorPtr axis;
    CPeakFinderResult located;
    CPeakFinderResult measured;
};

const Fixture& Data()
{
    static const Fixture fixture = []
    {
        Fixture f;
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterPeakFinders();
        f.axis = Koru::WUN::Transformation::ToTransformator(
            CCalibrator(CLinearCalibrationConstants(1000.0, kStep)));
        KORU::BENCH::SPeakProfile profile = KORU::BENCH::MakePeakProfile(kPoints, kPeaks, kSigma, kStep, 56);
        f.x = std::move(profile.x);
        f.y = std::move(profile.y);
        const std::vector<double>& centres = profile.centres;
        for (const double centre : centres)
        {
            auto top = static_cast<uint32_t>(std::lround(centre));
            for (uint32_t i = top - 3; i <= top + 3; ++i)
            {
                top = f.y[i] > f.y[top] ? i : top;
            }
            tagPeakFinderResult peak;
            peak.SetPeakPosition(top);
            peak.SetDoubleIndex(centre);
            peak.SetMass(f.axis->DIndexToMass(centre));
            peak.SetAbsoluteIntensity(f.y[top]);
            f.located.AppendPeak(peak);
        }
        f.measured = f.located;
        uint32_t status = 0;
        CAreaWidth().Compute(f.axis, f.y, &f.measured, &status, {0}, {4}, true, true, 0, 0);
        return f;
    }();
    return fixture;
}

void BM_AreaWidthCompute(benchmark::State& state)
{
    const Fixture& f = Data();
    CAreaWidth calculator(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state)
    {
        CPeakFinderResult peaks = f.located;
        uint32_t status = 0;
        calculator.Compute(f.axis, f.y, &peaks, &status, {0}, {4}, true, true, 0, 0);
        benchmark::DoNotOptimize(peaks.GetPeaks().data());
        if (status != 1)
        {
            state.SkipWithError("the width calculator failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kPeakItems);
}

void BM_BareBordersAndWidths(benchmark::State& state)
{
    const Fixture& f = Data();
    std::vector<double> widths(kPeaks);
    std::vector<double> areas(kPeaks);
    for (auto _ : state)
    {
        std::vector<double> copy = f.y;
        const auto& peaks = f.located.GetPeaks();
        for (size_t k = 0; k < peaks.size(); ++k)
        {
            const auto top = static_cast<size_t>(peaks[k].m_nIndex);
            const double half = 0.5 * copy[top];
            size_t l = top;
            while (l > 0 && copy[l] > half)
            {
                --l;
            }
            size_t r = top;
            while (r + 1 < copy.size() && copy[r] > half)
            {
                ++r;
            }
            const double pl = static_cast<double>(l) + (half - copy[l]) / (copy[l + 1] - copy[l]);
            const double pr = static_cast<double>(r) - (half - copy[r]) / (copy[r - 1] - copy[r]);
            widths[k] = (pr - pl) * kStep;
            const size_t lo = top - static_cast<size_t>(3.0 * kSigma);
            const size_t hi = top + static_cast<size_t>(3.0 * kSigma);
            double sum = 0.5 * (copy[lo] + copy[hi]);
            for (size_t i = lo + 1; i < hi; ++i)
            {
                sum += copy[i];
            }
            areas[k] = sum * kStep;
        }
        benchmark::DoNotOptimize(widths.data());
        benchmark::DoNotOptimize(areas.data());
    }
    state.SetItemsProcessed(state.iterations() * kPeakItems);
}

void BM_RefinePeaksByGaussFit(benchmark::State& state)
{
    const Fixture& f = Data();
    KORU::TEST::CFakeFinderImp finder;
    finder.SetPeaks(f.measured);
    std::vector<double> masses;
    std::vector<double> widths;
    std::vector<double> heights;
    for (auto _ : state)
    {
        uint32_t status = 0;
        RefinePeaksByGaussFit(finder, f.x, f.y, masses, widths, heights, &status);
        benchmark::DoNotOptimize(masses.data());
        if (masses.size() != kPeaks)
        {
            state.SkipWithError("the refit lost peaks");
        }
    }
    const auto fitted = std::count_if(heights.begin(), heights.end(), [](double h) { return h > 0.0; });
    state.counters["accepted"] = static_cast<double>(fitted);
    state.SetItemsProcessed(state.iterations() * kPeakItems);
}

void BM_BareGaussFits(benchmark::State& state)
{
    // The fits the refit runs, without its grouping, windows and acceptance:
    // five neighbouring peaks at a time over their joint window.
    constexpr size_t kGroup = 5;
    const Fixture& f = Data();
    const auto& peaks = f.measured.GetPeaks();
    CParameterFunctor functor(CParameterFunctor::kMultipleGauss, kGroup, 1);
    CLevenbergMarquardt fitter;
    std::vector<double> wx;
    std::vector<double> wy;
    std::vector<double> parameters;
    for (auto _ : state)
    {
        double sum = 0.0;
        for (size_t g = 0; g + kGroup <= peaks.size(); g += kGroup)
        {
            double lo = peaks[g].m_dLeftIndex;
            double hi = peaks[g].m_dRightIndex;
            parameters.clear();
            for (size_t k = g; k < g + kGroup; ++k)
            {
                lo = std::min(lo, peaks[k].m_dLeftIndex);
                hi = std::max(hi, peaks[k].m_dRightIndex);
                parameters.insert(parameters.end(),
                                  {peaks[k].m_dMass, peaks[k].m_dFwhm * 0.424661, peaks[k].m_dAbsIntensity});
            }
            wx.assign(f.x.begin() + static_cast<std::ptrdiff_t>(lo),
                      f.x.begin() + static_cast<std::ptrdiff_t>(hi));
            wy.assign(f.y.begin() + static_cast<std::ptrdiff_t>(lo),
                      f.y.begin() + static_cast<std::ptrdiff_t>(hi));
            functor.SetParameters(parameters);
            uint32_t info = 0;
            uint32_t evaluations = 0;
            fitter.Fit(wx, wy, functor, 1e-8, 175, 0, &info, &evaluations);
            functor.GetParameters(parameters);
            sum += parameters[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPeakItems);
}

} // namespace

BENCHMARK(BM_BareBordersAndWidths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaWidthCompute)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGaussFits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefinePeaksByGaussFit)->Unit(benchmark::kMillisecond);
