// Read throughput of QEL line spectra. An analysis of 10,000 line spectra
// of 200 lines (double positions, float intensities and values A, with a
// TOF calibration) is written once through the QEL writer, then read by
//   - BM_BareLineLoop: nothing but one positioned read of each line block
//     (after its 8-byte head), the three lists taken out of the bytes into
//     vectors of doubles and the TOF mass formula on the positions;
//   - BM_ReaderLines: as a client of the QEL reader does: every line
//     spectrum taken by GetSpectrum, its masses, intensities and values A
//     fetched through READ::ILineSpectrum.
// Both report lines per second ("lines_per_second"); the reader its rate
// relative to the bare loop run just before it ("ratio_to_bare").
//
// The analysis lives in a temporary folder that is removed at exit.
#include "bench/BenchRates.h"
#include "bench/BenchScratch.h"
#include "bench/QelIndexOffsets.h"
#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/FileAccessLOWSTDIO.h"
#include "formats/qel/BlockView.h"
#include "formats/qel/FileBlocks.h"
#include "formats/qel/FixedBlocks.h"
#include "formats/qel/factory/QELObjectFactory.h"
#include "formats/qel/objects/AnalysisMetaInfo.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/SegmentCondition.h"
#include "formats/qel/objects/SpectrumCondition.h"
#include "formats/qel/reader/AnalysisRead.h"
#include "formats/qel/writer/AnalysisWriter.h"
#include "objectmodel/ZopObject.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace KORU::OMRA::QEL;
using KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO;

constexpr uint32_t kSpectra = 10000;
constexpr uint32_t kLines = 200;
constexpr double kC1 = 1.0e5;

double g_BareLinesPerSecond = 0.0;

std::shared_ptr<IQELObjectFactory> Factory()
{
    static const std::shared_ptr<IQELObjectFactory> factory = std::make_shared<QELObjectFactory>();
    return factory;
}

// Writes the analysis once and returns its folder.
const std::string& Analysis()
{
    static KORU::BENCH::CBenchScratch scratch{"koru_bench_qel_lines_"};
    static const std::string folder = [&]
    {
        KORU::OMRA::InternalTransformatorRegistry::RegisterSerializationFactory(
            Koru::ZOP::NewZOPObject<Koru::WUN::CCalibrationTransformatorFactorySerialization>());
        const std::string path = (scratch.Root() / "analysis").string();
        Koru::WUN::CCalibrationTransformatorFactory calibrations;
        KORU::OMRA::CalibrationTransformatorPtr tof;
        calibrations.CreateCompatibilityTransformator(tof, 0.0, kC1);
        const auto factory = Factory();
        auto writer = MakeFactoryObject<WRITE::IAnalysis>(
            factory, factory->CreateWriteAnalysis(path, nullptr), &IQELObjectFactory::ReleaseWriteAnalysis);
        auto metaInfo = MakeFactoryObject<WRITE::IAnalysisMetaInfo>(
            factory, factory->CreateAnalysisMetaInfo(), &IQELObjectFactory::ReleaseAnalysisMetaInfo);
        metaInfo->SetAnalysisName("line read throughput");
        writer->WriteAnalysisMetaInfo(metaInfo);
        uint32_t segment = 0;
        writer->AddSegment(segment, MakeFactoryObject<WRITE::ISegmentCondition>(
                                        factory, factory->CreateSegmentCondition(),
                                        &IQELObjectFactory::ReleaseSegmentCondition));
        std::vector<double> positions(kLines);
        std::vector<float> intensities(kLines);
        std::vector<float> widths(kLines);
        for (uint32_t k = 0; k < kSpectra; ++k)
        {
            for (uint32_t i = 0; i < kLines; ++i)
            {
                positions[i] = 1000.0 + 37.5 * i + 0.001 * k;
                intensities[i] = static_cast<float>((i * 31u + k) % 1000u);
                widths[i] = 0.5f + 0.001f * static_cast<float>(i);
            }
            auto condition = MakeFactoryObject<WRITE::ISpectrumCondition>(
                factory, factory->CreateSpectrumCondition(), &IQELObjectFactory::ReleaseSpectrumCondition);
            condition->SetTimeStamp(static_cast<int64_t>(k) * 1000);
            condition->SetCalibrationTransformator(tof);
            auto line = MakeFactoryObject<WRITE::ILineSpectrum>(
                factory, factory->CreateLineSpectrum(LineTypeDoubleFloat),
                &IQELObjectFactory::ReleaseLineSpectrum);
            line->SetPositions(positions);
            line->SetIntensities(intensities);
            line->SetValuesA(widths);
            uint32_t spectrum = 0;
            uint32_t lineNumber = 0;
            writer->AddSpectrum(spectrum, lineNumber, segment, condition, line);
        }
        writer->Finish();
        return path;
    }();
    return folder;
}

