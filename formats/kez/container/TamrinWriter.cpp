// Writing a container: positioned writes under the read-only rules, the ID
// counter in the file header, write sessions that append blocks with their
// digests, the directory and session digest that finish a session, the file
// checksum, adding one block with compression, and the in-place repair of a
// damaged last session.
#include "formats/kez/container/Tamrin.h"

#include "foundation/Compression.h"
#include "foundation/DateTime.h"
#include "foundation/TaggedRecord.h"

#include <boost/numeric/conversion/cast.hpp>
#include <cstring>

namespace Tamrin
{

using namespace KORU::DRL::GENERIC;

// Writes first and feeds the digest only on success, so the digest covers just the bytes whose
// write was reported as done. A count of 0 succeeds without touching the file, which lets a block
// with empty content pass.
bool CTamrin::CDigestWriter::Write(uint64_t& position, const void* bytes, uint32_t count)
{
    if (count == 0)
    {
        return true;
    }
    if (!m_Owner.WriteData(position, bytes, count))
    {
        return false;
    }
    m_Digest.Update(bytes, count);
    return true;
}

// Can lift the read-only flag but does not set it. It lets a container become writable after the
// file's permissions were changed while it was loaded.
void CTamrin::RefreshReadOnly()
{
    if (!m_bReadOnly)
    {
        return;
    }
    try
    {
        KORU::PLATFORM::FileInfo info;
        if (KORU::PLATFORM::GetFileInfo(m_Path, info))
        {
            return;
        }
        if (info.kind == KORU::PLATFORM::EntryKind::Directory)
        {
            throw CDSSException(Codes::kIsDirectory, m_Path, KORU_DRL_HERE);
        }
        if ((info.permissions & 0222u) != 0)
        {
            // Cleared before closing, because CloseFile may have a write session to finish and
            // those writes pass through AssertWritable. The descriptor was opened with the old
            // access; the next OpenFile opens anew and sets the flag to match.
            m_bReadOnly = false;
            CloseFile();
        }
    }
    catch (const CDSSException&)
    {
        // A folder stays read-only.
    }
}

void CTamrin::AssertWritable()
{
    if (m_bReadOnly)
    {
        throw CDSSException(Codes::kReadOnly, m_Path, KORU_DRL_HERE);
    }
}

// Advances position only on success. A failed seek or write gives false, while a read-only
// container or a file changed on disk throws, so callers have to expect both. The loaded state is
// dropped first, even if the write then fails.
bool CTamrin::WriteData(uint64_t& position, const void* bytes, uint32_t count)
{
    // What the window holds may be written over, and the file is no longer
    // the one last loaded.
    ForgetWindow();
    SetLoadedState(CFileState());
    RefreshReadOnly();
    AssertWritable();
    try
    {
        if (!m_bOpen)
        {
            OpenFile(true);
        }
        // Reads are positioned and leave the descriptor's own position alone, so each write has to
        // seek first.
        std::error_code error = m_File.Seek(position);
        uint64_t done = 0;
        if (!error)
        {
            error = m_File.Write(bytes, count, done);
        }
        if (error)
        {
            throw CFileError(error, m_Path);
        }
        m_Position = position + count;
        position = m_Position;
        Touch();
        return true;
    }
    catch (const CFileError&)
    {
        ProxyReportError("Tamrin: Write error on " + m_Path + " @" + FormatNumber(m_Position) + " for " +
                         FormatNumber(count) + " bytes.");
        return false;
    }
}

// Leaves m_Position behind the file header, wherever it was before. Code that appends therefore
// needs a position of its own, as m_WritePosition is for a write session.
void CTamrin::WriteHeader()
{
    if (!m_bOpen)
    {
        OpenFile(true);
    }
    OHeapBinary header;
    header.Write(kSignature, sizeof kSignature);
    Write(header, m_IdCounter);
    Write(header, uint32_t{0});
    ForgetWindow();
    SetLoadedState(CFileState());
    std::error_code error = m_File.Seek(0);
    uint64_t done = 0;
    if (!error)
    {
        error = m_File.Write(header.Data(), header.GetCount(), done);
    }
    if (error)
    {
        throw CFileError(error, m_Path);
    }
    m_Position = kFileHeaderSize;
    // Cleared only once the write has succeeded, so that CloseFile tries again after a failure.
    m_bHeaderDirty = false;
    Touch();
}

// The raised counter is written to the file before the ID is handed out, so an ID in use is not
// given out again after a restart: with the counter at 7 the caller gets 7 and the file holds 8.
// If the write throws, the number is skipped.
uint32_t CTamrin::GetNextID()
{
    RefreshReadOnly();
    AssertWritable();
    const uint32_t id = m_IdCounter;
    m_bHeaderDirty = true;
    m_IdCounter = id + 1;
    WriteHeader();
    return id;
}

// There is one write session at a time; if one is open it is returned and number is ignored. The
// list owns the session, and m_pWriteSession only points to it.
CTamrin::CWriteSession& CTamrin::OpenWriteSession(uint32_t number)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_bReadOnly)
    {
        throw CDSSException(Codes::kReadOnly, m_Path, KORU_DRL_HERE);
    }
    if (m_pWriteSession == nullptr)
    {
        // The session starts at the chain end, over the old file checksum. Until CloseWriteSession
        // the file therefore has no valid checksum behind its chain.
        auto session = std::make_unique<CWriteSession>(*this, number, m_ChainEnd);
        m_pWriteSession = session.get();
        AddSession(std::move(session));
    }
    return *m_pWriteSession;
}

