// The toolbox's debug trace calls. Both are empty operations that discard
// their text: the readers, loaders and dumps pass their progress and failure
// texts to them, and nothing is ever written. The format attribute keeps the
// placeholders of every call checked against its arguments.
#pragma once

#include <cstdint>

namespace KORU::QOR
{

// printf-style format and arguments.
[[gnu::format(printf, 1, 2)]] inline void Trace(const char* /*format*/, ...) {}

// A level (0 progress, 9 failures), then printf-style format and arguments.
[[gnu::format(printf, 2, 3)]] inline void TraceLevel(int32_t /*level*/, const char* /*format*/, ...) {}

} // namespace KORU::QOR
