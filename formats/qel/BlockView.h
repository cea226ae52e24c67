// The two byte-level tools of the QEL layouts: a bounded reader over the
// bytes of one block or record, and a writer that lays out head fields.
//
// Every length, count and offset that a layout takes from a file goes
// through CBlockReader, which refuses to read, skip or seek beyond its bytes
// with COMRAContentException "reading incomplete" (code 100), so a
// truncated or hostile block can never be read out of bounds or make a
// reader allocate more than the block holds.
#pragma once

#include "formats/qel/QELBlockHead.h"
#include "foundation/BinaryStream.h"
#include "foundation/Guid.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace KORU::OMRA::QEL
{

class CBlockReader
{
public:
    // Reads the size bytes at data; the bytes must outlive the reader.
    // base: the offset of the first byte in its file, for messages.
    CBlockReader(const uint8_t* data, uint64_t size, uint64_t base = 0);
    explicit CBlockReader(const std::vector<uint8_t>& bytes);
    // The size bytes of parent from its offset on; a range beyond the
    // parent's bytes fails with "reading incomplete".
    CBlockReader(const CBlockReader& parent, uint64_t offset, uint64_t size);
    CBlockReader(const CBlockReader&) = delete;
    CBlockReader& operator=(const CBlockReader&) = delete;

    uint64_t Tell() const { return m_Position; }
    // Tell() counted from the start of the file the bytes came from.
    uint64_t AbsoluteOffset() const { return m_Base + Tell(); }
    uint64_t Size() const { return m_Size; }
    uint64_t Remaining() const { return m_Size - m_Position; }
    // A position beyond the end fails; the end itself is allowed.
    void Seek(uint64_t position);
    void Skip(uint64_t count);

    // The fields of every spectrum's blocks pass through these, field by
    // field: they are inline.
    uint8_t U8() { return Read<uint8_t>(); }
    uint16_t U16() { return Read<uint16_t>(); }
    uint32_t U32() { return Read<uint32_t>(); }
    uint64_t U64() { return Read<uint64_t>(); }
    int64_t I64() { return Read<int64_t>(); }
    float F32() { return Read<float>(); }
    double F64() { return Read<double>(); }
    KORU::DRL::GENERIC::CGuid Guid();
    BlockHead Head()
    {
        BlockHead head;
        head.m_Size = U32();
        head.m_Type = U16();
        head.m_Version = U16();
        return head;
    }
    void Bytes(void* target, uint64_t count);
    // count bytes as a vector, checked before anything is allocated.
    std::vector<uint8_t> ByteVector(uint64_t count);
    // count little-endian values of the arithmetic type T, checked before
    // anything is allocated and read as one block.
    template <typename T> std::vector<T> Values(uint64_t count)
    {
        std::vector<T> values;
        ValuesInto(count, values);
        return values;
    }
    // The same values into out, which takes exactly count elements and
    // keeps its capacity: a list read again into the same vector allocates
    // only when it grows. out is untouched when the check fails.
    template <typename T> void ValuesInto(uint64_t count, std::vector<T>& out)
    {
        static_assert(std::is_arithmetic_v<T>, "values are numbers");
        CheckCount(count, sizeof(T));
        out.resize(static_cast<size_t>(count));
        Bytes(out.data(), count * sizeof(T));
    }
    // The next count elements of elementSize bytes where they stand, checked
    // as Values checks them; the position moves past them. The pointer is
    // valid as long as the bytes the reader reads.
    const uint8_t* InPlace(uint64_t count, uint64_t elementSize)
    {
        CheckCount(count, elementSize);
        const uint8_t* at = m_pData + m_Position;
        m_Position += count * elementSize;
        return at;
    }
    // A text of length bytes (zero byte included) with its trailing zero
    // bytes removed.
    std::string Text(uint64_t length);

    // Fails unless count elements of elementSize bytes remain.
    void CheckCount(uint64_t count, uint64_t elementSize) const;
    [[noreturn]] static void ThrowIncomplete();

private:
    void Need(uint64_t count) const
    {
        if (count > Remaining())
        {
            ThrowIncomplete();
        }
    }
    // One little-endian value of the arithmetic type T, checked first. The
    // fields of a block are read from its bytes here, in place: every
    // spectrum's blocks pass through this, field by field.
    template <typename T> T Read()
    {
        Need(sizeof(T));
        T value{};
        std::memcpy(&value, m_pData + m_Position, sizeof(T));
        m_Position += sizeof(T);
        return value;
    }

    const uint8_t* m_pData;
    uint64_t m_Size;
    uint64_t m_Base;
    uint64_t m_Position = 0;
};

// Reads the block head at the reader's position and leaves the position
// there. The head must carry expectedType and the block version (unless
// checkType is false), and its total size must be at least minSize and
// within the reader's bytes; otherwise the block-check exception (code 8) or
// "reading incomplete" (code 100).
BlockHead PeekBlockHead(CBlockReader& in, uint16_t expectedType, uint32_t minSize, bool checkType = true);

// Reads the block at the reader's position inside its own bounds: checks its
// head as PeekBlockHead does, hands body a reader of exactly the block's
// bytes (and the head, when body takes it) and then moves in past the block.
template <class Body>
void ReadBlockFrame(CBlockReader& in, uint16_t expectedType, uint32_t minSize, bool checkType, Body&& body)
{
    const uint64_t start = in.Tell();
    const BlockHead head = PeekBlockHead(in, expectedType, minSize, checkType);
    CBlockReader block(in, start, head.m_Size);
    if constexpr (std::is_invocable_v<Body&, CBlockReader&, const BlockHead&>)
    {
        body(block, head);
    }
    else
    {
        body(block);
    }
    in.Seek(start + head.m_Size);
}

template <class Body>
void ReadBlockFrame(CBlockReader& in, uint16_t expectedType, uint32_t minSize, Body&& body)
{
    ReadBlockFrame(in, expectedType, minSize, true, std::forward<Body>(body));
}

// Lays out fields little-endian, one after another, into a growable buffer.
class CBlockWriter
{
public:
    CBlockWriter() = default;

    CBlockWriter& U8(uint8_t v);
    CBlockWriter& U16(uint16_t v);
    CBlockWriter& U32(uint32_t v);
    CBlockWriter& U64(uint64_t v);
    CBlockWriter& I64(int64_t v);
    CBlockWriter& F32(float v);
    CBlockWriter& F64(double v);
    CBlockWriter& Guid(const KORU::DRL::GENERIC::CGuid& guid);
    CBlockWriter& Head(const BlockHead& head);
    CBlockWriter& Bytes(const void* data, uint64_t count);
    CBlockWriter& Zeros(uint64_t count);
    // The characters and one zero byte; nothing for an empty text.
    CBlockWriter& Text(const std::string& text);

    const uint8_t* Data() const { return m_Buffer.Data(); }
    uint64_t Size() const { return m_Buffer.GetCount(); }
    std::vector<uint8_t> ToVector() const;

private:
    KORU::DRL::GENERIC::OHeapBinary m_Buffer;
};

} // namespace KORU::OMRA::QEL
