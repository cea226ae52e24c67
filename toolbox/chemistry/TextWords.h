// Splitting a line into its words at any of a set of separator characters,
// runs of separators counting as one; shared by the formula toolkit and the
// periodic-table text reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace KORU::QOR
{

inline std::vector<std::string> SplitWords(const std::string& text, std::string_view separators)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && separators.find(text[i]) != std::string_view::npos)
        {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && separators.find(text[i]) == std::string_view::npos)
        {
            ++i;
        }
        if (i > start)
        {
            words.push_back(text.substr(start, i - start));
        }
    }
    return words;
}

} // namespace KORU::QOR