CTamrin::CWriteSession::CWriteSession(CTamrin& owner, uint32_t number, uint64_t start)
    : CSession(owner, start), m_SessionDigest(owner), m_WritePosition(start)
{
    SessionHeader header;
    header.m_Number = number;
    uint8_t raw[kSessionHeaderSize];
    header.Encode(raw);
    // The header goes out without length and directory offset, which Finish fills in later. It is
    // written past the session digest because its bytes will still change.
    if (!m_Owner.WriteData(m_WritePosition, raw, kSessionHeaderSize))
    {
        throw CDSSException(Codes::kSessionHeaderWrite, KORU_DRL_HERE);
    }
    m_Number = number;
    m_Reserved = {0, 0, 0};
    m_Length = 0;
}

// Takes over the place of the other session but finds the blocks by scanning the file, not by
// copying the other's directory. The session number is not taken over; RepairInPlace passes it to
// OpenWriteSession.
void CTamrin::CSession::TransferStatus(CSession& other)
{
    m_Start = other.m_Start;
    m_DigestPosition = other.m_DigestPosition;
    m_Reserved = other.m_Reserved;
    m_Length = other.m_Length;
    uint64_t end = 0;
    if (!RebuildDirectory(end))
    {
        ProxyReportError("couldn't rebuild-directory while CSession::TransferStatus!");
    }
}

void CTamrin::CWriteSession::TransferStatus(CSession& other)
{
    // Must come first: it sets the start and length that the write position is computed from, and
    // the directory whose blocks are fed to the digest.
    CSession::TransferStatus(other);
    m_WritePosition = m_Start + m_Length;
    // The session digest covers every block of the directory, also those
    // taken over by scanning.
    FeedBlockDigests(m_SessionDigest.GetMd5());
}

