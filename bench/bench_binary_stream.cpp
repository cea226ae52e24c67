// Throughput of the byte streams and the tagged wire forms.
#include "foundation/BinaryStream.h"
#include "foundation/TaggedRecord.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace KORU::DRL::GENERIC;

namespace
{

// Many small writes into a growing buffer (the geometric growth of Reserve).
void BM_HeapWriteSmallValues(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    for (auto _ : state)
    {
        CBinary buffer;
        for (uint32_t i = 0; i < count; ++i)
        {
            buffer << i;
        }
        benchmark::DoNotOptimize(buffer.Data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * 4);
}
BENCHMARK(BM_HeapWriteSmallValues)->Arg(1 << 10)->Arg(1 << 20);

// An array of doubles written and read as one raw block.
void BM_DoubleArrayRoundTrip(benchmark::State& state)
{
    const std::vector<double> values(static_cast<size_t>(state.range(0)), 1.25);
    for (auto _ : state)
    {
        CBinary buffer;
        buffer << values;
        CBinaryReader reader(buffer);
        std::vector<double> read;
        reader >> read;
        benchmark::DoNotOptimize(read.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 8 * 2);
}
BENCHMARK(BM_DoubleArrayRoundTrip)->Arg(1 << 10)->Arg(1 << 20);

// An array of short texts: tag, length and characters per element.
void BM_TextArrayRead(benchmark::State& state)
{
    const std::vector<std::string> texts(static_cast<size_t>(state.range(0)), "parameter name");
    CBinary buffer;
    buffer << texts;
    for (auto _ : state)
    {
        CBinaryReader reader(buffer);
        std::vector<std::string> read;
        reader >> read;
        benchmark::DoNotOptimize(read.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TextArrayRead)->Arg(1 << 12);

// Reading through a recording history stream.
void BM_HistoryRead(benchmark::State& state)
{
    CBinary buffer;
    buffer.Resize(static_cast<uint64_t>(state.range(0)));
    std::vector<uint8_t> chunk(256);
    for (auto _ : state)
    {
        CBinaryReader reader(buffer);
        IHistoryBinary history(reader, true);
        while (history.ReadSome(chunk.data(), chunk.size()) == chunk.size())
        {
        }
        benchmark::DoNotOptimize(chunk.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_HistoryRead)->Arg(1 << 20);

} // namespace
