// The lock-mass calibrations of a calibration file: one transformator per
// spectrum, the recalibration parameters of the acquisition method and the
// calibration-status records.
//
// Record forms:
//   "CLockMassCalibrationMgr"  1.0, 1.1: a bool (parameters follow), the
//       parameters record when true, an array of per-spectrum
//       "CLockMassCalibrationMgr::CCalibrationData" records, and (1.1) a
//       "CCalibrationStati" record.
//   "CLockMassCalibrationMgr::CCalibrationData"  1.0 .. 1.3: a uint32 (a
//       calibrator follows when non-zero); the calibrator as facade text
//       (1.0), as bytes of the factory-serialization object (1.1) or as a
//       binary-form calibrator (1.2, 1.3); then (1.0 .. 1.2) a uint32 and,
//       when it is non-zero, a "CCalibrationStatus" record that is dropped.
// Other versions raise CACException "Wrong file format".
#pragma once

#include "calibrationfiles/CalibrationStatus.h"
#include "calibrationfiles/ReferenceMassList.h"
#include "foundation/BinaryStream.h"

#include <cstddef>
#include <memory>
#include <vector>

class CLockMassCalibrationMgr
{
public:
    struct CCalibrationData
    {
        // Empty when the spectrum has no lock-mass calibration.
        CalibrationTransformatorPtr m_Transformator;
    };

    // True when there is calibration data and its first element holds a
    // transformator.
    bool HasCalibrationData() const;
    size_t GetCalibrationDataCount() const { return m_CalibrationData.size(); }
    // The element of a spectrum; index must be below the element count.
    const CCalibrationData& GetCalibrationData(size_t index) const { return m_CalibrationData[index]; }

    std::shared_ptr<CQVMethodMSLockMassRecalibrationParams> m_pRecalibrationParams;
    std::vector<CCalibrationData> m_CalibrationData;
    CalibrationStatusList m_CalibrationStatusList;
};

void ReadLockMassCalibrationMgr(CLockMassCalibrationMgr& manager, KORU::DRL::GENERIC::IBinaryBase& stream);
void ReadLockMassCalibrationData(KORU::DRL::GENERIC::IBinaryBase& stream,
                                 CLockMassCalibrationMgr::CCalibrationData& data);
