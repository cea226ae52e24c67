// A growable byte buffer with a position that computes the CRC-32 of its
// content; the QEL companion files frame every record body with it.
#pragma once

#include "foundation/Crc32.h"

#include <cstdint>
#include <vector>

namespace KORU::OMRA::CONTAINER
{

class CRCBufferAccess
{
public:
    CRCBufferAccess() = default;

    uint64_t GetPosition() const { return m_Position; }
    void SetPosition(uint64_t position) { m_Position = position; }

    // Inserts count bytes at the position (bytes behind it move back) and
    // advances the position; writing at the end appends. False, and nothing
    // changed, for count 0, a null source or a position beyond the bytes.
    bool Write(const void* data, uint64_t count);
    // Copies count bytes from the position and advances it. False, and
    // nothing changed, for count 0, a null target or fewer bytes left.
    bool Read(void* target, uint64_t count);

    void Reserve(uint64_t n);
    // Removes all bytes (the capacity stays), position 0, CRC engine reset.
    void Clear();
    // The byte count becomes n, new bytes 0; the position is kept.
    void Resize(uint64_t n);

    // The CRC-32 of all bytes from the start value; 0 for an empty buffer.
    uint32_t ComputeCRC() const;

    uint64_t GetSize() const { return m_Bytes.size(); }
    // Pointer to the first byte, or null when empty.
    const uint8_t* GetData() const { return m_Bytes.empty() ? nullptr : m_Bytes.data(); }
    uint8_t* GetData() { return m_Bytes.empty() ? nullptr : m_Bytes.data(); }
    // Bytes left after the position (0 when the position is beyond the end).
    uint64_t GetRemaining() const { return m_Position < m_Bytes.size() ? m_Bytes.size() - m_Position : 0; }

private:
    std::vector<uint8_t> m_Bytes;
    uint64_t m_Position = 0;
    KORU::DRL::GENERIC::Crc32Engine m_Crc;
};

} // namespace KORU::OMRA::CONTAINER