// Lays a block down as header, stored bytes, digest and reserve. The block digest covers header
// and stored bytes, the session digest covers the block digests, and the reserve is in neither.
// The directory entry is added only after everything was written.
void CTamrin::CWriteSession::AddDataBlockDirect(uint32_t id, uint32_t type, uint32_t flags, const CKeys& keys,
                                                const CBinary& stored, uint32_t reserve, bool compressed)
{
    const uint64_t blockStart = m_WritePosition;
    DataBlockHeader header;
    header.m_Magic = compressed ? kCompressedMagic : kPlainMagic;
    // Throws when the size does not fit into 32 bits, where a plain cast would cut it off.
    header.m_StoredLength = boost::numeric_cast<uint32_t>(stored.GetCount());
    header.m_Reserve = reserve;
    header.m_Type = type;
    header.m_Id = id;
    header.m_Flags = flags;
    header.SetKeys(keys);
    uint8_t raw[kBlockHeaderSize];
    header.Encode(raw);
    CDigestWriter block(m_Owner);
    bool ok = block.Write(m_WritePosition, raw, kBlockHeaderSize) &&
              block.Write(m_WritePosition, stored.Data(), header.m_StoredLength);
    if (ok)
    {
        const CBinary digest = block.GetDigest();
        ok = m_SessionDigest.Write(m_WritePosition, digest.Data(), kDigestSize);
    }
    if (ok && reserve != 0)
    {
        const std::vector<uint8_t> spaces(reserve, 0x20);
        ok = m_Owner.WriteData(m_WritePosition, spaces.data(), reserve);
    }
    if (!ok)
    {
        throw CDSSException(Codes::kBlockWrite, KORU_DRL_HERE);
    }
    // The room noted is stored bytes plus reserve, without header and digest: 300 stored and 50
    // reserve give 350.
    m_Directory.Add(type, blockStart, id, flags, keys, reserve + header.m_StoredLength);
}

// Mode 1 compresses and keeps the result unless it is larger than the content: 1000 bytes packed
// to 400 are stored compressed, packed to 1010 they are stored plain. Mode 2 means the content is
// already compressed and only gets the matching magic. Other modes store it plain.
void CTamrin::CWriteSession::AddDataBlock(uint32_t id, uint32_t type, uint32_t flags, const CKeys& keys,
                                          const CBinary& content, int mode, uint32_t reserve)
{
    if (mode == 1)
    {
        CBinary compressed;
        if (CompressBinary(content, compressed, kCompressionLevel) && compressed.GetCount() <= content.GetCount())
        {
            AddDataBlockDirect(id, type, flags, keys, compressed, reserve, true);
            return;
        }
    }
    AddDataBlockDirect(id, type, flags, keys, content, reserve, mode == 2);
}

// Ends the session by writing the directory, then the digest, and the completed header last. If
// the process stops before that last step, the header still marks the session as unfinished and
// the next load rebuilds it.
void CTamrin::CWriteSession::Finish(CBinary& digest, uint64_t& start)
{
    start = m_Start;
    const uint64_t directoryStart = m_WritePosition;
    // Taken before the directory is written, so it covers the blocks and nothing behind them.
    digest = m_SessionDigest.GetDigest();
    m_Directory.WriteOut(m_Owner.GetNextID(), *this);
    m_DigestPosition = m_WritePosition;
    m_Owner.WriteData(m_WritePosition, digest.Data(), kDigestSize);
    const uint64_t end = m_WritePosition;
    uint8_t raw[kSessionHeaderSize];
    uint64_t at = m_Start;
    // The header is read back to keep its other fields, and its magic shows that m_Start really
    // points at a session before anything is written over.
    if (!m_Owner.ReadData(at, raw, kSessionHeaderSize))
    {
        ProxyReportError("CTamrin::CWriteSession::Finish(): Cannot read in header!");
        throw CDSSException(Codes::kBlockWrite, "session header unreadable", KORU_DRL_HERE);
    }
    SessionHeader header = SessionHeader::Decode(raw);
    if (header.m_Magic != kSessionMagic)
    {
        ProxyReportError("Session:Finish: Magic mismatch @ " + FormatNumber(m_Start) + " is: " +
                         FormatHex32(header.m_Magic) + " but should be: " + FormatHex32(kSessionMagic));
        throw CDSSException(Codes::kBlockWrite, "session header magic mismatch", KORU_DRL_HERE);
    }
    // Both values count from the session's start: with start 1000, directory at 5000 and end at
    // 5600 the offset is 4000 and the length 4600.
    header.m_Length = boost::numeric_cast<uint32_t>(end - m_Start);
    header.m_DirectoryOffset = boost::numeric_cast<uint32_t>(directoryStart - m_Start);
    header.Encode(raw);
    at = m_Start;
    if (!m_Owner.WriteData(at, raw, kSessionHeaderSize))
    {
        // A session whose header still says "unfinished" must not pass for
        // a finished one.
        ProxyReportError("CTamrin::CWriteSession::Finish(): Cannot re-write header!");
        throw CDSSException(Codes::kBlockWrite, "session header not rewritten", KORU_DRL_HERE);
    }
    m_Length = header.m_Length;
    m_DigestRecord = digest;
}

