// The per-spectrum data that a caller hands to a filter together with one
// spectrum (FilterWithData): the spectrum's calibration, its weight within a
// sequence, extra value columns that travel with its points, and two spare
// real options that nothing in the library reads.
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/Parameter.h"
#include "toolbox/core/parameters/CalibrationSetting.h"
#include "toolbox/core/parameters/OptionalValue.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

// Extra per-point value columns; the columns are shared with whoever else
// holds them.
using ExtraColumnList = std::vector<std::shared_ptr<std::vector<double>>>;

class CSpectrumDataParameter : public CParameter
{
public:
    static constexpr uint32_t kTypeId = 43;

    CSpectrumDataParameter() { Reset(); }
    CSpectrumDataParameter(const CSpectrumDataParameter& other);
    CSpectrumDataParameter& operator=(const CSpectrumDataParameter& other)
    {
        Assign(other);
        return *this;
    }

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override;
    // Reset, then the other's fields with their flags. Nothing happens on
    // self-assignment.
    virtual void Assign(const CSpectrumDataParameter& other);
    // Options unset (0.0), weight unset (1.0 stored), no calibration, no
    // extra columns.
    virtual void Reset();

    // Stores a clone, also of an empty transformator (which still counts as
    // a calibration); a clone that fails is written to the error stream and
    // leaves no calibration: false.
    bool SetCalibrationTransformator(TransformatorPtr transformator)
    {
        return m_Calibration.SetTransformator(transformator);
    }
    bool GetCalibrationTransformator(TransformatorPtr& out) const { return m_Calibration.GetTransformator(out); }
    // False without change for a facade of mode 5; otherwise its calibration
    // is stored as a transformator (a failure as for the transformator).
    bool SetCalibrator(const CCalibrator& calibrator) { return m_Calibration.SetCalibrator(calibrator); }
    // When a calibration is held, `out` gets a new facade of it (mode 5 for
    // an empty transformator); otherwise `out` is untouched.
    bool GetCalibrator(std::unique_ptr<CCalibrator>& out) const { return m_Calibration.GetCalibrator(out); }
    // The name the filter framework uses for GetCalibrator.
    bool CreateCalibrator(std::unique_ptr<CCalibrator>& out) const { return GetCalibrator(out); }

    // Refused (false, nothing changed) unless >= 0 (NaN is refused).
    bool SetOption1(double value);
    bool SetOption2(double value);
    bool GetOption1(double& out) const { return m_Option1.Get(out); }
    bool GetOption2(double& out) const { return m_Option2.Get(out); }
    // Any value; readers take 1.0 when it is unset.
    void SetWeight(double value) { m_Weight.Set(value); }
    bool GetWeight(double& out) const { return m_Weight.Get(out); }
    // A list holding an empty pointer empties the field, leaves it unset and
    // gives false; any other list (an empty one too) is stored: true.
    bool SetExtraColumns(const ExtraColumnList& columns);
    bool GetExtraColumns(ExtraColumnList& out) const { return m_ExtraColumns.Get(out); }

private:
    void CopyFields(const CSpectrumDataParameter& other);

    CCalibrationSlot m_Calibration;
    COptionalValue<double> m_Option1;
    COptionalValue<double> m_Option2;
    COptionalValue<double> m_Weight;
    COptionalValue<ExtraColumnList> m_ExtraColumns;
};

} // namespace KORU::QOR
