// Bases of the filter parameters: the calibration and x range every filter
// may take (CBaseFilterParameter) and the four options of the baselines
// (CBaseLineParameter).
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/Parameter.h"
#include "toolbox/core/parameters/CalibrationSetting.h"
#include "toolbox/core/parameters/OptionalValue.h"
#include "toolbox/core/parameters/ParameterAssignment.h"

#include <memory>

namespace KORU::QOR
{

class CBaseFilterParameter : public CParameter
{
public:
    CBaseFilterParameter();
    // Copies range and calibration; the calibration as a clone.
    CBaseFilterParameter(const CBaseFilterParameter& other);
    CBaseFilterParameter& operator=(const CBaseFilterParameter& other);
    ~CBaseFilterParameter() override;

    // Clears range and calibration.
    virtual void Reset();
    // Copies the other's range values with their flags and its calibration
    // (a clone, and only when it holds one). Each class overrides it to copy
    // its own options from an object of its own class.
    virtual void Assign(const CBaseFilterParameter& other);

    // Stores a clone of the transformator, also of an empty one; a failure
    // to clone is written to the error stream and leaves no calibration.
    bool SetCalibrationTransformator(TransformatorPtr transformator)
    {
        return m_Calibration.SetTransformator(transformator);
    }
    // False without change for a facade of mode 5; otherwise the facade's
    // calibration is stored as a transformator. A conversion that fails or
    // gives no transformator is written to the error stream and leaves no
    // calibration. The caller keeps its facade.
    bool SetCalibrator(const CCalibrator& calibrator) { return m_Calibration.SetCalibrator(calibrator); }
    // The has-calibration flag; when set, `out` gets a further reference.
    bool GetCalibrationTransformator(TransformatorPtr& out) const { return m_Calibration.GetTransformator(out); }
    // When a calibration is held, `out` receives a new facade of it (mode 5
    // for a held empty transformator); otherwise `out` is untouched.
    bool GetCalibrator(std::unique_ptr<CCalibrator>& out) const { return m_Calibration.GetCalibrator(out); }

    bool GetRangeStart(double& out) const { return m_RangeStart.Get(out); }
    bool GetRangeEnd(double& out) const { return m_RangeEnd.Get(out); }
    // A negative value (or NaN) is refused: false, nothing stored.
    bool SetRangeStart(double value);
    bool SetRangeEnd(double value);

private:
    CCalibrationSlot m_Calibration;
    COptionalValue<double> m_RangeStart;
    COptionalValue<double> m_RangeEnd;
};

class CBaseLineParameter : public CBaseFilterParameter
{
public:
    CBaseLineParameter();

    void Reset() override;
    void Assign(const CBaseFilterParameter& other) override;

    // Option1 is clamped to [0, 1] (NaN to 0); false when it had to clamp.
    virtual bool SetOption1(double value);
    // Option2 is kept at 0 or above (a negative value or NaN is stored as 0
    // with false).
    virtual bool SetOption2(double value);
    virtual bool SetOption3(bool value);
    virtual bool SetOption4(bool value);
    virtual bool GetOption1(double& out) const { return m_Option1.Get(out); }
    virtual bool GetOption2(double& out) const { return m_Option2.Get(out); }
    virtual bool GetOption3(bool& out) const { return m_Option3.Get(out); }
    virtual bool GetOption4(bool& out) const { return m_Option4.Get(out); }

protected:
    // The copy of the base part and of the four options.
    void AssignBaseLinePart(const CBaseFilterParameter& other);

private:
    COptionalValue<double> m_Option1;
    COptionalValue<double> m_Option2;
    COptionalValue<bool> m_Option3;
    COptionalValue<bool> m_Option4;
};


} // namespace KORU::QOR
