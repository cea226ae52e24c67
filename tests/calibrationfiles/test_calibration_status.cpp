/*
 * Builds calibration-status records byte by byte for each version and checks what the status
 * readers make of them. StatusRecord writes a whole status and calls DataRecord and QualityCheck
 * for the records nested in it, and the same two helpers also feed the tests of those nested
 * records. Layouts are sequential with no field tags, so a test that reads a whole record also
 * asks whether the stream is at its end: one field too many or too few shows there. The remaining
 * tests send a filled status through the library's own writer and back, and feed the readers
 * records that they must refuse.
 */
#include "calibrationfiles/CalibrationStatus.h"
#include "foundation/DrlException.h"
#include "tests/calibrationfiles/CalibrationTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace KORU::TEST::CALFILE;
using KORU::TEST::CRecordBytes;
using KORU::TEST::CRecordReader;
using V = std::pair<uint16_t, uint16_t>;

// Pairs compare by their first member and then by the second, so {1, 0} is at least {0, 3}
// although its minor number is smaller, while {0, 2} is not.
bool AtLeast(V version, V floor)
{
    return version >= floor;
}

// Appends one data record in the field order of the given version and returns the same stream, so
// that a caller can go on writing behind it. The arrays differ in length and content, which makes
// a shifted read visible in the values.
CRecordBytes& DataRecord(CRecordBytes& r, V version)
{
    r.Head("CalibrationData", version.first, version.second);
    r.Value(std::vector<double>{1.0}).Value(std::vector<double>{2.0, 2.5});
    r.Value(std::vector<double>{}).Value(std::vector<double>{4.0});
    // The fifth array is stored as floats from 0.3 on and as doubles before that. 0.5, 1.5 and 2.5
    // are exact in both types, so the tests can compare the converted values without a tolerance.
    if (AtLeast(version, {0, 3}))
    {
        r.Value(std::vector<float>{0.5f, 1.5f, 2.5f});
    }
    else
    {
        r.Value(std::vector<double>{0.5, 1.5, 2.5});
    }
    r.Value(std::vector<double>{5.0}).F64(7.0);
    // The second and third single values exist in version 1.0 alone; the 0.x layouts end after
    // 7.0.
    if (version == V{1, 0})
    {
        r.F64(8.0).F64(9.0);
    }
    return r;
}

// Appends a quality check holding the given calibrator. The versions differ in the form of the
// calibrator alone; the numbers behind it have one layout.
CRecordBytes& QualityCheck(CRecordBytes& r, V version, const CCalibrator& calibrator)
{
    r.Head("CalibrationQualityCheck", version.first, version.second);
    if (version == V{0, 1})
    {
        TextCalibrator(r, calibrator);
    }
    else
    {
        BinaryCalibrator(r, calibrator);
    }
    // The order in the record is not the order of the member numbers: the array with 6.0 is the
    // fourth one written and is expected in m_Values6, while 3.5 follows it and is expected in
    // m_Values3.
    r.Value(std::vector<double>{1.0}).Value(std::vector<double>{2.0}).F64(3.0);
    r.Value(std::vector<double>{5.0}).Value(std::vector<double>{6.0});
    return r.Value(std::vector<double>{3.5}).Value(std::vector<double>{4.5});
}

