#include "dataaccess/LogHandler.h"

#include "dataaccess/DataAccessException.h"

#include <atomic>
#include <cstdio>
#include <ctime>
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

std::string CurrentLocalTimeText()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    long offset = local.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0)
    {
        offset = -offset;
    }
    std::snprintf(text + n, sizeof text - n, "%c%02ld:%02ld", sign, offset / 60, offset % 60);
    return text;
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
