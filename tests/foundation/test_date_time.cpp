/*
 * Pins down date and time values: which fields are legal, ISO text in both directions, shifts by a
 * UTC offset, spans, formatting and the stored byte layout. Many checks are tables of cases run
 * through parameterised tests, with Fields, Make and ExpectFields carrying the expected parts and
 * SuppCodeOf turning a thrown exception into a comparable number. A zoned value keeps UTC fields
 * beside an offset in minutes, so parsing subtracts the offset and text or local time adds it
 * back. HostZone changes the process-wide TZ variable and puts it back afterwards, to show that
 * conversions are plain arithmetic.
 */
#include "foundation/BinaryStream.h"
#include "foundation/DateTime.h"
#include "foundation/DrlException.h"
#include "foundation/TaggedRecord.h"
#include "foundation/TimeSpan.h"
#include "platform/TimeZone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace KORU::DRL::GENERIC;

namespace
{

struct Fields
{
    int year, month, day, hour, minute, second, millisecond;
};

// EXPECT rather than ASSERT, so that one wrong value reports all its differing fields. The
// reported line is in here and not in the calling test.
void ExpectFields(const CDateTime& value, const Fields& f)
{
    EXPECT_EQ(value.GetYear(), f.year);
    EXPECT_EQ(value.GetMonth(), f.month);
    EXPECT_EQ(value.GetDay(), f.day);
    EXPECT_EQ(value.GetHour(), f.hour);
    EXPECT_EQ(value.GetMinute(), f.minute);
    EXPECT_EQ(value.GetSecond(), f.second);
    EXPECT_EQ(value.GetMillisecond(), f.millisecond);
}

CDateTime Make(const Fields& f)
{
    return CDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond);
}

// Gives 0 when the action throws nothing, so a comparison with 49 also fails if the exception is
// missing. Exceptions of another type pass through and fail the test.
uint32_t SuppCodeOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const CDrlSuppException& e)
    {
        return e.GetSuppCode();
    }
    return 0;
}

} // namespace

// ------------------------------------------------------------ legality

struct LegalityCase
{
    Fields fields;
    bool legal;
};

class DateTimeLegality : public ::testing::TestWithParam<LegalityCase>
{
};

TEST_P(DateTimeLegality, ConstructorChecksEveryFieldBeforePacking)
{
    const LegalityCase& c = GetParam();
    if (c.legal)
    {
        EXPECT_NO_THROW(Make(c.fields));
    }
    else
    {
        EXPECT_EQ(SuppCodeOf([&] { Make(c.fields); }), 49u);
    }
}

// Second and millisecond share one packed count within the minute, which must stay below 60000: 0
// s and 1500 ms give 1500 and pass, 59 s and 1000 ms give 60000 and fail. A sum in range is not
// enough, since -1 s and 1500 ms would give 500 and are refused. The wrapping cases are 257 and
// 65537, which cut to 8 and 16 bits would both be 1, and 65541, which would be 5.
INSTANTIATE_TEST_SUITE_P(
    Table, DateTimeLegality,
    ::testing::Values(
        LegalityCase{{2008, 2, 31, 0, 0, 0, 0}, true}, // the day is not checked against the month
        LegalityCase{{2008, 12, 31, 23, 59, 59, 999}, true},
        LegalityCase{{2008, 1, 1, 0, 0, 0, 1500}, true}, // only the millisecond of the minute counts
        LegalityCase{{2008, 13, 1, 0, 0, 0, 0}, false}, LegalityCase{{2008, 0, 1, 0, 0, 0, 0}, false},
        LegalityCase{{0, 1, 1, 0, 0, 0, 0}, false}, LegalityCase{{2008, 1, 0, 0, 0, 0, 0}, false},
        LegalityCase{{2008, 1, 32, 0, 0, 0, 0}, false}, LegalityCase{{2008, 1, 1, 24, 0, 0, 0}, false},
        LegalityCase{{2008, 1, 1, 0, 60, 0, 0}, false}, LegalityCase{{2008, 1, 1, 0, 0, 60, 0}, false},
        LegalityCase{{2008, 1, 1, 0, 0, 59, 1000}, false}, LegalityCase{{2008, 1, 1, 0, 0, -1, 1500}, false},
        // values that would wrap into a legal packed field
        LegalityCase{{2008, 257, 1, 0, 0, 0, 0}, false}, LegalityCase{{65537, 1, 1, 0, 0, 0, 0}, false},
        LegalityCase{{2008, 1, 1, 0, 0, 0, 65536 + 5}, false}));

TEST(DateTime, IllegalValueMessageNamesTheCheck)
{
    try
    {
        CDateTime(2008, 13, 1, 0, 0, 0, 0);
        FAIL() << "no exception";
    }
    catch (const CDrlSuppException& e)
    {
        // The whole text is compared, the number 121 included, so that number is part of the
        // expected result and does not follow the library's source lines.
        EXPECT_STREQ(e.what(),
                     "CDrlSuppException::DateTime: Illegal values in line 121 of file DateTime in function "
                     "CDateTime::AssertLegal");
    }
}

