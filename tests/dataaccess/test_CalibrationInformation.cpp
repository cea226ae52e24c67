/*
 * Checks calibration information objects, their binary records and the calib.bin map that holds
 * them. Expected bytes are put together by hand with CRecordBytes and the Put functions, then
 * compared with what the writers produce, so an error made alike in writer and reader still shows.
 * In the other direction, hand-made, round-tripped or damaged bytes are read back, and the
 * ExpectSame functions compare the objects field by field. A common record contains a whole base
 * record, which is why PutBase serves both layouts.
 */
#include "dataaccess/CalibrationInformation.h"
#include "dataaccess/CalibrationInformationImpl.h"
#include "dataaccess/CalibrationInformationMap.h"

#include "FakeTransformator.h"
#include "RecordBytes.h"
#include "foundation/BinaryStream.h"
#include "foundation/DrlException.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using namespace KORU::OMRA;
using namespace KORU::OMRA::TEST;
using KORU::DRL::GENERIC::CGuid;
using KORU::DRL::GENERIC::IHeapBinary;
using KORU::DRL::GENERIC::OHeapBinary;
using KORU::DRL::GENERIC::StorageFlags;

using ScratchFolder = KORU::TEST::CScratchDir;

// A file that cannot be opened gives an empty vector, so the comparison fails instead of this
// helper. A stream writing the file must be closed before the call.
std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Takes the base pointer, so the record written depends on the object's own type and not on the
// type the caller holds.
std::vector<uint8_t> RecordOf(const std::shared_ptr<ICalibrationInformationBase>& information)
{
    OHeapBinary out;
    CalibrationInformation::DispatchImplementation(out, information);
    return BytesOf(out);
}

// After an exception the map keeps what was inserted until then, which the test of the repeated
// key examines.
void ReadMapFrom(const std::vector<uint8_t>& bytes, CalibrationInformationMap& map)
{
    IHeapBinary in(bytes.data(), bytes.size());
    ReadCalibrationInformationMap(map, in);
}

// The layout of a base record, written out field by field.
struct BaseLayout
{
    // Counted from zero, so texts[0] is Text1 and texts[7] is Text8. In the record they are not
    // adjacent: numbers follow the third text and optional reals follow the fifth.
    std::string texts[8];
    uint32_t numbers[2] = {0, 0};
    std::optional<double> reals[3];
    // Two ids of 16 bytes each; the second starts at offset 16.
    uint8_t guids[32] = {};
    std::optional<uint32_t> codes[4]; // polarity, further mode, acquisition mode, key value
};

void PutOptionalReal(CRecordBytes& b, const std::optional<double>& v)
{
    // The explicit uint8_t is needed: the conditional has type int, and Put would otherwise append
    // four bytes. An absent real takes 5 bytes and a present one 13.
    b.Tag("Optional").Put<uint8_t>(v ? 1 : 0);
    if (v)
    {
        b.F64(*v);
    }
}

// Like PutOptionalReal but with a 4-byte value, so a present code takes 9 bytes.
void PutOptionalU32(CRecordBytes& b, const std::optional<uint32_t>& v)
{
    b.Tag("Optional").Put<uint8_t>(v ? 1 : 0);
    if (v)
    {
        b.U32(*v);
    }
}

// The order of the calls is the expected field order, so a change here changes what each layout
// test demands.
void PutBase(CRecordBytes& b, const BaseLayout& l)
{
    b.Tag("CalibrationInformationBaseImpl").Version(1, 0);
    b.Text(l.texts[0]).Text(l.texts[1]).Text(l.texts[2]);
    b.U32(l.numbers[0]).U32(l.numbers[1]);
    b.Text(l.texts[3]).Text(l.texts[4]);
    for (const auto& real : l.reals)
    {
        PutOptionalReal(b, real);
    }
    b.Text(l.texts[5]).Text(l.texts[6]).Text(l.texts[7]);
    for (uint8_t byte : l.guids)
    {
        b.Put(byte);
    }
    for (const auto& code : l.codes)
    {
        PutOptionalU32(b, code);
    }
}

void PutKey(CRecordBytes& b)
{
    // Tag, version and four 32-bit numbers, 24 bytes in all. The values are fixed, so two calls
    // give the same key.
    b.Tag("SpectrumTypeKey").Version(1, 0).U32(1).U32(2).U32(3).U32(4);
}

