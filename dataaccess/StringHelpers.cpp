/*
 * Edits texts in place, splits and searches them, and turns date-time texts into values.
 * ParseDateTime builds on Trim, StripEnclosing and ToUpper, and tries a purely numeric layout
 * before the C library's layout. It reports an unreadable text by leaving its output untouched,
 * whereas illegal field values throw; ParseDateTimeString folds both outcomes into the unset
 * value. The functions share no mutable state.
 */
#include "dataaccess/StringHelpers.h"

#include "dataaccess/DataAccessException.h"
#include "foundation/DrlException.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

namespace KORU::OMRA
{

namespace
{

char UpperChar(char c)
{
    // The C library accepts only unsigned char values (or EOF) here; a negative char passed
    // directly would be undefined behaviour.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

char LowerChar(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool IsBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// Upper-case month abbreviations of the C library's time text.
const std::map<std::string, int>& MonthTable()
{
    static const std::map<std::string, int> table{{"JAN", 1}, {"FEB", 2},  {"MAR", 3},  {"APR", 4},
                                                  {"MAY", 5}, {"JUN", 6},  {"JUL", 7},  {"AUG", 8},
                                                  {"SEP", 9}, {"OCT", 10}, {"NOV", 11}, {"DEC", 12}};
    return table;
}

} // namespace

namespace StringUtil
{

// Line feeds go first, so "a \n" becomes "a", but in "a\n " the line feed is not last and stays.
void Trim(std::string& text)
{
    if (text.empty())
    {
        return;
    }
    if (text.front() == '\n')
    {
        text.erase(0, 1);
    }
    // The text is tested again because a lone "\n" is already empty by now, and back() needs a
    // character.
    if (!text.empty() && text.back() == '\n')
    {
        text.pop_back();
    }
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlankOrTab);
    if (first == text.end())
    {
        text.clear();
        return;
    }
    // A character to keep is known to exist here, so the reverse search stops at or after first;
    // base() then points one past that character.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlankOrTab).base();
    text = std::string(first, last);
}

void StripEnclosing(std::string& text, char first, char last)
{
    // With at least two characters, one is still left for front() after the pop: "<>" becomes "<"
    // and then empty.
    if (text.size() <= 1)
    {
        return;
    }
    if (text.back() == last)
    {
        text.pop_back();
    }
    if (text.front() == first)
    {
        text.erase(0, 1);
    }
}

void ToUpper(std::string& text)
{
    std::transform(text.begin(), text.end(), text.begin(), UpperChar);
}

void ToLower(std::string& text)
{
    std::transform(text.begin(), text.end(), text.begin(), LowerChar);
}

void SplitText(std::vector<std::string>& parts, char separator, const std::string& text)
{
    // Clearing comes before text is read, so text must not be an element of parts.
    parts.clear();
    parts.reserve(20);
    std::string::size_type start = 0;
    // An end of text.size() makes the next start size + 1, which ends the loop. "a,,b," split at
    // ',' gives "a" and "b".
    while (start <= text.size())
    {
        std::string::size_type end = text.find(separator, start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        if (end > start)
        {
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
}

// An empty pattern is found at 0 in a non-empty text, but gives npos in an empty one.
std::string::size_type FindSubstring(const std::string& text, const std::string& pattern)
{
    if (text.empty() || text.size() < pattern.size())
    {
        return std::string::npos;
    }
    return text.find(pattern);
}

void RemoveNoCase(std::string& text, const std::string& part)
{
    // An empty part would match at every position without advancing, and the loop below would not
    // end.
    if (part.empty())
    {
        return;
    }
    // Matches are located in the upper-case copies and cut from the original, so the remaining
    // text keeps its case. This relies on the conversion being character for character, which
    // keeps positions equal. Removing "AB" from "aabb" finds position 1 and leaves "ab", which is
    // not searched again.
    std::string upperText = text;
    std::string upperPart = part;
    ToUpper(upperText);
    ToUpper(upperPart);
    std::string result;
    result.reserve(text.size());
    std::string::size_type position = 0;
    for (;;)
    {
        const std::string::size_type found = upperText.find(upperPart, position);
        if (found == std::string::npos)
        {
            break;
        }
        result.append(text, position, found - position);
        position = found + part.size();
    }
    result.append(text, position, std::string::npos);
    text = std::move(result);
}

void ParseDateTime(KORU::DRL::GENERIC::CDateTime& out, const std::string& text, char separator1,
                   char separator2, char separator3)
{
    if (text.find('Z') != std::string::npos || text.find("UTC") != std::string::npos)
    {
        return;
    }
    std::string work = text;
    Trim(work);
    StripEnclosing(work, '<', '>');
    for (char& c : work)
    {
        if (c == separator1 || c == separator2 || c == separator3)
        {
            c = ' ';
        }
    }

    // Year, month, day, hour, minute, second. The fields are read wide and
    // passed on unchanged, so that a value beyond a field's range is refused
    // by the date-time check instead of wrapping.
    {
        // With '-', 'T' and ':' as separators, "2020-03-05T10:20:30" arrives as "2020 03 05 10 20
        // 30". Anything after the sixth number is ignored, so seconds of "30.5" count as 30.
        std::istringstream in(work);
        int16_t year = 0;
        uint32_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
        if (in >> year >> month >> day >> hour >> minute >> second)
        {
            out = KORU::DRL::GENERIC::CDateTime(year, static_cast<int>(month), static_cast<int>(day),
                                                static_cast<int>(hour), static_cast<int>(minute),
                                                static_cast<int>(second), 0);
            return;
        }
    }

    // Weekday, month name, day, hour, minute, second, year.
    std::istringstream in(work);
    // The weekday only has to be some word; it is not checked against the date.
    std::string weekday, monthName;
    uint32_t day = 0, hour = 0, minute = 0, second = 0;
    int16_t year = 0;
    if (!(in >> weekday >> monthName >> day >> hour >> minute >> second >> year))
    {
        return;
    }
    ToUpper(monthName);
    const auto month = MonthTable().find(monthName);
    if (month == MonthTable().end())
    {
        return;
    }
    out = KORU::DRL::GENERIC::CDateTime(year, month->second, static_cast<int>(day), static_cast<int>(hour),
                                        static_cast<int>(minute), static_cast<int>(second), 0);
}

uint32_t TicksPerSecond(uint32_t baseMicroseconds)
{
    if (baseMicroseconds == 0)
    {
        throw COMRAContentException(18, __FILE__, __LINE__, "invalid time stamp base");
    }
    // The division truncates: a base of 100 gives 10000, 3 gives 333333, and any base above
    // 1000000 gives 0.
    return 1000000u / baseMicroseconds;
}

double MicrosecondsToSeconds(uint64_t microseconds)
{
    // Converting before dividing keeps the fraction, so 1500000 gives 1.5.
    return static_cast<double>(microseconds) / 1000000.0;
}

} // namespace StringUtil

KORU::DRL::GENERIC::CDateTime ParseDateTimeString(const std::string& text, char separator1, char separator2,
                                                  char separator3)
{
    KORU::DRL::GENERIC::CDateTime result;
    try
    {
        StringUtil::ParseDateTime(result, text, separator1, separator2, separator3);
    }
    catch (const KORU::DRL::GENERIC::CDrlSuppException&)
    {
        // Fields that do not form a legal date-time: not a date-time text.
        return KORU::DRL::GENERIC::CDateTime();
    }
    return result;
}

} // namespace KORU::OMRA
