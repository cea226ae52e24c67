/*
 * Maps the five access modes to the options of a platform file and turns that file's error codes
 * into results. Open, Close, Read, ReadAt, Write and SetLength report a system failure as false,
 * while GetLength, Tell and Seek throw through ThrowLowLevel. The open flag is set by a successful
 * Open and decides whether a further Open does anything.
 */
#include "dataaccess/FileAccessLOWSTDIO.h"

#include "dataaccess/DataAccessException.h"

namespace KORU::OMRA::CONTAINER
{

namespace
{

constexpr uint32_t kInvalidAccessMode = 98;
constexpr uint32_t kLowLevelIoFailed = 116;

[[noreturn]] void ThrowLowLevel(const char* text, uint32_t line)
{
    // The object keeps no path, so the file name stays empty.
    throw COMRAFileException(kLowLevelIoFailed, __FILE__, line, std::string(), text);
}

} // namespace

CFileAccessLOWSTDIO::~CFileAccessLOWSTDIO()
{
    if (m_bOpen)
    {
        (void)Close();
    }
}

bool CFileAccessLOWSTDIO::Open(const std::string& path, int32_t mode)
{
    if (m_bOpen)
    {
        // Neither path nor mode is compared with the open file, so call Close first to change
        // either.
        return true;
    }
    KORU::PLATFORM::FileOpenOptions options;
    switch (mode)
    {
    // Read access is on by default, so the write-only modes 2 and 4 must turn it off.
    case ModeReadShared:
        break;
    case ModeReadWriteExisting:
        options.write = true;
        options.denyOtherWriters = true;
        break;
    case ModeWriteExisting:
        options.read = false;
        options.write = true;
        options.denyOtherWriters = true;
        break;
    case ModeReadWriteCreate:
        options.write = true;
        options.denyOtherWriters = true;
        options.createOrTruncate = true;
        break;
    case ModeWriteCreate:
        options.read = false;
        options.write = true;
        options.denyOtherWriters = true;
        options.createOrTruncate = true;
        break;
    default:
        throw COMRAFileException(kInvalidAccessMode, __FILE__, __LINE__, path, "invalid access mode");
    }
    m_OpenError = m_File.Open(path, options);
    if (m_OpenError)
    {
        return false;
    }
    m_bOpen = true;
    return true;
}

bool CFileAccessLOWSTDIO::Close()
{
    // Cleared first, so the object counts as closed even when closing reports an error.
    m_bOpen = false;
    return m_File.Close();
}

bool CFileAccessLOWSTDIO::Read(void* buffer, uint64_t count, uint64_t& done)
{
    done = 0;
    // An empty error code means success, hence the negation; fewer bytes than asked for can still
    // give true, so callers must compare done with count.
    return !m_File.Read(buffer, count, done);
}

bool CFileAccessLOWSTDIO::ReadAt(uint64_t offset, void* buffer, uint64_t count, uint64_t& done) const
{
    done = 0;
    return m_bOpen && !m_File.ReadAt(offset, buffer, count, done);
}

bool CFileAccessLOWSTDIO::Write(const void* buffer, uint64_t count, uint64_t& done)
{
    done = 0;
    return !m_File.Write(buffer, count, done);
}

uint64_t CFileAccessLOWSTDIO::GetLength() const
{
    uint64_t length = 0;
    if (m_File.GetLength(length))
    {
        ThrowLowLevel("file length failed for low level IO", __LINE__);
    }
    return length;
}

uint64_t CFileAccessLOWSTDIO::Tell() const
{
    uint64_t position = 0;
    if (m_File.Tell(position))
    {
        ThrowLowLevel("telling failed for low level IO", __LINE__);
    }
    return position;
}

void CFileAccessLOWSTDIO::Seek(uint64_t position)
{
    if (m_File.Seek(position))
    {
        ThrowLowLevel("seeking failed for low level IO", __LINE__);
    }
}

bool CFileAccessLOWSTDIO::SetLength(uint64_t length)
{
    return !m_File.SetLength(length);
}

} // namespace KORU::OMRA::CONTAINER
