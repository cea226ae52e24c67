// Record forms of CDateTime and CDateTimeTZI.
#include "foundation/DateTime.h"
#include "foundation/TaggedRecord.h"

namespace KORU::DRL::GENERIC
{

namespace
{

// Built on first use, so a static initialiser elsewhere can already write or read records. Write
// and Read share the one object, which keeps both sides on the same tag.
const CMagicNumber& DateTimeMagic()
{
    static const CMagicNumber tag("CDateTime");
    return tag;
}

const CMagicNumber& DateTimeTZIMagic()
{
    static const CMagicNumber tag("CDateTimeTZI");
    return tag;
}

constexpr CVersionNumber kRecordVersion(1, 0);

// Reads the fields of a CDateTime record exactly as stored.
CDateTime ReadStoredDateTime(IBinaryBase& stream)
{
    // The tag and version are constants, so these calls compare with the stream instead of filling
    // a variable. The reads below must keep the order and widths of Write.
    Read(stream, DateTimeMagic());
    Read(stream, kRecordVersion);
    uint16_t millisecondOfMinute = 0;
    uint8_t minute = 0;
    uint8_t hour = 0;
    uint8_t day = 0;
    uint8_t month = 0;
    uint16_t year = 0;
    Read(stream, millisecondOfMinute);
    Read(stream, minute);
    Read(stream, hour);
    Read(stream, day);
    Read(stream, month);
    Read(stream, year);
    return CDateTime::FromStoredFields(millisecondOfMinute, minute, hour, day, month, year);
}

} // namespace

void Write(OBinaryBase& stream, const CDateTime& value)
{
    Write(stream, DateTimeMagic());
    Write(stream, kRecordVersion);
    // The getters return int; the casts select the stored width. Second 9 with millisecond 123
    // goes out as the 16-bit value 9123.
    Write(stream, static_cast<uint16_t>(value.GetMillisecondOfMinute()));
    Write(stream, static_cast<uint8_t>(value.GetMinute()));
    Write(stream, static_cast<uint8_t>(value.GetHour()));
    Write(stream, static_cast<uint8_t>(value.GetDay()));
    Write(stream, static_cast<uint8_t>(value.GetMonth()));
    Write(stream, static_cast<uint16_t>(value.GetYear()));
}

void Read(IBinaryBase& stream, CDateTime& value)
{
    // ReadStoredDateTime returns a prvalue: no checking copy is made.
    const CDateTime read = ReadStoredDateTime(stream);
    // Plain assignment would run AssertLegal and throw code 49 for a stored month of 13;
    // AssignFields takes it as it stands.
    value.AssignFields(read);
}

void Write(OBinaryBase& stream, const CDateTimeTZI& value)
{
    Write(stream, DateTimeTZIMagic());
    Write(stream, kRecordVersion);
    // Nests a complete CDateTime record, with its own tag and version, which ReadStoredDateTime
    // consumes.
    Write(stream, value.GetDateTime());
    Write(stream, value.IsOffsetKnown());
    Write(stream, value.GetOffset());
}

void Read(IBinaryBase& stream, CDateTimeTZI& value)
{
    Read(stream, DateTimeTZIMagic());
    Read(stream, kRecordVersion);
    const CDateTime dateTime = ReadStoredDateTime(stream);
    bool offsetKnown = false;
    int16_t offset = 0;
    Read(stream, offsetKnown);
    Read(stream, offset);
    // Assignment starts only after the last read, so a stream that fails midway leaves value
    // untouched.
    value.m_DateTime.AssignFields(dateTime);
    value.m_OffsetKnown = offsetKnown;
    value.m_Offset = offset;
}

} // namespace KORU::DRL::GENERIC
