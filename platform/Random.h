// The kernel's random source.
#pragma once

#include "platform/Guid.h"

#include <cstddef>

namespace KORU::PLATFORM
{

// Fills count bytes at buffer from the kernel's random source. Returns false
// when the source fails; the buffer may then hold some random bytes. A count
// of 0 succeeds without touching the buffer.
bool FillRandomBytes(void* buffer, std::size_t count);

// A new random GUID: 122 random bits, version 4 and the RFC 4122 variant.
// Returns false, leaving out unchanged, when the random source fails.
bool CreateRandomGuid(GUID& out);

} // namespace KORU::PLATFORM
