/*
 * Builds lock-mass calibration records in memory and reads them back through
 * ReadLockMassCalibrationData and ReadLockMassCalibrationMgr. A test writes versioned heads and
 * fields into a CRecordBytes, opens a CRecordReader on it and hands over the reader's stream;
 * AtEnd then shows that the read took exactly the bytes written. The minor version decides which
 * fields follow, so the tests loop over accepted minors and also try the next one, which has to be
 * refused.
 */
#include "calibrationfiles/LockMassCalibrationMgr.h"
#include "tests/calibrationfiles/CalibrationTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{

using namespace KORU::TEST::CALFILE;
using KORU::TEST::CRecordBytes;
using KORU::TEST::CRecordReader;

class LockMassCalibrationTest : public ::testing::Test
{
protected:
    void SetUp() override { KORU::TEST::WUN::RegisterClasses(); }
};

TEST_F(LockMassCalibrationTest, CalibrationDataOfEveryVersionHoldsItsTransformator)
{
    const CCalibrator calibrator = TOF(3.0);
    for (uint16_t minor : std::initializer_list<uint16_t>{0, 1, 2, 3})
    {
        SCOPED_TRACE(minor);
        for (bool withStatus : {false, true})
        {
            // Minor 3 is written without a status only, so the two loops cover seven records: four
            // minors times two, less this one.
            if (minor == 3 && withStatus)
            {
                continue;
            }
            CRecordBytes r;
            LockMassData(r, minor, &calibrator, withStatus);
            CRecordReader in(r);
            CLockMassCalibrationMgr::CCalibrationData data;
            ReadLockMassCalibrationData(in.Stream(), data);
            EXPECT_TRUE(in.AtEnd());
            EXPECT_TRUE(SameCalibration(data.m_Transformator, TransformatorOf(calibrator)));
        }
    }
}

TEST_F(LockMassCalibrationTest, CalibratorFlagZeroKeepsTheTransformatorAndUnknownVersionsAreRefused)
{
    CRecordBytes r;
    LockMassData(r, 3, nullptr);
    CRecordReader in(r);
    CLockMassCalibrationMgr::CCalibrationData data;
    // Set beforehand so that the check after the read can tell a transformator left alone from one
    // that was cleared; the record carries no calibrator.
    data.m_Transformator = TransformatorOf(TOF());
    ReadLockMassCalibrationData(in.Stream(), data);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(data.m_Transformator);

    CRecordBytes newer;
    // Only the head is written, since minor 4 has to be refused on the version alone.
    newer.Head("CLockMassCalibrationMgr::CCalibrationData", 1, 4);
    CRecordReader newerIn(newer);
    ExpectWrongFormat([&] { ReadLockMassCalibrationData(newerIn.Stream(), data); });
}

TEST_F(LockMassCalibrationTest, ManagerReadsParametersPerSpectrumDataAndFromVersionOneOneTheStatusList)
{
    const CCalibrator calibrator = TOF(2.0);
    for (uint16_t minor : std::initializer_list<uint16_t>{0, 1})
    {
        SCOPED_TRACE(minor);
        CRecordBytes r;
        r.Head("CLockMassCalibrationMgr", 1, minor).Bool(true);
        r.Head("CQVMethodMSLockMassRecalibrationParams", 0, 1).F64(0.5);
        r.Head("CReferenceMassList", 1, 0).Text("ESI").Text("n").I32(0);
        r.ArrayHead(3);
        LockMassData(r, 3, nullptr);
        LockMassData(r, 3, &calibrator);
        // Entries carry their own version, so minors 3 and 2 can stand side by side whatever the
        // manager's minor is.
        LockMassData(r, 2, &calibrator, true);
        if (minor == 1)
        {
            r.Head("CCalibrationStati", 0, 1).ArrayHead(0);
        }
        CRecordReader in(r);
        CLockMassCalibrationMgr manager;
        // Four stale entries show what the read does to the list: a 1.0 record has none and leaves
        // 4, a 1.1 record brings an empty one and leaves 0.
        manager.m_CalibrationStatusList.resize(4);
        ReadLockMassCalibrationMgr(manager, in.Stream());
        EXPECT_TRUE(in.AtEnd());
        ASSERT_TRUE(manager.m_pRecalibrationParams);
        EXPECT_EQ(manager.m_pRecalibrationParams->m_Parameter1, 0.5);
        ASSERT_EQ(manager.GetCalibrationDataCount(), 3u);
        // The first spectrum has no lock-mass calibration, so the manager
        // reports none, although later spectra have one.
        EXPECT_FALSE(manager.HasCalibrationData());
        EXPECT_TRUE(manager.GetCalibrationData(1).m_Transformator);
        EXPECT_EQ(manager.m_CalibrationStatusList.size(), minor == 1 ? 0u : 4u);
    }
    CRecordBytes r;
    r.Head("CLockMassCalibrationMgr", 1, 2);
    CRecordReader in(r);
    CLockMassCalibrationMgr manager;
    ExpectWrongFormat([&] { ReadLockMassCalibrationMgr(manager, in.Stream()); });
}

} // namespace
