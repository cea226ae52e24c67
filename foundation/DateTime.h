// Calendar dates and times of day.
//
// CDateTime is a packed date and time of day with millisecond resolution;
// year 0 means "not set". CDateTimeTZI is a CDateTime in UTC together with an
// optional offset of the local time from UTC, with ISO 8601 text forms.
//
// All calendar arithmetic (normalising fields, adding offsets, counting
// seconds) is done on the proleptic Gregorian calendar without any time-zone
// rules, so results do not depend on the zone of the host. Values are limited
// to the instants from 1970-01-01T00:00:00 to 3000-12-31T23:59:59 wherever a
// value is normalised; outside that range the ISO text is "<illegal time>"
// and the other conversions fail with "Invalid date". Only the current local
// offset (GetCurrentLocalOffset, Now) asks the host's time zone.
#pragma once

#include "foundation/TimeSpan.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace KORU::DRL::GENERIC
{

class IBinaryBase;
class OBinaryBase;
class CDateTime;
class CDateTimeTZI;

// Record forms (tagged records of the stream family):
//   CDateTime: tag "CDateTime", version 1.0, millisecond of the minute
//   (16-bit), minute, hour, day, month (8-bit each), year (16-bit): 16 bytes.
//   CDateTimeTZI: tag "CDateTimeTZI", version 1.0, the CDateTime record, the
//   offset-known flag (1 byte), the offset (16-bit): 27 bytes.
// Reading checks tag and version (codes 25 and 32) but, like the stored
// files, not the legality of the fields; the target is changed only when the
// whole record was read.
void Write(OBinaryBase& stream, const CDateTime& value);
void Read(IBinaryBase& stream, CDateTime& value);
void Write(OBinaryBase& stream, const CDateTimeTZI& value);
void Read(IBinaryBase& stream, CDateTimeTZI& value);

class CDateTime
{
public:
    // Not set: every field 0.
    CDateTime();

    // Stores second x 1000 + millisecond as the millisecond of the minute
    // and the other fields; throws CDrlSuppException code 49 when the value
    // is not legal (see AssertLegal).
    CDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);

    // From the fields of a C tm (month 0-based, year counted from 1900) and a
    // millisecond; checked as above.
    CDateTime(const std::tm& fields, int millisecond);

    // A valid source is checked with AssertLegal; an invalid one gives the
    // unset value.
    CDateTime(const CDateTime& other);
    CDateTime& operator=(const CDateTime& other);

    // The year is not 0.
    bool IsValid() const { return m_Year != 0; }

    // Legal: year not 0, month 1 to 12, day 1 to 31 (not checked against the
    // length of the month), hour 0 to 23, minute 0 to 59, millisecond of the
    // minute below 60000. Throws code 49 otherwise.
    void AssertLegal() const;

    // The system clock's UTC date and time, with milliseconds.
    static CDateTime NowUTC();
    static CDateTime GetCurrentUtc() { return NowUTC(); }

    // strftime of the fields (at most 127 characters; an empty text when the
    // result is longer). The milliseconds are not shown; %z and %Z give
    // nothing, the value carries no zone. Throws std::runtime_error
    // "Invalid date" for a value outside the supported range.
    std::string Format(const std::string& format) const;
    // Format followed by " UTC".
    std::string FormatUTC(const std::string& format) const;
    std::string FormatUtc(const std::string& format) const { return FormatUTC(format); }

    // The span from this value to other (other minus this). Days are counted
    // with the day clamped to the length of its month. Both values must be
    // legal (code 49 otherwise).
    TimeSpan GetTimeSpanTo(const CDateTime& other) const;

    // Whole seconds from 1970-01-01T00:00:00 to this value (negative before
    // it); the milliseconds are dropped.
    int64_t GetSecondsSince1970() const;

    int GetYear() const { return m_Year; }
    int GetMonth() const { return m_Month; }
    int GetDay() const { return m_Day; }
    int GetHour() const { return m_Hour; }
    int GetMinute() const { return m_Minute; }
    int GetSecond() const { return m_MillisecondOfMinute / 1000; }
    int GetMillisecond() const { return m_MillisecondOfMinute % 1000; }
    // second x 1000 + millisecond
    int GetMillisecondOfMinute() const { return m_MillisecondOfMinute; }

    bool operator==(const CDateTime& other) const = default;

    // The packed fields exactly as given, without any check: for readers of
    // stored records, which do not check legality.
    static CDateTime FromStoredFields(uint16_t millisecondOfMinute, uint8_t minute, uint8_t hour, uint8_t day,
                                      uint8_t month, uint16_t year);

private:
    friend class CDateTimeTZI;
    friend void Read(IBinaryBase& stream, CDateTime& value);
    friend void Read(IBinaryBase& stream, CDateTimeTZI& value);
    struct StoredFieldsTag
    {
    };
    CDateTime(StoredFieldsTag, uint16_t millisecondOfMinute, uint8_t minute, uint8_t hour, uint8_t day,
              uint8_t month, uint16_t year);
    // Copies the fields without the check of the copy constructor.
    void AssignFields(const CDateTime& other);

    uint16_t m_MillisecondOfMinute;
    uint8_t m_Minute;
    uint8_t m_Hour;
    uint8_t m_Day;
    uint8_t m_Month;
    uint16_t m_Year;
};

