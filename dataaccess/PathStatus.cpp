#include "dataaccess/PathStatus.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "dataaccess/StringHelpers.h"
#include "platform/FileSystem.h"
#include "platform/ParallelFolderWalk.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace KORU::OMRA::StdFileHelper
{

namespace
{

namespace PF = KORU::PLATFORM;

constexpr char kSeparators[] = "/\\";
constexpr uint32_t kListingFailed = 97;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::size_t FindLastSeparator(const std::string& text)
{
    return text.find_last_of(kSeparators);
}

std::string Upper(std::string text)
{
    StringUtil::ToUpper(text);
    return text;
}

// The walks name their folders as the threaded walk of platform/ does.
std::string JoinChild(const std::string& folder, const std::string& name)
{
    return PF::JoinChildPath(folder, name);
}

// A listing failure of a walk other than a missing folder: a file
// exception that tells which folder cannot be read and why, logged at error
// level and raised.
[[noreturn]] void RaiseListingFailure(const std::string& folder, const std::string& operation,
                                      const std::error_code& error)
{
    COMRAFileException e(kListingFailed, __FILE__, __LINE__, JoinChild(folder, "*.*"), operation);
    e.SetUnreadable(folder, error);
    COMRALogHandler::LogException(e, COMRALogHandler::LevelError);
    e.Raise();
}

// The entries of a folder for a walk. A folder that does not exist has no
// entries (the walks then find nothing); any other failure to list it is a
// file exception, logged at error level and raised.
std::vector<PF::DirectoryEntry> ListForWalk(const std::string& folder, const std::string& operation)
{
    std::vector<PF::DirectoryEntry> entries;
    const std::error_code error = PF::ListDirectory(folder, entries);
    if (error && !PF::IsMissingError(error))
    {
        RaiseListingFailure(folder, operation, error);
    }
    return entries;
}

// Folders already walked, by identity, so that a symbolic link back to a
// folder above cannot make a walk run forever. False when the folder was
// met before.
class CVisited
{
public:
    bool Enter(const PF::CDirectory& directory)
    {
        std::pair<uint64_t, uint64_t> identity;
        if (directory.GetIdentity(identity.first, identity.second))
        {
            return true; // listing it will tell what is wrong
        }
        return m_Seen.insert(identity).second;
    }

private:
    std::set<std::pair<uint64_t, uint64_t>> m_Seen;
};

// One folder of a walk: opened below its parent by name (or at its path
// when it starts the walk), entered once, and listed. False when there is
// nothing to walk there: the folder does not exist, or it was met before.
// Any other failure to open or list it raises (RaiseListingFailure).
bool OpenAndList(PF::CDirectory& directory, const PF::CDirectory* parent, const std::string& name,
                 const std::string& folder, const std::string& operation, CVisited& visited,
                 std::vector<PF::DirectoryEntry>& entries)
{
    std::error_code error =
        parent != nullptr ? parent->OpenChild(name, directory) : PF::CDirectory::Open(folder, directory);
    if (!error)
    {
        if (!visited.Enter(directory))
        {
            return false;
        }
        error = directory.List(entries);
    }
    if (error)
    {
        if (PF::IsMissingError(error))
        {
            return false;
        }
        RaiseListingFailure(folder, operation, error);
    }
    return true;
}

bool ContainsBelow(const PF::CDirectory* parent, const std::string& name, const std::string& folder,
                   const std::string& upperName, CVisited& visited);

// Whether the listed folder, open as directory, or a folder below it holds
// the file. The entries may come in any order; they are looked at in
// listing order, which is ordered only as far as the look goes: the first
// sub-folder of a folder of many spectra holds the file.
bool ContainsIn(const PF::CDirectory& directory, const std::vector<PF::DirectoryEntry>& entries,
                const std::string& folder, const std::string& upperName, CVisited& visited)
{
    PF::CListingOrder order(entries);
    while (const PF::DirectoryEntry* entry = order.Next())
    {
        if (entry->isDirectory
                ? ContainsBelow(&directory, entry->name, JoinChild(folder, entry->name), upperName, visited)
                : PF::EqualsUpperCased(entry->name, upperName))
        {
            return true;
        }
    }
    return false;
}

bool ContainsBelow(const PF::CDirectory* parent, const std::string& name, const std::string& folder,
                   const std::string& upperName, CVisited& visited)
{
    PF::CDirectory directory;
    std::vector<PF::DirectoryEntry> entries;
    if (!OpenAndList(directory, parent, name, folder, "", visited, entries))
    {
        return false;
    }
    return ContainsIn(directory, entries, folder, upperName, visited);
}

template <typename Set>
void CollectBelow(Set& folders, const PF::CDirectory* parent, const std::string& name,
                  const std::string& folder, const std::string& upperName, CVisited& visited)
{
    PF::CDirectory directory;
    std::vector<PF::DirectoryEntry> entries;
    if (!OpenAndList(directory, parent, name, folder, "GetPathOfImpl", visited, entries))
    {
        return;
    }
    for (const auto& entry : entries)
    {
        if (!entry.isDirectory && PF::EqualsUpperCased(entry.name, upperName))
        {
            folders.insert(folders.end(), folder);
            break;
        }
    }
    for (const auto& entry : entries)
    {
        if (entry.isDirectory)
        {
            CollectBelow(folders, &directory, entry.name, JoinChild(folder, entry.name), upperName, visited);
        }
    }
}

template <typename Set> void Collect(Set& folders, const std::string& folder, const std::string& name)
{
    std::string start = folder;
    if (!start.empty() && IsSeparator(start.back()))
    {
        start.pop_back();
    }
    const std::string upperName = Upper(name);
    // A tree of many folders is walked on several threads; the serial walk
    // below decides every tree that walk leaves undecided, and raises where
    // a listing fails.
    std::vector<std::string> found;
    if (PF::CollectFoldersHoldingInParallel(start, upperName, found))
    {
        for (std::string& path : found)
        {
            folders.insert(folders.end(), std::move(path));
        }
        return;
    }
    CVisited visited;
    CollectBelow(folders, nullptr, start, start, upperName, visited);
}

// The number that the text starts with; a run of digits too long for 64
// bits saturates instead of overflowing.
uint64_t LeadingNumber(std::string_view text)
{
    uint64_t value = 0;
    for (const char c : text)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
        {
            break;
        }
        const auto digit = static_cast<uint64_t>(c - '0');
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    }
    return value;
}

// A view of the path's last component: the ordering of folder sets takes
// it at every comparison, so it copies nothing.
std::string_view LastComponent(const std::string& path)
{
    std::size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1]))
    {
        --start;
    }
    return std::string_view(path).substr(start);
}

} // namespace

