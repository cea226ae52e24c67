#include "platform/Random.h"

#include <cerrno>
#include <sys/random.h>

namespace KORU::PLATFORM
{

bool FillRandomBytes(void* buffer, std::size_t count)
{
    if (count == 0)
        return true;
    if (buffer == nullptr)
        return false;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t filled = 0;
    while (filled < count)
    {
        // getrandom may deliver fewer bytes than asked for large requests or
        // be interrupted by a signal; both only mean: ask again for the rest.
        ssize_t got = ::getrandom(out + filled, count - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

bool CreateRandomGuid(GUID& out)
{
    unsigned char bytes[16];
    if (!FillRandomBytes(bytes, sizeof bytes))
        return false;
    GUID guid{};
    guid.Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                 static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
    guid.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    // Version 4 (random) in the top four bits of Data3.
    guid.Data3 = static_cast<uint16_t>(((bytes[6] & 0x0F) | 0x40) << 8 | bytes[7]);
    // Variant 10xx in the top bits of the first Data4 byte.
    guid.Data4[0] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    for (int i = 1; i < 8; ++i)
        guid.Data4[i] = bytes[8 + i];
    out = guid;
    return true;
}

} // namespace KORU::PLATFORM
