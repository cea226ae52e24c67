#include "dataaccess/LogHandler.h"

#include "dataaccess/DataAccessException.h"
#include "foundation/DateTime.h"

#include <atomic>
#include <mutex>

namespace KORU::OMRA
{

namespace
{

// The process-wide settings, created on first use. The handler pointer is
// copied under the mutex so that a handler replaced on another thread stays
// alive until the line in hand has been delivered.
struct LogSettings
{
    std::atomic<uint32_t> threshold{COMRALogHandler::LevelError};
    std::mutex mutex;
    std::shared_ptr<COMRALogHandler> handler = std::make_shared<COMRALogHandler>();
};

LogSettings& Settings()
{
    static LogSettings settings;
    return settings;
}

const char* PrefixOf(uint32_t level)
{
    switch (level)
    {
    case COMRALogHandler::LevelMessage:
        return " OMRA message: ";
    case COMRALogHandler::LevelWarning:
        return " OMRA warning: ";
    case COMRALogHandler::LevelError:
        return " OMRA error: ";
    default:
        return "";
    }
}

// The current local date and time with its offset, to the second. A clock
// or time-zone failure must not replace the event being logged (least of all
// an exception about to be raised again), so it gives the text of an unset
// time instead.
std::string CurrentLocalTimeText()
{
    try
    {
        return KORU::DRL::GENERIC::CDateTimeTZI::Now().GetIsoString(false);
    }
    catch (const std::exception&)
    {
        return "<illegal time>";
    }
}

void Deliver(LogSettings& settings, const std::string& text, uint32_t level)
{
    std::shared_ptr<COMRALogHandler> handler;
    {
        std::lock_guard<std::mutex> lock(settings.mutex);
        handler = settings.handler;
    }
    if (handler)
    {
        handler->HandleLogLine(CurrentLocalTimeText() + PrefixOf(level) + text, level);
    }
}

} // namespace

void COMRALogHandler::HandleLogLine(const std::string&, uint32_t) {}

void COMRALogHandler::Log(const std::string& text, uint32_t level)
{
    LogSettings& settings = Settings();
    if (level >= settings.threshold.load())
    {
        Deliver(settings, text, level);
    }
}

void COMRALogHandler::LogException(const COMRABaseException& exception, uint32_t level)
{
    LogSettings& settings = Settings();
    if (level >= settings.threshold.load())
    {
        const char* text = exception.what();
        Deliver(settings, text ? text : "", level);
    }
    if (level == LevelError)
    {
        exception.Raise();
    }
}

void COMRALogHandler::SetLogLevel(uint32_t threshold)
{
    Settings().threshold.store(threshold);
}

void COMRALogHandler::SetLogHandler(std::shared_ptr<COMRALogHandler> handler)
{
    LogSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    settings.handler = std::move(handler);
}

} // namespace KORU::OMRA
