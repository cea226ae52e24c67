/*
 * Opens, reads, writes, positions and resizes regular files through POSIX calls, and copies, moves
 * and removes files by path. An open goes through a fixed sequence on local objects: option
 * checks, the system open, the file-type test, the locks and finally truncation. Only when all of
 * it has succeeded do the descriptor and the writer's lock move into the object, so a failed open
 * leaves the object closed. Transfers loop until the count is met, the file ends or an error
 * occurs. Failures come back as error codes, and the copy is built on the same open, read, write
 * and close steps.
 */
#include "platform/LowLevelFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace KORU::PLATFORM
{

namespace
{

// Must run directly after the failed call, since any later library call may overwrite errno. In
// the returns below, the code is built before the local handles close, so their closing cannot
// alter it.
std::error_code LastError()
{
    return std::error_code(errno, std::system_category());
}

// The largest single read or write handed to the system; Linux moves at
// most about 2 GiB per call anyway.
constexpr uint64_t kMaxChunk = 1u << 30;

// An empty code means a regular file. The test uses the open descriptor rather than the path, so
// it describes the very file that was opened, even if the name is replaced meanwhile.
std::error_code RefuseNonRegular(int fd)
{
    struct stat st = {};
    if (fstat(fd, &st) != 0)
    {
        return LastError();
    }
    if (S_ISREG(st.st_mode))
    {
        return {};
    }
    return std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory
                                                    : std::errc::invalid_argument);
}

// The exclusive lock of an open: a whole-file lock of the open file
// description (a read lock on a read-only descriptor, a write lock
// otherwise), which the writers' locks conflict with, and an exclusive
// flock, which every other exclusive open conflicts with. Both end when the
// descriptor is closed.
std::error_code LockExclusive(int fd, bool writable)
{
    struct flock range = {};
    range.l_type = writable ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    // Length 0 from start 0 reaches to the end of the file however far it grows, so bytes appended
    // later are covered too.
    range.l_len = 0;
    // Locks of an open file description require l_pid to be 0; the system refuses the call
    // otherwise.
    range.l_pid = 0;
    // The flock is tried only if the first lock was granted, so errno belongs to whichever call
    // failed. When the flock is refused, the range lock already taken ends as the caller closes
    // the descriptor.
    if (fcntl(fd, F_OFD_SETLK, &range) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        if (error == EAGAIN || error == EACCES || error == EWOULDBLOCK)
        {
            return std::make_error_code(std::errc::resource_unavailable_try_again);
        }
        return std::error_code(error, std::system_category());
    }
    return {};
}

} // namespace

std::error_code COsFile::Open(const std::string& path, const FileOpenOptions& options)
{
    // Opening again is refused instead of closing the current file implicitly, which would also
    // drop its lock.
    if (IsOpen())
    {
        return std::make_error_code(std::errc::device_or_resource_busy);
    }
    if (!options.read && !options.write)
    {
        return std::make_error_code(std::errc::invalid_argument);
    }
    // A write lock and a truncation both need a descriptor open for writing, so these options are
    // rejected before the file system is touched.
    if ((options.denyOtherWriters || options.createOrTruncate || options.createNew) && !options.write)
    {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (options.createNew && options.createOrTruncate)
    {
        return std::make_error_code(std::errc::invalid_argument);
    }
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    flags |= options.read && options.write ? O_RDWR : (options.write ? O_WRONLY : O_RDONLY);
    if (options.createOrTruncate)
    {
        // O_TRUNC is left out on purpose: it would empty the file during the open, before any lock
        // is held.
        flags |= O_CREAT;
    }
    if (options.createNew)
    {
        // With O_EXCL an existing name, even a dangling symbolic link, fails the open, so success
        // means that this call created the file.
        flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
    }
    // Non-blocking, so that a FIFO in place of the file cannot hang the open;
    // cleared again once the file is known to be regular.
    CFileHandle file(open(path.c_str(), flags, 0666));
    if (!file.IsOpen())
    {
        return LastError();
    }
    if (std::error_code error = RefuseNonRegular(file.Get()))
    {
        return error;
    }
    const int current = fcntl(file.Get(), F_GETFL);
    if (current < 0 || fcntl(file.Get(), F_SETFL, current & ~O_NONBLOCK) != 0)
    {
        return LastError();
    }
    if (options.exclusive)
    {
        if (std::error_code error = LockExclusive(file.Get(), options.write))
        {
            return error;
        }
    }
    CWriteLock lock;
    // The lock works on a duplicate of the same open file description, so it does not conflict
    // with the range lock that an exclusive open has just taken.
    if (options.denyOtherWriters)
    {
        if (std::error_code error = lock.Lock(file.Get()))
        {
            return error;
        }
    }
    // Truncation waits for the lock, so that a file another writer holds is
    // never emptied under it.
    if (options.createOrTruncate && ftruncate(file.Get(), 0) != 0)
    {
        return LastError();
    }
    m_File = std::move(file);
    m_Lock = std::move(lock);
    return {};
}

bool COsFile::Close() noexcept
{
    // The lock holds its own duplicate of the descriptor; closing the file alone would leave other
    // writers shut out. The result speaks only for the file's descriptor.
    m_Lock.Unlock();
    return m_File.Close();
}

// Reaching the end of the file is no error: with 10 bytes left and a count of 16, the result is
// success with done at 10. After an error, done still tells how many bytes arrived before it.
std::error_code COsFile::Read(void* buffer, uint64_t count, uint64_t& done)
{
    done = 0;
    if (!IsOpen())
    {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    auto* target = static_cast<uint8_t*>(buffer);
    while (done < count)
    {
        const uint64_t step = std::min(count - done, kMaxChunk);
        const ssize_t n = read(m_File.Get(), target + done, static_cast<size_t>(step));
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return LastError();
        }
        if (n == 0)
        {
            break;
        }
        done += static_cast<uint64_t>(n);
    }
    return {};
}

// Reads with pread, so the position used by Read, Write and Tell stays where it was.
std::error_code COsFile::ReadAt(uint64_t offset, void* buffer, uint64_t count, uint64_t& done) const
{
    done = 0;
    if (!IsOpen())
    {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    // Compares by subtraction because offset + count could wrap. If offset is 10 below the largest
    // off_t, a count of 20 exceeds the remaining 10 and is refused.
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) ||
        count > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) - offset)
    {
        return std::make_error_code(std::errc::invalid_argument);
    }
    auto* target = static_cast<uint8_t*>(buffer);
    while (done < count)
    {
        const uint64_t step = std::min(count - done, kMaxChunk);
        const ssize_t n =
            pread(m_File.Get(), target + done, static_cast<size_t>(step), static_cast<off_t>(offset + done));
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return LastError();
        }
        if (n == 0)
        {
            break;
        }
        done += static_cast<uint64_t>(n);
    }
    return {};
}

