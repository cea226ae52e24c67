// Plain file access through an operating-system descriptor: open with the
// access, sharing and creation a caller asks for, whole reads and writes,
// positioning, length and cutting, and copying and replacing files.
//
// Windows-style share modes do not exist on Linux. An open that must keep
// other writers out takes the writers' advisory lock of FileSystem.h
// (CWriteLock) for as long as it is open: other writers of the library then
// fail to open the file, and a reader that probes the file sees it as being
// written. An open that shares writing takes no lock. An exclusive open
// admits no other exclusive open of the file, reader or writer, while it is
// open (an exclusive advisory lock), and keeps the library's writers out.
//
// Failures are reported as std::error_code (errno values in the system
// category); nothing here throws.
#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <string>
#include <system_error>

namespace KORU::PLATFORM
{

struct FileOpenOptions
{
    bool read = true;
    bool write = false;
    // Create the file when it is missing and cut an existing one to 0 bytes;
    // otherwise the file must exist.
    bool createOrTruncate = false;
    // Create a new file: the open fails with std::errc::file_exists when
    // anything stands at the path, a symbolic link included (it is not
    // followed, even when it dangles), so that no existing file is opened.
    // Requires write; cannot be combined with createOrTruncate.
    bool createNew = false;
    // Hold the writers' lock while open: fails with
    // std::errc::resource_unavailable_try_again when another open holds a
    // lock already. Requires write.
    bool denyOtherWriters = false;
    // Hold an exclusive lock while open: fails with
    // std::errc::resource_unavailable_try_again while another exclusive
    // open, or a writer holding the writers' lock, has the file. Allowed
    // with a read-only open.
    bool exclusive = false;
};

// One open regular file. Move-only; the destructor closes it.
class COsFile
{
public:
    COsFile() noexcept = default;
    COsFile(COsFile&&) noexcept = default;
    COsFile& operator=(COsFile&&) noexcept = default;
    COsFile(const COsFile&) = delete;
    COsFile& operator=(const COsFile&) = delete;
    ~COsFile() = default;

    // A path that names anything but a regular file (a folder, a FIFO, a
    // device) is refused with std::errc::is_a_directory or
    // std::errc::invalid_argument; nothing is truncated before the lock is
    // held. A file created here gets the permissions 0666 less the umask.
    std::error_code Open(const std::string& path, const FileOpenOptions& options);
    bool IsOpen() const noexcept { return m_File.IsOpen(); }
    // True when there was a descriptor and closing it succeeded.
    bool Close() noexcept;

    // Reads up to count bytes at the current position; done tells how many
    // arrived (fewer only at the end of the file).
    std::error_code Read(void* buffer, uint64_t count, uint64_t& done);
    // Reads up to count bytes at the absolute offset without using or moving
    // the current position, so that readers sharing one open file need not
    // share a position; done tells how many arrived (fewer only at the end).
    std::error_code ReadAt(uint64_t offset, void* buffer, uint64_t count, uint64_t& done) const;
    // Writes count bytes at the current position; done tells how many were
    // taken (fewer only together with an error).
    std::error_code Write(const void* buffer, uint64_t count, uint64_t& done);
    std::error_code Tell(uint64_t& position) const;
    std::error_code Seek(uint64_t position);
    // The length of the file; the position is unchanged.
    std::error_code GetLength(uint64_t& length) const;
    // Cuts or extends the file to length bytes; the position is unchanged.
    std::error_code SetLength(uint64_t length);

private:
    CFileHandle m_File;
    CWriteLock m_Lock;
};

// Copies the regular file from into to, replacing what stands at to; a copy
// that fails removes the partial target.
std::error_code CopyFileReplacing(const std::string& from, const std::string& to);

// Renames from to to in one step, replacing a file that stands at to.
std::error_code MoveFileReplacing(const std::string& from, const std::string& to);

// Removes the file when it exists; a missing file is no failure.
std::error_code RemoveFileIfPresent(const std::string& path);

} // namespace KORU::PLATFORM
