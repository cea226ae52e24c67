#include "toolbox/core/parameters/WispParameter.h"

#include "toolbox/core/ToolboxCodes.h"

namespace KORU::QOR
{

namespace
{

// A pair list whose length is odd.
constexpr uint32_t kOddPairList = 408;

} // namespace

CWispParameter::CWispParameter()
{
    CWispParameter::Reset();
}

std::unique_ptr<CParameter> CWispParameter::Clone() const
{
    return std::make_unique<CWispParameter>(*this);
}

void CWispParameter::Assign(const CBaseFinderParameter& other)
{
    if (&other == this)
    {
        return;
    }
    if (const auto* wisp = dynamic_cast<const CWispParameter*>(&other))
    {
        CopyFrom(*wisp);
        return;
    }
    Reset();
    CBaseFinderParameter::Assign(other);
}

void CWispParameter::Reset()
{
    CBaseFinderParameter::Reset();
    m_Values = SValues();
}

void CWispParameter::CopyFrom(const CWispParameter& other)
{
    if (&other == this)
    {
        return;
    }
    CBaseFinderParameter::Assign(other);
    m_Values = other.m_Values;
}

uint32_t CWispParameter::SetPairList(const std::vector<double>& pairs)
{
    if (pairs.size() % 2 != 0)
    {
        return kOddPairList;
    }
    m_Values.pairList.Set(pairs);
    return CODES::kSuccess;
}

} // namespace KORU::QOR
