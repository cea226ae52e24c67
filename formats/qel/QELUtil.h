// The typed routines through which all QEL code writes and reads blocks:
// complete writes into a file, a CRC buffer or a caller's device, complete
// reads from a file or a CRC buffer, the check of a block head, the probe
// that reads a block only when its type stands at the position, and the
// read of an anonymous data item.
//
// Failures are COMRAContentException: "writing incomplete" (code 101),
// "reading incomplete" (code 100) and the block-check text (code 8).
#pragma once

#include "dataaccess/CRCBufferAccess.h"
#include "dataaccess/FileAccessLOWSTDIO.h"
#include "formats/qel/BlockView.h"
#include "formats/qel/QELBlockHead.h"
#include "formats/qel/QELRecords.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <string>

namespace KORU::OMRA::QEL
{

using KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO;
using KORU::OMRA::CONTAINER::CRCBufferAccess;

[[noreturn]] void ThrowWritingIncomplete();
[[noreturn]] void ThrowReadingIncomplete();

// A caller's write device: its Write takes a byte range and answers whether
// all of it was taken.
template <class T>
concept WriteDevice = requires(T& device, const void* data, uint64_t count)
{
    {
        device.Write(data, count)
        } -> std::convertible_to<bool>;
};

// Each writes count bytes at the sink's position; a null data pointer
// writes nothing. A failed or short write throws "writing incomplete".
void WriteComplete(CFileAccessLOWSTDIO& file, const void* data, uint64_t count);
// Count 0 with data is refused by the buffer and throws as well.
void WriteComplete(CRCBufferAccess& buffer, const void* data, uint64_t count);
template <WriteDevice Device> void WriteComplete(Device& device, const void* data, uint64_t count)
{
    if (data != nullptr && !device.Write(data, count))
    {
        ThrowWritingIncomplete();
    }
}

// The bytes a CBlockWriter laid out, in one write.
template <class Sink> void WriteBytes(Sink& sink, const CBlockWriter& bytes)
{
    WriteComplete(sink, bytes.Data(), bytes.Size());
}

// The whole content of the buffer in one write to the file.
void WriteBufferToFile(const CRCBufferAccess& buffer, CFileAccessLOWSTDIO& file);

// The text and its terminating zero byte; an empty text is one zero byte.
template <class Sink> void WriteString(const std::string& text, Sink& sink)
{
    WriteComplete(sink, text.c_str(), text.size() + 1);
}

// Exactly count bytes from the position, or "reading incomplete" (also for
// count 0 from a buffer).
void ReadComplete(CRCBufferAccess& buffer, void* target, uint64_t count);
void ReadComplete(CFileAccessLOWSTDIO& file, void* target, uint64_t count);

// Sizes the buffer to count bytes (new bytes 0) and fills it with one read
// from the file's position; true when the read call succeeded, also when
// fewer bytes arrived (the rest stays 0).
bool ReadIntoBuffer(CRCBufferAccess& buffer, CFileAccessLOWSTDIO& file, uint64_t count);

// Passes and returns the version when the head has the expected type and
// version; otherwise throws code 8 with the text
// "QEL: expected resource type: <expected>, got: <found> current offset:
// <offset>; expected version: <expected>, got: <found>".
uint16_t CheckBlockHead(const BlockHead& head, int32_t expectedType, uint64_t offset,
                        int32_t expectedVersion = kBlockVersion);

// A record of fixed size with its own type (FixedBlocks.h).
template <class T>
concept FixedBlock = requires(T& block, CBlockReader& in)
{
    {
        T::kType
        } -> std::convertible_to<uint16_t>;
    {
        T::kSize
        } -> std::convertible_to<uint32_t>;
    block.Decode(in);
    block.m_Head;
};

namespace DETAIL
{
// When at least 8 bytes remain and the type at offset 4 of them is type,
// reads size bytes into target, sets after to the position after them and
// returns true; otherwise leaves the position and returns false.
bool ProbeHead(CFileAccessLOWSTDIO& file, uint16_t type, uint8_t* target, uint32_t size, uint64_t& after);
bool ProbeHead(CRCBufferAccess& buffer, uint16_t type, uint8_t* target, uint32_t size, uint64_t& after);
} // namespace DETAIL

// Reads the block at the position when its type stands there and checks its
// head (offset: the position after the head); otherwise leaves the position
// and returns false. A probe never skips anything. A matching head cut off
// by the end throws "reading incomplete".
template <FixedBlock T, class Source> bool ProbeBlock(Source& source, T& block)
{
    std::array<uint8_t, T::kSize> bytes{};
    uint64_t after = 0;
    if (!DETAIL::ProbeHead(source, T::kType, bytes.data(), T::kSize, after))
    {
        return false;
    }
    CBlockReader in(bytes.data(), bytes.size());
    block.Decode(in);
    CheckBlockHead(block.m_Head, T::kType, after);
    return true;
}

// Reads one anonymous data item at the buffer's position: the 36-byte head
// (checked for type 0x4002, the item start as offset), the payload of total
// size - head size bytes at the head size, and leaves the buffer at the
// total size. A total size below the head size, or an item that would reach
// beyond the buffer, fails with "reading incomplete" before the payload is
// sized.
void ReadAnonymousDataItem(CRCBufferAccess& buffer, AnonymousDataRecord& record);

} // namespace KORU::OMRA::QEL
