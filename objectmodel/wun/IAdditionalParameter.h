// Additional parameters that a transformator may carry besides its
// constants. The reference information is the four-byte key of a reference
// calibration.
#pragma once

#include "objectmodel/ZopObject.h"

#include <cstdint>

namespace Koru::WUN
{

class IAdditionalParameter : public virtual ZOP::IObject
{
};

class IAdditionalParameterReferenceInfo : public virtual IAdditionalParameter
{
public:
    // part 1 to 4; any other part throws the object model's exception.
    virtual uint8_t GetKeyPart(uint32_t part) const = 0;
};

} // namespace Koru::WUN
