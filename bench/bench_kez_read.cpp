// Read throughput of KEZ spectra. An analysis of 1,000 spectra, each a
// zero-run profile of 100,000 points (100 runs of 100 points) and a line
// block of 1,000 peaks, is laid out once by the KEZ fixture writer; then
//
// - BM_BareLoop reads every block with positioned reads, inflates it,
//   decodes the words and peaks and applies the TOF formula, nothing else;
// - BM_ReaderPath opens the analysis through the reader and fetches every
//   spectrum's profile and line masses and intensities through the read
//   interfaces;
// - BM_DecodeMillionPointProfile decodes one zero-run profile block of
//   1,000,000 points;
// - BM_OpenOwnAnalysisOnEachThread/n: n threads at once, each opening its
//   own analysis (one of four files of 600 spectra) and listing its
//   spectra, ten times; the time is that of the whole batch, so n threads
//   that do not hinder each other take the time of one. The four-thread
//   run reports its time relative to the one-thread run
//   ("ratio_to_one_thread");
// - BM_OpenAndList/n: opening an analysis of n spectra (10,000 and
//   100,000, each a spectrum record and a profile block of 10 points) and
//   listing its spectra: the time per spectrum ("us_per_spectrum") and the
//   growth of the heap ("heap_bytes_per_spectrum") and of resident memory
//   on the first opening ("resident_bytes_per_spectrum") per spectrum while
//   the analysis is open with its list.
//
// The first two report MB/s of decoded values (bytes_per_second, 16 bytes
// per point or peak: mass and intensity); the reader path also reports its
// rate relative to the bare loop ("ratio_to_bare").
#include "tests/formats/kez/KezTestSupport.h"

#include "bench/BenchMemory.h"

#include "dataaccess/CalibrationFactoryRegistry.h"
#include "formats/kez/KezReadAnalysis.h"
#include "formats/kez/KezReadSpectrum.h"
#include "foundation/Compression.h"
#include "platform/LowLevelFile.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <thread>

namespace
{

using namespace KORU::OMRA;
using namespace KORU::OMRA::KEZ::TEST;

constexpr uint32_t kSpectra = 1000;
constexpr int32_t kPoints = 100000;
constexpr uint32_t kPeaks = 1000;
constexpr double kArgument = 1e9;

KezSpectrum Spectrum(uint32_t number, int32_t points)
{
    KezSpectrum s;
    s.number = number;
    s.time64 = number * 1000ull;
    s.first = 1000;
    s.last = 1000 + points - 1;
    s.variableLength = 0;
    const int32_t runs = 100;
    const int32_t step = points / runs;
    for (int32_t r = 0; r < runs; ++r)
    {
        s.words.push_back(-(s.first + r * step));
        for (int32_t i = 0; i < 100; ++i)
        {
            s.words.push_back(static_cast<int32_t>((number + static_cast<uint32_t>(i)) % 1000) + 1);
        }
    }
    s.hasLine = true;
    s.lineItems = ValueItem({});
    for (uint32_t p = 0; p < kPeaks; ++p)
    {
        s.peaks.emplace_back(1000.0f + static_cast<float>(p), static_cast<float>(p % 97));
    }
    return s;
}

struct CBenchAnalysis
{
    KORU::TEST::CScratchDir dir{"kezbench"};
    std::string folder;
    std::string file;
    // Positions of the profile and line blocks in the file.
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    uint64_t values = 0;

    CBenchAnalysis()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterInternalTransformatorFactories();
        CKezFixture fixture;
        for (uint32_t n = 1; n <= kSpectra; ++n)
        {
            fixture.spectra.push_back(Spectrum(n, kPoints));
        }
        CFixtureWriter writer = fixture.Container();
        const Bytes bytes = writer.Build();
        file = Tamrin::TEST::WriteFileBytes(dir, "bench.d/analysis.kez", bytes);
        folder = dir.File("bench.d");
        uint32_t profile = 0;
        for (const FixtureBlock& block : writer.sessions[0].blocks)
        {
            if (block.type == 315 && block.keys[3].value == 2010)
            {
                profile = block.position;
            }
            else if (block.type == 315 && block.keys[3].value == 2000)
            {
                blocks.emplace_back(profile, block.position);
            }
        }
        values = static_cast<uint64_t>(kSpectra) * (kPoints + kPeaks);
    }
};

CBenchAnalysis& Analysis()
{
    static CBenchAnalysis analysis;
    return analysis;
}

double g_BareRate = 0;

