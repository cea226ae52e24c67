/*
 * Takes integers and doubles apart into bytes and puts them together again by shifts, so the
 * stored order does not depend on the machine. The typed writes end in WriteBytes, which turns a
 * refusal by Write into an exception. The reader moves one cursor through memory it only borrows,
 * and a read that fails its length check leaves that cursor where it was.
 */
#include "toolbox/calibration/ByteBuffer.h"

#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/QORException.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace KORU::QOR
{

namespace
{
using namespace CalibrationErrors;
} // namespace

bool CByteBufferWriter::Write(const void* source, size_t count)
{
    if (count == 0)
    {
        return true;
    }
    // Subtracting from max_size cannot wrap, whereas size plus count could.
    if (source == nullptr || count > m_Bytes.max_size() - m_Bytes.size())
    {
        return false;
    }
    try
    {
        const auto* bytes = static_cast<const uint8_t*>(source);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + count);
    }
    catch (const std::bad_alloc&)
    {
        // The failed insert leaves the vector unchanged, so a refusal appends nothing.
        return false;
    }
    return true;
}

void CByteBufferWriter::WriteBytes(const void* source, size_t count)
{
    if (!Write(source, count))
    {
        throw CQORBaseException(kWriteRefused);
    }
}

void CByteBufferWriter::WriteU8(uint8_t value)
{
    WriteBytes(&value, 1);
}

void CByteBufferWriter::WriteU16(uint16_t value)
{
    // Low byte first: 0x1234 is stored as 0x34, 0x12.
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    WriteBytes(bytes, sizeof bytes);
}

void CByteBufferWriter::WriteU32(uint32_t value)
{
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
    {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    WriteBytes(bytes, sizeof bytes);
}

void CByteBufferWriter::WriteDouble(double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
    {
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    WriteBytes(bytes, sizeof bytes);
}

// No count is written, so whoever reads the values back must know the length and pass it to
// ReadDoubleVector.
void CByteBufferWriter::WriteDoubleVector(const std::vector<double>& values)
{
    for (double value : values)
    {
        WriteDouble(value);
    }
}

CByteBufferReader::CByteBufferReader(const uint8_t* first, const uint8_t* current, const uint8_t* end)
    : m_pFirst(first), m_pCurrent(current), m_pEnd(end)
{
    // GetRemaining relies on this order: a negative difference would become a huge size_t and let
    // every length check pass.
    if (m_pCurrent < m_pFirst || m_pCurrent > m_pEnd)
    {
        throw CQORBaseException(kReadShort);
    }
}

CByteBufferReader::CByteBufferReader(std::span<const uint8_t> bytes)
    : m_pFirst(bytes.data()), m_pCurrent(bytes.data()), m_pEnd(bytes.data() + bytes.size())
{
}

bool CByteBufferReader::Read(void* destination, size_t count)
{
    if (count > GetRemaining())
    {
        return false;
    }
    // memcpy must not get a null pointer even for zero bytes, and an empty span may hold one.
    if (count > 0)
    {
        std::memcpy(destination, m_pCurrent, count);
        m_pCurrent += count;
    }
    return true;
}

void CByteBufferReader::Seek(size_t offset)
{
    // An offset equal to the size is accepted and leaves the reader at the end.
    if (offset > static_cast<size_t>(m_pEnd - m_pFirst))
    {
        throw CQORBaseException(kReadShort);
    }
    m_pCurrent = m_pFirst + offset;
}

void CByteBufferReader::Require(size_t count) const
{
    if (count > GetRemaining())
    {
        throw CQORBaseException(kReadShort);
    }
}

void CByteBufferReader::RequireElements(size_t count, size_t elementSize) const
{
    // Division avoids the overflow of a product: with 20 bytes left and 8-byte elements, 20 / 8
    // gives 2, so 2 elements pass and 3 are refused.
    if (elementSize != 0 && count > GetRemaining() / elementSize)
    {
        throw CQORBaseException(kReadShort);
    }
}

void CByteBufferReader::ReadDoubleVector(size_t count, std::vector<double>& values)
{
    RequireElements(count, sizeof(double));
    // Filling a local vector keeps the caller's values intact if the allocation throws.
    std::vector<double> read(count);
    for (double& value : read)
    {
        value = ReadDouble();
    }
    values = std::move(read);
}

void CByteBufferReader::Skip(size_t count)
{
    Require(count);
    m_pCurrent += count;
}

uint8_t CByteBufferReader::ReadU8()
{
    Require(1);
    return *m_pCurrent++;
}

uint16_t CByteBufferReader::ReadU16()
{
    Require(2);
    const uint16_t value = static_cast<uint16_t>(m_pCurrent[0] | (m_pCurrent[1] << 8));
    m_pCurrent += 2;
    return value;
}

uint32_t CByteBufferReader::ReadU32()
{
    Require(4);
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
    {
        value |= static_cast<uint32_t>(m_pCurrent[i]) << (8 * i);
    }
    m_pCurrent += 4;
    return value;
}

double CByteBufferReader::ReadDouble()
{
    Require(8);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
    {
        // The byte is widened before the shift, because shifting a promoted int by 32 or more is
        // undefined.
        bits |= static_cast<uint64_t>(m_pCurrent[i]) << (8 * i);
    }
    m_pCurrent += 8;
    return std::bit_cast<double>(bits);
}

uint16_t CheckedCount16(size_t count)
{
    // 65535 still passes; 65536 would otherwise be cut to 0 by the cast.
    if (count > 0xFFFFu)
    {
        throw CQORBaseException(kWriteRefused);
    }
    return static_cast<uint16_t>(count);
}

void ReadOffsetDoubles(CByteBufferReader& reader, size_t start, uint32_t offset, size_t count,
                       std::vector<double>& values, size_t& last)
{
    // Clearing comes first, so values is also empty when the seek or the length check throws.
    values.clear();
    if (offset == 0 || count == 0)
    {
        return;
    }
    reader.Seek(start + offset);
    reader.ReadDoubleVector(count, values);
    // A maximum, because sections need not be read in ascending order: with last at 120, a section
    // ending at 96 leaves 120.
    last = std::max(last, reader.GetOffset());
}

} // namespace KORU::QOR