std::error_code COsFile::Write(const void* buffer, uint64_t count, uint64_t& done)
{
    done = 0;
    if (!IsOpen())
    {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    const auto* source = static_cast<const uint8_t*>(buffer);
    while (done < count)
    {
        const uint64_t step = std::min(count - done, kMaxChunk);
        const ssize_t n = write(m_File.Get(), source + done, static_cast<size_t>(step));
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return LastError();
        }
        // Zero bytes written for a non-zero request is taken as a full device; going round again
        // could loop forever without progress.
        if (n == 0)
        {
            return std::make_error_code(std::errc::no_space_on_device);
        }
        done += static_cast<uint64_t>(n);
    }
    return {};
}

std::error_code COsFile::Tell(uint64_t& position) const
{
    const off_t p = lseek(m_File.Get(), 0, SEEK_CUR);
    if (p < 0)
    {
        return LastError();
    }
    position = static_cast<uint64_t>(p);
    return {};
}

// A position beyond the end is accepted and does not lengthen the file; a later write there leaves
// a gap that reads as zeros.
std::error_code COsFile::Seek(uint64_t position)
{
    if (position > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
    {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (lseek(m_File.Get(), static_cast<off_t>(position), SEEK_SET) < 0)
    {
        return LastError();
    }
    return {};
}

std::error_code COsFile::GetLength(uint64_t& length) const
{
    struct stat st = {};
    if (fstat(m_File.Get(), &st) != 0)
    {
        return LastError();
    }
    length = static_cast<uint64_t>(st.st_size);
    return {};
}

// Growing the file fills the new part with zeros. The position is not moved, so after shrinking it
// may lie beyond the end.
std::error_code COsFile::SetLength(uint64_t length)
{
    if (length > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
    {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (ftruncate(m_File.Get(), static_cast<off_t>(length)) != 0)
    {
        return LastError();
    }
    return {};
}

// Copies the contents only: a new target gets default permissions, an existing one keeps its own.
// If the target cannot be opened, for instance because another writer holds it, the function
// returns before the removal below.
std::error_code CopyFileReplacing(const std::string& from, const std::string& to)
{
    COsFile source;
    if (std::error_code error = source.Open(from, FileOpenOptions{}))
    {
        return error;
    }
    COsFile target;
    FileOpenOptions options;
    options.read = false;
    options.write = true;
    options.createOrTruncate = true;
    options.denyOtherWriters = true;
    if (std::error_code error = target.Open(to, options))
    {
        return error;
    }
    // Copies in pieces of 64 KiB: 150000 bytes take reads of 65536, 65536 and 18928, then one of 0
    // that ends the loop.
    std::vector<uint8_t> chunk(1u << 16);
    std::error_code error;
    for (;;)
    {
        uint64_t got = 0;
        error = source.Read(chunk.data(), chunk.size(), got);
        if (error || got == 0)
        {
            break;
        }
        uint64_t put = 0;
        error = target.Write(chunk.data(), got, put);
        if (error)
        {
            break;
        }
    }
    // Closing can report a write failure that was delayed until then, so it counts as a failed
    // copy. An earlier error is kept, being the first cause.
    if (!target.Close() && !error)
    {
        error = std::make_error_code(std::errc::io_error);
    }
    if (error)
    {
        (void)unlink(to.c_str());
    }
    return error;
}

// rename swaps the name in one step, so the target name shows either the old file or the new one.
// It fails between different file systems, and no copy is attempted instead.
std::error_code MoveFileReplacing(const std::string& from, const std::string& to)
{
    if (std::rename(from.c_str(), to.c_str()) != 0)
    {
        return LastError();
    }
    return {};
}

std::error_code RemoveFileIfPresent(const std::string& path)
{
    // Only ENOENT counts as already removed; a path whose leading component is a file gives
    // ENOTDIR and is reported.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    {
        return LastError();
    }
    return {};
}

} // namespace KORU::PLATFORM