// One block's content read from the file at its header position.
KORU::DRL::GENERIC::CBinary ReadBlock(const KORU::PLATFORM::COsFile& file, uint32_t position)
{
    uint8_t header[48];
    uint64_t done = 0;
    file.ReadAt(position, header, 48, done);
    uint32_t magic = 0;
    uint32_t length = 0;
    std::memcpy(&magic, header, 4);
    std::memcpy(&length, header + 4, 4);
    KORU::DRL::GENERIC::CBinary stored;
    stored.Resize(length);
    file.ReadAt(position + 48u, stored.Data(), length, done);
    if (magic == 0xDBDB0BFA)
    {
        KORU::DRL::GENERIC::CBinary content;
        KORU::DRL::GENERIC::DecompressBinary(stored, content);
        return content;
    }
    return stored;
}

double Mass(double t)
{
    return kArgument * t * t / 1e12;
}

void BM_BareLoop(benchmark::State& state)
{
    CBenchAnalysis& a = Analysis();
    KORU::PLATFORM::COsFile file;
    file.Open(a.file, KORU::PLATFORM::FileOpenOptions{});
    double seconds = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        double sum = 0;
        for (const auto& [profilePosition, linePosition] : a.blocks)
        {
            const KORU::DRL::GENERIC::CBinary profile = ReadBlock(file, profilePosition);
            const uint8_t* p = profile.Data();
            int32_t first = 0;
            int32_t last = 0;
            int32_t total = 0;
            std::memcpy(&total, p, 4);
            std::memcpy(&first, p + 80, 4);
            std::memcpy(&last, p + 84, 4);
            const size_t n = static_cast<size_t>(last - first + 1);
            std::vector<double> masses(n);
            std::vector<double> intensities(n, 0.0);
            for (size_t i = 0; i < n; ++i)
            {
                masses[i] = Mass(first + static_cast<double>(i));
            }
            int64_t current = first;
            for (int32_t at = 96; at + 4 <= total; at += 4)
            {
                int32_t word = 0;
                std::memcpy(&word, p + at, 4);
                if (word >= 0)
                {
                    intensities[static_cast<size_t>(current - first)] = word;
                    ++current;
                }
                else
                {
                    current = -int64_t{word};
                }
            }
            const KORU::DRL::GENERIC::CBinary line = ReadBlock(file, linePosition);
            const uint8_t* l = line.Data();
            int32_t start = 0;
            int32_t length = 0;
            int32_t peaks = 0;
            std::memcpy(&start, l + 8, 4);
            std::memcpy(&length, l + 32, 4);
            std::memcpy(&peaks, l + 56, 4);
            std::vector<double> lineMasses(static_cast<size_t>(peaks));
            std::vector<double> lineIntensities(static_cast<size_t>(peaks));
            for (int32_t i = 0; i < peaks; ++i)
            {
                float position = 0;
                float intensity = 0;
                std::memcpy(&position, l + start + length + 8 * i, 4);
                std::memcpy(&intensity, l + start + length + 8 * i + 4, 4);
                lineMasses[static_cast<size_t>(i)] = Mass(position);
                lineIntensities[static_cast<size_t>(i)] = intensity;
            }
            sum += masses.back() + intensities[100] + lineMasses.back() + lineIntensities.back();
        }
        benchmark::DoNotOptimize(sum);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(a.values * 16));
    g_BareRate = static_cast<double>(a.values * 16) * static_cast<double>(state.iterations()) / seconds;
}

void BM_ReaderPath(benchmark::State& state)
{
    CBenchAnalysis& a = Analysis();
    double seconds = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        const auto analysis = KEZ::CKezReadAnalysis::Create(a.folder);
        READ::SpectrumList spectra;
        analysis->GetSpectra(spectra);
        double sum = 0;
        std::vector<double> masses;
        std::vector<double> intensities;
        for (const auto& spectrum : spectra)
        {
            std::shared_ptr<READ::IMSSpectrumRawData> raw;
            spectrum->GetRawData(raw);
            raw->GetMZ(masses);
            raw->GetIntensity(intensities);
            sum += masses.back() + intensities[100];
            std::shared_ptr<READ::IMSSpectrumReducedData> line;
            spectrum->GetReducedData(line);
            line->GetMZ(masses);
            line->GetIntensity(intensities);
            sum += masses.back() + intensities.back();
        }
        benchmark::DoNotOptimize(sum);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(a.values * 16));
    if (g_BareRate > 0)
    {
        const double rate = static_cast<double>(a.values * 16) * static_cast<double>(state.iterations()) / seconds;
        state.counters["ratio_to_bare"] = rate / g_BareRate;
    }
}

