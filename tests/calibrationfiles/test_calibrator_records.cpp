/*
 * Checks how calibrations are stored and read back: as raw state bytes, as counted byte arrays, as
 * facade text and as versioned ReferenceCalibrator records wrapped around these. Most tests write
 * into an OHeapBinary, open an IHeapBinary on it and compare the transformator, the return value
 * and the stream position. Failures come in distinct forms that callers have to tell apart: false
 * for a record that yields no transformator, an exception for a wrong tag, count or text, and a
 * target that is either emptied or kept.
 */
#include "tests/wun/WunTestSupport.h"

#include "calibrationfiles/CalibratorHelper.h"
#include "foundation/BinaryStream.h"
#include "foundation/DrlException.h"
#include "foundation/TaggedRecord.h"
#include "objectmodel/wun/IAdditionalParameter.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/QORException.h"

#include <sstream>

using namespace KORU::TEST::WUN;
using namespace Koru::WUN;
namespace GENERIC = KORU::DRL::GENERIC;

namespace
{

// Registers the classes during static initialization, before the tests create transformators from
// stored state.
const bool kRegistered = (RegisterClasses(), true);

std::vector<uint8_t> Bytes(const GENERIC::OHeapBinary& stream)
{
    return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.GetCount());
}

// A "ReferenceCalibrator" record head of a version, then the payload.
GENERIC::OHeapBinary RecordHead(uint16_t major, uint16_t minor)
{
    GENERIC::OHeapBinary stream;
    GENERIC::Write(stream, ReferenceCalibratorTag());
    GENERIC::Write(stream, GENERIC::CVersionNumber(major, minor));
    return stream;
}

// Works on its own copy of the facade, so writing the text can't alter the caller's object.
std::string FacadeText(CCalibrator facade)
{
    std::ostringstream text;
    text << facade;
    return text.str();
}

// Returns false and leaves key alone when the transformator has no additional parameter or one of
// another kind. Key parts count from 1, so part 1 lands in key[0]. The transformator must not be
// null.
bool KeyOf(const CalibrationTransformatorPtr& t, std::array<uint8_t, 4>& key)
{
    ZOP::CZOPPtr<IAdditionalParameter> parameter;
    t->GetAdditionalParameter(parameter);
    ZOP::CZOPDynPtr<IAdditionalParameterReferenceInfo> info(parameter);
    if (!info)
    {
        return false;
    }
    key = {info->GetKeyPart(1), info->GetKeyPart(2), info->GetKeyPart(3), info->GetKeyPart(4)};
    return true;
}

} // namespace

TEST(SerializeTransformator, WritesTheReferenceKeyTheTransformatorCarries)
{
    ASSERT_TRUE(kRegistered);
    CCalibrator facade(TOFConstants());
    std::vector<uint8_t> keyed;
    facade.SerializeRefCalib(keyed, 5, 6, 7, 8);
    // The key 5, 6, 7, 8 goes through a transformator and has to come out in the same bytes the
    // facade wrote itself.
    const CalibrationTransformatorPtr withKey = FromState(keyed);
    ASSERT_TRUE(withKey);

    std::vector<uint8_t> bytes;
    SerializeTransformator(bytes, withKey);
    EXPECT_EQ(bytes, keyed);

    std::vector<uint8_t> plain;
    facade.Serialize(plain);
    // bytes still holds the keyed state here, so equality with the plain state also shows that the
    // function replaces the vector's content and does not append.
    SerializeTransformator(bytes, FromState(plain));
    EXPECT_EQ(bytes, plain) << "without reference info the plain state";

    // With no transformator there is nothing to write, and the vector keeps its old bytes instead
    // of being cleared.
    std::vector<uint8_t> untouched{1, 2};
    SerializeTransformator(untouched, CalibrationTransformatorPtr());
    EXPECT_EQ(untouched, (std::vector<uint8_t>{1, 2}));
}

TEST(DeserializeTransformator, BytesWithoutTransformatorEmptyTheTarget)
{
    // The target starts filled, so the test shows that unreadable bytes empty it, without an
    // exception. A caller that needs the old transformator has to keep its own pointer.
    CalibrationTransformatorPtr target = FromCalibrator(CCalibrator(TOFConstants()));
    DeserializeTransformator({1, 2, 3}, target);
    EXPECT_FALSE(target);
}

