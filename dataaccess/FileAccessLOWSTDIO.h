// Thin wrapper over an operating-system file for the QEL container files:
// open in one of five access modes, whole reads and writes, positioning,
// length and cutting.
#pragma once

#include "platform/LowLevelFile.h"

#include <cstdint>
#include <string>
#include <system_error>

namespace KORU::OMRA::CONTAINER
{

class CFileAccessLOWSTDIO
{
public:
    // Access modes of Open.
    enum : int32_t
    {
        // Read; other openers may read and write; the file must exist.
        ModeReadShared = 0,
        // Read and write; other openers may only read; the file must exist.
        ModeReadWriteExisting = 1,
        // Write; other openers may only read; the file must exist.
        ModeWriteExisting = 2,
        // Read and write; other openers may only read; created, or cut to 0
        // bytes when it exists.
        ModeReadWriteCreate = 3,
        // Write; other openers may only read; created or cut to 0 bytes.
        ModeWriteCreate = 4
    };

    CFileAccessLOWSTDIO() = default;
    CFileAccessLOWSTDIO(const CFileAccessLOWSTDIO&) = delete;
    CFileAccessLOWSTDIO& operator=(const CFileAccessLOWSTDIO&) = delete;
    // Closes the file when it is open.
    ~CFileAccessLOWSTDIO();

    // True without doing anything when the object is open already. A mode
    // outside 0 to 4 throws COMRAFileException "invalid access mode", code
    // 98, with the path as file name. A file the system refuses (missing,
    // not a regular file, held by another writer for the write modes) gives
    // false and the object stays closed.
    bool Open(const std::string& path, int32_t mode);
    // The system's reason why the last Open gave false; empty after one that
    // opened the file.
    const std::error_code& GetOpenError() const { return m_OpenError; }
    // Clears the open flag; true when there was a file and closing it
    // succeeded. The file is forgotten, so a second Close returns false.
    bool Close();
    bool IsOpen() const { return m_bOpen; }

    // Reads up to count bytes at the position; done tells how many arrived.
    // False when the system call fails (or the object is closed).
    bool Read(void* buffer, uint64_t count, uint64_t& done);
    // Reads up to count bytes at the absolute offset; the position is neither
    // used nor moved. False when the system call fails (or the object is
    // closed).
    bool ReadAt(uint64_t offset, void* buffer, uint64_t count, uint64_t& done) const;
    // Writes count bytes at the position; done tells how many were taken.
    bool Write(const void* buffer, uint64_t count, uint64_t& done);

    // Length of the file; the position is unchanged. COMRAFileException
    // "file length failed for low level IO", code 116, on failure.
    uint64_t GetLength() const;
    // COMRAFileException "telling failed for low level IO", code 116.
    uint64_t Tell() const;
    // Moves to the absolute position; COMRAFileException "seeking failed for
    // low level IO", code 116.
    void Seek(uint64_t position);
    // Cuts or extends the file to length bytes; false on failure.
    bool SetLength(uint64_t length);

private:
    KORU::PLATFORM::COsFile m_File;
    bool m_bOpen = false;
    std::error_code m_OpenError;
};

} // namespace KORU::OMRA::CONTAINER
