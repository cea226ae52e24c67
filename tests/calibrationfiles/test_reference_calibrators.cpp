/*
 * Checks how a CReferenceCalibrators collection is searched, merged, read, written and turned into
 * calibration status records. Collections come either from With, which adds entries directly, or
 * from hand-built records passed to Read. Entry order matters throughout, because Find and the
 * merges act on the first entry whose polarity key matches, and key 2 matches any key.
 * Transformators are identified by their c0 through C0Of, so a test can tell which calibrator
 * ended up in which entry.
 */
#include "calibrationfiles/ReferenceCalibrators.h"
#include "tests/calibrationfiles/CalibrationTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include <typeinfo>

namespace
{

using namespace KORU::TEST::CALFILE;
using KORU::TEST::CRecordBytes;
using KORU::TEST::CRecordReader;

class ReferenceCalibratorsTest : public ::testing::Test
{
protected:
    void SetUp() override { KORU::TEST::WUN::RegisterClasses(); }

    // Builds a collection from pairs of polarity key and c0, in the order given. The second key is
    // 0 in these entries.
    static CReferenceCalibrators With(std::initializer_list<std::pair<int32_t, double>> entries)
    {
        CReferenceCalibrators collection;
        for (const auto& [key, c0] : entries)
        {
            collection.AddEntry({key, 0, TransformatorOf(TOF(c0))});
        }
        return collection;
    }

    // The c0 of the calibrator found for the key; 0 when none is found.
    static double Found(const CReferenceCalibrators& collection, uint32_t key)
    {
        // The entries from With have second key 0, so a match in spite of 99 shows that the second
        // key does not take part in the search.
        uint32_t second = 99;
        // Starts as a valid pointer so that the null check below proves that a failed Find resets
        // it. The collection must hold at least one entry, or front() is undefined.
        const TransformatorPtr* found = &collection.GetEntries().front().m_Transformator;
        if (!collection.Find(key, second, found))
        {
            EXPECT_EQ(found, nullptr);
            return 0.0;
        }
        return C0Of(*found);
    }