// A "CCalibrationStatus" record of the version, field by field from the
// layout; the calibrators are TOF calibrators with c0 = 10, 20, 30, 40.
CRecordBytes& StatusRecord(CRecordBytes& r, V version)
{
    r.Head("CCalibrationStatus", version.first, version.second);
    // The code and its text stand directly behind the head from 0.3 on. For 0.1 and 0.2 the record
    // starts with "one".
    if (AtLeast(version, {0, 3}))
    {
        r.U32(42).Text("status");
    }
    r.Text("one").Value(std::vector<int32_t>{3, -4});
    // From 1.1 on this place holds two binary calibrators, and the third and fourth move towards
    // the end of the record. Up to 1.0 all four stand here as text, one after the other.
    if (AtLeast(version, {1, 1}))
    {
        BinaryCalibrator(r, TOF(10.0));
        BinaryCalibrator(r, TOF(20.0));
    }
    else
    {
        for (double c0 : {10.0, 20.0, 30.0, 40.0})
        {
            TextCalibrator(r, TOF(c0));
        }
    }
    r.U32(6).Text("four");
    // The nested data record stays at version 1.0 for every status version, since it has a head
    // and a version of its own.
    r.ArrayHead(1);
    DataRecord(r, {1, 0});
    r.Value(Time(1));
    if (AtLeast(version, {1, 2}))
    {
        r.Value(Time(2));
    }
    // The 0.1 and 0.2 layouts have one more text here. The reader has to consume it although the
    // test expects it in no field: in 0.2 the two keys follow it, and in 0.1 it is the last field,
    // so skipping it would leave the stream short of its end.
    if (!AtLeast(version, {0, 3}))
    {
        r.Text("dropped");
    }
    if (AtLeast(version, {0, 2}))
    {
        r.U32(1).U32(77);
    }
    // c0 = 50 differs from the 10 to 40 of the four status calibrators, so the calibrators in one
    // record stay distinguishable.
    if (AtLeast(version, {1, 0}))
    {
        QualityCheck(r, {0, 2}, TOF(50.0));
    }
    if (AtLeast(version, {1, 1}))
    {
        CalibratorRecord(r, TOF(30.0));
        CalibratorRecord(r, TOF(40.0));
    }
    // The second and third text were added at the very end in 1.3, far from "one" and "four",
    // which every version has further up.
    if (AtLeast(version, {1, 3}))
    {
        r.Text("two").Text("three");
    }
    return r;
}

// Registers the classes before each test, so that a test can run alone or in another order.
class CalibrationStatusTest : public ::testing::Test
{
protected:
    void SetUp() override { KORU::TEST::WUN::RegisterClasses(); }
};

// Walks through the seven versions. Each field is expected either with the value StatusRecord
// wrote or with the default of a new status, decided by the same version bounds that the writer
// uses.
TEST_F(CalibrationStatusTest, EveryVersionReadsItsFieldsAndKeepsDefaultsForTheOthers)
{
    for (const V& version : {V{0, 1}, V{0, 2}, V{0, 3}, V{1, 0}, V{1, 1}, V{1, 2}, V{1, 3}})
    {
        SCOPED_TRACE(std::to_string(version.first) + "." + std::to_string(version.second));
        CRecordBytes r;
        StatusRecord(r, version);
        CRecordReader in(r);
        CCalibrationStatus status;
        ReadCalibrationStatus(in.Stream(), status);
        // Checked before the fields, because leftover bytes point to a wrong layout and not just
        // to a wrong value.
        EXPECT_TRUE(in.AtEnd());

        const bool coded = AtLeast(version, {0, 3});
        EXPECT_EQ(status.m_StatusCode, coded ? 42u : 0u);
        EXPECT_EQ(status.m_StatusText, coded ? "status" : "");
        EXPECT_EQ(status.m_Text1, "one");
        EXPECT_EQ(status.m_Values, (std::vector<int32_t>{3, -4}));
        EXPECT_EQ(status.m_CalibrationType, 6u);
        EXPECT_EQ(status.m_Text4, "four");
        ASSERT_EQ(status.m_CalibrationDataList.size(), 1u);
        // 9.0 is the last number of the nested data record, so finding it shows that the record
        // was read through to its end.
        EXPECT_EQ(status.m_CalibrationDataList[0].m_Value3, 9.0);
        EXPECT_EQ(status.m_Time, Time(1));
        EXPECT_EQ(status.m_PreviousTime.IsValid(), AtLeast(version, {1, 2}));
        // A missing polarity key reads as -1 and not as 0, because 0 is itself a key in use.
        EXPECT_EQ(status.m_PolarityKey, AtLeast(version, {0, 2}) ? 1 : -1);
        EXPECT_EQ(status.m_SecondKey, AtLeast(version, {0, 2}) ? 77u : 0u);
        EXPECT_EQ(static_cast<bool>(status.m_QualityCheck.m_Calibrator), AtLeast(version, {1, 0}));
        EXPECT_EQ(status.m_Text2, AtLeast(version, {1, 3}) ? "two" : "");
        EXPECT_EQ(status.m_Text3, AtLeast(version, {1, 3}) ? "three" : "");
        // Text calibrators up to 1.0, binary ones and calibrator records from
        // 1.1: the four transformators are there in every version.
        const TransformatorPtr expected[] = {TransformatorOf(TOF(10.0)), TransformatorOf(TOF(20.0)),
                                             TransformatorOf(TOF(30.0)), TransformatorOf(TOF(40.0))};
        const TransformatorPtr read[] = {status.m_Transformator1, status.m_Transformator2,
                                         status.m_Transformator3, status.m_Transformator4};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(SameCalibration(read[i], expected[i])) << "transformator " << i + 1;
        }
    }
}

