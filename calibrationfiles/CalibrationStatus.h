// Calibration-status records of the calibration file: the status of one
// reference calibration ("CCalibrationStatus") with its calibration data
// ("CalibrationData") and quality check ("CalibrationQualityCheck"), and the
// status list ("CCalibrationStati").
//
// Record forms (each record: type id of its name, version, fields):
//   CCalibrationStati        0.1: array of CCalibrationStatus records
//   CCalibrationStatus       0.1 .. 1.3 read, 1.3 written (field table in
//                            the reader)
//   CalibrationData          0.1, 0.2, 0.3, 1.0 read, 1.0 written
//   CalibrationQualityCheck  0.1, 0.2 read, 0.2 written
// Texts are tagged strings, arrays the "CArray" form, date-times the
// "CDateTimeTZI" record. Any other version raises CACException "Wrong file
// format". Counts read from the stream are checked against the bytes left
// before anything is allocated for them.
//
// The meaning of the fields named by position (m_Text1 .. m_Text4, m_Values,
// the value arrays and values) belongs to the writers of the files; only
// their types, order and versions are fixed here.
#pragma once

#include "foundation/BinaryStream.h"
#include "foundation/DateTime.h"
#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <cstdint>
#include <string>
#include <vector>

using CalibrationTransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

struct CalibrationData
{
    std::vector<double> m_Values1;
    std::vector<double> m_Values2;
    std::vector<double> m_Values3;
    std::vector<float> m_FloatValues;
    std::vector<double> m_Values4;
    std::vector<double> m_Values5;
    double m_Value1 = 0.0;
    double m_Value2 = 0.0;
    double m_Value3 = 0.0;
};

struct CalibrationQualityCheck
{
    CalibrationTransformatorPtr m_Calibrator;
    std::vector<double> m_Values1;
    std::vector<double> m_Values2;
    double m_Value = 0.0;
    std::vector<double> m_Values3;
    std::vector<double> m_Values4;
    std::vector<double> m_Values5;
    std::vector<double> m_Values6;
};

// Copies copy every member; transformators as further references.
class CCalibrationStatus
{
public:
    CCalibrationStatus() = default;

    void SetStatus(uint32_t code, const std::string& text)
    {
        m_StatusCode = code;
        m_StatusText = text;
    }

    KORU::DRL::GENERIC::CDateTimeTZI m_Time;
    KORU::DRL::GENERIC::CDateTimeTZI m_PreviousTime;
    uint32_t m_StatusCode = 0;
    std::string m_StatusText;
    std::string m_Text1;
    std::vector<int32_t> m_Values;
    std::string m_Text2;
    std::string m_Text3;
    // The keys of the reference calibrator the status belongs to.
    int32_t m_PolarityKey = -1;
    uint32_t m_SecondKey = 0;
    // The calibration-type code of the reference calibrator's curve; 0xFFFF
    // when its form was not found.
    uint32_t m_CalibrationType = 0xFFFF;
    std::string m_Text4;
    CalibrationTransformatorPtr m_Transformator1;
    CalibrationTransformatorPtr m_Transformator2;
    CalibrationTransformatorPtr m_Transformator3;
    CalibrationTransformatorPtr m_Transformator4;
    std::vector<CalibrationData> m_CalibrationDataList;
    CalibrationQualityCheck m_QualityCheck;
};

using CalibrationStatusList = std::vector<CCalibrationStatus>;

void ReadCalibrationData(KORU::DRL::GENERIC::IBinaryBase& stream, CalibrationData& data);
void WriteCalibrationData(KORU::DRL::GENERIC::OBinaryBase& stream, const CalibrationData& data);

void ReadCalibrationQualityCheck(KORU::DRL::GENERIC::IBinaryBase& stream, CalibrationQualityCheck& check);
void WriteCalibrationQualityCheck(KORU::DRL::GENERIC::OBinaryBase& stream,
                                  const CalibrationQualityCheck& check);

void ReadCalibrationStatus(KORU::DRL::GENERIC::IBinaryBase& stream, CCalibrationStatus& status);
void WriteCalibrationStatus(KORU::DRL::GENERIC::OBinaryBase& stream, const CCalibrationStatus& status);

// The list record; a list read replaces the target as a whole.
void ReadCalibrationStati(KORU::DRL::GENERIC::IBinaryBase& stream, CalibrationStatusList& list);
void WriteCalibrationStati(KORU::DRL::GENERIC::OBinaryBase& stream, const CalibrationStatusList& list);
