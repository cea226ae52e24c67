// Forward reading of a companion file through a memory copy of its rest.
//
// A companion is read record by record, and every record is a frame head,
// a body and a frame tail: read from the file, that is several calls to the
// operating system per record. CReadAhead instead takes everything from the
// position to the end of the file with one positioned read when it first
// needs bytes, and serves the records from memory. When a record runs past
// what it holds (the file has grown since), it reads the new rest once
// more. Its position is its own: Release hands it back to the file before
// anyone else positions the file.
#pragma once

#include "dataaccess/FileAccessLOWSTDIO.h"

#include <cstdint>
#include <vector>

namespace KORU::OMRA::QEL
{

class CReadAhead
{
public:
    explicit CReadAhead(KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO& file) : m_File(file) {}
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;

    uint64_t Tell();
    void Seek(uint64_t position);
    // Whether at least count bytes follow the position (reads the rest of
    // the file anew when the copy holds fewer).
    bool Holds(uint64_t count);
    // Up to count bytes from the position; done tells how many there were.
    void Read(void* target, uint64_t count, uint64_t& done);
    // Drops the bytes before the position, which no forward reading needs.
    void DropConsumed();
    // Sets the file's position to this reader's and forgets the copy; the
    // next use starts again from the file's position. Nothing is done for a
    // closed file.
    void Release();

private:
    void Activate();
    uint64_t Buffered() const;
    void Refill();

    KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO& m_File;
    bool m_bActive = false;
    uint64_t m_Position = 0;
    // File offset of m_Bytes[0].
    uint64_t m_Start = 0;
    std::vector<uint8_t> m_Bytes;
};

} // namespace KORU::OMRA::QEL
