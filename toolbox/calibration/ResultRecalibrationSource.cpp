#include "toolbox/calibration/ResultRecalibrationSource.h"

#include <atomic>

namespace KORU::QOR
{

namespace
{

// Constant-initialised, so that it is empty before any library's load-time
// initialisation fills it.
std::atomic<ResultRecalibrationRoutine> g_Routine{nullptr};

} // namespace

void SetResultRecalibrationRoutine(ResultRecalibrationRoutine routine)
{
    g_Routine.store(routine, std::memory_order_release);
}

ResultRecalibrationRoutine GetResultRecalibrationRoutine()
{
    return g_Routine.load(std::memory_order_acquire);
}

} // namespace KORU::QOR