std::string NormalizePath(const std::string& path)
{
    if (path.empty())
    {
        return path;
    }
    std::string result = path;
    StringUtil::Trim(result);
    // The root folder has nothing to lose; without it, "/" would become the
    // empty path.
    if (!result.empty() && result.back() == '/' && result != "/")
    {
        result.pop_back();
    }
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

int32_t GetPathStatus(const std::string& path)
{
    const std::string normalised = NormalizePath(path);
    PF::FileInfo info;
    if (const std::error_code error = PF::GetFileInfo(normalised, info))
    {
        return PF::IsMissingError(error) ? PathIsMissing : PathStatusOther;
    }
    switch (info.kind)
    {
    case PF::EntryKind::Directory:
        return PathIsFolder;
    case PF::EntryKind::RegularFile:
        // Share modes are advisory locks here: the probe tests the writers'
        // lock and the write permission (see ProbeFileUse).
        switch (PF::ProbeFileUse(normalised))
        {
        case PF::FileUse::Free:
            return PathIsFreeFile;
        case PF::FileUse::NotReadableDenyingWriters:
            return PathIsBeingWritten;
        case PF::FileUse::NotWritableExclusively:
            return PathIsNotExclusive;
        case PF::FileUse::Unknown:
            return PathStatusOther;
        }
        return PathStatusOther;
    case PF::EntryKind::Other:
        return PathStatusOther;
    }
    return PathStatusOther;
}

bool IsFile(const std::string& path)
{
    const int32_t status = GetPathStatus(path);
    return status == PathIsFreeFile || status == PathIsBeingWritten || status == PathIsNotExclusive;
}

namespace
{

// The exact name first; otherwise the entry that find gives for the
// normalised folder, compared without regard to case.
template <typename Find>
bool IsFileInFolderBy(const std::string& name, const std::string& folder, Find&& find)
{
    const std::string exact = Combine(folder, name);
    if (GetPathStatus(exact) != PathIsMissing)
    {
        return IsFile(exact);
    }
    const std::optional<std::string> found = find(NormalizePath(folder));
    return found.has_value() && IsFile(*found);
}

} // namespace

bool IsFileInFolder(const std::string& name, const std::string& folder)
{
    return IsFileInFolderBy(name, folder,
                            [&](const std::string& normalized)
                            { return PF::FindFileCaseInsensitive(normalized, name); });
}

bool IsFileInFolder(const std::string& name, const std::string& folder,
                    const std::vector<PF::DirectoryEntry>& entries)
{
    return IsFileInFolderBy(name, folder,
                            [&](const std::string& normalized)
                            { return PF::FindFileCaseInsensitive(normalized, name, entries); });
}

std::string Combine(const std::string& first, const std::string& second)
{
    if (first.empty())
    {
        return second;
    }
    if (second.empty())
    {
        return first;
    }
    return TrimRightOf(first, kSeparators) + "/" + TrimLeftOf(second, kSeparators);
}

std::string TrimRightOf(const std::string& text, const std::string& characters)
{
    const std::size_t last = text.find_last_not_of(characters);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string TrimLeftOf(const std::string& text, const std::string& characters)
{
    const std::size_t first = text.find_first_not_of(characters);
    return first == std::string::npos ? std::string() : text.substr(first);
}

void ReduceToLeaf(std::string& path)
{
    std::size_t pos = FindLastSeparator(path);
    if (pos == std::string::npos)
    {
        return;
    }
    if (pos + 1 < path.size())
    {
        path = path.substr(pos + 1);
        return;
    }
    path.pop_back();
    pos = FindLastSeparator(path);
    if (pos != std::string::npos)
    {
        path = path.substr(pos + 1);
    }
}

void SplitPath(std::string& path, std::string& leaf, std::string& parent)
{
    std::size_t pos = FindLastSeparator(path);
    if (pos == std::string::npos)
    {
        return;
    }
    if (pos + 1 == path.size())
    {
        path.pop_back();
        pos = FindLastSeparator(path);
        if (pos == std::string::npos)
        {
            parent = path;
            return;
        }
    }
    leaf = path.substr(pos + 1);
    // An entry of the root folder has the root as its parent, not the empty
    // path (which would name the current folder).
    parent = pos == 0 && path[0] == '/' ? std::string("/") : path.substr(0, pos);
}

std::string GetExtension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot - 1 > 3)
    {
        return std::string();
    }
    return name.substr(dot + 1);
}

