#include "formats/torve/TorveFiles.h"

#include "dataaccess/DataAccessException.h"
#include "foundation/RawDataFiles.h"
#include "platform/FileSystem.h"

namespace KORU::OMRA::TORVE
{

namespace
{

using KORU::DRL::GENERIC::CFileAccessResult;

// The format's exception for a failed file operation of the foundation; a
// file that the system refused to open is named with the system's reason.
void ThrowOnFailure(const std::string& path, const CFileAccessResult& result)
{
    if (!result.Ok())
    {
        COMRAFileException failed(kErrorFileAccess, __FILE__, __LINE__, path, result.problem);
        if (result.refusal)
        {
            failed.SetUnreadable(path, result.refusal);
        }
        throw failed;
    }
}

} // namespace

std::string FileInFolder(const std::string& folder, const std::string& name)
{
    if (std::optional<std::string> found = KORU::PLATFORM::FindFileCaseInsensitive(folder, name))
    {
        return *found;
    }
    // Joined as the walk names its folders: a backslash at the end of the
    // folder's name is part of that name.
    return KORU::PLATFORM::JoinChildPath(folder, name);
}

std::string ReadWholeFile(const std::string& path)
{
    std::string text;
    ThrowOnFailure(path, KORU::DRL::GENERIC::ReadTextFile(path, text));
    return text;
}

uint64_t CountDataValues(const std::string& path)
{
    uint64_t count = 0;
    ThrowOnFailure(path, KORU::DRL::GENERIC::CountFileValues(path, sizeof(int32_t), count));
    return count;
}

void ReadDataValues(const std::string& path, uint64_t count, std::vector<int32_t>& values)
{
    ThrowOnFailure(path, KORU::DRL::GENERIC::ReadFileValuesInto(path, count, values));
}

void WriteDataFile(const std::string& path, const std::vector<int32_t>& values)
{
    ThrowOnFailure(path, KORU::DRL::GENERIC::WriteFileReplacing(path, values));
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    ThrowOnFailure(path, KORU::DRL::GENERIC::WriteFileReplacing(path, text.data(), text.size()));
}

} // namespace KORU::OMRA::TORVE