// Finishes the open session, replaces it in the list by one read back from disk, and extends the
// chain behind it. Without an open session it does nothing.
void CTamrin::CloseWriteSession()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_pWriteSession == nullptr)
    {
        return;
    }
    try
    {
        CWriteSession& session = *m_pWriteSession;
        // A session without blocks gets a small free block, so that its directory has an entry.
        if (session.m_Directory.GetEntries().empty())
        {
            CBinary placeholder;
            Write(placeholder, uint32_t{0});
            session.AddDataBlock(GetNextID(), DATABLOCK_FREE, 3, EmptyKeys(), placeholder, 0, 0);
        }
        CBinary digest;
        uint64_t start = 0;
        session.Finish(digest, start);
        // Copied because the session is destroyed before the comparison below.
        const uint32_t length = session.m_Length;
        // Removed while it is still the write session, so that the checksum
        // is not written over the session at the old chain end.
        std::unique_ptr<CSession> removed = RemoveSession(&session);
        // Must be cleared before the session is destroyed, and also before WriteChecksum below,
        // which does nothing while a write session is set.
        m_pWriteSession = nullptr;
        removed.reset();
        auto reread = std::make_unique<COldSession>(*this, start);
        if (reread->m_Length != length)
        {
            ProxyReportError("CTamrin::CloseWriteSession: Length of WriteSession(@" + FormatNumber(start) +
                             ") != OldSession!");
        }
        const uint64_t next = start + reread->m_Length;
        // RemoveSession has rebuilt the file digest without this session, so adding it here feeds
        // its digest exactly once.
        AddSession(std::move(reread));
        SeekTo(next);
        uint64_t at = next;
        const uint8_t zero[4] = {0, 0, 0, 0};
        if (!WriteData(at, zero, 4))
        {
            ProxyReportError("Tamrin::CloseWriteSession: Cannot write pointer to next session");
        }
        // The chain ends behind the zero word: a session at 1000 with length 4600 has the word at
        // 5600, and 5604 becomes the chain end and the place of the checksum.
        m_ChainEnd = m_Position;
        WriteChecksum();
    }
    catch (const CFileError& e)
    {
        m_pWriteSession = nullptr;
        throw CDSSException(Codes::kClassLibrary, CMFCException::GetMFCMessage(&e), KORU_DRL_HERE);
    }
}

// Does nothing while a write session is open, because the bytes at the old chain end then belong
// to that session. CloseWriteSession calls it again afterwards.
void CTamrin::WriteChecksum()
{
    if (m_ChainEnd == 0 || m_ChainEnd == 0xFFFFFFFF || m_pWriteSession != nullptr)
    {
        return;
    }
    const CBinary checksum = GetChecksum();
    uint64_t at = m_ChainEnd;
    if (!WriteData(at, checksum.Data(), kChecksumSize))
    {
        ProxyReportError("CTamrin::WriteChecksum(): Failed to write checksum info");
        throw CDSSException(Codes::kBlockWrite, "checksum not written", KORU_DRL_HERE);
    }
    // Whatever lay behind the old checksum is no part of the container.
    ForgetWindow();
    SetLoadedState(CFileState());
    m_KnownLength = 0;
    const std::error_code error = m_File.SetLength(m_ChainEnd + kChecksumSize);
    if (error)
    {
        ProxyReportError("CTamrin::WriteChecksum(): Failed to write checksum info");
        throw CDSSException(Codes::kBlockWrite, "file not cut behind the checksum", KORU_DRL_HERE);
    }
}

