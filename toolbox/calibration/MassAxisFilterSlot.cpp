/*
 * Keeps one process-wide function pointer in a function-local static, created on first use; the
 * release store pairs with the acquire load.
 */
#include "toolbox/calibration/MassAxisFilterSlot.h"

#include <atomic>

namespace KORU::QOR
{

namespace
{

std::atomic<MassAxisFilterStep>& Slot()
{
    static std::atomic<MassAxisFilterStep> slot{nullptr};
    return slot;
}

} // namespace

void SetMassAxisFilterStep(MassAxisFilterStep step)
{
    Slot().store(step, std::memory_order_release);
}

MassAxisFilterStep GetMassAxisFilterStep()
{
    return Slot().load(std::memory_order_acquire);
}

} // namespace KORU::QOR
