#include "platform/ScratchFiles.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KORU::PLATFORM
{

std::string GetTemporaryFolder()
{
    const std::optional<std::string> folder = ReadEnvironmentVariable("TMPDIR");
    if (folder && !folder->empty())
    {
        return *folder;
    }
    return P_tmpdir;
}

std::error_code AppendToFileNoFollow(const std::string& path, std::string_view bytes)
{
    // Non-blocking, so that a FIFO in place of the file cannot hang the
    // open; a regular file ignores the flag.
    const CFileHandle file(
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
    if (!file.IsOpen())
    {
        return std::error_code(errno, std::system_category());
    }
    struct stat st = {};
    if (fstat(file.Get(), &st) != 0)
    {
        return std::error_code(errno, std::system_category());
    }
    if (!S_ISREG(st.st_mode))
    {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (st.st_uid != geteuid() || st.st_nlink != 1)
    {
        return std::make_error_code(std::errc::permission_denied);
    }
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = write(file.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return std::error_code(errno, std::system_category());
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

} // namespace KORU::PLATFORM
