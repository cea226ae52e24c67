/*
 * Copies one text of the table into a caller's fixed buffer, shortened if needed but still
 * zero-terminated and never ending inside a UTF-8 character.
 */
#include "platform/com/server/StringTable.h"

#include <algorithm>
#include <cstring>

namespace KORU::PLATFORM
{

int CStringTable::Load(UINT id, char* buffer, int bufferSize) const
{
    if (buffer == nullptr || bufferSize <= 0)
        return 0;
    buffer[0] = '\0';
    const std::string* text = Find(id);
    if (text == nullptr)
        return 0;
    // With bufferSize 3, "aé" (3 bytes) starts at length 2 and backs up to 1.
    size_t length = std::min(text->size(), static_cast<size_t>(bufferSize - 1));
    // Do not split a UTF-8 sequence: back up over continuation bytes.
    if (length < text->size())
        while (length > 0 && (static_cast<unsigned char>((*text)[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(buffer, text->data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

} // namespace KORU::PLATFORM