TEST(DateTime, FromCTmTakesZeroBasedMonthAndYearsSince1900)
{
    std::tm t{};
    t.tm_year = 108;
    t.tm_mon = 4;
    t.tm_mday = 6;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    // 108 + 1900 gives the year 2008 and month 4 + 1 gives May. The milliseconds come separately,
    // because std::tm has none.
    ExpectFields(CDateTime(t, 123), {2008, 5, 6, 7, 8, 9, 123});
    // Month index 12 becomes 13 and meets the same check as a direct construction.
    t.tm_mon = 12;
    EXPECT_EQ(SuppCodeOf([&] { CDateTime(t, 0); }), 49u);
}

TEST(DateTime, CopyOfUnsetGivesZeroFieldsAndCopyOfIllegalStoredValueThrows)
{
    // A stored record is read without checks: an unset value with leftover
    // fields copies as all zeros; a set but illegal value is refused.
    const CDateTime unsetWithFields = CDateTime::FromStoredFields(5000, 3, 4, 5, 6, 0);
    const CDateTime copy(unsetWithFields);
    EXPECT_EQ(copy, CDateTime());

    // The month is the fifth argument and the year the last, so this is month 13 of 2008. With its
    // non-zero year it counts as set, whereas year 0 above counts as unset.
    const CDateTime illegal = CDateTime::FromStoredFields(0, 0, 0, 1, 13, 2008);
    EXPECT_EQ(SuppCodeOf([&] { CDateTime c(illegal); }), 49u);
    CDateTime target(2000, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(SuppCodeOf([&] { target = illegal; }), 49u);
    // A refused assignment must leave the old value whole; a half-copied target would show here.
    ExpectFields(target, {2000, 1, 1, 0, 0, 0, 0});
}

// ------------------------------------------------------------ ISO parsing

struct ParseCase
{
    const char* text;
    bool valid;
    // Expected fields after the offset has been taken off. Rejected cases leave it empty, because
    // the test returns before reading it.
    Fields utc;
    // Tells a text without a zone from one ending in Z, as both have offset 0.
    bool offsetKnown;
    int offset;
};

class IsoParsing : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(IsoParsing, GivesUtcFieldsAndOffset)
{
    const ParseCase& c = GetParam();
    const CDateTimeTZI value = CDateTimeTZI::FromIsoString(c.text);
    ASSERT_EQ(value.IsValid(), c.valid) << c.text;
    if (!c.valid)
    {
        // No field or offset of a partly read text may remain.
        EXPECT_EQ(value, CDateTimeTZI()) << c.text;
        return;
    }
    ExpectFields(value.GetDateTime(), c.utc);
    EXPECT_EQ(value.IsOffsetKnown(), c.offsetKnown) << c.text;
    EXPECT_EQ(value.GetOffset(), c.offset) << c.text;
}

// The offset is subtracted to reach UTC: 07:08:09-05:30 becomes 12:38:09. Month ends follow the
// leap year: an hour before 00:30 on 1 March is 29 February in 2008 and 28 February in 2007. Text
// after a complete +hh:mm offset is ignored, and a comma serves as well as a point before the
// fraction.
INSTANTIATE_TEST_SUITE_P(
    Accepted, IsoParsing,
    ::testing::Values(ParseCase{"2008-05-06T07:08:09", true, {2008, 5, 6, 7, 8, 9, 0}, false, 0},
                      ParseCase{"2008-05-06T07:08:09Z", true, {2008, 5, 6, 7, 8, 9, 0}, true, 0},
                      ParseCase{"2008-05-06T07:08:09,5+02:00", true, {2008, 5, 6, 5, 8, 9, 500}, true, 120},
                      ParseCase{"2008-05-06T07:08:09.123+02:00", true, {2008, 5, 6, 5, 8, 9, 123}, true, 120},
                      ParseCase{"2008-05-06T07:08:09+02", true, {2008, 5, 6, 5, 8, 9, 0}, true, 120},
                      ParseCase{"2008-05-06T07:08:09-05:30", true, {2008, 5, 6, 12, 38, 9, 0}, true, -330},
                      ParseCase{
                          "2008-05-06T07:08:09+02:00trailing", true, {2008, 5, 6, 5, 8, 9, 0}, true, 120},
                      // the fraction rounds to milliseconds within the second
                      ParseCase{"2008-05-06T07:08:59.9996", true, {2008, 5, 6, 7, 8, 59, 0}, false, 0},
                      // the offset moves the value across day, month and year ends
                      ParseCase{"2008-01-01T00:30:00+01:00", true, {2007, 12, 31, 23, 30, 0, 0}, true, 60},
                      ParseCase{"2008-03-01T00:30:00+01:00", true, {2008, 2, 29, 23, 30, 0, 0}, true, 60},
                      ParseCase{"2007-03-01T00:30:00+01:00", true, {2007, 2, 28, 23, 30, 0, 0}, true, 60},
                      ParseCase{"2008-12-31T23:30:00-01:00", true, {2009, 1, 1, 0, 30, 0, 0}, true, -60},
                      // local times in and around a daylight-saving change of the
                      // host's zone are plain arithmetic
                      ParseCase{"2008-03-30T02:30:00+01:00", true, {2008, 3, 30, 1, 30, 0, 0}, true, 60},
                      ParseCase{"2008-10-26T02:30:00+02:00", true, {2008, 10, 26, 0, 30, 0, 0}, true, 120},
                      ParseCase{"2008-10-26T02:30:00+01:00", true, {2008, 10, 26, 1, 30, 0, 0}, true, 60},
                      ParseCase{"3000-12-31T23:59:59Z", true, {3000, 12, 31, 23, 59, 59, 0}, true, 0}));

// Fields need their full width and the offset is either +hh or +hh:mm, so 2008-5-06 and +0230
// fail, as does a lower-case z. The range applies to the UTC instant: 1970-01-01T00:30 at +01:00
// is 23:30 on the last day of 1969 and is refused.
INSTANTIATE_TEST_SUITE_P(Rejected, IsoParsing,
                         ::testing::Values(ParseCase{"", false, {}, false, 0},
                                           ParseCase{"2008-5-06T07:08:09", false, {}, false, 0},
                                           ParseCase{"2008/05/06T07:08:09", false, {}, false, 0},
                                           ParseCase{"2008-05-06 07:08:09", false, {}, false, 0},
                                           ParseCase{"2008-05-06T07:08:09X", false, {}, false, 0},
                                           ParseCase{"2008-05-06T07:08:09z", false, {}, false, 0},
                                           ParseCase{"2008-05-06T07:08:09+0230", false, {}, false, 0},
                                           ParseCase{"2008-05-06T07:08:09*02:00", false, {}, false, 0},
                                           ParseCase{"2008-05-06T07:08", false, {}, false, 0},
                                           ParseCase{"2008-05-06T07:08:", false, {}, false, 0},
                                           ParseCase{"20080-05-06T07:08:09", false, {}, false, 0},
                                           ParseCase{"2008-13-06T07:08:09", false, {}, false, 0},
                                           ParseCase{"2008-05-06T07:08:60", false, {}, false, 0},
                                           ParseCase{"2008-05-06T07:08:1e300", false, {}, false, 0},
                                           ParseCase{"2008-05-06T07:08:-1", false, {}, false, 0},
                                           // illegal local fields are refused, not normalised into a
                                           // neighbouring month
                                           ParseCase{"2008-13-06T07:08:09+02:00", false, {}, false, 0},
                                           ParseCase{"2008-05-06T24:08:09+02:00", false, {}, false, 0},
                                           // outside the supported instants
                                           ParseCase{"1970-01-01T00:30:00+01:00", false, {}, false, 0},
                                           ParseCase{"3001-01-01T00:30:00+00:00", false, {}, false, 0},
                                           ParseCase{"not a date at all", false, {}, false, 0}));

// ------------------------------------------------------------ ISO text

struct IsoTextCase
{
    const char* parsed;
    const char* withMilliseconds;
    const char* withoutMilliseconds;
};

class IsoText : public ::testing::TestWithParam<IsoTextCase>
{
};

TEST_P(IsoText, ShowsWallClockAtTheOffset)
{
    const IsoTextCase& c = GetParam();
    const CDateTimeTZI value = CDateTimeTZI::FromIsoString(c.parsed);
    // The value holds UTC, so for the text to come back unchanged the offset subtracted by parsing
    // has to be added again here.
    EXPECT_EQ(value.GetIsoString(true), c.withMilliseconds);
    // Without milliseconds the fraction is cut, not rounded: 09.500 shows as 09.
    EXPECT_EQ(value.GetIsoString(false), c.withoutMilliseconds);
}

// Z comes back as +00:00 while a text without an offset gets no suffix, which is how the known
// flag shows in the output. Instants outside 1970 to 3000 and unparsable text share one fixed
// placeholder.
INSTANTIATE_TEST_SUITE_P(
    Table, IsoText,
    ::testing::Values(
        IsoTextCase{"2008-05-06T07:08:09.123+02:00", "2008-05-06T07:08:09.123+02:00",
                    "2008-05-06T07:08:09+02:00"},
        IsoTextCase{"2008-05-06T07:08:09Z", "2008-05-06T07:08:09.000+00:00", "2008-05-06T07:08:09+00:00"},
        IsoTextCase{"2008-05-06T07:08:09.5", "2008-05-06T07:08:09.500", "2008-05-06T07:08:09"},
        IsoTextCase{"2008-05-06T07:08:09-05:30", "2008-05-06T07:08:09.000-05:30",
                    "2008-05-06T07:08:09-05:30"},
        IsoTextCase{"2008-01-01T00:30:00+01:00", "2008-01-01T00:30:00.000+01:00",
                    "2008-01-01T00:30:00+01:00"},
        // a local time inside the spring-forward gap of a daylight-saving
        // zone, and one inside the repeated hour, come back unchanged
        IsoTextCase{"2008-03-30T02:30:00+01:00", "2008-03-30T02:30:00.000+01:00",
                    "2008-03-30T02:30:00+01:00"},
        IsoTextCase{"2008-10-26T02:30:00+02:00", "2008-10-26T02:30:00.000+02:00",
                    "2008-10-26T02:30:00+02:00"},
        IsoTextCase{"2008-10-26T02:30:00+01:00", "2008-10-26T02:30:00.000+01:00",
                    "2008-10-26T02:30:00+01:00"},
        IsoTextCase{"2008-07-01T12:00:00", "2008-07-01T12:00:00.000", "2008-07-01T12:00:00"},
        IsoTextCase{"1970-01-01T00:00:00Z", "1970-01-01T00:00:00.000+00:00", "1970-01-01T00:00:00+00:00"},
        IsoTextCase{"3000-12-31T23:59:59", "3000-12-31T23:59:59.000", "3000-12-31T23:59:59"},
        IsoTextCase{"1969-12-31T00:00:00", "<illegal time>", "<illegal time>"},
        IsoTextCase{"3001-01-01T00:00:00", "<illegal time>", "<illegal time>"},
        IsoTextCase{"garbage", "<illegal time>", "<illegal time>"}));

TEST(IsoText, OffsetPushingTheWallClockOutOfRangeIsIllegal)
{
    // The stored UTC time is in range in both cases and the shifted one is not: 00:30 less 60
    // minutes falls in 1969, 23:30 plus 60 minutes in 3001.
    const CDateTimeTZI early(CDateTime(1970, 1, 1, 0, 30, 0, 0), -60);
    EXPECT_EQ(early.GetIsoString(false), "<illegal time>");
    const CDateTimeTZI late(CDateTime(3000, 12, 31, 23, 30, 0, 0), 60);
    EXPECT_EQ(late.GetIsoString(false), "<illegal time>");
}

TEST(IsoText, LegalDayBeyondTheMonthIsNormalisedIntoTheNextMonth)
{
    // February 2008 has 29 days, so day 31 runs two days over to 2 March; in 2007 it runs three
    // days over to 3 March. Spans treat such a day differently and clamp it.
    EXPECT_EQ(CDateTimeTZI(CDateTime(2008, 2, 31, 0, 0, 0, 0)).GetIsoString(false), "2008-03-02T00:00:00");
    EXPECT_EQ(CDateTimeTZI(CDateTime(2007, 2, 31, 0, 0, 0, 0)).GetIsoString(false), "2007-03-03T00:00:00");
}

TEST(IsoText, HostileStoredFieldsAreNormalisedWithoutFailing)
{
    // Stored records are not checked on reading; their text is still built
    // from plain arithmetic, and the span arithmetic refuses them.
    const CDateTime hostile = CDateTime::FromStoredFields(65535, 255, 255, 255, 255, 2000);
    const CDateTimeTZI zoned = CDateTimeTZI::FromStoredFields(hostile, true, 32767);
    // Month 255 counted from January 2000 is March 2021, and day 255 counted from there is 10
    // November. 255 hours, 255 minutes and 65.535 seconds lead on to 20 November 19:16:05.535. The
    // offset of 32767 minutes is 546 hours and 7 minutes, which ends at 13 December 13:23:05.535.
    EXPECT_EQ(zoned.GetIsoString(true), "2021-12-13T13:23:05.535+546:07");
    EXPECT_EQ(SuppCodeOf([&] { (void)hostile.GetSecondsSince1970(); }), 49u);
    EXPECT_EQ(CDateTimeTZI::FromStoredFields(hostile, true, -32768).GetIsoString(false),
              "2021-10-29T01:08:05-546:08");
}

// ------------------------------------------------------------ zoned values

TEST(DateTimeTZI, LocalModeChecksRangeAndOtherModesLeaveTheValueUnset)
{
    const CDateTimeTZI utc(2008, 5, 6, 7, 8, 9, 10, 120, CDateTimeTZI::kFieldsAreUtc);
    ExpectFields(utc.GetDateTime(), {2008, 5, 6, 7, 8, 9, 10});
    EXPECT_TRUE(utc.IsOffsetKnown());
    EXPECT_EQ(utc.GetOffset(), 120);

    // 07:08 at +120 minutes is 05:08 in UTC, which is what gets stored.
    const CDateTimeTZI local(2008, 5, 6, 7, 8, 9, 10, 120, CDateTimeTZI::kFieldsAreLocal);
    ExpectFields(local.GetDateTime(), {2008, 5, 6, 5, 8, 9, 10});

    // A mode that is neither constant gives an unset value that still reports its offset as known,
    // so it differs from a default one until it is copied.
    const CDateTimeTZI other(2008, 5, 6, 7, 8, 9, 10, 120, 3);
    EXPECT_FALSE(other.IsValid());
    EXPECT_TRUE(other.IsOffsetKnown());
    EXPECT_EQ(CDateTimeTZI(other), CDateTimeTZI()); // a copy of an unset value drops the offset

    // There are two kinds of failure: legal fields whose UTC instant falls before 1970 give a
    // runtime_error, while an illegal field gives support code 49 in both modes.
    EXPECT_THROW(CDateTimeTZI(1970, 1, 1, 0, 30, 0, 0, 60, CDateTimeTZI::kFieldsAreLocal),
                 std::runtime_error);
    EXPECT_EQ(SuppCodeOf([] { CDateTimeTZI(2008, 13, 1, 0, 0, 0, 0, 60, CDateTimeTZI::kFieldsAreLocal); }),
              49u);
    EXPECT_EQ(SuppCodeOf([] { CDateTimeTZI(2008, 13, 1, 0, 0, 0, 0, 60, CDateTimeTZI::kFieldsAreUtc); }),
              49u);
}

TEST(DateTimeTZI, LocalDateTimeAddsTheOffsetAndKeepsMilliseconds)
{
    // 00:30 at +02:00 is 22:30 on the day before, so adding the offset back has to cross midnight
    // and carry the 123 ms along.
    const CDateTimeTZI value = CDateTimeTZI::FromIsoString("2008-05-06T00:30:09.123+02:00");
    ExpectFields(value.GetDateTime(), {2008, 5, 5, 22, 30, 9, 123});
    ExpectFields(value.GetLocalDateTime(), {2008, 5, 6, 0, 30, 9, 123});

    ExpectFields(CDateTimeTZI::FromIsoString("2008-03-30T02:30:00+01:00").GetLocalDateTime(),
                 {2008, 3, 30, 2, 30, 0, 0});
    ExpectFields(CDateTimeTZI(CDateTime(2008, 5, 6, 7, 8, 9, 0)).GetLocalDateTime(),
                 {2008, 5, 6, 7, 8, 9, 0});

    try
    {
        (void)CDateTimeTZI().GetLocalDateTime();
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Invalid date");
    }
    // The value itself is the first supported instant, but its local form lies one minute before
    // it.
    EXPECT_THROW((void)CDateTimeTZI(CDateTime(1970, 1, 1, 0, 0, 0, 0), -1).GetLocalDateTime(),
                 std::runtime_error);
}

TEST(DateTimeTZI, CurrentOffsetIsTheHostZoneAndNowCarriesIt)
{
    // The offset is read several times in this test, which therefore relies on the host's zone not
    // changing its offset between the reads.
    const std::optional<int32_t> host = KORU::PLATFORM::GetCurrentLocalUtcOffsetMinutes();
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(CDateTimeTZI::GetCurrentLocalOffset(), *host);

    const CDateTimeTZI now = CDateTimeTZI::Now();
    EXPECT_TRUE(now.IsValid());
    EXPECT_TRUE(now.IsOffsetKnown());
    EXPECT_EQ(now.GetOffset(), *host);
}

// ------------------------------------------------------------ spans

struct SpanCase
{
    Fields from;
    Fields to;
    // Direction is kept apart from the size, since the parts are unsigned. Equal values count as
    // +1.
    int sign;
    uint32_t days, hours, minutes, seconds, milliseconds;
};

class TimeSpans : public ::testing::TestWithParam<SpanCase>
{
};

TEST_P(TimeSpans, SpanFromOneValueToAnother)
{
    const SpanCase& c = GetParam();
    const TimeSpan span = Make(c.from).GetTimeSpanTo(Make(c.to));
    EXPECT_EQ(span.GetSignature(), c.sign);
    EXPECT_EQ(span.GetDays(), c.days);
    EXPECT_EQ(span.GetHours(), c.hours);
    EXPECT_EQ(span.GetMinutes(), c.minutes);
    EXPECT_EQ(span.GetSeconds(), c.seconds);
    EXPECT_EQ(span.GetMilliseconds(), c.milliseconds);
}

// Going from 10:00:00.000 to 09:59:59.750 gives -1 and 250 ms, not a negative second with a
// positive rest. 28 February to 1 March is two days in 2008 and 2000 but one in 2007 and 1900, as
// a century year is a leap year just when 400 divides it. In the last case day 31 becomes 29, so
// nothing is left between the two.
INSTANTIATE_TEST_SUITE_P(
    Table, TimeSpans,
    ::testing::Values(SpanCase{{2008, 1, 1, 10, 0, 0, 0}, {2008, 1, 2, 9, 0, 0, 0}, 1, 0, 23, 0, 0, 0},
                      SpanCase{{2008, 1, 2, 9, 0, 0, 0}, {2008, 1, 1, 10, 0, 0, 0}, -1, 0, 23, 0, 0, 0},
                      SpanCase{{2008, 1, 1, 10, 0, 0, 0}, {2008, 1, 1, 10, 0, 0, 0}, 1, 0, 0, 0, 0, 0},
                      SpanCase{{2008, 1, 1, 10, 0, 0, 0}, {2008, 1, 1, 9, 59, 59, 750}, -1, 0, 0, 0, 0, 250},
                      SpanCase{{2008, 1, 1, 10, 0, 0, 0}, {2008, 1, 3, 11, 2, 3, 4}, 1, 2, 1, 2, 3, 4},
                      SpanCase{{2007, 12, 31, 23, 59, 59, 999}, {2008, 1, 1, 0, 0, 0, 0}, 1, 0, 0, 0, 0, 1},
                      SpanCase{{2008, 2, 28, 0, 0, 0, 0}, {2008, 3, 1, 0, 0, 0, 0}, 1, 2, 0, 0, 0, 0},
                      SpanCase{{2007, 2, 28, 0, 0, 0, 0}, {2007, 3, 1, 0, 0, 0, 0}, 1, 1, 0, 0, 0, 0},
                      SpanCase{{1900, 2, 28, 0, 0, 0, 0}, {1900, 3, 1, 0, 0, 0, 0}, 1, 1, 0, 0, 0, 0},
                      SpanCase{{2000, 2, 28, 0, 0, 0, 0}, {2000, 3, 1, 0, 0, 0, 0}, 1, 2, 0, 0, 0, 0},
                      SpanCase{{2007, 1, 1, 0, 0, 0, 0}, {2008, 1, 1, 0, 0, 0, 0}, 1, 365, 0, 0, 0, 0},
                      SpanCase{{2008, 1, 1, 0, 0, 0, 0}, {2009, 1, 1, 0, 0, 0, 0}, 1, 366, 0, 0, 0, 0},
                      // the day is clamped to the length of its month
                      SpanCase{{2008, 2, 29, 12, 0, 0, 0}, {2008, 2, 31, 12, 0, 0, 0}, 1, 0, 0, 0, 0, 0}));

TEST(TimeSpans, SpanOfAnUnsetValueIsRefused)
{
    EXPECT_EQ(SuppCodeOf([] { (void)CDateTime().GetTimeSpanTo(CDateTime(2008, 1, 1, 0, 0, 0, 0)); }), 49u);
    EXPECT_EQ(SuppCodeOf([] { (void)CDateTime(2008, 1, 1, 0, 0, 0, 0).GetTimeSpanTo(CDateTime()); }), 49u);
    EXPECT_EQ(SuppCodeOf([] { (void)CDateTime().GetSecondsSince1970(); }), 49u);
}

TEST(TimeSpan, ChecksItsPartsAndSign)
{
    // A large day count is accepted; the smaller parts must stay below 24, 60, 60 and 1000.
    EXPECT_NO_THROW(TimeSpan(100000, 23, 59, 59, 999));
    EXPECT_EQ(SuppCodeOf([] { TimeSpan(0, 24, 0, 0, 0); }), 49u);
    EXPECT_EQ(SuppCodeOf([] { TimeSpan(0, 0, 60, 0, 0); }), 49u);
    EXPECT_EQ(SuppCodeOf([] { TimeSpan(0, 0, 0, 60, 0); }), 49u);
    EXPECT_EQ(SuppCodeOf([] { TimeSpan(0, 0, 0, 0, 1000); }), 49u);

    TimeSpan span(1, 2, 3, 4, 999);
    // 86400 + 7200 + 180 + 4 = 93784; the 999 ms are dropped and the sign applies to the whole.
    EXPECT_EQ(span.GetTotalSeconds(), 93784);
    span.setSignature(-1);
    EXPECT_EQ(span.GetTotalSeconds(), -93784);
    try
    {
        span.setSignature(0);
        FAIL() << "no exception";
    }
    catch (const CDrlSuppException& e)
    {
        EXPECT_EQ(e.GetSuppCode(), 49u);
        EXPECT_EQ(std::string(e.GetFunction()), "TimeSpan::setSignature");
        EXPECT_EQ(e.GetLine(), 116);
    }
    // The refused sign 0 must not replace the earlier one.
    EXPECT_EQ(span.GetSignature(), -1);
}

struct SecondsCase
{
    Fields value;
    int64_t seconds;
};

class SecondsSince1970 : public ::testing::TestWithParam<SecondsCase>
{
};

TEST_P(SecondsSince1970, CountsWholeSeconds)
{
    EXPECT_EQ(Make(GetParam().value).GetSecondsSince1970(), GetParam().seconds);
}

// Part seconds are cut towards zero, so half a second before 1970 gives 0 and not -1, while a full
// second before gives -1. The value for 2008-05-06 is 14005 days * 86400 + 25689 seconds for
// 07:08:09.
INSTANTIATE_TEST_SUITE_P(Table, SecondsSince1970,
                         ::testing::Values(SecondsCase{{1970, 1, 1, 0, 0, 0, 0}, 0},
                                           SecondsCase{{1970, 1, 2, 0, 0, 0, 999}, 86400},
                                           SecondsCase{{1970, 1, 1, 0, 0, 0, 999}, 0},
                                           SecondsCase{{1969, 12, 31, 23, 59, 59, 0}, -1},
                                           SecondsCase{{1969, 12, 31, 23, 59, 59, 500}, 0},
                                           SecondsCase{{2008, 5, 6, 7, 8, 9, 0}, 1210057689},
                                           SecondsCase{{2010, 5, 3, 10, 0, 0, 0}, 1272880800},
                                           SecondsCase{{3000, 12, 31, 23, 59, 59, 0}, 32535215999}));

TEST(SecondsSince1970, WallClockSecondsOfTextsWithAndWithoutOffsetAgree)
{
    // Seconds of the UTC value plus the offset: the time as written.
    const auto wallSeconds = [](const char* text)
    {
        const CDateTimeTZI value = CDateTimeTZI::FromIsoString(text);
        // Offsets are in minutes, hence the 60. 10:00 at +02:00 is stored as 08:00, 1272873600,
        // and 7200 more gives the same number as 10:00Z.
        return value.GetDateTime().GetSecondsSince1970() + 60 * value.GetOffset();
    };
    EXPECT_EQ(wallSeconds("2010-05-03T10:00:00+02:00"), 1272880800);
    EXPECT_EQ(wallSeconds("2010-05-03T10:00:00Z"), 1272880800);
}

// ------------------------------------------------------------ formatting

TEST(DateTimeFormat, FormatsFieldsAsTheyAre)
{
    const CDateTime value(2008, 5, 6, 7, 8, 9, 123);
    EXPECT_EQ(value.Format("%A %Y-%m-%d %H:%M:%S"), "Tuesday 2008-05-06 07:08:09");
    EXPECT_EQ(value.FormatUTC("%Y-%m-%d %H:%M:%S"), "2008-05-06 07:08:09 UTC");
    // 31 + 29 + 31 + 30 + 6 = 127, the day of the year in a leap year.
    EXPECT_EQ(value.Format("%j %a %b"), "127 Tue May");
    // Zone conversions give nothing, so the host's zone cannot slip into the text.
    EXPECT_EQ(value.Format("%z%Z"), "");
    // a time that does not exist on the wall clock of a daylight-saving zone
    EXPECT_EQ(CDateTime(2008, 3, 30, 2, 30, 0, 0).Format("%Y-%m-%d %H:%M"), "2008-03-30 02:30");
    EXPECT_EQ(CDateTime(2008, 2, 31, 0, 0, 0, 0).Format("%Y-%m-%d %A"), "2008-03-02 Sunday");
}

TEST(DateTimeFormat, LongResultGivesEmptyTextAndOutOfRangeThrows)
{
    const CDateTime value(2008, 5, 6, 7, 8, 9, 0);
    // 127 characters still fit; one more gives empty text rather than a cut one, and no exception.
    EXPECT_EQ(value.Format(std::string(127, 'x')), std::string(127, 'x'));
    EXPECT_EQ(value.Format(std::string(128, 'x')), "");
    EXPECT_THROW((void)CDateTime(1969, 12, 31, 23, 59, 59, 0).Format("%Y"), std::runtime_error);
    EXPECT_THROW((void)CDateTime(3001, 1, 1, 0, 0, 0, 0).Format("%Y"), std::runtime_error);
    EXPECT_THROW((void)CDateTime().FormatUTC("%Y"), std::runtime_error);
}

TEST(DateTime, NowUtcFollowsTheSystemClock)
{
    // Bracketed by the same clock the library reads: std::time may come from a
    // coarser clock that lags it by a few milliseconds across a second's edge.
    const auto secondsNow = [] {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    };
    const auto before = secondsNow();
    const CDateTime now = CDateTime::NowUTC();
    const auto after = secondsNow();
    // Both bounds are inclusive, because all three readings may fall within the same second.
    EXPECT_GE(now.GetSecondsSince1970(), static_cast<int64_t>(before));
    EXPECT_LE(now.GetSecondsSince1970(), static_cast<int64_t>(after));
}

// ------------------------------------------------------------ host zones

// The host's zone must not change any result but the current offset. The
// program also runs as a whole under TZ=UTC and TZ=Europe/Berlin; this
// fixture switches zones inside one run as well.
class HostZone : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        if (old)
        {
            // Copied into a string before setenv runs, because the pointer from getenv may not
            // survive a change to the environment.
            m_Saved = old;
        }
        setenv("TZ", GetParam(), 1);
    }
    // Runs after a failed test body too, so later tests get the zone they started with. Set and
    // unset are restored separately, since an empty TZ is not the same as none.
    void TearDown() override
    {
        if (m_Saved)
        {
            setenv("TZ", m_Saved->c_str(), 1);
        }
        else
        {
            unsetenv("TZ");
        }
        (void)KORU::PLATFORM::GetCurrentLocalUtcOffsetMinutes(); // let the C library see the restored zone
    }

