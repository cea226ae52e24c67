// A process-wide slot for a function pointer through which a lower layer of
// the toolbox reaches a routine of a higher one: the higher library stores
// its routine (at its start-up or as it loads), the lower one asks for it
// at every call. Declared constinit at namespace scope, a slot is empty
// before any initialisation of a library runs; storing and reading are
// safe from several threads.
#pragma once

#include <atomic>

namespace KORU::QOR
{

template <class Routine> class CRoutineSlot
{
public:
    constexpr CRoutineSlot() = default;
    CRoutineSlot(const CRoutineSlot&) = delete;
    CRoutineSlot& operator=(const CRoutineSlot&) = delete;

    // Replaces the stored routine; null empties the slot.
    void Set(Routine routine) { m_Routine.store(routine, std::memory_order_release); }
    // The stored routine, or null.
    Routine Get() const { return m_Routine.load(std::memory_order_acquire); }

private:
    std::atomic<Routine> m_Routine{nullptr};
};

} // namespace KORU::QOR
