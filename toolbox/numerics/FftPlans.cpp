#include "toolbox/numerics/FftPlans.h"

#include "toolbox/numerics/Fft.h"
#include "toolbox/numerics/FftEightfold.h"

#include <fftw3.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <list>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace KORU::QOR
{

namespace
{

std::atomic<unsigned> g_extraPlannerFlags{0};
std::atomic<bool> g_measuredPlans{false};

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

void SetFftMeasuredPlans(bool measured)
{
    g_measuredPlans = measured;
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
    // The eight decimated sub-transforms of a forward transform.
    ForwardEightfold,
    // Four of them, written n/8 complex values apart.
    ForwardHalfEightfold,
    Backward
};

struct CPlanEntry
{
    EDirection direction;
    size_t n;
    int inAlignment;
    int outAlignment;
    bool measured;
    std::shared_ptr<const CPlan> plan;
};

// Storage of count doubles placed like the caller's array relative to a
// 64-byte boundary, so that a plan measured on it chooses the code the
// caller's array can run (FFTW's own alignment test sees only 16 bytes).
class CPlanningArray
{
public:
    CPlanningArray(size_t count, const void* like)
        : m_pBase(static_cast<char*>(fftw_malloc(count * sizeof(double) + 128)))
    {
        if (m_pBase == nullptr)
        {
            throw std::bad_alloc();
        }
        const auto base = reinterpret_cast<uintptr_t>(m_pBase);
        const uintptr_t boundary = (base + 63) / 64 * 64;
        m_pData = m_pBase + (boundary - base) + reinterpret_cast<uintptr_t>(like) % 64;
    }
    ~CPlanningArray() { fftw_free(m_pBase); }
    CPlanningArray(const CPlanningArray&) = delete;
    CPlanningArray& operator=(const CPlanningArray&) = delete;
    double* Data() { return reinterpret_cast<double*>(m_pData); }

private:
    char* m_pBase;
    char* m_pData = nullptr;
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
    const bool measured = g_measuredPlans.load();
    std::lock_guard<std::mutex> lock(FftMutex());
    CPlanCache& cache = Cache();
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it)
    {
        // A measured plan serves both kinds of request; an estimated one
        // only requests for estimated plans.
        if (it->direction == direction && it->n == n && it->inAlignment == inAlignment &&
            it->outAlignment == outAlignment && (it->measured || !measured))
        {
            cache.entries.splice(cache.entries.begin(), cache.entries, it);
            return it->plan;
        }
    }
    // FFTW_ESTIMATE plans without touching the arrays, so the caller's
    // arrays can be handed to the planner as they are. FFTW_MEASURE runs
    // trial transforms over its arrays: it plans on arrays of its own with
    // the caller's alignment, which the new-array execute then accepts.
    const unsigned flags = (measured ? FFTW_MEASURE : FFTW_ESTIMATE) | g_extraPlannerFlags.load();
    fftw_plan plan = nullptr;
    std::unique_ptr<CPlanningArray> planningIn;
    std::unique_ptr<CPlanningArray> planningOut;
    void* planIn = const_cast<void*>(in);
    void* planOut = out;
    if (measured)
    {
        // n real values on one side, n / 2 + 1 complex values (eight
        // padded sub-spectra) on the other.
        size_t doubles = 2 * (n / 2 + 1);
        if (direction == EDirection::ForwardEightfold)
        {
            doubles = 2 * 8 * EightfoldSubStride(n);
        }
        else if (direction == EDirection::ForwardHalfEightfold)
        {
            doubles = n;
        }
        planningIn = std::make_unique<CPlanningArray>(doubles, in);
        planningOut = std::make_unique<CPlanningArray>(doubles, out);
        planIn = planningIn->Data();
        planOut = planningOut->Data();
    }
    if (direction == EDirection::Forward)
    {
        plan = fftw_plan_dft_r2c_1d(size, static_cast<double*>(planIn), static_cast<fftw_complex*>(planOut), flags);
    }
    else if (direction == EDirection::ForwardEightfold)
    {
        // Sub-transform r reads x[r], x[r + 8], ... and writes its n/16 + 1
        // values from r * EightfoldSubStride(n) on.
        fftw_iodim dims{size / 8, 8, 1};
        fftw_iodim howMany{8, 1, static_cast<int>(EightfoldSubStride(n))};
        plan = fftw_plan_guru_dft_r2c(1, &dims, 1, &howMany, static_cast<double*>(planIn),
                                      static_cast<fftw_complex*>(planOut), flags);
    }
    else if (direction == EDirection::ForwardHalfEightfold)
    {
        // Sub-transform r < 4 reads in[r], in[r + 8], ... and writes from
        // complex value r * n/8 on: n/16 + 1 values, within the n doubles
        // of the output.
        fftw_iodim dims{size / 8, 8, 1};
        fftw_iodim howMany{4, 1, size / 8};
        plan = fftw_plan_guru_dft_r2c(1, &dims, 1, &howMany, static_cast<double*>(planIn),
                                      static_cast<fftw_complex*>(planOut), flags);
    }
    else
    {
        plan = fftw_plan_dft_c2r_1d(size, static_cast<fftw_complex*>(planIn), static_cast<double*>(planOut), flags);
    }
    if (plan == nullptr)
    {
        Fail(std::string("no ") + (direction == EDirection::Backward ? "backward" : "forward") +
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
    cache.entries.push_front({direction, n, inAlignment, outAlignment, measured, made});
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

std::shared_ptr<const CPlan> RealForwardEightfoldPlan(size_t n, const double* in, std::complex<double>* out)
{
    return FindOrMake(EDirection::ForwardEightfold, n, in, out);
}

std::shared_ptr<const CPlan> RealForwardHalfEightfoldPlan(size_t n, const double* in, double* out)
{
    return FindOrMake(EDirection::ForwardHalfEightfold, n, in, out);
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

} // namespace FftDetail

} // namespace KORU::QOR
