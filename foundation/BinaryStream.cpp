/*
 * Implements byte streams over memory, over files and over another stream with a kept history. The
 * memory streams hold a position that never exceeds the byte count, and their bounds arithmetic
 * depends on that; reading, writing, seeking and resizing all preserve it. The history stream
 * serves a read first from the bytes it has kept and turns to the wrapped stream only for the
 * rest. The file streams map each call onto a standard file stream, whose eof and fail bits they
 * test and reset so that reaching the end of a file does not block later calls. The wrapped stream
 * and any memory block read from belong to the caller and must outlive the reader.
 */
#include "foundation/BinaryStream.h"

#include "foundation/DrlException.h"
#include "platform/LowLevelFile.h"

#include <algorithm>
#include <boost/numeric/conversion/cast.hpp>
#include <cstring>
#include <functional>
#include <ios>
#include <stdexcept>
#include <string>
#include <system_error>

namespace KORU::DRL::GENERIC
{

namespace
{

// The new position of a Seek on a memory stream of the given size, or
// nothing when the origin is unknown. Throws code 24 when the position falls
// outside 0 to size (also when the arithmetic overflows).
std::optional<uint64_t> MemorySeekTarget(SeekOrigin origin, int64_t offset, uint64_t position, uint64_t size)
{
    // Both values must fit a signed 64-bit number, or the cast throws before the origin is even
    // looked at.
    const int64_t signedSize = boost::numeric_cast<int64_t>(size);
    const int64_t signedPosition = boost::numeric_cast<int64_t>(position);
    int64_t target = 0;
    bool overflow = false;
    switch (origin)
    {
    case SeekOrigin::Begin:
        target = offset;
        break;
    case SeekOrigin::Current:
        overflow = __builtin_add_overflow(signedPosition, offset, &target);
        break;
    case SeekOrigin::End:
        // The offset is subtracted here: with size 100 and offset 10 the target is 90, while
        // offset -1 gives 101 and is refused below.
        overflow = __builtin_sub_overflow(signedSize, offset, &target);
        break;
    default:
        return std::nullopt;
    }
    // A target equal to the size is allowed; it is the end position, where nothing is left to read
    // and a write appends.
    if (overflow || target < 0 || target > signedSize)
    {
        throw CDrlSuppException(24);
    }
    return static_cast<uint64_t>(target);
}

std::string OutOfBoundsText(uint64_t count, uint64_t size, uint64_t offset)
{
    return "Trying to read " + std::to_string(count) + " bytes from buffer of size " + std::to_string(size) +
           " at offset " + std::to_string(offset);
}

[[noreturn]] void ThrowStreamFailure(const char* text)
{
    throw std::ios_base::failure(text);
}

// File streams hand End on unchanged, so an offset is added to the end and -10 means ten bytes
// before it, the opposite sign from MemorySeekTarget.
std::ios_base::seekdir SeekDirection(SeekOrigin origin)
{
    switch (origin)
    {
    case SeekOrigin::Current:
        return std::ios_base::cur;
    case SeekOrigin::End:
        return std::ios_base::end;
    default:
        return std::ios_base::beg;
    }
}

int64_t FileSystemSize(const std::filesystem::path& path)
{
    std::error_code error;
    // The overload with an error code does not throw on a failed query, so the failure can be
    // reported as code 12 together with the path.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
    {
        throw CDrlSuppException(12, path.string());
    }
    return boost::numeric_cast<int64_t>(size);
}

// History bytes are added in steps of this size, so that a large count asked
// of a short wrapped stream never allocates more than what arrived plus one
// step.
constexpr uint64_t HistoryStep = 64 * 1024;

} // namespace

// ---------------------------------------------------------------------------
// IHeapBinary
// ---------------------------------------------------------------------------

IHeapBinary::IHeapBinary(const void* data, uint64_t size)
    : m_pData(static_cast<const uint8_t*>(data)), m_Size(size), m_Position(0)
{
    if (m_pData == nullptr && m_Size != 0)
    {
        throw CDrlSuppException(2);
    }
}

// Pointer and size are taken once, and reading starts at byte 0 whatever the buffer's write
// position is. An empty buffer gives a null pointer with size 0, which the other constructor
// accepts.
IHeapBinary::IHeapBinary(const OHeapBinary& buffer) : IHeapBinary(buffer.Data(), buffer.GetCount()) {}

void IHeapBinary::Read(void* buffer, uint64_t count)
{
    if (count == 0)
    {
        return;
    }
    // Comparing with the remaining bytes cannot overflow, as adding count to the position could.
    // With size 10 and position 8, a count of 3 exceeds the 2 left and throws while the position
    // is still 8.
    if (count > m_Size - m_Position)
    {
        throw CDrlSuppException(21, OutOfBoundsText(count, m_Size, m_Position));
    }
    if (buffer == nullptr)
    {
        throw CDrlSuppException(2);
    }
    std::memcpy(buffer, m_pData + m_Position, count);
    m_Position += count;
}

uint64_t IHeapBinary::ReadSome(void* buffer, uint64_t count)
{
    const uint64_t n = std::min(count, m_Size - m_Position);
    if (n == 0)
    {
        return 0;
    }
    if (buffer == nullptr)
    {
        throw CDrlSuppException(2);
    }
    std::memcpy(buffer, m_pData + m_Position, n);
    m_Position += n;
    return n;
}

void IHeapBinary::Skip(uint64_t count)
{
    // Limiting the step to the remaining bytes also covers SkipToEnd, so the all-ones count needs
    // no case of its own and the sum cannot wrap.
    m_Position += std::min(count, m_Size - m_Position);
}

bool IHeapBinary::AtEnd() const
{
    return m_Position == m_Size;
}

int64_t IHeapBinary::Tell() const
{
    return boost::numeric_cast<int64_t>(m_Position);
}

void IHeapBinary::Seek(SeekOrigin origin, int64_t offset)
{
    if (const auto target = MemorySeekTarget(origin, offset, m_Position, m_Size))
    {
        m_Position = *target;
    }
}

int64_t IHeapBinary::Size() const
{
    return boost::numeric_cast<int64_t>(m_Size);
}

// ---------------------------------------------------------------------------
// CBinaryReader
// ---------------------------------------------------------------------------

CBinaryReader::CBinaryReader(const CBinary& buffer) : IHeapBinary(buffer) {}

void CBinaryReader::Read(void* buffer, uint64_t count)
{
    // The test comes before the base class sees the count, because the base returns early for
    // count 0 and would accept a null target there. m_pData is null when the buffer was empty at
    // construction.
    if (buffer == nullptr || m_pData == nullptr)
    {
        throw CDrlSuppException(2);
    }
    IHeapBinary::Read(buffer, count);
}

uint64_t CBinaryReader::ReadSome(void* buffer, uint64_t count)
{
    if (buffer == nullptr || m_pData == nullptr)
    {
        return 0;
    }
    return IHeapBinary::ReadSome(buffer, count);
}

// ---------------------------------------------------------------------------
// IHistoryBinary
// ---------------------------------------------------------------------------

IHistoryBinary::IHistoryBinary(IBinaryBase& wrapped, bool recording)
    : m_Wrapped(wrapped), m_Recording(recording), m_Position(0), m_Filled(0)
{
    SetStorageFlags(wrapped.GetStorageFlags());
}

IHistoryBinary::~IHistoryBinary()
{
    // Flags changed on this stream thereby carry over to the wrapped one, and flags set directly
    // on the wrapped stream in the meantime are overwritten. The wrapped stream must still exist
    // at this point.
    m_Wrapped.SetStorageFlags(GetStorageFlags());
}

// Each round enlarges the history by one step, reads into the new part and trims it to what
// arrived, so that its length equals m_Filled again. A count of 150000 is fetched as 65536, 65536
// and 18928 bytes. The read position is left to the caller.
uint64_t IHistoryBinary::PullIntoHistory(uint64_t count)
{
    uint64_t pulled = 0;
    while (pulled < count)
    {
        const uint64_t step = std::min(HistoryStep, count - pulled);
        m_History.resize(static_cast<size_t>(m_Filled + step));
        const uint64_t got = m_Wrapped.ReadSome(m_History.data() + m_Filled, step);
        m_Filled += got;
        pulled += got;
        m_History.resize(static_cast<size_t>(m_Filled));
        // A short delivery is taken as the end of the wrapped stream; the bytes that did arrive
        // stay in the history.
        if (got < step)
        {
            break;
        }
    }
    return pulled;
}

// With 10 bytes kept, position 6 and count 9, the first 4 bytes come from the history and 5 from
// the wrapped stream. When recording, those 5 are appended and the position becomes 15; otherwise
// they go straight to the target and the position stays at 10, the end of the history.
uint64_t IHistoryBinary::ReadSome(void* buffer, uint64_t count)
{
    if (count == 0)
    {
        return 0;
    }
    if (buffer == nullptr)
    {
        throw CDrlSuppException(2);
    }
    auto* target = static_cast<uint8_t*>(buffer);
    const uint64_t fromHistory = std::min(count, m_Filled - m_Position);
    if (fromHistory > 0)
    {
        std::memcpy(target, m_History.data() + m_Position, fromHistory);
        m_Position += fromHistory;
    }
    const uint64_t rest = count - fromHistory;
    if (rest == 0)
    {
        return fromHistory;
    }
    if (!m_Recording)
    {
        return fromHistory + m_Wrapped.ReadSome(target + fromHistory, rest);
    }
    // An index is kept rather than a pointer, because pulling may reallocate the history.
    const uint64_t start = m_Filled;
    const uint64_t pulled = PullIntoHistory(rest);
    if (pulled > 0)
    {
        std::memcpy(target + fromHistory, m_History.data() + start, pulled);
    }
    m_Position = m_Filled;
    return fromHistory + pulled;
}

void IHistoryBinary::Read(void* buffer, uint64_t count)
{
    const uint64_t before = m_Position;
    const uint64_t got = ReadSome(buffer, count);
    if (got < count)
    {
        // With recording on every byte delivered is kept, so the position
        // can go back; without it the wrapped stream's bytes are gone.
        if (m_Recording)
        {
            m_Position = before;
        }
        throw CDrlSuppException(21, "Trying to read " + std::to_string(count) + " bytes, only " +
                                        std::to_string(got) + " available");
    }
}

void IHistoryBinary::Skip(uint64_t count)
{
    if (count == 0)
    {
        return;
    }
    if (count == SkipToEnd)
    {
        m_Position = m_Filled;
        if (m_Recording)
        {
            // A block shorter than 1024 ends the loop. If exactly 2048 bytes are left, a third
            // call that returns 0 is what ends it.
            while (PullIntoHistory(1024) == 1024)
            {
            }
            m_Position = m_Filled;
        }
        else
        {
            m_Wrapped.Skip(SkipToEnd);
        }
        return;
    }
    const uint64_t fromHistory = std::min(count, m_Filled - m_Position);
    m_Position += fromHistory;
    const uint64_t rest = count - fromHistory;
    if (rest == 0)
    {
        return;
    }
    // Skipped bytes are still fetched and kept while recording, so that SetPosition can return to
    // them later.
    if (m_Recording)
    {
        PullIntoHistory(rest);
        m_Position = m_Filled;
    }
    else
    {
        m_Wrapped.Skip(rest);
    }
}

bool IHistoryBinary::AtEnd() const
{
    // The wrapped stream is asked only once the history is used up; after going back with
    // SetPosition there is still something to read even if the wrapped stream is at its end.
    return m_Position == m_Filled && m_Wrapped.AtEnd();
}

// Positions count from the first byte kept in the history, not from the start of the wrapped
// stream. A position equal to m_Filled is valid and makes the next read continue with the wrapped
// stream.
void IHistoryBinary::SetPosition(uint64_t position)
{
    if (position > m_Filled)
    {
        throw CDrlSuppException(24);
    }
    m_Position = position;
}

// ---------------------------------------------------------------------------
// IFileBinary
// ---------------------------------------------------------------------------

IFileBinary::IFileBinary(const std::filesystem::path& path, int32_t mode) : m_Path(path)
{
    std::ios_base::openmode openMode = std::ios_base::in | std::ios_base::binary;
    if (mode == FileMode::ReadAtEnd)
    {
        openMode |= std::ios_base::ate;
    }
    else if (mode != FileMode::Read)
    {
        // The mode is rejected before the open, so a wrong one never touches the file.
        throw std::invalid_argument("IFileBinary: open mode " + std::to_string(mode) +
                                    " is not a reading mode");
    }
    m_Stream.open(m_Path, openMode);
    if (!m_Stream.good())
    {
        // The stream does not tell why; an open of the same file through the
        // platform layer does.
        KORU::PLATFORM::COsFile probe;
        if (const std::error_code reason = probe.Open(m_Path.string(), KORU::PLATFORM::FileOpenOptions{}))
        {
            throw std::ios_base::failure("Invalid stream state", reason);
        }
        ThrowStreamFailure("Invalid stream state");
    }
}

// Works on the failure thrown by the IFileBinary constructor with the probe's reason, since
// std::ios_base::failure derives from std::system_error. A failure built from text alone carries
// the iostream category and therefore gives an empty code.
std::error_code OpenRefusal(const std::exception& e)
{
    const auto* failure = dynamic_cast<const std::system_error*>(&e);
    if (failure == nullptr || failure->code().category() != std::system_category())
    {
        return {};
    }
    return failure->code();
}

void IFileBinary::CheckState() const
{
    // fail() covers the fail and bad bits but not eof alone, so a stream that merely reached the
    // end passes.
    if (m_Stream.fail())
    {
        ThrowStreamFailure("Invalid stream state");
    }
}

void IFileBinary::Read(void* buffer, uint64_t count)
{
    if (count == 0)
    {
        return;
    }
    const std::streamsize n = boost::numeric_cast<std::streamsize>(count);
    // A skip to the end can leave the eof bit set on its own. With it set, tellg would set the
    // fail bit and return -1, and the position to go back to would be lost.
    if (m_Stream.eof() && !m_Stream.fail())
    {
        m_Stream.clear();
    }
    const std::streampos before = m_Stream.tellg();
    m_Stream.read(static_cast<char*>(buffer), n);
    // Reading exactly up to the last byte does not set the eof bit, so seeing it here means that
    // fewer than count bytes were there. Those bytes have already been copied into the caller's
    // buffer.
    if (m_Stream.eof())
    {
        // Leave the position where it was, so that the caller can go on.
        if (!m_Stream.bad() && before != std::streampos(-1))
        {
            // The short read also set the fail bit, and seekg does nothing while that is set, so
            // the clear has to come first.
            m_Stream.clear();
            m_Stream.seekg(before);
        }
        ThrowStreamFailure("IFileBinary hit EOF during reading.");
    }
    CheckState();
}

uint64_t IFileBinary::ReadSome(void* buffer, uint64_t count)
{
    if (count == 0 || AtEnd())
    {
        return 0;
    }
    const std::streamsize n = boost::numeric_cast<std::streamsize>(count);
    m_Stream.read(static_cast<char*>(buffer), n);
    const std::streamsize got = m_Stream.gcount();
    // A short read is a normal result here: with 10 bytes left and count 16 it returns 10.
    // Clearing the eof and fail bits keeps the stream usable, now positioned at the end.
    if (m_Stream.eof() && !m_Stream.bad())
    {
        m_Stream.clear();
        return static_cast<uint64_t>(got);
    }
    if (m_Stream.fail())
    {
        ThrowStreamFailure("Bad IFileBinary stream state");
    }
    return static_cast<uint64_t>(got);
}

void IFileBinary::Skip(uint64_t count)
{
    if (count == 0 || AtEnd())
    {
        return;
    }
    if (count == SkipToEnd)
    {
        // The largest streamsize tells ignore to apply no limit and run to the end of the file.
        m_Stream.ignore(std::numeric_limits<std::streamsize>::max());
    }
    else
    {
        // Skipping past the end stops there and sets only the eof bit, which CheckState lets
        // through.
        m_Stream.ignore(boost::numeric_cast<std::streamsize>(count));
    }
    CheckState();
}

bool IFileBinary::AtEnd() const
{
    // Has to come before the peek, since a failed stream also makes peek return eof and would look
    // like a normal end.
    CheckState();
    if (m_Stream.eof())
    {
        return true;
    }
    if (m_Stream.peek() == std::ifstream::traits_type::eof())
    {
        // The peek at the end set the eof bit; it is removed so that this query, const to its
        // callers, does not disturb the next tellg or read.
        m_Stream.clear();
        return true;
    }
    return false;
}

int64_t IFileBinary::Tell() const
{
    // A stream that only hit the end of file still has a position.
    if (m_Stream.eof() && !m_Stream.fail())
    {
        m_Stream.clear();
    }
    const std::streamoff position = m_Stream.tellg();
    if (position < 0)
    {
        ThrowStreamFailure("Invalid stream position");
    }
    return boost::numeric_cast<int64_t>(position);
}

void IFileBinary::Seek(SeekOrigin origin, int64_t offset)
{
    const std::streamoff off = boost::numeric_cast<std::streamoff>(offset);
    if (m_Stream.eof() && !m_Stream.fail())
    {
        m_Stream.clear();
    }
    const std::streampos before = m_Stream.tellg();
    m_Stream.seekg(off, SeekDirection(origin));
    // A refused target, such as Begin with offset -1, sets the fail bit without the bad bit. The
    // old position is then restored before throwing, so a caller that catches the failure can go
    // on reading.
    if (m_Stream.fail() && !m_Stream.bad() && before != std::streampos(-1))
    {
        m_Stream.clear();
        m_Stream.seekg(before);
        ThrowStreamFailure("Invalid stream state");
    }
    CheckState();
}

int64_t IFileBinary::Size() const
{
    return FileSystemSize(m_Path);
}

// ---------------------------------------------------------------------------
// OHeapBinary and CBinary
// ---------------------------------------------------------------------------

OHeapBinary::OHeapBinary(const OHeapBinary& other)
    : BinaryBase(), ORanAccessBinary(), m_Data(other.m_Data), m_Position(other.m_Position)
{
}

OHeapBinary::OHeapBinary(OHeapBinary&& other) noexcept
    : BinaryBase(), ORanAccessBinary(), m_Data(std::move(other.m_Data)), m_Position(other.m_Position)
{
    // A moved-from vector has no guaranteed content, so it is emptied explicitly; together with
    // position 0 this leaves the source a valid empty buffer that can be written again.
    other.m_Data.clear();
    other.m_Position = 0;
}

OHeapBinary& OHeapBinary::operator=(const OHeapBinary& other)
{
    if (this != &other)
    {
        // Copies the storage flags, which the copy and move constructors instead start at the
        // default.
        BinaryBase::operator=(other);
        m_Data = other.m_Data;
        m_Position = other.m_Position;
    }
    return *this;
}

OHeapBinary& OHeapBinary::operator=(OHeapBinary&& other) noexcept
{
    if (this != &other)
    {
        BinaryBase::operator=(other);
        m_Data = std::move(other.m_Data);
        m_Position = other.m_Position;
        other.m_Data.clear();
        other.m_Position = 0;
    }
    return *this;
}

// With 10 bytes held, position 8 and count 5, the first 2 bytes overwrite and 3 are appended,
// giving 13 bytes and position 13. The size check, the copy of overlapping input and the growth
// all come before the first byte is changed, so an exception from them leaves the content as it
// was.
void OHeapBinary::Write(const void* buffer, uint64_t count)
{
    if (count == 0)
    {
        return;
    }
    if (buffer == nullptr)
    {
        throw CDrlSuppException(2);
    }
    uint64_t end = 0;
    if (__builtin_add_overflow(m_Position, count, &end) || end > m_Data.max_size())
    {
        throw std::length_error("OHeapBinary: buffer would exceed the largest size");
    }
    const auto* source = static_cast<const uint8_t*>(buffer);
    // Bytes of this very buffer would move when it grows: copy them first.
    std::vector<uint8_t> ownBytes;
    // The built-in comparison of pointers into unrelated blocks has no specified result;
    // std::less_equal guarantees a consistent order.
    const std::less_equal<const uint8_t*> notAfter;
    if (!m_Data.empty() && notAfter(m_Data.data(), source) &&
        !notAfter(m_Data.data() + m_Data.size(), source))
    {
        ownBytes.assign(source, source + count);
        source = ownBytes.data();
    }
    // Makes room for the whole write at once, so the insert below does not reallocate.
    Reserve(end);
    // The position never exceeds the byte count: overwrite what is there,
    // append the rest.
    const uint64_t overwrite = std::min<uint64_t>(count, m_Data.size() - m_Position);
    if (overwrite > 0)
    {
        std::memcpy(m_Data.data() + m_Position, source, overwrite);
    }
    m_Data.insert(m_Data.end(), source + overwrite, source + count);
    m_Position = end;
}

int64_t OHeapBinary::Tell() const
{
    return boost::numeric_cast<int64_t>(m_Position);
}

void OHeapBinary::Seek(SeekOrigin origin, int64_t offset)
{
    if (const auto target = MemorySeekTarget(origin, offset, m_Position, m_Data.size()))
    {
        m_Position = *target;
    }
}

int64_t OHeapBinary::Size() const
{
    return boost::numeric_cast<int64_t>(m_Data.size());
}

// Growing beyond the request keeps a series of small writes from reallocating each time. An empty
// buffer asked for 100 bytes gets 8192; a capacity of 8192 asked for 8193 becomes 24576; a
// capacity of 10000 asked for 50000 gets 50000, as doubling yields only 28192.
void OHeapBinary::Reserve(uint64_t n)
{
    const uint64_t capacity = m_Data.capacity();
    if (capacity >= n)
    {
        return;
    }
    uint64_t grown = capacity;
    if (__builtin_mul_overflow(capacity, uint64_t{2}, &grown) || __builtin_add_overflow(grown, 8192u, &grown))
    {
        grown = n;
    }
    // The growth is capped at the vector's largest size, but never below n, so an impossible
    // request reaches the vector's reserve and throws there.
    grown = std::min<uint64_t>(std::max(n, grown), std::max<uint64_t>(n, m_Data.max_size()));
    m_Data.reserve(static_cast<size_t>(grown));
}

void OHeapBinary::Resize(uint64_t n)
{
    m_Data.resize(static_cast<size_t>(n));
    // Keeps the position within the bytes: shrinking from 10 to 5 bytes with position 8 moves it
    // to 5.
    m_Position = std::min(m_Position, n);
}

void OHeapBinary::Clear() noexcept
{
    // Swapping with a temporary releases the memory, whereas the vector's own clear would keep the
    // capacity.
    std::vector<uint8_t>().swap(m_Data);
    m_Position = 0;
}

// Unlike Data, which answers null for an empty buffer, this never returns null. The pointer holds
// until the vector reallocates or is freed, for example by a growing Write or by Clear.
const uint8_t* CBinary::GetData() const
{
    if (m_Data.empty())
    {
        throw CDrlSuppException(20);
    }
    return m_Data.data();
}

uint8_t* CBinary::GetData()
{
    if (m_Data.empty())
    {
        throw CDrlSuppException(20);
    }
    return m_Data.data();
}

// ---------------------------------------------------------------------------
// OFileBinary
// ---------------------------------------------------------------------------

OFileBinary::OFileBinary(const std::filesystem::path& path, int32_t mode) : m_Path(path)
{
    std::ios_base::openmode openMode = std::ios_base::out | std::ios_base::binary;
    if (mode == FileMode::Append)
    {
        // In this mode each write goes to the current end of the file, wherever Seek has moved the
        // position.
        openMode |= std::ios_base::app;
    }
    else if (mode == FileMode::Truncate)
    {
        openMode |= std::ios_base::trunc;
    }
    else
    {
        throw std::invalid_argument("OFileBinary: open mode " + std::to_string(mode) +
                                    " is not a writing mode");
    }
    m_Stream.open(m_Path, openMode);
    if (!m_Stream.good())
    {
        ThrowStreamFailure("Invalid stream state");
    }
}

void OFileBinary::CheckState() const
{
    if (!m_Stream.good())
    {
        ThrowStreamFailure("Invalid stream state");
    }
}

void OFileBinary::Write(const void* buffer, uint64_t count)
{
    if (count == 0)
    {
        return;
    }
    // The bytes may stay in the stream's buffer, so an error from the file system can surface only
    // in a later Write, Flush or Size. Flush is the way to learn of it before the destructor
    // closes the file.
    m_Stream.write(static_cast<const char*>(buffer), boost::numeric_cast<std::streamsize>(count));
    CheckState();
}

int64_t OFileBinary::Tell() const
{
    const std::streamoff position = m_Stream.tellp();
    if (position < 0)
    {
        ThrowStreamFailure("Invalid stream position");
    }
    return boost::numeric_cast<int64_t>(position);
}

void OFileBinary::Seek(SeekOrigin origin, int64_t offset)
{
    m_Stream.seekp(boost::numeric_cast<std::streamoff>(offset), SeekDirection(origin));
    // A failed seek leaves the fail bit set, with no return to the old position as in
    // IFileBinary::Seek, so later calls on this stream throw as well.
    CheckState();
}

int64_t OFileBinary::Size() const
{
    // The file system sees only what has left the stream's buffer.
    m_Stream.flush();
    // Without this check a failed flush would go unnoticed and the size returned would lack the
    // bytes that were not written.
    CheckState();
    return FileSystemSize(m_Path);
}

void OFileBinary::Flush()
{
    m_Stream.flush();
    CheckState();
}

} // namespace KORU::DRL::GENERIC
