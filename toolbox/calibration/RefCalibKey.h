// The reference-calibration key interface at the root of every calibrator
// implementation: a calibrator may carry a four-byte reference key.
#pragma once

#include <cstdint>

namespace KORU::QOR
{

class IRefCalibKey
{
public:
    virtual bool HasRefCalibKey() const = 0;
    virtual uint8_t GetRefCalibKeyPart1() const = 0;
    virtual uint8_t GetRefCalibKeyPart2() const = 0;
    virtual uint8_t GetRefCalibKeyPart3() const = 0;
    virtual uint8_t GetRefCalibKeyPart4() const = 0;
    virtual ~IRefCalibKey() = default;
};

} // namespace KORU::QOR