TEST(ReferenceCalibratorRecord, WrittenAndReadBackGivesAnEqualTransformator)
{
    const CalibrationTransformatorPtr written = FromCalibrator(CCalibrator(TOF2Constants()));
    written->SetIndexOffset(0.0);
    GENERIC::OHeapBinary out;
    EXPECT_TRUE(WriteReferenceCalibratorRecord(out, written));

    GENERIC::IHeapBinary in(out);
    CalibrationTransformatorPtr read;
    EXPECT_TRUE(ReadReferenceCalibratorRecord(in, read));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->IsEqual(written));
    // The reader has to use up exactly what the writer produced; otherwise whatever follows the
    // record in a larger stream would be read from the wrong position.
    EXPECT_TRUE(in.AtEnd());
}

TEST(ReferenceCalibratorRecord, VersionsItDoesNotKnowConsumeOnlyWhatTheyMust)
{
    struct Case
    {
        uint16_t major, minor;
        int64_t consumed;
    };
    // Each version stops at position 8, right after the tag and version, with the payload unread.
    // The call returns false, and since the payload is not skipped, a caller can't simply go on
    // with the next item in the stream.
    const Case cases[] = {{1, 1, 8}, {2, 0, 8}, {0, 3, 8}, {0, 5, 8}, {0, 0, 8}};
    for (const Case& c : cases)
    {
        GENERIC::OHeapBinary out = RecordHead(c.major, c.minor);
        WriteTransformatorBytes(out, FromCalibrator(CCalibrator(TOFConstants())));
        GENERIC::IHeapBinary in(out);
        CalibrationTransformatorPtr target;
        EXPECT_FALSE(ReadReferenceCalibratorRecord(in, target)) << c.major << "." << c.minor;
        EXPECT_FALSE(target);
        EXPECT_EQ(in.Tell(), c.consumed) << c.major << "." << c.minor;
    }

    // The version 1.0 is a valid one, so the exception can come only from the tag. A foreign tag
    // is thus an error, while an unknown version is just a false.
    GENERIC::OHeapBinary wrongTag;
    GENERIC::Write(wrongTag, GENERIC::CMagicNumber("NoReferenceCalibrator"));
    GENERIC::Write(wrongTag, GENERIC::CVersionNumber(1, 0));
    GENERIC::IHeapBinary in(wrongTag);
    CalibrationTransformatorPtr target;
    EXPECT_THROW(ReadReferenceCalibratorRecord(in, target), GENERIC::CDrlException);
}

TEST(ReferenceCalibratorRecord, OlderVersionsHoldFacadesConvertedWithAReferenceKey)
{
    // 0.1: the empty binary state keeps the facade at mode 5: no conversion.
    GENERIC::OHeapBinary empty = RecordHead(0, 1);
    WriteByteArray(empty, {0xFF, 0xFF, 0xFF, 0xFF});
    GENERIC::IHeapBinary emptyIn(empty);
    CalibrationTransformatorPtr target;
    EXPECT_FALSE(ReadReferenceCalibratorRecord(emptyIn, target));
    // Although the result is false, the payload has been consumed, unlike with an unknown version.
    EXPECT_TRUE(emptyIn.AtEnd());

    // 0.1: a TOF state gets the key 0, 0, 0, 0.
    std::vector<uint8_t> state;
    CCalibrator(TOFConstants()).Serialize(state);
    GENERIC::OHeapBinary binary = RecordHead(0, 1);
    WriteByteArray(binary, state);
    GENERIC::IHeapBinary binaryIn(binary);
    EXPECT_TRUE(ReadReferenceCalibratorRecord(binaryIn, target));
    // Filled with nines so that the zeros compared below must have been read from the
    // transformator.
    std::array<uint8_t, 4> key{9, 9, 9, 9};
    ASSERT_TRUE(KeyOf(target, key));
    EXPECT_EQ(key, (std::array<uint8_t, 4>{0, 0, 0, 0}));

    // 0.2: a TOF text the same way; a linear text keeps its plain state.
    GENERIC::OHeapBinary text = RecordHead(0, 2);
    GENERIC::Write(text, FacadeText(CCalibrator(TOFConstants())));
    GENERIC::IHeapBinary textIn(text);
    // Drops the transformator from the binary case; otherwise its zero key could pass for the
    // result of the text case.
    target.reset();
    EXPECT_TRUE(ReadReferenceCalibratorRecord(textIn, target));
    ASSERT_TRUE(KeyOf(target, key));
    EXPECT_EQ(key, (std::array<uint8_t, 4>{0, 0, 0, 0}));

    CCalibrator linear(LinearConstants());
    if (linear.IsCalibrated())
    {
        GENERIC::OHeapBinary linearText = RecordHead(0, 2);
        GENERIC::Write(linearText, FacadeText(linear));
        GENERIC::IHeapBinary linearIn(linearText);
        target.reset();
        EXPECT_TRUE(ReadReferenceCalibratorRecord(linearIn, target));
        // No key is attached to the linear calibration: it has no reference info, and its mode is
        // 4.
        EXPECT_FALSE(KeyOf(target, key));
        EXPECT_EQ(target->GetCalibrationMode(), 4);
    }
}

