#include "platform/Clock.h"

#include <mutex>
#include <thread>

namespace KORU::PLATFORM
{

namespace
{

struct SleeperSlot
{
    std::mutex mutex;
    std::shared_ptr<ISleeper> sleeper;
};

SleeperSlot& Slot()
{
    static SleeperSlot slot;
    return slot;
}

} // namespace

void SleepFor(std::chrono::milliseconds duration)
{
    std::shared_ptr<ISleeper> sleeper;
    {
        std::lock_guard<std::mutex> lock(Slot().mutex);
        sleeper = Slot().sleeper;
    }
    if (sleeper)
    {
        sleeper->SleepFor(duration);
        return;
    }
    std::this_thread::sleep_for(duration);
}

std::shared_ptr<ISleeper> SetSleeper(std::shared_ptr<ISleeper> sleeper)
{
    std::lock_guard<std::mutex> lock(Slot().mutex);
    std::swap(Slot().sleeper, sleeper);
    return sleeper;
}

} // namespace KORU::PLATFORM