    // Recovers c0 by comparing with calibrators built from the four candidates. A calibrator with
    // another c0 gives -1, so tests must stay with 1.0 to 4.0 or extend the list.
    static double C0Of(const TransformatorPtr& t)
    {
        for (double c0 : {1.0, 2.0, 3.0, 4.0})
        {
            if (SameCalibration(t, TransformatorOf(TOF(c0))))
            {
                return c0;
            }
        }
        return -1.0;
    }
};

TEST_F(ReferenceCalibratorsTest, FindTakesTheFirstMatchingEntryWithTwoMatchingEverything)
{
    const CReferenceCalibrators collection = With({{1, 1.0}, {2, 2.0}, {0, 3.0}});
    // Key 2 matches the very first entry. Key 0 passes over the key 1 entry and stops at the key 2
    // entry with 2.0, before it gets to its own entry with 3.0.
    EXPECT_EQ(Found(collection, 2), 1.0);
    EXPECT_EQ(Found(collection, 0), 2.0);
    EXPECT_EQ(Found(collection, 1), 1.0);
    EXPECT_EQ(Found(With({{1, 1.0}}), 0), 0.0);
}

TEST_F(ReferenceCalibratorsTest, MergeReplacesTheTransformatorOfTheFirstMatchOrAppends)
{
    CReferenceCalibrators merged;
    // Starting from empty, the entries for 0 and 1 are appended; the second entry for 0 then finds
    // the first one and replaces its 1.0 with 3.0, which leaves two entries.
    EXPECT_TRUE(merged.Merge(With({{0, 1.0}, {1, 2.0}, {0, 3.0}})));
    ASSERT_EQ(merged.GetEntries().size(), 2u);
    EXPECT_EQ(merged.GetEntries()[0].m_PolarityKey, 0);
    EXPECT_EQ(C0Of(merged.GetEntries()[0].m_Transformator), 3.0);
    EXPECT_EQ(merged.GetEntries()[1].m_PolarityKey, 1);

    // A key-2 entry replaces the first entry whatever its key, and keeps
    // that entry's keys.
    CReferenceCalibrators both = With({{2, 1.0}});
    both.MergeFrom(With({{0, 4.0}}));
    ASSERT_EQ(both.GetEntries().size(), 1u);
    EXPECT_EQ(both.GetEntries()[0].m_PolarityKey, 2);
    EXPECT_EQ(C0Of(both.GetEntries()[0].m_Transformator), 4.0);

    // Another implementation of the interface, with just enough in it to be instantiated. It
    // serves to show what Merge does with an argument that is not a CReferenceCalibrators.
    struct CForeign final : IReferenceCalibrators
    {
        void Add(int32_t&, int32_t&, CalibrationTransformatorPtr&) override {}
        bool Find(uint32_t&, uint32_t&, const CalibrationTransformatorPtr*&) const override { return false; }
        bool Merge(const IReferenceCalibrators&) override { return false; }
        bool MergeFrom(const IReferenceCalibrators&) override { return false; }
        bool GetFlag() const override { return false; }
        void SetFlag(bool) override {}
        KORU::DRL::GENERIC::OBinaryBase& Write(KORU::DRL::GENERIC::OBinaryBase& s) const override
        {
            return s;
        }
        void Read(KORU::DRL::GENERIC::IBinaryBase&) override {}
        bool IsEmpty() const override { return true; }
        void AppendMatchingCalibrationStatus(CalibrationStatusList&, const IReferenceCalibrators*,
                                             KORU::DRL::GENERIC::CDateTimeTZI, uint32_t,
                                             const std::string&) const override
        {
        }
        void AppendCalibrationStatus(CalibrationStatusList&, KORU::DRL::GENERIC::CDateTimeTZI, uint32_t,
                                     const std::string&) const override
        {
        }
        CalibrationStatusList& GetCalibrationStatusList() override { return m_List; }
        const CalibrationStatusList& GetCalibrationStatusList() const override { return m_List; }
        CalibrationStatusList m_List;
    };
    // The wrong type has to surface as an exception; returning false would look like an ordinary
    // merge result.
    EXPECT_THROW(merged.Merge(CForeign()), std::bad_cast);
}

// A "CReferenceCalibrators" record whose entries are of the entry version
// with TOF calibrators of the given c0 values.
CRecordBytes Collection(uint16_t minor, std::initializer_list<std::pair<int32_t, double>> entries,
                        bool withStatus = true)
{
    CRecordBytes r;
    // Collection and entries get the same minor version here, though Read goes by the version in
    // each entry's own head.
    r.Head("CReferenceCalibrators", 0, minor).ArrayHead(static_cast<uint32_t>(entries.size()));
    for (const auto& [key, c0] : entries)
    {
        // The second key is a fixed 5, which differs from the 0 used by With, so a test can see
        // that it was read from the record.
        r.Head("ReferenceCalibrator", 0, minor).I32(key).I32(5);
        // The entry version decides how the calibrator is stored: as text in 0.1, as binary data
        // in 0.2 and as a record of its own in 0.3.
        if (minor == 1)
        {
            TextCalibrator(r, TOF(c0));
        }
        else if (minor == 2)
        {
            BinaryCalibrator(r, TOF(c0));
        }
        else
        {
            CalibratorRecord(r, TOF(c0));
        }
    }
    if (withStatus)
    {
        r.Head("CCalibrationStati", 0, 1).ArrayHead(0);
    }
    return r;
}

TEST_F(ReferenceCalibratorsTest, ReadKeepsEntriesOfOnePolarityInEveryVersion)
{
    for (uint16_t minor : std::initializer_list<uint16_t>{1, 2, 3})
    {
        SCOPED_TRACE(minor);
        // The middle entry has key 2, which names no single polarity, so Read drops it and keeps
        // those with 0 and 1. Version 0.1 is written without the status list that later versions
        // end with.
        CRecordReader in(Collection(minor, {{0, 1.0}, {2, 2.0}, {1, 3.0}}, minor != 1));
        // This entry must be gone afterwards: Read replaces the entries instead of adding to them,
        // so two are expected and not three.
        CReferenceCalibrators collection = With({{1, 4.0}});
        collection.GetCalibrationStatusList().resize(2);
        collection.Read(in.Stream());
        EXPECT_TRUE(in.AtEnd());
        ASSERT_EQ(collection.GetEntries().size(), 2u);
        EXPECT_EQ(collection.GetEntries()[0].m_PolarityKey, 0);
        EXPECT_EQ(collection.GetEntries()[0].m_SecondKey, 5);
        EXPECT_EQ(C0Of(collection.GetEntries()[0].m_Transformator), 1.0);
        EXPECT_EQ(collection.GetEntries()[1].m_PolarityKey, 1);
        EXPECT_EQ(C0Of(collection.GetEntries()[1].m_Transformator), 3.0);
        // Version 0.1 carries no status list and leaves it as it was.
        EXPECT_EQ(collection.GetCalibrationStatusList().size(), minor == 1 ? 2u : 0u);
    }
}

TEST_F(ReferenceCalibratorsTest, EntriesWithoutUsableCalibratorAreDropped)
{
    CRecordBytes r;
    r.Head("CReferenceCalibrators", 0, 2).ArrayHead(3);
    // The calibrator data of this entry cannot be turned into a calibrator. Only this entry is
    // lost, and reading goes on with the next.
    r.Head("ReferenceCalibrator", 0, 2).I32(0).I32(0).Value(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF});
    // A head with version 2.0 stands where the calibrator belongs. The next entry starts right
    // after it, so the read must take this head and nothing more before it drops the entry.
    r.Head("ReferenceCalibrator", 0, 3).I32(1).I32(0).Head("ReferenceCalibrator", 2, 0);
    // Has the same key as the dropped entry before it and is the only one with a usable
    // calibrator, so its 2.0 is what remains.
    r.Head("ReferenceCalibrator", 0, 3).I32(1).I32(0);
    CalibratorRecord(r, TOF(2.0));
    r.Head("CCalibrationStati", 0, 1).ArrayHead(0);
    CRecordReader in(r);
    CReferenceCalibrators collection;
    collection.Read(in.Stream());
    ASSERT_EQ(collection.GetEntries().size(), 1u);
    EXPECT_EQ(C0Of(collection.GetEntries()[0].m_Transformator), 2.0);
}

