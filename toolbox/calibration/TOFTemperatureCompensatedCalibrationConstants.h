// Constants of the temperature-compensated TOF and TOF2 calibrators: the
// effective (temperature-corrected) constants the calibrator converts with,
// the sensor temperatures at calibration time and as measured, per-sensor
// factors in parts per million per degree, and the reference constants that
// hold at the calibration temperatures.
#pragma once

#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"

#include <istream>
#include <ostream>
#include <vector>

namespace KORU::QOR
{

class CTOF2TemperatureCompensatedCalibrationConstants;

// What the TOF and the TOF2 variant share; TEffective is the constants class
// of the embedded calibrator.
template <class TEffective> class CTemperatureCompensatedConstants : public CCalibrationConstants
{
public:
    // The validation of the effective constants.
    uint32_t CheckConstants() const override
    {
        if (CCalibrationConstants::CheckConstants() != 1)
        {
            return CalibrationStatus::kInvalidConstants;
        }
        return effective.CheckConstants();
    }

    std::vector<double> GetMeasured() const { return Meas; }
    const TEffective* GetEffectiveConstants() const { return &effective; }
    int32_t GetCompensationMode() const { return compensationMode; }
    bool IsUpToDate() const { return upToDate; }

    int32_t compensationMode = 0;
    TEffective effective;
    std::vector<double> TempCalib;
    std::vector<double> Meas;
    std::vector<double> Factor;
    double c0Ref = 0.0;
    double c1Ref = 0.0;
    double c2Ref = 0.0;
    bool upToDate = true;

protected:
    CTemperatureCompensatedConstants() : TempCalib(1, 0.0), Meas(1, 0.0), Factor(1, 0.0) {}
    CTemperatureCompensatedConstants(const CTemperatureCompensatedConstants&) = default;
    CTemperatureCompensatedConstants& operator=(const CTemperatureCompensatedConstants&) = default;

    // Equality of the shared part.
    bool SharedEquals(const CTemperatureCompensatedConstants& other) const;
    // The shared part of SetCompensation: cc as effective and reference
    // constants, the vectors, the mode and the up-to-date flag.
    void AssignCompensation(const TEffective& cc, bool ccAreEffective, int32_t mode,
                            const std::vector<double>& tempCalib, const std::vector<double>& meas,
                            const std::vector<double>& factor);
    // The shared part of SetMeasurement: no calibration data, the reference
    // constants 0.
    void AssignMeasurement(const TEffective& cc, const std::vector<double>& meas, int32_t mode);
    // The shared part of Rebase; src must not be this object.
    void AssignRebase(const CTemperatureCompensatedConstants& src, const std::vector<double>& newMeas);
};

extern template class CTemperatureCompensatedConstants<CTOFCalibrationConstants>;
extern template class CTemperatureCompensatedConstants<CTOF2CalibrationConstants>;

// Sensor modes: 0 unset, 1 one sensor, 2 no compensation, 3 several sensors.
class CTOFTemperatureCompensatedCalibrationConstants
    : public CTemperatureCompensatedConstants<CTOFCalibrationConstants>
{
public:
    CTOFTemperatureCompensatedCalibrationConstants();
    CTOFTemperatureCompensatedCalibrationConstants(const CTOFTemperatureCompensatedCalibrationConstants&) =
        default;
    CTOFTemperatureCompensatedCalibrationConstants&
    operator=(const CTOFTemperatureCompensatedCalibrationConstants&) = default;
    explicit CTOFTemperatureCompensatedCalibrationConstants(
        const CTOF2TemperatureCompensatedCalibrationConstants& tof2);
    CTOFTemperatureCompensatedCalibrationConstants&
    operator=(const CTOF2TemperatureCompensatedCalibrationConstants& tof2);

    std::unique_ptr<CCalibrationConstants> Clone() const override;
    uint32_t GetCalibrationMode() const override { return CalibrationModes::kModeTOFTemperatureCompensated; }

    bool operator==(const CTOFTemperatureCompensatedCalibrationConstants& other) const;
    bool operator!=(const CTOFTemperatureCompensatedCalibrationConstants& other) const
    {
        return !(*this == other);
    }

    // Stores cc as effective and as reference constants with the three
    // vectors. When ccAreEffective, cc already holds the correction, which is
    // undone on the reference constants; otherwise the correction is applied
    // to the effective constants.
    void SetCompensation(const CTOFCalibrationConstants& cc, bool ccAreEffective, int32_t mode,
                         const std::vector<double>& tempCalib, const std::vector<double>& meas,
                         const std::vector<double>& factor);
    // cc as effective constants of a measurement without calibration data.
    void SetMeasurement(const CTOFCalibrationConstants& cc, const std::vector<double>& meas, int32_t mode);
    // The source's calibration moved to new measured temperatures.
    void Rebase(const CTOFTemperatureCompensatedCalibrationConstants& source,
                const std::vector<double>& newMeas);
    // Copies the compensation data; a mode of 0 is inferred from the vector
    // sizes (false when Factor and TempCalib differ in size).
    bool GetCompensation(int32_t& mode, std::vector<double>& tempCalib, std::vector<double>& factor,
                         double& c0r, double& c1r, double& c2r) const;
    // Applies the correction factor to the effective constants when they
    // are not up to date.
    void UpdateEffectiveConstants();

    static std::ostream& WriteText(std::ostream& os,
                                   const CTOFTemperatureCompensatedCalibrationConstants& cc);
    static std::istream& ReadText(std::istream& is, CTOFTemperatureCompensatedCalibrationConstants& cc);

private:
    // The correction factor of the sensor mode; false when the mode has
    // none or the vectors do not hold a value for every factor.
    bool ComputeFactor(double& f) const;
};

// Sensor modes: 0 unset, 1 no compensation, 2 and 3 several sensors.
class CTOF2TemperatureCompensatedCalibrationConstants
    : public CTemperatureCompensatedConstants<CTOF2CalibrationConstants>
{
public:
    CTOF2TemperatureCompensatedCalibrationConstants();
    CTOF2TemperatureCompensatedCalibrationConstants(const CTOF2TemperatureCompensatedCalibrationConstants&) =
        default;
    CTOF2TemperatureCompensatedCalibrationConstants&
    operator=(const CTOF2TemperatureCompensatedCalibrationConstants&) = default;
    explicit CTOF2TemperatureCompensatedCalibrationConstants(
        const CTOFTemperatureCompensatedCalibrationConstants& tof);
    CTOF2TemperatureCompensatedCalibrationConstants&
    operator=(const CTOFTemperatureCompensatedCalibrationConstants& tof);

    std::unique_ptr<CCalibrationConstants> Clone() const override;
    uint32_t GetCalibrationMode() const override { return CalibrationModes::kModeTOF2TemperatureCompensated; }

    bool operator==(const CTOF2TemperatureCompensatedCalibrationConstants& other) const;
    bool operator!=(const CTOF2TemperatureCompensatedCalibrationConstants& other) const
    {
        return !(*this == other);
    }

    void SetCompensation(const CTOF2CalibrationConstants& cc, bool ccAreEffective, int32_t mode,
                         const std::vector<double>& tempCalib, const std::vector<double>& meas,
                         const std::vector<double>& factor);
    void SetMeasurement(const CTOF2CalibrationConstants& cc, const std::vector<double>& meas, int32_t mode);
    void Rebase(const CTOF2TemperatureCompensatedCalibrationConstants& source,
                const std::vector<double>& newMeas);
    // Copies the compensation data; true when the mode is not 0.
    bool GetCompensation(int32_t& mode, std::vector<double>& tempCalib, std::vector<double>& factor,
                         double& c0r, double& c1r, double& c2r, double& c3r, double& dmr) const;
    void UpdateEffectiveConstants();

    static std::ostream& WriteText(std::ostream& os,
                                   const CTOF2TemperatureCompensatedCalibrationConstants& cc);
    static std::istream& ReadText(std::istream& is, CTOF2TemperatureCompensatedCalibrationConstants& cc);

    double c3Ref = 0.0;
    double dmRef = 0.0;

private:
    bool ComputeFactor(double& f) const;
};

} // namespace KORU::QOR
