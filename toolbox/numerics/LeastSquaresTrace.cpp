/*
 * Formats trace text and hands it to one shared sink, or to standard output when none is
 * installed. A single mutex guards both replacing the sink and calling it.
 */
#include "toolbox/numerics/LeastSquaresTrace.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace KORU::QOR
{

std::atomic<int32_t> LssTraceLevel{1};
std::atomic<int32_t> NnlsTraceLevel{0};

namespace
{

std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

LeastSquaresTraceSink& Sink()
{
    static LeastSquaresTraceSink sink;
    return sink;
}

} // namespace

LeastSquaresTraceSink SetLeastSquaresTraceSink(LeastSquaresTraceSink sink)
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    LeastSquaresTraceSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

void LeastSquaresTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring the length uses up an argument list, so the second pass needs its own.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0)
    {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    std::lock_guard<std::mutex> lock(SinkMutex());
    // The sink runs with the mutex held, so it must not trace or install a sink itself.
    if (Sink())
    {
        Sink()(text);
    }
    else
    {
        std::fputs(text.c_str(), stdout);
    }
}

} // namespace KORU::QOR