TEST_F(ReferenceCalibratorsTest, OldRecordsDropTemperatureCompensatedTOF2WithOneCalibrationTemperature)
{
    KORU::QOR::CTOF2TemperatureCompensatedCalibrationConstants single;
    single.SetCompensation(KORU::TEST::WUN::TOF2Constants(), false, 1, {20.0}, {23.0}, {10.0});
    const CCalibrator oneSensor(single);
    const CCalibrator twoSensors(KORU::TEST::WUN::TCTOF2Constants(23.0));
    for (uint16_t minor : std::initializer_list<uint16_t>{2, 3})
    {
        SCOPED_TRACE(minor);
        CRecordBytes r;
        r.Head("CReferenceCalibrators", 0, minor).ArrayHead(2);
        // The pairs hold pointers, so the calibrators are not copied into the list. The one to be
        // dropped comes first, with key 0.
        for (const auto& [key, calibrator] : {std::pair{0, &oneSensor}, std::pair{1, &twoSensors}})
        {
            r.Head("ReferenceCalibrator", 0, minor).I32(key).I32(0);
            minor == 2 ? BinaryCalibrator(r, *calibrator) : CalibratorRecord(r, *calibrator);
        }
        r.Head("CCalibrationStati", 0, 1).ArrayHead(0);
        CRecordReader in(r);
        CReferenceCalibrators collection;
        collection.Read(in.Stream());
        // Version 0.2 loses the entry with key 0 and keeps one, version 0.3 keeps both. The last
        // entry has key 1 either way, which shows that the right one was dropped.
        ASSERT_EQ(collection.GetEntries().size(), minor == 2 ? 1u : 2u);
        EXPECT_EQ(collection.GetEntries().back().m_PolarityKey, 1);
    }
}