private:
    std::optional<std::string> m_Saved;
};

TEST_P(HostZone, ConversionsDoNotDependOnTheHostZone)
{
    // Texts and expected results are paired by index, so both arrays must grow together. Berlin
    // has no 02:30 on 30 March 2008 and has it twice on 26 October; a conversion through the
    // host's local time could change those cases there.
    const char* texts[] = {"2008-03-30T02:30:00+01:00",     "2008-03-30T01:59:59Z",
                           "2008-10-26T02:30:00+02:00",     "2008-10-26T02:30:00+01:00",
                           "2008-07-01T12:00:00.250-04:00", "2008-03-30T02:30:00"};
    const char* expected[] = {"2008-03-30T02:30:00.000+01:00", "2008-03-30T01:59:59.000+00:00",
                              "2008-10-26T02:30:00.000+02:00", "2008-10-26T02:30:00.000+01:00",
                              "2008-07-01T12:00:00.250-04:00", "2008-03-30T02:30:00.000"};
    for (size_t i = 0; i < std::size(texts); ++i)
    {
        EXPECT_EQ(CDateTimeTZI::FromIsoString(texts[i]).GetIsoString(true), expected[i]) << GetParam();
    }
    ExpectFields(CDateTimeTZI::FromIsoString("2008-03-30T02:30:00+01:00").GetDateTime(),
                 {2008, 3, 30, 1, 30, 0, 0});
    EXPECT_EQ(CDateTime(2008, 3, 30, 2, 30, 0, 0).FormatUTC("%H:%M"), "02:30 UTC");
    // 13968 days * 86400 + 9000 seconds for 02:30, with no hour taken off for any zone.
    EXPECT_EQ(CDateTime(2008, 3, 30, 2, 30, 0, 0).GetSecondsSince1970(), 1206844200);
    // Compared with the platform's reading instead of a fixed number, because Berlin and New York
    // change theirs with the season.
    EXPECT_EQ(CDateTimeTZI::GetCurrentLocalOffset(), *KORU::PLATFORM::GetCurrentLocalUtcOffsetMinutes());
}

