// The process-wide logging point of the data-access core.
//
// A log line is the current local date and time (ISO 8601, seconds, local
// offset), a prefix naming the level and the text. Lines whose level is at or
// above the threshold (256 at first) go to the installed handler; the default
// handler discards them. Logging a data-access exception at level 256 ends by
// raising a copy of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace KORU::OMRA
{

class COMRABaseException;

class COMRALogHandler
{
public:
    enum : uint32_t
    {
        LevelMessage = 1,
        LevelWarning = 16,
        LevelError = 256
    };

    COMRALogHandler() = default;
    COMRALogHandler(const COMRALogHandler&) = delete;
    COMRALogHandler& operator=(const COMRALogHandler&) = delete;
    virtual ~COMRALogHandler() = default;

    // Receives a finished line; the base class discards it.
    virtual void HandleLogLine(const std::string& line, uint32_t level);

    static void Log(const std::string& text, uint32_t level);
    // Logs the exception's text like Log; at level 256 it then raises a copy
    // of the exception (whether or not the line was passed on), so it does not
    // return.
    static void LogException(const COMRABaseException& exception, uint32_t level);
    static void SetLogLevel(uint32_t threshold);
    // An empty pointer installs no handler: lines are then discarded.
    static void SetLogHandler(std::shared_ptr<COMRALogHandler> handler);
};

} // namespace KORU::OMRA
