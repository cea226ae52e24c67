/*
 * Adds one optional percentage to the common finder settings; it is unset after construction and
 * after Reset, and Clone carries it along with the base values.
 */
#include "toolbox/core/parameters/FTMSPeakFinderParameter.h"

namespace KORU::QOR
{

CFTMSPeakFinderParameter::CFTMSPeakFinderParameter()
{
    CFTMSPeakFinderParameter::Reset();
}

std::unique_ptr<CParameter> CFTMSPeakFinderParameter::Clone() const
{
    return std::make_unique<CFTMSPeakFinderParameter>(*this);
}

void CFTMSPeakFinderParameter::Assign(const CBaseFinderParameter& other)
{
    AssignParameter<CFTMSPeakFinderParameter, CBaseFinderParameter>(*this, other);
}

void CFTMSPeakFinderParameter::Reset()
{
    CBaseFinderParameter::Reset();
    m_Option1.Clear();
}

} // namespace KORU::QOR