// Sends one status through the list writer and the list reader. Neighbouring fields get different
// values, so that two fields exchanged on one side are noticed.
TEST_F(CalibrationStatusTest, WrittenStatusReadsBackInEveryField)
{
    CCalibrationStatus status;
    status.SetStatus(3, "ok");
    status.m_Time = Time(4);
    status.m_PreviousTime = Time(5);
    status.m_Text1 = "a";
    status.m_Text2 = "b";
    status.m_Text3 = "c";
    status.m_Text4 = "d";
    status.m_Values = {1, 2, 3};
    // 0 differs from the default of -1, so a key that was not restored would show.
    status.m_PolarityKey = 0;
    status.m_SecondKey = 9;
    status.m_CalibrationType = 5;
    status.m_Transformator1 = TransformatorOf(TOF(1.0));
    status.m_Transformator2 = TransformatorOf(TOF2());
    status.m_Transformator3 = TransformatorOf(Linear());
    status.m_Transformator4 = TransformatorOf(TOF(4.0));
    CalibrationData data;
    data.m_Values1 = {1.0};
    data.m_FloatValues = {2.5f};
    data.m_Value1 = 1.0;
    data.m_Value2 = 2.0;
    data.m_Value3 = 3.0;
    // Two elements let the test look at the second one, which is right only if the first was
    // consumed exactly.
    status.m_CalibrationDataList = {data, data};
    status.m_QualityCheck.m_Calibrator = TransformatorOf(TOF(7.0));
    status.m_QualityCheck.m_Value = 6.5;
    status.m_QualityCheck.m_Values6 = {6.0, 6.0};

    KORU::DRL::GENERIC::OHeapBinary out;
    WriteCalibrationStati(out, {status});
    KORU::DRL::GENERIC::IHeapBinary in(out);
    CalibrationStatusList list;
    ReadCalibrationStati(in, list);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(list.size(), 1u);
    const CCalibrationStatus& read = list[0];
    EXPECT_EQ(read.m_StatusCode, 3u);
    EXPECT_EQ(read.m_StatusText, "ok");
    EXPECT_EQ(read.m_Time, Time(4));
    EXPECT_EQ(read.m_PreviousTime, Time(5));
    // One comparison covers the four texts and their places: with the second and third exchanged
    // the result would be "acbd".
    EXPECT_EQ(read.m_Text1 + read.m_Text2 + read.m_Text3 + read.m_Text4, "abcd");
    EXPECT_EQ(read.m_Values, status.m_Values);
    EXPECT_EQ(read.m_PolarityKey, 0);
    EXPECT_EQ(read.m_SecondKey, 9u);
    EXPECT_EQ(read.m_CalibrationType, 5u);
    EXPECT_TRUE(SameCalibration(read.m_Transformator1, status.m_Transformator1));
    EXPECT_TRUE(SameCalibration(read.m_Transformator2, status.m_Transformator2));
    EXPECT_TRUE(SameCalibration(read.m_Transformator3, status.m_Transformator3));
    EXPECT_TRUE(SameCalibration(read.m_Transformator4, status.m_Transformator4));
    ASSERT_EQ(read.m_CalibrationDataList.size(), 2u);
    EXPECT_EQ(read.m_CalibrationDataList[1].m_FloatValues, data.m_FloatValues);
    EXPECT_EQ(read.m_CalibrationDataList[1].m_Value3, 3.0);
    EXPECT_TRUE(SameCalibration(read.m_QualityCheck.m_Calibrator, status.m_QualityCheck.m_Calibrator));
    EXPECT_EQ(read.m_QualityCheck.m_Value, 6.5);
    EXPECT_EQ(read.m_QualityCheck.m_Values6, status.m_QualityCheck.m_Values6);
}

// Reads the three older data layouts on their own, outside a status record.
TEST_F(CalibrationStatusTest, OldCalibrationDataTurnsDoublesIntoFloats)
{
    for (const V& version : {V{0, 1}, V{0, 2}, V{0, 3}})
    {
        CRecordBytes r;
        DataRecord(r, version);
        CRecordReader in(r);
        CalibrationData data;
        // Preset to a value that the record does not hold. The 0.0 expected below shows that the
        // reader resets fields missing from an old version and does not leave what the target had
        // before.
        data.m_Value2 = 1.0;
        ReadCalibrationData(in.Stream(), data);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(data.m_FloatValues, (std::vector<float>{0.5f, 1.5f, 2.5f}));
        EXPECT_EQ(data.m_Values2, (std::vector<double>{2.0, 2.5}));
        EXPECT_EQ(data.m_Values5, std::vector<double>{5.0});
        EXPECT_EQ(data.m_Value1, 7.0);
        EXPECT_EQ(data.m_Value2, 0.0);
        EXPECT_EQ(data.m_Value3, 0.0);
    }
}

