// Spectra sequences, each beside a bare loop over the same input:
//   - 1,000 profile spectra x 10,000 points, each on its own axis: the
//     sequence data front builds its common axis (tolerance 0.22) and loads
//     every spectrum once; the bare loop resamples the same arrays onto the
//     same axis with the same windowed maximum, without access, cache or
//     container;
//   - the constant baseline and the hierarchical baseline in modes 0 and 1
//     over 1,000 spectra x 10,000 points on one axis (trace arrays), ten
//     segments; the bare loop reads every spectrum once through the front,
//     the least any processor does;
//   - the line container clustering 1,000 line spectra x 1,000 lines and
//     loading each once; the bare loop sorts all 1,000,000 line positions.
// Every benchmark reports the peak heap held while it ran ("peak_MB", from
// this program's own operator new), besides its time.
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/sequences/data/SpectraSeqData.h"
#include "toolbox/sequences/processors/SpectraSeqProc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{

// The heap this program holds: every allocation carries its size in front.
std::atomic<size_t> g_HeapInUse{0};
std::atomic<size_t> g_HeapPeak{0};
// More than a size_t needs: the 16-byte alignment that malloc gives on common 64-bit platforms
// carries over to the pointer handed out because the offset is itself 16.
constexpr size_t kHeader = 16;

void* Allocate(size_t size)
{
    void* block = std::malloc(size + kHeader);
    if (block == nullptr)
    {
        throw std::bad_alloc();
    }
    *static_cast<size_t*>(block) = size;
    // fetch_add returns the value before the addition, so size is added again to get the new
    // total. The count covers requested bytes, without the headers.
    const size_t now = g_HeapInUse.fetch_add(size) + size;
    size_t peak = g_HeapPeak.load();
    // A failed exchange reloads peak, so the loop ends once this thread has stored its total or
    // another has stored one at least as high.
    while (now > peak && !g_HeapPeak.compare_exchange_weak(peak, now))
    {
    }
    return static_cast<char*>(block) + kHeader;
}

// The pointer must come from Allocate: the block's true start, with its size, is found 16 bytes
// before it. Null is accepted because deleting null is legal.
void Release(void* pointer) noexcept
{
    if (pointer == nullptr)
    {
        return;
    }
    void* block = static_cast<char*>(pointer) - kHeader;
    g_HeapInUse.fetch_sub(*static_cast<size_t*>(block));
    std::free(block);
}

} // namespace

// These replace the global operators for the whole program, so library allocations made through
// them are counted too. New and delete have to be replaced together, since a pointer shifted by
// the header cannot go to plain free.
void* operator new(size_t size)
{
    return Allocate(size);
}
void* operator new[](size_t size)
{
    return Allocate(size);
}
void operator delete(void* pointer) noexcept
{
    Release(pointer);
}
void operator delete[](void* pointer) noexcept
{
    Release(pointer);
}
// The size argument is ignored; the header already holds the size.
void operator delete(void* pointer, size_t) noexcept
{
    Release(pointer);
}
void operator delete[](void* pointer, size_t) noexcept
{
    Release(pointer);
}

using namespace KORU::QOR;

