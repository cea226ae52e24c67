#include "dataaccess/SpectrumTypeKey.h"

namespace KORU::OMRA
{

namespace
{

uint32_t MergeCode(uint32_t a, uint32_t b)
{
    if (a == b)
    {
        return a;
    }
    if (a == SpectrumTypeKey::AnyCode)
    {
        return b;
    }
    if (b == SpectrumTypeKey::AnyCode)
    {
        return a;
    }
    return SpectrumTypeKey::InvalidCode;
}

uint32_t MergeValue(uint32_t a, uint32_t b)
{
    if (a == b)
    {
        return a;
    }
    if (a == SpectrumTypeKey::AnyValue)
    {
        return b;
    }
    if (b == SpectrumTypeKey::AnyValue)
    {
        return a;
    }
    return SpectrumTypeKey::InvalidValue;
}

} // namespace

bool SpectrumTypeKey::IsValid() const
{
    return PolarityCode != InvalidCode && AcquisitionModeCode != InvalidCode &&
           FurtherModeCode != InvalidCode && KeyValue != InvalidValue;
}

uint32_t SpectrumTypeKey::WildcardCount() const
{
    return (PolarityCode == AnyCode ? 1u : 0u) + (AcquisitionModeCode == AnyCode ? 1u : 0u) +
           (FurtherModeCode == AnyCode ? 1u : 0u) + (KeyValue == AnyValue ? 1u : 0u);
}

SpectrumTypeKey SpectrumTypeKey::Merge(const SpectrumTypeKey& a, const SpectrumTypeKey& b)
{
    return SpectrumTypeKey(
        MergeCode(a.PolarityCode, b.PolarityCode), MergeCode(a.AcquisitionModeCode, b.AcquisitionModeCode),
        MergeCode(a.FurtherModeCode, b.FurtherModeCode), MergeValue(a.KeyValue, b.KeyValue));
}

bool SpectrumTypeKey::operator<(const SpectrumTypeKey& other) const
{
    const uint32_t mine = WildcardCount();
    const uint32_t theirs = other.WildcardCount();
    if (mine != theirs)
    {
        return mine < theirs;
    }
    if (PolarityCode != other.PolarityCode)
    {
        return PolarityCode < other.PolarityCode;
    }
    if (AcquisitionModeCode != other.AcquisitionModeCode)
    {
        return AcquisitionModeCode < other.AcquisitionModeCode;
    }
    if (FurtherModeCode != other.FurtherModeCode)
    {
        return FurtherModeCode < other.FurtherModeCode;
    }
    return KeyValue < other.KeyValue;
}

} // namespace KORU::OMRA
