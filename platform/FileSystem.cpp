#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace KORU::PLATFORM
{

namespace
{

std::error_code LastError()
{
    return std::error_code(errno, std::system_category());
}

std::error_code MakeError(std::errc e)
{
    return std::make_error_code(e);
}

FileTime ToFileTime(const struct statx_timestamp& t)
{
    return FileTime{t.tv_sec, t.tv_nsec};
}

EntryKind KindOfMode(uint32_t mode)
{
    if (S_ISDIR(mode))
    {
        return EntryKind::Directory;
    }
    if (S_ISREG(mode))
    {
        return EntryKind::RegularFile;
    }
    return EntryKind::Other;
}

std::string UpperAscii(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}

// std::toupper of every byte value: for an order of many entries it is
// taken once for every byte value instead of once per byte compared.
void TabulateUpper(unsigned char (&table)[256])
{
    for (unsigned c = 0; c < 256; ++c)
    {
        table[c] = static_cast<unsigned char>(std::toupper(static_cast<int>(c)));
    }
}

// std::toupper of a byte, from a table when one is given.
class CUpperBytes
{
public:
    explicit CUpperBytes(const unsigned char* table = nullptr) : m_Table(table) {}
    unsigned operator()(char c) const
    {
        const auto byte = static_cast<unsigned char>(c);
        return m_Table != nullptr ? m_Table[byte] : static_cast<unsigned char>(std::toupper(byte));
    }

private:
    const unsigned char* m_Table;
};

// The order of the upper-cased texts (byte by byte, a text before its
// continuations), without making them.
int CompareUpper(std::string_view a, std::string_view b, const CUpperBytes& upper)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
    {
        const unsigned ua = upper(a[i]);
        const unsigned ub = upper(b[i]);
        if (ua != ub)
        {
            return ua < ub ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The first eight bytes of the upper-cased name, packed big-endian, a
// shorter name padded with zeros (which keeps the byte order of the texts):
// for a folder of many entries they decide most comparisons of the listing
// order without a look at the texts.
uint64_t UpperPrefix(std::string_view name, const CUpperBytes& upper)
{
    uint64_t prefix = 0;
    for (size_t b = 0; b < 8; ++b)
    {
        prefix = (prefix << 8) | (b < name.size() ? upper(name[b]) : 0u);
    }
    return prefix;
}

// Whether name a comes before name b in listing order: by upper-cased
// name, then by name.
bool NameLess(std::string_view a, std::string_view b, const CUpperBytes& upper)
{
    const int byUpper = CompareUpper(a, b, upper);
    return byUpper != 0 ? byUpper < 0 : a < b;
}

// The same for two entries keyed by their prefix and index: the prefixes
// decide most comparisons without a look at the entries.
template <typename Key>
bool KeyedLess(const Key& a, const Key& b, const std::vector<DirectoryEntry>& entries,
               const CUpperBytes& upper)
{
    if (a.prefix != b.prefix)
    {
        return a.prefix < b.prefix;
    }
    return NameLess(entries[a.index].name, entries[b.index].name, upper);
}

std::string JoinName(const std::string& folder, const std::string& name)
{
    if (folder.empty())
    {
        return name;
    }
    if (folder.back() == '/')
    {
        return folder + name;
    }
    return folder + "/" + name;
}

uint64_t SaturatingProduct(uint64_t a, uint64_t b)
{
    uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
    {
        return UINT64_MAX;
    }
    return product;
}

// One lock request over the whole file. Open-file-description locks require
// l_pid to be 0.
struct flock WholeFile(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    lock.l_pid = 0;
    return lock;
}

bool IsLockBusy(int error)
{
    return error == EAGAIN || error == EACCES;
}

// True when another open file description holds a lock that conflicts with
// a lock of the given type; false when none does. Sets error on failure.
bool QueryConflict(int fd, short type, std::error_code& error)
{
    struct flock lock = WholeFile(type);
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0)
    {
        error = LastError();
        return false;
    }
    return lock.l_type != F_UNLCK;
}

} // namespace

bool IsMissingError(const std::error_code& error)
{
    return error.category() == std::system_category() &&
           (error.value() == ENOENT || error.value() == ENOTDIR);
}

std::string ErrorText(const std::error_code& error)
{
    if (!error)
    {
        return {};
    }
    std::string text = error.message();
    if (!text.empty())
    {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

namespace
{

std::error_code StatPath(const std::string& path, int flags, FileInfo& info)
{
    struct statx stx = {};
    if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT | flags, STATX_BASIC_STATS | STATX_BTIME, &stx) !=
        0)
    {
        return LastError();
    }
    info = FileInfo{};
    info.kind = KindOfMode(stx.stx_mode);
    info.size = stx.stx_size;
    info.permissions = stx.stx_mode & 07777u;
    if ((stx.stx_mask & STATX_BTIME) != 0)
    {
        info.created = ToFileTime(stx.stx_btime);
    }
    info.modified = ToFileTime(stx.stx_mtime);
    info.accessed = ToFileTime(stx.stx_atime);
    info.device = (static_cast<uint64_t>(stx.stx_dev_major) << 32) | stx.stx_dev_minor;
    info.inode = stx.stx_ino;
    return {};
}

} // namespace

std::error_code GetFileInfo(const std::string& path, FileInfo& info)
{
    return StatPath(path, 0, info);
}

std::error_code GetFileInfoNoFollow(const std::string& path, FileInfo& info)
{
    return StatPath(path, AT_SYMLINK_NOFOLLOW, info);
}

std::error_code CheckPathExists(const std::string& path)
{
    if (access(path.c_str(), F_OK) != 0)
    {
        return LastError();
    }
    return {};
}

std::error_code MakeDirectory(const std::string& path)
{
    if (mkdir(path.c_str(), 0777) != 0)
    {
        return LastError();
    }
    return {};
}

std::error_code RemoveEmptyDirectory(const std::string& path)
{
    if (rmdir(path.c_str()) != 0)
    {
        return LastError();
    }
    return {};
}

namespace
{

std::error_code OpenFolderAt(int parent, const char* name, CFileHandle& handle)
{
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
    {
        return LastError();
    }
    handle = CFileHandle(fd);
    return {};
}

} // namespace

std::error_code CDirectory::Open(const std::string& path, CDirectory& directory)
{
    return OpenFolderAt(AT_FDCWD, path.empty() ? "." : path.c_str(), directory.m_Fd);
}

std::error_code CDirectory::OpenChild(const std::string& name, CDirectory& child) const
{
    return OpenFolderAt(m_Fd.Get(), name.c_str(), child.m_Fd);
}

std::error_code CDirectory::GetIdentity(uint64_t& device, uint64_t& inode) const
{
    struct statx stx = {};
    if (statx(m_Fd.Get(), "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_INO, &stx) != 0)
    {
        return LastError();
    }
    device = (static_cast<uint64_t>(stx.stx_dev_major) << 32) | stx.stx_dev_minor;
    inode = stx.stx_ino;
    return {};
}

std::error_code CDirectory::ListUnordered(std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    // The entries come in blocks straight from the kernel; the type that
    // each entry carries answers "folder or not" without a look-up, which is
    // only made for links and for file systems that leave the type unknown.
    alignas(struct dirent64) char buffer[32768];
    for (;;)
    {
        const ssize_t got = getdents64(m_Fd.Get(), buffer, sizeof(buffer));
        if (got < 0)
        {
            const std::error_code error = LastError();
            entries.clear();
            return error;
        }
        if (got == 0)
        {
            return {};
        }
        for (ssize_t offset = 0; offset < got;)
        {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            if (IsDotEntry(name))
            {
                continue;
            }
            bool isDirectory = entry->d_type == DT_DIR;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            {
                // Follow links; a dangling link is simply not a folder.
                struct stat st = {};
                isDirectory = fstatat(m_Fd.Get(), name, &st, 0) == 0 && S_ISDIR(st.st_mode);
            }
            entries.push_back(DirectoryEntry{name, isDirectory});
        }
    }
}

std::error_code CDirectory::List(std::vector<DirectoryEntry>& entries)
{
    if (const std::error_code error = ListUnordered(entries))
    {
        return error;
    }
    // Ordered by upper-cased name, then by name. The sort moves indices, not
    // entries; the prefixes decide most comparisons, and the rest are
    // compared upper-cased in place: a folder of a hundred thousand spectra
    // is listed in one pass over its names, with no upper-cased copy of them.
    struct SortKey
    {
        uint64_t prefix;
        size_t index;
    };
    unsigned char table[256];
    const bool tabulate = entries.size() > 64;
    if (tabulate)
    {
        TabulateUpper(table);
    }
    const CUpperBytes upper(tabulate ? table : nullptr);
    std::vector<SortKey> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        order[i] = SortKey{UpperPrefix(entries[i].name, upper), i};
    }
    std::sort(order.begin(), order.end(),
              [&](const SortKey& a, const SortKey& b) { return KeyedLess(a, b, entries, upper); });
    std::vector<DirectoryEntry> sorted;
    sorted.reserve(entries.size());
    for (const SortKey& key : order)
    {
        sorted.push_back(std::move(entries[key.index]));
    }
    entries = std::move(sorted);
    return {};
}

namespace
{

// Opens the folder and lists it with the given listing of CDirectory.
std::error_code OpenAndList(const std::string& folder, std::vector<DirectoryEntry>& entries,
                            std::error_code (CDirectory::*list)(std::vector<DirectoryEntry>&))
{
    entries.clear();
    CDirectory directory;
    if (const std::error_code error = CDirectory::Open(folder, directory))
    {
        return error;
    }
    return (directory.*list)(entries);
}

} // namespace

std::error_code ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries)
{
    return OpenAndList(folder, entries, &CDirectory::List);
}

std::error_code ListDirectoryUnordered(const std::string& folder, std::vector<DirectoryEntry>& entries)
{
    return OpenAndList(folder, entries, &CDirectory::ListUnordered);
}

bool ListingOrderLess(std::string_view a, std::string_view b)
{
    return NameLess(a, b, CUpperBytes());
}

CListingOrder::CListingOrder(const std::vector<DirectoryEntry>& entries) : m_Entries(entries)
{
    TabulateUpper(m_Upper);
    const CUpperBytes upper(m_Upper);
    m_Heap.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        m_Heap[i] = Key{UpperPrefix(entries[i].name, upper), i};
    }
    std::make_heap(m_Heap.begin(), m_Heap.end(), [this](const Key& a, const Key& b) { return Later(a, b); });
}

bool CListingOrder::Later(const Key& a, const Key& b) const
{
    return KeyedLess(b, a, m_Entries, CUpperBytes(m_Upper));
}

const DirectoryEntry* CListingOrder::Next()
{
    if (m_Heap.empty())
    {
        return nullptr;
    }
    std::pop_heap(m_Heap.begin(), m_Heap.end(), [this](const Key& a, const Key& b) { return Later(a, b); });
    const size_t index = m_Heap.back().index;
    m_Heap.pop_back();
    return &m_Entries[index];
}

namespace
{

// The path of the exact name when it exists; whether the entries need a
// look at all.
std::optional<std::string> FindExactly(const std::string& folder, const std::string& name,
                                       bool& searchEntries)
{
    searchEntries = false;
    if (name.empty() || name == "." || name == "..")
    {
        return std::nullopt;
    }
    std::string exact = JoinName(folder, name);
    if (!CheckPathExists(exact))
    {
        return exact;
    }
    searchEntries = name.find('/') == std::string::npos;
    return std::nullopt;
}

std::optional<std::string> FindInEntries(const std::string& folder, const std::string& name,
                                         const std::vector<DirectoryEntry>& entries)
{
    // Compared in place: a folder of many entries is looked through without
    // an upper-cased copy of each name.
    // Of names equal but for case, the one first in listing order is the
    // least as it stands; so the entries may come in any order.
    const std::string wanted = UpperAscii(name);
    const DirectoryEntry* first = nullptr;
    for (const auto& entry : entries)
    {
        if (EqualsUpperCased(entry.name, wanted) && (first == nullptr || entry.name < first->name))
        {
            first = &entry;
        }
    }
    if (first == nullptr)
    {
        return std::nullopt;
    }
    return JoinName(folder, first->name);
}

} // namespace

std::optional<std::string> FindFileCaseInsensitive(const std::string& folder, const std::string& name)
{
    bool searchEntries = false;
    if (auto exact = FindExactly(folder, name, searchEntries); exact || !searchEntries)
    {
        return exact;
    }
    std::vector<DirectoryEntry> entries;
    if (ListDirectoryUnordered(folder, entries))
    {
        return std::nullopt;
    }
    return FindInEntries(folder, name, entries);
}

std::optional<std::string> FindFileCaseInsensitive(const std::string& folder, const std::string& name,
                                                   const std::vector<DirectoryEntry>& entries)
{
    bool searchEntries = false;
    if (auto exact = FindExactly(folder, name, searchEntries); exact || !searchEntries)
    {
        return exact;
    }
    return FindInEntries(folder, name, entries);
}

std::string JoinChildPath(const std::string& folder, std::string_view name)
{
    std::string path;
    // Only '/' separates: a backslash at the end is the last byte of the
    // folder's name. An entry of the current folder (the empty path) is
    // named by its name alone, not as an entry of the root folder.
    const bool separated = folder.empty() || folder.back() == '/';
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (!separated)
    {
        path.push_back('/');
    }
    path.append(name);
    return path;
}

bool EqualsUpperCased(std::string_view name, std::string_view upperName)
{
    return name.size() == upperName.size() &&
           std::equal(name.begin(), name.end(), upperName.begin(),
                      [](char c, char upper)
                      { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))) == upper; });
}

