/*
 * Keeps one routine pointer in a constant-initialised slot, so that it can be filled even during
 * another library's static initialisation.
 */
#include "toolbox/calibration/ResultRecalibrationSource.h"

#include "toolbox/core/RoutineSlot.h"

namespace KORU::QOR
{

namespace
{

constinit CRoutineSlot<ResultRecalibrationRoutine> g_Slot;

} // namespace

void SetResultRecalibrationRoutine(ResultRecalibrationRoutine routine)
{
    g_Slot.Set(routine);
}

ResultRecalibrationRoutine GetResultRecalibrationRoutine()
{
    return g_Slot.Get();
}

} // namespace KORU::QOR
