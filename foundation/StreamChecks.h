// Checks of lengths and counts read from a stream against the bytes that the
// stream can still deliver, and bounded reading of raw blocks.
//
// A length or count read from a stream is never trusted: every reader calls
// CheckCountFits before it allocates storage for the elements. When the
// stream can tell how many bytes remain (random-access streams, and history
// streams over them) a count that claims more fails at once with code 21;
// otherwise the reader allocates at most a bounded chunk at a time, so that
// storage grows only with bytes that actually arrived.
#pragma once

#include "foundation/BinaryStream.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

namespace KORU::DRL::GENERIC
{

// Storage allocated at once for data of a stream whose remaining size is not
// known.
inline constexpr uint64_t UncheckedChunkBytes = 64 * 1024;

// Bytes a reading stream can still deliver: Size - Tell for a random-access
// stream, the rest of the history plus what the wrapped stream can tell for a
// history stream, nothing for other streams.
std::optional<uint64_t> BytesLeft(const IBinaryBase& stream);

// Checks that count elements of elementSize bytes each can still be read.
// Throws CDrlSuppException code 21 when count * elementSize overflows or
// exceeds the known bytes left. Returns how many elements the caller may
// allocate up front: count when the stream's remaining size is known,
// otherwise at most UncheckedChunkBytes worth (at least 1 when count > 0).
uint64_t CheckCountFits(const IBinaryBase& stream, uint64_t count, uint64_t elementSize);

// Reads count trivially copyable elements as one raw block into a
// std::vector<T> or std::string, replacing its content only when all were
// read. The count is checked first; storage grows in bounded chunks when the
// stream's size is unknown.
template <class Container> void ReadRawBlock(IBinaryBase& stream, Container& out, uint64_t count)
{
    using T = typename Container::value_type;
    static_assert(std::is_trivially_copyable_v<T>, "raw blocks hold trivially copyable elements");
    const uint64_t step = CheckCountFits(stream, count, sizeof(T));
    Container result;
    uint64_t done = 0;
    while (done < count)
    {
        const uint64_t n = std::min(step, count - done);
        result.resize(static_cast<size_t>(done + n));
        stream.Read(result.data() + done, n * sizeof(T));
        done += n;
    }
    out = std::move(result);
}

// The same into out's own storage, which a caller that reads block after
// block reuses instead of allocating (and faulting in) anew; when a read
// fails, out's content is unspecified.
template <class Container> void ReadRawBlockInto(IBinaryBase& stream, Container& out, uint64_t count)
{
    using T = typename Container::value_type;
    static_assert(std::is_trivially_copyable_v<T>, "raw blocks hold trivially copyable elements");
    const uint64_t step = CheckCountFits(stream, count, sizeof(T));
    if (step < count)
    {
        // The stream's size is unknown: storage grows in bounded chunks.
        ReadRawBlock(stream, out, count);
        return;
    }
    out.resize(static_cast<size_t>(count));
    if (count != 0)
    {
        stream.Read(out.data(), count * sizeof(T));
    }
}

} // namespace KORU::DRL::GENERIC
