/*
 * Reads and writes the nested calibration-status records as a typed binary stream. A list record
 * holds status records, and each status holds data records and one quality check, every one with
 * its own head of type tag and version. A reader first takes the head, rejects versions it does
 * not list, then branches on the version to follow the older layouts. Each writer emits one
 * version only, the newest its reader accepts, so reading an old file and writing it again
 * upgrades it. The field sequence in a writer must match the newest path of its reader, because
 * nothing between the fields marks which one follows.
 */
#include "calibrationfiles/CalibrationStatus.h"

#include "calibrationfiles/CalibratorRecords.h"
#include "calibrationfiles/RecordHead.h"

namespace GENERIC = KORU::DRL::GENERIC;
using CALIBRATIONFILES::RecordHeadBytes;
using GENERIC::CMagicNumber;
using GENERIC::CVersionNumber;
using GENERIC::IBinaryBase;
using GENERIC::OBinaryBase;

namespace
{

// The tag is a function-local static, built on first call, so a read or write started during
// another file's static initialization still finds it constructed. Reader and writer share the one
// object, which keeps the name they expect and emit identical.
const CMagicNumber& StatusTag()
{
    static const CMagicNumber tag("CCalibrationStatus");
    return tag;
}

const CMagicNumber& StatiTag()
{
    static const CMagicNumber tag("CCalibrationStati");
    return tag;
}

const CMagicNumber& DataTag()
{
    static const CMagicNumber tag("CalibrationData");
    return tag;
}

const CMagicNumber& QualityCheckTag()
{
    static const CMagicNumber tag("CalibrationQualityCheck");
    return tag;
}

// The element type follows from the target vector, so changing a member from double to float also
// changes how many bytes are taken per element from the stream.
template <class T> void ReadValues(IBinaryBase& stream, std::vector<T>& values)
{
    GENERIC::ReadArray(stream, values);
}

std::string ReadText(IBinaryBase& stream)
{
    std::string text;
    GENERIC::ReadCString(stream, text);
    return text;
}

} // namespace

// Fills data in place. An exception partway leaves the fields read before it already replaced.
void ReadCalibrationData(IBinaryBase& stream, CalibrationData& data)
{
    const CVersionNumber version = CALIBRATIONFILES::ReadRecordHead(stream, DataTag());
    // The check comes before the first field because the layout depends on the version. Versions
    // are matched as a list, not a range: a new one needs an entry here as well as its own branch
    // below.
    KORU_CAC_REQUIRE_VERSION(version, {0, 1}, {0, 2}, {0, 3}, {1, 0});
    ReadValues(stream, data.m_Values1);
    ReadValues(stream, data.m_Values2);
    ReadValues(stream, data.m_Values3);
    // The stream holds m_Values4 ahead of the float values, although the struct declares them the
    // other way round. The calls follow the stream.
    ReadValues(stream, data.m_Values4);
    // True for 0.1 and 0.2, false for 0.3 and 1.0. Reading the wrong width would misplace every
    // later field: three values take 24 bytes as doubles and 12 as floats.
    if (version < CVersionNumber(0, 3))
    {
        // Older files keep these values as doubles.
        std::vector<double> wide;
        ReadValues(stream, wide);
        // Each double is narrowed to float, so digits beyond float precision are lost. Assign also
        // drops whatever the vector held before.
        data.m_FloatValues.assign(wide.begin(), wide.end());
    }
    else
    {
        ReadValues(stream, data.m_FloatValues);
    }
    ReadValues(stream, data.m_Values5);
    GENERIC::Read(stream, data.m_Value1);
    if (version == CVersionNumber(1, 0))
    {
        GENERIC::Read(stream, data.m_Value2);
        GENERIC::Read(stream, data.m_Value3);
    }
    else
    {
        // Versions before 1.0 do not store these two. They are set to zero explicitly so that a
        // reused object does not keep the values of an earlier read.
        data.m_Value2 = 0.0;
        data.m_Value3 = 0.0;
    }
}

void WriteCalibrationData(OBinaryBase& stream, const CalibrationData& data)
{
    CALIBRATIONFILES::WriteRecordHead(stream, DataTag(), {1, 0});
    GENERIC::WriteArray(stream, data.m_Values1);
    GENERIC::WriteArray(stream, data.m_Values2);
    GENERIC::WriteArray(stream, data.m_Values3);
    GENERIC::WriteArray(stream, data.m_Values4);
    // Written as floats, which is the form the reader expects from version 0.3 on.
    GENERIC::WriteArray(stream, data.m_FloatValues);
    GENERIC::WriteArray(stream, data.m_Values5);
    GENERIC::Write(stream, data.m_Value1);
    GENERIC::Write(stream, data.m_Value2);
    GENERIC::Write(stream, data.m_Value3);
}

