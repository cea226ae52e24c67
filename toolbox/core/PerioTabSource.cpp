#include "toolbox/core/PerioTabSource.h"

#include <atomic>

namespace KORU::QOR
{

namespace
{

std::atomic<PerioTabSource>& Slot()
{
    static std::atomic<PerioTabSource> slot{nullptr};
    return slot;
}

} // namespace

void SetPerioTabSource(PerioTabSource source)
{
    Slot().store(source, std::memory_order_release);
}

std::shared_ptr<const CPerioTab> GetSourcedPerioTab()
{
    const PerioTabSource source = Slot().load(std::memory_order_acquire);
    return source != nullptr ? source() : std::shared_ptr<const CPerioTab>();
}

} // namespace KORU::QOR
