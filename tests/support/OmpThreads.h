// Runs a step of a test with a given OpenMP thread count, as a caller
// that sets its own count would, and puts the caller's count back
// afterwards, also when the step throws: the thread tests compare what one
// thread and several give.
#pragma once

#include <omp.h>

#include <utility>

namespace KORU::TEST
{

template <class F> decltype(auto) OnThreads(int threads, F&& step)
{
    struct SRestore
    {
        int count;
        ~SRestore() { omp_set_num_threads(count); }
    } restore{omp_get_max_threads()};
    omp_set_num_threads(threads);
    return std::forward<F>(step)();
}

} // namespace KORU::TEST
