// The quick-information record and the companion entry that carries it:
// initial values, precursor masses and the serialised calibration, the
// stored entry form, and bodies whose offsets or sizes do not fit.
#include "LayoutTestSupport.h"
#include "QelObjectTestSupport.h"

#include "formats/qel/objects/QuickInfoOps.h"

#include <gtest/gtest.h>

using namespace KORU::OMRA;
using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;

namespace
{

// Takes the entry by non-const reference because Encode is called on the caller's object and not
// on a copy.
std::vector<uint8_t> Encoded(QuickInfoEntry& entry)
{
    CBlockWriter out;
    entry.Encode(out);
    return out.ToVector();
}

// Besides decoding, checks that the reader stops exactly at the last byte, so a field that is read
// too short or too long fails in each test that decodes. When Decode throws, that check is not
// reached and the exception passes to the caller.
QuickInfoEntry Decoded(const std::vector<uint8_t>& bytes)
{
    QuickInfoEntry entry;
    CBlockReader in(bytes);
    entry.Decode(in);
    EXPECT_EQ(in.Tell(), bytes.size());
    return entry;
}

// Registers the test factory before each test and holds it for the test's duration, so that a test
// can serialise a calibration itself and compare the bytes with those in the record.
class QuickInfo : public ::testing::Test
{
protected:
    void SetUp() override { m_Factory = RegisterTestFactory(); }

    Koru::ZOP::CZOPPtr<CTestSerializationFactory> m_Factory;
};

} // namespace

TEST_F(QuickInfo, RecordWithoutListsIsStoredAsItsSixtyBytes)
{
    QuickInfoEntry entry;
    const std::vector<uint8_t> bytes = Encoded(entry);
    // A head of 12 bytes comes before the record. It holds the body size at 0, the record offset
    // at 4, the extension offset at 8 and the extension count at 10, which gives 12 + 60 = 72
    // here.
    ASSERT_EQ(bytes.size(), 12u + 60u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 0), 72u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 4), 12u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 8), 0u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 10), 0u);
    // The record: size 60, no list offsets, the unset markers.
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 12), 60u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 14), 0u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 16), 0u);
    // These offsets count from the start of the record, so the 12 bytes of the head are added. An
    // unset float is stored as -1 and not as 0, which keeps a real value of 0 distinguishable.
    for (size_t offset : {28u, 32u, 36u, 40u, 44u, 52u})
    {
        EXPECT_EQ(ValueAt<float>(bytes, 12 + offset), -1.0f) << offset;
    }
    // Byte 50 is the precursor count and starts at 0, while the single-byte codes around it use
    // 255 for unset.
    EXPECT_EQ(bytes[12 + 48], 255);
    EXPECT_EQ(bytes[12 + 49], 255);
    EXPECT_EQ(bytes[12 + 50], 0);
    EXPECT_EQ(bytes[12 + 51], 255);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 12 + 56), 0u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 12 + 58), 0u);
}

TEST_F(QuickInfo, CalibrationIsSplitIntoTwoHeadWordsAndTheRest)
{
    QuickInfoRecord record;
    SetCalibration(record, CalibrationTransformatorPtr());
    EXPECT_EQ(record.CalibrationHead1, 0);
    EXPECT_TRUE(record.CalibrationData.empty());

    SetCalibration(record, MakeTestTransformator(2.0, 3.0));
    std::vector<uint8_t> serialised;
    m_Factory->Serialize(MakeTestTransformator(2.0, 3.0), serialised);
    // The first four serialised bytes become two little-endian words: bytes 0x34, 0x12 would give
    // 0x1234. The remainder stays a byte list, so a reader has to join the three parts again.
    EXPECT_EQ(record.CalibrationHead1, serialised[0] | (serialised[1] << 8));
    EXPECT_EQ(record.CalibrationHead2, serialised[2] | (serialised[3] << 8));
    EXPECT_EQ(record.CalibrationData, std::vector<uint8_t>(serialised.begin() + 4, serialised.end()));

    // Stored without precursors, the calibration bytes follow the fixed part.
    QuickInfoEntry entry;
    entry.Record = record;
    const std::vector<uint8_t> bytes = Encoded(entry);
    // An absent precursor list has offset 0, not the place where it would have been. The
    // calibration then starts at 60, and the record size covers its 22 bytes: 60 + 26 - 4 = 82.
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 12 + 2), 0u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 12 + 4), 60u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 12), 60u + serialised.size() - 4);

    // A form of four bytes or fewer leaves no calibration bytes.
    auto shortForm = Koru::ZOP::NewZOPObject<CTestTransformator>(-1.0, 1.0);
    // The record still holds the longer calibration from above, so the empty list also shows that
    // old bytes do not survive a shorter form.
    SetCalibration(record, shortForm);
    EXPECT_EQ(record.CalibrationHead1, 0xFFFF);
    EXPECT_EQ(record.CalibrationHead2, 0xFFFF);
    EXPECT_TRUE(record.CalibrationData.empty());
}

