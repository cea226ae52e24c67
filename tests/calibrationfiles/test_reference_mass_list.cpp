/*
 * Checks the readers of reference mass lists, of lock-mass recalibration parameters and of
 * calibrator managers against hand-built records. The parameters contain a mass list, so the
 * MassList helper builds the bytes for both. Accepted versions are read to the end and compared
 * field by field, while unknown versions and a negative count must raise the CACException that
 * ExpectWrongFormat looks for. Counts larger than the data must instead end in the stream's own
 * CDrlSuppException.
 */
#include "calibrationfiles/CACException.h"
#include "calibrationfiles/CalibratorManager.h"
#include "calibrationfiles/ReferenceMassList.h"
#include "foundation/DrlException.h"
#include "tests/calibrationfiles/RecordBytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using KORU::TEST::CRecordBytes;
using KORU::TEST::CRecordReader;

// Passes only if read throws a CACException with exactly this text, class name and code. Other
// exception types are not caught here and fail the test by escaping from it.
void ExpectWrongFormat(const std::function<void()>& read)
{
    try
    {
        read();
        ADD_FAILURE() << "no CACException";
    }
    catch (const CACException& e)
    {
        EXPECT_EQ(e.GetMessage(), "Wrong file format");
        EXPECT_EQ(e.GetClassName(), "CACException");
        EXPECT_EQ(e.GetCode(), 0xFFFFFFFFu);
        EXPECT_GE(e.GetLine(), 1);
    }
}

// Takes the minor version before the major one, while Head takes the major first: MassList(r, 1,
// 0, 2) writes version 0.1. The count is written as given and the masses are left to the caller,
// so a test can make the two disagree.
CRecordBytes& MassList(CRecordBytes& r, uint16_t minor, uint16_t major, int32_t count)
{
    return r.Head("CReferenceMassList", major, minor).Text("APCI").Text("lock masses").I32(count);
}

TEST(ReferenceMassListTest, OldVersionMassesHaveNoSecondText)
{
    CRecordBytes r;
    MassList(r, 1, 0, 2).Text("a").F64(121.05).U32(1).Text("b").F64(922.01).U32(2);
    CRecordReader in(r);
    CReferenceMassList list;
    // A leftover mass that must disappear, since the read replaces the list. Two masses are
    // expected afterwards, not three.
    list.m_Masses.push_back({"old", 1.0, 1, "old"});
    ReadReferenceMassList(in.Stream(), list);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(list.m_Ionization, "APCI");
    EXPECT_EQ(list.m_Name, "lock masses");
    ASSERT_EQ(list.m_Masses.size(), 2u);
    EXPECT_EQ(list.m_Masses[0], (CReferenceMassList::CReferenceMass{"a", 121.05, 1, ""}));
    EXPECT_EQ(list.m_Masses[1], (CReferenceMassList::CReferenceMass{"b", 922.01, 2, ""}));
    // Reading a list on its own does not mark it as set; ReadRecalibrationParams does that for the
    // lists it fills.
    EXPECT_FALSE(list.m_bSet);
}

TEST(ReferenceMassListTest, CurrentVersionReadsTheSecondText)
{
    CRecordBytes r;
    MassList(r, 0, 1, 1).Text("a").F64(121.05).U32(7).Text("second");
    CRecordReader in(r);
    CReferenceMassList list;
    ReadReferenceMassList(in.Stream(), list);
    ASSERT_EQ(list.m_Masses.size(), 1u);
    EXPECT_EQ(list.m_Masses[0], (CReferenceMassList::CReferenceMass{"a", 121.05, 7, "second"}));
}

TEST(ReferenceMassListTest, BadCountsAndVersionsAreRefusedBeforeAnythingIsAllocated)
{
    {
        CRecordBytes r;
        MassList(r, 0, 1, -1);
        CRecordReader in(r);
        CReferenceMassList list;
        ExpectWrongFormat([&] { ReadReferenceMassList(in.Stream(), list); });
    }
    {
        // A count that the bytes left cannot hold fails with the stream's
        // out-of-data error, not with an allocation of that size.
        CRecordBytes r;
        MassList(r, 0, 1, 0x7FFFFFFF).Text("a");
        CRecordReader in(r);
        CReferenceMassList list;
        try
        {
            ReadReferenceMassList(in.Stream(), list);
            ADD_FAILURE() << "no exception";
        }
        catch (const KORU::DRL::GENERIC::CDrlSuppException& e)
        {
            EXPECT_EQ(e.GetSuppCode(), 21u);
        }
        // The only mass begun breaks off after its first text, so it must not show up as a
        // half-filled element.
        EXPECT_TRUE(list.m_Masses.empty());
    }
    // The versions right after the accepted 0.1 and 1.0, and a new major version. The count is 0,
    // so nothing but the version can be at fault.
    for (const auto& [major, minor] : {std::pair{0, 2}, std::pair{1, 1}, std::pair{2, 0}})
    {
        CRecordBytes r;
        MassList(r, static_cast<uint16_t>(minor), static_cast<uint16_t>(major), 0);
        CRecordReader in(r);
        CReferenceMassList list;
        ExpectWrongFormat([&] { ReadReferenceMassList(in.Stream(), list); });
    }
}

