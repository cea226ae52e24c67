// The string table of a server: texts by numeric identifier, as a library
// keeps them among its resources. The server owns the texts; the table only
// holds and finds them.
#pragma once

#include "platform/com/ComTypes.h"

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace KORU::PLATFORM
{

class CStringTable
{
public:
    CStringTable(std::initializer_list<std::pair<const UINT, std::string>> entries) : m_texts(entries) {}

    // The text of the identifier (UTF-8), or null when the table has none.
    const std::string* Find(UINT id) const
    {
        auto found = m_texts.find(id);
        return found == m_texts.end() ? nullptr : &found->second;
    }

    // Copies the text into buffer (at most bufferSize - 1 bytes, cut at a
    // character boundary, then a zero) and returns the number of bytes
    // copied; 0 with an empty buffer when the identifier has no text or the
    // buffer is null or empty.
    int Load(UINT id, char* buffer, int bufferSize) const;

private:
    std::map<UINT, std::string> m_texts;
};

} // namespace KORU::PLATFORM