uint32_t U32At(const uint8_t* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

void ReportLines(benchmark::State& state, std::chrono::steady_clock::time_point start, double& rate)
{
    double lines = 0.0;
    rate = KORU::BENCH::RunRate(state, start, double(kSpectra) * kLines, lines);
    state.counters["lines_per_second"] = rate;
}

void BM_BareLineLoop(benchmark::State& state)
{
    CFileAccessLOWSTDIO file;
    if (!file.Open(Analysis() + "/analysis.qel", CFileAccessLOWSTDIO::ModeReadShared))
    {
        state.SkipWithError("cannot open analysis.qel");
        return;
    }
    const std::vector<uint64_t> offsets = KORU::BENCH::QelBlockOffsets(file, FileIndexBlock::LineSpectra);
    std::vector<uint8_t> block;
    std::vector<double> positions;
    std::vector<double> masses;
    std::vector<double> intensities;
    std::vector<double> widths;
    std::vector<float> stored;
    double checksum = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (const uint64_t offset : offsets)
        {
            uint8_t head[8] = {};
            uint64_t done = 0;
            file.ReadAt(offset, head, sizeof(head), done);
            block.resize(U32At(head));
            file.ReadAt(offset, block.data(), block.size(), done);
            // The list block behind the 52-byte head: count, six offsets.
            const uint8_t* lines = block.data() + LineSpectrumBlock::kHeadSize;
            const uint32_t count = U32At(lines);
            positions.resize(count);
            std::memcpy(positions.data(), lines + U32At(lines + 4), count * sizeof(double));
            masses.resize(count);
            for (uint32_t i = 0; i < count; ++i)
            {
                masses[i] = kC1 * 1e-12 * positions[i] * positions[i];
            }
            stored.resize(count);
            std::memcpy(stored.data(), lines + U32At(lines + 8), count * sizeof(float));
            intensities.assign(stored.begin(), stored.end());
            std::memcpy(stored.data(), lines + U32At(lines + 12), count * sizeof(float));
            widths.assign(stored.begin(), stored.end());
            checksum += masses[count / 2] + intensities[count / 2] + widths[count / 2];
        }
        benchmark::DoNotOptimize(checksum);
    }
    ReportLines(state, start, g_BareLinesPerSecond);
}
BENCHMARK(BM_BareLineLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReaderLines(benchmark::State& state)
{
    const auto factory = Factory();
    auto reader = MakeFactoryObject<READ::IAnalysis>(factory, factory->CreateReadAnalysis(Analysis()),
                                                     &IQELObjectFactory::ReleaseReadAnalysis);
    uint32_t spectra = 0;
    reader->GetSpectrumCount(spectra);
    std::vector<double> masses;
    std::vector<double> intensities;
    std::vector<double> widths;
    double checksum = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (uint32_t k = 0; k < spectra; ++k)
        {
            READ::LineSpectrumPtr line;
            uint32_t lineNumber = 0;
            reader->GetSpectrum(line, lineNumber, k);
            line->GetMasses(masses);
            line->GetIntensities(intensities);
            line->GetValuesA(widths);
            const size_t middle = masses.size() / 2;
            checksum += masses[middle] + intensities[middle] + widths[middle];
        }
        benchmark::DoNotOptimize(checksum);
    }
    double rate = 0.0;
    ReportLines(state, start, rate);
    KORU::BENCH::ReportRatioToBare(state, rate, g_BareLinesPerSecond);
}
BENCHMARK(BM_ReaderLines)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
