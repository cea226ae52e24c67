#include "foundation/Environment.h"

#include "platform/Environment.h"

#include <mutex>

namespace KORU::DRL::GENERIC
{

namespace
{

// The one process-wide guard of environment reads, made on first use so
// that reads from static initialisers of other files find it ready.
std::timed_mutex& EnvironmentGuard()
{
    static std::timed_mutex guard;
    return guard;
}

} // namespace

std::optional<std::string> GetEnvironmentValue(const std::string& name)
{
    std::lock_guard<std::timed_mutex> lock(EnvironmentGuard());
    return KORU::PLATFORM::ReadEnvironmentVariable(name);
}

} // namespace KORU::DRL::GENERIC
