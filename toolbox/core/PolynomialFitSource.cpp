/*
 * Holds one process-wide fit routine and hands out the pointer itself, so callers must test for
 * null.
 */
#include "toolbox/core/PolynomialFitSource.h"

#include "toolbox/core/RoutineSlot.h"

namespace KORU::QOR
{

namespace
{

constinit CRoutineSlot<PolynomialFitRoutine> g_Slot;

} // namespace

void SetPolynomialFitRoutine(PolynomialFitRoutine routine)
{
    g_Slot.Set(routine);
}

PolynomialFitRoutine GetPolynomialFitRoutine()
{
    return g_Slot.Get();
}

} // namespace KORU::QOR
