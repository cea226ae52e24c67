// Number text in the "C" locale, whatever locale the process is set to.
// std::strtod, std::atof and the printf family read the process-wide
// LC_NUMERIC: a host program that calls setlocale(LC_ALL, "") under a
// German locale makes "1.5" read as 1 and 1.5 print as "1,5", and one that
// changes its locale on another thread races with every such call. These
// take a "C" locale object of their own (made once, never freed) and never
// read the process's.
#pragma once

#include <cstddef>

namespace KORU::PLATFORM
{

// As std::strtod in the "C" locale (the same syntax: leading blanks, sign,
// decimal, hexadecimal, "inf", "nan"); end may be null.
double StrtodC(const char* text, char** end);

// As std::atof in the "C" locale.
inline double AtofC(const char* text)
{
    return StrtodC(text, nullptr);
}

// As std::snprintf with one double argument in the "C" locale. Only the
// calling thread's locale is switched, and only for the call.
int SnprintfC(char* buffer, std::size_t size, const char* format, double value);

} // namespace KORU::PLATFORM
