#include "foundation/TextMatch.h"

#include <cctype>
#include <cstddef>

namespace KORU::DRL::GENERIC
{

namespace
{

std::string LowerCopy(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
    {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

// Tests the character against the set that opens at pattern[open] == '['.
// Returns false when the set has no closing "]"; otherwise sets next to the
// index behind the "]" and matched to the outcome.
bool MatchSet(const std::string& pattern, std::size_t open, unsigned char c, std::size_t& next, bool& matched)
{
    std::size_t i = open + 1;
    bool invert = false;
    if (i < pattern.size() && pattern[i] == '!')
    {
        invert = true;
        ++i;
    }
    bool found = false;
    bool first = true;
    while (i < pattern.size() && (first || pattern[i] != ']'))
    {
        first = false;
        const auto left = static_cast<unsigned char>(pattern[i]);
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']' &&
            left < static_cast<unsigned char>(pattern[i + 2]))
        {
            const auto right = static_cast<unsigned char>(pattern[i + 2]);
            found = found || (c >= left && c <= right);
            i += 3;
        }
        else
        {
            found = found || c == left;
            ++i;
        }
    }
    if (i >= pattern.size())
    {
        return false;
    }
    next = i + 1;
    matched = found != invert;
    return true;
}

} // namespace

bool MatchPattern(const std::string& pattern, const std::string& text)
{
    // Every token but "*" consumes exactly one character, so the last "*"
    // alone needs to be retried with one more character each time: linear
    // backtracking instead of recursion.
    constexpr std::size_t none = std::string::npos;
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t starP = none;
    std::size_t starT = 0;
    while (t < text.size())
    {
        if (p < pattern.size())
        {
            const char pc = pattern[p];
            if (pc == '*')
            {
                starP = p++;
                starT = t;
                continue;
            }
            if (pc == '?')
            {
                ++p;
                ++t;
                continue;
            }
            if (pc == '[')
            {
                std::size_t next = 0;
                bool matched = false;
                if (MatchSet(pattern, p, static_cast<unsigned char>(text[t]), next, matched))
                {
                    if (matched)
                    {
                        p = next;
                        ++t;
                        continue;
                    }
                }
                else if (text[t] == '[')
                {
                    ++p;
                    ++t;
                    continue;
                }
            }
            else if (pc == text[t])
            {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP == none)
        {
            return false;
        }
        p = starP + 1;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == '*')
    {
        ++p;
    }
    return p == pattern.size();
}

int FindNoCase(const std::string& text, const std::string& part)
{
    const std::size_t pos = LowerCopy(text).find(LowerCopy(part));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && LowerCopy(a) == LowerCopy(b);
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    return suffix.size() <= text.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string StripSuffixNoCase(const std::string& text, const std::string& suffix)
{
    if (!EndsWithNoCase(text, suffix))
    {
        return text;
    }
    return text.substr(0, text.size() - suffix.size());
}

std::string ReplaceNoCase(const std::string& text, const std::string& find, const std::string& replacement)
{
    if (find.empty())
    {
        return text;
    }
    const std::string lowerText = LowerCopy(text);
    const std::string lowerFind = LowerCopy(find);
    std::string result;
    std::size_t from = 0;
    for (std::size_t pos = lowerText.find(lowerFind); pos != std::string::npos;
         pos = lowerText.find(lowerFind, from))
    {
        result.append(text, from, pos - from);
        result += replacement;
        from = pos + find.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

} // namespace KORU::DRL::GENERIC
