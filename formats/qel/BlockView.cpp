/*
 * Bounds-checked reading and field-by-field writing of block bytes, the base of the block layouts.
 * On the reading side a length is compared with the bytes left before anything is copied or
 * allocated, and a failed check ends in ThrowIncomplete. A reader made from a parent sees just its
 * own range but carries the file offset on, so AbsoluteOffset stays right at any nesting depth.
 * The writer appends to one growing buffer and returns itself, so calls chain in layout order.
 */
#include "formats/qel/BlockView.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/QELUtil.h"
#include "foundation/DrlException.h"
#include "foundation/TaggedRecord.h"

#include <cstring>

namespace KORU::OMRA::QEL
{

namespace GEN = KORU::DRL::GENERIC;

namespace
{

constexpr uint32_t kReadingIncomplete = 100;

} // namespace

namespace
{

// Runs while the delegating constructor's arguments are evaluated, so the range is checked before
// a pointer is formed. Testing offset first keeps the subtraction from wrapping: in a parent of
// 100 bytes, offset 90 with size 20 fails because 10 remain.
const uint8_t* CheckedStart(const CBlockReader& parent, const uint8_t* data, uint64_t offset, uint64_t size)
{
    if (offset > parent.Size() || size > parent.Size() - offset)
    {
        CBlockReader::ThrowIncomplete();
    }
    return data == nullptr ? nullptr : data + offset;
}

} // namespace

// Null data and size 0 both end as a null pointer with size 0, so a reader without bytes refuses
// the first non-empty read.
CBlockReader::CBlockReader(const uint8_t* data, uint64_t size, uint64_t base)
    : m_pData(size != 0 ? data : nullptr), m_Size(data != nullptr ? size : 0), m_Base(base)
{
}

CBlockReader::CBlockReader(const std::vector<uint8_t>& bytes) : CBlockReader(bytes.data(), bytes.size()) {}

CBlockReader::CBlockReader(const CBlockReader& parent, uint64_t offset, uint64_t size)
    : CBlockReader(CheckedStart(parent, parent.m_pData, offset, size), size, parent.m_Base + offset)
{
}

void CBlockReader::ThrowIncomplete()
{
    throw COMRAContentException(kReadingIncomplete, __FILE__, __LINE__, "reading incomplete");
}

void CBlockReader::CheckCount(uint64_t count, uint64_t elementSize) const
{
    // Dividing avoids an overflow of count * elementSize: with 10 bytes left and 4-byte elements,
    // 10 / 4 allows 2, so a count of 3 fails.
    if (elementSize != 0 && count > Remaining() / elementSize)
    {
        ThrowIncomplete();
    }
}

void CBlockReader::Seek(uint64_t position)
{
    if (position > m_Size)
    {
        ThrowIncomplete();
    }
    m_Position = position;
}

void CBlockReader::Skip(uint64_t count)
{
    // Checked before the addition, because a huge count could wrap Tell() + count back into range.
    Need(count);
    Seek(Tell() + count);
}

GEN::CGuid CBlockReader::Guid()
{
    Need(16);
    GEN::IHeapBinary stream(m_pData + m_Position, 16);
    GEN::CGuid guid;
    GEN::Read(stream, guid);
    m_Position += static_cast<uint64_t>(stream.Tell());
    return guid;
}

void CBlockReader::Bytes(void* target, uint64_t count)
{
    Need(count);
    // A count of 0 is accepted with a null target, which data() of an empty vector may return.
    if (count != 0)
    {
        if (target == nullptr)
        {
            throw GEN::CDrlSuppException(2);
        }
        std::memcpy(target, m_pData + m_Position, static_cast<size_t>(count));
        m_Position += count;
    }
}

std::vector<uint8_t> CBlockReader::ByteVector(uint64_t count)
{
    Need(count);
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    Bytes(bytes.data(), count);
    return bytes;
}

std::string CBlockReader::Text(uint64_t length)
{
    Need(length);
    std::string text(static_cast<size_t>(length), '\0');
    Bytes(text.data(), length);
    while (!text.empty() && text.back() == '\0')
    {
        text.pop_back();
    }
    return text;
}

BlockHead PeekBlockHead(CBlockReader& in, uint16_t expectedType, uint32_t minSize, bool checkType)
{
    const uint64_t start = in.Tell();
    const BlockHead head = in.Head();
    if (checkType)
    {
        // Head() has moved the position past the head, so its size is taken off to report where
        // the block starts.
        CheckBlockHead(head, expectedType, in.AbsoluteOffset() - BlockHead::kSize);
    }
    // In a 100-byte reader at position 60, a block size of 48 fails because 40 bytes are left.
    if (head.m_Size < minSize || head.m_Size > in.Size() - start)
    {
        CBlockReader::ThrowIncomplete();
    }
    in.Seek(start);
    return head;
}

CBlockWriter& CBlockWriter::U8(uint8_t v)
{
    GEN::Write(m_Buffer, v);
    return *this;
}

CBlockWriter& CBlockWriter::U16(uint16_t v)
{
    GEN::Write(m_Buffer, v);
    return *this;
}

CBlockWriter& CBlockWriter::U32(uint32_t v)
{
    GEN::Write(m_Buffer, v);
    return *this;
}

CBlockWriter& CBlockWriter::U64(uint64_t v)
{
    GEN::Write(m_Buffer, v);
    return *this;
}

CBlockWriter& CBlockWriter::I64(int64_t v)
{
    GEN::Write(m_Buffer, v);
    return *this;
}

CBlockWriter& CBlockWriter::F32(float v)
{
    GEN::Write(m_Buffer, v);
    return *this;
}

CBlockWriter& CBlockWriter::F64(double v)
{
    GEN::Write(m_Buffer, v);
    return *this;
}

CBlockWriter& CBlockWriter::Guid(const GEN::CGuid& guid)
{
    GEN::Write(m_Buffer, guid);
    return *this;
}

CBlockWriter& CBlockWriter::Head(const BlockHead& head)
{
    return U32(head.m_Size).U16(head.m_Type).U16(head.m_Version);
}

CBlockWriter& CBlockWriter::Bytes(const void* data, uint64_t count)
{
    if (count != 0)
    {
        m_Buffer.Write(data, count);
    }
    return *this;
}

CBlockWriter& CBlockWriter::Zeros(uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i)
    {
        U8(0);
    }
    return *this;
}

CBlockWriter& CBlockWriter::Text(const std::string& text)
{
    if (!text.empty())
    {
        Bytes(text.data(), text.size());
        U8(0);
    }
    return *this;
}

std::vector<uint8_t> CBlockWriter::ToVector() const
{
    return Size() == 0 ? std::vector<uint8_t>() : std::vector<uint8_t>(Data(), Data() + Size());
}

} // namespace KORU::OMRA::QEL
