// The calibrator managers of older calibration files. Their records are
// read only to step over them; the managers keep no state.
//
// Record forms (every version up to 1.1 is accepted, a higher one raises
// CACException "Wrong file format"):
//   "CSingleCalibratorManager"  one array of bytes
//   "CMultiCalibratorManager"   a uint32 count, then that many byte arrays
#pragma once

#include "foundation/BinaryStream.h"

class ICalibratorManager
{
public:
    virtual ~ICalibratorManager() = default;
    virtual void Read(KORU::DRL::GENERIC::IBinaryBase& stream) = 0;
    virtual unsigned int GetManagerKind() const = 0;
};

class CSingleCalibratorManager final : public ICalibratorManager
{
public:
    void Read(KORU::DRL::GENERIC::IBinaryBase& stream) override;
    unsigned int GetManagerKind() const override { return 0; }
};

class CMultiCalibratorManager final : public ICalibratorManager
{
public:
    void Read(KORU::DRL::GENERIC::IBinaryBase& stream) override;
    unsigned int GetManagerKind() const override { return 1; }
};
