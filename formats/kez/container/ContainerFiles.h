// The file helpers of the Tamrin container: path normalising and splitting,
// file and folder tests, the free space of the folder that holds a file, the
// file state by which the container notices that somebody else changed its
// file, and the number texts of its reports.
//
// Platform stand-ins: paths are Linux paths. NormalizePath turns '\' into
// '/' and every run of separators into one; there is no drive or UNC part,
// and IsDirectory has no drive-root fallback.
#pragma once

#include "formats/kez/container/DSSException.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <functional>
#include <system_error>

namespace Tamrin
{

class CFileHelper
{
public:
    static CString NormalizePath(const CString& path);
    // The path exists and is no folder.
    static bool IsFile(const CString& path);
    // The path names a folder (after one trailing separator is stripped).
    static bool IsDirectory(const CString& path);
    // Without one trailing '/' or '\'.
    static CString StripTrailingSeparator(const CString& path);
    // The bytes free for the caller on the file system of the folder part of
    // path ("." when the path has none). Throws CDrlSuppException code 7 when
    // that folder does not exist and code 52 when the query fails.
    static void GetFreeBytesOn(const CString& path, uint64_t& freeBytes);
    static CString MakeLowerCopy(const CString& text);

    // The free-space query of GetFreeBytesOn (folder, out bytes); tests put
    // in one of their own. An empty function puts the platform's back.
    using FreeSpaceQuery = std::function<std::error_code(const CString& folder, uint64_t& freeBytes)>;
    static FreeSpaceQuery SetFreeSpaceQuery(FreeSpaceQuery query);
};

// The parts of a split path; drive stays empty on Linux.
class CPathParts
{
public:
    explicit CPathParts(const CString& path);
    // drive + directory
    CString GetDirectory() const { return m_Drive + m_Directory; }

    CString m_Drive;
    // With its trailing separator.
    CString m_Directory;
    CString m_Name;
    // With its leading point.
    CString m_Extension;
};

// The state of a file as the container last saw it. From a path: the
// platform's file information; read-only means no write permission bit,
// hidden is always false, size the low 32 bits, the modification time a
// Windows file time, (seconds + 11644473600) * 10^7 + nanoseconds / 100.
class CFileState
{
public:
    CFileState() = default;
    // Throws CFileError when the path cannot be stated.
    explicit CFileState(const CString& path);
    explicit CFileState(const KORU::PLATFORM::FileInfo& info);
    // Whether both are valid and tell the same size and modification time.
    bool SameSizeAndTime(const CFileState& other) const;

    bool operator==(const CFileState& other) const;
    bool operator!=(const CFileState& other) const { return !(*this == other); }
    bool IsReadOnly() const { return m_bReadOnly; }
    bool IsValid() const { return m_bValid; }
    CString Format() const;

    bool m_bValid = false;
    bool m_bReadOnly = true;
    bool m_bHidden = true;
    int32_t m_Size = -1;
    uint32_t m_ModTimeLow = 0;
    uint32_t m_ModTimeHigh = 0;
};

// Decimal texts of 32-bit and 64-bit numbers (the reports' "%lu" and
// "%I64u").
CString FormatNumber(uint32_t value);
CString FormatNumber(uint64_t value);
// "true" or "false".
CString FormatFlag(bool flag);
// " %02x" per byte.
CString FormatHexBytes(const uint8_t* bytes, size_t count);
// "0x%08lx".
CString FormatHex32(uint32_t value);

} // namespace Tamrin
