// The per-analysis calibration file "Calibrator.ami" as the analysis layer
// sees it: loaded once when an analysis opens, then asked per spectrum for
// a recalibration transformator.
//
// The file holds either a list of calibrators in the facade text form, each
// under a polarity key (kind 1), or one calibration-organizer record with
// reference calibrators, lock-mass calibrations and the preference between
// them (kind 2); see CalibratorDataFile.h and DataFileCalibrationOrganizer.h.
// The operations are virtual so that the analysis layer can be exercised
// with calibration data of its own.
#pragma once

#include "calibrationfiles/DataFileCalibrationOrganizer.h"
#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <cstdint>
#include <memory>

class CCalibratorAmiInterface
{
public:
    using TransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

    // Creates the (empty) organizer: no reference calibrators, no lock-mass
    // calibrations.
    CCalibratorAmiInterface();
    CCalibratorAmiInterface(const CCalibratorAmiInterface&) = delete;
    CCalibratorAmiInterface& operator=(const CCalibratorAmiInterface&) = delete;
    virtual ~CCalibratorAmiInterface();

    // Loads "Calibrator.ami" of the analysis folder. False when nothing was
    // loaded: no such file, one that cannot be opened (held by another
    // opener, no access) or is too short for its header, one of an unknown
    // kind, or a kind-1 entry that cannot be read (the entries before it
    // are dropped). A calibrator text the facade reader rejects, or a kind-2
    // blob or record that is cut short or malformed, raises the reader's
    // exception: the opening of the analysis fails.
    virtual bool LoadReferenceCalibrators(const char* folder);

    // The recalibration of spectrum index (the numbering of the lock-mass
    // list): on true, transformator holds the one to use for recalibrated
    // masses (see CDataFileCalibrationOrganizer::GetRecalibrationTransformator;
    // a negative polarity is polarity key 1, a positive one key 0). mode is
    // the calibration-file mode (0, 1 or 3). False, transformator unchanged,
    // when there is no recalibration.
    virtual bool GetRecalibration(uint32_t index, bool negativePolarity, uint32_t mode,
                                  TransformatorPtr& transformator);

    // False when GetRecalibration answers false for every spectrum (nothing
    // loaded that recalibrates), so that a caller need not gather the
    // spectrum's calibration, polarity and mode to ask.
    virtual bool HasRecalibrations() const;

    const CDataFileCalibrationOrganizer& GetOrganizer() const { return *m_pOrganizer; }

private:
    std::unique_ptr<CDataFileCalibrationOrganizer> m_pOrganizer;
};
