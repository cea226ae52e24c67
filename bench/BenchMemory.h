// Memory figures of a benchmark process: bytes on the heap (allocated
// chunks and mapped blocks) and resident bytes, for the growth of memory
// while an analysis is open.
#pragma once

#include <fstream>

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

} // namespace KORU::BENCH
