// The per-analysis calibration file "Calibrator.ami" as the analysis layer
// sees it: loaded once when an analysis opens, then asked per spectrum for
// a recalibration transformator.
//
// Reading the file (its list of text calibrators and its binary
// calibration-organizer record) and the calibration manager come with the
// calibration-file services. Until then this class loads nothing: every
// analysis opens without reference calibrators and no spectrum has a
// recalibration. The operations are virtual so that the analysis layer can
// be exercised with calibration data of its own.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <cstdint>
#include <memory>

class CCalibratorAmiInterface
{
public:
    using TransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

    // Creates the (empty) data object: no reference calibrators, no
    // calibration manager.
    CCalibratorAmiInterface();
    CCalibratorAmiInterface(const CCalibratorAmiInterface&) = delete;
    CCalibratorAmiInterface& operator=(const CCalibratorAmiInterface&) = delete;
    virtual ~CCalibratorAmiInterface();

    // Loads "Calibrator.ami" of the analysis folder; false when nothing was
    // loaded (no such file, a file that cannot be opened or one of an
    // unknown kind).
    virtual bool LoadReferenceCalibrators(const char* folder);

    // The recalibration of spectrum index: true when the transformator was
    // replaced by the reference calibrator stored for that spectrum, or was
    // recalibrated with the file's calibration data; false (transformator
    // untouched) when there is none: an empty transformator, calibration mode
    // 5 (none), no calibration manager, or a combination of mode (0, 1 or 3)
    // and polarity that the manager declines.
    virtual bool GetRecalibration(uint32_t index, bool negativePolarity, uint32_t mode,
                                  TransformatorPtr& transformator);

private:
    struct CData;
    std::unique_ptr<CData> m_pData;
};