class CDateTimeTZI
{
public:
    // How the fields given to the field constructor are meant.
    static constexpr int kFieldsAreUtc = 1;
    static constexpr int kFieldsAreLocal = 2;

    // Unset: unset date-time, no offset, offset 0.
    CDateTimeTZI();
    // That date-time, no offset known.
    explicit CDateTimeTZI(const CDateTime& dateTime);
    // That date-time (UTC) with the offset known.
    CDateTimeTZI(const CDateTime& dateTime, int16_t offsetMinutes);

    // The offset is known in every mode. kFieldsAreUtc: the fields are UTC.
    // kFieldsAreLocal: the fields are the local time at the given offset
    // (they must form a legal CDateTime, code 49 otherwise); the offset is
    // subtracted and the result normalised; std::runtime_error
    // "Invalid date" when it leaves the supported range. Any other mode
    // leaves the date-time unset.
    CDateTimeTZI(int year, int month, int day, int hour, int minute, int second, int millisecond,
                 int16_t offsetMinutes, int mode);

    // An unset source gives the unset value; otherwise the date-time
    // (checked), the flag and the offset.
    CDateTimeTZI(const CDateTimeTZI& other);
    CDateTimeTZI& operator=(const CDateTimeTZI& other);

    bool IsValid() const { return m_DateTime.IsValid(); }

    // The current UTC date-time with the current local offset.
    static CDateTimeTZI Now();

    // Offset of the host's local time from UTC now, in minutes east of
    // Greenwich, daylight saving included. Throws CDrlSuppException code 50
    // when the host cannot tell it.
    static int16_t GetCurrentLocalOffset();

    // The wall-clock date-time at the stored offset (UTC plus offset), with
    // the milliseconds unchanged. Throws std::runtime_error "Invalid date"
    // for an unset value or one outside the supported range.
    CDateTime GetLocalDateTime() const;

    // «2008-05-06T07:08:09.123+02:00»: the wall-clock time at the offset
    // when it is known (with its offset as suffix), otherwise the fields as
    // stored; "<illegal time>" for an unset value or one outside the
    // supported range.
    std::string GetIsoString(bool withMilliseconds) const;

    // Parses ISO 8601 text: date, 'T', time with optional fraction (',' or
    // '.'), then nothing, "Z" or an offset "+hh", "+hh:mm" (or '-'). Never
    // throws for bad text: the result is then unset.
    static CDateTimeTZI FromIsoString(const std::string& text);

    const CDateTime& GetDateTime() const { return m_DateTime; }
    bool IsOffsetKnown() const { return m_OffsetKnown; }
    int16_t GetOffset() const { return m_Offset; }

    bool operator==(const CDateTimeTZI& other) const = default;

    // The fields exactly as given, without any check: for readers of stored
    // records.
    static CDateTimeTZI FromStoredFields(const CDateTime& dateTime, bool offsetKnown, int16_t offsetMinutes);

private:
    friend void Read(IBinaryBase& stream, CDateTimeTZI& value);

    struct StoredFieldsTag
    {
    };
    CDateTimeTZI(StoredFieldsTag, const CDateTime& dateTime, bool offsetKnown, int16_t offsetMinutes);

    CDateTime m_DateTime;
    bool m_OffsetKnown;
    int16_t m_Offset;
};

} // namespace KORU::DRL::GENERIC
