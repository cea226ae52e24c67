// The binary interface of compressor plug-in libraries: the exported entry
// points with C linkage, looked up by name. A library exports at least
// KoruCompressor_Create and KoruCompressor_Delete; every other entry point is
// optional and looked up when an operation needs it. Buffers returned
// through the out-pointers belong to the library and stay valid until the
// next call on the same handle.
#pragma once

#include <cstdint>

namespace KORU::OMRA::COMPRESSOR_ABI
{

// The shapes of the entry points; a library defines them with C linkage.
using CreateFn = void* (*)();
using DeleteFn = void (*)(void* handle);
using GetGuidFn = const char* (*)();
using DescriptionFn = const char* (*)();
using GetLastErrorFn = const char* (*)(void* handle);
// handle, values, value count, out compressed bytes, out byte count.
template <typename T>
using CompressFn = bool (*)(void* handle, const T* values, uint32_t count, const uint8_t** bytes,
                            uint32_t* byteCount);
// handle, compressed bytes, byte count, out values, out value count.
template <typename T>
using DecompressFn = bool (*)(void* handle, const uint8_t* bytes, uint32_t byteCount, const T** values,
                              uint32_t* count);

inline constexpr const char* kCreate = "KoruCompressor_Create";
inline constexpr const char* kDelete = "KoruCompressor_Delete";
inline constexpr const char* kGetGuid = "KoruCompressor_GetGUID";
inline constexpr const char* kDescription = "KoruCompressor_Description";
inline constexpr const char* kGetLastError = "KoruCompressor_GetLastError";
// The compress and decompress entry points are these prefixes followed by
// the type suffix "Int32", "UInt32", "Int64", "Real32" or "Real64".
inline constexpr const char* kCompressPrefix = "KoruCompressor_Compress";
inline constexpr const char* kDecompressPrefix = "KoruCompressor_Decompress";

} // namespace KORU::OMRA::COMPRESSOR_ABI
