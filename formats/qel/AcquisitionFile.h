// The companion files of a QEL analysis ("analysis.qel_idx",
// "analysis.qel_xtr", "extension.qel"), which grow record by record while an
// acquisition runs and may be read meanwhile. Every record is framed by a
// head and a tail that carries the CRC-32 of the record body, so that a
// reader accepts a record only when it is complete; a finished file ends
// with an end record.
//
// Framed record: frame head {u32 12, u16 0x5001, u16 0xBFA0, u32 N + 24},
// the N body bytes, frame tail {u32 12, u16 0x5002, u16 0xBFA0, u32 CRC}.
// File layout: framed file head (52 bytes), framed q-information (100
// bytes), the data records from offset 152, the end record.
//
// The CRC buffers belong to each file object, so two analyses read or
// written on two threads never share them.
#pragma once

#include "dataaccess/CRCBufferAccess.h"
#include "dataaccess/FileAccessLOWSTDIO.h"
#include "formats/qel/BlockView.h"
#include "formats/qel/FixedBlocks.h"
#include "formats/qel/ReadAhead.h"
#include "formats/qel/QELRecords.h"
#include "formats/qel/QuickInfoRecord.h"
#include "foundation/Guid.h"

#include <cstdint>
#include <string>

namespace KORU::OMRA::QEL
{

// The three buffers of the framed routines of one file.
struct FramingBuffers
{
    KORU::OMRA::CONTAINER::CRCBufferAccess m_Head;
    KORU::OMRA::CONTAINER::CRCBufferAccess m_Tail;
    KORU::OMRA::CONTAINER::CRCBufferAccess m_Body;
};

// Offset of the first data record of a companion file as written.
inline constexpr uint64_t kFirstDataRecordOffset = 152;

class CAcquisitionWritableFile
{
public:
    // The head type: 0x7001 for the index companion, 0x7003 for the
    // quick-information companion. A new GUID is made; the file stays
    // closed.
    explicit CAcquisitionWritableFile(uint16_t headType);
    CAcquisitionWritableFile(const CAcquisitionWritableFile&) = delete;
    CAcquisitionWritableFile& operator=(const CAcquisitionWritableFile&) = delete;
    // Ends the file with its end record unless it ends with one already
    // (failures are swallowed) and closes it.
    ~CAcquisitionWritableFile();

    // Keeps the normalised folder and the GUID, then Create(fileName).
    void Open(const std::string& folder, const std::string& fileName, const KORU::DRL::GENERIC::CGuid& guid);
    // CheckForWriting, then creates the file (others may read it, no other
    // writer may open it) and writes the framed file head and q-information.
    // COMRAFileException "CAcquisitionWritableFile::CAcquisitionWritableFile",
    // code 98, when the file cannot be created.
    void Create(const std::string& fileName);

    // Throws when the folder's file system lacks byteCount + 1,000,000 free
    // bytes: the end record is written first (the file is complete as far as
    // it goes), then COMRAFileException with the check's message, code 121,
    // or "GetDiskFreeSpaceEx failed", code 127.
    void CheckDiskSpace(uint64_t byteCount);
    // Writes the end record at the current position, unless the end record
    // is the last thing written already.
    void WriteEndRecord();
    // Writes one framed record with the n body bytes at the current
    // position. When the end record is the last thing written (after a
    // refused disk check), the record takes its place and the end record is
    // written again by the destructor, so that no record ever stands behind
    // an end record. A body of more than 2^32 - 25 bytes cannot be framed:
    // COMRAContentException code 5 before anything is written.
    void WriteFramed(const void* body, uint64_t n);
    void WriteFramed(const CBlockWriter& body) { WriteFramed(body.Data(), body.Size()); }

    const KORU::DRL::GENERIC::CGuid& GetGuid() const { return m_Guid; }
    const std::string& GetFolder() const { return m_Folder; }
    KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO& GetFile() { return m_File; }

private:
    std::string m_Folder;
    KORU::DRL::GENERIC::CGuid m_Guid;
    KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO m_File;
    CompanionFileHead m_FileHead;
    QInformation m_QInformation;
    FramingBuffers m_Buffers;
    bool m_bEndRecordLast = false;
};

class CAcquisitionReadableFile
{
public:
    // Read status of ReadFramed.
    enum : uint32_t
    {
        // No complete record of the kind at the position.
        FramedNone = 0,
        // A complete record whose CRC does not match.
        FramedCorrupt = 1,
        // A complete record, read and accepted.
        FramedComplete = 2
    };

    // The head type: 0x7001 or 0x7003. Closed until Open.
    explicit CAcquisitionReadableFile(uint16_t headType);
    // The reader of "extension.qel" (head type 0x6001), opened at once; a
    // non-zero open status throws COMRAFileException "opening " + path +
    // " for reading failed" with the status as code.
    CAcquisitionReadableFile(const std::string& folder, const std::string& fileName);
    CAcquisitionReadableFile(const CAcquisitionReadableFile&) = delete;
    CAcquisitionReadableFile& operator=(const CAcquisitionReadableFile&) = delete;
    ~CAcquisitionReadableFile() = default;

    // Opens the companion fileName of folder (or folder itself when it names
    // the file): 0 and the position at the first data record, or a status
    // of QelFileStatus. Reads the two head records, waiting up to 20 times
    // 200 ms for them; a finished file without end record is repaired
    // (the damaged one kept with ".corrupt" appended to its name).
    // Throws COMRAContentException code 1537 (being written) or 164 when the
    // heads do not arrive, COMRAVersionException code 304 for another format
    // word.
    uint32_t Open(const std::string& folder, const std::string& fileName);

    // Each reads the next framed record of its kind at the position into the
    // destination: FramedComplete and the position after the record, or
    // FramedNone / FramedCorrupt and the position unchanged.
    // A file head is checked against the destination's preset type.
    uint32_t ReadFramed(CompanionFileHead& head);
    uint32_t ReadFramed(QInformation& record);
    uint32_t ReadFramed(IndexTableHead& head);
    uint32_t ReadFramed(QuickInfoTableHead& head);
    // Index entries carry no head and are taken without a type check.
    uint32_t ReadFramed(IndexEntry& entry);
    uint32_t ReadFramed(QuickInfoEntry& entry);
    uint32_t ReadFramed(AnonymousDataRecord& record);

    // Whether exactly the end record stands at the position; waits up to
    // 20 times 200 ms while exactly 12 bytes of something else are there.
    bool IsAtEndRecord();
    const KORU::DRL::GENERIC::CGuid& GetGuid() const { return m_Guid; }
    // Sets the position to the head's first data record (logged at level
    // 256 and passed on when it fails).
    void SeekToFirstRecord();
    // True when another process holds the file open for writing.
    bool IsBeingWritten() const;
    const std::string& GetFullPath() const { return m_FullPath; }
    KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO& GetFile()
    {
        m_Ahead.Release();
        return m_File;
    }

private:
    uint32_t Repair();
    uint32_t RepairCopy(const std::string& copyPath);
    void SeekToFirstRecordChecked();

    std::string m_Folder;
    std::string m_FullPath;
    KORU::DRL::GENERIC::CGuid m_Guid;
    KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO m_File;
    // The framed reads go through it; everything that positions m_File
    // itself releases it first.
    CReadAhead m_Ahead{m_File};
    CompanionFileHead m_FileHead;
    QInformation m_QInformation;
    FramingBuffers m_Buffers;
};

} // namespace KORU::OMRA::QEL
