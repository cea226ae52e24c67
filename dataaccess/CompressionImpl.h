// A compressor bound to one loaded plug-in library.
#pragma once

#include "dataaccess/Compressor.h"
#include "platform/DynamicLibrary.h"

#include <string>

namespace KORU::OMRA
{

class CompressionImpl : public ICompressor
{
public:
    // Loads the library at the absolute path and creates its handle. Throws
    // std::invalid_argument "could not load compression dll: " + path,
    // "invalid compression dll (missing functions): " + GUID text (when
    // KoruCompressor_Create or KoruCompressor_Delete is missing) or "invalid
    // compressor handle for: " + GUID text (when Create gives no handle).
    explicit CompressionImpl(const std::string& libraryPath);
    CompressionImpl(const CompressionImpl&) = delete;
    CompressionImpl& operator=(const CompressionImpl&) = delete;
    // Deletes the handle, then unloads the library.
    ~CompressionImpl() override;

    // A missing entry point throws COMRACompressionException code 1793 with
    // the text "CompressionImpl::GetGuid" / "CompressionImpl::GetDescription".
    bool GetGuid(std::string& guid) override;
    bool GetDescription(std::string& description) override;
    bool IsSupported(uint32_t dataType) override;

    // A missing entry point or a refusal of the library throws
    // COMRACompressionException: code 1799 with the library's last-error text
    // when it gives one, else code 1793 "Compress / Decompress"; the
    // compressor identifier is the GUID text.
    bool CompressReal64(const double* values, uint32_t count, const uint8_t*& bytes,
                        uint32_t& byteCount) override;
    bool CompressReal32(const float* values, uint32_t count, const uint8_t*& bytes,
                        uint32_t& byteCount) override;
    bool CompressInt64(const int64_t* values, uint32_t count, const uint8_t*& bytes,
                       uint32_t& byteCount) override;
    bool CompressUInt32(const uint32_t* values, uint32_t count, const uint8_t*& bytes,
                        uint32_t& byteCount) override;
    bool CompressInt32(const int32_t* values, uint32_t count, const uint8_t*& bytes,
                       uint32_t& byteCount) override;

    // An empty byte vector gives no values without calling the library; more
    // than 2^32 - 1 bytes cannot be handed to it and fail like a refusal.
    void DecompressReal64(const std::vector<uint8_t>& bytes, std::vector<double>& values) override;
    void DecompressReal32(const std::vector<uint8_t>& bytes, std::vector<float>& values) override;
    void DecompressInt64(const std::vector<uint8_t>& bytes, std::vector<int64_t>& values) override;
    void DecompressUInt32(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& values) override;
    void DecompressInt32(const std::vector<uint8_t>& bytes, std::vector<int32_t>& values) override;

private:
    template <typename T>
    bool Compress(const char* suffix, const T* values, uint32_t count, const uint8_t*& bytes,
                  uint32_t& byteCount);
    template <typename T>
    void Decompress(const char* suffix, const std::vector<uint8_t>& bytes, std::vector<T>& values);
    // The GUID text, or empty when the library has no GUID entry point.
    std::string GuidTextOrEmpty() const;
    [[noreturn]] void ThrowOperationFailed() const;

    KORU::PLATFORM::CDynamicLibrary m_Library;
    void* m_Handle = nullptr;
    void* m_pDelete = nullptr;
};

} // namespace KORU::OMRA
