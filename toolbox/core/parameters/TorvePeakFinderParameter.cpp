/*
 * Brings the folder-format finder's options to the unset state and copies them between objects.
 * Construction and assignment from another finder class both go through the same reset.
 */
#include "toolbox/core/parameters/TorvePeakFinderParameter.h"

namespace KORU::QOR
{

CTorvePeakFinderParameter::CTorvePeakFinderParameter()
{
    // The qualified name calls this class's version without virtual dispatch.
    CTorvePeakFinderParameter::Reset();
}

std::unique_ptr<CParameter> CTorvePeakFinderParameter::Clone() const
{
    return std::make_unique<CTorvePeakFinderParameter>(*this);
}

void CTorvePeakFinderParameter::Assign(const CBaseFinderParameter& other)
{
    AssignParameter<CTorvePeakFinderParameter, CBaseFinderParameter>(*this, other);
}

void CTorvePeakFinderParameter::Reset()
{
    CBaseFinderParameter::Reset();
    m_Option1.Clear();
    m_Option2.Clear();
    m_Option3.Clear();
    m_Option4.Clear();
    m_Option5.Clear();
    m_OptionalFactor.Clear();
    m_Option7.Clear();
    m_Option8.Clear();
    m_Option9.Clear();
}

} // namespace KORU::QOR