TEST_F(CalibrationStatusTest, QualityCheckReadsTextOrBinaryCalibrator)
{
    for (const V& version : {V{0, 1}, V{0, 2}})
    {
        CRecordBytes r;
        QualityCheck(r, version, TOF(12.0));
        CRecordReader in(r);
        CalibrationQualityCheck check;
        ReadCalibrationQualityCheck(in.Stream(), check);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_TRUE(SameCalibration(check.m_Calibrator, TransformatorOf(TOF(12.0))));
        EXPECT_EQ(check.m_Values3, std::vector<double>{3.5});
        EXPECT_EQ(check.m_Values6, std::vector<double>{6.0});
    }
}

TEST_F(CalibrationStatusTest, UnknownVersionsAreWrongFileFormat)
{
    const struct
    {
        const char* name;
        V version;
        // The readers fill targets of different types. Each case therefore creates its own target,
        // and the loop has to pass only the stream.
        std::function<void(KORU::DRL::GENERIC::IBinaryBase&)> read;
    } cases[] = {
        {"CCalibrationStati",
         {0, 2},
         [](auto& s)
         {
             CalibrationStatusList l;
             ReadCalibrationStati(s, l);
         }},
        {"CCalibrationStatus",
         {1, 4},
         [](auto& s)
         {
             CCalibrationStatus c;
             ReadCalibrationStatus(s, c);
         }},
        {"CCalibrationStatus",
         {0, 0},
         [](auto& s)
         {
             CCalibrationStatus c;
             ReadCalibrationStatus(s, c);
         }},
        {"CalibrationData",
         {1, 1},
         [](auto& s)
         {
             CalibrationData d;
             ReadCalibrationData(s, d);
         }},
        {"CalibrationQualityCheck",
         {0, 3},
         [](auto& s)
         {
             CalibrationQualityCheck q;
             ReadCalibrationQualityCheck(s, q);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRecordBytes r;
        r.Head(c.name, c.version.first, c.version.second);
        CRecordReader in(r);
        ExpectWrongFormat([&] { c.read(in.Stream()); });
    }
}

TEST_F(CalibrationStatusTest, WrongTypeIdsHostileCountsAndShortDataRaiseStreamErrors)
{
    using KORU::DRL::GENERIC::CDrlSuppException;
    // Gives the code of the stream error that the bytes raise, or 0 when they read without one, so
    // a missing exception fails the comparison with 25 or 21. The list must also be empty after a
    // failure, even when an entry had been partly read.
    const auto suppCode = [](const std::vector<uint8_t>& bytes)
    {
        CRecordReader in(bytes);
        CalibrationStatusList list;
        try
        {
            ReadCalibrationStati(in.Stream(), list);
        }
        catch (const CDrlSuppException& e)
        {
            EXPECT_TRUE(list.empty());
            return e.GetSuppCode();
        }
        return 0u;
    };
    // The head of a single status stands where the head of the list belongs. The type id is
    // refused with code 25, unlike the unknown versions above.
    CRecordBytes wrongTag;
    wrongTag.Head("CCalibrationStatus", 0, 1);
    EXPECT_EQ(suppCode(wrongTag.Bytes()), 25u);

    // The count claims 4294967295 entries with no byte behind it. The expected answer is the
    // out-of-data code 21, the same as for a record that breaks off.
    CRecordBytes hostile;
    hostile.Head("CCalibrationStati", 0, 1).ArrayHead(0xFFFFFFFFu);
    EXPECT_EQ(suppCode(hostile.Bytes()), 21u);

    CRecordBytes full;
    full.Head("CCalibrationStati", 0, 1).ArrayHead(1);
    StatusRecord(full, {1, 3});
    // Version 1.3 ends with the text "three", so taking off three bytes leaves every earlier field
    // whole and breaks the record in its last one.
    std::vector<uint8_t> cut = full.Bytes();
    cut.resize(cut.size() - 3);
    EXPECT_EQ(suppCode(cut), 21u);
}

} // namespace
