// Memory figures of a benchmark process: bytes on the heap (allocated
// chunks and mapped blocks) and resident bytes, for the growth of memory
// while an analysis is open.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

#include <malloc.h>
#include <unistd.h>

namespace KORU::BENCH
{

// Bytes allocated on the heap and in mapped chunks.
inline double HeapBytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Resident bytes of the process.
inline double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    double total = 0.0;
    double resident = 0.0;
    statm >> total >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// The peak resident bytes of the process since it started or since the
// last ResetPeakResident (the kernel's high-water mark, VmHWM); 0 where the
// kernel does not report it.
inline double PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("VmHWM:", 0) == 0)
        {
            return std::stod(line.substr(6)) * 1024.0;
        }
    }
    return 0.0;
}

// Gives the heap memory that is free back to the system (the main arena's
// top and the free pages of every arena), so that the resident bytes of
// now hold only what is in use: memory that earlier work freed and kept
// would otherwise be taken up again by later work without showing in the
// high-water mark.
inline void ReleaseFreeHeap()
{
    ::malloc_trim(0);
}

// Sets the high-water mark back to the resident bytes of now, so that
// PeakResidentBytes tells the peak of what follows (Linux 4.0 and later;
// elsewhere the mark stays).
inline void ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// The figures of a benchmark that opens an analysis and lists its spectra
// in each iteration: Begin before the opening, End once the spectra are
// listed (while the analysis is still held), Report after the loop. Heap
// growth is summed over the iterations; resident growth is that of the
// first opening, since later ones reuse what it grew the process by.
class COpeningFigures
{
public:
    void Begin()
    {
        m_ResidentBefore = ResidentBytes();
        m_HeapBefore = HeapBytes();
        m_Start = std::chrono::steady_clock::now();
    }

    void End()
    {
        m_Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
        m_Heap += HeapBytes() - m_HeapBefore;
        if (m_First)
        {
            m_Resident = ResidentBytes() - m_ResidentBefore;
            m_First = false;
        }
    }

    // Microseconds, heap bytes and resident bytes per spectrum of `count`;
    // the seconds of all iterations.
    double Report(benchmark::State& state, uint32_t count) const
    {
        const double iterations = static_cast<double>(state.iterations());
        state.counters["us_per_spectrum"] = m_Seconds / iterations * 1e6 / count;
        state.counters["heap_bytes_per_spectrum"] = m_Heap / iterations / count;
        state.counters["resident_bytes_per_spectrum"] = m_Resident / count;
        return m_Seconds;
    }

private:
    double m_Seconds = 0.0;
    double m_Heap = 0.0;
    double m_Resident = 0.0;
    bool m_First = true;
    double m_ResidentBefore = 0.0;
    double m_HeapBefore = 0.0;
    std::chrono::steady_clock::time_point m_Start;
};

} // namespace KORU::BENCH
