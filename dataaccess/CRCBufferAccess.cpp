/*
 * Holds bytes in a vector and shares one position between reading and writing, so after a write
 * the position must be set back before those bytes can be read. The checksum covers the whole
 * content regardless of the position.
 */
#include "dataaccess/CRCBufferAccess.h"

#include <algorithm>
#include <cstring>

namespace KORU::OMRA::CONTAINER
{

bool CRCBufferAccess::Write(const void* data, uint64_t count)
{
    if (count == 0 || data == nullptr || m_Position > m_Bytes.size())
    {
        return false;
    }
    if (m_Bytes.capacity() < m_Position + count)
    {
        m_Bytes.reserve(static_cast<size_t>(m_Position + count));
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_Bytes.insert(m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_Position), bytes, bytes + count);
    m_Position += count;
    return true;
}

bool CRCBufferAccess::Read(void* target, uint64_t count)
{
    // Comparing with the remaining count avoids adding position and count, a sum that could
    // overflow.
    if (count == 0 || target == nullptr || count > GetRemaining())
    {
        return false;
    }
    std::memcpy(target, m_Bytes.data() + m_Position, static_cast<size_t>(count));
    m_Position += count;
    return true;
}

void CRCBufferAccess::Reserve(uint64_t n)
{
    m_Bytes.reserve(static_cast<size_t>(n));
}

void CRCBufferAccess::Clear()
{
    m_Bytes.clear();
    m_Position = 0;
    m_Crc.Reset();
}

void CRCBufferAccess::Resize(uint64_t n)
{
    // Shrinking below the position leaves it beyond the end, where Read and Write return false.
    m_Bytes.resize(static_cast<size_t>(n), 0);
}

uint32_t CRCBufferAccess::ComputeCRC() const
{
    if (m_Bytes.empty())
    {
        return 0;
    }
    return m_Crc.Compute(m_Bytes.data(), m_Bytes.size());
}

} // namespace KORU::OMRA::CONTAINER
