/*
 * Keeps two function pointers in separate atomic slots, both null at first; a setter replaces its
 * pointer and the matching getter returns it.
 */
#include "toolbox/calibration/FragmentCalibrationSlots.h"

#include <atomic>

namespace KORU::QOR
{

namespace
{

std::atomic<StatisticalMassRecalibration>& RecalibrationSlot()
{
    // Local to the function, so the slot is ready even for a call during static initialisation.
    static std::atomic<StatisticalMassRecalibration> slot{nullptr};
    return slot;
}

std::atomic<ReferencePeakSearchOpener>& SearchSlot()
{
    static std::atomic<ReferencePeakSearchOpener> slot{nullptr};
    return slot;
}

} // namespace

void SetStatisticalMassRecalibration(StatisticalMassRecalibration recalibration)
{
    // Pairs with the acquire load in the getter.
    RecalibrationSlot().store(recalibration, std::memory_order_release);
}

StatisticalMassRecalibration GetStatisticalMassRecalibration()
{
    return RecalibrationSlot().load(std::memory_order_acquire);
}

void SetReferencePeakSearchOpener(ReferencePeakSearchOpener opener)
{
    SearchSlot().store(opener, std::memory_order_release);
}

ReferencePeakSearchOpener GetReferencePeakSearchOpener()
{
    return SearchSlot().load(std::memory_order_acquire);
}

} // namespace KORU::QOR