TEST(ConvertCalibratorWithReferenceKey, InvalidAndUncalibratedFacades)
{
    const CalibrationTransformatorPtr kept = FromCalibrator(CCalibrator(TOFConstants()));
    auto invalidConstants = TOFConstants();
    // A timebase of zero makes the facade end in error 109. The conversion returns quietly for
    // that status, so a caller can notice it only by the unchanged target.
    invalidConstants.m_timebase = 0.0;
    CCalibrator invalid(invalidConstants);
    ASSERT_EQ(invalid.GetCalibrationError(), 109u);
    CalibrationTransformatorPtr target = kept;
    ConvertCalibratorWithReferenceKey(invalid, target);
    EXPECT_TRUE(target == kept) << "status 109: the target is not touched";

    // This facade never received constants. The conversion raises code 1109 here instead of
    // returning, and it does so before the target is assigned.
    CCalibrator uncalibrated(1u);
    try
    {
        ConvertCalibratorWithReferenceKey(uncalibrated, target);
        ADD_FAILURE() << "no exception";
    }
    catch (const KORU::QOR::CQORBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 1109u);
    }
    EXPECT_TRUE(target == kept);
}

TEST(ByteArray, CountFieldFollowsTheStorageFlags)
{
    GENERIC::OHeapBinary narrow;
    WriteByteArray(narrow, {7, 8});
    // Four fixed leading bytes, the count 2 as four bytes with the lowest first, then the data: 10
    // bytes in all.
    EXPECT_EQ(Bytes(narrow), (std::vector<uint8_t>{0x01, 0x00, 0xA0, 0xBF, 2, 0, 0, 0, 7, 8}));

    GENERIC::OHeapBinary wide;
    // The flag has to be set before writing. It widens only the count, from four to eight bytes,
    // so the same data takes 14 bytes; a reader has to assume the same width.
    wide.SetStorageFlags(GENERIC::StorageFlags::Length64);
    WriteByteArray(wide, {7, 8});
    EXPECT_EQ(Bytes(wide), (std::vector<uint8_t>{0x01, 0x00, 0xA0, 0xBF, 2, 0, 0, 0, 0, 0, 0, 0, 7, 8}));

    GENERIC::OHeapBinary none;
    // A null transformator is written as an array with count 0, not left out, so the field keeps
    // its place in the stream.
    WriteTransformatorBytes(none, CalibrationTransformatorPtr());
    EXPECT_EQ(Bytes(none), (std::vector<uint8_t>{0x01, 0x00, 0xA0, 0xBF, 0, 0, 0, 0}));
}

TEST(ByteArray, CountBeyondTheBytesLeftIsRefusedBeforeReading)
{
    // The count bytes FF FF FF 7F give 2147483647, but only two bytes follow. The count has to be
    // compared with the bytes left before it is used as a size.
    const std::vector<uint8_t> hostile{0x01, 0x00, 0xA0, 0xBF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
    GENERIC::IHeapBinary in(hostile.data(), hostile.size());
    CalibrationTransformatorPtr target;
    EXPECT_THROW(ReadTransformatorBytes(in, target), GENERIC::CDrlException);
    EXPECT_FALSE(target);
}

TEST(TextForms, FacadeTextsBecomeTransformators)
{
    CCalibrator facade(TOFConstants());
    // Converting the facade directly gives the yardstick; both text routes have to end in an equal
    // transformator.
    const CalibrationTransformatorPtr expected = Transformation::ToTransformator(facade);

    std::istringstream text(FacadeText(facade));
    CalibrationTransformatorPtr fromText;
    ReadTransformatorFromText(text, fromText);
    ASSERT_TRUE(fromText);
    EXPECT_TRUE(fromText->IsEqual(expected));

    GENERIC::OHeapBinary tagged;
    // Here the text is written as a stream item, not as bare characters, so it needs the tagged
    // reader.
    GENERIC::Write(tagged, FacadeText(facade));
    GENERIC::IHeapBinary in(tagged);
    CalibrationTransformatorPtr fromTagged;
    ReadTransformatorFromTaggedText(in, fromTagged);
    ASSERT_TRUE(fromTagged);
    EXPECT_TRUE(fromTagged->IsEqual(expected));

    // A text the facade reader refuses raises its exception.
    std::istringstream broken(FacadeText(facade).substr(0, 24));
    EXPECT_THROW(ReadTransformatorFromText(broken, fromText), KORU::QOR::CQORBaseException);
}
