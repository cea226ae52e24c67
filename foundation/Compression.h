// Whole-buffer compression of byte buffers in the zlib format (RFC 1950)
// with the library's default window and memory settings.
#pragma once

#include <cstdint>

namespace KORU::DRL::GENERIC
{

class CBinary;

// Compresses input at the deflate level (0 to 9, or -1 for the library's
// default) into output. Returns true on success; on any failure (an empty
// input, an illegal level, an error of the library) returns false and output
// holds an exact copy of input. Input and output may be the same buffer.
bool CompressBinary(const CBinary& input, CBinary& output, int level);

// Decompresses the zlib stream in input into output. Returns true when the
// stream was complete and sound; on any failure (an empty input, bytes that
// are no zlib stream, a stream cut short) returns false and output holds an
// exact copy of input. Input and output may be the same buffer.
bool DecompressBinary(const CBinary& input, CBinary& output);

// As above, but a stream that would expand to more than maxOutput bytes is a
// failure: the output never grows beyond the limit, so that a stream of a
// damaged or hostile file cannot claim more memory than its reader allows.
bool DecompressBinary(const CBinary& input, CBinary& output, uint64_t maxOutput);

// As above, from the count bytes at data (which must not lie in output). On
// failure output is empty.
bool DecompressBytes(const void* data, uint64_t count, CBinary& output, uint64_t maxOutput);

} // namespace KORU::DRL::GENERIC
