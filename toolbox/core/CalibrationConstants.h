// Base class of every calibration-constants class.
#pragma once

#include "toolbox/core/CalibrationCodes.h"

#include <cstdint>
#include <memory>

namespace KORU::QOR
{

class CCalibrationConstants
{
public:
    CCalibrationConstants() = default;
    CCalibrationConstants(const CCalibrationConstants&) = default;
    virtual ~CCalibrationConstants() = default;

    // A new object of the same class, copy-constructed from this one.
    virtual std::unique_ptr<CCalibrationConstants> Clone() const;

    // The calibrator facade's calibration mode of the class; 5 for the base.
    virtual uint32_t GetCalibrationMode() const { return CalibrationModes::kModeNone; }

    // 1 (valid) or 109 (invalid). The base gives 109 for an object that
    // reports mode 5, else 1; derived classes call it first.
    virtual uint32_t CheckConstants() const
    {
        return GetCalibrationMode() == CalibrationModes::kModeNone ? CalibrationStatus::kInvalidConstants
                                                                   : CalibrationStatus::kSuccess;
    }

    // Fit order, model number or fit kind of the calibrator that uses the
    // constants; -1 after construction.
    int32_t option = -1;

protected:
    // The base part: assignment copies `option`, equality compares it.
    CCalibrationConstants& operator=(const CCalibrationConstants&) = default;
    bool BaseEquals(const CCalibrationConstants& other) const { return option == other.option; }
};

} // namespace KORU::QOR
