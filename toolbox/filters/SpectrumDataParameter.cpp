/*
 * Copies, resets and checks the data handed over with one spectrum. Copy construction and Assign
 * share one path, Reset followed by CopyFields, so a new field must be added to both of these.
 */
#include "toolbox/filters/SpectrumDataParameter.h"

#include <algorithm>

namespace KORU::QOR
{

CSpectrumDataParameter::CSpectrumDataParameter(const CSpectrumDataParameter& other) : CParameter(other)
{
    // A virtual call inside a constructor runs this class's own Reset, even when a derived object
    // is being built.
    Reset();
    CopyFields(other);
}

std::unique_ptr<CParameter> CSpectrumDataParameter::Clone() const
{
    return std::make_unique<CSpectrumDataParameter>(*this);
}

void CSpectrumDataParameter::Assign(const CSpectrumDataParameter& other)
{
    // Without this test, Reset would wipe the source before CopyFields reads it.
    if (&other == this)
    {
        return;
    }
    Reset();
    CopyFields(other);
}

void CSpectrumDataParameter::Reset()
{
    m_Option1.Store(0.0);
    m_Option2.Store(0.0);
    m_Weight.Store(1.0);
    m_Calibration.Clear();
    m_ExtraColumns.Store({});
}

void CSpectrumDataParameter::CopyFields(const CSpectrumDataParameter& other)
{
    m_Option1.CopySetFrom(other.m_Option1);
    m_Option2.CopySetFrom(other.m_Option2);
    m_Weight.CopySetFrom(other.m_Weight);
    // A clone of the other's transformator, only when it holds one.
    m_Calibration = other.m_Calibration;
    // The list holds shared pointers, so both parameters then refer to the same columns, and a
    // changed column value shows in both.
    m_ExtraColumns.CopySetFrom(other.m_ExtraColumns);
}

namespace
{

bool SetNonNegative(COptionalValue<double>& option, double value)
{
    // The negated comparison also catches NaN, which a test for value < 0.0 would let through.
    // Positive infinity is accepted.
    if (!(value >= 0.0))
    {
        return false;
    }
    option.Set(value);
    return true;
}

} // namespace

bool CSpectrumDataParameter::SetOption1(double value)
{
    return SetNonNegative(m_Option1, value);
}

bool CSpectrumDataParameter::SetOption2(double value)
{
    return SetNonNegative(m_Option2, value);
}

bool CSpectrumDataParameter::SetExtraColumns(const ExtraColumnList& columns)
{
    if (std::any_of(columns.begin(), columns.end(), [](const auto& column) { return column == nullptr; }))
    {
        m_ExtraColumns.Store({});
        return false;
    }
    m_ExtraColumns.Set(columns);
    return true;
}

} // namespace KORU::QOR