// Data can be added to the running digest but not taken out, so after a session was removed or
// changed it is built again from all session digests in list order.
void CTamrin::RecomputeChecksum()
{
    m_FileDigest.Reset();
    for (const auto& session : m_Sessions)
    {
        if (!session->m_DigestRecord.IsEmpty())
        {
            m_FileDigest.Update(session->m_DigestRecord);
        }
    }
    WriteChecksum();
}

// Hands ownership to the caller, or null if the session is not in the list. The session's bytes in
// the file stay as they are; only the list and the checksum change.
std::unique_ptr<CTamrin::CSession> CTamrin::RemoveSession(CSession* session)
{
    for (auto it = m_Sessions.begin(); it != m_Sessions.end(); ++it)
    {
        if (it->get() == session)
        {
            std::unique_ptr<CSession> removed = std::move(*it);
            m_Sessions.erase(it);
            RecomputeChecksum();
            return removed;
        }
    }
    ProxyReportError("Tamrin::RemoveSession: Couldn't find the given session!");
    return nullptr;
}

bool CTamrin::HasFreeDiskSpace(uint64_t minimum)
{
    uint64_t freeBytes = 0;
    CFileHelper::GetFreeBytesOn(m_Path, freeBytes);
    // More than 4 GiB free passes by the high half alone. Without that test exactly 4294967296
    // free bytes would look like 0 in the low half.
    return (freeBytes >> 32) != 0 || (freeBytes & 0xFFFFFFFFu) >= minimum;
}

// Counts the directory that the open session still has to write, plus a margin of 100000 bytes:
// without a write session, 50000 bytes need 150000 free.
bool CTamrin::HasRoomFor(uint32_t n)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    uint64_t need = n;
    if (m_pWriteSession != nullptr)
    {
        need += m_pWriteSession->m_Directory.GetPlannedSize() + 2u;
    }
    uint64_t freeBytes = 0;
    CFileHelper::GetFreeBytesOn(m_Path, freeBytes);
    return (freeBytes >> 32) != 0 || freeBytes >= need + 100000;
}

// Picks the smallest room that any session offers, to leave large free blocks for large content:
// of 500 and 320 the 320 is taken. On equal rooms the earlier session wins. An ID of 0 means
// nothing was found.
bool CTamrin::FindBestFreeBlock(uint32_t n, uint32_t& id, uint32_t& room, CSession*& session)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    id = 0;
    room = 0;
    session = nullptr;
    for (const auto& each : m_Sessions)
    {
        uint32_t r = 0;
        const uint32_t found = each->FindBestFreeBlock(n, &r);
        if (found != 0 && (id == 0 || r < room))
        {
            id = found;
            room = r;
            session = each.get();
        }
    }
    return id != 0;
}

