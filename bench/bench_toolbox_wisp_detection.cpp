// The WISP detection stage's candidate loop over 100,000 peak points (one
// every four points of a 400,000-point spectrum, intensities in random
// order) with stand-in stages: the sum peak finder hands out the points, the
// WISP peak stage accepts every tenth candidate with a five-point profile of
// the point's height and refuses the others, and the loop runs until its
// 400 records (kind 1, 100 peaks). The same search twice: the candidate
// choice served from the maximum structure, and from the plain scans of
// the peak list that it replaces, which read all 100,000 points for every
// candidate.
#include "tests/toolbox/annotation/wisp/RecordingSumFinder.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/peaks/finders/FinderFactory.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPoints = 400000;
constexpr size_t kPeaks = 100000;
constexpr size_t kSpacing = kPoints / kPeaks;

int g_WispCalls = 0;

class CEveryTenthWispPeak final : public CWispP_WispPeak
{
public:
    std::unique_ptr<CParameter> Clone() const override
    {
        return std::make_unique<CEveryTenthWispPeak>(*this);
    }
    uint32_t Do_WispPeak(CWispRunContext& context) override
    {
        if (g_WispCalls++ % 10 != 0)
        {
            return kWispAnnotationFailed;
        }
        const CWispWorkspace& ws = *context.m_pWorkspace;
        const tagWispPeakPoint& p = ws.m_WorkPeakList[static_cast<size_t>(ws.m_nPeakIndex)];
        tagWispFinderResult& r = context.m_CurrentPeak;
        r.SetMass(p.mass);
        r.SetAbsIntensity(p.intensity);
        r.SetSignalToNoise(10.0);
        r.SetFwhm(0.05);
        r.m_nCharge = 1;
        r.m_dWispLeftIndex = static_cast<double>(ws.m_nClickIndex) - 2.0;
        r.m_vIntensityExtra1 = {0.0, p.intensity / 2.0, p.intensity, p.intensity / 2.0, 0.0};
        return kWispSuccess;
    }
};

class CPassingPeakFit final : public CWispP_PeakFit
{
public:
    std::unique_ptr<CParameter> Clone() const override { return std::make_unique<CPassingPeakFit>(*this); }
    uint32_t Do_PeakFit(CWispRunContext&) override { return kWispSuccess; }
};

SWispStages StandInStages()
{
    SWispStages stages = CreatePipelineStages();
    stages.wispPeak = std::make_unique<CEveryTenthWispPeak>();
    stages.peakFit = std::make_unique<CPassingPeakFit>();
    return stages;
}

struct SSpectrum
{
    SSpectrum() : x(kPoints), y(kPoints, 20000.0), noise(kPoints, 1.0)
    {
        for (size_t i = 0; i < kPoints; ++i)
        {
            x[i] = 1000.0 + 0.01 * static_cast<double>(i);
        }
        std::mt19937 engine(69);
        std::uniform_real_distribution<double> intensity(200.0, 10000.0);
        for (size_t j = 0; j < kPeaks; ++j)
        {
            const auto index = static_cast<uint32_t>(kSpacing * j + 1);
            peaks.push_back(KORU::TEST::Reported(index, index, x[index], intensity(engine), 0.02));
        }
        transformator = CreateLinearCalibrationFromAxis(&x, kPoints);
    }
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> noise;
    std::vector<tagPeakFinderResult> peaks;
    TransformatorPtr transformator;
};

const SSpectrum& Spectrum()
{
    static const SSpectrum spectrum;
    return spectrum;
}

void CandidateLoop(benchmark::State& state, bool plain)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterFunctionObjects();
    RegisterFinderClass<KORU::TEST::CRecordingSumFinder>(4);
    SetWispStageCreator(&StandInStages);
    const SSpectrum& s = Spectrum();
    KORU::TEST::Script() = KORU::TEST::SFinderScript();
    KORU::TEST::Script().peaks = s.peaks;

    CWispRunContext context;
    SetWispStageCreator(nullptr);
    context.m_pX = &s.x;
    context.m_pY = const_cast<std::vector<double>*>(&s.y);
    context.m_Parameter.SetOption1(1);
    context.m_Parameter.SetMaxAcceptedCharge(1);
    // The stand-in records carry no pattern lines and rate 0: a goodness
    // threshold of 0 keeps all 400 through the steps after the loop.
    context.m_Parameter.SetGoodnessThreshold(0.0);
    context.m_Parameter.SetToIndex(static_cast<uint32_t>(kPoints - 1));
    context.m_DetectPeaks->SetPlainScans(plain);
    std::vector<double> detect;
    uint32_t status = 1;
    size_t records = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        g_WispCalls = 0;
        context.m_Result.ClearWispData();
        context.m_pWorkspace = std::make_unique<CWispWorkspace>(nullptr, s.transformator);
        context.m_pWorkspace->m_pNoise = &s.noise;
        context.m_AbInitioBaseline->SetUp(context.m_Parameter);
        context.m_DetectPeaks->SetUp(context, &detect, 100, 0.0, 2.0, 0.0, 1e9, 0, kPoints - 1);
        state.ResumeTiming();
        status = context.m_DetectPeaks->Do_DetectPeaks(context);
        records = context.m_Result.GetWispPeaks().size();
        benchmark::DoNotOptimize(records);
    }
    RegisterFinderCreator(4, {});
    if (status != 1 || records != 400)
    {
        state.SkipWithError("the search did not end with its 400 records");
    }
    state.counters["candidates"] = g_WispCalls;
    state.SetItemsProcessed(state.iterations() * g_WispCalls);
}

void CandidateLoopMaximumStructure(benchmark::State& state)
{
    CandidateLoop(state, false);
}
BENCHMARK(CandidateLoopMaximumStructure)->Unit(benchmark::kMillisecond);

void CandidateLoopPlainScans(benchmark::State& state)
{
    CandidateLoop(state, true);
}
BENCHMARK(CandidateLoopPlainScans)->Unit(benchmark::kMillisecond);

} // namespace
