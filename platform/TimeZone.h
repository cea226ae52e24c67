// The local time zone of the host.
//
// The only place that asks the C library about local time. Everything else
// of the library computes dates and times without any zone rules; the zone
// is needed only where a value is defined as "local": the current offset of
// the local time from UTC.
#pragma once

#include <cstdint>
#include <optional>

namespace KORU::PLATFORM
{

// Offset of the local time from UTC, in minutes east of Greenwich (daylight
// saving included when it is in effect), at the instant given as seconds
// since 1970-01-01T00:00:00 UTC. The zone is read afresh from the
// environment (TZ) on every call. No value when the C library cannot
// convert the instant.
std::optional<int32_t> GetLocalUtcOffsetMinutes(int64_t secondsSince1970);

// The same for the current instant.
std::optional<int32_t> GetCurrentLocalUtcOffsetMinutes();

} // namespace KORU::PLATFORM
