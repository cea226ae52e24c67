// One candidate's annotation by the WISP peak stage on a 200,000-point
// spectrum (a linear calibration of 0.001 mass units per point, a singly
// charged isotope cluster at 1005.0 on a noisy flat baseline): the stage's
// Do_WispPeak with the general mono-search worker and its correlation
// refinement (kind 6), the refinement alone, and beside them a bare pass
// over the spectrum's two work arrays, the least any annotation that reads
// the data once would cost.
#include "toolbox/annotation/wisp/WispPeak.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

// The axis runs from 905.0 to 905.0 + 0.001 * 199,999 = 1104.999, which puts the first line of the
// cluster, at 1005.0, on index 100,000, midway along the data.
constexpr uint32_t kPoints = 200000;
constexpr double kFirst = 905.0;
constexpr double kStep = 0.001;
// Heights relative to the first line; with the factor 2000 used below they give 2000, 1120, 400
// and 100 counts above the baseline of 20.
const std::vector<double> kLines = {1.0, 0.56, 0.2, 0.05};

// One prepared candidate, shared by the benchmarks below. The workspace keeps a pointer to the
// member noise, so an instance has to stay where it was built.
struct SBench
{
    SBench()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterPerioTabSource();
        RegisterSmoothingFilters();
        context.m_Parameter.SetOption1(6);
        context.m_Parameter.SetMassRangeLow(kFirst);
        context.m_Parameter.SetMassRangeHigh(kFirst + kStep * (kPoints - 1));
        context.m_pWorkspace = std::make_unique<CWispWorkspace>(
            CPerioTab::GetBuiltInTable(),
            CreateLinearCalibrationTransformator(CreateFunctionalLinearCalibrationConstants(kFirst, kStep),
                                                 CreatePhysicalLinearCalibrationConstants()));
        CWispWorkspace& w = *context.m_pWorkspace;
        // The fixed seed gives the same noise in every run, so timings of separate runs refer to
        // the same data.
        std::mt19937 random(5);
        std::normal_distribution<double> normal(0.0, 2.0);
        w.m_vBuffer1.resize(kPoints);
        for (uint32_t i = 0; i < kPoints; ++i)
        {
            const double m = kFirst + kStep * i;
            double v = 20.0 + normal(random);
            for (size_t k = 0; k < kLines.size(); ++k)
            {
                // Gaussian with a sigma of 0.02, or 20 points. Neighbouring lines lie about 50
                // sigmas apart and do not overlap.
                const double z = (m - (1005.0 + 1.00235 * static_cast<double>(k))) / 0.02;
                v += 2000.0 * kLines[k] * std::exp(-0.5 * z * z);
            }
            w.m_vBuffer1[i] = v;
        }
        w.m_vBuffer2 = w.m_vBuffer1;
        w.m_nPoints = kPoints;
        noise.assign(kPoints, 2.0);
        w.m_pNoise = &noise;
        for (size_t k = 0; k < kLines.size(); ++k)
        {
            tagWispPeakPoint p;
            p.mass = 1005.0 + 1.00235 * static_cast<double>(k);
            // Fractional index on the axis: 100,000 for the first line, about 101,002.35 for the
            // second.
            p.position = (p.mass - kFirst) / kStep;
            // Full width at half maximum of the Gaussians above: 2.355 * 0.02 = 0.047.
            p.width = 0.047;
            p.intensity = 2000.0 * kLines[k];
            // Divides by the same 2.0 that fills the noise array and is the spread of the random
            // term; the first line gets 1000.
            p.signalToNoise = p.intensity / 2.0;
            p.usable = 1;
            w.m_PeakList.push_back(p);
        }
        w.m_WorkPeakList = w.m_PeakList;
        w.m_PeakListCopy = w.m_PeakList;
        w.m_bRefineByCorrelation = 1;
        stage.SetBuildingBlocks(CElementComposition::kDefaultBlock, "", 0.05);
    }
    // The candidate as detection hands it over.
    void Reset()
    {
        CWispWorkspace& w = *context.m_pWorkspace;
        w.m_nPeakIndex = 0;
        // Starts 30 points (0.03 mass units) above the apex, at index 100,030, so the stage does
        // not begin on the answer.
        w.m_nClickIndex = static_cast<uint32_t>(std::lround(w.m_PeakList[0].position)) + 30;
        // Drops what an earlier run left, so that patterns do not carry over from one iteration to
        // the next.
        w.patterns.clear();
    }

    CWispRunContext context;
    CWispP_WispPeak stage;
    std::vector<double> noise;
};

SBench& Bench()
{
    // Built on the first call, which each benchmark makes ahead of its timed loop, so the setup is
    // not measured.
    static SBench bench;
    return bench;
}

void BM_WispPeakMonoSearchWithRefinement(benchmark::State& state)
{
    SBench& b = Bench();
    for (auto _ : state)
    {
        // Inside the timed loop, because the stage works on the click index in place; its few
        // assignments are small beside the annotation.
        b.Reset();
        const uint32_t status = b.stage.Do_WispPeak(b.context);
        if (status != 1)
        {
            state.SkipWithError("the candidate was not annotated");
            // SkipWithError only marks the run as failed; the loop has to be left explicitly.
            break;
        }
        benchmark::DoNotOptimize(b.context.m_pWorkspace->m_nClickIndex);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WispPeakMonoSearchWithRefinement)->Unit(benchmark::kMillisecond);

void BM_WispSingleChargeRefinementAlone(benchmark::State& state)
{
    SBench& b = Bench();
    b.Reset();
    // One untimed run of the whole stage fills in the state the refinement reads, such as
    // m_dIsotopeSpacing, which the constructor does not set.
    if (b.stage.Do_WispPeak(b.context) != 1)
    {
        state.SkipWithError("the candidate was not annotated");
        return;
    }
    CWispWorkspace& w = *b.context.m_pWorkspace;
    const uint32_t placed = w.m_nClickIndex;
    for (auto _ : state)
    {
        // Every iteration starts from the index the full stage ended on, not from the result of
        // the previous refinement.
        w.m_nClickIndex = placed;
        benchmark::DoNotOptimize(b.stage.m_ClickRefiner.RefineClickByAutoCorrelationSingle(
            w, b.stage.m_MrqWisp, true, w.m_dIsotopeSpacing, 1.1));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WispSingleChargeRefinementAlone)->Unit(benchmark::kMillisecond);

void BM_BarePassOverTheWorkArrays(benchmark::State& state)
{
    SBench& b = Bench();
    const CWispWorkspace& w = *b.context.m_pWorkspace;
    for (auto _ : state)
    {
        double sum = 0.0;
        for (uint32_t i = 0; i < kPoints; ++i)
        {
            // The product makes the pass read both arrays, 400,000 doubles in all.
            sum += w.m_vBuffer1[i] * w.m_vBuffer2[i];
        }
        benchmark::DoNotOptimize(sum);
    }
    // One item is one whole pass, so the rate compares directly with annotations per second above.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarePassOverTheWorkArrays)->Unit(benchmark::kMillisecond);

} // namespace