// Adds a block and returns its new ID. The block goes into a fitting free block of some session if
// there is one, otherwise to the end of the open write session.
uint32_t CTamrin::AddDataBlockDirect(uint32_t type, uint32_t flags, const CKeys& keys, const CBinary& content,
                                     uint32_t reserve)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (type == DATABLOCK_ANALYSIS_DATA_SUMMARY)
    {
        CKeys summaryKeys = keys;
        summaryKeys[2] = CKey::Empty();
        const CSearchOptions options(DATABLOCK_ANALYSIS_DATA_SUMMARY, summaryKeys);
        // The container is filled from the blocks already present before the new one is written.
        // The new content is then appended once below and is not counted twice.
        if (GetSummaryContainer(options, false) == nullptr)
        {
            FillSummaryContainerWith(options);
        }
        CSummaryContainer* container = GetSummaryContainer(options, true);
        Write(container->m_Data, content);
        ++container->m_Count;
    }
    const uint32_t id = GetNextID();
    CBinary compressed;
    const bool isCompressed = CompressBinary(content, compressed, kCompressionLevel) &&
                              compressed.GetCount() < content.GetCount();
    const CBinary& stored = isCompressed ? compressed : content;
    // Added in 64 bits so that the sum cannot wrap; the cast then throws if it exceeds 32 bits.
    const uint64_t need64 = stored.GetCount() + static_cast<uint64_t>(reserve);
    const uint32_t need = boost::numeric_cast<uint32_t>(need64);
    uint32_t freeId = 0;
    uint32_t freeRoom = 0;
    CSession* freeSession = nullptr;
    if (FindBestFreeBlock(need, freeId, freeRoom, freeSession))
    {
        if (freeSession->ReplaceDataBlock(freeId, type, id, flags, keys, stored, isCompressed ? 2 : 0, reserve))
        {
            CBinary digest;
            // Replacing bytes inside a session makes its digest outdated, and the file checksum
            // depends on that digest, hence this order.
            freeSession->ComputeDigest(digest, true);
            RecomputeChecksum();
            return id;
        }
        ProxyReportError("CTamrin::AddDataBlockDirect(): Changing freeblock failed! This should not happen and "
                         "indicates a program error. I will proceed by adding to the Tamrin-File, your data is most "
                         "probably safe. Contact KORU!");
    }
    CWriteSession& session = OpenWriteSession(0);
    // Asked after the session is open, so that its planned directory is part of the estimate.
    if (!HasRoomFor(need))
    {
        throw CDSSException(Codes::kDiskFull, m_Path, FormatNumber(need64), KORU_DRL_HERE);
    }
    session.AddDataBlock(id, type, flags, keys, stored, isCompressed ? 2 : 1, reserve);
    // Closing here limits the size of a directory; the next block opens a new session. A session
    // below the limit stays open for further blocks until it is closed explicitly or with the
    // file.
    if (session.m_Directory.GetEntries().size() >= kMaxBlocksPerSession)
    {
        CloseWriteSession();
    }
    FlushAll();
    return id;
}

uint32_t CTamrin::AddComment(const CString& text)
{
    CBinary buffer;
    Write(buffer, text);
    return AddDataBlockDirect(DATABLOCK_COMMENT, 0, EmptyKeys(), buffer, 0);
}

void CTamrin::FlushFile()
{
    // Writes go straight to the descriptor; there is no buffer of our own
    // to flush.
}

// Writes a damaged last session anew over itself, keeping its blocks where they are. No write
// session may be open, or OpenWriteSession would return that one.
void CTamrin::RepairInPlace(std::unique_ptr<COldSession> damaged)
{
    SeekTo(damaged->m_Start);
    // Setting the chain end back makes the new session begin at the damaged one's start, so its
    // fresh header replaces the old one.
    m_ChainEnd = damaged->m_Start;
    CWriteSession& session = OpenWriteSession(damaged->m_Number);
    // The damaged session must live until its start and length are taken over here. Closing then
    // writes the directory behind the blocks found by the scan.
    session.TransferStatus(*damaged);
    damaged.reset();
    CloseWriteSession();
    // Added after the repair is closed, so the note takes the normal way of a new block and does
    // not become part of the repaired session while that is being finished.
    AddComment(CDateTime::NowUTC().FormatUTC("auto-repaired on %A, %Y-%m-%d  %H:%M:%S"));
    m_bReopenNeeded = true;
}

} // namespace Tamrin
