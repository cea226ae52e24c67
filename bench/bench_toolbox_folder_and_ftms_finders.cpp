// The folder-format finder (type 6) in vertex and in analysis mode and the
// FTMS finder (type 10), both with the signal-to-noise threshold 3, through
// the finder handle, on the profile of GaussianPeakProfile.h (1,000,000
// points, 5,000 peaks on a noisy floor), beside a bare
// loop over the same data: a copy of the intensities and one pass that
// takes every local maximum more than 30 above the last minimum before it
// and fits its three top points by a parabola.
// Each iteration searches a fresh copy of the intensities (the folder-format
// finder changes them in place when it removes a baseline). Items are
// points.
#include "bench/BenchRates.h"
#include "bench/GaussianPeakProfile.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/FTMSPeakFinderParameter.h"
#include "toolbox/core/parameters/TorvePeakFinderParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

using namespace KORU::QOR;

namespace
{

using KORU::BENCH::kProfilePoints;

struct Fixture
{
    const std::vector<double>& y = KORU::BENCH::GaussianPeakProfile().y;
    TransformatorPtr axis;
};

const Fixture& Data()
{
    static const Fixture fixture = []
    {
        Fixture f;
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterPeakFinders();
        f.axis = Koru::WUN::Transformation::ToTransformator(CCalibrator(
            CLinearCalibrationConstants(KORU::BENCH::kProfileFirstMz, KORU::BENCH::kProfileStep)));
        return f;
    }();
    return fixture;
}

double g_BareRate = 0.0;

void BM_BareLocalMaxima(benchmark::State& state)
{
    const Fixture& f = Data();
    std::vector<double> positions;
    positions.reserve(KORU::BENCH::kProfilePeaks * 2);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        std::vector<double> y = f.y;
        positions.clear();
        double lastMinimum = y[0];
        for (size_t i = 1; i + 1 < y.size(); ++i)
        {
            if (y[i] <= y[i - 1] && y[i] < y[i + 1])
            {
                lastMinimum = y[i];
            }
            if (y[i] > y[i - 1] && y[i] >= y[i + 1] && y[i] - lastMinimum > 30.0)
            {
                const double a = y[i - 1];
                const double b = y[i];
                const double c = y[i + 1];
                const double curvature = 2.0 * b - a - c;
                positions.push_back(static_cast<double>(i) +
                                    (curvature > 0.0 ? 0.5 * (c - a) / curvature : 0.0));
            }
        }
        benchmark::DoNotOptimize(positions.data());
    }
    g_BareRate =
        KORU::BENCH::ReportStoredBytes(state, start, static_cast<double>(kProfilePoints * sizeof(double)));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kProfilePoints));
    state.counters["peaks"] = static_cast<double>(positions.size());
}

template <class Parameter, class Result>
void RunFinder(benchmark::State& state, uint32_t type, const Parameter& p)
{
    const Fixture& f = Data();
    CFinder finder(type);
    uint32_t status = 0;
    finder.SetParameter(p, &status);
    if (status != 1)
    {
        state.SkipWithError("the parameter was refused");
        return;
    }
    Result result;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        std::vector<double> y = f.y;
        finder.Find(nullptr, &y, &status);
        if (status != 1)
        {
            state.SkipWithError("the search failed");
            break;
        }
        finder.GetResult(result, &status);
        benchmark::DoNotOptimize(result.GetNumPeaks());
    }
    const double rate =
        KORU::BENCH::ReportStoredBytes(state, start, static_cast<double>(kProfilePoints * sizeof(double)));
    KORU::BENCH::ReportRatioToBare(state, rate, g_BareRate);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kProfilePoints));
    state.counters["peaks"] = static_cast<double>(result.GetNumPeaks());
}

// The noise is given as a constant level of half the floor, so that the
// walk (factor 3) steps over the floor's noise and the recording threshold
// (3 times the level) over the floor; the evaluation of areas and widths is
// the default.
CTorvePeakFinderParameter TorveParameter()
{
    CTorvePeakFinderParameter p;
    p.SetCalibrationTransformator(Data().axis);
    p.SetOption5(10.0);
    p.SetThreshSN(3.0);
    return p;
}

void BM_TorveFinderVertex(benchmark::State& state)
{
    RunFinder<CTorvePeakFinderParameter, CPeakFinderResult>(state, 6, TorveParameter());
}

void BM_TorveFinderAnalysis(benchmark::State& state)
{
    CTorvePeakFinderParameter p = TorveParameter();
    p.SetCentroidLevelPercent(50.0);
    RunFinder<CTorvePeakFinderParameter, CPeakFinderResult>(state, 6, p);
}

void BM_FTMSFinder(benchmark::State& state)
{
    CFTMSPeakFinderParameter p;
    p.SetCalibrationTransformator(Data().axis);
    p.SetThreshSN(3.0);
    RunFinder<CFTMSPeakFinderParameter, CSumPeakFinderResult>(state, 10, p);
}

} // namespace

BENCHMARK(BM_BareLocalMaxima)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TorveFinderVertex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TorveFinderAnalysis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FTMSFinder)->Unit(benchmark::kMillisecond);
