// A copy of a long array on the caller's threads.
#pragma once

#include <cstddef>

namespace KORU::QOR
{

// to[i] = from[i] for i < count, in stretches over the caller's threads (no
// more than one per 2^17 values, so that a short copy stays on the calling
// thread): a copy into fresh memory then also takes its pages on several
// threads. The arrays must not overlap.
void CopyOnThreads(const double* from, size_t count, double* to);

} // namespace KORU::QOR
