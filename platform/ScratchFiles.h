// Files that the library writes for a person to read, such as debug logs:
// the folder for temporary files, and an append that never follows a
// symbolic link. A temporary folder is usually shared with other users, so
// a name fixed in advance there must not lead the write anywhere else.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace KORU::PLATFORM
{

// TMPDIR when it is set and not empty, otherwise the system's default
// folder for temporary files ("/tmp").
std::string GetTemporaryFolder();

// Appends the bytes at the end of the file (O_APPEND: each write lands at
// the end, after what other appenders wrote), creating the file
// (permissions 0600) when it is missing. Refused, with nothing written: a
// symbolic link at the path (it is not followed), anything but a regular
// file (a FIFO is not waited for), a file of another owner than the
// process' effective user, and a file with more than one name.
std::error_code AppendToFileNoFollow(const std::string& path, std::string_view bytes);

} // namespace KORU::PLATFORM
