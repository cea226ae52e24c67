// Small text routines of the data-access core: trimming, case conversion,
// splitting at one character, substring search, removal without regard to
// case, parsing of date-time texts and two time-stamp conversions.
//
// All texts are narrow standard strings; case conversion is the C library's
// per-character toupper / tolower in the default locale.
#pragma once

#include "foundation/DateTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KORU::OMRA
{

namespace StringUtil
{

// Removes one leading and then one trailing line feed, then every blank and
// tab at both ends.
void Trim(std::string& text);

// For texts of two or more characters: removes the last character when it is
// last, then the first character when it is first (independent tests).
void StripEnclosing(std::string& text, char first, char last);

void ToUpper(std::string& text);
void ToLower(std::string& text);

// Empties parts and appends the pieces of text between the separators;
// empty pieces are dropped.
void SplitText(std::vector<std::string>& parts, char separator, const std::string& text);

// Position of the first occurrence of pattern in text, or std::string::npos
// (also when text is empty or shorter than pattern).
std::string::size_type FindSubstring(const std::string& text, const std::string& pattern);

// Removes every occurrence of part, compared without regard to case,
// scanning from the left; the text left behind a removal is not searched
// again for occurrences that the removal created. An empty part removes
// nothing.
void RemoveNoCase(std::string& text, const std::string& part);

// Sets out from a date-time text, or leaves it untouched. A text holding "Z"
// or "UTC" is not read. Otherwise, after Trim and StripEnclosing with '<' and
// '>', every separator1, separator2 and separator3 becomes a blank and the
// text is read either as year, month, day, hour, minute, second, or as the C
// library's time text (weekday, month name, day, hour, minute, second,
// year). Fields that do not form a legal date-time throw
// KORU::DRL::GENERIC::CDrlSuppException code 49.
void ParseDateTime(KORU::DRL::GENERIC::CDateTime& out, const std::string& text, char separator1,
                   char separator2, char separator3);

// 1,000,000 divided by the time-stamp base in microseconds (integer
// division). A base of 0 throws COMRAContentException "invalid time stamp
// base", code 18.
uint32_t TicksPerSecond(uint32_t baseMicroseconds);

// The value divided by 1,000,000.
double MicrosecondsToSeconds(uint64_t microseconds);

} // namespace StringUtil

// ParseDateTime into an unset value: the date-time of the text, or the unset
// value when the text cannot be read or its fields are not a legal
// date-time.
KORU::DRL::GENERIC::CDateTime ParseDateTimeString(const std::string& text, char separator1, char separator2,
                                                  char separator3);

} // namespace KORU::OMRA