// An absent array looks like any other absent optional, a tag and a zero byte, with no array head
// after it.
void PutAbsentArray(CRecordBytes& b)
{
    b.Tag("Optional").Put<uint8_t>(0);
}

const char* const GuidText = "01234567-89ab-cdef-0123-456789abcdef";

// An extended object with every field set.
std::shared_ptr<ICalibrationInformationCommon> FullCommon(uint32_t seed)
{
    auto info = CreateCalibrationInformationCommon();
    info->SetText1("t1-" + std::to_string(seed));
    info->SetText2("");
    info->SetText3("third");
    info->SetNumber1(seed);
    info->SetNumber2(0xFFFFFFFFu);
    info->SetText4("4");
    info->SetText5("five");
    // OptionalReal2 stays unset, as do Guid2, the further mode code and the real arrays 2, 4 and
    // 5, so a round trip also meets absent fields between present ones.
    info->SetOptionalReal1(-0.5);
    info->SetOptionalReal3(1e300);
    info->SetText6("6");
    info->SetText7("seven");
    info->SetText8("eight");
    info->SetGuid1(CGuid(GuidText));
    info->SetPolarityCode(1);
    // The seed enters the spectrum type key through this code: seed 3 gives the key (1, 3, 254,
    // 7). Different seeds therefore give different map keys.
    info->SetAcquisitionModeCode(seed);
    info->SetKeyValue(7);
    info->SetRealArray1({1.0, 2.0});
    // Present but empty, which must not come back as absent.
    info->SetRealArray3({});
    info->SetTextArray({"a", "", "ccc"});
    info->SetRealArray6({-3.25});
    return info;
}

void ExpectSameBase(const ICalibrationInformationBase& a, const ICalibrationInformationBase& b)
{
    EXPECT_EQ(a.GetText1(), b.GetText1());
    EXPECT_EQ(a.GetText2(), b.GetText2());
    EXPECT_EQ(a.GetText3(), b.GetText3());
    EXPECT_EQ(a.GetNumber1(), b.GetNumber1());
    EXPECT_EQ(a.GetNumber2(), b.GetNumber2());
    EXPECT_EQ(a.GetText4(), b.GetText4());
    EXPECT_EQ(a.GetText5(), b.GetText5());
    EXPECT_EQ(a.HasOptionalReal1(), b.HasOptionalReal1());
    EXPECT_EQ(a.GetOptionalReal1(), b.GetOptionalReal1());
    EXPECT_EQ(a.HasOptionalReal2(), b.HasOptionalReal2());
    EXPECT_EQ(a.GetOptionalReal2(), b.GetOptionalReal2());
    EXPECT_EQ(a.HasOptionalReal3(), b.HasOptionalReal3());
    EXPECT_EQ(a.GetOptionalReal3(), b.GetOptionalReal3());
    EXPECT_EQ(a.GetText6(), b.GetText6());
    EXPECT_EQ(a.GetText7(), b.GetText7());
    EXPECT_EQ(a.GetText8(), b.GetText8());
    EXPECT_EQ(a.GetGuid1(), b.GetGuid1());
    EXPECT_EQ(a.GetGuid2(), b.GetGuid2());
    // The key is formed from the four codes, so this compares their values; the checks below add
    // whether each is present.
    EXPECT_EQ(a.GetSpectrumTypeKey(), b.GetSpectrumTypeKey());
    EXPECT_EQ(a.HasPolarityCode(), b.HasPolarityCode());
    EXPECT_EQ(a.HasFurtherModeCode(), b.HasFurtherModeCode());
    EXPECT_EQ(a.HasAcquisitionModeCode(), b.HasAcquisitionModeCode());
    EXPECT_EQ(a.HasKeyValue(), b.HasKeyValue());
}

