// Folder checks of the QEL writers and readers: preparing a folder for a new
// file, resolving the path of a file to read, creating a folder, and the
// free-space check with its re-checks.
#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>

namespace KORU::OMRA::QEL
{

// Status codes of the path resolution and the companion reader (0 success).
struct QelFileStatus
{
    static constexpr uint32_t Success = 0;
    // The file exists but cannot be opened (also after a repair).
    static constexpr uint32_t CannotOpen = 98;
    static constexpr uint32_t RepairFailed = 112;
    // The folder or the file does not exist.
    static constexpr uint32_t Missing = 120;
    // The file name names a folder.
    static constexpr uint32_t IsFolder = 123;
    // Any other path state, or a copy or move of a repair failed.
    static constexpr uint32_t OtherState = 124;
};

// Results of DiskSizeCheck.
struct DiskCheckResult
{
    static constexpr uint32_t Enough = 1;
    static constexpr uint32_t NotEnough = 2;
    static constexpr uint32_t QueryFailed = 3;
};

// Prepares writing the new file fileName in folder: a missing folder is
// created (EnsureFolder); a file that is there already throws
// COMRAFileException "CheckForWriting failed" with code 125 (free) or 128
// (open elsewhere), the folder as file name. Existing files are never
// overwritten by a new writer.
void CheckForWriting(const std::string& folder, const std::string& fileName);

// Resolves location (a folder, or the file itself) and fileName into path.
// status: 0, or 120 (missing), 123 (a folder), 124 (any other state);
// beingWritten: another process holds the file open for writing. When the
// location was the file itself, it is replaced by its parent folder.
void ResolvePath(bool& beingWritten, uint32_t& status, std::string& path, std::string& location,
                 const std::string& fileName);

// ResolvePath that throws COMRAFileException "CheckForReading failed" with
// the status as code and the resolved path as file name; returns the
// being-written flag.
bool CheckForReading(std::string& path, const std::string& folder, const std::string& fileName);

// How a retry for a file still being written ended.
enum class RetryResult
{
    // An attempt succeeded.
    Succeeded,
    // Nobody writes the file (any more): there was nothing to wait for.
    NotBeingWritten,
    // A writer held the file through every wait.
    TimedOut
};

// The wait for an acquisition that is still writing: after an attempt that
// failed, attempt runs again after each wait of 200 ms (through the
// platform sleeper), at most rounds times, for as long as beingWritten says
// that a writer holds the file. With no writer there is no wait; an attempt
// made after the writer let go is the last, so that what it wrote before
// letting go is read.
RetryResult RetryWhileBeingWritten(int rounds, const std::function<bool()>& beingWritten,
                                   const std::function<bool()>& attempt);

// Creates the folder with its missing parents (a relative path from the
// working folder); COMRAFileException "could not create directory", the
// path and the system's reason, code 119, on failure.
void EnsureFolder(const std::string& path);

// Whether the file system of path has required free bytes: 1 enough, 2 not
// enough (message says how much there is), 3 the query failed. A query that
// reports 0 free bytes is repeated ten times after waits of 100 to 1000 ms
// (through the platform sleeper); every step is logged at level 256.
uint32_t DiskSizeCheck(const std::string& path, uint64_t required, std::string& message);

// The query DiskSizeCheck asks; by default the platform's GetDiskSpace.
using DiskSpaceQuery = std::function<std::error_code(const std::string&, KORU::PLATFORM::DiskSpace&)>;
// Installs a query for the whole process (an empty one puts the platform's
// back) and returns the previous one, so that tests can simulate full or
// failing disks.
DiskSpaceQuery SetDiskSpaceQuery(DiskSpaceQuery query);

} // namespace KORU::OMRA::QEL
