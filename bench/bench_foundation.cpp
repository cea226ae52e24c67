// Throughput of the foundation's checksums and buffer compression.
#include "foundation/BinaryStream.h"
#include "foundation/Compression.h"
#include "foundation/Crc32.h"
#include "foundation/Md5.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

using namespace KORU::DRL::GENERIC;

namespace
{

// 64 << 20 is 67,108,864 bytes. It is a multiple of 4, so the 32-bit fill below covers the buffer
// exactly, with 16,777,216 values.
constexpr std::size_t kBufferSize = std::size_t{64} << 20;

// Random bytes for the checksums.
const CBinary& RandomBuffer()
{
    // Built on the first call and kept for the process. The benchmarks fetch it before their
    // loops, so the fill is not timed, and the fixed seed gives the same bytes in every run.
    static const CBinary buffer = []
    {
        CBinary b;
        b.Resize(kBufferSize);
        std::mt19937_64 rng(42);
        uint8_t* p = b.Data();
        for (std::size_t i = 0; i < kBufferSize; ++i)
            p[i] = static_cast<uint8_t>(rng());
        return b;
    }();
    return buffer;
}

// Something like a profile spectrum: 32-bit intensities of a slowly varying
// baseline with noise and occasional peaks, so that deflate has real work.
const CBinary& SpectrumLikeBuffer()
{
    static const CBinary buffer = []
    {
        CBinary b;
        b.Resize(kBufferSize);
        std::mt19937 rng(7);
        std::poisson_distribution<uint32_t> noise(20);
        uint8_t* p = b.Data();
        // i counts bytes and i / 4 counts points.
        for (std::size_t i = 0; i + 4 <= kBufferSize; i += 4)
        {
            // The first 40 of every 5000 points form a plateau 50000 higher: point 5039 (remainder
            // 39) is raised, point 5040 is not. With a noise draw of 20, v is 120 off the plateau
            // and 50120 on it.
            uint32_t v = 100 + noise(rng) + ((i / 4) % 5000 < 40 ? 50000u : 0u);
            // Lowest byte first whatever the host's byte order: 50120 (0xC3C8) is stored as C8 C3
            // 00 00.
            p[i] = static_cast<uint8_t>(v);
            p[i + 1] = static_cast<uint8_t>(v >> 8);
            p[i + 2] = static_cast<uint8_t>(v >> 16);
            p[i + 3] = static_cast<uint8_t>(v >> 24);
        }
        return b;
    }();
    return buffer;
}

void BM_Crc32(benchmark::State& state)
{
    const CBinary& data = RandomBuffer();
    Crc32Engine engine;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.Compute(data.Data(), data.GetCount()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.GetCount()));
}
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);

void BM_Md5(benchmark::State& state)
{
    const CBinary& data = RandomBuffer();
    for (auto _ : state)
    {
        // A new digest for each iteration, so that each result covers the buffer once and not the
        // passes before it.
        CMd5Digest md5;
        md5.Update(data);
        benchmark::DoNotOptimize(md5.GetDigest());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.GetCount()));
}
BENCHMARK(BM_Md5)->Unit(benchmark::kMillisecond);

// Level 1, as the containers compress. Bytes processed count the
// uncompressed side in both directions.
void BM_Compress(benchmark::State& state)
{
    const CBinary& data = SpectrumLikeBuffer();
    const int level = static_cast<int>(state.range(0));
    // Outlives the loop because the ratio below is taken from the size of the last output.
    CBinary packed;
    for (auto _ : state)
    {
        if (!CompressBinary(data, packed, level))
            state.SkipWithError("compression failed");
        benchmark::DoNotOptimize(packed.Data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.GetCount()));
    // Uncompressed over compressed size: 4 would mean packed to a quarter.
    state.counters["ratio"] = static_cast<double>(data.GetCount()) / static_cast<double>(packed.GetCount());
}
BENCHMARK(BM_Compress)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Expand(benchmark::State& state)
{
    const CBinary& data = SpectrumLikeBuffer();
    CBinary packed;
    // Packed once ahead of the loop, so that only the expansion is timed.
    if (!CompressBinary(data, packed, 1))
    {
        state.SkipWithError("compression failed");
        return;
    }
    CBinary unpacked;
    for (auto _ : state)
    {
        if (!DecompressBinary(packed, unpacked))
            state.SkipWithError("expansion failed");
        benchmark::DoNotOptimize(unpacked.Data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.GetCount()));
}
BENCHMARK(BM_Expand)->Unit(benchmark::kMillisecond);

} // namespace
