#include "foundation/Compression.h"

#include "foundation/BinaryStream.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>
#include <zlib.h>

namespace KORU::DRL::GENERIC
{

namespace
{

// Output is produced this many bytes at a time and appended to the result.
constexpr uInt kChunk = 100000;

// zlib counts its input in uInt; a larger buffer is offered in slices.
class InputFeeder
{
public:
    explicit InputFeeder(const CBinary& input) : m_pNext(input.Data()), m_Remaining(input.GetCount()) {}
    InputFeeder(const void* data, uint64_t count) : m_pNext(static_cast<const Bytef*>(data)), m_Remaining(count) {}

    // Tops up the stream's input when it has used up the current slice.
    void Refill(z_stream& stream)
    {
        if (stream.avail_in != 0 || m_Remaining == 0)
            return;
        const uInt slice = static_cast<uInt>(std::min<uint64_t>(m_Remaining, UINT_MAX));
        stream.next_in = const_cast<Bytef*>(m_pNext);
        stream.avail_in = slice;
        m_pNext += slice;
        m_Remaining -= slice;
    }

    bool Exhausted(const z_stream& stream) const { return stream.avail_in == 0 && m_Remaining == 0; }

private:
    const Bytef* m_pNext;
    uint64_t m_Remaining;
};

// Ends the deflate or inflate stream on every path out.
template <int (*End)(z_streamp)> class StreamGuard
{
public:
    explicit StreamGuard(z_stream& stream) : m_Stream(stream) {}
    StreamGuard(const StreamGuard&) = delete;
    StreamGuard& operator=(const StreamGuard&) = delete;
    ~StreamGuard() { End(&m_Stream); }

private:
    z_stream& m_Stream;
};

bool Deflate(const CBinary& input, CBinary& result, int level)
{
    z_stream stream{};
    if (deflateInit(&stream, level) != Z_OK)
        return false;
    StreamGuard<deflateEnd> guard(stream);
    std::vector<Bytef> chunk(kChunk);
    InputFeeder feeder(input);

    feeder.Refill(stream);
    while (!feeder.Exhausted(stream))
    {
        stream.next_out = chunk.data();
        stream.avail_out = kChunk;
        if (deflate(&stream, Z_NO_FLUSH) != Z_OK)
            return false;
        result.Write(chunk.data(), kChunk - stream.avail_out);
        feeder.Refill(stream);
    }

    int rc = Z_OK;
    do
    {
        stream.next_out = chunk.data();
        stream.avail_out = kChunk;
        rc = deflate(&stream, Z_FINISH);
        if (rc == Z_OK || rc == Z_STREAM_END)
            result.Write(chunk.data(), kChunk - stream.avail_out);
    } while (rc == Z_OK);
    return rc == Z_STREAM_END;
}

// Inflates straight into the result's bytes, which grow (doubling) only as
// inflate fills them: the stream carries no length to trust, and a limit
// refuses a stream that would grow beyond it.
bool Inflate(const void* data, uint64_t size, CBinary& result, uint64_t maxOutput)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    StreamGuard<inflateEnd> guard(stream);
    InputFeeder feeder(data, size);
    // One byte beyond the limit tells a stream that would exceed it.
    const uint64_t cap = maxOutput == UINT64_MAX ? UINT64_MAX : maxOutput + 1;
    result.Resize(std::min<uint64_t>(cap, std::clamp<uint64_t>(size * 4, 4096, kChunk)));
    uint64_t produced = 0;
    int rc = Z_OK;
    do
    {
        feeder.Refill(stream);
        if (produced == result.GetCount())
        {
            if (result.GetCount() >= cap)
                return false;
            result.Resize(std::min<uint64_t>(cap, result.GetCount() * 2));
        }
        const uInt room = static_cast<uInt>(std::min<uint64_t>(result.GetCount() - produced, UINT_MAX));
        stream.next_out = result.Data() + produced;
        stream.avail_out = room;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc == Z_OK || rc == Z_STREAM_END)
            produced += room - stream.avail_out;
    } while (rc == Z_OK);
    // A stream cut short ends in Z_BUF_ERROR (no progress possible), bad
    // bytes in Z_DATA_ERROR: both are failures.
    if (rc != Z_STREAM_END || produced > maxOutput)
        return false;
    result.Resize(produced);
    result.Seek(SeekOrigin::End, 0);
    return true;
}

bool Inflate(const CBinary& input, CBinary& result, uint64_t maxOutput)
{
    return Inflate(input.Data(), input.GetCount(), result, maxOutput);
}

// Runs work into a fresh buffer and hands over the result only on success,
// so that output may alias input and a failure leaves the copy of input. On
// success output keeps its own storage-format flags, as if it had been
// cleared and written.
template <typename Work> bool Transcode(const CBinary& input, CBinary& output, Work work)
{
    if (input.IsEmpty())
    {
        output = input;
        return false;
    }
    CBinary result;
    if (!work(result))
    {
        output = input;
        return false;
    }
    const uint32_t flags = output.GetStorageFlags();
    output = std::move(result);
    output.SetStorageFlags(flags);
    return true;
}

} // namespace

bool CompressBinary(const CBinary& input, CBinary& output, int level)
{
    return Transcode(input, output, [&](CBinary& result) { return Deflate(input, result, level); });
}

bool DecompressBinary(const CBinary& input, CBinary& output)
{
    return DecompressBinary(input, output, UINT64_MAX);
}

bool DecompressBinary(const CBinary& input, CBinary& output, uint64_t maxOutput)
{
    return Transcode(input, output, [&](CBinary& result) { return Inflate(input, result, maxOutput); });
}

bool DecompressBytes(const void* data, uint64_t count, CBinary& output, uint64_t maxOutput)
{
    output.Clear();
    if (count == 0 || data == nullptr)
        return false;
    if (!Inflate(data, count, output, maxOutput))
    {
        output.Clear();
        return false;
    }
    return true;
}

} // namespace KORU::DRL::GENERIC