void BM_DecodeMillionPointProfile(benchmark::State& state)
{
    Analysis();
    const Bytes bytes = ProfileBytes(Spectrum(1, 1000000));
    KORU::DRL::GENERIC::CBinary block;
    block.Write(bytes.data(), bytes.size());
    // The reader's steps: the block checked, then its masses and
    // intensities.
    for (auto _ : state)
    {
        const KEZ::ProfileLayout layout = KEZ::CheckProfileBlock(block);
        std::vector<double> masses;
        std::vector<double> intensities;
        KEZ::ProfileMasses(layout, masses);
        KEZ::DecodeProfileIntensities(block, layout, intensities);
        benchmark::DoNotOptimize(masses.data());
        benchmark::DoNotOptimize(intensities.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

constexpr size_t kOpenFiles = 4;
constexpr int kOpenRounds = 10;

struct COpenAnalyses
{
    KORU::TEST::CScratchDir dir{"kezopen"};
    std::vector<std::string> folders;

    COpenAnalyses()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterInternalTransformatorFactories();
        CKezFixture fixture;
        for (uint32_t n = 1; n <= 600; ++n)
        {
            KezSpectrum spectrum = Spectrum(n, 10000);
            spectrum.peaks.resize(10);
            fixture.spectra.push_back(spectrum);
        }
        for (size_t f = 0; f < kOpenFiles; ++f)
        {
            const std::string folder = "open" + std::to_string(f) + ".d";
            fixture.Write(dir, folder);
            folders.push_back(dir.File(folder));
        }
    }
};

double g_OneThreadSeconds = 0;

void BM_OpenOwnAnalysisOnEachThread(benchmark::State& state)
{
    static const COpenAnalyses analyses;
    const size_t threads = static_cast<size_t>(state.range(0));
    double seconds = 0;
    bool listed = true;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        std::vector<std::thread> running;
        std::vector<size_t> counts(threads, 0);
        for (size_t t = 0; t < threads; ++t)
        {
            running.emplace_back(
                [&, t]
                {
                    for (int round = 0; round < kOpenRounds; ++round)
                    {
                        const auto analysis = KEZ::CKezReadAnalysis::Create(analyses.folders[t % kOpenFiles]);
                        READ::SpectrumList spectra;
                        analysis->GetSpectra(spectra);
                        counts[t] += spectra.size();
                    }
                });
        }
        for (std::thread& thread : running)
        {
            thread.join();
        }
        const double batch = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(batch);
        seconds += batch;
        for (const size_t count : counts)
        {
            listed = listed && count == 600u * kOpenRounds;
        }
    }
    if (!listed)
    {
        state.SkipWithError("an analysis did not list its 600 spectra");
        return;
    }
    const double perBatch = seconds / static_cast<double>(state.iterations());
    if (threads == 1)
    {
        g_OneThreadSeconds = perBatch;
    }
    else if (g_OneThreadSeconds > 0)
    {
        state.counters["ratio_to_one_thread"] = perBatch / g_OneThreadSeconds;
    }
}

// Analyses of 10,000 and 100,000 small spectra, written once each.
const std::string& LargeAnalysis(uint32_t count)
{
    static KORU::TEST::CScratchDir dir{"kezlarge"};
    static std::map<uint32_t, std::string> folders;
    const auto found = folders.find(count);
    if (found != folders.end())
    {
        return found->second;
    }
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterInternalTransformatorFactories();
    CKezFixture fixture;
    fixture.spectra.reserve(count);
    for (uint32_t n = 1; n <= count; ++n)
    {
        KezSpectrum spectrum;
        spectrum.number = n;
        spectrum.time64 = n * 1000ull;
        spectrum.first = 1000;
        spectrum.last = 1009;
        spectrum.variableLength = 0;
        spectrum.words = {-1000, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        fixture.spectra.push_back(std::move(spectrum));
    }
    const std::string folder = "large" + std::to_string(count) + ".d";
    fixture.Write(dir, folder);
    return folders.emplace(count, dir.File(folder)).first->second;
}

void BM_OpenAndList(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    const std::string& folder = LargeAnalysis(count);
    KORU::BENCH::COpeningFigures figures;
    for (auto _ : state)
    {
        figures.Begin();
        const auto analysis = KEZ::CKezReadAnalysis::Create(folder);
        READ::SpectrumList spectra;
        analysis->GetSpectra(spectra);
        figures.End();
        if (spectra.size() != count)
        {
            state.SkipWithError("the analysis did not list every spectrum");
            return;
        }
    }
    figures.Report(state, count);
}

} // namespace

BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMillionPointProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenOwnAnalysisOnEachThread)->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
