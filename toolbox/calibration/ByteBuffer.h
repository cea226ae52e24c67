// The byte buffer through which calibrator states are written and read:
// integers little-endian, doubles as 8-byte IEEE 754 values, no padding.
// Every read is checked against the bytes that remain, and a failed read or
// write raises CQORBaseException 1106 or 1105.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace KORU::QOR
{

class CByteBufferWriter
{
public:
    explicit CByteBufferWriter(std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}

    // Appends count bytes; false when the vector cannot take them.
    bool Write(const void* source, size_t count);

    // Typed appends; CQORBaseException 1105 when refused.
    void WriteU8(uint8_t value);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteI32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
    void WriteDouble(double value);
    void WriteBytes(const void* source, size_t count);
    // Every element as WriteDouble, nothing for an empty vector.
    void WriteDoubleVector(const std::vector<double>& values);

    size_t GetSize() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t>& m_Bytes;
};

class CByteBufferReader
{
public:
    // Reads from current up to end; first is the origin of offsets.
    CByteBufferReader(const uint8_t* first, const uint8_t* current, const uint8_t* end);
    explicit CByteBufferReader(std::span<const uint8_t> bytes);

    // Copies count bytes and advances; false (nothing read) when fewer
    // remain.
    bool Read(void* destination, size_t count);

    const uint8_t* GetPosition() const { return m_pCurrent; }
    const uint8_t* GetEnd() const { return m_pEnd; }
    size_t GetOffset() const { return static_cast<size_t>(m_pCurrent - m_pFirst); }
    size_t GetRemaining() const { return static_cast<size_t>(m_pEnd - m_pCurrent); }
    bool AtEnd() const { return m_pCurrent == m_pEnd; }
    // current := first + offset; CQORBaseException 1106 beyond the end.
    void Seek(size_t offset);

    // CQORBaseException 1106 unless count bytes remain; used before a count
    // read from the state decides how much to allocate.
    void Require(size_t count) const;
    // Require(count * elementSize) without overflowing.
    void RequireElements(size_t count, size_t elementSize) const;

    // Typed reads; CQORBaseException 1106 when too few bytes remain.
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    double ReadDouble();
    // count doubles into values (replacing its content); 1106 before
    // anything is allocated when fewer than count * 8 bytes remain.
    void ReadDoubleVector(size_t count, std::vector<double>& values);
    void Skip(size_t count);

private:
    const uint8_t* m_pFirst;
    const uint8_t* m_pCurrent;
    const uint8_t* m_pEnd;
};

// A count of a 16-bit field of a calibrator state; CQORBaseException 1105
// when it does not fit, so that writers can check every count before their
// first byte is appended.
uint16_t CheckedCount16(size_t count);

// The doubles of a section found through its offset from the record start
// `start`: none when the offset or the count is 0 (the values are then
// emptied); otherwise the reader moves to start + offset and reads count
// doubles (1106 before anything is allocated when they are not all there).
// `last` keeps the furthest offset read.
void ReadOffsetDoubles(CByteBufferReader& reader, size_t start, uint32_t offset, size_t count,
                       std::vector<double>& values, size_t& last);

} // namespace KORU::QOR
