// The parameters of the spectra-sequence filters: the common base (type id
// 38), the sequence operation (39, filter type 19), the sequence
// calibration operation (40, filter type 20) and the lock-mass parameter
// (41) with its record CLockMass.
//
// Every field is optional: a setter stores the value with its flag and
// returns true, or refuses it (false, value and flag unchanged); a getter
// returns the flag and writes the value only when it is set. Setters that
// take only values above 0 refuse NaN too. Assign from another class of
// the family copies only the calibration and the x range.
#pragma once

#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/FilterParameter.h"
#include "toolbox/core/parameters/OptionalValue.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CSpectraSeqFilterParameter
    : public CFilterParameterOf<CSpectraSeqFilterParameter, CBaseFilterParameter, 38>
{
};

// Operation selects the worker of the sequence operation filter (unset 0),
// SubMode how it accumulates and divides; the widths are the axis step or
// tolerance in mass units, in ppm of the mass, or in units of 1/mass;
// AxisRange (low < high) and AxisOffset lay out the fixed grid.
class CSpectraSeqOpParameter : public CFilterParameterOf<CSpectraSeqOpParameter, CSpectraSeqFilterParameter, 39>
{
public:
    void Reset() override;

    void SetSubMode(uint32_t value) { m_SubMode.Set(value); }
    void SetOperation(uint32_t value) { m_Operation.Set(value); }
    bool SetAbsoluteWidth(double value);
    bool SetPpmWidth(double value);
    bool SetReciprocalWidth(double value);
    void SetAxisOffset(double value) { m_AxisOffset.Set(value); }
    // Refused unless high > low.
    bool SetAxisRange(double low, double high);

    bool GetSubMode(uint32_t& out) const { return m_SubMode.Get(out); }
    bool GetOperation(uint32_t& out) const { return m_Operation.Get(out); }
    bool GetAbsoluteWidth(double& out) const { return m_AbsoluteWidth.Get(out); }
    bool GetPpmWidth(double& out) const { return m_PpmWidth.Get(out); }
    bool GetReciprocalWidth(double& out) const { return m_ReciprocalWidth.Get(out); }
    bool GetAxisOffset(double& out) const { return m_AxisOffset.Get(out); }
    bool GetAxisRange(double& low, double& high) const;

private:
    struct Range
    {
        double low = 0.0;
        double high = 0.0;
    };

    COptionalValue<uint32_t> m_SubMode;
    COptionalValue<uint32_t> m_Operation;
    COptionalValue<double> m_AbsoluteWidth;
    COptionalValue<double> m_PpmWidth;
    COptionalValue<double> m_ReciprocalWidth;
    COptionalValue<double> m_AxisOffset;
    COptionalValue<Range> m_AxisRange;
};

