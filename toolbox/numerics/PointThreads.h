// The share of the caller's OpenMP threads that a pass over a long array
// takes, and a copy of such an array on them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace KORU::QOR
{

// The threads of a pass over `points` points: the caller's count, but no
// more than one per 2^17 points (at least one). A thread with less to do
// costs more in joining the team than it saves, most of all when the
// machine's cores are busy with other work.
int ThreadsForPoints(int64_t points);

// to[i] = from[i] for i < count, in stretches over ThreadsForPoints(count)
// threads (a short copy stays on the calling thread): a copy into fresh
// memory then also takes its pages on several threads. The arrays must not
// overlap.
void CopyOnThreads(const double* from, size_t count, double* to);

} // namespace KORU::QOR