void ReadCalibrationQualityCheck(IBinaryBase& stream, CalibrationQualityCheck& check)
{
    const CVersionNumber version = CALIBRATIONFILES::ReadRecordHead(stream, QualityCheckTag());
    KORU_CAC_REQUIRE_VERSION(version, {0, 1}, {0, 2});
    // Only the form of the calibrator differs between the two versions; the arrays and the value
    // after it are laid out alike.
    if (version == CVersionNumber(0, 1))
    {
        ReadTransformatorFromTaggedText(stream, check.m_Calibrator);
    }
    else
    {
        ReadTransformatorBytes(stream, check.m_Calibrator);
    }
    ReadValues(stream, check.m_Values1);
    ReadValues(stream, check.m_Values2);
    GENERIC::Read(stream, check.m_Value);
    // Arrays 5 and 6 precede 3 and 4 in the stream. All four have the same type, so swapping the
    // calls would raise no error but would exchange their contents; the writer keeps the same
    // sequence.
    ReadValues(stream, check.m_Values5);
    ReadValues(stream, check.m_Values6);
    ReadValues(stream, check.m_Values3);
    ReadValues(stream, check.m_Values4);
}

void WriteCalibrationQualityCheck(OBinaryBase& stream, const CalibrationQualityCheck& check)
{
    CALIBRATIONFILES::WriteRecordHead(stream, QualityCheckTag(), {0, 2});
    WriteTransformatorBytes(stream, check.m_Calibrator);
    GENERIC::WriteArray(stream, check.m_Values1);
    GENERIC::WriteArray(stream, check.m_Values2);
    GENERIC::Write(stream, check.m_Value);
    GENERIC::WriteArray(stream, check.m_Values5);
    GENERIC::WriteArray(stream, check.m_Values6);
    GENERIC::WriteArray(stream, check.m_Values3);
    GENERIC::WriteArray(stream, check.m_Values4);
}

// Fields in stream order, with the versions that hold them:
//   status code (uint32), status text             0.3 and later
//   m_Text1, m_Values (array of 4-byte values)    all
//   m_Transformator1 .. 4, text form              up to 1.0
//   m_Transformator1, 2, binary form              1.1 and later
//   m_CalibrationType (uint32), m_Text4           all
//   m_CalibrationDataList, m_Time                 all
//   m_PreviousTime                                1.2 and later
//   a text, read and dropped                      0.1, 0.2
//   m_PolarityKey, m_SecondKey (uint32 each)      0.2 and later
//   m_QualityCheck                                1.0 and later
//   m_Transformator3, 4 as calibrator records     1.1 and later
//   m_Text2, m_Text3                              1.3
void ReadCalibrationStatus(IBinaryBase& stream, CCalibrationStatus& status)
{
    const CVersionNumber version = CALIBRATIONFILES::ReadRecordHead(stream, StatusTag());
    // Every version from 0.1 to 1.3 that has a branch below is named here; 0.4, for example, is
    // refused even though it lies between two accepted ones.
    KORU_CAC_REQUIRE_VERSION(version, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3});
    // Expressed through the less-than operator: for a 1.0 record atLeast(0, 3) is true and
    // atLeast(1, 1) is false, so it has a status code but still uses the text form of the
    // transformators.
    const auto atLeast = [&](uint16_t major, uint16_t minor)
    { return !(version < CVersionNumber(major, minor)); };

    // For 0.1 and 0.2 the code and text are not touched. They keep what the caller's object held,
    // which is 0 and empty for a newly constructed status. The same holds for the other fields
    // that an older version lacks.
    if (atLeast(0, 3))
    {
        GENERIC::Read(stream, status.m_StatusCode);
        status.m_StatusText = ReadText(stream);
    }
    status.m_Text1 = ReadText(stream);
    ReadValues(stream, status.m_Values);
    if (atLeast(1, 1))
    {
        ReadTransformatorBytes(stream, status.m_Transformator1);
        ReadTransformatorBytes(stream, status.m_Transformator2);
    }
    else
    {
        // In this older form all four transformators stand together. From 1.1 on the third and
        // fourth come after the quality check, so this branch and the later 1.1 branch together
        // set each of them exactly once.
        ReadTransformatorFromTaggedText(stream, status.m_Transformator1);
        ReadTransformatorFromTaggedText(stream, status.m_Transformator2);
        ReadTransformatorFromTaggedText(stream, status.m_Transformator3);
        ReadTransformatorFromTaggedText(stream, status.m_Transformator4);
    }
    GENERIC::Read(stream, status.m_CalibrationType);
    status.m_Text4 = ReadText(stream);
    // Each element is a complete record with its own version, independent of the enclosing one: a
    // 1.3 status may contain data records of version 0.2.
    GENERIC::ReadArray(
        stream, status.m_CalibrationDataList,
        [](IBinaryBase& s, CalibrationData& d) { ReadCalibrationData(s, d); }, RecordHeadBytes);
    GENERIC::Read(stream, status.m_Time);
    if (atLeast(1, 2))
    {
        GENERIC::Read(stream, status.m_PreviousTime);
    }
    // The value has no member to go to, but it must still be consumed, otherwise the next read
    // would start inside it.
    if (!atLeast(0, 3))
    {
        (void)ReadText(stream);
    }
    if (atLeast(0, 2))
    {
        // The key is unsigned in the stream and signed in memory. The default -1 is written as
        // 0xFFFFFFFF and the cast turns it back into -1.
        uint32_t polarityKey = 0;
        GENERIC::Read(stream, polarityKey);
        status.m_PolarityKey = static_cast<int32_t>(polarityKey);
        GENERIC::Read(stream, status.m_SecondKey);
    }
    if (atLeast(1, 0))
    {
        ReadCalibrationQualityCheck(stream, status.m_QualityCheck);
    }
    if (atLeast(1, 1))
    {
        // Here the transformators come as reference-calibrator records, not in the plain binary
        // form used for the first two, so the two kinds of call are not interchangeable.
        ReadReferenceCalibratorRecord(stream, status.m_Transformator3);
        ReadReferenceCalibratorRecord(stream, status.m_Transformator4);
    }
    if (atLeast(1, 3))
    {
        status.m_Text2 = ReadText(stream);
        status.m_Text3 = ReadText(stream);
    }
}