void ExpectSameCommon(const ICalibrationInformationCommon& a, const ICalibrationInformationCommon& b)
{
    ExpectSameBase(a, b);
    EXPECT_EQ(a.HasRealArray1(), b.HasRealArray1());
    EXPECT_EQ(a.GetRealArray1(), b.GetRealArray1());
    EXPECT_EQ(a.HasRealArray2(), b.HasRealArray2());
    // For the real arrays 2, 4 and 5 only presence is compared, since FullCommon leaves them
    // unset.
    EXPECT_EQ(a.HasRealArray3(), b.HasRealArray3());
    EXPECT_EQ(a.GetRealArray3(), b.GetRealArray3());
    EXPECT_EQ(a.HasTextArray(), b.HasTextArray());
    EXPECT_EQ(a.GetTextArray(), b.GetTextArray());
    EXPECT_EQ(a.HasRealArray4(), b.HasRealArray4());
    EXPECT_EQ(a.HasRealArray5(), b.HasRealArray5());
    EXPECT_EQ(a.HasRealArray6(), b.HasRealArray6());
    EXPECT_EQ(a.GetRealArray6(), b.GetRealArray6());
}

TEST(CalibrationInformation, SpectrumTypeKeyIsFormedFromThePresentCodes)
{
    auto info = CreateCalibrationInformationCommon();
    // A missing code shows in the key as 254 and a missing key value as 0.
    EXPECT_EQ(info->GetSpectrumTypeKey(), SpectrumTypeKey(254, 254, 254, 0));
    info->SetKeyValue(7);
    EXPECT_EQ(info->GetSpectrumTypeKey(), SpectrumTypeKey(254, 254, 254, 7));
    // Set in a different order from the key, whose order is polarity, acquisition mode, further
    // mode, key value.
    info->SetFurtherModeCode(3);
    info->SetAcquisitionModeCode(2);
    info->SetPolarityCode(1);
    EXPECT_EQ(info->GetSpectrumTypeKey(), SpectrumTypeKey(1, 2, 3, 7));

    struct Case
    {
        SpectrumTypeKey key;
        bool polarity, acquisition, further, value;
    };
    // The way back from key to codes: 254 clears a code, while 0 and 255 are real codes. For the
    // key value 0 means absent, so the second case has only the further mode and the key value.
    const Case cases[] = {
        {SpectrumTypeKey(0, 254, 254, 0), true, false, false, false},
        {SpectrumTypeKey(254, 254, 255, 0xFFFFFFFFu), false, false, true, true},
        {SpectrumTypeKey(254, 9, 254, 0), false, true, false, false},
        {SpectrumTypeKey(), false, false, false, false},
    };
    // The same object serves all the cases, so each key must also clear what the one before it
    // set; the second case has to remove the polarity of the first.
    for (const Case& c : cases)
    {
        info->SetSpectrumTypeKey(c.key);
        EXPECT_EQ(info->HasPolarityCode(), c.polarity);
        EXPECT_EQ(info->HasAcquisitionModeCode(), c.acquisition);
        EXPECT_EQ(info->HasFurtherModeCode(), c.further);
        EXPECT_EQ(info->HasKeyValue(), c.value);
        EXPECT_EQ(info->GetSpectrumTypeKey(), c.key);
    }
}

TEST(CalibrationInformation, ApplyKeyFieldsOverwritesOnlyPresentCodes)
{
    auto info = CreateCalibrationInformationCommon();
    info->SetAcquisitionModeCode(5);
    info->SetKeyValue(9);
    // Only the acquisition mode and the key value are present in the object, so the 2 becomes 5
    // and the 4 becomes 9, while 1 and 3 stay.
    SpectrumTypeKey key(1, 2, 3, 4);
    CalibrationInformation::ApplyKeyFields(key, info);
    EXPECT_EQ(key, SpectrumTypeKey(1, 5, 3, 9));
}

TEST(CalibrationInformation, TransformatorsAreSharedByReferenceAndNotSerialised)
{
    // The fake transformators keep this count, which shows when the last reference to each is
    // gone.
    int live = 0;
    auto info = CreateCalibrationInformationCommon();
    EXPECT_FALSE(info->HasTransformator());
    EXPECT_FALSE(info->GetTransformator());
    info->SetTransformator(MakeFakeTransformator(1, &live));
    info->SetSecondTransformator(MakeFakeTransformator(2, &live));
    EXPECT_EQ(live, 2);
    EXPECT_TRUE(info->HasTransformator());
    EXPECT_EQ(info->GetTransformator()->GetCalibrationMode(), 1);
    EXPECT_EQ(info->GetSecondTransformator()->GetCalibrationMode(), 2);
    EXPECT_TRUE(info->GetTransformator() == info->GetTransformator()) << "the same object, not a copy";

    OHeapBinary out;
    CalibrationInformation::DispatchImplementation(out, info);
    const std::vector<uint8_t> bytes = BytesOf(out);
    IHeapBinary in(bytes.data(), bytes.size());
    const auto read = ReadCalibrationInformation(in);
    // The object written had both transformators, so their absence here shows that the record
    // leaves them out.
    EXPECT_FALSE(read->HasTransformator());
    EXPECT_FALSE(read->HasSecondTransformator());

    // The object read back is separate and holds no transformator, so this drops the last
    // references.
    info.reset();
    EXPECT_EQ(live, 0) << "destroying the object releases both transformators";
}

