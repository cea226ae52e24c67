// Records that can be stored by class GUID: they name their class GUID and
// write and read themselves through the foundation's byte streams.
#pragma once

#include "foundation/BinaryStream.h"
#include "foundation/Guid.h"

namespace KORU::OMRA
{

class ISerializableData
{
public:
    virtual void GetClassGuid(KORU::DRL::GENERIC::CGuid& guid) const = 0;
    virtual void Serialize(KORU::DRL::GENERIC::OBinaryBase& stream) const = 0;
    virtual void Deserialize(KORU::DRL::GENERIC::IBinaryBase& stream) = 0;
    virtual ~ISerializableData() = default;
};

} // namespace KORU::OMRA
