// The reference key that the TOF-family calibrators carry: four bytes read
// from a reference-key record. The parts raise CQORBaseException 1107 while
// the calibrator carries no key.
#pragma once

#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/core/QORException.h"

#include <cstdint>

namespace KORU::QOR
{

template <class TBase> class CRefKeyCalibImp : public TBase
{
public:
    bool HasRefCalibKey() const override { return m_bHasKey; }
    uint8_t GetRefCalibKeyPart1() const override
    {
        CheckRefCalibKey();
        return m_nKey1;
    }
    uint8_t GetRefCalibKeyPart2() const override
    {
        CheckRefCalibKey();
        return m_nKey2;
    }
    uint8_t GetRefCalibKeyPart3() const override
    {
        CheckRefCalibKey();
        return m_nKey3;
    }
    uint8_t GetRefCalibKeyPart4() const override
    {
        CheckRefCalibKey();
        return m_nKey4;
    }
    void CheckRefCalibKey() const
    {
        if (!m_bHasKey)
        {
            throw CQORBaseException(1107);
        }
    }

    // The reference-key record: the class record, then the key.
    bool WriteRefKeyState(CByteBufferWriter& writer, uint8_t p1, uint8_t p2, uint8_t p3,
                          uint8_t p4) const override
    {
        this->WriteState(writer);
        WriteKey(writer, p1, p2, p3, p4);
        return true;
    }

protected:
    CRefKeyCalibImp() = default;
    CRefKeyCalibImp(const CRefKeyCalibImp&) = default;

    void AssignKey(const CRefKeyCalibImp& other)
    {
        m_bHasKey = other.m_bHasKey;
        m_nKey1 = other.m_nKey1;
        m_nKey2 = other.m_nKey2;
        m_nKey3 = other.m_nKey3;
        m_nKey4 = other.m_nKey4;
    }
    void SetKey(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4)
    {
        m_nKey1 = p1;
        m_nKey2 = p2;
        m_nKey3 = p3;
        m_nKey4 = p4;
        m_bHasKey = true;
    }
    // A record stores the key parts in the order 1, 2, 4, 3.
    static void WriteKey(CByteBufferWriter& writer, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4)
    {
        const uint8_t key[4] = {p1, p2, p4, p3};
        writer.WriteBytes(key, sizeof key);
    }
    // The four key bytes at the reader's position become the key; the caller
    // has checked that they are there.
    void ReadKey(CByteBufferReader& reader)
    {
        const uint8_t k1 = reader.ReadU8();
        const uint8_t k2 = reader.ReadU8();
        const uint8_t k4 = reader.ReadU8();
        const uint8_t k3 = reader.ReadU8();
        SetKey(k1, k2, k3, k4);
    }

private:
    bool m_bHasKey = false;
    uint8_t m_nKey1 = 0;
    uint8_t m_nKey2 = 0;
    uint8_t m_nKey3 = 0;
    uint8_t m_nKey4 = 0;
};

} // namespace KORU::QOR