bool IsDotEntry(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

std::error_code GetDiskSpace(const std::string& path, DiskSpace& space)
{
    struct statvfs vfs = {};
    if (statvfs(path.empty() ? "." : path.c_str(), &vfs) != 0)
    {
        return LastError();
    }
    const uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
    space.availableToCaller = SaturatingProduct(vfs.f_bavail, unit);
    space.total = SaturatingProduct(vfs.f_blocks, unit);
    space.totalFree = SaturatingProduct(vfs.f_bfree, unit);
    return {};
}

CFileHandle& CFileHandle::operator=(CFileHandle&& other) noexcept
{
    if (this != &other)
    {
        Close();
        m_Fd = other.Release();
    }
    return *this;
}

int CFileHandle::Release() noexcept
{
    const int fd = m_Fd;
    m_Fd = -1;
    return fd;
}

bool CFileHandle::Close() noexcept
{
    if (m_Fd < 0)
    {
        return false;
    }
    const int fd = Release();
    return close(fd) == 0;
}

CWriteLock& CWriteLock::operator=(CWriteLock&& other) noexcept
{
    if (this != &other)
    {
        Unlock();
        m_Dup = std::move(other.m_Dup);
    }
    return *this;
}

std::error_code CWriteLock::Lock(int fd)
{
    Unlock();
    CFileHandle dup(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!dup.IsOpen())
    {
        return LastError();
    }
    struct flock lock = WholeFile(F_WRLCK);
    if (fcntl(dup.Get(), F_OFD_SETLK, &lock) != 0)
    {
        const int error = errno;
        if (IsLockBusy(error))
        {
            return MakeError(std::errc::resource_unavailable_try_again);
        }
        return std::error_code(error, std::system_category());
    }
    m_Dup = std::move(dup);
    return {};
}

void CWriteLock::Unlock() noexcept
{
    if (!m_Dup.IsOpen())
    {
        return;
    }
    // The writer's own descriptor may still refer to the same open file
    // description, so closing the duplicate alone would not end the lock.
    struct flock lock = WholeFile(F_UNLCK);
    (void)fcntl(m_Dup.Get(), F_OFD_SETLK, &lock);
    m_Dup.Close();
}

CFileHandle OpenReadExclusive(const std::string& path, std::error_code& error)
{
    error.clear();
    // Non-blocking, so that a FIFO put in place of the file cannot hang the
    // open; the flag is cleared again once the file is known to be regular.
    CFileHandle file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.IsOpen())
    {
        error = LastError();
        return {};
    }
    struct stat st = {};
    if (fstat(file.Get(), &st) != 0)
    {
        error = LastError();
        return {};
    }
    if (!S_ISREG(st.st_mode))
    {
        error = MakeError(S_ISDIR(st.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument);
        return {};
    }
    struct flock lock = WholeFile(F_RDLCK);
    if (fcntl(file.Get(), F_OFD_SETLK, &lock) != 0)
    {
        const int e = errno;
        error = IsLockBusy(e) ? MakeError(std::errc::resource_unavailable_try_again)
                              : std::error_code(e, std::system_category());
        return {};
    }
    const int flags = fcntl(file.Get(), F_GETFL);
    if (flags < 0 || fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        error = LastError();
        return {};
    }
    return file;
}

FileUse ProbeFileUse(const std::string& path)
{
    CFileHandle file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.IsOpen())
    {
        // Gone since the caller looked: nothing to say about its use.
        const int e = errno;
        return (e == ENOENT || e == ENOTDIR) ? FileUse::Unknown : FileUse::NotReadableDenyingWriters;
    }
    struct stat st = {};
    if (fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode))
    {
        return FileUse::Unknown;
    }
    std::error_code error;
    // A reader's lock conflicts only with a writer's lock.
    if (QueryConflict(file.Get(), F_RDLCK, error))
    {
        return FileUse::NotReadableDenyingWriters;
    }
    if (error)
    {
        return FileUse::Unknown;
    }
    // A writer's lock conflicts with every lock, also a reader's.
    if (QueryConflict(file.Get(), F_WRLCK, error))
    {
        return FileUse::NotWritableExclusively;
    }
    if (error)
    {
        return FileUse::Unknown;
    }
    if ((st.st_mode & 0222) == 0 || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    {
        return FileUse::NotWritableExclusively;
    }
    return FileUse::Free;
}

} // namespace KORU::PLATFORM
