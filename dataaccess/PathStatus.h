// Path routines of the data-access core: a normalised form of a path, what a
// path names (the path status codes), joining and splitting paths, searches
// of folder trees by file name, listing a folder by extension and creating a
// folder with its missing parents.
//
// Paths are narrow strings. The routines accept '/' and '\' as separators;
// the paths they build and normalise use the native separator '/'. Names in
// folder walks are compared without regard to case (both sides
// upper-cased).
#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace KORU::OMRA::StdFileHelper
{

// Path status codes (GetPathStatus).
enum : int32_t
{
    // The path names a folder.
    PathIsFolder = 1,
    // A regular file that nobody else uses: it can be read while writers are
    // refused and then written exclusively.
    PathIsFreeFile = 2,
    // Nothing exists at the path.
    PathIsMissing = 3,
    // A regular file that cannot be read while writers are refused: another
    // process holds the writer's lock (it is still being written), or it is
    // not readable.
    PathIsBeingWritten = 4,
    // A regular file that can be read but not written exclusively: it is
    // read-only, or another open refuses writers.
    PathIsNotExclusive = 5,
    // Anything else: the status query failed for another reason than a
    // missing path, or the path names neither a folder nor a regular file.
    PathStatusOther = -1
};

// An empty path stays empty. Otherwise: trimmed (one leading and one trailing
// line feed, then blanks and tabs at both ends), one trailing '/' removed
// (not from the root "/" itself), then every '\' turned into '/'. The
// trailing separator is removed before the conversion, so a trailing '\'
// survives as a trailing '/'.
std::string NormalizePath(const std::string& path);

// The status code of the normalised path; never throws.
int32_t GetPathStatus(const std::string& path);

// The status is 2, 4 or 5.
bool IsFile(const std::string& path);

// IsFile of Combine(folder, name). When nothing exists under the exact name,
// a file whose name differs only in case is taken instead (analyses come
// from media whose file systems ignore case).
bool IsFileInFolder(const std::string& name, const std::string& folder);
// The same with the folder's entries listed already (as PF::ListDirectory
// or PF::ListDirectoryUnordered gives them; none for a folder that cannot
// be listed), so that look-ups of several names in a folder of many
// entries list it once.
bool IsFileInFolder(const std::string& name, const std::string& folder,
                    const std::vector<KORU::PLATFORM::DirectoryEntry>& entries);

// An empty first gives second and an empty second gives first; otherwise
// first without its trailing separators, '/', and second without its
// leading separators.
std::string Combine(const std::string& first, const std::string& second);

// The text without the trailing / leading characters that belong to the
// set; a text made only of such characters gives an empty text.
std::string TrimRightOf(const std::string& text, const std::string& characters);
std::string TrimLeftOf(const std::string& text, const std::string& characters);

// Reduces the path in place to its last component; a trailing separator is
// dropped first.
void ReduceToLeaf(std::string& path);

// Splits at the last separator: leaf = what follows, parent = what precedes
// ("/" for an entry of the root folder). A trailing separator is first
// removed from path itself; without a separator before it, parent becomes
// the shortened path and leaf is left alone. A path without any separator
// leaves both outputs untouched.
void SplitPath(std::string& path, std::string& leaf, std::string& parent);

// The characters after the last "." when there are at most three, else an
// empty text: "analysis.qel" gives "qel", "analysis.qel_idx" nothing.
std::string GetExtension(const std::string& name);

// A file of that name lies in the folder or in a folder below it.
bool ContainsFileBelow(const std::string& folder, const std::string& name);
// The same with the folder's own entries listed already (as
// PF::ListDirectory or PF::ListDirectoryUnordered gives them: they are
// looked at in listing order either way); the folders below are listed as
// they are reached.
bool ContainsFileBelow(const std::string& folder, const std::string& name,
                       const std::vector<KORU::PLATFORM::DirectoryEntry>& entries);

// Orders paths by the number that their last component starts with (0 when
// it starts with no digit), then by plain text: a folder "2" precedes a
// folder "10" of the same parent.
struct NumericLeafOrder
{
    bool operator()(const std::string& a, const std::string& b) const;
};

using FolderSet = std::set<std::string>;
using NumericFolderSet = std::set<std::string, NumericLeafOrder>;

// Adds every folder at or below folder (one trailing separator removed) that
// directly holds a file of the name.
void CollectFoldersContaining(FolderSet& folders, const std::string& folder, const std::string& name);
void CollectFoldersContaining(NumericFolderSet& folders, const std::string& folder, const std::string& name);
// The same folders in the order of a NumericFolderSet, without the set:
// folders is emptied first.
void CollectFoldersContaining(std::vector<std::string>& folders, const std::string& folder, const std::string& name);

// The full paths of the files directly in the folder whose extension (as
// GetExtension gives it) equals extension, ignoring case. paths is emptied
// first.
void ListFilesWithExtension(std::vector<std::string>& paths, const std::string& folder,
                            const std::string& extension);

// Creates the folder and its missing parents; false when the path is empty,
// when something already exists at it, or when a creation fails. One
// trailing separator is dropped first. A relative path is created from the
// working folder as an absolute one is from the root, its first component
// included.
bool CreateFolderTree(const std::string& path);
// The same with the reason of a failure: the system's error of the creation
// that failed, std::errc::file_exists when something exists at the path, or
// std::errc::invalid_argument for an empty path.
bool CreateFolderTree(const std::string& path, std::error_code& reason);

} // namespace KORU::OMRA::StdFileHelper
