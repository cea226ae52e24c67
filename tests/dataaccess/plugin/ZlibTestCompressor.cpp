// A compressor plug-in for the tests: it packs the raw bytes of the values
// with zlib behind an 8-byte little-endian count of the original bytes.
//
// One source, several builds (chosen by a definition):
//   KORU_PLUGIN_FULL        every entry point, all five value types
//   KORU_PLUGIN_MINIMAL     Create, Delete and the Real32 pair only
//   KORU_PLUGIN_NO_DELETE   everything but KoruCompressor_Delete
//   KORU_PLUGIN_NULL_HANDLE KoruCompressor_Create answers with no handle
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifndef KORU_PLUGIN_GUID
#error "KORU_PLUGIN_GUID must name the compressor"
#endif

// C linkage keeps the names unmangled and default visibility keeps them exported even when a build
// hides symbols, so the entry points can be looked up by name.
#define KORU_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

// The object behind the handle. It owns both output buffers, so a pointer handed out by Pack or
// Unpack holds until the next call of the same function on that handle or until the handle is
// deleted.
struct Compressor
{
    std::vector<uint8_t> packed;
    std::vector<uint8_t> unpacked;
    std::string lastError;
};

// Larger outputs are refused: the tests never need them, and a corrupt
// count must not make the plug-in allocate without bound.
constexpr uint64_t kMaxUnpackedBytes = 1u << 28;

bool Pack(Compressor* c, const void* values, uint64_t byteCount, const uint8_t** out, uint32_t* outCount)
{
    if (c == nullptr || out == nullptr || outCount == nullptr || (values == nullptr && byteCount != 0))
    {
        return false;
    }
    // The worst-case size goes in as the room available, so compress cannot run out of space, and
    // the same variable comes back as the length really used.
    uLongf bound = compressBound(static_cast<uLong>(byteCount));
    c->packed.assign(8 + bound, 0);
    // Shifting writes the low byte first whatever the byte order of the host: three floats, 12
    // bytes, give 12 followed by seven zero bytes.
    for (size_t i = 0; i < 8; ++i)
    {
        c->packed[i] = static_cast<uint8_t>(byteCount >> (8 * i));
    }
    // An empty input may come with a null pointer, so zlib gets a valid address from which it
    // reads nothing.
    const Bytef* source =
        byteCount != 0 ? static_cast<const Bytef*>(values) : reinterpret_cast<const Bytef*>("");
    if (compress(c->packed.data() + 8, &bound, source, static_cast<uLong>(byteCount)) != Z_OK)
    {
        c->lastError = "deflate failed";
        return false;
    }
    c->packed.resize(8 + bound);
    *out = c->packed.data();
    *outCount = static_cast<uint32_t>(c->packed.size());
    return true;
}

bool Unpack(Compressor* c, const uint8_t* bytes, uint32_t byteCount, size_t elementSize, const void** out,
            uint32_t* outCount)
{
    if (c == nullptr || out == nullptr || outCount == nullptr || bytes == nullptr)
    {
        return false;
    }
    if (byteCount < 8)
    {
        c->lastError = "compressed data too short";
        return false;
    }
    uint64_t expected = 0;
    for (int i = 0; i < 8; ++i)
    {
        // The cast comes before the shift because a byte promotes only to int, which cannot be
        // shifted by 32 bits or more.
        expected |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    // The count must be a whole number of elements: 10 bytes are refused for Real32, since 10 % 4
    // is 2. This runs before the buffer is sized from the count.
    if (expected > kMaxUnpackedBytes || expected % elementSize != 0)
    {
        c->lastError = "compressed data names an impossible size";
        return false;
    }
    // The spare byte keeps the buffer non-empty, so a count of zero still gives a real address.
    c->unpacked.assign(static_cast<size_t>(expected) + 1, 0);
    uLongf length = static_cast<uLongf>(expected);
    // The spare byte is not offered to zlib. A stream longer than its count therefore fails in
    // uncompress, and a shorter one is caught by comparing the lengths.
    if (uncompress(c->unpacked.data(), &length, bytes + 8, byteCount - 8) != Z_OK || length != expected)
    {
        c->lastError = "inflate failed";
        return false;
    }
    *out = c->unpacked.data();
    *outCount = static_cast<uint32_t>(expected / elementSize);
    return true;
}

} // namespace

KORU_EXPORT void* KoruCompressor_Create()
{
#ifdef KORU_PLUGIN_NULL_HANDLE
    return nullptr;
#else
    return new Compressor;
#endif
}

#ifndef KORU_PLUGIN_NO_DELETE
KORU_EXPORT void KoruCompressor_Delete(void* handle)
{
    delete static_cast<Compressor*>(handle);
}
#endif

#ifndef KORU_PLUGIN_MINIMAL
KORU_EXPORT const char* KoruCompressor_GetGUID()
{
    return KORU_PLUGIN_GUID;
}

KORU_EXPORT const char* KoruCompressor_Description()
{
    return "zlib test compressor";
}

KORU_EXPORT const char* KoruCompressor_GetLastError(void* handle)
{
    auto* c = static_cast<Compressor*>(handle);
    // The text belongs to the handle, so the caller must not free it or use it after deleting the
    // handle.
    return c != nullptr && !c->lastError.empty() ? c->lastError.c_str() : nullptr;
}
#endif

// Suffix completes the entry point names and Type fixes the element size. The count is widened
// first so that the product is formed in 64 bits. A failed decompression sets the caller's value
// pointer to null and leaves the count untouched.
#define KORU_TEST_PAIR(Suffix, Type)                                                                         \
    KORU_EXPORT bool KoruCompressor_Compress##Suffix(void* handle, const Type* values, uint32_t count,       \
                                                     const uint8_t** bytes, uint32_t* byteCount)             \
    {                                                                                                        \
        return Pack(static_cast<Compressor*>(handle), values, uint64_t{count} * sizeof(Type), bytes,         \
                    byteCount);                                                                              \
    }                                                                                                        \
    KORU_EXPORT bool KoruCompressor_Decompress##Suffix(                                                      \
        void* handle, const uint8_t* bytes, uint32_t byteCount, const Type** values, uint32_t* count)        \
    {                                                                                                        \
        const void* out = nullptr;                                                                           \
        const bool ok =                                                                                      \
            Unpack(static_cast<Compressor*>(handle), bytes, byteCount, sizeof(Type), &out, count);           \
        if (values != nullptr)                                                                               \
            *values = static_cast<const Type*>(out);                                                         \
        return ok;                                                                                           \
    }

// This pair stands outside the condition because the minimal build exports it too.
KORU_TEST_PAIR(Real32, float)
#ifndef KORU_PLUGIN_MINIMAL
KORU_TEST_PAIR(Int32, int32_t)
KORU_TEST_PAIR(UInt32, uint32_t)
KORU_TEST_PAIR(Int64, int64_t)
KORU_TEST_PAIR(Real64, double)
#endif
