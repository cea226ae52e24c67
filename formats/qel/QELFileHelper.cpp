#include "formats/qel/QELFileHelper.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "dataaccess/PathStatus.h"
#include "platform/Clock.h"

#include <chrono>
#include <mutex>

namespace KORU::OMRA::QEL
{

namespace
{

namespace FH = KORU::OMRA::StdFileHelper;

constexpr uint32_t kCouldNotCreateFolder = 119;
constexpr uint32_t kFileExists = 125;
constexpr uint32_t kFileInUse = 128;
constexpr int kDiskRechecks = 10;
constexpr std::chrono::milliseconds kRetryWait{200};

struct QuerySlot
{
    std::mutex mutex;
    DiskSpaceQuery query;
};

QuerySlot& Slot()
{
    static QuerySlot slot;
    return slot;
}

std::error_code QueryDiskSpace(const std::string& path, KORU::PLATFORM::DiskSpace& space)
{
    DiskSpaceQuery query;
    {
        std::lock_guard<std::mutex> lock(Slot().mutex);
        query = Slot().query;
    }
    return query ? query(path, space) : KORU::PLATFORM::GetDiskSpace(path, space);
}

} // namespace

DiskSpaceQuery SetDiskSpaceQuery(DiskSpaceQuery query)
{
    std::lock_guard<std::mutex> lock(Slot().mutex);
    std::swap(Slot().query, query);
    return query;
}

RetryResult RetryWhileBeingWritten(int rounds, const std::function<bool()>& beingWritten,
                                   const std::function<bool()>& attempt)
{
    for (int round = 0; round < rounds; ++round)
    {
        // Asked before the attempt, so that what a writer wrote before it
        // let go is still seen by one more attempt.
        const bool written = beingWritten();
        if (written)
        {
            KORU::PLATFORM::SleepFor(kRetryWait);
        }
        if (attempt())
        {
            return RetryResult::Succeeded;
        }
        if (!written)
        {
            return RetryResult::NotBeingWritten;
        }
    }
    return RetryResult::TimedOut;
}

void EnsureFolder(const std::string& path)
{
    std::error_code reason;
    if (!FH::CreateFolderTree(path, reason))
    {
        throw COMRAFileException(kCouldNotCreateFolder, __FILE__, __LINE__, path,
                                 "could not create directory " + path + ": " + KORU::PLATFORM::ErrorText(reason));
    }
}

void CheckForWriting(const std::string& folder, const std::string& fileName)
{
    const int32_t s = FH::GetPathStatus(folder);
    int32_t t = 0;
    if (s == FH::PathIsFolder)
    {
        t = FH::GetPathStatus(FH::Combine(folder, fileName));
    }
    else if (s == FH::PathIsMissing)
    {
        EnsureFolder(folder);
    }
    else
    {
        t = s;
    }
    if (t == FH::PathIsFreeFile)
    {
        throw COMRAFileException(kFileExists, __FILE__, __LINE__, folder, "CheckForWriting failed");
    }
    if (t == FH::PathIsBeingWritten || t == FH::PathIsNotExclusive)
    {
        throw COMRAFileException(kFileInUse, __FILE__, __LINE__, folder, "CheckForWriting failed");
    }
}

void ResolvePath(bool& beingWritten, uint32_t& status, std::string& path, std::string& location,
                 const std::string& fileName)
{
    beingWritten = false;
    status = QelFileStatus::Success;
    path = location;
    const int32_t s = FH::GetPathStatus(location);
    int32_t t = s;
    if (s == FH::PathIsFolder)
    {
        path = FH::Combine(location, fileName);
        t = FH::GetPathStatus(path);
    }
    else if (s == FH::PathIsMissing)
    {
        status = QelFileStatus::Missing;
        return;
    }
    switch (t)
    {
    case FH::PathIsFolder:
        status = QelFileStatus::IsFolder;
        return;
    case FH::PathIsFreeFile:
    case FH::PathIsNotExclusive:
        break;
    case FH::PathIsMissing:
        status = QelFileStatus::Missing;
        return;
    case FH::PathIsBeingWritten:
        beingWritten = true;
        break;
    default:
        status = QelFileStatus::OtherState;
        return;
    }
    if (s != FH::PathIsFolder)
    {
        std::string file = location;
        std::string leaf;
        std::string parent;
        FH::SplitPath(file, leaf, parent);
        location = parent;
    }
}

bool CheckForReading(std::string& path, const std::string& folder, const std::string& fileName)
{
    bool beingWritten = false;
    uint32_t status = 0;
    std::string location = folder;
    ResolvePath(beingWritten, status, path, location, fileName);
    if (status != QelFileStatus::Success)
    {
        throw COMRAFileException(status, __FILE__, __LINE__, path, "CheckForReading failed");
    }
    return beingWritten;
}

uint32_t DiskSizeCheck(const std::string& path, uint64_t required, std::string& message)
{
    KORU::PLATFORM::DiskSpace space;
    if (QueryDiskSpace(path, space))
    {
        message = "GetDiskFreeSpaceEx failed for " + path;
        return DiskCheckResult::QueryFailed;
    }
    if (space.availableToCaller == 0)
    {
        COMRALogHandler::Log("Check disk space returned 0 bytes for " + path + ", checking again...",
                             COMRALogHandler::LevelError);
        for (int round = 1; round <= kDiskRechecks; ++round)
        {
            KORU::PLATFORM::SleepFor(std::chrono::milliseconds(100 * round));
            KORU::PLATFORM::DiskSpace again;
            if (!QueryDiskSpace(path, again))
            {
                space = again;
            }
            COMRALogHandler::Log("Check " + std::to_string(round) + " returned " +
                                     std::to_string(space.availableToCaller) + " free bytes",
                                 COMRALogHandler::LevelError);
            if (space.availableToCaller != 0)
            {
                break;
            }
        }
    }
    if (required <= space.availableToCaller)
    {
        return DiskCheckResult::Enough;
    }
    message = "DiskSizeCheck required: " + std::to_string(required) +
              "  vs available: " + std::to_string(space.availableToCaller) +
              " (total: " + std::to_string(space.total) + ", free: " + std::to_string(space.totalFree) + ")" +
              " for " + path;
    COMRALogHandler::Log(message, COMRALogHandler::LevelError);
    return DiskCheckResult::NotEnough;
}

} // namespace KORU::OMRA::QEL
