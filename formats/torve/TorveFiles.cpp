#include "formats/torve/TorveFiles.h"

#include "dataaccess/DataAccessException.h"
#include "foundation/BinaryStream.h"
#include "foundation/FileHelper.h"
#include "foundation/StreamChecks.h"
#include "platform/FileSystem.h"
#include "platform/LowLevelFile.h"

#include <bit>
#include <exception>

namespace KORU::OMRA::TORVE
{

// The data files are little-endian; values are read and written as raw
// blocks, which this layout only allows on a little-endian host.
static_assert(std::endian::native == std::endian::little, "the data files are read as raw blocks");

namespace
{

using KORU::DRL::GENERIC::FileMode;

[[noreturn]] void ThrowFileAccess(const std::string& path, const std::string& what)
{
    throw COMRAFileException(kErrorFileAccess, __FILE__, __LINE__, path, what);
}

// Runs the write into a file beside path and renames it into place; on any
// failure the partial file is removed.
template <class Write> void WriteReplacing(const std::string& path, Write&& write)
{
    const std::string partial = path + ".partial";
    try
    {
        {
            KORU::DRL::GENERIC::OFileBinary out(partial, FileMode::Truncate);
            write(out);
            out.Flush();
        }
        if (const std::error_code failure = KORU::PLATFORM::MoveFileReplacing(partial, path))
        {
            throw std::runtime_error(failure.message());
        }
    }
    catch (const std::exception& e)
    {
        KORU::PLATFORM::RemoveFileIfPresent(partial);
        ThrowFileAccess(path, std::string("cannot write the file: ") + e.what());
    }
}

} // namespace

std::string FileInFolder(const std::string& folder, const std::string& name)
{
    if (std::optional<std::string> found = KORU::PLATFORM::FindFileCaseInsensitive(folder, name))
    {
        return *found;
    }
    return KORU::DRL::GENERIC::CFileHelper::Combine(folder, name);
}

std::string ReadWholeFile(const std::string& path)
{
    try
    {
        KORU::DRL::GENERIC::IFileBinary in(path, FileMode::Read);
        std::string text;
        KORU::DRL::GENERIC::ReadRawBlock(in, text, static_cast<uint64_t>(in.Size()));
        return text;
    }
    catch (const std::exception& e)
    {
        ThrowFileAccess(path, std::string("cannot read the file: ") + e.what());
    }
}

uint64_t CountDataValues(const std::string& path)
{
    KORU::PLATFORM::FileInfo info;
    if (const std::error_code failure = KORU::PLATFORM::GetFileInfo(path, info))
    {
        ThrowFileAccess(path, "cannot read the file: " + failure.message());
    }
    if (info.kind != KORU::PLATFORM::EntryKind::RegularFile)
    {
        ThrowFileAccess(path, "cannot read the file: not a regular file");
    }
    return info.size / sizeof(int32_t);
}

void ReadDataValues(const std::string& path, uint64_t count, std::vector<int32_t>& values)
{
    try
    {
        KORU::DRL::GENERIC::IFileBinary in(path, FileMode::Read);
        KORU::DRL::GENERIC::ReadRawBlock(in, values, count);
    }
    catch (const std::exception& e)
    {
        ThrowFileAccess(path, std::string("cannot read the data: ") + e.what());
    }
}

void WriteDataFile(const std::string& path, const std::vector<int32_t>& values)
{
    WriteReplacing(path, [&](KORU::DRL::GENERIC::OFileBinary& out)
                   { out.Write(values.data(), values.size() * sizeof(int32_t)); });
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    WriteReplacing(path, [&](KORU::DRL::GENERIC::OFileBinary& out) { out.Write(text.data(), text.size()); });
}

} // namespace KORU::OMRA::TORVE
