// The content of a calibration file: the reference calibrators, the
// lock-mass calibrations and the preference between the two, and the
// lookup that turns them into a spectrum's recalibration transformator.
//
// Record "CDataFileCalibrationOrganizer" (read only), versions 1.0, 1.1 and
// 1.2; any other raises CACException "Wrong file format":
//   bool: reference calibrators follow; then a "CReferenceCalibrators"
//         record (a collection is created first when there is none)
//   "CLockMassCalibrationMgr" record
//   1.0, 1.1: bool: a calibrator manager follows; then a uint32 manager
//         kind, 0 a "CSingleCalibratorManager" and 1 a
//         "CMultiCalibratorManager" record, read and dropped
//   1.1, 1.2: bool: prefer lock-mass transformators (1.0 leaves false)
#pragma once

#include "calibrationfiles/LockMassCalibrationMgr.h"
#include "calibrationfiles/ReferenceCalibrators.h"
#include "foundation/BinaryStream.h"
#include "objectmodel/wun/ICalibrationTemperatureCompensator.h"

#include <cstdint>
#include <memory>

class CDataFileCalibrationOrganizer
{
public:
    using CompensatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTemperatureCompensator>;

    // Creates the temperature compensator of the calibration-interface
    // library (empty when the created object does not offer the interface).
    CDataFileCalibrationOrganizer();

    // The recalibration transformator of a spectrum. On entry transformator
    // holds the spectrum's own transformator; on true it holds the one to
    // use for recalibrated masses:
    //  - the spectrum's lock-mass transformator, when lock-mass calibration
    //    is preferred and the spectrum has one;
    //  - otherwise the spectrum's transformator recalibrated with the
    //    reference calibrator of its polarity key (0, 1; 2 takes any),
    //    converted to the reference's calibration mode first where needed.
    // False, transformator unchanged, when the spectrum's transformator is
    // empty or of mode 5 (none), there is no reference calibrator for the
    // polarity, the reference has no transformator, or the mode conversion
    // fails. modeCode is passed on as the second key and not compared.
    // Whether any spectrum can have a recalibration: there are lock-mass
    // calibrations in use or reference calibrators. False means that
    // GetRecalibrationTransformator answers false for every spectrum.
    bool HasRecalibrations() const;
    bool GetRecalibrationTransformator(uint32_t spectrumNumber, uint32_t polarityKey, uint32_t modeCode,
                                       CalibrationTransformatorPtr& transformator) const;
    // Recalibrates transformator with the reference; false, unchanged, when
    // either is empty or the mode conversion fails.
    bool ApplyReferenceCalibrator(CalibrationTransformatorPtr& transformator,
                                  const CalibrationTransformatorPtr& reference) const;
    // Rebuilds transformator in the target calibration mode: modes 12 and 13
    // from modes 1 and 9, mode 9 from mode 13. False, unchanged, for any
    // other pair.
    static bool ConvertToCalibrationMode(uint32_t targetMode, CalibrationTransformatorPtr& transformator);

    std::shared_ptr<CReferenceCalibrators> m_pReferenceCalibrators;
    CLockMassCalibrationMgr m_LockMassCalibrationMgr;
    bool m_bUseLockMassCalibration = false;
    CompensatorPtr m_TemperatureCompensator;
};

// Fills the organizer from its record.
void ReadCalibrationOrganizer(CDataFileCalibrationOrganizer& organizer,
                              KORU::DRL::GENERIC::IBinaryBase& stream);
