/*
 * Writes and reads companion files made of CRC-framed records that may be read while they still
 * grow. On the writing side Create lays down the two head records, WriteFramed appends the rest,
 * and m_bEndRecordLast tells whether the next record has to overwrite an end record. On the
 * reading side Open checks the heads and the file end before records are fetched one by one.
 * Framed reads meet in ReadFramedFrom, which takes a record whole or puts the position back, with
 * a small parser for each record kind. m_Ahead reads through m_File, so code that positions m_File
 * directly releases m_Ahead first.
 */
#include "formats/qel/AcquisitionFile.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "dataaccess/PathStatus.h"
#include "formats/qel/LayoutChecks.h"
#include "formats/qel/QELFileHelper.h"
#include "formats/qel/QELUtil.h"
#include "platform/LowLevelFile.h"

#include <limits>
#include <stdexcept>

namespace KORU::OMRA::QEL
{

namespace
{

namespace FH = KORU::OMRA::StdFileHelper;
using KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO;
using KORU::OMRA::CONTAINER::CRCBufferAccess;

// These codes travel in the exceptions thrown below and are how a caller tells one failure from
// another, so the numbers are part of the interface.
constexpr uint32_t kCannotCreate = 98;
constexpr uint32_t kNotEnoughSpace = 121;
constexpr uint32_t kSpaceQueryFailed = 127;
constexpr uint32_t kMissingEndRecord = 133;
constexpr uint32_t kHeadsUnreadable = 164;
constexpr uint32_t kUnexpectedFormat = 304;
constexpr uint32_t kReadingTimeOut = 1537;
// Bytes demanded on top of each request: a check for 5,000,000 bytes asks the disk for 6,000,000.
constexpr uint64_t kSpaceReserve = 1000000;
// These count attempts, not time; the pause between two attempts belongs to
// RetryWhileBeingWritten.
constexpr int kOpenRetries = 20;
constexpr int kEndRecordRetries = 20;

// A companion whose heads or first record cannot be read is damaged; the
// exception names the file.
[[noreturn]] void ThrowUnreadable(const std::string& fullPath, uint32_t line, const std::string& text)
{
    // The line number comes from the caller, so the exception points at the check that failed and
    // not at this helper.
    COMRAContentException damaged(kHeadsUnreadable, __FILE__, line, text);
    damaged.SetFileName(fullPath);
    throw damaged;
}

// Reads one framed record at the file's position and hands the checked body
// to parse. Complete records leave the position after their tail; anything
// else puts it back where it was.
// What ReadFramedFrom needs of the file: whether count more bytes follow
// the position, and a read of count bytes into a buffer (a short read
// leaves zeros).
bool HoldsMore(CFileAccessLOWSTDIO& file, uint64_t count)
{
    const uint64_t length = file.GetLength();
    const uint64_t position = file.Tell();
    // Testing the position first and then subtracting avoids an overflow in position + count. With
    // length 152 and position 112, a count of 40 fits and 41 does not.
    return position <= length && length - position >= count;
}

bool HoldsMore(CReadAhead& file, uint64_t count)
{
    return file.Holds(count);
}

bool ReadPart(CRCBufferAccess& buffer, CFileAccessLOWSTDIO& file, uint64_t count)
{
    return ReadIntoBuffer(buffer, file, count);
}

// Reports true even after a short read, because done is not passed on. The zeros left in the
// buffer have to be caught by the later ProbeBlock and CRC checks.
bool ReadPart(CRCBufferAccess& buffer, CReadAhead& file, uint64_t count)
{
    buffer.Clear();
    buffer.Resize(count);
    uint64_t done = 0;
    // A record with an empty body asks for no bytes, so the file is not touched for it.
    if (count != 0)
    {
        file.Read(buffer.GetData(), count, done);
    }
    return true;
}

// Works in stages: frame head, length check, body, frame tail, CRC, parse. Each stage runs only if
// the one before it succeeded, and whatever stops early leaves the status at FramedNone. A framed
// length of 52, for example, needs 40 more bytes after the 12-byte frame head: 28 of body and 12
// of tail. File may be the plain file or the read-ahead copy; the HoldsMore and ReadPart overloads
// hide the difference.
template <class File, class Parse>
uint32_t ReadFramedFrom(File& file, FramingBuffers& buffers, Parse parse)
{
    const uint64_t start = file.Tell();
    buffers.m_Head.Clear();
    buffers.m_Tail.Clear();
    buffers.m_Body.Clear();
    uint32_t status = CAcquisitionReadableFile::FramedNone;
    try
    {
        FrameHead head;
        if (ReadPart(buffers.m_Head, file, FrameHead::kSize) && ProbeBlock(buffers.m_Head, head))
        {
            const uint64_t framed = head.m_FramedLength;
            // The length is checked against the file before any byte of the
            // body is allocated.
            if (framed >= FrameHead::kSize + FrameTail::kSize && HoldsMore(file, framed - FrameHead::kSize))
            {
                const uint64_t bodySize = framed - FrameHead::kSize - FrameTail::kSize;
                FrameTail tail;
                if (ReadPart(buffers.m_Body, file, bodySize) &&
                    ReadPart(buffers.m_Tail, file, FrameTail::kSize) &&
                    ProbeBlock(buffers.m_Tail, tail))
                {
                    // The CRC covers the body alone, without frame head and tail. A mismatch is
                    // reported apart from FramedNone because here both frame blocks were present
                    // and accepted.
                    if (buffers.m_Body.ComputeCRC() != tail.m_Crc)
                    {
                        status = CAcquisitionReadableFile::FramedCorrupt;
                    }
                    else
                    {
                        buffers.m_Body.SetPosition(0);
                        // The parser runs before the status is set, so a record that it rejects by
                        // throwing is not reported as complete.
                        parse(buffers.m_Body);
                        status = CAcquisitionReadableFile::FramedComplete;
                    }
                }
            }
        }
    }
    catch (const COMRAContentException&)
    {
        // Content errors count as "no such record here". That lets callers try a record kind, or
        // try again later, without handling exceptions.
        status = CAcquisitionReadableFile::FramedNone;
    }
    if (status != CAcquisitionReadableFile::FramedComplete)
    {
        // Going back to the start makes the call repeatable: a reader that follows a growing file
        // can ask again at the same place once more bytes are there.
        file.Seek(start);
    }
    return status;
}

// A forward read of the companion through its read-ahead copy; at the end
// of the complete records the bytes already read are let go.
template <class Parse> uint32_t ReadFramedAhead(CReadAhead& file, FramingBuffers& buffers, Parse parse)
{
    const uint32_t status = ReadFramedFrom(file, buffers, parse);
    // Only an unsuccessful read lets the copy go; after a complete record it is kept for the next
    // call.
    if (status != CAcquisitionReadableFile::FramedComplete)
    {
        file.DropConsumed();
    }
    return status;
}

// A record of fixed size: its body size is read and its head checked
// against the expected type (the offset is the buffer position after it).
template <class T> auto FixedParser(T& destination, uint16_t expectedType)
{
    // The destination is captured by reference and must outlive the parser. Decoding goes into a
    // copy that is assigned only after the head check, so a record of the wrong type leaves the
    // destination as it was.
    return [&destination, expectedType](CRCBufferAccess& body)
    {
        uint8_t bytes[T::kSize] = {};
        ReadComplete(body, bytes, T::kSize);
        CBlockReader in(bytes, T::kSize);
        T read = destination;
        read.Decode(in);
        CheckBlockHead(read.m_Head, expectedType, body.GetPosition());
        destination = read;
    };
}

auto IndexEntryParser(IndexEntry& destination)
{
    return [&destination](CRCBufferAccess& body)
    {
        uint8_t bytes[IndexEntry::kSize] = {};
        ReadComplete(body, bytes, IndexEntry::kSize);
        CBlockReader in(bytes, IndexEntry::kSize);
        // Decodes straight into the destination, since there is no type check afterwards that
        // could still reject the entry.
        destination.Decode(in);
    };
}

auto QuickInfoEntryParser(QuickInfoEntry& destination)
{
    return [&destination](CRCBufferAccess& body)
    {
        // These entries vary in length, so the reader spans the whole body instead of a fixed
        // size. The local object keeps a decode that throws from leaving a half-filled
        // destination.
        CBlockReader in(body.GetData(), body.GetSize());
        QuickInfoEntry read;
        read.Decode(in);
        destination = std::move(read);
    };
}

// The end record stands in the file without a frame. Writer and repair both take its bytes from
// here, so a repaired file ends exactly like a finished one.
std::vector<uint8_t> EncodedEndRecord()
{
    CBlockWriter out;
    EndRecord().Encode(out);
    return out.ToVector();
}

} // namespace

// --- Writer ----------------------------------------------------------------

CAcquisitionWritableFile::CAcquisitionWritableFile(uint16_t headType)
    : m_Guid(KORU::DRL::GENERIC::CGuid::Generate()), m_FileHead(headType),
      m_QInformation(QInformation::WriterPreset())
{
}

CAcquisitionWritableFile::~CAcquisitionWritableFile()
{
    // Without an open file, as when Create was never called, there is nothing to end.
    if (!m_File.IsOpen())
    {
        return;
    }
    try
    {
        WriteEndRecord();
    }
    catch (...)
    {
        // A destructor cannot report; a reader repairs a file without end.
    }
    m_File.Close();
}

void CAcquisitionWritableFile::Open(const std::string& folder, const std::string& fileName,
                                    const KORU::DRL::GENERIC::CGuid& guid)
{
    // Folder and GUID have to be set before Create, which builds the path from the one and copies
    // the other into the q-information.
    m_Folder = FH::NormalizePath(folder);
    m_Guid = guid;
    Create(fileName);
}

void CAcquisitionWritableFile::Create(const std::string& fileName)
{
    CheckForWriting(m_Folder, fileName);
    const std::string path = FH::Combine(m_Folder, fileName);
    if (!m_File.Open(path, CFileAccessLOWSTDIO::ModeReadWriteCreate))
    {
        throw COMRAFileException(kCannotCreate, __FILE__, __LINE__, path,
                                 "CAcquisitionWritableFile::CAcquisitionWritableFile");
    }
    // Must be cleared before the first WriteFramed, which would otherwise step back over an end
    // record that this new file does not have.
    m_bEndRecordLast = false;
    m_QInformation.m_AnalysisGuid = m_Guid;
    m_File.Seek(0);
    // The offset matches the two records written below: 52 bytes of framed file head plus 100
    // bytes of framed q-information give 152. If either size changes, the constant has to change
    // with it.
    m_FileHead.m_FirstRecordOffset = kFirstDataRecordOffset;
    m_FileHead.m_Head.m_Size = CompanionFileHead::kSize;
    m_QInformation.m_Head.m_Size = QInformation::kSize;
    CBlockWriter head;
    m_FileHead.Encode(head);
    WriteFramed(head);
    CBlockWriter q;
    m_QInformation.Encode(q);
    WriteFramed(q);
}

void CAcquisitionWritableFile::CheckDiskSpace(uint64_t byteCount)
{
    // The sum is capped at the largest 64-bit value; a wrapped sum would turn a huge request into
    // a tiny one that passes.
    const uint64_t required = byteCount > std::numeric_limits<uint64_t>::max() - kSpaceReserve
                                  ? std::numeric_limits<uint64_t>::max()
                                  : byteCount + kSpaceReserve;
    std::string message;
    const uint32_t result = DiskSizeCheck(m_Folder, required, message);
    if (result == DiskCheckResult::Enough)
    {
        return;
    }
    // Written for both failures before either exception, so the file is already closed off when
    // the caller hears of it. If the caller goes on regardless, the next WriteFramed overwrites
    // this end record.
    WriteEndRecord();
    if (result == DiskCheckResult::NotEnough)
    {
        throw COMRAFileException(kNotEnoughSpace, __FILE__, __LINE__, m_Folder, message);
    }
    throw COMRAFileException(kSpaceQueryFailed, __FILE__, __LINE__, m_Folder, "GetDiskFreeSpaceEx failed");
}

void CAcquisitionWritableFile::WriteEndRecord()
{
    if (m_bEndRecordLast)
    {
        return; // the file ends with one already
    }
    const std::vector<uint8_t> bytes = EncodedEndRecord();
    WriteComplete(m_File, bytes.data(), bytes.size());
    m_bEndRecordLast = true;
}

void CAcquisitionWritableFile::WriteFramed(const void* body, uint64_t n)
{
    // The framed length is a 32-bit field that includes the 24 bytes of frame, so the largest body
    // is 4294967295 - 24 = 4294967271 bytes. The check comes before the seek below, so a refused
    // body leaves an existing end record in place.
    if (n > std::numeric_limits<uint32_t>::max() - FrameHead::kSize - FrameTail::kSize)
    {
        throw COMRAContentException(kLayoutCode, __FILE__, __LINE__,
                                    "QEL: companion record of 4 GiB or more cannot be framed");
    }
    if (m_bEndRecordLast)
    {
        // Relies on the position still being directly behind the end record. The new frame head is
        // 12 bytes long as well and covers it exactly.
        m_File.Seek(m_File.Tell() - EndRecord::kSize);
        m_bEndRecordLast = false;
    }
    CRCBufferAccess& buffer = m_Buffers.m_Body;
    buffer.Clear();
    buffer.Reserve(n);
    FrameHead head;
    head.m_FramedLength = static_cast<uint32_t>(n + FrameHead::kSize + FrameTail::kSize);
    CBlockWriter headBytes;
    head.Encode(headBytes);
    WriteBytes(m_File, headBytes);
    // The body passes through the CRC buffer on its way to the file, so the checksum is taken over
    // the very bytes that are written. The tail goes out last, and until it is there a concurrent
    // reader gets FramedNone.
    WriteComplete(buffer, body, n);
    FrameTail tail;
    tail.m_Crc = buffer.ComputeCRC();
    WriteBufferToFile(buffer, m_File);
    CBlockWriter tailBytes;
    tail.Encode(tailBytes);
    WriteBytes(m_File, tailBytes);
}

// --- Reader ----------------------------------------------------------------

CAcquisitionReadableFile::CAcquisitionReadableFile(uint16_t headType)
    : m_Guid(KORU::DRL::GENERIC::CGuid::Generate()), m_FileHead(headType),
      m_QInformation(QInformation::WriterPreset())
{
}

CAcquisitionReadableFile::CAcquisitionReadableFile(const std::string& folder, const std::string& fileName)
    : CAcquisitionReadableFile(ResourceType::ExtensionFileHead)
{
    const uint32_t status = Open(folder, fileName);
    // Only status results are turned into an exception here; what Open throws itself, for
    // unreadable heads or a foreign format word, passes through unchanged.
    if (status != QelFileStatus::Success)
    {
        throw COMRAFileException(status, __FILE__, __LINE__, m_FullPath,
                                 "opening " + m_FullPath + " for reading failed");
    }
}

uint32_t CAcquisitionReadableFile::ReadFramed(CompanionFileHead& head)
{
    // The expected type is read from the destination itself, so the caller has to construct the
    // head with the right type before the call.
    return ReadFramedAhead(m_Ahead, m_Buffers, FixedParser(head, head.m_Head.m_Type));
}

uint32_t CAcquisitionReadableFile::ReadFramed(QInformation& record)
{
    return ReadFramedAhead(m_Ahead, m_Buffers, FixedParser(record, QInformation::kType));
}

uint32_t CAcquisitionReadableFile::ReadFramed(IndexTableHead& head)
{
    return ReadFramedAhead(m_Ahead, m_Buffers, FixedParser(head, IndexTableHead::kType));
}

uint32_t CAcquisitionReadableFile::ReadFramed(QuickInfoTableHead& head)
{
    return ReadFramedAhead(m_Ahead, m_Buffers, FixedParser(head, QuickInfoTableHead::kType));
}

uint32_t CAcquisitionReadableFile::ReadFramed(IndexEntry& entry)
{
    return ReadFramedAhead(m_Ahead, m_Buffers, IndexEntryParser(entry));
}

uint32_t CAcquisitionReadableFile::ReadFramed(QuickInfoEntry& entry)
{
    return ReadFramedAhead(m_Ahead, m_Buffers, QuickInfoEntryParser(entry));
}

uint32_t CAcquisitionReadableFile::ReadFramed(AnonymousDataRecord& record)
{
    return ReadFramedAhead(m_Ahead, m_Buffers,
                           [&record](CRCBufferAccess& body) { ReadAnonymousDataItem(body, record); });
}

uint32_t CAcquisitionReadableFile::Open(const std::string& folder, const std::string& fileName)
{
    m_Folder = FH::NormalizePath(folder);
    // Set once by ResolvePath and used twice: it decides whether missing heads are waited for, and
    // whether a missing end record matters. A file that is still being written has no end record
    // yet, so it must not be repaired.
    bool beingWritten = false;
    uint32_t status = QelFileStatus::Success;
    ResolvePath(beingWritten, status, m_FullPath, m_Folder, fileName);
    if (status != QelFileStatus::Success)
    {
        return status;
    }
    if (!m_File.Open(m_FullPath, CFileAccessLOWSTDIO::ModeReadShared))
    {
        return QelFileStatus::CannotOpen;
    }
    const uint16_t headType = m_FileHead.m_Head.m_Type;
    // Each attempt starts again from offset 0 with fresh local records. The members change only
    // when both heads were read, so a failed attempt leaves m_FileHead with its preset type for
    // the next one.
    const auto readHeads = [this, headType]
    {
        m_Ahead.Release();
        m_File.Seek(0);
        CompanionFileHead head(headType);
        QInformation q;
        if (ReadFramed(head) != FramedComplete || ReadFramed(q) != FramedComplete)
        {
            return false;
        }
        m_FileHead = head;
        m_QInformation = q;
        return true;
    };
    // Heads that a writer has not written yet are waited for; a file that
    // nobody writes has its heads or never will.
    if (!readHeads())
    {
        const RetryResult result =
            beingWritten ? RetryWhileBeingWritten(kOpenRetries, [this] { return IsBeingWritten(); }, readHeads)
                         : RetryResult::NotBeingWritten;
        if (result == RetryResult::TimedOut)
        {
            throw COMRAContentException(kReadingTimeOut, __FILE__, __LINE__,
                                        m_FullPath + " : reading time out");
        }
        // Reached without waiting when nobody was writing at the start, and also when the writer
        // went away during the retries before the heads were complete.
        if (result == RetryResult::NotBeingWritten)
        {
            ThrowUnreadable(m_FullPath, __LINE__, m_FullPath);
        }
    }
    // From here on the GUID stored in the file replaces the one generated in the constructor.
    m_Guid = m_QInformation.m_AnalysisGuid;
    if (m_FileHead.m_FormatWord != kFormatWord)
    {
        COMRAVersionException unexpected(kUnexpectedFormat, __FILE__, __LINE__,
                                         "expected version : " +
                                             std::to_string(static_cast<int32_t>(kFormatWord)) +
                                             " got : " + std::to_string(m_FileHead.m_FormatWord),
                                         m_FileHead.m_FormatWord);
        unexpected.SetFileName(m_FullPath);
        throw unexpected;
    }
    m_Ahead.Release();
    if (!beingWritten)
    {
        try
        {
            const uint64_t length = m_File.GetLength();
            // Keeps the unsigned subtraction below from wrapping on a file shorter than an end
            // record.
            if (length < EndRecord::kSize)
            {
                ThrowReadingIncomplete();
            }
            m_File.Seek(length - EndRecord::kSize);
            uint8_t bytes[EndRecord::kSize] = {};
            ReadComplete(m_File, bytes, sizeof bytes);
            CBlockReader in(bytes, sizeof bytes);
            EndRecord end;
            end.Decode(in);
            CheckBlockHead(end.m_Head, EndRecord::kType, m_File.Tell());
        }
        catch (const COMRABaseException&)
        {
            // This exception object is only logged, as a warning, and not thrown; a successful
            // repair lets Open carry on as usual.
            const COMRAContentException missing(kMissingEndRecord, __FILE__, __LINE__,
                                                m_FullPath + " : missing file end identifier");
            COMRALogHandler::LogException(missing, COMRALogHandler::LevelWarning);
            const uint32_t repaired = Repair();
            if (repaired != QelFileStatus::Success)
            {
                return repaired;
            }
        }
    }
    // The end check and the repair both leave the position elsewhere, so this has to come last.
    SeekToFirstRecordChecked();
    return QelFileStatus::Success;
}

// Works on a copy beside the original and swaps the two only when the copy is ready. m_File is
// closed at the start and opened again at the very end, so each failure status returned from here
// leaves it closed.
uint32_t CAcquisitionReadableFile::Repair()
{
    m_Ahead.Release();
    m_File.Close();
    const std::string copy = m_FullPath + ".repair";
    if (KORU::PLATFORM::CopyFileReplacing(m_FullPath, copy))
    {
        return QelFileStatus::OtherState;
    }
    // RepairCopy takes each head type other than the index one for a quick-information file, so
    // the extension file must not be given to it. Its copy goes into place unaltered.
    if (m_FileHead.m_Head.m_Type != ResourceType::ExtensionFileHead)
    {
        try
        {
            RepairCopy(copy);
        }
        catch (const std::exception&)
        {
            COMRALogHandler::Log("could not repair qel file " + m_FullPath, COMRALogHandler::LevelWarning);
            return QelFileStatus::RepairFailed;
        }
    }
    // The calls report failure as non-zero. The order matters: the original is moved aside first,
    // and if that fails the second move is not tried, so the original keeps its place.
    if (KORU::PLATFORM::MoveFileReplacing(m_FullPath, m_FullPath + ".corrupt") ||
        KORU::PLATFORM::MoveFileReplacing(copy, m_FullPath))
    {
        return QelFileStatus::OtherState;
    }
    if (!m_File.Open(m_FullPath, CFileAccessLOWSTDIO::ModeReadShared))
    {
        return QelFileStatus::CannotOpen;
    }
    return QelFileStatus::Success;
}

// Walks the copy from the start, finds where the unbroken run of complete records stops, writes an
// end record there and cuts off the rest. The copy is a different file from m_File, so it is read
// directly and not through m_Ahead.
uint32_t CAcquisitionReadableFile::RepairCopy(const std::string& copyPath)
{
    CFileAccessLOWSTDIO copy;
    if (!copy.Open(copyPath, CFileAccessLOWSTDIO::ModeReadWriteExisting))
    {
        throw std::runtime_error("cannot open " + copyPath);
    }
    const uint16_t headType = m_FileHead.m_Head.m_Type;
    const bool isIndex = headType == ResourceType::IndexFileHead;
    CompanionFileHead head(headType);
    QInformation q;
    IndexTableHead indexHead;
    QuickInfoTableHead quickHead;
    // The heads are read in file order and the chain stops at the first one missing. The file type
    // decides which table head is expected third.
    const bool headsComplete =
        ReadFramedFrom(copy, m_Buffers, FixedParser(head, headType)) == FramedComplete &&
        ReadFramedFrom(copy, m_Buffers, FixedParser(q, QInformation::kType)) == FramedComplete &&
        (isIndex ? ReadFramedFrom(copy, m_Buffers, FixedParser(indexHead, IndexTableHead::kType))
                 : ReadFramedFrom(copy, m_Buffers, FixedParser(quickHead, QuickInfoTableHead::kType))) ==
            FramedComplete;
    if (!headsComplete)
    {
        return QelFileStatus::Success;
    }
    uint64_t position = copy.Tell();
    for (;;)
    {
        // Noted before each read, so after the loop it marks the end of the last complete record.
        // The decoded entries are thrown away. A corrupt record ends the loop like a missing one,
        // and everything behind it is cut as well.
        position = copy.Tell();
        IndexEntry entry;
        QuickInfoEntry quick;
        const uint32_t status = isIndex ? ReadFramedFrom(copy, m_Buffers, IndexEntryParser(entry))
                                        : ReadFramedFrom(copy, m_Buffers, QuickInfoEntryParser(quick));
        if (status != FramedComplete)
        {
            break;
        }
    }
    copy.Seek(position);
    const std::vector<uint8_t> end = EncodedEndRecord();
    WriteComplete(copy, end.data(), end.size());
    // With complete records up to offset 5000, the 12-byte end record fills 5000 to 5011 and the
    // file is cut to 5012 bytes.
    if (!copy.SetLength(position + end.size()))
    {
        throw std::runtime_error("cannot cut " + copyPath);
    }
    if (!copy.Close())
    {
        throw std::runtime_error("cannot close " + copyPath);
    }
    return QelFileStatus::Success;
}

bool CAcquisitionReadableFile::IsAtEndRecord()
{
    m_Ahead.Release();
    // Length and position are asked for again on each call because the file may grow between
    // attempts. A position beyond the end counts as nothing left.
    const auto remaining = [this]()
    {
        const uint64_t length = m_File.GetLength();
        const uint64_t position = m_File.Tell();
        return position <= length ? length - position : 0;
    };
    const auto probe = [this]()
    {
        const uint64_t position = m_File.Tell();
        try
        {
            EndRecord end;
            return ProbeBlock(m_File, end);
        }
        catch (const COMRAContentException&)
        {
            m_File.Seek(position);
            return false;
        }
    };
    // An end record is by definition the last thing in the file, so any other number of remaining
    // bytes answers the question without reading.
    if (remaining() != EndRecord::kSize)
    {
        return false;
    }
    if (probe())
    {
        return true;
    }
    // Twelve other bytes may be the start of a record that a writer is
    // still writing; in a file that nobody writes they stay what they are.
    bool atEnd = false;
    // Returning true only stops the waiting; the answer is in atEnd. If the 12 bytes were the
    // frame head of a record with a 100-byte body, 124 bytes remain once it is written, the wait
    // ends and the result is false.
    RetryWhileBeingWritten(kEndRecordRetries, [this] { return IsBeingWritten(); },
                           [&]
                           {
                               if (remaining() > EndRecord::kSize)
                               {
                                   return true;
                               }
                               atEnd = probe();
                               return atEnd;
                           });
    return atEnd;
}

void CAcquisitionReadableFile::SeekToFirstRecordChecked()
{
    m_Ahead.Release();
    const uint64_t offset = m_FileHead.m_FirstRecordOffset;
    // An offset equal to the length is accepted: a file of 152 bytes holds just the two heads, and
    // its first data record may still come.
    if (offset > m_File.GetLength())
    {
        ThrowUnreadable(m_FullPath, __LINE__, m_FullPath + " : first data record beyond the end of the file");
    }
    m_File.Seek(offset);
}

void CAcquisitionReadableFile::SeekToFirstRecord()
{
    try
    {
        // Open calls the checked variant directly, so its failures do not go through
        // HandleCurrentException; only calls through this public method do.
        SeekToFirstRecordChecked();
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

bool CAcquisitionReadableFile::IsBeingWritten() const
{
    // Asked anew by path on each call, which lets the retry loops notice when the writer has
    // finished.
    return FH::GetPathStatus(m_FullPath) == FH::PathIsBeingWritten;
}

} // namespace KORU::OMRA::QEL
