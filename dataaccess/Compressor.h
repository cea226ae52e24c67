// Compressors of stored intensities: the value type codes and the
// compressor interface through which the QEL files compress and expand
// typed arrays with a plug-in library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KORU::OMRA
{

// Value types of stored intensities.
struct CompressionDataType
{
    static constexpr uint32_t Int32 = 5;
    static constexpr uint32_t UInt32 = 6;
    static constexpr uint32_t Int64 = 7;
    static constexpr uint32_t Real32 = 9;
    static constexpr uint32_t Real64 = 10;
};

class ICompressor
{
public:
    virtual bool GetGuid(std::string& guid) = 0;
    virtual bool GetDescription(std::string& description) = 0;
    // True when the library offers both the compress and the decompress
    // entry point for the type code.
    virtual bool IsSupported(uint32_t dataType) = 0;

    // Compress count values; bytes and byteCount receive the compressed data,
    // which belongs to the compressor and stays valid until its next call.
    virtual bool CompressReal64(const double* values, uint32_t count, const uint8_t*& bytes,
                                uint32_t& byteCount) = 0;
    virtual bool CompressReal32(const float* values, uint32_t count, const uint8_t*& bytes,
                                uint32_t& byteCount) = 0;
    virtual bool CompressInt64(const int64_t* values, uint32_t count, const uint8_t*& bytes,
                               uint32_t& byteCount) = 0;
    virtual bool CompressUInt32(const uint32_t* values, uint32_t count, const uint8_t*& bytes,
                                uint32_t& byteCount) = 0;
    virtual bool CompressInt32(const int32_t* values, uint32_t count, const uint8_t*& bytes,
                               uint32_t& byteCount) = 0;

    // Expand what the same kind of compressor produced; values receives
    // exactly the values the library returns.
    virtual void DecompressReal64(const std::vector<uint8_t>& bytes, std::vector<double>& values) = 0;
    virtual void DecompressReal32(const std::vector<uint8_t>& bytes, std::vector<float>& values) = 0;
    virtual void DecompressInt64(const std::vector<uint8_t>& bytes, std::vector<int64_t>& values) = 0;
    virtual void DecompressUInt32(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& values) = 0;
    virtual void DecompressInt32(const std::vector<uint8_t>& bytes, std::vector<int32_t>& values) = 0;

    virtual ~ICompressor() = default;
};

} // namespace KORU::OMRA
