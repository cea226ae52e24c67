// Builds record fixtures byte by byte, in the little-endian wire order, so
// that the tests state the expected layout independently of the writers.
#pragma once

#include "foundation/TaggedRecord.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace KORU::OMRA::TEST
{

class CRecordBytes
{
public:
    template <typename T> CRecordBytes& Put(T value)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        m_Bytes.insert(m_Bytes.end(), raw, raw + sizeof(T));
        return *this;
    }
    CRecordBytes& U16(uint16_t v) { return Put(v); }
    CRecordBytes& U32(uint32_t v) { return Put(v); }
    CRecordBytes& I32(int32_t v) { return Put(v); }
    CRecordBytes& F32(float v) { return Put(v); }
    CRecordBytes& F64(double v) { return Put(v); }
    CRecordBytes& Tag(const char* name) { return U32(KORU::DRL::GENERIC::CMagicNumber::Hash(name)); }
    CRecordBytes& Version(uint16_t major, uint16_t minor) { return U16(major).U16(minor); }
    // "CArray" with a 32-bit count.
    CRecordBytes& ArrayHead(uint32_t count) { return U32(0xBFA00001u).U32(count); }
    // "CStringArray" with a 32-bit count.
    CRecordBytes& TextArrayHead(uint32_t count) { return U32(0xBFA00003u).U32(count); }
    // "CString-ASCII", length with the zero byte, characters, zero byte.
    CRecordBytes& Text(const std::string& text)
    {
        U32(0xBFAB271Du).U32(static_cast<uint32_t>(text.size() + 1));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        m_Bytes.push_back(0);
        return *this;
    }

    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    std::size_t Size() const { return m_Bytes.size(); }
    // The first n bytes, for truncated fixtures.
    std::vector<uint8_t> Prefix(std::size_t n) const
    {
        return std::vector<uint8_t>(m_Bytes.begin(), m_Bytes.begin() + static_cast<std::ptrdiff_t>(n));
    }

private:
    std::vector<uint8_t> m_Bytes;
};

inline std::vector<uint8_t> BytesOf(const KORU::DRL::GENERIC::OHeapBinary& buffer)
{
    return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.GetCount());
}

// The support code of a foundation support exception thrown by f, or -1.
template <typename F> int64_t SupportCodeOf(F&& f)
{
    try
    {
        f();
    }
    catch (const KORU::DRL::GENERIC::CDrlSuppException& e)
    {
        return e.GetSuppCode();
    }
    return -1;
}

} // namespace KORU::OMRA::TEST
