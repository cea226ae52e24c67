#include "foundation/DateTime.h"

#include "foundation/DrlException.h"
#include "platform/TimeZone.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace KORU::DRL::GENERIC
{

namespace
{

constexpr uint32_t kIllegalValues = 49;
constexpr uint32_t kIllegalTimezone = 50;

constexpr int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 to the first day of the given month of the proleptic
// Gregorian calendar (month 1 to 12).
constexpr int64_t DaysFromCivil(int64_t year, int64_t month)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate
{
    int64_t year;
    int month;
    int day;
};

constexpr CivilDate CivilFromDays(int64_t days)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return CivilDate{yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The supported instants: 1970-01-01T00:00:00 to 3000-12-31T23:59:59.
constexpr int64_t kFirstSecond = 0;
constexpr int64_t kLastSecond = DaysFromCivil(3001, 1) * kSecondsPerDay - 1;
static_assert(kLastSecond == 32535215999);
static_assert(DaysFromCivil(2000, 3) == 11017);
static_assert(CivilFromDays(11017).year == 2000 && CivilFromDays(11017).month == 3);

int64_t FloorDiv(int64_t value, int64_t divisor)
{
    const int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Fields brought into their ranges the way a calendar does it (minute 75
// is the next hour, month 13 is January of the next year, 31 February is in
// March), with weekday and day of the year.
struct NormalisedTime
{
    int64_t year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int weekday;   // 0 = Sunday
    int dayOfYear; // 0-based
};

// No value when the instant lies outside the supported range. The inputs are
// small (packed fields plus an offset in minutes), so nothing overflows.
std::optional<NormalisedTime> Normalise(int64_t year, int64_t month, int64_t day, int64_t hour,
                                        int64_t minute, int64_t second)
{
    const int64_t monthIndex = month - 1;
    const int64_t fullYear = year + FloorDiv(monthIndex, 12);
    const int64_t monthOfYear = monthIndex - FloorDiv(monthIndex, 12) * 12 + 1;
    const int64_t days = DaysFromCivil(fullYear, monthOfYear) + (day - 1);
    const int64_t seconds = days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    if (seconds < kFirstSecond || seconds > kLastSecond)
    {
        return std::nullopt;
    }
    const int64_t dayNumber = FloorDiv(seconds, kSecondsPerDay);
    const int64_t secondOfDay = seconds - dayNumber * kSecondsPerDay;
    const CivilDate date = CivilFromDays(dayNumber);
    NormalisedTime result{};
    result.year = date.year;
    result.month = date.month;
    result.day = date.day;
    result.hour = static_cast<int>(secondOfDay / 3600);
    result.minute = static_cast<int>(secondOfDay / 60 % 60);
    result.second = static_cast<int>(secondOfDay % 60);
    result.weekday = static_cast<int>((dayNumber + 4) % 7); // 1970-01-01 was a Thursday
    result.dayOfYear = static_cast<int>(dayNumber - DaysFromCivil(date.year, 1));
    return result;
}

[[noreturn]] void ThrowInvalidDate()
{
    throw std::runtime_error("Invalid date");
}

bool IsLeapYear(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int64_t year, int month)
{
    static constexpr std::array<int, 12> kLengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kLengths[static_cast<size_t>(month - 1)];
}

// Day count of the span arithmetic: day of the year (day clamped to the
// length of its month) plus the days of the years before.
int64_t SpanDayNumber(const CDateTime& value)
{
    const int64_t year = value.GetYear();
    int64_t dayOfYear = std::min(value.GetDay(), DaysInMonth(year, value.GetMonth()));
    for (int month = 1; month < value.GetMonth(); ++month)
    {
        dayOfYear += DaysInMonth(year, month);
    }
    return dayOfYear + 365 * year + (year - 1) / 4 - (year - 1) / 100 + (year - 1) / 400;
}

int64_t SpanTimeOfDay(const CDateTime& value)
{
    return static_cast<int64_t>(value.GetHour()) * 3600000 + static_cast<int64_t>(value.GetMinute()) * 60000 +
           value.GetMillisecondOfMinute();
}

} // namespace

// ---------------------------------------------------------------- CDateTime

CDateTime::CDateTime() : m_MillisecondOfMinute(0), m_Minute(0), m_Hour(0), m_Day(0), m_Month(0), m_Year(0) {}

CDateTime::CDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
    : CDateTime()
{
    // Checked before packing, so that a value that does not fit its field is
    // refused instead of wrapping into a legal one.
    const int64_t millisecondOfMinute = static_cast<int64_t>(second) * 1000 + millisecond;
    const bool legal = year > 0 && year <= 0xFFFF && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
                       hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 &&
                       millisecond >= 0 && millisecondOfMinute < 60000;
    if (!legal)
    {
        throw CDrlSuppException(kIllegalValues, SourceLocation{"CDateTime::AssertLegal", "DateTime", 121},
                                "");
    }
    m_MillisecondOfMinute = static_cast<uint16_t>(millisecondOfMinute);
    m_Minute = static_cast<uint8_t>(minute);
    m_Hour = static_cast<uint8_t>(hour);
    m_Day = static_cast<uint8_t>(day);
    m_Month = static_cast<uint8_t>(month);
    m_Year = static_cast<uint16_t>(year);
}

CDateTime::CDateTime(const std::tm& fields, int millisecond)
    : CDateTime(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
                fields.tm_sec, millisecond)
{
}

CDateTime::CDateTime(const CDateTime& other) : CDateTime()
{
    if (other.IsValid())
    {
        other.AssertLegal();
        AssignFields(other);
    }
}

CDateTime& CDateTime::operator=(const CDateTime& other)
{
    if (this != &other)
    {
        CDateTime copy(other);
        AssignFields(copy);
    }
    return *this;
}

void CDateTime::AssignFields(const CDateTime& other)
{
    m_MillisecondOfMinute = other.m_MillisecondOfMinute;
    m_Minute = other.m_Minute;
    m_Hour = other.m_Hour;
    m_Day = other.m_Day;
    m_Month = other.m_Month;
    m_Year = other.m_Year;
}

CDateTime::CDateTime(StoredFieldsTag, uint16_t millisecondOfMinute, uint8_t minute, uint8_t hour, uint8_t day,
                     uint8_t month, uint16_t year)
    : m_MillisecondOfMinute(millisecondOfMinute), m_Minute(minute), m_Hour(hour), m_Day(day), m_Month(month),
      m_Year(year)
{
}

CDateTime CDateTime::FromStoredFields(uint16_t millisecondOfMinute, uint8_t minute, uint8_t hour, uint8_t day,
                                      uint8_t month, uint16_t year)
{
    // Returned as a prvalue, so that no checking copy is made.
    return CDateTime(StoredFieldsTag{}, millisecondOfMinute, minute, hour, day, month, year);
}

void CDateTime::AssertLegal() const
{
    const bool legal = m_Year != 0 && m_Month >= 1 && m_Month <= 12 && m_Day >= 1 && m_Day <= 31 &&
                       m_Hour <= 23 && m_Minute <= 59 && m_MillisecondOfMinute < 60000;
    if (!legal)
    {
        throw CDrlSuppException(kIllegalValues, SourceLocation{"CDateTime::AssertLegal", "DateTime", 121},
                                "");
    }
}

CDateTime CDateTime::NowUTC()
{
    using namespace std::chrono;
    const int64_t milliseconds =
        duration_cast<std::chrono::milliseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t dayNumber = FloorDiv(milliseconds, kSecondsPerDay * 1000);
    const int64_t millisecondOfDay = milliseconds - dayNumber * kSecondsPerDay * 1000;
    const CivilDate date = CivilFromDays(dayNumber);
    const auto secondOfDay = static_cast<int>(millisecondOfDay / 1000);
    return CDateTime(static_cast<int>(date.year), date.month, date.day, secondOfDay / 3600,
                     secondOfDay / 60 % 60, secondOfDay % 60, static_cast<int>(millisecondOfDay % 1000));
}

std::string CDateTime::Format(const std::string& format) const
{
    const std::optional<NormalisedTime> time =
        Normalise(m_Year, m_Month, m_Day, m_Hour, m_Minute, m_MillisecondOfMinute / 1000);
    if (!IsValid() || !time)
    {
        ThrowInvalidDate();
    }
    std::tm fields{};
    fields.tm_year = static_cast<int>(time->year - 1900);
    fields.tm_mon = time->month - 1;
    fields.tm_mday = time->day;
    fields.tm_hour = time->hour;
    fields.tm_min = time->minute;
    fields.tm_sec = time->second;
    fields.tm_wday = time->weekday;
    fields.tm_yday = time->dayOfYear;
    // No zone: with the daylight-saving flag negative, %z and %Z print
    // nothing instead of the host's zone.
    fields.tm_isdst = -1;
    std::array<char, 128> buffer{};
    const size_t length = std::strftime(buffer.data(), buffer.size(), format.c_str(), &fields);
    return std::string(buffer.data(), length);
}

std::string CDateTime::FormatUTC(const std::string& format) const
{
    return Format(format) + " UTC";
}

TimeSpan CDateTime::GetTimeSpanTo(const CDateTime& other) const
{
    AssertLegal();
    other.AssertLegal();
    const int64_t days = SpanDayNumber(other) - SpanDayNumber(*this);
    const int64_t time = SpanTimeOfDay(other) - SpanTimeOfDay(*this);
    const int64_t absDays = days < 0 ? -days : days;
    const int64_t absTime = time < 0 ? -time : time;
    int16_t sign = 1;
    int64_t spanDays = absDays;
    int64_t spanTime = absTime;
    if (days != 0 && time != 0 && (days < 0) != (time < 0))
    {
        sign = days < 0 ? -1 : 1;
        spanDays = absDays - 1;
        spanTime = kSecondsPerDay * 1000 - absTime;
    }
    else if (days != 0)
    {
        sign = days < 0 ? -1 : 1;
    }
    else
    {
        sign = time < 0 ? -1 : 1;
    }
    TimeSpan span(static_cast<uint32_t>(spanDays), static_cast<uint32_t>(spanTime / 3600000),
                  static_cast<uint32_t>(spanTime / 60000 % 60), static_cast<uint32_t>(spanTime / 1000 % 60),
                  static_cast<uint32_t>(spanTime % 1000));
    span.setSignature(sign);
    return span;
}

int64_t CDateTime::GetSecondsSince1970() const
{
    static const CDateTime kEpoch(1970, 1, 1, 0, 0, 0, 0);
    return -GetTimeSpanTo(kEpoch).GetTotalSeconds();
}

// ------------------------------------------------------------- CDateTimeTZI

CDateTimeTZI::CDateTimeTZI() : m_OffsetKnown(false), m_Offset(0) {}

CDateTimeTZI::CDateTimeTZI(const CDateTime& dateTime)
    : m_DateTime(dateTime), m_OffsetKnown(false), m_Offset(0)
{
}

CDateTimeTZI::CDateTimeTZI(const CDateTime& dateTime, int16_t offsetMinutes)
    : m_DateTime(dateTime), m_OffsetKnown(true), m_Offset(offsetMinutes)
{
}

CDateTimeTZI::CDateTimeTZI(int year, int month, int day, int hour, int minute, int second, int millisecond,
                           int16_t offsetMinutes, int mode)
    : m_OffsetKnown(true), m_Offset(offsetMinutes)
{
    if (mode == kFieldsAreUtc)
    {
        m_DateTime = CDateTime(year, month, day, hour, minute, second, millisecond);
    }
    else if (mode == kFieldsAreLocal)
    {
        // The local fields must be a legal value before they are shifted;
        // otherwise normalising would silently turn month 13 into January.
        const CDateTime local(year, month, day, hour, minute, second, millisecond);
        const std::optional<NormalisedTime> utc = Normalise(
            year, month, day, hour, static_cast<int64_t>(minute) - offsetMinutes, local.GetSecond());
        if (!utc)
        {
            ThrowInvalidDate();
        }
        m_DateTime = CDateTime(static_cast<int>(utc->year), utc->month, utc->day, utc->hour, utc->minute,
                               utc->second, local.GetMillisecond());
    }
}

CDateTimeTZI::CDateTimeTZI(const CDateTimeTZI& other) : CDateTimeTZI()
{
    if (other.IsValid())
    {
        m_DateTime = other.m_DateTime;
        m_OffsetKnown = other.m_OffsetKnown;
        m_Offset = other.m_Offset;
    }
}

CDateTimeTZI& CDateTimeTZI::operator=(const CDateTimeTZI& other)
{
    if (this != &other)
    {
        const CDateTimeTZI copy(other);
        m_DateTime.AssignFields(copy.m_DateTime);
        m_OffsetKnown = copy.m_OffsetKnown;
        m_Offset = copy.m_Offset;
    }
    return *this;
}

CDateTimeTZI::CDateTimeTZI(StoredFieldsTag, const CDateTime& dateTime, bool offsetKnown,
                           int16_t offsetMinutes)
    : m_OffsetKnown(offsetKnown), m_Offset(offsetMinutes)
{
    m_DateTime.AssignFields(dateTime);
}

CDateTimeTZI CDateTimeTZI::FromStoredFields(const CDateTime& dateTime, bool offsetKnown,
                                            int16_t offsetMinutes)
{
    return CDateTimeTZI(StoredFieldsTag{}, dateTime, offsetKnown, offsetMinutes);
}

CDateTimeTZI CDateTimeTZI::Now()
{
    return CDateTimeTZI(CDateTime::NowUTC(), GetCurrentLocalOffset());
}

int16_t CDateTimeTZI::GetCurrentLocalOffset()
{
    // Platform stand-in for the system's time-zone information (bias plus
    // standard or daylight bias): the C library's offset of the host's zone
    // now. Real zones lie within a day of UTC; anything else is not a usable
    // answer.
    const std::optional<int32_t> offset = PLATFORM::GetCurrentLocalUtcOffsetMinutes();
    if (!offset || *offset < -24 * 60 || *offset > 24 * 60)
    {
        throw CDrlSuppException(
            kIllegalTimezone, SourceLocation{"CDateTimeTZI::GetCurrentLocalOffset", "DateTimeTZI", 188}, "");
    }
    return static_cast<int16_t>(*offset);
}

CDateTime CDateTimeTZI::GetLocalDateTime() const
{
    if (!IsValid())
    {
        ThrowInvalidDate();
    }
    const std::optional<NormalisedTime> local =
        Normalise(m_DateTime.GetYear(), m_DateTime.GetMonth(), m_DateTime.GetDay(), m_DateTime.GetHour(),
                  static_cast<int64_t>(m_DateTime.GetMinute()) + m_Offset, m_DateTime.GetSecond());
    if (!local)
    {
        ThrowInvalidDate();
    }
    return CDateTime(static_cast<int>(local->year), local->month, local->day, local->hour, local->minute,
                     local->second, m_DateTime.GetMillisecond());
}

std::string CDateTimeTZI::GetIsoString(bool withMilliseconds) const
{
    static const std::string kIllegal = "<illegal time>";
    if (!IsValid())
    {
        return kIllegal;
    }
    const int64_t offset = m_OffsetKnown ? m_Offset : 0;
    const std::optional<NormalisedTime> wall =
        Normalise(m_DateTime.GetYear(), m_DateTime.GetMonth(), m_DateTime.GetDay(), m_DateTime.GetHour(),
                  m_DateTime.GetMinute() + offset, m_DateTime.GetSecond());
    if (!wall)
    {
        return kIllegal;
    }
    char buffer[64];
    int length =
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", static_cast<int>(wall->year),
                      wall->month, wall->day, wall->hour, wall->minute, wall->second);
    std::string text(buffer, static_cast<size_t>(length));
    if (withMilliseconds)
    {
        length = std::snprintf(buffer, sizeof buffer, ".%03d", m_DateTime.GetMillisecond());
        text.append(buffer, static_cast<size_t>(length));
    }
    if (m_OffsetKnown)
    {
        const int minutes = m_Offset;
        const int magnitude = minutes < 0 ? -minutes : minutes;
        length = std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", minutes < 0 ? '-' : '+', magnitude / 60,
                               magnitude % 60);
        text.append(buffer, static_cast<size_t>(length));
    }
    return text;
}

namespace
{

// The characters the string stream has not consumed yet.
std::streamsize Remaining(std::istream& in)
{
    return std::max<std::streamsize>(in.rdbuf()->in_avail(), 0);
}

// A number read with the stream's formatted input that must take exactly
// width characters (leading white space counts).
int ReadFixedNumber(std::istream& in, std::streamsize width)
{
    const std::streamsize before = Remaining(in);
    int value = 0;
    if (!(in >> value) || before - Remaining(in) != width)
    {
        throw std::runtime_error("iso date time string mismatch");
    }
    return value;
}

void ReadSeparator(std::istream& in, char expected)
{
    char found = 0;
    if (!(in >> found) || found != expected)
    {
        throw std::runtime_error("iso date time separator mismatch");
    }
}

CDateTimeTZI ParseIso(std::string text)
{
    std::replace(text.begin(), text.end(), ',', '.');
    std::istringstream in(text);
    const int year = ReadFixedNumber(in, 4);
    ReadSeparator(in, '-');
    const int month = ReadFixedNumber(in, 2);
    ReadSeparator(in, '-');
    const int day = ReadFixedNumber(in, 2);
    ReadSeparator(in, 'T');
    const int hour = ReadFixedNumber(in, 2);
    ReadSeparator(in, ':');
    const int minute = ReadFixedNumber(in, 2);
    ReadSeparator(in, ':');
    double seconds = 0.0;
    // The range test also keeps the conversions below defined for huge or
    // negative values; such seconds can never form a legal time anyway.
    if (!(in >> seconds) || !(seconds >= 0.0 && seconds < 61.0))
    {
        throw std::runtime_error("iso date time string seconds mismatch");
    }
    const int second = static_cast<int>(seconds);
    const int millisecond = static_cast<int>(seconds * 1000.0 + 0.5) % 1000;

    const std::streamsize left = Remaining(in);
    if (left == 0)
    {
        return CDateTimeTZI(CDateTime(year, month, day, hour, minute, second, millisecond));
    }
    if (left == 1)
    {
        char designator = 0;
        if (in >> designator && designator == 'Z')
        {
            return CDateTimeTZI(year, month, day, hour, minute, second, millisecond, 0,
                                CDateTimeTZI::kFieldsAreUtc);
        }
        return CDateTimeTZI();
    }
    char sign = 0;
    if (!(in >> sign) || (sign != '+' && sign != '-'))
    {
        throw std::runtime_error("iso date time string invalid utc offset sign");
    }
    int offset = ReadFixedNumber(in, 2) * 60;
    if (Remaining(in) > 0)
    {
        ReadSeparator(in, ':');
        offset += ReadFixedNumber(in, 2);
    }
    if (sign == '-')
    {
        offset = -offset;
    }
    return CDateTimeTZI(year, month, day, hour, minute, second, millisecond, static_cast<int16_t>(offset),
                        CDateTimeTZI::kFieldsAreLocal);
}

} // namespace

CDateTimeTZI CDateTimeTZI::FromIsoString(const std::string& text)
{
    if (text.empty())
    {
        return CDateTimeTZI();
    }
    try
    {
        return ParseIso(text);
    }
    catch (const std::exception&)
    {
        // Bad text of any kind (wrong shape, illegal fields, out of range)
        // gives the unset value.
        return CDateTimeTZI();
    }
}

} // namespace KORU::DRL::GENERIC
