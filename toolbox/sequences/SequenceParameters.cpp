/*
 * Implements the checked setters, the resets and the comparison for the sequence filters'
 * parameters. Values above 0 pass through one shared check, so a refused width or tolerance leaves
 * the earlier one in force. Each Reset first runs the base class version for the inherited fields
 * and then unsets its own. Lock masses compare by their flags first and by their values only where
 * both are set.
 */
#include "toolbox/sequences/SequenceParameters.h"

#include <cmath>

namespace KORU::QOR
{

namespace
{

// Stores a value above 0; 0, negative values and NaN are refused.
bool StorePositive(COptionalValue<double>& field, double value)
{
    // The negated test is what catches NaN, for which every comparison is false; a test for value
    // <= 0.0 would let it through.
    if (!(value > 0.0))
    {
        return false;
    }
    field.Set(value);
    return true;
}

// Two optional values are equal when both are unset, or both set with equal
// values (a NaN never equals anything).
template <class T> bool SameOptional(const COptionalValue<T>& a, const COptionalValue<T>& b)
{
    if (a.IsSet() != b.IsSet())
    {
        return false;
    }
    // Values left behind in unset fields do not count: a lock mass set to 500 and then Reset
    // equals a new one.
    return !a.IsSet() || a.Value() == b.Value();
}

} // namespace

void CSpectraSeqOpParameter::Reset()
{
    CSpectraSeqFilterParameter::Reset();
    m_SubMode.Clear();
    m_Operation.Clear();
    m_AbsoluteWidth.Clear();
    m_PpmWidth.Clear();
    m_ReciprocalWidth.Clear();
    m_AxisOffset.Clear();
    m_AxisRange.Clear();
}

bool CSpectraSeqOpParameter::SetAbsoluteWidth(double value)
{
    return StorePositive(m_AbsoluteWidth, value);
}

bool CSpectraSeqOpParameter::SetPpmWidth(double value)
{
    return StorePositive(m_PpmWidth, value);
}

bool CSpectraSeqOpParameter::SetReciprocalWidth(double value)
{
    return StorePositive(m_ReciprocalWidth, value);
}

bool CSpectraSeqOpParameter::SetAxisRange(double low, double high)
{
    // Equal bounds such as 100 and 100 are refused, and so is a NaN on either side.
    if (!(high > low))
    {
        return false;
    }
    // Both bounds share one flag, so there is never a range with only one end set.
    m_AxisRange.Set(Range{low, high});
    return true;
}

bool CSpectraSeqOpParameter::GetAxisRange(double& low, double& high) const
{
    // Reading into a local keeps both outputs untouched when no range is set.
    Range range;
    if (!m_AxisRange.Get(range))
    {
        return false;
    }
    low = range.low;
    high = range.high;
    return true;
}

CSpectraSeqOpCalibParameter::CSpectraSeqOpCalibParameter()
{
    // Gives a new object the same own fields as Reset, including the threshold of 2.0.
    ClearOwnFields();
}

void CSpectraSeqOpCalibParameter::Reset()
{
    CSpectraSeqFilterParameter::Reset();
    ClearOwnFields();
}

void CSpectraSeqOpCalibParameter::ClearOwnFields()
{
    m_SubMode.Clear();
    m_ReferenceSource.Clear();
    m_ReferenceMasses.Store({});
    m_PeakWidth.Clear();
    m_Resolution.Clear();
    m_RefinementWidth.Clear();
    // Store keeps the flag unset, so GetThresholdSN returns false until a value is set.
    m_ThresholdSN.Store(2.0);
    m_ResultMode.Clear();
    m_AbsoluteTolerance.Clear();
    m_PpmTolerance.Clear();
    m_ReciprocalTolerance.Clear();
}

bool CSpectraSeqOpCalibParameter::SetReferenceSource(uint32_t value)
{
    if (value == 0)
    {
        // Unlike the other refusals this one discards the earlier value: after 1 and then 0 the
        // source is unset.
        m_ReferenceSource.Store(0);
        return false;
    }
    m_ReferenceSource.Set(value);
    return true;
}

bool CSpectraSeqOpCalibParameter::SetPeakWidth(double value)
{
    return StorePositive(m_PeakWidth, value);
}

bool CSpectraSeqOpCalibParameter::SetResolution(double value)
{
    return StorePositive(m_Resolution, value);
}

bool CSpectraSeqOpCalibParameter::SetRefinementWidth(double value)
{
    return StorePositive(m_RefinementWidth, value);
}

bool CSpectraSeqOpCalibParameter::SetThresholdSN(double value)
{
    return StorePositive(m_ThresholdSN, value);
}

bool CSpectraSeqOpCalibParameter::SetAbsoluteTolerance(double value)
{
    return StorePositive(m_AbsoluteTolerance, value);
}

bool CSpectraSeqOpCalibParameter::SetPpmTolerance(double value)
{
    return StorePositive(m_PpmTolerance, value);
}

bool CSpectraSeqOpCalibParameter::SetReciprocalTolerance(double value)
{
    return StorePositive(m_ReciprocalTolerance, value);
}

CLockMass::CLockMass(double mass, double tolerance, bool option)
{
    // No magnitude is taken here: a tolerance of -0.1 stays -0.1, while SetTolerance would store
    // 0.1, and the two objects then compare unequal.
    m_Mass.Set(mass);
    m_Tolerance.Set(tolerance);
    m_Option.Set(option);
}

void CLockMass::Reset()
{
    m_Mass.Clear();
    m_Tolerance.Clear();
    m_Option.Clear();
}

void CLockMass::SetTolerance(double value)
{
    // A NaN stays NaN and makes the object unequal even to itself.
    m_Tolerance.Set(std::fabs(value));
}

bool CLockMass::operator==(const CLockMass& other) const
{
    return SameOptional(m_Mass, other.m_Mass) && SameOptional(m_Tolerance, other.m_Tolerance) &&
           SameOptional(m_Option, other.m_Option);
}

void CSpectraSeqLockMassParameter::Reset()
{
    CSpectraSeqFilterParameter::Reset();
    m_LockMasses.Clear();
    m_Option1.Clear();
    m_Option2.Clear();
    m_Option3.Clear();
    m_Option4.Clear();
}

} // namespace KORU::QOR
