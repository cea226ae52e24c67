#include "toolbox/numerics/FftPlans.h"

#include "toolbox/numerics/Fft.h"

#include <fftw3.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <list>
#include <new>
#include <stdexcept>
#include <string>

namespace KORU::QOR
{

namespace
{

std::atomic<unsigned> g_extraPlannerFlags{0};

} // namespace

std::mutex& FftMutex()
{
    static std::mutex mutex;
    return mutex;
}

void SetFftPlannerFlagsForTesting(unsigned flags)
{
    g_extraPlannerFlags = flags;
}

namespace FftDetail
{

class CPlan
{
public:
    explicit CPlan(fftw_plan plan) : m_plan(plan) {}
    fftw_plan Get() const { return m_plan; }

private:
    fftw_plan m_plan;
};

namespace
{

enum class EDirection
{
    Forward,
    Backward
};

struct CPlanEntry
{
    EDirection direction;
    size_t n;
    int inAlignment;
    int outAlignment;
    std::shared_ptr<const CPlan> plan;
};

// Enough for the lengths a program alternates between; the oldest plan
// goes first.
constexpr size_t kCachedPlans = 32;

struct CPlanCache
{
    std::list<CPlanEntry> entries;
};

CPlanCache& Cache()
{
    // Created after FftMutex, so destroyed before it: the plan deleters
    // still find the lock at process exit.
    FftMutex();
    static CPlanCache cache;
    return cache;
}

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error("Error in MKL FFT computation: " + what);
}

int LengthForFftw(size_t n)
{
    if (n > static_cast<size_t>(INT_MAX))
    {
        Fail("length " + std::to_string(n) + " exceeds the range of the transform");
    }
    return static_cast<int>(n);
}

void DestroyPlan(const CPlan* plan)
{
    {
        std::lock_guard<std::mutex> lock(FftMutex());
        fftw_destroy_plan(plan->Get());
    }
    delete plan;
}

std::shared_ptr<const CPlan> FindOrMake(EDirection direction, size_t n, const void* in, void* out)
{
    const int size = LengthForFftw(n);
    const int inAlignment = fftw_alignment_of(static_cast<double*>(const_cast<void*>(in)));
    const int outAlignment = fftw_alignment_of(static_cast<double*>(out));
    // Declared before the lock: an evicted plan is released after it.
    std::shared_ptr<const CPlan> evicted;
    std::lock_guard<std::mutex> lock(FftMutex());
    CPlanCache& cache = Cache();
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it)
    {
        if (it->direction == direction && it->n == n && it->inAlignment == inAlignment &&
            it->outAlignment == outAlignment)
        {
            cache.entries.splice(cache.entries.begin(), cache.entries, it);
            return it->plan;
        }
    }
    // FFTW_ESTIMATE plans without touching the arrays, so the caller's
    // arrays can be handed to the planner as they are.
    const unsigned flags = FFTW_ESTIMATE | g_extraPlannerFlags.load();
    fftw_plan plan = nullptr;
    if (direction == EDirection::Forward)
    {
        plan = fftw_plan_dft_r2c_1d(size, static_cast<double*>(const_cast<void*>(in)),
                                    static_cast<fftw_complex*>(out), flags);
    }
    else
    {
        plan = fftw_plan_dft_c2r_1d(size, static_cast<fftw_complex*>(const_cast<void*>(in)),
                                    static_cast<double*>(out), flags);
    }
    if (plan == nullptr)
    {
        Fail(std::string("no ") + (direction == EDirection::Forward ? "forward" : "backward") +
             " plan could be made for length " + std::to_string(n));
    }
    std::shared_ptr<const CPlan> made;
    try
    {
        made = std::shared_ptr<const CPlan>(new CPlan(plan), DestroyPlan);
    }
    catch (...)
    {
        fftw_destroy_plan(plan);
        throw;
    }
    cache.entries.push_front({direction, n, inAlignment, outAlignment, made});
    if (cache.entries.size() > kCachedPlans)
    {
        evicted = std::move(cache.entries.back().plan);
        cache.entries.pop_back();
    }
    return made;
}

} // namespace

std::shared_ptr<const CPlan> RealForwardPlan(size_t n, const double* in, std::complex<double>* out)
{
    return FindOrMake(EDirection::Forward, n, in, out);
}

std::shared_ptr<const CPlan> RealBackwardPlan(size_t n, std::complex<double>* in, double* out)
{
    return FindOrMake(EDirection::Backward, n, in, out);
}

void ExecuteForward(const CPlan& plan, const double* in, std::complex<double>* out)
{
    // A 1-d real-to-complex plan leaves its input unchanged.
    fftw_execute_dft_r2c(plan.Get(), const_cast<double*>(in), reinterpret_cast<fftw_complex*>(out));
}

void ExecuteBackward(const CPlan& plan, std::complex<double>* in, double* out)
{
    fftw_execute_dft_c2r(plan.Get(), reinterpret_cast<fftw_complex*>(in), out);
}

namespace
{

size_t ByteCount(size_t count, size_t size)
{
    if (count > SIZE_MAX / size)
    {
        throw std::bad_alloc();
    }
    return (count == 0 ? 1 : count) * size;
}

} // namespace

template <typename T>
CAlignedBuffer<T>::CAlignedBuffer(size_t count) : m_pData(static_cast<T*>(fftw_malloc(ByteCount(count, sizeof(T)))))
{
    if (m_pData == nullptr)
    {
        throw std::bad_alloc();
    }
}

template <typename T>
CAlignedBuffer<T>::~CAlignedBuffer()
{
    fftw_free(m_pData);
}

template class CAlignedBuffer<double>;
template class CAlignedBuffer<std::complex<double>>;

} // namespace FftDetail

} // namespace KORU::QOR
