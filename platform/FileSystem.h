// The file-system services of the operating system: file status, existence,
// folder creation and listing, free space, advisory locks between the
// library's readers and writers, and name lookup that ignores case.
//
// Every function reports failure through a std::error_code (the errno value
// in the system category); the layers above turn it into their own
// exceptions. Paths are passed to the system as they are: the callers build
// them with the native separator '/'.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace KORU::PLATFORM
{

// A point in time as seconds and nanoseconds since 1970-01-01 00:00:00 UTC.
// Zero in both fields means that the file system did not report the time.
struct FileTime
{
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;

    bool IsKnown() const { return seconds != 0 || nanoseconds != 0; }
};

enum class EntryKind
{
    Directory,
    RegularFile,
    Other
};

struct FileInfo
{
    EntryKind kind = EntryKind::Other;
    uint64_t size = 0;
    // The permission bits of the mode (0777 and the set-id and sticky bits).
    uint32_t permissions = 0;
    // The birth time where the file system records one; otherwise unknown.
    FileTime created;
    FileTime modified;
    FileTime accessed;
    // Identity of the file, to recognise a folder met twice during a walk.
    uint64_t device = 0;
    uint64_t inode = 0;
};

// True for the errors that mean "nothing exists at that path": ENOENT, and
// ENOTDIR, which Linux reports when a leading component names a file.
bool IsMissingError(const std::error_code& error);

// The system's text for the error as it stands inside a sentence, its first
// letter in lower case ("permission denied"); empty for no error.
std::string ErrorText(const std::error_code& error);

// The status of the path, following symbolic links.
std::error_code GetFileInfo(const std::string& path, FileInfo& info);
// The status of the path itself: a symbolic link is not followed and has
// the kind Other.
std::error_code GetFileInfoNoFollow(const std::string& path, FileInfo& info);

// Success when a file or folder exists at the path; otherwise the reason
// (a missing path gives an error for which IsMissingError is true).
std::error_code CheckPathExists(const std::string& path);

// Creates one folder (its parent must exist), with the permissions 0777
// less the process' umask.
std::error_code MakeDirectory(const std::string& path);
// Removes the folder, which must be empty.
std::error_code RemoveEmptyDirectory(const std::string& path);

struct DirectoryEntry
{
    std::string name;
    // A folder, or a symbolic link to one.
    bool isDirectory = false;
};

// The entries of the folder, without "." and "..". The order is that of the
// upper-cased names (then of the names themselves), as the file systems of
// the instruments list them, so that every walk over a folder is
// reproducible.
std::error_code ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries);
// The same entries in the order in which the file system keeps them, for a
// look through a folder of many entries that needs no order, or that takes
// only some of them in listing order (CListingOrder).
std::error_code ListDirectoryUnordered(const std::string& folder, std::vector<DirectoryEntry>& entries);

// Whether name a comes before name b in the order of ListDirectory.
bool ListingOrderLess(std::string_view a, std::string_view b);

// Entries listed in any order, handed out one at a time in the order of
// ListDirectory. Only as much is ordered as is taken: the first entry
// costs a pass over all of them, each further one a few comparisons, so a
// look that ends early in a folder of many entries sorts none of them.
// The entries must outlive it.
class CListingOrder
{
public:
    explicit CListingOrder(const std::vector<DirectoryEntry>& entries);

    // The next entry in listing order; null when all have been taken.
    const DirectoryEntry* Next();

private:
    struct Key
    {
        uint64_t prefix;
        size_t index;
    };
    bool Later(const Key& a, const Key& b) const;

    const std::vector<DirectoryEntry>& m_Entries;
    std::vector<Key> m_Heap;
    // std::toupper of every byte value.
    unsigned char m_Upper[256];
};

// The path of an entry of a folder: folder + '/' + name, or folder + name
// when folder already ends in '/' or is empty (the current folder). A backslash is an ordinary byte of a
// name here, also at the end of the folder's name. Every walk names the
// folders it finds this way, so that the serial and the threaded walk
// agree.
std::string JoinChildPath(const std::string& folder, std::string_view name);
// Whether name, upper-cased byte by byte with std::toupper, equals
// upperName.
bool EqualsUpperCased(std::string_view name, std::string_view upperName);
// Whether a listed name is "." or "..".
bool IsDotEntry(const char* name);

// Analyses are copied from media whose file systems ignore case, so a file
// looked for by name may carry its name in another case. Returns the path of
// folder/name when that entry exists; otherwise the path of the first entry
// of the folder (in listing order) whose name equals name ignoring ASCII
// case; no value when there is none or the folder cannot be listed. A name
// holding a '/' is only tried as it is.
std::optional<std::string> FindFileCaseInsensitive(const std::string& folder, const std::string& name);
// The same with the folder's entries listed already (as ListDirectory or
// ListDirectoryUnordered gives them; none for a folder that cannot be
// listed), for several look-ups in one folder of many entries.
std::optional<std::string> FindFileCaseInsensitive(const std::string& folder, const std::string& name,
                                                   const std::vector<DirectoryEntry>& entries);

