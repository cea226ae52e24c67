/*
 * Keeps the WISP settings in one value block beside the base part, so that replacing the block
 * covers every own setting at once. The periodic table is taken at construction and stays through
 * Reset, Assign and CopyFrom.
 */
#include "toolbox/core/parameters/WispParameter.h"

#include "toolbox/core/PerioTabSource.h"

namespace KORU::QOR
{

uint32_t DefaultChargeLimitOfClass(uint32_t spectrumClass)
{
    switch (spectrumClass)
    {
    case 4:
    case 10:
        return 1;
    case 5:
    case 7:
    case 8:
        return 4;
    case 9:
        return 20;
    default:
        return 2;
    }
}

CWispParameter::CWispParameter()
    : m_pPerioTab(GetSourcedPerioTab())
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
    // Clears the own settings first, since the other type has none to replace them with.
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
    // Qualified, because the virtual Assign would lead back here without end.
    CBaseFinderParameter::Assign(other);
    m_Values = other.m_Values;
}

} // namespace KORU::QOR
