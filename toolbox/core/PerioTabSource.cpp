/*
 * Fetches the shared table by calling a stored function pointer.
 */
#include "toolbox/core/PerioTabSource.h"

#include "toolbox/core/RoutineSlot.h"

namespace KORU::QOR
{

namespace
{

constinit CRoutineSlot<PerioTabSource> g_Slot;

} // namespace

void SetPerioTabSource(PerioTabSource source)
{
    g_Slot.Set(source);
}

std::shared_ptr<const CPerioTab> GetSourcedPerioTab()
{
    // One read, so a concurrent change cannot come between test and call.
    const PerioTabSource source = g_Slot.Get();
    return source != nullptr ? source() : std::shared_ptr<const CPerioTab>();
}

} // namespace KORU::QOR