// One zone is at UTC, one ahead of it and one behind, so an error of either sign shows.
INSTANTIATE_TEST_SUITE_P(Zones, HostZone, ::testing::Values("UTC", "Europe/Berlin", "America/New_York"));

// ------------------------------------------------------------ records

namespace
{

std::vector<uint8_t> Bytes(const CBinary& buffer)
{
    return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.GetCount());
}

// Shifts fix the order as lowest byte first whatever the host's own byte order; each cast drops
// the higher bits.
std::vector<uint8_t> Le32(uint32_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
    {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Version 1.0 as two 16-bit numbers, major first and lowest byte leading.
const std::vector<uint8_t> kVersion10{1, 0, 0, 0};

} // namespace

TEST(DateTimeRecord, LayoutOfBothRecords)
{
    const CDateTime value(2008, 5, 6, 7, 8, 9, 123); // millisecond of the minute 9123 = 0x23A3
    // Eight bytes of tag and version, then eight of fields: millisecond of the minute, minute,
    // hour, day, month and the year 2008 as 0x07D8. Spelling out the bytes catches a write order
    // changed together with the read order, which a round trip would not show.
    const std::vector<uint8_t> dateTimeRecord =
        Concat({Le32(CMagicNumber::Hash("CDateTime")), kVersion10, {0xA3, 0x23, 8, 7, 6, 5, 0xD8, 0x07}});
    CBinary plain;
    plain << value;
    EXPECT_EQ(Bytes(plain), dateTimeRecord);

    CBinary zoned;
    zoned << CDateTimeTZI(value, -330); // 0xFEB6
    // The complete plain record, with its own tag and version, sits inside the zoned one: 8 + 16 +
    // 1 flag byte + 2 offset bytes = 27.
    EXPECT_EQ(
        Bytes(zoned),
        Concat({Le32(CMagicNumber::Hash("CDateTimeTZI")), kVersion10, dateTimeRecord, {1, 0xB6, 0xFE}}));
    EXPECT_EQ(zoned.GetCount(), 27u);
}

TEST(DateTimeRecord, RoundTripKeepsStoredFieldsUnchecked)
{
    const CDateTimeTZI values[] = {
        CDateTimeTZI(CDateTime(2008, 5, 6, 7, 8, 9, 123), 120),
        CDateTimeTZI(CDateTime(3000, 12, 31, 23, 59, 59, 999)), CDateTimeTZI(),
        // fields that are not legal are stored and read back as they are
        CDateTimeTZI::FromStoredFields(CDateTime::FromStoredFields(65535, 255, 255, 0, 13, 2008), false, 7)};
    for (const CDateTimeTZI& value : values)
    {
        CBinary buffer;
        buffer << value;
        CBinaryReader reader(buffer);
        // The target starts with a date and offset of its own, so a field that the read leaves out
        // shows as a difference.
        CDateTimeTZI read(CDateTime(1999, 1, 1, 0, 0, 0, 0), 60);
        reader >> read;
        EXPECT_EQ(read, value);
        // Reading has to use up exactly the bytes written, or a following record would start at
        // the wrong place.
        EXPECT_TRUE(reader.AtEnd());
    }
}

struct DamagedRecordCase
{
    const char* what;
    size_t byteIndex; // byte to change, or the length to cut to
    bool cut;
    // Tells the kinds of failure apart: 25 for a tag, 32 for a version, 21 for bytes that run out.
    uint32_t suppCode;
};

class DamagedDateTimeRecord : public ::testing::TestWithParam<DamagedRecordCase>
{
};

TEST_P(DamagedDateTimeRecord, FailsAndLeavesTheTargetUnchanged)
{
    const DamagedRecordCase& c = GetParam();
    CBinary buffer;
    buffer << CDateTimeTZI(CDateTime(2008, 5, 6, 7, 8, 9, 123), 120);
    std::vector<uint8_t> bytes = Bytes(buffer);
    if (c.cut)
    {
        bytes.resize(c.byteIndex);
    }
    else
    {
        // One flipped bit is enough: major version 1 turns into 0 and minor version 0 into 1.
        bytes[c.byteIndex] ^= 0x01;
    }
    IHeapBinary reader(bytes.data(), bytes.size());
    const CDateTimeTZI before(CDateTime(1999, 1, 1, 0, 0, 0, 0), 60);
    CDateTimeTZI target = before;
    EXPECT_EQ(SuppCodeOf([&] { reader >> target; }), c.suppCode) << c.what;
    // With the cut at 25 the inner record is still complete, so its fields must not reach the
    // target before the offset has been read too.
    EXPECT_EQ(target, before) << c.what;
}

// The outer tag is at byte 0, its version at 4, the inner tag at 8, its version at 12, the inner
// fields at 16, the flag at 24 and the offset at 25. Cutting at 20 leaves half of the inner
// fields; cutting at 25 keeps the flag and loses the offset.
INSTANTIATE_TEST_SUITE_P(Table, DamagedDateTimeRecord,
                         ::testing::Values(DamagedRecordCase{"outer tag", 0, false, 25},
                                           DamagedRecordCase{"outer minor version", 6, false, 32},
                                           DamagedRecordCase{"inner tag", 8, false, 25},
                                           DamagedRecordCase{"inner major version", 12, false, 32},
                                           DamagedRecordCase{"cut in the inner record", 20, true, 21},
                                           DamagedRecordCase{"cut before the offset", 25, true, 21},
                                           DamagedRecordCase{"empty", 0, true, 21}));
