// Builds the bytes of "Calibrator.ami" files for the tests, field by field
// from the file's layout.
#pragma once

#include "foundation/BinaryStream.h"
#include "foundation/TaggedRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KORU::TEST
{

class CCalibrationFileBytes
{
public:
    CCalibrationFileBytes(int32_t kind, int32_t count)
    {
        Int32(kind);
        Int32(count);
    }

    CCalibrationFileBytes& Int32(int32_t value)
    {
        KORU::DRL::GENERIC::Write(m_Out, value);
        return *this;
    }
    CCalibrationFileBytes& UInt32(uint32_t value)
    {
        KORU::DRL::GENERIC::Write(m_Out, value);
        return *this;
    }
    CCalibrationFileBytes& Bytes(const std::string& bytes)
    {
        m_Out.Write(bytes.data(), bytes.size());
        return *this;
    }
    // A kind-1 entry whose length counts exactly the given bytes.
    CCalibrationFileBytes& Entry(int32_t firstKey, int32_t secondKey, const std::string& text)
    {
        Int32(firstKey).Int32(secondKey).Int32(static_cast<int32_t>(text.size()));
        return Bytes(text);
    }
    // The kind-2 body: the blob's length, then the blob.
    CCalibrationFileBytes& Blob(const std::vector<uint8_t>& blob)
    {
        UInt32(static_cast<uint32_t>(blob.size()));
        if (!blob.empty())
        {
            m_Out.Write(blob.data(), blob.size());
        }
        return *this;
    }

    std::string Str() const
    {
        const uint8_t* data = m_Out.Data();
        return data ? std::string(reinterpret_cast<const char*>(data), m_Out.GetCount()) : std::string();
    }

private:
    KORU::DRL::GENERIC::OHeapBinary m_Out;
};

} // namespace KORU::TEST
