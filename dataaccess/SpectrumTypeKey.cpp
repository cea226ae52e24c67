/*
 * Combines, orders and stores the four-field keys. Merge narrows two keys into one and leaves an
 * invalid marker where they conflict, which IsValid then detects. The ordering puts keys with
 * fewer wildcards first, so an ordered map walks from specific to general. Write and Read have to
 * keep the same field order.
 */
#include "dataaccess/SpectrumTypeKey.h"

namespace KORU::OMRA
{

using namespace KORU::DRL::GENERIC;

namespace
{

const CMagicNumber& KeyMagic()
{
    static const CMagicNumber tag("SpectrumTypeKey");
    return tag;
}

constexpr CVersionNumber kKeyVersion(1, 0);

// Testing equality first keeps two wildcards a wildcard. An invalid code survives a wildcard: 254
// with 255 gives 255, while 254 with 1 gives 1 and 1 with 2 gives 255.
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
    // The value has its own wildcard, 0, so a KeyValue of 254 does not count here. A default key
    // gives 4.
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
    // For example, (0, 254, 254, 5) has two wildcards and sorts after (1, 1, 2, 5) with none,
    // although its polarity is smaller.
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

void SpectrumTypeKey::Write(OBinaryBase& stream) const
{
    CStorageFlagsSaver flags(stream);
    // The full qualification is needed: inside the class, a plain Write would find only the
    // one-argument member.
    KORU::DRL::GENERIC::Write(stream, KeyMagic());
    KORU::DRL::GENERIC::Write(stream, kKeyVersion);
    KORU::DRL::GENERIC::Write(stream, PolarityCode);
    KORU::DRL::GENERIC::Write(stream, AcquisitionModeCode);
    KORU::DRL::GENERIC::Write(stream, FurtherModeCode);
    KORU::DRL::GENERIC::Write(stream, KeyValue);
}

void SpectrumTypeKey::Read(IBinaryBase& stream)
{
    CStorageFlagsSaver flags(stream);
    KORU::DRL::GENERIC::Read(stream, KeyMagic());
    CVersionNumber version;
    KORU::DRL::GENERIC::Read(stream, version);
    if (version < kKeyVersion)
    {
        return;
    }
    uint32_t fields[4];
    for (uint32_t& field : fields)
    {
        KORU::DRL::GENERIC::Read(stream, field);
    }
    // The key changes only after all four values have been read, so a read that throws leaves it
    // as it was.
    PolarityCode = fields[0];
    AcquisitionModeCode = fields[1];
    FurtherModeCode = fields[2];
    KeyValue = fields[3];
}

void Write(OBinaryBase& stream, const SpectrumTypeKey& key)
{
    key.Write(stream);
}

void Read(IBinaryBase& stream, SpectrumTypeKey& key)
{
    key.Read(stream);
}

} // namespace KORU::OMRA
