#include "platform/NumberText.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <new>

namespace KORU::PLATFORM
{

namespace
{

locale_t CLocale()
{
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
    if (c == nullptr)
    {
        // The "C" locale is built into the C library; only a failed
        // allocation keeps newlocale from handing it out.
        throw std::bad_alloc();
    }
    return c;
}

} // namespace

double StrtodC(const char* text, char** end)
{
    return ::strtod_l(text, end, CLocale());
}

int SnprintfC(char* buffer, std::size_t size, const char* format, double value)
{
    const locale_t previous = ::uselocale(CLocale());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int written = std::snprintf(buffer, size, format, value);
#pragma GCC diagnostic pop
    ::uselocale(previous);
    return written;
}

} // namespace KORU::PLATFORM
