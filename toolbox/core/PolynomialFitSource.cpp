#include "toolbox/core/PolynomialFitSource.h"

#include <atomic>

namespace KORU::QOR
{

namespace
{

// Constant-initialised, so that it is empty before any library's load-time
// initialisation fills it.
std::atomic<PolynomialFitRoutine> g_Routine{nullptr};

} // namespace

void SetPolynomialFitRoutine(PolynomialFitRoutine routine)
{
    g_Routine.store(routine, std::memory_order_release);
}

PolynomialFitRoutine GetPolynomialFitRoutine()
{
    return g_Routine.load(std::memory_order_acquire);
}

} // namespace KORU::QOR
