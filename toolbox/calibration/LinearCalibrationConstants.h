// Constants of the calibrators whose mass is a polynomial of the raw value:
// the linear calibrator (mode 4) and the ion-trap calibrator (mode 2).
#pragma once

#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/CalibrationConstants.h"

#include <cmath>
#include <istream>
#include <ostream>

namespace KORU::QOR
{

// mass = intercept + slope * raw value.
class CLinearCalibrationConstants : public CCalibrationConstants
{
public:
    CLinearCalibrationConstants() = default;
    CLinearCalibrationConstants(double intercept, double slope);
    CLinearCalibrationConstants(const CLinearCalibrationConstants&) = default;
    CLinearCalibrationConstants& operator=(const CLinearCalibrationConstants&) = default;

    std::unique_ptr<CCalibrationConstants> Clone() const override;
    uint32_t GetCalibrationMode() const override { return CalibrationModes::kModeLinear; }
    // 109 when slope is below 1e-12 (or NaN); else 1.
    uint32_t CheckConstants() const override;

    bool operator==(const CLinearCalibrationConstants& other) const;
    bool operator!=(const CLinearCalibrationConstants& other) const { return !(*this == other); }

    // "V3.0CLinearCalibrationConstants" intercept slope option.
    static std::ostream& WriteText(std::ostream& os, const CLinearCalibrationConstants& cc);
    // Accepts V3.0, V2.0 and V1.0 (which carries `option` after its legacy
    // vectors); raises CQORSerializeException 1103 for another tag or an
    // incomplete text (never for V1.0).
    static std::istream& ReadText(std::istream& is, CLinearCalibrationConstants& cc);

    double intercept = 0.0;
    double slope = 0.0;
};

// Whether a linear calibration x = firstX + step * index can be made from an
// axis: both finite and constants that check (so a step above 0). An axis of
// equal or descending x, or of fewer than two points, gives no such step.
inline bool IsUsableLinearAxis(double firstX, double step)
{
    return std::isfinite(firstX) && std::isfinite(step) &&
           CLinearCalibrationConstants(firstX, step).CheckConstants() == CalibrationStatus::kSuccess;
}

// Ion trap: mass = c0 + c1 t + c2 t^2 for raw time t; index i lies at
// t = (i - startPoint) / samplingRate. `option` is the fit order.
class CHalberdCalibrationConstants : public CCalibrationConstants
{
public:
    CHalberdCalibrationConstants() = default;
    CHalberdCalibrationConstants(const CHalberdCalibrationConstants&) = default;
    CHalberdCalibrationConstants& operator=(const CHalberdCalibrationConstants&) = default;

    std::unique_ptr<CCalibrationConstants> Clone() const override;
    uint32_t GetCalibrationMode() const override { return CalibrationModes::kModeIonTrap; }
    // 109 when startPoint < 0, samplingRate < 1e-12 or c1 < 1e-12 (or one
    // of them is NaN); else 1.
    uint32_t CheckConstants() const override;

    bool operator==(const CHalberdCalibrationConstants& other) const;
    bool operator!=(const CHalberdCalibrationConstants& other) const { return !(*this == other); }

    // "V3.0CHalberdCalibrationConstants" c0 c1 c2 startPoint samplingRate option.
    static std::ostream& WriteText(std::ostream& os, const CHalberdCalibrationConstants& cc);
    static std::istream& ReadText(std::istream& is, CHalberdCalibrationConstants& cc);

    double c0 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
    double startPoint = 0.0;
    double samplingRate = 0.0;
};

} // namespace KORU::QOR