TEST_F(ReferenceCalibratorsTest, UnknownVersionsAreWrongFileFormat)
{
    {
        CRecordBytes r;
        r.Head("CReferenceCalibrators", 0, 4);
        CRecordReader in(r);
        ExpectWrongFormat([&] { CReferenceCalibrators().Read(in.Stream()); });
    }
    {
        CRecordBytes r;
        // The collection's own version is accepted here and the entry's is not. A bad entry
        // version fails the whole read, while an unusable calibrator costs only its entry.
        r.Head("CReferenceCalibrators", 0, 3).ArrayHead(1).Head("ReferenceCalibrator", 1, 0);
        CRecordReader in(r);
        ExpectWrongFormat([&] { CReferenceCalibrators().Read(in.Stream()); });
    }
}

TEST_F(ReferenceCalibratorsTest, WrittenCollectionReadsBack)
{
    CReferenceCalibrators written = With({{0, 1.0}, {1, 2.0}});
    written.GetCalibrationStatusList().resize(1);
    // A text in the status list shows that its contents survive the round trip, not just its
    // length.
    written.GetCalibrationStatusList()[0].m_Text1 = "kept";
    KORU::DRL::GENERIC::OHeapBinary out;
    written.Write(out);
    KORU::DRL::GENERIC::IHeapBinary in(out);
    CReferenceCalibrators read;
    read.Read(in);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(read.GetEntries().size(), 2u);
    EXPECT_EQ(C0Of(read.GetEntries()[1].m_Transformator), 2.0);
    ASSERT_EQ(read.GetCalibrationStatusList().size(), 1u);
    EXPECT_EQ(read.GetCalibrationStatusList()[0].m_Text1, "kept");
}

TEST_F(ReferenceCalibratorsTest, StatusRecordsAreAppendedPerEntry)
{
    const CReferenceCalibrators collection = With({{0, 1.0}, {1, 2.0}, {0, 3.0}});
    CalibrationStatusList output;
    // Without another collection to match against, nothing is appended, not even records without a
    // previous state.
    collection.AppendMatchingCalibrationStatus(output, nullptr, Time(1), 7, "x");
    EXPECT_TRUE(output.empty());

    collection.AppendCalibrationStatus(output, Time(2), 7, "fresh");
    ASSERT_EQ(output.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(output[i].m_PolarityKey, collection.GetEntries()[i].m_PolarityKey);
        EXPECT_EQ(output[i].m_StatusCode, 7u);
        EXPECT_EQ(output[i].m_StatusText, "fresh");
        EXPECT_EQ(output[i].m_Time, Time(2));
        EXPECT_EQ(output[i].m_Transformator4, collection.GetEntries()[i].m_Transformator);
        // A TOF calibration with a quadratic term.
        EXPECT_EQ(output[i].m_CalibrationType, 1u);
    }

    CReferenceCalibrators other;
    // The status records come from the collection itself, so their keys are 0, 1 and 0, and only
    // the middle one is marked with a text.
    other.GetCalibrationStatusList() = output;
    other.GetCalibrationStatusList()[1].m_Text1 = "of key 1";
    CalibrationStatusList matched;
    // The entry with key 1 takes over the text of the status record with that key, gets the new
    // code 9 and Time(3), and keeps the record's former Time(2) as its previous time.
    collection.AppendMatchingCalibrationStatus(matched, &other, Time(3), 9, "again");
    ASSERT_EQ(matched.size(), 3u);
    EXPECT_EQ(matched[1].m_Text1, "of key 1");
    EXPECT_EQ(matched[1].m_StatusCode, 9u);
    EXPECT_EQ(matched[1].m_StatusText, "again");
    EXPECT_EQ(matched[1].m_Time, Time(3));
    EXPECT_EQ(matched[1].m_PreviousTime, Time(2));
}

TEST_F(ReferenceCalibratorsTest, CalibrationTypeFollowsTheFormOfTheCurve)
{
    EXPECT_EQ(ClassifyCalibrationType(TransformatorOf(TOF())), 1u);
    EXPECT_EQ(ClassifyCalibrationType(TransformatorOf(TOF2())), 6u);
    EXPECT_EQ(ClassifyCalibrationType(TransformatorOf(Linear())), 0u);
    // A null transformator is allowed and gives a value of its own, apart from the types above.
    EXPECT_EQ(ClassifyCalibrationType(TransformatorPtr()), 0xFFFFu);
}

} // namespace