namespace
{

constexpr uint32_t kSpectra = 1000;
constexpr uint32_t kProfilePoints = 10000;
constexpr uint32_t kLines = 1000;
constexpr double kTolerance = 0.22;

// The peak heap above what was held when the benchmark started.
class CPeakHeap
{
public:
    // Construction resets the shared peak to what is held now, so it belongs after the input is
    // built: the 160 MB of profile axes and intensities then stay out of the figure. Since the
    // peak is global, the lifetimes of two of these must not overlap.
    CPeakHeap() : m_nBase(g_HeapInUse.load()) { g_HeapPeak.store(m_nBase); }
    void Report(benchmark::State& state) const
    {
        // The peak starts at m_nBase and can only rise from there, so the unsigned difference does
        // not wrap. MB means 1,000,000 bytes.
        state.counters["peak_MB"] = static_cast<double>(g_HeapPeak.load() - m_nBase) / 1e6;
    }

private:
    size_t m_nBase;
};

// Spectra held in memory: spectrum i has its own x and y.
class CMemoryAccess : public ISpectraSeqAccess
{
public:
    CMemoryAccess(uint32_t kind, std::vector<std::vector<double>> x, std::vector<std::vector<double>> y)
        : m_nKind(kind), m_X(std::move(x)), m_Y(std::move(y))
    {
        // Reads m_X because x has been moved from. The sequence axis is simply 0, 1, 2 and so on,
        // one entry per spectrum.
        for (size_t i = 0; i < m_X.size(); ++i)
        {
            m_Axis.push_back(static_cast<double>(i));
        }
    }
    uint32_t GetSequenceAxis(std::vector<double>& axis) override
    {
        axis = m_Axis;
        return 1;
    }
    // Copies the arrays out, so the stored spectra stay unchanged whatever the caller does. An
    // index past the end returns 3011 and writes nothing; 1 is success. The transformator argument
    // is left as it came.
    uint32_t GetSpectrumWithCalibration(uint32_t index, std::vector<double>& x, std::vector<double>& y,
                                        SeqTransformatorPtr&, uint32_t& kind) override
    {
        if (index >= m_X.size())
        {
            return 3011;
        }
        x = m_X[index];
        y = m_Y[index];
        kind = m_nKind;
        return 1;
    }