TEST(CalibrationInformation, BaseRecordLayout)
{
    // All optionals absent: each of the seven carries the "Optional" tag and
    // a zero byte.
    std::shared_ptr<ICalibrationInformationBase> empty = std::make_shared<CalibrationInformationBaseImpl>();
    CRecordBytes expectedEmpty;
    PutBase(expectedEmpty, BaseLayout{});
    EXPECT_EQ(RecordOf(empty), expectedEmpty.Bytes());

    // Values in every kind of field, to pin the field order.
    auto info = std::make_shared<CalibrationInformationBaseImpl>();
    // The values differ from field to field, so two fields written in swapped order would show up
    // in the bytes.
    info->SetText1("a");
    info->SetText3("c");
    info->SetNumber1(5);
    info->SetNumber2(6);
    info->SetText4("d");
    info->SetOptionalReal2(1.5);
    info->SetText8("h");
    info->SetGuid2(CGuid(GuidText));
    info->SetFurtherModeCode(255);
    info->SetKeyValue(7);
    BaseLayout layout;
    layout.texts[0] = "a";
    layout.texts[2] = "c";
    layout.texts[3] = "d";
    layout.texts[7] = "h";
    layout.numbers[0] = 5;
    layout.numbers[1] = 6;
    layout.reals[1] = 1.5;
    // The first three groups of the text are stored as little-endian numbers, so 01234567 becomes
    // 67 45 23 01 and 89ab becomes ab 89. The last eight bytes keep the order of the text.
    const uint8_t guid[16] = {0x67, 0x45, 0x23, 0x01, 0xab, 0x89, 0xef, 0xcd,
                              0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    std::copy(std::begin(guid), std::end(guid), layout.guids + 16);
    // In the record the further mode comes before the acquisition mode, whereas in the key it
    // comes after.
    layout.codes[1] = 255;
    layout.codes[3] = 7;
    CRecordBytes expected;
    PutBase(expected, layout);
    EXPECT_EQ(RecordOf(info), expected.Bytes());
}

TEST(CalibrationInformation, CommonRecordLayoutWithTextArray)
{
    auto info = CreateCalibrationInformationCommon();
    info->SetTextArray({"a", ""});
    CRecordBytes expected;
    expected.Tag("CalibrationInformationCommonImpl").Version(1, 0);
    PutBase(expected, BaseLayout{});
    // Seven optional arrays follow the base record: real arrays 1 to 3, the text array, then real
    // arrays 4 to 6.
    PutAbsentArray(expected);
    PutAbsentArray(expected);
    PutAbsentArray(expected);
    // The texts are written under the plain array head, not the text array head. An empty text
    // still takes 9 bytes: its tag, a length of 1 and the zero byte.
    expected.Tag("Optional").Put<uint8_t>(1).ArrayHead(2).Text("a").Text("");
    PutAbsentArray(expected);
    PutAbsentArray(expected);
    PutAbsentArray(expected);
    EXPECT_EQ(RecordOf(info), expected.Bytes());
}

TEST(CalibrationInformation, RecordTagSelectsTheImplementation)
{
    CRecordBytes common;
    common.Tag("CalibrationInformationCommonImpl").Version(1, 0);
    BaseLayout layout;
    layout.texts[4] = "nested";
    layout.codes[0] = 1;
    PutBase(common, layout);
    for (int i = 0; i < 3; ++i)
    {
        PutAbsentArray(common);
    }
    common.Tag("Optional").Put<uint8_t>(1).ArrayHead(1).Text("x");
    // The first slot after the text array, so these values must appear as RealArray4.
    common.Tag("Optional").Put<uint8_t>(1).ArrayHead(2).F64(1.0).F64(2.0);
    PutAbsentArray(common);
    PutAbsentArray(common);

    IHeapBinary in(common.Bytes().data(), common.Size());
    const auto read = ReadCalibrationInformation(in);
    // The cast succeeds only if the tag at the start of the record chose the extended class.
    const auto extended = std::dynamic_pointer_cast<ICalibrationInformationCommon>(read);
    ASSERT_TRUE(extended);
    EXPECT_EQ(extended->GetText5(), "nested");
    EXPECT_EQ(extended->GetPolarityCode(), 1u);
    EXPECT_EQ(extended->GetTextArray(), std::vector<std::string>{"x"});
    EXPECT_EQ(extended->GetRealArray4(), (std::vector<double>{1.0, 2.0}));
    EXPECT_FALSE(extended->HasRealArray5());
    EXPECT_TRUE(in.AtEnd()) << "the record is read exactly once";

    CRecordBytes base;
    PutBase(base, BaseLayout{});
    IHeapBinary baseIn(base.Bytes().data(), base.Size());
    const auto plain = ReadCalibrationInformation(baseIn);
    EXPECT_TRUE(std::dynamic_pointer_cast<CalibrationInformationBaseImpl>(plain));
    // Without this check, a reader that built the extended class for each record could go
    // unnoticed.
    EXPECT_FALSE(std::dynamic_pointer_cast<ICalibrationInformationCommon>(plain));
}

TEST(CalibrationInformation, EmptyCalibBinIsTagAndCount)
{
    ScratchFolder folder;
    const auto path = folder.Path() / "calib.bin";
    {
        // The inner block destroys the stream, and so closes the file, before its bytes are read.
        KORU::DRL::GENERIC::OFileBinary out(path, KORU::DRL::GENERIC::FileMode::Truncate);
        WriteCalibrationInformationMap(out, {});
    }
    // The tag 0xBFA00004 with its low byte first, then a 32-bit count of zero.
    EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{0x04, 0x00, 0xA0, 0xBF, 0, 0, 0, 0}));

    // Starts with an entry so that the clearing can be seen.
    CalibrationInformationMap map{{SpectrumTypeKey(), CreateCalibrationInformationCommon()}};
    KORU::DRL::GENERIC::IFileBinary in(path, KORU::DRL::GENERIC::FileMode::Read);
    ReadCalibrationInformationMap(map, in);
    EXPECT_TRUE(map.empty()) << "reading clears the map";
}

