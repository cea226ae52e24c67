#include "dataaccess/CompressionImpl.h"

#include "dataaccess/CompressorPluginAbi.h"
#include "dataaccess/DataAccessException.h"

#include <limits>
#include <stdexcept>

namespace KORU::OMRA
{

namespace
{

namespace ABI = COMPRESSOR_ABI;

constexpr uint32_t kEntryPointMissing = 1793;
constexpr uint32_t kLibraryRefused = 1799;

template <typename Fn> Fn AsFunction(void* symbol)
{
    return reinterpret_cast<Fn>(symbol);
}

const char* SuffixOf(uint32_t dataType)
{
    switch (dataType)
    {
    case CompressionDataType::Int32:
        return "Int32";
    case CompressionDataType::UInt32:
        return "UInt32";
    case CompressionDataType::Int64:
        return "Int64";
    case CompressionDataType::Real32:
        return "Real32";
    case CompressionDataType::Real64:
        return "Real64";
    default:
        return nullptr;
    }
}

[[noreturn]] void ThrowCompression(uint32_t code, const std::string& text, const std::string& id)
{
    COMRACompressionException e(code, __FILE__, __LINE__, text);
    e.SetCompressorId(id);
    throw e;
}

} // namespace

CompressionImpl::CompressionImpl(const std::string& libraryPath)
{
    std::string reason;
    if (!m_Library.Load(libraryPath, reason))
    {
        throw std::invalid_argument("could not load compression dll: " + libraryPath);
    }
    void* create = m_Library.GetSymbol(ABI::kCreate);
    m_pDelete = m_Library.GetSymbol(ABI::kDelete);
    if (create == nullptr || m_pDelete == nullptr)
    {
        const std::string guid = GuidTextOrEmpty();
        m_Library.Free();
        throw std::invalid_argument("invalid compression dll (missing functions): " + guid);
    }
    m_Handle = AsFunction<ABI::CreateFn>(create)();
    if (m_Handle == nullptr)
    {
        const std::string guid = GuidTextOrEmpty();
        m_Library.Free();
        throw std::invalid_argument("invalid compressor handle for: " + guid);
    }
}

CompressionImpl::~CompressionImpl()
{
    if (m_Handle != nullptr && m_pDelete != nullptr)
    {
        AsFunction<ABI::DeleteFn>(m_pDelete)(m_Handle);
    }
    m_Handle = nullptr;
    m_Library.Free();
}

std::string CompressionImpl::GuidTextOrEmpty() const
{
    void* symbol = m_Library.GetSymbol(ABI::kGetGuid);
    if (symbol == nullptr)
    {
        return std::string();
    }
    const char* text = AsFunction<ABI::GetGuidFn>(symbol)();
    return text != nullptr ? std::string(text) : std::string();
}

bool CompressionImpl::GetGuid(std::string& guid)
{
    guid.clear();
    void* symbol = m_Library.GetSymbol(ABI::kGetGuid);
    if (symbol == nullptr)
    {
        ThrowCompression(kEntryPointMissing, "CompressionImpl::GetGuid", std::string());
    }
    const char* text = AsFunction<ABI::GetGuidFn>(symbol)();
    if (text != nullptr)
    {
        guid = text;
    }
    return true;
}

bool CompressionImpl::GetDescription(std::string& description)
{
    description.clear();
    void* symbol = m_Library.GetSymbol(ABI::kDescription);
    if (symbol == nullptr)
    {
        ThrowCompression(kEntryPointMissing, "CompressionImpl::GetDescription", GuidTextOrEmpty());
    }
    const char* text = AsFunction<ABI::DescriptionFn>(symbol)();
    if (text != nullptr)
    {
        description = text;
    }
    return true;
}

bool CompressionImpl::IsSupported(uint32_t dataType)
{
    const char* suffix = SuffixOf(dataType);
    if (suffix == nullptr)
    {
        return false;
    }
    return m_Library.GetSymbol((std::string(ABI::kCompressPrefix) + suffix).c_str()) != nullptr &&
           m_Library.GetSymbol((std::string(ABI::kDecompressPrefix) + suffix).c_str()) != nullptr;
}

void CompressionImpl::ThrowOperationFailed() const
{
    void* guidSymbol = m_Library.GetSymbol(ABI::kGetGuid);
    const char* guidText = guidSymbol != nullptr ? AsFunction<ABI::GetGuidFn>(guidSymbol)() : nullptr;
    if (guidText != nullptr)
    {
        void* errorSymbol = m_Library.GetSymbol(ABI::kGetLastError);
        const char* reason =
            errorSymbol != nullptr ? AsFunction<ABI::GetLastErrorFn>(errorSymbol)(m_Handle) : nullptr;
        if (reason != nullptr)
        {
            ThrowCompression(kLibraryRefused, reason, guidText);
        }
    }
    ThrowCompression(kEntryPointMissing, "Compress / Decompress", guidText != nullptr ? guidText : "");
}

template <typename T>
bool CompressionImpl::Compress(const char* suffix, const T* values, uint32_t count, const uint8_t*& bytes,
                               uint32_t& byteCount)
{
    void* symbol = m_Library.GetSymbol((std::string(ABI::kCompressPrefix) + suffix).c_str());
    if (symbol == nullptr)
    {
        ThrowOperationFailed();
    }
    const uint8_t* out = nullptr;
    uint32_t outCount = 0;
    if (!AsFunction<ABI::CompressFn<T>>(symbol)(m_Handle, values, count, &out, &outCount) ||
        (out == nullptr && outCount != 0))
    {
        ThrowOperationFailed();
    }
    bytes = out;
    byteCount = outCount;
    return true;
}

template <typename T>
void CompressionImpl::Decompress(const char* suffix, const std::vector<uint8_t>& bytes,
                                 std::vector<T>& values)
{
    void* symbol = m_Library.GetSymbol((std::string(ABI::kDecompressPrefix) + suffix).c_str());
    if (symbol == nullptr || bytes.size() > std::numeric_limits<uint32_t>::max())
    {
        ThrowOperationFailed();
    }
    if (bytes.empty())
    {
        values.clear();
        return;
    }
    const T* out = nullptr;
    uint32_t outCount = 0;
    if (!AsFunction<ABI::DecompressFn<T>>(symbol)(m_Handle, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                  &out, &outCount) ||
        (out == nullptr && outCount != 0))
    {
        ThrowOperationFailed();
    }
    values.assign(out, out + outCount);
}

bool CompressionImpl::CompressReal64(const double* values, uint32_t count, const uint8_t*& bytes,
                                     uint32_t& byteCount)
{
    return Compress("Real64", values, count, bytes, byteCount);
}

bool CompressionImpl::CompressReal32(const float* values, uint32_t count, const uint8_t*& bytes,
                                     uint32_t& byteCount)
{
    return Compress("Real32", values, count, bytes, byteCount);
}

bool CompressionImpl::CompressInt64(const int64_t* values, uint32_t count, const uint8_t*& bytes,
                                    uint32_t& byteCount)
{
    return Compress("Int64", values, count, bytes, byteCount);
}

bool CompressionImpl::CompressUInt32(const uint32_t* values, uint32_t count, const uint8_t*& bytes,
                                     uint32_t& byteCount)
{
    return Compress("UInt32", values, count, bytes, byteCount);
}

bool CompressionImpl::CompressInt32(const int32_t* values, uint32_t count, const uint8_t*& bytes,
                                    uint32_t& byteCount)
{
    return Compress("Int32", values, count, bytes, byteCount);
}

void CompressionImpl::DecompressReal64(const std::vector<uint8_t>& bytes, std::vector<double>& values)
{
    Decompress("Real64", bytes, values);
}

void CompressionImpl::DecompressReal32(const std::vector<uint8_t>& bytes, std::vector<float>& values)
{
    Decompress("Real32", bytes, values);
}

void CompressionImpl::DecompressInt64(const std::vector<uint8_t>& bytes, std::vector<int64_t>& values)
{
    Decompress("Int64", bytes, values);
}

void CompressionImpl::DecompressUInt32(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& values)
{
    Decompress("UInt32", bytes, values);
}

void CompressionImpl::DecompressInt32(const std::vector<uint8_t>& bytes, std::vector<int32_t>& values)
{
    Decompress("Int32", bytes, values);
}

} // namespace KORU::OMRA