    uint32_t m_nKind;
    std::vector<double> m_Axis;
    std::vector<std::vector<double>> m_X;
    std::vector<std::vector<double>> m_Y;
};

// A pattern computed from the indices, the same on each run: a background of 100 to 196, and 5000
// more at k = 250, 750 and so on. For i = 1, k = 250, 4281 % 97 = 13, so the value is 5113.
double Intensity(uint32_t i, uint32_t k)
{
    return 100.0 + static_cast<double>((i * 31u + k * 17u) % 97u) + (k % 500u == 250u ? 5000.0 : 0.0);
}

// 1,000 profile spectra of 10,000 points, spectrum i's axis 100 + 0.001 i
// + 0.1 k.
CMemoryAccess& ProfileAccess()
{
    static CMemoryAccess access = [] {
        std::vector<std::vector<double>> x(kSpectra, std::vector<double>(kProfilePoints));
        std::vector<std::vector<double>> y(kSpectra, std::vector<double>(kProfilePoints));
        for (uint32_t i = 0; i < kSpectra; ++i)
        {
            for (uint32_t k = 0; k < kProfilePoints; ++k)
            {
                x[i][k] = 100.0 + 0.001 * i + 0.1 * k;
                y[i][k] = Intensity(i, k);
            }
        }
        return CMemoryAccess(1, std::move(x), std::move(y));
    }();
    return access;
}

void BM_SequenceProfileAxisAndLoad(benchmark::State& state)
{
    CMemoryAccess& access = ProfileAccess();
    CPeakHeap peak;
    double checksum = 0.0;
    for (auto _ : state)
    {
        // The front is built inside the loop, so each iteration pays for the common axis and for
        // loading the spectra again.
        CSpectraSeqData front(&access, 1);
        std::vector<double> y;
        for (uint32_t i = 0; i < kSpectra; ++i)
        {
            front.ReadIntensities(i, y);
            checksum += y[i];
        }
    }
    benchmark::DoNotOptimize(checksum);
    peak.Report(state);
    // The counter takes the spectra of one iteration; the flag multiplies by the iterations and
    // divides by the time.
    state.counters["spectra_per_s"] =
        benchmark::Counter(static_cast<double>(kSpectra), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SequenceProfileAxisAndLoad)->Unit(benchmark::kMillisecond);

void BM_SequenceProfileBareResample(benchmark::State& state)
{
    const CMemoryAccess& access = ProfileAccess();
    CPeakHeap peak;
    double checksum = 0.0;
    for (auto _ : state)
    {
        double low = 1e10;
        double high = -1e10;
        for (const std::vector<double>& x : access.m_X)
        {
            low = std::min(low, x.front());
            high = std::max(high, x.back());
        }
        // The ends are 100.0 and 1100.899, so 1000.899 / 0.22 + 0.5 truncates to 4550 and the grid
        // has 4552 points.
        const auto points = static_cast<size_t>((high - low) / kTolerance + 0.5) + 2;
        std::vector<double> buffer(points);
        for (size_t i = 0; i < access.m_X.size(); ++i)
        {
            const std::vector<double>& x = access.m_X[i];
            const std::vector<double>& y = access.m_Y[i];
            // Declared outside the grid loop because g only grows: lo never has to step back, and
            // a spectrum is passed in one sweep.
            size_t lo = 0;
            for (size_t k = 0; k < points; ++k)
            {
                const double g = low + static_cast<double>(k) * kTolerance;
                while (lo + 1 < x.size() && x[lo] < g)
                {
                    ++lo;
                }
                // Starting from y[lo] gives a grid point a value even when no sample lies in its
                // window; past the end of the axis the last intensity repeats. Elsewhere the
                // result is the maximum over the samples from g to g + 0.22, two or three at a
                // spacing of 0.1.
                double best = y[lo];
                for (size_t j = lo + 1; j < x.size() && x[j] <= g + kTolerance; ++j)
                {
                    best = std::max(best, y[j]);
                }
                buffer[k] = best;
            }
            checksum += buffer[i];
        }
    }
    benchmark::DoNotOptimize(checksum);
    peak.Report(state);
    state.counters["spectra_per_s"] =
        benchmark::Counter(static_cast<double>(kSpectra), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SequenceProfileBareResample)->Unit(benchmark::kMillisecond);

// The same intensities on one axis, as trace arrays.
CSpectraSeqData& SharedAxisInput()
{
    static CSpectraSeqData input = [] {
        std::vector<double> sequence(kSpectra);
        std::vector<double> axis(kProfilePoints);
        // Stored by axis point: 10,000 arrays of 1,000 values, indexed [k][i], the transpose of
        // the layout in ProfileAccess().
        std::vector<std::vector<double>> traces(kProfilePoints, std::vector<double>(kSpectra));
        for (uint32_t i = 0; i < kSpectra; ++i)
        {
            sequence[i] = static_cast<double>(i);
        }
        for (uint32_t k = 0; k < kProfilePoints; ++k)
        {
            axis[k] = 100.0 + 0.1 * k;
            for (uint32_t i = 0; i < kSpectra; ++i)
            {
                traces[k][i] = Intensity(i, k);
            }
        }
        return CSpectraSeqData(sequence, axis, traces, nullptr, nullptr);
    }();
    return input;
}

void RunProcessor(benchmark::State& state, uint32_t kind, const CParameter& parameter)
{
    // The input is fetched before CPeakHeap is constructed, so its memory is not counted as the
    // processor's.
    CSpectraSeqData& input = SharedAxisInput();
    CPeakHeap peak;
    uint32_t status = 0;
    CSpectraSeqProc processor(kind, parameter, &status);
    for (auto _ : state)
    {
        processor.Process(input, &status);
        if (status != 1)
        {
            state.SkipWithError("the processor failed");
            break;
        }
    }
    peak.Report(state);
    state.counters["spectra_per_s"] =
        benchmark::Counter(static_cast<double>(kSpectra), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SequenceConstBaseLine(benchmark::State& state)
{
    CSlidingBaseLineParameter parameter;
    parameter.SetOption1(0.1);
    RunProcessor(state, 1, parameter);
}
BENCHMARK(BM_SequenceConstBaseLine)->Unit(benchmark::kMillisecond);

void BM_SequenceHierarchBaseLine(benchmark::State& state)
{
    CHierarchBaseLineParameter parameter;
    parameter.CBaseLineParameter::SetOption1(0.1);
    // Mode 0 is run by leaving the parameter at its default; the setter is called for mode 1
    // alone.
    if (state.range(0) > 0)
    {
        parameter.SetSeqMode(static_cast<uint32_t>(state.range(0)));
    }
    RunProcessor(state, 2, parameter);
}
BENCHMARK(BM_SequenceHierarchBaseLine)->Arg(0)->Arg(1)->ArgName("mode")->Unit(benchmark::kMillisecond);

void BM_SequenceBareReadPass(benchmark::State& state)
{
    CSpectraSeqData& input = SharedAxisInput();
    CPeakHeap peak;
    double checksum = 0.0;
    for (auto _ : state)
    {
        uint32_t status = 0;
        for (uint32_t i = 0; i < kSpectra; ++i)
        {
            // Indexing with i reads a different point per spectrum and stays in range, as 1,000
            // spectra are fewer than the 10,000 points.
            checksum += input.ReadGroupIntensities(i, &status)[i];
        }
    }
    benchmark::DoNotOptimize(checksum);
    peak.Report(state);
    state.counters["spectra_per_s"] =
        benchmark::Counter(static_cast<double>(kSpectra), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SequenceBareReadPass)->Unit(benchmark::kMillisecond);

// 1,000 line spectra of 1,000 lines near 100 + j, jittering by up to 0.05.
CMemoryAccess& LineAccess()
{
    static CMemoryAccess access = [] {
        std::vector<std::vector<double>> x(kSpectra, std::vector<double>(kLines));
        std::vector<std::vector<double>> y(kSpectra, std::vector<double>(kLines));
        for (uint32_t i = 0; i < kSpectra; ++i)
        {
            for (uint32_t j = 0; j < kLines; ++j)
            {
                // The remainder is 0 to 10, so the jitter runs from -0.05 to +0.05. For i = 1, j =
                // 1, 20 % 11 = 9 gives 101.04. Lines a whole unit apart stay in ascending order.
                x[i][j] = 100.0 + j + 0.01 * static_cast<double>((i * 7u + j * 13u) % 11u) - 0.05;
                y[i][j] = Intensity(i, j);
            }
        }
        return CMemoryAccess(2, std::move(x), std::move(y));
    }();
    return access;
}

void BM_SequenceLineClustering(benchmark::State& state)
{
    CMemoryAccess& access = LineAccess();
    CPeakHeap peak;
    double checksum = 0.0;
    size_t clusters = 0;
    for (auto _ : state)
    {
        CSpectraSeqData front(&access, 1);
        std::vector<double> y;
        for (uint32_t i = 0; i < kSpectra; ++i)
        {
            front.ReadIntensities(i, y);
            // The number of clusters is not known in advance, so the index is wrapped to the size
            // of y.
            checksum += y[i % y.size()];
        }
        clusters = y.size();
    }
    benchmark::DoNotOptimize(checksum);
    peak.Report(state);
    state.counters["clusters"] = static_cast<double>(clusters);
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(kSpectra) * kLines,
                                                       benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SequenceLineClustering)->Unit(benchmark::kMillisecond);

void BM_SequenceLineBareSort(benchmark::State& state)
{
    const CMemoryAccess& access = LineAccess();
    CPeakHeap peak;
    for (auto _ : state)
    {
        std::vector<double> all;
        // Reserving the full 8 MB at once keeps regrowth, with old and new buffers alive together,
        // out of the peak figure.
        all.reserve(static_cast<size_t>(kSpectra) * kLines);
        for (const std::vector<double>& x : access.m_X)
        {
            all.insert(all.end(), x.begin(), x.end());
        }
        std::sort(all.begin(), all.end());
        benchmark::DoNotOptimize(all.data());
    }
    peak.Report(state);
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(kSpectra) * kLines,
                                                       benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SequenceLineBareSort)->Unit(benchmark::kMillisecond);

} // namespace
