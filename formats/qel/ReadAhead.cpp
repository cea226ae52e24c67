/*
 * Serves reads of a file from a memory copy that runs from some position to the file's end. Tell,
 * Seek, Holds and Read first take over the file's position if the reader is idle; when too few
 * bytes are buffered, Holds and Read refill once from the current position.
 */
#include "formats/qel/ReadAhead.h"

#include <algorithm>
#include <cstring>

namespace KORU::OMRA::QEL
{

void CReadAhead::Activate()
{
    if (!m_bActive)
    {
        m_Position = m_File.Tell();
        m_Start = m_Position;
        m_Bytes.clear();
        m_bActive = true;
    }
}

uint64_t CReadAhead::Buffered() const
{
    const uint64_t end = m_Start + m_Bytes.size();
    // A position outside the copy, as after a Seek, counts as nothing buffered, so the next read
    // refills from there.
    return m_Position >= m_Start && m_Position < end ? end - m_Position : 0;
}

void CReadAhead::Refill()
{
    const uint64_t length = m_File.GetLength();
    m_Start = m_Position;
    m_Bytes.clear();
    if (length <= m_Position)
    {
        return;
    }
    m_Bytes.resize(static_cast<size_t>(length - m_Position));
    uint64_t done = 0;
    // A failed read leaves the copy empty and a short one keeps just the bytes that came, so
    // callers see a smaller count, not an error.
    if (!m_File.ReadAt(m_Position, m_Bytes.data(), m_Bytes.size(), done))
    {
        done = 0;
    }
    m_Bytes.resize(static_cast<size_t>(done));
}

uint64_t CReadAhead::Tell()
{
    Activate();
    return m_Position;
}

void CReadAhead::Seek(uint64_t position)
{
    Activate();
    m_Position = position;
}

bool CReadAhead::Holds(uint64_t count)
{
    Activate();
    if (Buffered() >= count)
    {
        return true;
    }
    Refill();
    return Buffered() >= count;
}

void CReadAhead::Read(void* target, uint64_t count, uint64_t& done)
{
    Activate();
    if (Buffered() < count)
    {
        Refill();
    }
    done = std::min(count, Buffered());
    if (done > 0)
    {
        std::memcpy(target, m_Bytes.data() + (m_Position - m_Start), static_cast<size_t>(done));
    }
    m_Position += done;
}

void CReadAhead::DropConsumed()
{
    if (!m_bActive || m_Position <= m_Start)
    {
        return;
    }
    const uint64_t keep = Buffered();
    // The rest goes into a new vector that is swapped in, so the larger old allocation is freed.
    std::vector<uint8_t> rest(m_Bytes.end() - static_cast<std::ptrdiff_t>(keep), m_Bytes.end());
    m_Bytes.swap(rest);
    m_Start = m_Position;
}

void CReadAhead::Release()
{
    if (m_bActive && m_File.IsOpen())
    {
        m_File.Seek(m_Position);
    }
    m_bActive = false;
    m_Bytes.clear();
    m_Bytes.shrink_to_fit();
}

} // namespace KORU::OMRA::QEL