void WriteCalibrationStatus(OBinaryBase& stream, const CCalibrationStatus& status)
{
    // The version and the calls below belong together. Adding or moving a field requires a new
    // version here, in the reader's accepted list and in a reader branch, or files already written
    // as 1.3 would be misread.
    CALIBRATIONFILES::WriteRecordHead(stream, StatusTag(), {1, 3});
    GENERIC::Write(stream, status.m_StatusCode);
    GENERIC::Write(stream, status.m_StatusText);
    GENERIC::Write(stream, status.m_Text1);
    GENERIC::WriteArray(stream, status.m_Values);
    WriteTransformatorBytes(stream, status.m_Transformator1);
    WriteTransformatorBytes(stream, status.m_Transformator2);
    GENERIC::Write(stream, status.m_CalibrationType);
    GENERIC::Write(stream, status.m_Text4);
    GENERIC::WriteArray(stream, status.m_CalibrationDataList,
                        [](OBinaryBase& s, const CalibrationData& d) { WriteCalibrationData(s, d); });
    GENERIC::Write(stream, status.m_Time);
    GENERIC::Write(stream, status.m_PreviousTime);
    // Mirrors the cast in the reader, so negative keys survive a round trip.
    GENERIC::Write(stream, static_cast<uint32_t>(status.m_PolarityKey));
    GENERIC::Write(stream, status.m_SecondKey);
    WriteCalibrationQualityCheck(stream, status.m_QualityCheck);
    WriteReferenceCalibratorRecord(stream, status.m_Transformator3);
    WriteReferenceCalibratorRecord(stream, status.m_Transformator4);
    GENERIC::Write(stream, status.m_Text2);
    GENERIC::Write(stream, status.m_Text3);
}

void ReadCalibrationStati(IBinaryBase& stream, CalibrationStatusList& list)
{
    const CVersionNumber version = CALIBRATIONFILES::ReadRecordHead(stream, StatiTag());
    // This version covers only the list's own layout. Changes to a status record are versioned in
    // that record and leave 0.1 valid here.
    KORU_CAC_REQUIRE_VERSION(version, {0, 1});
    GENERIC::ReadArray(
        stream, list, [](IBinaryBase& s, CCalibrationStatus& status) { ReadCalibrationStatus(s, status); },
        RecordHeadBytes);
}

void WriteCalibrationStati(OBinaryBase& stream, const CalibrationStatusList& list)
{
    CALIBRATIONFILES::WriteRecordHead(stream, StatiTag(), {0, 1});
    GENERIC::WriteArray(stream, list,
                        [](OBinaryBase& s, const CCalibrationStatus& status)
                        { WriteCalibrationStatus(s, status); });
}