TEST(CalibrationInformation, CalibBinRoundTripGivesEqualObjectsInKeyOrder)
{
    CalibrationInformationMap written;
    // Inserted out of order, so the file order must come from the map's keys and not from
    // insertion.
    for (uint32_t seed : {3u, 1u, 2u})
    {
        auto info = FullCommon(seed);
        written.emplace(info->GetSpectrumTypeKey(), info);
    }
    auto base = std::make_shared<CalibrationInformationBaseImpl>();
    base->SetText2("only base");
    base->SetOptionalReal2(2.0);
    // The default key has no code present, so it cannot collide with the keys of the three seeded
    // objects, whose polarity is 1.
    written.emplace(SpectrumTypeKey(), base);

    ScratchFolder folder;
    const auto path = folder.Path() / "calib.bin";
    {
        KORU::DRL::GENERIC::OFileBinary out(path, KORU::DRL::GENERIC::FileMode::Truncate);
        WriteCalibrationInformationMap(out, written);
    }

    // The first entry after tag and count holds the smallest key.
    const std::vector<uint8_t> bytes = FileBytes(path);
    // Skips the 4-byte tag and the 4-byte count.
    IHeapBinary head(bytes.data() + 8, bytes.size() - 8);
    SpectrumTypeKey firstKey;
    Read(head, firstKey);
    EXPECT_EQ(firstKey, written.begin()->first);

    CalibrationInformationMap read;
    KORU::DRL::GENERIC::IFileBinary in(path, KORU::DRL::GENERIC::FileMode::Read);
    ReadCalibrationInformationMap(read, in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_NE(in.GetStorageFlags() & StorageFlags::OptionalTag, 0u)
        << "the records leave the optional-tag bit set";
    ASSERT_EQ(read.size(), written.size());
    for (const auto& [key, info] : written)
    {
        ASSERT_EQ(read.count(key), 1u);
        const auto& other = read.at(key);
        const auto commonWritten = std::dynamic_pointer_cast<ICalibrationInformationCommon>(info);
        const auto commonRead = std::dynamic_pointer_cast<ICalibrationInformationCommon>(other);
        // Both must be of the same class: a base record must not come back extended, nor the
        // reverse. The test stops here on a mismatch because commonRead is dereferenced below.
        ASSERT_EQ(static_cast<bool>(commonWritten), static_cast<bool>(commonRead));
        if (commonWritten)
        {
            ExpectSameCommon(*commonWritten, *commonRead);
        }
        else
        {
            ExpectSameBase(*info, *other);
        }
    }
}

TEST(CalibrationInformation, SixtyFourBitLengthsRoundTrip)
{
    CalibrationInformationMap written{{SpectrumTypeKey(1, 2, 3, 4), FullCommon(4)}};
    OHeapBinary out;
    // The reader further down is given the same flag, as the width of the counts has to be agreed
    // on both sides.
    out.SetStorageFlags(StorageFlags::Length64);
    WriteCalibrationInformationMap(out, written);
    const std::vector<uint8_t> bytes = BytesOf(out);
    // The tag takes bytes 0 to 3 and a 64-bit count bytes 4 to 11. Byte 4 holds the 1, and byte 8
    // lies in the upper half of the count; with a 32-bit count the first key would begin there.
    EXPECT_EQ(bytes[4], 1) << "64-bit count";
    EXPECT_EQ(bytes[8], 0);

    IHeapBinary in(bytes.data(), bytes.size());
    in.SetStorageFlags(StorageFlags::Length64);
    CalibrationInformationMap read;
    ReadCalibrationInformationMap(read, in);
    ASSERT_EQ(read.size(), 1u);
    // FullCommon depends only on its seed, so a second call gives an equal object. The cast to a
    // reference throws if the entry is of another class.
    ExpectSameCommon(*FullCommon(4),
                     dynamic_cast<const ICalibrationInformationCommon&>(*read.begin()->second));
}

TEST(CalibrationInformation, RepeatedKeyFailsAfterTheFirstEntryWasInserted)
{
    CRecordBytes bytes;
    bytes.U32(0xBFA00004u).U32(2);
    for (int i = 0; i < 2; ++i)
    {
        // PutKey writes the same key both times, and the count of 2 makes the reader go on to the
        // second entry.
        PutKey(bytes);
        PutBase(bytes, BaseLayout{});
    }
    CalibrationInformationMap map;
    try
    {
        ReadMapFrom(bytes.Bytes(), map);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Could not read calibration information - entry double");
    }
    // The failure does not undo the first insertion, so a caller that catches the exception is
    // left with a partly filled map.
    EXPECT_EQ(map.size(), 1u);
}

TEST(CalibrationInformation, ForeignTagsAndVersionsAreRefused)
{
    CRecordBytes unknown;
    // Nothing follows the version, so the refusal must come from the tag and not from the fields
    // of a record.
    unknown.Tag("SomeOtherRecord").Version(1, 0);
    IHeapBinary unknownIn(unknown.Bytes().data(), unknown.Size());
    try
    {
        ReadCalibrationInformation(unknownIn);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Unsupported calibration information type for deserializati");
    }

    struct Case
    {
        const char* name;
        CRecordBytes bytes;
        int64_t code;
    };
    std::vector<Case> cases;
    // The tag of an array where the tag of the map is expected.
    cases.push_back({"map tag", CRecordBytes().U32(0xBFA00001u).U32(0), 25});
    {
        CRecordBytes b;
        b.U32(0xBFA00004u).U32(1);
        PutKey(b);
        // The tag is right, but the major version is 2 where the valid records have 1.
        b.Tag("CalibrationInformationBaseImpl").Version(2, 0);
        cases.push_back({"record version", b, 32});
    }
    {
        CRecordBytes b;
        b.U32(0xBFA00004u).U32(1);
        PutKey(b);
        // After the head of a common record the tag of a base record must follow; repeating the
        // outer tag gives the same code as a wrong map tag.
        b.Tag("CalibrationInformationCommonImpl").Version(1, 0).Tag("CalibrationInformationCommonImpl");
        cases.push_back({"nested base tag", b, 25});
    }
    for (const Case& c : cases)
    {
        CalibrationInformationMap map;
        // SupportCodeOf gives -1 when nothing is thrown, so a record accepted by mistake also
        // fails the comparison.
        EXPECT_EQ(SupportCodeOf([&] { ReadMapFrom(c.bytes.Bytes(), map); }), c.code) << c.name;
    }
}

TEST(CalibrationInformation, WritingAnEntryWithoutImplementationWritesNothing)
{
    // One entry is valid and the other holds a null pointer, so the map as a whole cannot be
    // written.
    CalibrationInformationMap map{{SpectrumTypeKey(), CreateCalibrationInformationCommon()},
                                  {SpectrumTypeKey(1, 1, 1, 1), nullptr}};
    OHeapBinary out;
    try
    {
        WriteCalibrationInformationMap(out, map);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Unsupported implementation");
    }
    // Tag and count come ahead of the entries, so a length of zero means that the bad entry was
    // found before either of them reached the stream.
    EXPECT_EQ(out.GetCount(), 0u) << "nothing of the map was written";
}

// Every cut of a valid calib.bin fails with an exception, and counts and
// lengths claiming more than the bytes left fail with the foundation's
// out-of-bounds code before anything of that size is allocated.
TEST(CalibrationInformation, TruncatedAndInflatedRecordsFailCleanly)
{
    // One full common record and one base record, so that the cuts fall inside many kinds of
    // field.
    CalibrationInformationMap written{
        {SpectrumTypeKey(1, 2, 3, 4), FullCommon(4)},
        {SpectrumTypeKey(), std::make_shared<CalibrationInformationBaseImpl>()}};
    OHeapBinary out;
    WriteCalibrationInformationMap(out, written);
    const std::vector<uint8_t> full = BytesOf(out);
    // Runs from the empty input to one byte short of the end; the full length is left out because
    // it is valid.
    for (std::size_t n = 0; n < full.size(); ++n)
    {
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        CalibrationInformationMap map;
        IHeapBinary in(cut.data(), cut.size());
        // The class of the exception is left open, since it may depend on the field in which the
        // cut falls.
        EXPECT_ANY_THROW(ReadCalibrationInformationMap(map, in)) << "cut at " << n;
    }

    struct Case
    {
        const char* name;
        CRecordBytes bytes;
    };
    std::vector<Case> cases;
    // Claims 0xFFFFFFFF entries with no byte after the count.
    cases.push_back({"map count", CRecordBytes().U32(0xBFA00004u).U32(0xFFFFFFFFu)});
    {
        CRecordBytes b;
        b.U32(0xBFA00004u).U32(1);
        PutKey(b);
        // The first text of the base record claims 0x7FFFFFF0 bytes and the input ends right
        // there.
        b.Tag("CalibrationInformationBaseImpl").Version(1, 0).U32(0xBFAB271Du).U32(0x7FFFFFF0u);
        cases.push_back({"text length", b});
    }
    {
        CRecordBytes b;
        b.U32(0xBFA00004u).U32(1);
        PutKey(b);
        b.Tag("CalibrationInformationCommonImpl").Version(1, 0);
        PutBase(b, BaseLayout{});
        // 0x20000000 reals of 8 bytes make 0x100000000 bytes, which is zero in 32 bits. A size
        // check done in 32 bits would let this count pass.
        b.Tag("Optional").Put<uint8_t>(1).ArrayHead(0x20000000u).F64(1.0);
        cases.push_back({"real array count", b});
    }
    {
        CRecordBytes b;
        b.U32(0xBFA00004u).U32(1);
        PutKey(b);
        b.Tag("CalibrationInformationCommonImpl").Version(1, 0);
        PutBase(b, BaseLayout{});
        // The three absent real arrays bring the reader to the slot of the text array.
        PutAbsentArray(b);
        PutAbsentArray(b);
        PutAbsentArray(b);
        // Texts vary in length, so no fixed element size gives the total; yet even at one byte
        // each, this many could not fit in the bytes left.
        b.Tag("Optional").Put<uint8_t>(1).ArrayHead(0xFFFFFFFFu).Text("a");
        cases.push_back({"text array count", b});
    }
    for (const Case& c : cases)
    {
        CalibrationInformationMap map;
        // The one code for all four shows that each count is stopped by the bounds check and not
        // by a failed allocation, which would be an exception of another class.
        EXPECT_EQ(SupportCodeOf([&] { ReadMapFrom(c.bytes.Bytes(), map); }), 21) << c.name;
    }
}

} // namespace
