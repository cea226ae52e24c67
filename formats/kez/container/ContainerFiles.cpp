/*
 * Path, file-state and text helpers built on the platform's file functions. Most are stateless;
 * the exception is the free-space query, one replaceable function shared by the whole process and
 * guarded by a mutex. GetFreeBytesOn splits the path, checks the folder and then asks that query
 * or, if none is set, the platform. CFileState reduces the platform's file information to a few
 * comparable fields, so that two snapshots of a file can be held against each other.
 */
#include "formats/kez/container/ContainerFiles.h"

#include "platform/FileSystem.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>

namespace Tamrin
{

namespace
{

struct QuerySlot
{
    std::mutex mutex;
    CFileHelper::FreeSpaceQuery query;
};

// A function-local static is built on first use, and the language makes that initialisation
// thread-safe.
QuerySlot& Slot()
{
    static QuerySlot slot;
    return slot;
}

std::error_code PlatformFreeSpace(const CString& folder, uint64_t& freeBytes)
{
    KORU::PLATFORM::DiskSpace space;
    const std::error_code error = KORU::PLATFORM::GetDiskSpace(folder, space);
    if (!error)
    {
        freeBytes = space.availableToCaller;
    }
    return error;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

// The test looks at the last character written, not the last one read, so mixed runs shrink as
// well: "a\\//b" becomes "a/b". A separator at the end is kept.
CString CFileHelper::NormalizePath(const CString& path)
{
    CString result;
    result.reserve(path.size());
    for (const char c : path)
    {
        const char d = c == '\\' ? '/' : c;
        if (d == '/' && !result.empty() && result.back() == '/')
        {
            continue;
        }
        result.push_back(d);
    }
    return result;
}

// An error code converts to true on failure, so a path whose information cannot be read gives
// false. Entries of other kinds than a folder count as files.
bool CFileHelper::IsFile(const CString& path)
{
    KORU::PLATFORM::FileInfo info;
    if (KORU::PLATFORM::GetFileInfo(path, info))
    {
        return false;
    }
    return info.kind != KORU::PLATFORM::EntryKind::Directory;
}

bool CFileHelper::IsDirectory(const CString& path)
{
    CString stripped = StripTrailingSeparator(path);
    // For "/" stripping leaves nothing, and the path itself is used instead. An empty path stays
    // empty and gives false.
    if (stripped.empty())
    {
        stripped = path; // the root itself
    }
    KORU::PLATFORM::FileInfo info;
    if (stripped.empty() || KORU::PLATFORM::GetFileInfo(stripped, info))
    {
        return false;
    }
    return info.kind == KORU::PLATFORM::EntryKind::Directory;
}

CString CFileHelper::StripTrailingSeparator(const CString& path)
{
    if (!path.empty() && IsSeparator(path.back()))
    {
        return path.substr(0, path.size() - 1);
    }
    return path;
}

void CFileHelper::GetFreeBytesOn(const CString& path, uint64_t& freeBytes)
{
    CString folder = CPathParts(path).GetDirectory();
    if (folder.empty())
    {
        folder = CString(1, '.');
    }
    if (!IsDirectory(folder))
    {
        throw KORU::DRL::GENERIC::CDrlSuppException(7, KORU_DRL_HERE, folder);
    }
    // The query is copied under the lock and called after its release. A slow query therefore
    // blocks nobody, and one that calls SetFreeSpaceQuery itself does not deadlock.
    FreeSpaceQuery query;
    {
        std::lock_guard<std::mutex> lock(Slot().mutex);
        query = Slot().query;
    }
    const std::error_code error = query ? query(folder, freeBytes) : PlatformFreeSpace(folder, freeBytes);
    if (error)
    {
        throw KORU::DRL::GENERIC::CDrlSuppException(52, KORU_DRL_HERE, folder);
    }
}

// Returns the query that was set before, empty if it was the platform's, so a caller can put it
// back later.
CFileHelper::FreeSpaceQuery CFileHelper::SetFreeSpaceQuery(FreeSpaceQuery query)
{
    std::lock_guard<std::mutex> lock(Slot().mutex);
    std::swap(Slot().query, query);
    return query;
}

// Changes only A to Z, independent of the locale; other bytes, such as those of UTF-8 sequences,
// stay as they are.
CString CFileHelper::MakeLowerCopy(const CString& text)
{
    CString result = text;
    for (char& c : result)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

CPathParts::CPathParts(const CString& path)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t nameStart = slash == CString::npos ? 0 : slash + 1;
    m_Directory = path.substr(0, nameStart);
    const CString file = path.substr(nameStart);
    // The point is searched in the file name alone, so one in a folder name does not count.
    // "/run.1/a.b.kez" gives "/run.1/", "a.b" and ".kez"; ".kez" alone gives an empty name and the
    // extension ".kez".
    const size_t dot = file.find_last_of('.');
    if (dot == CString::npos)
    {
        m_Name = file;
    }
    else
    {
        m_Name = file.substr(0, dot);
        m_Extension = file.substr(dot);
    }
    // A directory part that ends in two separators loses one.
    if (m_Directory.size() >= 2 && IsSeparator(m_Directory.back()) && IsSeparator(m_Directory[m_Directory.size() - 2]))
    {
        m_Directory.pop_back();
    }
}

CFileState::CFileState(const CString& path)
{
    KORU::PLATFORM::FileInfo info;
    const std::error_code error = KORU::PLATFORM::GetFileInfo(path, info);
    if (error)
    {
        throw CFileError(error, path);
    }
    *this = CFileState(info);
}

CFileState::CFileState(const KORU::PLATFORM::FileInfo& info)
{
    m_bValid = true;
    // Read-only only if the write bits of owner, group and others are all clear: 0444 is, 0644 is
    // not. Whether this process may write is not asked.
    m_bReadOnly = (info.permissions & 0222u) == 0;
    m_bHidden = false;
    // A size from 2 GiB on turns negative, 3 GiB becoming -1073741824. The field serves comparison
    // and reports, not as a length.
    m_Size = static_cast<int32_t>(static_cast<uint32_t>(info.size & 0xFFFFFFFFu));
    // The offset is the number of seconds from 1601 to 1970, and the unit is 100 ns. Second 0 of
    // 1970 gives 116444736000000000, split into high 27111902 and low 3577643008.
    const uint64_t fileTime = (static_cast<uint64_t>(info.modified.seconds) + 11644473600ull) * 10000000ull +
                              info.modified.nanoseconds / 100u;
    m_ModTimeLow = static_cast<uint32_t>(fileTime & 0xFFFFFFFFu);
    m_ModTimeHigh = static_cast<uint32_t>(fileTime >> 32);
}

// Unlike operator==, this ignores the read-only and hidden flags, and two invalid states do not
// match here, while two default-made states are equal there.
bool CFileState::SameSizeAndTime(const CFileState& other) const
{
    return m_bValid && other.m_bValid && m_Size == other.m_Size && m_ModTimeLow == other.m_ModTimeLow &&
           m_ModTimeHigh == other.m_ModTimeHigh;
}

bool CFileState::operator==(const CFileState& other) const
{
    if (this == &other)
    {
        return true;
    }
    return m_bValid == other.m_bValid && m_Size == other.m_Size && m_ModTimeLow == other.m_ModTimeLow &&
           m_ModTimeHigh == other.m_ModTimeHigh && m_bReadOnly == other.m_bReadOnly && m_bHidden == other.m_bHidden;
}

CString CFileState::Format() const
{
    if (!m_bValid)
    {
        return "invalid";
    }
    char text[160];
    // The high half of the time is printed first. The longest possible text is about 90
    // characters, well within the buffer.
    std::snprintf(text, sizeof text, "valid, mod-time: %" PRIu32 "/%" PRIu32 ", size: %" PRId32 ", read-only: %s, hidden: %s",
                  m_ModTimeHigh, m_ModTimeLow, m_Size, FormatFlag(m_bReadOnly).c_str(), FormatFlag(m_bHidden).c_str());
    return text;
}

CString FormatNumber(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%" PRIu32, value);
    return text;
}

CString FormatNumber(uint64_t value)
{
    // The largest value has 20 digits, which fits with the terminating zero.
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIu64, value);
    return text;
}

CString FormatFlag(bool flag)
{
    return flag ? "true" : "false";
}

// Each byte brings its own leading space: 0a and ff give " 0a ff", and a count of 0 gives an empty
// text.
CString FormatHexBytes(const uint8_t* bytes, size_t count)
{
    CString result;
    char text[8];
    for (size_t i = 0; i < count; ++i)
    {
        std::snprintf(text, sizeof text, " %02x", bytes[i]);
        result += text;
    }
    return result;
}

// Padded with zeros to eight digits, so 255 becomes "0x000000ff".
CString FormatHex32(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08" PRIx32, value);
    return text;
}

} // namespace Tamrin