TEST(RecalibrationParamsTest, VersionsReadTheirFieldsAndBothMassListsAreSet)
{
    const struct
    {
        uint16_t major, minor;
        // True for versions whose record has a bool after the mass list. The reader has to step
        // over it, or the fields behind it would be read from the wrong place.
        bool droppedBool;
        // True for versions that end with the second and third parameter. The others must come out
        // as 100.0 and 0, the values of parameters the record does not carry.
        bool trailing;
        double parameter2;
        uint32_t parameter3;
    } cases[] = {
        {0, 1, false, false, 100.0, 0},
        {0, 2, true, false, 100.0, 0},
        {0, 3, true, true, 55.0, 9},
        {1, 0, false, true, 55.0, 9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        CRecordBytes r;
        r.Head("CQVMethodMSLockMassRecalibrationParams", c.major, c.minor).F64(0.25);
        // The record holds one mass list, yet both lists of the parameters are expected to be
        // filled from it and marked as set.
        MassList(r, 0, 1, 1).Text("m").F64(556.27).U32(3).Text("x");
        if (c.droppedBool)
        {
            r.Bool(true);
        }
        if (c.trailing)
        {
            r.F64(55.0).U32(9);
        }
        CRecordReader in(r);
        CQVMethodMSLockMassRecalibrationParams parameters;
        ReadRecalibrationParams(in.Stream(), parameters);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(parameters.m_Parameter1, 0.25);
        EXPECT_EQ(parameters.m_Parameter2, c.parameter2);
        EXPECT_EQ(parameters.m_Parameter3, c.parameter3);
        EXPECT_TRUE(parameters.m_MethodReferenceMassList.m_bSet);
        EXPECT_TRUE(parameters.m_ReferenceMassList.m_bSet);
        EXPECT_EQ(parameters.m_ReferenceMassList, parameters.m_MethodReferenceMassList);
        ASSERT_EQ(parameters.m_ReferenceMassList.m_Masses.size(), 1u);
        EXPECT_EQ(parameters.m_ReferenceMassList.m_Masses[0].m_Mass, 556.27);
    }
    CRecordBytes r;
    r.Head("CQVMethodMSLockMassRecalibrationParams", 1, 1);
    CRecordReader in(r);
    CQVMethodMSLockMassRecalibrationParams parameters;
    ExpectWrongFormat([&] { ReadRecalibrationParams(in.Stream(), parameters); });
}

TEST(CalibratorManagerTest, ManagerRecordsAreSteppedOver)
{
    CRecordBytes r;
    r.Head("CMultiCalibratorManager", 1, 1).U32(3);
    for (int i = 0; i < 3; ++i)
    {
        // The blocks are 1, 2 and 3 bytes long, so a reader that assumed one fixed size would lose
        // its place.
        r.Value(std::vector<uint8_t>(static_cast<size_t>(i + 1), 0xAB));
    }
    r.Head("CSingleCalibratorManager", 0, 5).Value(std::vector<uint8_t>{1, 2});
    // A marker behind both managers. If either of them took a byte too many or too few, the value
    // read below would differ.
    r.U32(0x12345678);
    CRecordReader in(r);
    CMultiCalibratorManager multi;
    multi.Read(in.Stream());
    CSingleCalibratorManager single;
    single.Read(in.Stream());
    uint32_t after = 0;
    KORU::DRL::GENERIC::Read(in.Stream(), after);
    EXPECT_EQ(after, 0x12345678u);
    EXPECT_EQ(multi.GetManagerKind(), 1u);
    EXPECT_EQ(single.GetManagerKind(), 0u);
}

TEST(CalibratorManagerTest, NewerManagerVersionsAndHostileCountsAreRefused)
{
    {
        CRecordBytes r;
        // The count of 0 leaves nothing else to go wrong, so the refusal can come only from
        // version 1.2.
        r.Head("CMultiCalibratorManager", 1, 2).U32(0);
        CRecordReader in(r);
        ExpectWrongFormat([&] { CMultiCalibratorManager().Read(in.Stream()); });
    }
    {
        CRecordBytes r;
        r.Head("CSingleCalibratorManager", 2, 0);
        CRecordReader in(r);
        ExpectWrongFormat([&] { CSingleCalibratorManager().Read(in.Stream()); });
    }
    {
        CRecordBytes r;
        // Version 1.0 is accepted, but no blocks follow the huge count. The read must stop at the
        // end of the data with the stream's error.
        r.Head("CMultiCalibratorManager", 1, 0).U32(0xFFFFFFFFu);
        CRecordReader in(r);
        EXPECT_THROW(CMultiCalibratorManager().Read(in.Stream()), KORU::DRL::GENERIC::CDrlSuppException);
    }
}

} // namespace
