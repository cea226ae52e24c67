// Calibrators, transformators and calibration-file records for the tests of
// the calibration-file readers.
#pragma once

#include "calibrationfiles/CACException.h"
#include "foundation/DateTime.h"
#include "tests/calibrationfiles/RecordBytes.h"
#include "tests/wun/WunTestSupport.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace KORU::TEST::CALFILE
{

using KORU::QOR::CCalibrator;
using TransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

inline CCalibrator TOF(double c0 = 50.0)
{
    KORU::QOR::CTOFCalibrationConstants cc = KORU::TEST::WUN::TOFConstants();
    cc.c0 = c0;
    return CCalibrator(cc);
}

inline CCalibrator TOF2()
{
    return CCalibrator(KORU::TEST::WUN::TOF2Constants());
}

inline CCalibrator Linear(double intercept = 100.0, double slope = 0.25)
{
    return CCalibrator(KORU::QOR::CLinearCalibrationConstants(intercept, slope));
}

inline std::vector<uint8_t> StateOf(CCalibrator calibrator)
{
    std::vector<uint8_t> bytes;
    calibrator.Serialize(bytes);
    return bytes;
}

inline std::string TextOf(CCalibrator calibrator)
{
    std::string text;
    calibrator.Serialize(text);
    return text;
}

inline TransformatorPtr TransformatorOf(const CCalibrator& calibrator)
{
    return KORU::TEST::WUN::FromCalibrator(calibrator);
}

// The same calibration, as the factory-serialization restores it.
inline bool SameCalibration(const TransformatorPtr& a, const TransformatorPtr& b)
{
    if (!a || !b)
    {
        return !a && !b;
    }
    return a->IsEqual(b);
}

// A calibrator in binary form: the byte array of its serialized
// transformator (the facade's binary state).
inline CRecordBytes& BinaryCalibrator(CRecordBytes& r, const CCalibrator& calibrator)
{
    return r.Value(StateOf(calibrator));
}

// A calibrator in text form: the tagged text of its facade text.
inline CRecordBytes& TextCalibrator(CRecordBytes& r, const CCalibrator& calibrator)
{
    return r.Text(TextOf(calibrator));
}

// A calibrator record "ReferenceCalibrator" of version 1.0.
inline CRecordBytes& CalibratorRecord(CRecordBytes& r, const CCalibrator& calibrator)
{
    r.Head("ReferenceCalibrator", 1, 0);
    return BinaryCalibrator(r, calibrator);
}

inline KORU::DRL::GENERIC::CDateTimeTZI Time(int day)
{
    return KORU::DRL::GENERIC::CDateTimeTZI(KORU::DRL::GENERIC::CDateTime(2020, 3, day, 10, 20, 30, 0), 60);
}

// A "CLockMassCalibrationMgr::CCalibrationData" record of data version
// 1.minor (the calibrator as text in 1.0, in binary form after); a status
// record follows when withStatus (versions up to 1.2).
inline CRecordBytes& LockMassData(CRecordBytes& r, uint16_t minor, const CCalibrator* calibrator,
                                  bool withStatus = false)
{
    r.Head("CLockMassCalibrationMgr::CCalibrationData", 1, minor).U32(calibrator ? 1 : 0);
    if (calibrator)
    {
        if (minor == 0)
        {
            TextCalibrator(r, *calibrator);
        }
        else
        {
            BinaryCalibrator(r, *calibrator);
        }
    }
    if (minor < 3)
    {
        r.U32(withStatus ? 1 : 0);
        if (withStatus)
        {
            r.Head("CCalibrationStatus", 0, 1).Text("t").Value(std::vector<int32_t>{});
            for (int i = 0; i < 4; ++i)
            {
                TextCalibrator(r, TOF());
            }
            r.U32(1).Text("u").ArrayHead(0).Value(Time(1)).Text("dropped");
        }
    }
    return r;
}

// The CACException "Wrong file format" that read raises.
inline void ExpectWrongFormat(const std::function<void()>& read)
{
    try
    {
        read();
        ADD_FAILURE() << "no CACException";
    }
    catch (const CACException& e)
    {
        EXPECT_EQ(e.GetMessage(), "Wrong file format");
        EXPECT_GE(e.GetLine(), 1);
    }
}

} // namespace KORU::TEST::CALFILE
