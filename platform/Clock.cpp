/*
 * Keeps two process-wide hooks, one for waiting and one for the time, each behind its own mutex.
 * Callers copy the shared pointer under the lock and use it afterwards, so a hook stays alive
 * while another thread replaces it.
 */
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

struct ClockSlot
{
    std::mutex mutex;
    std::shared_ptr<ISecondsClock> clock;
};

ClockSlot& TheClockSlot()
{
    static ClockSlot slot;
    return slot;
}

} // namespace

void SleepFor(std::chrono::milliseconds duration)
{
    // Holding the lock through the sleep would block SetSleeper for the whole wait, and deadlock a
    // sleeper that calls SetSleeper itself.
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
    // The swap leaves the previous sleeper in the parameter, so returning it hands that reference
    // to the caller.
    std::swap(Slot().sleeper, sleeper);
    return sleeper;
}

int64_t NowSeconds()
{
    std::shared_ptr<ISecondsClock> clock;
    {
        std::lock_guard<std::mutex> lock(TheClockSlot().mutex);
        clock = TheClockSlot().clock;
    }
    if (clock)
    {
        return clock->NowSeconds();
    }
    // Part seconds are cut off: 1999 ms gives 1.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::shared_ptr<ISecondsClock> SetSecondsClock(std::shared_ptr<ISecondsClock> clock)
{
    std::lock_guard<std::mutex> lock(TheClockSlot().mutex);
    std::swap(TheClockSlot().clock, clock);
    return clock;
}

} // namespace KORU::PLATFORM
