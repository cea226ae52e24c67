// Writes records of the calibration file field by field for the tests, so
// that every version a reader accepts can be built from its layout.
#pragma once

#include "foundation/BinaryStream.h"
#include "foundation/TaggedRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KORU::TEST
{

class CRecordBytes
{
public:
    using Stream = KORU::DRL::GENERIC::OHeapBinary;

    // Type id of the record name and the version.
    CRecordBytes& Head(const char* name, uint16_t major, uint16_t minor)
    {
        KORU::DRL::GENERIC::Write(
            m_Out, KORU::DRL::GENERIC::CMagicNumber::FromValue(KORU::DRL::GENERIC::CMagicNumber::Hash(name)));
        KORU::DRL::GENERIC::Write(m_Out, KORU::DRL::GENERIC::CVersionNumber(major, minor));
        return *this;
    }
    template <class T> CRecordBytes& Value(const T& value)
    {
        KORU::DRL::GENERIC::Write(m_Out, value);
        return *this;
    }
    CRecordBytes& Text(const std::string& text) { return Value(text); }
    CRecordBytes& Bool(bool value) { return Value(value); }
    CRecordBytes& U32(uint32_t value) { return Value(value); }
    CRecordBytes& I32(int32_t value) { return Value(value); }
    CRecordBytes& F64(double value) { return Value(value); }
    // An array head: "CArray" and a 32-bit count; the elements follow.
    CRecordBytes& ArrayHead(uint32_t count)
    {
        KORU::DRL::GENERIC::Write(m_Out, KORU::DRL::GENERIC::ArrayMagic());
        return U32(count);
    }
    // Anything else written straight onto the stream.
    Stream& Out() { return m_Out; }

    std::vector<uint8_t> Bytes() const
    {
        const uint8_t* data = m_Out.Data();
        return data ? std::vector<uint8_t>(data, data + m_Out.GetCount()) : std::vector<uint8_t>();
    }

private:
    Stream m_Out;
};

// A reading stream over a copy of the bytes, with 32-bit length fields.
class CRecordReader
{
public:
    explicit CRecordReader(std::vector<uint8_t> bytes)
        : m_Bytes(std::move(bytes)), m_Stream(m_Bytes.data(), m_Bytes.size())
    {
    }
    explicit CRecordReader(const CRecordBytes& record) : CRecordReader(record.Bytes()) {}

    KORU::DRL::GENERIC::IHeapBinary& Stream() { return m_Stream; }
    bool AtEnd() const { return m_Stream.AtEnd(); }

private:
    std::vector<uint8_t> m_Bytes;
    KORU::DRL::GENERIC::IHeapBinary m_Stream;
};

} // namespace KORU::TEST
