/*
 * Answers questions about files through the platform layer and turns its failures into
 * CDrlSuppException with a support code and the path concerned. CheckExists cleans its path with
 * StripFileUrl first, whereas GetFileInformationEx uses the path exactly as given. File times pass
 * through ToDateTime, which keeps them in UTC and only attaches the local offset. No state is kept
 * between calls.
 */
#include "foundation/FileHelper.h"

#include "foundation/DrlException.h"
#include "foundation/TextMatch.h"
#include "platform/FileSystem.h"

#include <ctime>

namespace KORU::DRL::GENERIC
{

namespace
{

// These must match the cases of GetSuppErrorText, which supplies the wording.
constexpr uint32_t kNoInformation = 12;
constexpr uint32_t kAccessDenied = 13;
constexpr uint32_t kTooLarge = 15;

const char kUrlPrefix[] = "file://";

// The file time as a UTC date-time with the given offset; a time the file
// system did not report, or one no CDateTime can hold, is the unset value.
CDateTimeTZI ToDateTime(const KORU::PLATFORM::FileTime& time, int16_t offset)
{
    if (!time.IsKnown())
    {
        return CDateTimeTZI();
    }
    const std::time_t seconds = static_cast<std::time_t>(time.seconds);
    std::tm fields = {};
    // The year is checked before a CDateTime is built: year 0 would make its constructor throw
    // code 49, and here an unusable time has to become the unset value instead.
    if (gmtime_r(&seconds, &fields) == nullptr || fields.tm_year + 1900 < 1 || fields.tm_year + 1900 > 9999)
    {
        return CDateTimeTZI();
    }
    // Whole milliseconds only: 123456789 ns gives 123. The offset is stored beside the UTC fields,
    // not added to them.
    return CDateTimeTZI(CDateTime(fields, static_cast<int>(time.nanoseconds / 1000000u)), offset);
}

} // namespace

std::string CFileHelper::StripFileUrl(const std::string& path)
{
    const std::string prefix = kUrlPrefix;
    if (path.size() < prefix.size() || !EqualsNoCase(path.substr(0, prefix.size()), prefix))
    {
        return path;
    }
    std::string result = path.substr(prefix.size());
    for (char& c : result)
    {
        if (c == '\\')
        {
            c = '/';
        }
        else if (c == '|')
        {
            c = ':';
        }
    }
    return result;
}

bool CFileHelper::CheckExists(const std::string& path)
{
    const std::string stripped = StripFileUrl(path);
    const std::error_code error = KORU::PLATFORM::CheckPathExists(stripped);
    if (!error)
    {
        return true;
    }
    // A missing path is an answer, not a failure, so it is sorted out before anything throws.
    if (KORU::PLATFORM::IsMissingError(error))
    {
        return false;
    }
    if (error == std::errc::permission_denied)
    {
        throw CDrlSuppException(kAccessDenied, SourceLocation{"CFileHelper::CheckExists", "FileHelper", 423},
                                stripped);
    }
    throw CDrlSuppException(kNoInformation, SourceLocation{"CFileHelper::CheckExists", "FileHelper", 427},
                            stripped);
}

void CFileHelper::GetFileInformationEx(const char* path, CDateTimeTZI* created, CDateTimeTZI* modified,
                                       CDateTimeTZI* accessed, uint32_t* sizeLow, uint32_t* attributes,
                                       uint32_t* sizeHigh)
{
    if (path == nullptr)
    {
        return;
    }
    KORU::PLATFORM::FileInfo info;
    if (KORU::PLATFORM::GetFileInfo(path, info))
    {
        throw CDrlSuppException(kNoInformation,
                                SourceLocation{"CFileHelper::GetFileInformationEx", "FileHelper", 894}, path);
    }
    if (created != nullptr || modified != nullptr || accessed != nullptr)
    {
        // Asked once, and only when a time is wanted, because it can throw code 50. It is today's
        // offset: a file changed in winter and queried in summer gets the summer one.
        const int16_t offset = CDateTimeTZI::GetCurrentLocalOffset();
        if (created != nullptr)
        {
            *created = ToDateTime(info.created, offset);
        }
        if (modified != nullptr)
        {
            *modified = ToDateTime(info.modified, offset);
        }
        if (accessed != nullptr)
        {
            *accessed = ToDateTime(info.accessed, offset);
        }
    }
    // A size of 4294967301 splits into high 1 and low 5.
    const auto high = static_cast<uint32_t>(info.size >> 32);
    if (sizeLow != nullptr)
    {
        // Thrown after the times were written, so outputs may be partly filled when code 15
        // arrives.
        if (sizeHigh == nullptr && high != 0)
        {
            throw CDrlSuppException(
                kTooLarge, SourceLocation{"CFileHelper::GetFileInformationEx", "FileHelper", 918}, path);
        }
        *sizeLow = static_cast<uint32_t>(info.size & 0xFFFFFFFFu);
    }
    if (sizeHigh != nullptr)
    {
        *sizeHigh = high;
    }
    if (attributes != nullptr)
    {
        uint32_t bits = 0;
        if (info.kind == KORU::PLATFORM::EntryKind::Directory)
        {
            bits |= kAttributeDirectory;
        }
        // Octal 0222 covers the write bits of owner, group and others; one of them is enough to
        // avoid read-only. A folder with mode 0555 reports 0x11.
        if ((info.permissions & 0222u) == 0)
        {
            bits |= kAttributeReadOnly;
        }
        *attributes = bits != 0 ? bits : kAttributeNormal;
    }
}

std::string CFileHelper::Combine(const std::string& directory, const std::string& name)
{
    // Stripped even when directory is empty, so "/a.txt" then comes back as the relative "a.txt".
    const std::string leaf =
        (!name.empty() && (name.front() == '/' || name.front() == '\\')) ? name.substr(1) : name;
    if (directory.empty())
    {
        return leaf;
    }
    const char last = directory.back();
    if (last == '/' || last == '\\')
    {
        return directory + leaf;
    }
    return directory + "/" + leaf;
}

} // namespace KORU::DRL::GENERIC