// The settings of the sequence calibration operation. ReferenceSource 1
// takes ReferenceMasses as the references; ResultMode 1 or 3 averages the
// result by the sum of the weights. Reset leaves ThresholdSN at 2.0 unset.
class CSpectraSeqOpCalibParameter
    : public CFilterParameterOf<CSpectraSeqOpCalibParameter, CSpectraSeqFilterParameter, 40>
{
public:
    CSpectraSeqOpCalibParameter();
    void Reset() override;

    void SetSubMode(uint32_t value) { m_SubMode.Set(value); }
    // 0 stores 0 unset and returns false (also when a value was set).
    bool SetReferenceSource(uint32_t value);
    void SetReferenceMasses(const std::vector<double>& masses) { m_ReferenceMasses.Set(masses); }
    bool SetPeakWidth(double value);
    bool SetResolution(double value);
    bool SetRefinementWidth(double value);
    bool SetThresholdSN(double value);
    void SetResultMode(uint32_t value) { m_ResultMode.Set(value); }
    bool SetAbsoluteTolerance(double value);
    bool SetPpmTolerance(double value);
    bool SetReciprocalTolerance(double value);

    bool GetSubMode(uint32_t& out) const { return m_SubMode.Get(out); }
    bool GetReferenceSource(uint32_t& out) const { return m_ReferenceSource.Get(out); }
    bool GetReferenceMasses(std::vector<double>& out) const { return m_ReferenceMasses.Get(out); }
    bool GetPeakWidth(double& out) const { return m_PeakWidth.Get(out); }
    bool GetResolution(double& out) const { return m_Resolution.Get(out); }
    bool GetRefinementWidth(double& out) const { return m_RefinementWidth.Get(out); }
    bool GetThresholdSN(double& out) const { return m_ThresholdSN.Get(out); }
    bool GetResultMode(uint32_t& out) const { return m_ResultMode.Get(out); }
    bool GetAbsoluteTolerance(double& out) const { return m_AbsoluteTolerance.Get(out); }
    bool GetPpmTolerance(double& out) const { return m_PpmTolerance.Get(out); }
    bool GetReciprocalTolerance(double& out) const { return m_ReciprocalTolerance.Get(out); }

private:
    void ClearOwnFields();

    COptionalValue<uint32_t> m_SubMode;
    COptionalValue<uint32_t> m_ReferenceSource;
    COptionalValue<std::vector<double>> m_ReferenceMasses;
    COptionalValue<double> m_PeakWidth;
    COptionalValue<double> m_Resolution;
    COptionalValue<double> m_RefinementWidth;
    COptionalValue<double> m_ThresholdSN;
    COptionalValue<uint32_t> m_ResultMode;
    COptionalValue<double> m_AbsoluteTolerance;
    COptionalValue<double> m_PpmTolerance;
    COptionalValue<double> m_ReciprocalTolerance;
};

// One lock mass: mass, tolerance and an option, each optional. SetTolerance
// stores the magnitude; the constructor from three values stores them as
// given. Equal when the same fields are set and every set field compares
// equal (a NaN never does).
class CLockMass
{
public:
    CLockMass() = default;
    CLockMass(double mass, double tolerance, bool option);
    CLockMass(const CLockMass&) = default;
    CLockMass& operator=(const CLockMass&) = default;
    virtual ~CLockMass() = default;

    void Reset();
    void SetMass(double value) { m_Mass.Set(value); }
    void SetTolerance(double value);
    void SetOption(bool value) { m_Option.Set(value); }
    bool GetMass(double& out) const { return m_Mass.Get(out); }
    bool GetTolerance(double& out) const { return m_Tolerance.Get(out); }
    bool GetOption(bool& out) const { return m_Option.Get(out); }

    bool operator==(const CLockMass& other) const;
    bool operator!=(const CLockMass& other) const { return !(*this == other); }

private:
    COptionalValue<double> m_Mass;
    COptionalValue<double> m_Tolerance;
    COptionalValue<bool> m_Option;
};

// A member of the family that no filter takes: its list of lock masses is
// filled only by copying or assigning another lock-mass parameter.
class CSpectraSeqLockMassParameter
    : public CFilterParameterOf<CSpectraSeqLockMassParameter, CSpectraSeqFilterParameter, 41>
{
public:
    // Clears every flag; the list keeps its elements (not reported).
    void Reset() override;

    bool GetLockMasses(std::vector<CLockMass>& out) const { return m_LockMasses.Get(out); }
    void SetOption1(const uint32_t& value) { m_Option1.Set(value); }
    void SetOption2(bool value) { m_Option2.Set(value); }
    void SetOption3(double value) { m_Option3.Set(value); }
    void SetOption4(double value) { m_Option4.Set(value); }
    bool GetOption1(uint32_t& out) const { return m_Option1.Get(out); }
    bool GetOption2(bool& out) const { return m_Option2.Get(out); }
    bool GetOption3(double& out) const { return m_Option3.Get(out); }
    bool GetOption4(double& out) const { return m_Option4.Get(out); }

private:
    COptionalValue<std::vector<CLockMass>> m_LockMasses;
    COptionalValue<uint32_t> m_Option1;
    COptionalValue<bool> m_Option2;
    COptionalValue<double> m_Option3;
    COptionalValue<double> m_Option4;
};

} // namespace KORU::QOR