struct DiskSpace
{
    uint64_t availableToCaller = 0;
    uint64_t total = 0;
    uint64_t totalFree = 0;
};

// The space of the file system that holds the path.
std::error_code GetDiskSpace(const std::string& path, DiskSpace& space);

// An owned file descriptor, closed on destruction. Move-only.
class CFileHandle
{
public:
    CFileHandle() noexcept = default;
    explicit CFileHandle(int fd) noexcept : m_Fd(fd) {}
    CFileHandle(CFileHandle&& other) noexcept : m_Fd(other.Release()) {}
    CFileHandle& operator=(CFileHandle&& other) noexcept;
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    ~CFileHandle() { Close(); }

    int Get() const noexcept { return m_Fd; }
    bool IsOpen() const noexcept { return m_Fd >= 0; }
    // Gives up ownership and returns the descriptor.
    int Release() noexcept;
    // Closes the descriptor; true when there was one and closing succeeded.
    bool Close() noexcept;

private:
    int m_Fd = -1;
};

// A folder held open for a walk over a tree. Its sub-folders are opened
// relative to it, so that a walk resolves each name once instead of every
// component of a growing path, and its identity comes from the open folder
// itself, with no second look-up of its path. Move-only.
class CDirectory
{
public:
    // Opens the folder at the path (the empty path is the current folder),
    // following symbolic links. Errors as ListDirectory gives them.
    static std::error_code Open(const std::string& path, CDirectory& directory);
    // Opens the entry of this folder named name (no separators).
    std::error_code OpenChild(const std::string& name, CDirectory& child) const;

    // Identity of the folder (device and inode), as GetFileInfo gives it.
    std::error_code GetIdentity(uint64_t& device, uint64_t& inode) const;

    // The entries, as ListDirectory gives them. A folder is listed once:
    // the listing reads the open folder to its end.
    std::error_code List(std::vector<DirectoryEntry>& entries);
    // The same, as ListDirectoryUnordered gives them.
    std::error_code ListUnordered(std::vector<DirectoryEntry>& entries);

    bool IsOpen() const noexcept { return m_Fd.IsOpen(); }

private:
    CFileHandle m_Fd;
};

// Windows-style share modes do not exist on Linux. The library's writers
// instead hold an advisory lock on the open file description (fcntl
// F_OFD_SETLK) for as long as they write, and the readers that must not read
// a file while it is written test for it. A CWriteLock is such a writer's
// lock over the whole file. It keeps its own duplicate of the descriptor, so
// the lock lasts exactly as long as the object, also when the writer closes
// its descriptor first. Move-only.
class CWriteLock
{
public:
    CWriteLock() noexcept = default;
    CWriteLock(CWriteLock&& other) noexcept = default;
    CWriteLock& operator=(CWriteLock&& other) noexcept;
    CWriteLock(const CWriteLock&) = delete;
    CWriteLock& operator=(const CWriteLock&) = delete;
    ~CWriteLock() { Unlock(); }

    // Takes the lock on the file open on fd, which must be open for writing.
    // Fails at once with std::errc::resource_unavailable_try_again when
    // another open of the file holds a lock (a writer, or a reader that
    // refuses writers). A lock held already is released first.
    std::error_code Lock(int fd);
    void Unlock() noexcept;
    bool IsLocked() const noexcept { return m_Dup.IsOpen(); }

private:
    CFileHandle m_Dup;
};

// Opens an existing regular file read-only while refusing writers: the open
// fails with std::errc::resource_unavailable_try_again while another open
// holds a writer's lock, and while the returned handle lives, no writer of
// the library can take its lock. A path that does not name a regular file
// fails with std::errc::invalid_argument (std::errc::is_a_directory for a
// folder).
CFileHandle OpenReadExclusive(const std::string& path, std::error_code& error);

// How an existing regular file is in use, as far as a probe can tell without
// changing anything.
enum class FileUse
{
    // Readable and writable; no other open holds a lock on it.
    Free,
    // It cannot be opened for reading, or another open holds a writer's lock
    // (typically an acquisition that is still writing it).
    NotReadableDenyingWriters,
    // It can be read, but not written exclusively: it is read-only, or
    // another open holds a lock (a reader that refuses writers).
    NotWritableExclusively,
    // Not a regular file any more, or the probe failed.
    Unknown
};

// Probes the file with a read-only open and the lock queries (F_OFD_GETLK);
// the file is never opened for writing. A file without any write permission
// bit counts as read-only also for a privileged caller, like a file with the
// read-only attribute on the instruments' systems.
FileUse ProbeFileUse(const std::string& path);

} // namespace KORU::PLATFORM
