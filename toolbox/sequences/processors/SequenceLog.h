// The debug log of the sequence processors: lines appended to "logSSP.dat"
// in the temporary folder (TMPDIR, else /tmp). No processing writes it; a
// developer calls it while following a run. A log that cannot be opened (a
// symbolic link, a file of another user, a missing folder) is passed over:
// nothing is written and nothing is reported.
#pragma once

#include <chrono>
#include <string>

namespace KORU::QOR
{

// The log's file name in the temporary folder.
inline constexpr const char* kSSPLogName = "logSSP.dat";

// Appends text and a line break to the log.
void LogSSP(const std::string& text);

// Appends the current local time as one line, "2026-Dec-29 13:05:09" and,
// when the sub-second part is not zero, ".123456" (microseconds).
void LogSSPTimeStamp();
// The same for the given instant.
void LogSSPTimeStamp(std::chrono::system_clock::time_point now);

} // namespace KORU::QOR
