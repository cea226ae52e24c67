#include "automation/adapter/SIVAException.h"

#include "automation/generic/PeloException.h"
#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/PathStatus.h"

#include <array>
#include <cctype>
#include <exception>
#include <utility>

namespace KORU::HALBERDACCESS
{

namespace
{

// The texts that join the folder and "analysis.kez" join them with this
// platform's path separator.
constexpr std::array<const char*, 11> MessageTable = {
    "The analysis %1 does not exist.",
    "The analysis file %1/analysis.kez is corrupt.",
    "The analysis file %1/analysis.kez seems to be corrupt.",
    "Something unexpected happened.",
    "Error while copying vector data: %1",
    "The analysis contains unexpected ETD information.",
    "The folder %1 holds no analysis of a known kind.",
    "The analysis file %1 is corrupt.",
    "The analysis %1 is a file, not an analysis folder.",
    "The analysis folder %1 cannot be read%2.",
    "The analysis file %1 cannot be read%2.",
};

// The path without the separators at its end.
std::string WithoutTrailingSeparators(const std::string& path)
{
    std::string::size_type end = path.size();
    while (end > 0 && (path[end - 1] == '/' || path[end - 1] == '\\'))
    {
        --end;
    }
    return path.substr(0, end);
}

// The path of a file in the analysis folder, with the separator the folder's
// path uses (a path with backslashes only is taken as written that way).
std::string InFolder(const std::string& folder, const char* name)
{
    if (folder.empty())
    {
        return name;
    }
    const char last = folder.back();
    if (last == '/' || last == '\\')
    {
        return folder + name;
    }
    const bool backslashes = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
    return folder + (backslashes ? "\\" : "/") + name;
}

bool NamesKezFile(const std::string& fileName)
{
    static constexpr char KezName[] = "analysis.kez";
    static constexpr std::string::size_type KezLength = sizeof(KezName) - 1;
    if (fileName.size() < KezLength)
    {
        return false;
    }
    const std::string::size_type start = fileName.size() - KezLength;
    if (start > 0 && fileName[start - 1] != '/' && fileName[start - 1] != '\\')
    {
        return false;
    }
    for (std::string::size_type i = 0; i < KezLength; ++i)
    {
        if (std::tolower(static_cast<unsigned char>(fileName[start + i])) != KezName[i])
        {
            return false;
        }
    }
    return true;
}

// A corrupt analysis. The file that the reader found damaged is named when
// the reader named one; otherwise a QEL analysis names its "analysis.qel", a
// TORVE folder tree the folder itself. A KEZ analysis whose "analysis.kez" is
// damaged, and an analysis whose kind is no longer known, keep the table's
// own text, which names the "analysis.kez".
[[noreturn]] void ThrowCorrupt(const std::string& functionName, const std::string& path,
                               const std::string& damagedFile)
{
    int32_t kind = KORU::OMRA::AnalysisTypeUnknown;
    try
    {
        kind = KORU::OMRA::GetAnalysisKind(path);
    }
    catch (...)
    {
        // The kind is not known: the table's own text.
    }
    if (!damagedFile.empty() && !(kind == KORU::OMRA::AnalysisTypeKez && NamesKezFile(damagedFile)))
    {
        throw SIVAAnalysisCorruptException(MessageFileCorrupt, functionName, damagedFile);
    }
    if (kind == KORU::OMRA::AnalysisTypeQel)
    {
        throw SIVAAnalysisCorruptException(MessageFileCorrupt, functionName, InFolder(path, "analysis.qel"));
    }
    if (kind == KORU::OMRA::AnalysisTypeTorve)
    {
        throw SIVAAnalysisCorruptException(MessageFileCorrupt, functionName, path);
    }
    // The table's text joins the folder and "analysis.kez" itself.
    throw SIVAAnalysisCorruptException(MessageAnalysisCorrupt, functionName, WithoutTrailingSeparators(path));
}

// A file or folder of the analysis that the system refused: the folder's or
// the file's text, with the system's reason when it gave one.
[[noreturn]] void ThrowUnreadable(const std::string& functionName, const std::string& unreadable,
                                  const std::string& reason)
{
    const bool folder =
        KORU::OMRA::StdFileHelper::GetPathStatus(unreadable) == KORU::OMRA::StdFileHelper::PathIsFolder;
    throw SIVAAnalysisCorruptException(folder ? MessageFolderUnreadable : MessageFileUnreadable, functionName,
                                       unreadable, reason);
}

} // namespace

std::string BuildSIVAMessage(uint32_t code, const std::string& argument, const std::string& reason)
{
    if (code >= MessageTable.size())
    {
        return std::string();
    }
    // One pass over the table's text: what is put in is never searched
    // again, so a "%1" inside the argument stays as it is.
    std::string message;
    for (const char* c = MessageTable[code]; *c != '\0'; ++c)
    {
        if (c[0] == '%' && c[1] == '1')
        {
            message += argument;
            ++c;
        }
        else if (c[0] == '%' && c[1] == '2')
        {
            if (!reason.empty())
            {
                message += ": " + reason;
            }
            ++c;
        }
        else
        {
            message += *c;
        }
    }
    return message;
}

SIVABaseException::SIVABaseException(uint32_t code, std::string functionName, std::string argument,
                                     const std::string& reason)
    : m_MessageCode(code), m_FunctionName(std::move(functionName)),
      m_Message(BuildSIVAMessage(code, argument, reason)), m_Argument(std::move(argument))
{
}

SIVABaseException::~SIVABaseException() = default;

void TranslateException(const std::string& functionName, const std::string& path)
{
    // Outside a handler a bare rethrow would end the process.
    if (!std::current_exception())
    {
        throw SIVAUnexpectedException(MessageUnexpected, functionName);
    }
    try
    {
        throw;
    }
    catch (const PELO::PELOBaseException& e)
    {
        const int32_t code = e.GetCode();
        if (code >= 17 && code <= 21)
        {
            ThrowCorrupt(functionName, path, e.GetFileName());
        }
        if (code == PELO::CodeUnreadable)
        {
            ThrowUnreadable(functionName, e.GetFileName(), e.GetReason());
        }
        if (code == 23)
        {
            throw SIVAAnalysisCorruptException(MessageUnexpectedEtd, functionName, path);
        }
        if (code == PELO::CodeNoAnalysis && KORU::OMRA::StdFileHelper::IsFile(path))
        {
            throw SIVANoAnalysisException(MessageNotAFolder, functionName, path);
        }
        if (code >= 257 && code <= 259)
        {
            throw SIVANoAnalysisException(MessageNoAnalysis, functionName, path);
        }
        if (code == PELO::CodeUnknownKind)
        {
            throw SIVANoAnalysisException(MessageUnknownKind, functionName, path);
        }
        throw SIVAUnexpectedException(MessageUnexpected, functionName);
    }
    catch (const SIVAUnexpectedException&)
    {
        throw;
    }
    catch (...)
    {
        throw SIVAUnexpectedException(MessageUnexpected, functionName);
    }
}

} // namespace KORU::HALBERDACCESS