TEST_F(QuickInfo, EntryRoundTripsThroughItsStoredForm)
{
    QuickInfoEntry entry;
    QuickInfoRecord& record = entry.Record;
    record.TimeStamp = 0x123456789;
    record.SegmentNumber = 2;
    record.SpectrumNumber = 9;
    record.SpectrumKinds = 3;
    record.IntervalLow = 100.5f;
    record.Polarity = 1;
    SetPrecursorMasses(record, {500.5f, 250.25f});
    record.PrecursorCount = 2;
    SetCalibration(record, MakeTestTransformator(1.0, 2.0));
    ExtensionRecord& item = entry.Items.emplace_back();
    item.m_Payload.Write("payload", 7);

    const std::vector<uint8_t> bytes = Encoded(entry);
    // Two precursor floats take 8 bytes and the calibration 22, which makes a record of 90. The
    // items therefore start at 12 + 90 = 102, and one item of 24 head bytes and 7 payload bytes
    // ends the body at 133.
    const uint32_t recordSize = 60 + 8 + 22;
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 0), 12 + recordSize + 24 + 7);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 8), 12 + recordSize);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 10), 1u);

    const QuickInfoEntry back = Decoded(bytes);
    EXPECT_EQ(back.Record.TimeStamp, 0x123456789u);
    EXPECT_EQ(back.Record.SpectrumNumber, 9u);
    EXPECT_EQ(back.Record.IntervalLow, 100.5f);
    EXPECT_EQ(back.Record.PrecursorMasses, (std::vector<float>{500.5f, 250.25f}));
    EXPECT_EQ(back.Record.CalibrationHead1, record.CalibrationHead1);
    EXPECT_EQ(back.Record.CalibrationData, record.CalibrationData);
    ASSERT_EQ(back.Items.size(), 1u);
    EXPECT_EQ(back.Items[0].m_Payload, item.m_Payload);

    // The reset has to undo each kind of content: items, lists, set values and the body size.
    // Polarity goes from 1 back to its unset marker 255, not to 0.
    ResetQuickInfoEntry(entry);
    EXPECT_TRUE(entry.Items.empty());
    EXPECT_TRUE(entry.Record.PrecursorMasses.empty());
    EXPECT_EQ(entry.Record.IntervalLow, -1.0f);
    EXPECT_EQ(entry.Record.Polarity, 255);
    EXPECT_EQ(entry.BodySize, 0u);
}

// Offsets and sizes of a body are checked against the record and the body
// before anything is read or allocated.
TEST_F(QuickInfo, BodiesWhoseOffsetsOrSizesDoNotFitAreIncomplete)
{
    // The entry has one precursor, a calibration and one item, so each offset, count and size
    // altered below belongs to something that is present. The record is 60 + 4 + 22 = 86 bytes and
    // the item starts at 98.
    QuickInfoEntry entry;
    SetPrecursorMasses(entry.Record, {1.0f});
    SetCalibration(entry.Record, MakeTestTransformator(1.0, 2.0));
    entry.Items.emplace_back().m_Payload.Write("x", 1);
    const std::vector<uint8_t> good = Encoded(entry);
    const uint16_t recordSize = ValueAt<uint16_t>(good, 12);

    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;
        int width;
    };
    // Offsets count from the start of the body; 14 and 16 are the list offsets at 2 and 4 within
    // the record. Both directions are covered: a size of 4 is less than the head of 12, and 255
    // precursors would need 1020 bytes in a record of 86.
    const Case cases[] = {
        {"body size beyond the bytes", 0, 0x7FFFFFFF, 4},
        {"body size below its head", 0, 4, 4},
        {"record offset beyond the body", 4, 0xFFF0, 2},
        {"record size below the fixed part", 12, 20, 2},
        {"record size beyond the body", 12, 0xFFFF, 2},
        {"precursor offset beyond the record", 14, 0xFFF0, 2},
        {"precursor count beyond the record", 12 + 50, 255, 1},
        {"calibration offset beyond the record", 16, 0xFFF0, 2},
        {"extension offset beyond the body", 8, 0xFFF0, 2},
        {"extension count beyond the body", 10, 400, 2},
        {"item size beyond the body", 12u + recordSize, 0xFFFF, 2},
        {"item size below its head", 12u + recordSize, 3, 2},
    };
    for (const Case& c : cases)
    {
        // Starting from the good bytes each time keeps a single field wrong per case.
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < c.width; ++i)
        {
            // Writes the value with its lowest byte first, as the format stores it: 0xFFF0 with
            // width 2 becomes 0xF0, 0xFF. Bytes beyond the width keep their good values.
            bytes[c.offset + static_cast<size_t>(i)] = static_cast<uint8_t>(c.value >> (8 * i));
        }
        std::string text;
        EXPECT_EQ(ContentCode([&] { Decoded(bytes); }, &text), 100u) << c.what;
        EXPECT_EQ(text, "reading incomplete") << c.what;
    }
}

TEST_F(QuickInfo, ListsThatTheRecordCannotHoldAreRefused)
{
    QuickInfoRecord record;
    // The count is stored in one byte, so 255 masses are the most a record can hold. A refused
    // list leaves the record as it was.
    EXPECT_EQ(ContentCode([&] { SetPrecursorMasses(record, std::vector<float>(256, 1.0f)); }), 5u);
    EXPECT_TRUE(record.PrecursorMasses.empty());
    SetPrecursorMasses(record, std::vector<float>(255, 1.0f));

    auto big = Koru::ZOP::NewZOPObject<CTestTransformator>(1.0, 1.0);
    // 60 + 4 x 255 + (26 + padding - 4) reaches 65536 with this padding.
    big->m_Padding = 65536 - 60 - 1020 - 22;
    EXPECT_EQ(ContentCode([&] { SetCalibration(record, big); }), 5u);
    EXPECT_TRUE(record.CalibrationData.empty());
    // One byte less gives 60 + 1020 + 64455 = 65535, the largest value of the 16-bit record size.
    // The precursor list set earlier counts towards this limit, so the room for a calibration
    // depends on it.
    big->m_Padding -= 1;
    SetCalibration(record, big);
    EXPECT_EQ(record.CalibrationData.size(), 65535u - 60 - 1020);
}
