#include "platform/TimeZone.h"

#include <ctime>
#include <limits>

namespace KORU::PLATFORM
{

std::optional<int32_t> GetLocalUtcOffsetMinutes(int64_t secondsSince1970)
{
    if constexpr (sizeof(std::time_t) < sizeof(int64_t))
    {
        if (secondsSince1970 < std::numeric_limits<std::time_t>::min() ||
            secondsSince1970 > std::numeric_limits<std::time_t>::max())
        {
            return std::nullopt;
        }
    }
    // localtime_r need not look at TZ again after its first use; tzset makes
    // a changed zone (TZ, or the system's zone file when TZ is unset) take
    // effect. glibc serialises tzset under a lock of its own, which the
    // thread sanitizer cannot see (scripts/tsan.supp).
    tzset();
    const std::time_t instant = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    if (localtime_r(&instant, &local) == nullptr)
    {
        return std::nullopt;
    }
    // Offsets of historic local mean time are not whole minutes; the
    // division rounds them towards zero.
    return static_cast<int32_t>(local.tm_gmtoff / 60);
}

std::optional<int32_t> GetCurrentLocalUtcOffsetMinutes()
{
    return GetLocalUtcOffsetMinutes(static_cast<int64_t>(std::time(nullptr)));
}

} // namespace KORU::PLATFORM