bool ContainsFileBelow(const std::string& folder, const std::string& name)
{
    CVisited visited;
    return ContainsBelow(nullptr, folder, folder, Upper(name), visited);
}

bool ContainsFileBelow(const std::string& folder, const std::string& name,
                       const std::vector<PF::DirectoryEntry>& entries)
{
    CVisited visited;
    PF::CDirectory directory;
    if (const std::error_code error = PF::CDirectory::Open(folder, directory))
    {
        if (PF::IsMissingError(error))
        {
            return false;
        }
        RaiseListingFailure(folder, "", error);
    }
    visited.Enter(directory);
    return ContainsIn(directory, entries, folder, Upper(name), visited);
}

bool NumericLeafOrder::operator()(const std::string& a, const std::string& b) const
{
    const uint64_t na = LeadingNumber(LastComponent(a));
    const uint64_t nb = LeadingNumber(LastComponent(b));
    if (na != nb)
    {
        return na < nb;
    }
    return a < b;
}

void CollectFoldersContaining(FolderSet& folders, const std::string& folder, const std::string& name)
{
    Collect(folders, folder, name);
}

void CollectFoldersContaining(NumericFolderSet& folders, const std::string& folder, const std::string& name)
{
    std::vector<std::string> found;
    CollectFoldersContaining(found, folder, name);
    for (std::string& path : found)
    {
        folders.insert(folders.end(), std::move(path));
    }
}

void CollectFoldersContaining(std::vector<std::string>& folders, const std::string& folder,
                              const std::string& name)
{
    // The folders are gathered in walk order, then sorted once by their
    // leading numbers taken once per folder, and moved into place in that
    // order, so that a tree of many folders costs no number parsing per
    // comparison.
    std::vector<std::string> found;
    Collect(found, folder, name);
    std::vector<std::pair<uint64_t, size_t>> keys;
    keys.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i)
    {
        keys.emplace_back(LeadingNumber(LastComponent(found[i])), i);
    }
    std::sort(keys.begin(), keys.end(),
              [&](const auto& a, const auto& b)
              { return a.first != b.first ? a.first < b.first : found[a.second] < found[b.second]; });
    folders.clear();
    folders.reserve(found.size());
    for (const auto& key : keys)
    {
        folders.push_back(std::move(found[key.second]));
    }
}

void ListFilesWithExtension(std::vector<std::string>& paths, const std::string& folder,
                            const std::string& extension)
{
    paths.clear();
    paths.reserve(20);
    const std::string wanted = Upper(extension);
    for (const auto& entry : ListForWalk(folder, ""))
    {
        if (!entry.isDirectory && Upper(GetExtension(entry.name)) == wanted)
        {
            paths.push_back(JoinChild(folder, entry.name));
        }
    }
}

bool CreateFolderTree(const std::string& path)
{
    std::error_code ignored;
    return CreateFolderTree(path, ignored);
}

bool CreateFolderTree(const std::string& path, std::error_code& reason)
{
    reason.clear();
    std::string target = path;
    std::replace(target.begin(), target.end(), '\\', '/');
    if (target.size() > 1 && target.back() == '/')
    {
        target.pop_back();
    }
    if (target.empty())
    {
        reason = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    if (GetPathStatus(target) != PathIsMissing)
    {
        const std::error_code there = PF::CheckPathExists(target);
        reason = there && !PF::IsMissingError(there) ? there : std::make_error_code(std::errc::file_exists);
        return false;
    }
    // From the path upwards, every missing folder down to the first one that
    // exists. A relative path is taken from the working folder, like an
    // absolute one from the root: its first component is created when it is
    // missing.
    std::vector<std::string> missing;
    std::string current = target;
    for (;;)
    {
        missing.push_back(current);
        const std::size_t pos = current.rfind('/');
        if (pos == std::string::npos || pos == 0)
        {
            break;
        }
        current = current.substr(0, pos);
        if (GetPathStatus(current) != PathIsMissing)
        {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    {
        if (const std::error_code failed = PF::MakeDirectory(*it))
        {
            reason = failed;
            return false;
        }
    }
    return true;
}

} // namespace KORU::OMRA::StdFileHelper
