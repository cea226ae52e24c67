// Turns calibration transformators into bytes and back. The bytes are the
// binary state of the toolbox calibrator behind the transformator.
#pragma once

#include "objectmodel/wun/ICalibrationTransformator.h"

#include <cstdint>
#include <vector>

namespace Koru::WUN
{

class ICalibrationTransformatorFactorySerialization : public virtual ZOP::IObject
{
public:
    virtual void Serialize(const ZOP::CZOPPtr<ICalibrationTransformator>& transformator,
                           std::vector<uint8_t>& bytes) = 0;
    // The same, the bytes also carrying the four one-byte parts of a
    // reference key.
    virtual void SerializeWithReferenceKey(const ZOP::CZOPPtr<ICalibrationTransformator>& transformator,
                                           std::vector<uint8_t>& bytes, uint8_t keyPart1, uint8_t keyPart2,
                                           uint8_t keyPart3, uint8_t keyPart4) = 0;
    // A new object made from the bytes; viewed as ICalibrationTransformator
    // it is the transformator that was serialised.
    virtual void Deserialize(ZOP::CZOPPtr<ZOP::IObject>& object, const std::vector<uint8_t>& bytes) = 0;
};

} // namespace Koru::WUN
