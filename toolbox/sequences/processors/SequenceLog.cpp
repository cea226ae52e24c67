#include "toolbox/sequences/processors/SequenceLog.h"

#include "platform/FileSystem.h"
#include "platform/ScratchFiles.h"
#include "platform/TimeZone.h"

#include <cstdint>
#include <cstdio>

namespace KORU::QOR
{

namespace
{

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The instant in local time, as the date and time library writes a point in
// time: year, month abbreviation, day, the time and the microseconds only
// when there are any.
std::string FormatLocalTime(std::chrono::system_clock::time_point now)
{
    const int64_t utc = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    // Without a zone the time stays in UTC.
    const int32_t offset = PLATFORM::GetLocalUtcOffsetMinutes(FloorDiv(utc, kMicrosPerSecond)).value_or(0);
    const int64_t local = utc + static_cast<int64_t>(offset) * 60 * kMicrosPerSecond;
    const int64_t days = FloorDiv(local, kMicrosPerDay);
    const int64_t inDay = local - days * kMicrosPerDay;
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    const int64_t seconds = inDay / kMicrosPerSecond;
    const int64_t micros = inDay % kMicrosPerSecond;
    char text[64];
    int length = std::snprintf(text, sizeof(text), "%04d-%s-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                               kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<unsigned>(date.day()),
                               static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                               static_cast<int>(seconds % 60));
    if (micros != 0 && length > 0 && static_cast<size_t>(length) < sizeof(text))
    {
        length += std::snprintf(text + length, sizeof(text) - static_cast<size_t>(length), ".%06d",
                                static_cast<int>(micros));
    }
    return std::string(text);
}

} // namespace

void LogSSP(const std::string& text)
{
    const std::string path = PLATFORM::JoinChildPath(PLATFORM::GetTemporaryFolder(), kSSPLogName);
    // A log that cannot be written is no failure of the caller's work.
    (void)PLATFORM::AppendToFileNoFollow(path, text + "\n");
}

void LogSSPTimeStamp()
{
    LogSSPTimeStamp(std::chrono::system_clock::now());
}

void LogSSPTimeStamp(std::chrono::system_clock::time_point now)
{
    LogSSP(FormatLocalTime(now));
}

} // namespace KORU::QOR
