#include "foundation/RawDataFiles.h"

#include "foundation/BinaryStream.h"
#include "foundation/ParameterLines.h"
#include "foundation/StreamChecks.h"
#include "platform/FileSystem.h"
#include "platform/LowLevelFile.h"

#include <bit>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

namespace KORU::DRL::GENERIC
{

// The value files are little-endian; values are read and written as raw
// blocks, which this layout only allows on a little-endian host.
static_assert(std::endian::native == std::endian::little, "the value files are read as raw blocks");

namespace
{

CFileAccessResult Failure(FileAccess status, const std::string& what, const std::string& reason)
{
    return CFileAccessResult{status, what + ": " + reason, {}};
}

// The system's reason for a file that is there but cannot be opened; a
// missing file is no refusal.
std::error_code Refusal(const std::error_code& error)
{
    return KORU::PLATFORM::IsMissingError(error) ? std::error_code() : error;
}

// Opens the file for reading; null with the failure in result when it
// cannot be opened.
std::unique_ptr<IFileBinary> OpenForReading(const std::string& path, const char* what,
                                            CFileAccessResult& result)
{
    try
    {
        return std::make_unique<IFileBinary>(path, FileMode::Read);
    }
    catch (const std::exception& e)
    {
        result = Failure(FileAccess::CannotOpen, what, e.what());
        result.refusal = Refusal(OpenRefusal(e));
        return nullptr;
    }
}

template <class Container>
CFileAccessResult ReadWhole(const std::string& path, uint64_t count, Container& out, const char* what,
                            bool reuse = false)
{
    CFileAccessResult result;
    const std::unique_ptr<IFileBinary> in = OpenForReading(path, what, result);
    if (!in)
    {
        return result;
    }
    try
    {
        if (reuse)
        {
            ReadRawBlockInto(*in, out, count);
        }
        else
        {
            ReadRawBlock(*in, out, count);
        }
    }
    catch (const std::exception& e)
    {
        return Failure(FileAccess::CannotRead, what, e.what());
    }
    return result;
}

} // namespace

CFileAccessResult ReadTextFile(const std::string& path, std::string& text)
{
    CFileAccessResult result;
    const std::unique_ptr<IFileBinary> in = OpenForReading(path, "cannot read the file", result);
    if (!in)
    {
        return result;
    }
    try
    {
        ReadRawBlock(*in, text, static_cast<uint64_t>(in->Size()));
    }
    catch (const std::exception& e)
    {
        return Failure(FileAccess::CannotRead, "cannot read the file", e.what());
    }
    DropByteOrderMark(text);
    return result;
}

CFileAccessResult CountFileValues(const std::string& path, uint64_t valueSize, uint64_t& count)
{
    KORU::PLATFORM::FileInfo info;
    if (const std::error_code failure = KORU::PLATFORM::GetFileInfo(path, info))
    {
        CFileAccessResult result = Failure(FileAccess::CannotOpen, "cannot read the file", failure.message());
        result.refusal = Refusal(failure);
        return result;
    }
    if (info.kind != KORU::PLATFORM::EntryKind::RegularFile)
    {
        return Failure(FileAccess::CannotOpen, "cannot read the file", "not a regular file");
    }
    count = valueSize == 0 ? 0 : info.size / valueSize;
    return CFileAccessResult{};
}

CFileAccessResult ReadFileValues(const std::string& path, uint64_t count, std::vector<int32_t>& values)
{
    return ReadWhole(path, count, values, "cannot read the data");
}

CFileAccessResult ReadFileValues(const std::string& path, uint64_t count, std::vector<double>& values)
{
    return ReadWhole(path, count, values, "cannot read the data");
}

CFileAccessResult ReadFileValuesInto(const std::string& path, uint64_t count, std::vector<int32_t>& values)
{
    return ReadWhole(path, count, values, "cannot read the data", true);
}

CFileAccessResult WriteFileReplacing(const std::string& path, const void* data, uint64_t size)
{
    const std::string partial = path + ".partial";
    std::unique_ptr<OFileBinary> out;
    try
    {
        out = std::make_unique<OFileBinary>(partial, FileMode::Truncate);
    }
    catch (const std::exception& e)
    {
        KORU::PLATFORM::RemoveFileIfPresent(partial);
        return Failure(FileAccess::CannotOpen, "cannot write the file", e.what());
    }
    try
    {
        out->Write(data, size);
        out->Flush();
        out.reset();
        if (const std::error_code failure = KORU::PLATFORM::MoveFileReplacing(partial, path))
        {
            throw std::runtime_error(failure.message());
        }
    }
    catch (const std::exception& e)
    {
        out.reset();
        KORU::PLATFORM::RemoveFileIfPresent(partial);
        return Failure(FileAccess::CannotWrite, "cannot write the file", e.what());
    }
    return CFileAccessResult{};
}

CFileAccessResult WriteFileReplacing(const std::string& path, const std::vector<int32_t>& values)
{
    return WriteFileReplacing(path, values.data(), values.size() * sizeof(int32_t));
}

bool RoundToInt32(double value, int32_t& rounded)
{
    const double nearest = std::round(value);
    // NaN fails both tests.
    if (!(nearest >= -2147483648.0 && nearest <= 2147483647.0))
    {
        return false;
    }
    rounded = static_cast<int32_t>(nearest);
    return true;
}

} // namespace KORU::DRL::GENERIC
