// Constants of the time-of-flight calibrators: the TOF constants (mode 1)
// and the TOF2 constants with a cubic term and a mass offset (mode 12).
#pragma once

#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/CalibrationConstants.h"

#include <istream>
#include <ostream>

namespace KORU::QOR
{

// time = c0 + sign(m) (sqrt(1e12 / c1 |m|) + c2 |m|) for mass m; index i lies
// at time delay + i * timebase. `option` is the fit order (1: no c2 term).
class CTOFCalibrationConstants : public CCalibrationConstants
{
public:
    CTOFCalibrationConstants() = default;
    CTOFCalibrationConstants(const CTOFCalibrationConstants&) = default;
    CTOFCalibrationConstants& operator=(const CTOFCalibrationConstants&) = default;

    std::unique_ptr<CCalibrationConstants> Clone() const override;
    uint32_t GetCalibrationMode() const override { return CalibrationModes::kModeTOF; }
    // 109 when timebase or c1 is below 1e-12, when |c0| or |c2| exceeds c1,
    // or when one of these fields is NaN or infinite; else 1.
    uint32_t CheckConstants() const override;

    bool operator==(const CTOFCalibrationConstants& other) const;
    bool operator!=(const CTOFCalibrationConstants& other) const { return !(*this == other); }

    // "V3.0CTOFCalibrationConstants" delay timebase c0 c1 c2 option.
    static std::ostream& WriteText(std::ostream& os, const CTOFCalibrationConstants& cc);
    // Accepts V3.0 and the older V2.0 and V1.0 forms; raises
    // CQORSerializeException 1103 for another tag or an incomplete text
    // (never for V1.0).
    static std::istream& ReadText(std::istream& is, CTOFCalibrationConstants& cc);

    double delay = 0.0;
    double m_timebase = 0.0;
    double c0 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
};

class CTOF2CalibrationConstants : public CCalibrationConstants
{
public:
    CTOF2CalibrationConstants() = default;
    CTOF2CalibrationConstants(const CTOF2CalibrationConstants&) = default;
    CTOF2CalibrationConstants& operator=(const CTOF2CalibrationConstants&) = default;
    // `option` and the five TOF values; c3 and dm become 0.0.
    explicit CTOF2CalibrationConstants(const CTOFCalibrationConstants& tof);
    CTOF2CalibrationConstants& operator=(const CTOFCalibrationConstants& tof);

    std::unique_ptr<CCalibrationConstants> Clone() const override;
    uint32_t GetCalibrationMode() const override { return CalibrationModes::kModeTOF2; }
    // 109 when timebase or c1 is below 1e-12, when |c2| exceeds c1, or when
    // one of these fields is NaN or infinite; else 1.
    uint32_t CheckConstants() const override;

    bool operator==(const CTOF2CalibrationConstants& other) const;
    bool operator!=(const CTOF2CalibrationConstants& other) const { return !(*this == other); }

    // "V1.0CTOF2CalibrationConstants" delay timebase c0 c1 c2 c3 dm option.
    static std::ostream& WriteText(std::ostream& os, const CTOF2CalibrationConstants& cc);
    static std::istream& ReadText(std::istream& is, CTOF2CalibrationConstants& cc);

    double delay = 0.0;
    double m_timebase = 0.0;
    double c0 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
    double c3 = 0.0;
    double dm = 0.0;
};

} // namespace KORU::QOR
