// Opening a container: the file, its header, the session chain with the
// rebuild of an unfinished or damaged session, and the file checksum; reads
// at a position with the believed position kept.
#include "formats/kez/container/Tamrin.h"

#include "foundation/TaggedRecord.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

#include <cstring>

namespace Tamrin
{

using namespace KORU::DRL::GENERIC;

namespace
{

// The mode is one value for the whole process, read-only until SetOpenMode changes it. As a
// function-local static it is constructed on first use, so static initialisers elsewhere can
// already call it.
std::atomic<CTamrin::EOpenMode>& OpenMode()
{
    static std::atomic<CTamrin::EOpenMode> mode{CTamrin::EOpenMode::ReadOnly};
    return mode;
}

[[noreturn]] void ThrowFileError(const std::error_code& error, const CString& path,
                                 const SourceLocation& where)
{
    const CFileError failure(error, path);
    throw CMFCException(&failure, where);
}

// Covers both limits, the one per process and the one for the whole system, because giving a
// descriptor back can help with either.
bool IsOutOfDescriptors(const std::error_code& error)
{
    return error == std::errc::too_many_files_open || error == std::errc::too_many_files_open_in_system;
}

} // namespace

// Keeps the low 32 bits of the seconds, so the stamp wraps: 4294967296 becomes 0.
uint32_t TamrinNow()
{
    return static_cast<uint32_t>(static_cast<uint64_t>(KORU::PLATFORM::NowSeconds()) & 0xFFFFFFFFu);
}

// OpenFile reads the mode at the moment it opens, so a descriptor that is already open keeps the
// access it was opened with.
void CTamrin::SetOpenMode(EOpenMode mode)
{
    OpenMode() = mode;
}

CTamrin::EOpenMode CTamrin::GetOpenMode()
{
    return OpenMode();
}

void CTamrin::Touch()
{
    m_LastAccess = TamrinNow();
}

// Either loads an existing file or creates one that holds just a header and a checksum. Damage
// found in the session chain does not throw: the container is constructed with the sessions that
// could be read and with m_bChecksumValid false.
CTamrin::CTamrin(const CString& path, bool mustExist) : m_Path(CFileHelper::NormalizePath(path))
{
    try
    {
        KORU::PLATFORM::FileInfo info;
        const std::error_code error = KORU::PLATFORM::GetFileInfo(m_Path, info);
        if (!error)
        {
            if (info.kind == KORU::PLATFORM::EntryKind::Directory)
            {
                throw CDSSException(Codes::kIsDirectory, m_Path, KORU_DRL_HERE);
            }
            // Looks at the write bits of owner, group and others: 0644 leaves 0200 and counts as
            // writable, 0444 leaves 0. OpenFile sets the flag again from the access it really
            // opens with.
            m_bReadOnly = (info.permissions & 0222u) == 0;
            OpenFile(false);
            m_Position = 0;
            const uint64_t size = FileLength();
            // Without this test a file shorter than header plus checksum would put the chain end
            // inside the header or, by unsigned wrap, far behind the file.
            if (size >= kFileHeaderSize + kChecksumSize)
            {
                m_ChainEnd = size - kChecksumSize;
            }
            CheckTamrinHeader();
            // Taken before the sessions are read, so a change made by someone else during the
            // reading shows up later as a difference in IsLoadCurrent.
            SetLoadedState(CFileState(m_Path));
            if (!ReadSessions())
            {
                m_bChecksumValid = false;
                return;
            }
            m_bChecksumValid = CheckChecksum();
            return;
        }
        // Only a missing file may go on to be created. Another failure, such as a folder without
        // access, must not end in createOrTruncate below.
        if (!KORU::PLATFORM::IsMissingError(error))
        {
            throw CFileError(error, m_Path);
        }
        if (mustExist)
        {
            throw CDSSException(Codes::kMissing, m_Path + " should exist!", KORU_DRL_HERE);
        }
        if (!HasFreeDiskSpace(150000))
        {
            throw CDSSException(Codes::kDiskFull, m_Path, "150000", KORU_DRL_HERE);
        }
        {
            // This handle just makes the empty file. OpenFile then opens it in the usual way, so
            // that the open count, the access flag and the file's identity are recorded as for any
            // other container.
            KORU::PLATFORM::COsFile created;
            KORU::PLATFORM::FileOpenOptions options;
            options.write = true;
            options.createOrTruncate = true;
            options.denyOtherWriters = true;
            const std::error_code createError = created.Open(m_Path, options);
            if (createError)
            {
                ThrowFileError(createError, m_Path, KORU_DRL_HERE);
            }
        }
        OpenFile(false);
        WriteHeader();
        // WriteHeader leaves m_Position directly behind the header, which is the chain end of a
        // container without sessions.
        m_ChainEnd = m_Position;
        WriteChecksum();
        m_bChecksumValid = true;
    }
    catch (const CFileError& e)
    {
        CloseFile();
        throw CDSSException(Codes::kClassLibrary, CMFCException::GetMFCMessage(&e), KORU_DRL_HERE);
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the file has to
        // be closed here to keep s_OpenFileCount right.
        CloseFile();
        throw;
    }
}

// Errors are reported and not passed on, because an exception leaving a destructor ends the
// process.
CTamrin::~CTamrin()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    try
    {
        if (m_pWriteSession != nullptr)
        {
            CloseWriteSession();
        }
    }
    catch (const std::exception& e)
    {
        ProxyReportError(CString("CTamrin::~CTamrin: ") + e.what());
    }
    // Cleared even if closing the session failed. Otherwise CloseFile would try to finish it again
    // through a pointer into the list emptied on the next line.
    m_pWriteSession = nullptr;
    m_Sessions.clear();
    CloseFile();
    m_Summaries.clear();
}

// Does nothing on an open file. With checkChanged it refuses a file that differs from the state
// CloseFile recorded, since the positions held in memory would no longer fit it. The constructor
// passes false because it has no earlier state to compare with.
void CTamrin::OpenFile(bool checkChanged)
{
    if (m_bOpen)
    {
        return;
    }
    if (checkChanged && WasChangedWithoutUs())
    {
        throw CDSSException(Codes::kChangedOnDisk, m_Path, KORU_DRL_HERE);
    }
    if (s_OpenFileCount > kMaxOpenFiles)
    {
        CloseOldestFile(this);
    }
    bool writable = false;
    if (GetOpenMode() == EOpenMode::ReadWriteForTests)
    {
        KORU::PLATFORM::FileInfo info;
        // If the file's information cannot be read, writable stays false and the open below
        // reports what is wrong.
        writable = !KORU::PLATFORM::GetFileInfo(m_Path, info) && (info.permissions & 0222u) != 0;
    }
    KORU::PLATFORM::FileOpenOptions options;
    options.write = writable;
    std::error_code error = m_File.Open(m_Path, options);
    if (IsOutOfDescriptors(error))
    {
        // The process ran out of descriptors (Debian's default limit is far
        // below the number of containers that may be open): give one back.
        CloseOldestFile(this);
        error = m_File.Open(m_Path, options);
    }
    if (error)
    {
        ThrowFileError(error, m_Path, KORU_DRL_HERE);
    }
    m_bReadOnly = !writable;
    m_bOpen = true;
    // The length and the window belong to the earlier descriptor and must be fetched again through
    // the new one.
    m_KnownLength = 0;
    ForgetWindow();
    Touch();
    ++s_OpenFileCount;
    // The identity is taken at the first open, before the container is in
    // the shared list (where other threads compare it); a reopen finds the
    // same file, or the change check above refused it.
    KORU::PLATFORM::FileInfo info;
    if (!m_bIdentityKnown && !KORU::PLATFORM::GetFileInfo(m_Path, info))
    {
        m_Device = info.device;
        m_Inode = info.inode;
        m_bIdentityKnown = true;
    }
}

// Finishes pending work while the descriptor is still open, then closes. A failure in that work is
// reported but does not keep the file open.
void CTamrin::CloseFile()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!m_bOpen)
    {
        return;
    }
    try
    {
        if (m_pWriteSession != nullptr)
        {
            CloseWriteSession();
        }
        // In GetNextID the flag outlives the call only when WriteHeader threw, so this is a second
        // attempt at storing the counter.
        if (m_bHeaderDirty)
        {
            WriteHeader();
        }
    }
    catch (const std::exception& e)
    {
        ProxyReportError(CString("CTamrin::CloseFile: ") + e.what());
    }
    ForgetWindow();
    m_File.Close();
    m_bOpen = false;
    m_KnownLength = 0;
    --s_OpenFileCount;
    try
    {
        // Recorded after the last write of our own, so that WasChangedWithoutUs sees only what
        // others did while the file was closed.
        GetFileState(m_FileState);
    }
    catch (const std::exception& e)
    {
        ProxyReportError(CString("CTamrin::CloseFile: ") + e.what());
    }
}

// Returns false when the file ends early and throws on a read error. The position moves by what
// was really read: asking for 4 bytes at 100 with 2 left gives false and position 102.
bool CTamrin::ReadData(uint64_t& position, void* buffer, uint32_t count)
{
    // Reads are positioned, so the file's own position never drifts from
    // the believed one.
    const uint64_t done = ReadSomeAt(position, buffer, count);
    position = m_Position;
    return done == count;
}

// Reopens a closed file, with the change check. The result may be smaller than count at the end of
// the file, and m_Position moves only if the read succeeded.
uint64_t CTamrin::ReadSomeAt(uint64_t position, void* buffer, uint64_t count)
{
    if (!m_bOpen)
    {
        OpenFile(true);
    }
    uint64_t done = 0;
    const std::error_code error = m_File.ReadAt(position, buffer, count, done);
    if (error)
    {
        ThrowFileError(error, m_Path, KORU_DRL_HERE);
    }
    m_Position = position + done;
    Touch();
    return done;
}

// Gives a pointer to the file's bytes from start on, out of the window if possible, else by taking
// the read ahead, else by reading. With a window at 1000 of 500 bytes, start 1200 and want 100
// give offset 200 and 300 available. At the end of the file available can be less than want, so
// callers must check it. The pointer holds only until the window next moves or is released.
const uint8_t* CTamrin::WindowBytes(uint64_t start, uint64_t want, uint64_t& available)
{
    // A start exactly at the window's end still counts as inside, with nothing kept, so that a
    // front-to-back reader can take the read ahead there. Testing the lower bound first keeps the
    // subtraction from wrapping.
    const bool inWindow = m_bOpen && m_WindowSize != 0 && start >= m_WindowStart && start - m_WindowStart <= m_WindowSize;
    if (inWindow && m_WindowSize - (start - m_WindowStart) >= want)
    {
        const uint64_t offset = start - m_WindowStart;
        available = m_WindowSize - offset;
        Touch();
        return m_Window.data() + m_WindowBase + offset;
    }
    if (inWindow && TakeReadAhead(start) && m_WindowSize >= want)
    {
        available = m_WindowSize;
        Touch();
        return m_Window.data() + m_WindowBase;
    }
    // A read ahead still outstanding is left alone: it reads into m_Ahead,
    // not the window, and is taken when the window comes to its offset
    // again, or cancelled by the next one started.
    const uint64_t size = std::max<uint64_t>(want, kReadWindow);
    // The window's bytes from start on are kept and only the rest is read.
    const uint64_t kept = inWindow ? m_WindowSize - (start - m_WindowStart) : 0;
    // Growing preserves the old contents, which the move below still needs.
    if (m_Window.size() < size)
    {
        m_Window.resize(size);
    }
    if (kept != 0)
    {
        // Source and target can overlap in the same buffer, hence memmove.
        std::memmove(m_Window.data(), m_Window.data() + m_WindowBase + (start - m_WindowStart), kept);
    }
    // Emptied before reading: should the read throw, no window is left that describes bytes
    // already moved.
    m_WindowSize = 0;
    m_WindowBase = 0;
    const uint64_t previousStart = m_WindowStart;
    const uint64_t got = kept + ReadSomeAt(start + kept, m_Window.data() + kept, size - kept);
    m_WindowStart = start;
    m_WindowSize = got;
    available = got;
    // A miss behind the window's start (a block that straddles its end) is
    // reading front to back; the same start asked again for more bytes (one
    // large block) is not, nor is the end of the file.
    if (inWindow && start > previousStart && got == size)
    {
        StartReadAhead();
    }
    return m_Window.data();
}

// Joins the rest of the window to the finished read ahead without moving the bytes read. These lie
// in m_Ahead behind kReadWindow bytes of headroom, and the kept bytes are copied right in front of
// them: 100 kept bytes go to kReadWindow - 100. The start must lie within the window or at its
// end. On false the window is unchanged.
bool CTamrin::TakeReadAhead(uint64_t start)
{
    const uint64_t end = m_WindowStart + m_WindowSize;
    const uint64_t kept = end - start;
    // The read ahead must begin exactly where the window ends, or the joined bytes would have a
    // gap. More kept bytes than headroom would make base wrap.
    if (!m_ReadAhead.IsPending() || m_ReadAhead.Offset() != end || kept > kReadWindow)
    {
        return false;
    }
    std::error_code error;
    uint64_t got = 0;
    // A failed read ahead is read again by the caller, which reports what
    // fails then.
    if (!m_ReadAhead.Collect(error, got) || error)
    {
        return false;
    }
    const uint64_t base = kReadWindow - kept;
    std::memcpy(m_Ahead.data() + base, m_Window.data() + m_WindowBase + (start - m_WindowStart), kept);
    // The old window buffer becomes the target of the next read ahead, so two buffers serve in
    // turn.
    m_Window.swap(m_Ahead);
    m_WindowBase = base;
    m_WindowStart = start;
    m_WindowSize = kept + got;
    m_Position = end + got;
    // A short count means the end of the file was reached, and there is nothing more to read
    // ahead.
    if (got == m_ReadAhead.Count())
    {
        StartReadAhead();
    }
    return true;
}

void CTamrin::StartReadAhead()
{
    // Cancelled before the resize, which may reallocate the buffer that an outstanding read still
    // fills.
    m_ReadAhead.Cancel();
    if (m_Ahead.size() < kReadWindow + kReadAhead)
    {
        m_Ahead.resize(kReadWindow + kReadAhead);
    }
    m_ReadAhead.Start(m_File, m_WindowStart + m_WindowSize, m_Ahead.data() + kReadWindow, kReadAhead);
}

// Spares a system call per block: with 5000 known, an end of 4000 is answered from memory and an
// end of 6000 asks again. Zero means not known. The result can still be smaller than end, which
// tells the caller that the file does not reach that far.
uint64_t CTamrin::LengthCovering(uint64_t end)
{
    if (m_KnownLength == 0 || end > m_KnownLength)
    {
        m_KnownLength = FileLength();
    }
    return m_KnownLength;
}

uint64_t CTamrin::FileLength()
{
    if (!m_bOpen)
    {
        OpenFile(true);
    }
    uint64_t length = 0;
    const std::error_code error = m_File.GetLength(length);
    if (error)
    {
        ThrowFileError(error, m_Path, KORU_DRL_HERE);
    }
    return length;
}

void CTamrin::GetFileState(CFileState& state) const
{
    state = CFileState(m_Path);
}

// The state is held twice. m_LoadedState is compared under m_Mutex, while the listed copy has a
// small mutex of its own, so ListedState need not wait for a long read or write that holds
// m_Mutex.
void CTamrin::SetLoadedState(const CFileState& state)
{
    m_LoadedState = state;
    const std::lock_guard<std::mutex> lock(m_ListedStateMutex);
    m_ListedState = state;
}

CFileState CTamrin::ListedState() const
{
    const std::lock_guard<std::mutex> lock(m_ListedStateMutex);
    return m_ListedState;
}

// A file too short for the header is reported as not being a container, just like one with a wrong
// signature.
void CTamrin::CheckTamrinHeader()
{
    uint8_t raw[kFileHeaderSize];
    uint64_t position = 0;
    if (!ReadData(position, raw, kFileHeaderSize) || std::memcmp(raw, kSignature, sizeof kSignature) != 0)
    {
        throw CDSSException(Codes::kNotTamrin, m_Path, KORU_DRL_HERE);
    }
    // Two 32-bit values follow at byte 10, the next ID to give out and a word that must be 0, in
    // the order WriteHeader writes them.
    IHeapBinary stream(raw + 10, 8);
    uint32_t reserved = 0;
    Read(stream, m_IdCounter);
    Read(stream, reserved);
    if (reserved != 0)
    {
        throw CDSSException(Codes::kNotTamrin, m_Path, KORU_DRL_HERE);
    }
}

bool CTamrin::HasLostBlocks() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_bBlocksLost;
}

// Sessions feed the file digest in the order they are added, the order RecomputeChecksum later
// walks. A new write session still has an empty record and adds nothing; it counts once
// CloseWriteSession adds it again as read back from disk.
void CTamrin::AddSession(std::unique_ptr<CSession> session)
{
    if (!session->m_DigestRecord.IsEmpty())
    {
        m_FileDigest.Update(session->m_DigestRecord);
    }
    m_Sessions.push_back(std::move(session));
}

void CTamrin::ReleaseReadBuffers() noexcept
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // A window of normal size is kept with its contents; only the read-ahead buffer or an
    // oversized window is worth freeing.
    if (m_Ahead.empty() && m_Window.size() <= kReadWindow)
    {
        return;
    }
    ForgetWindow();
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<uint8_t>().swap(m_Ahead);
    if (m_Window.size() > kReadWindow)
    {
        std::vector<uint8_t>().swap(m_Window);
    }
}

// Walks the chain from behind the file header to m_ChainEnd. A session at 604 with length 500 is
// followed by a 4-byte zero word at 1104 and the next session at 1108. False means that something
// was irregular; the sessions added up to then stay in the list.
bool CTamrin::ReadSessions()
{
    // The directories read here are the largest blocks of most files (tens
    // of bytes per block); the window they grew is not kept while the
    // container stays open.
    struct CWindowRelease
    {
        CTamrin& owner;
        ~CWindowRelease() { owner.ReleaseReadBuffers(); }
    } release{*this};
    SeekTo(kFileHeaderSize);
    uint64_t p = kFileHeaderSize;
    bool ok = true;
    std::unique_ptr<COldSession> damaged;
    while (p < m_ChainEnd)
    {
        SeekTo(p);
        std::unique_ptr<COldSession> session;
        try
        {
            // The constructor throws if the session header is unreadable or has the wrong magic.
            // Its length is then unknown, so the chain cannot be followed further.
            session = std::make_unique<COldSession>(*this, p);
        }
        catch (const CDSSException&)
        {
            SeekTo(p);
            return false;
        }
        if (session->m_Length == 0)
        {
            ProxyReportError("CTamrin::ReadSessions(): Session has length 0!");
            ok = false;
            break;
        }
        if (!session->m_bIntact)
        {
            ok = false;
        }
        const uint32_t length = session->m_Length;
        if (session->m_bRebuilt)
        {
            // A rebuilt session is set aside until the whole chain has been walked, because
            // repairing it writes to the file. Only one such session is accepted.
            if (damaged)
            {
                ProxyReportError("tamrin in " + m_Path + " contains more than one damaged sessions!");
                return false;
            }
            damaged = std::move(session);
        }
        else
        {
            AddSession(std::move(session));
        }
        uint64_t at = p + length;
        SeekTo(at);
        uint8_t word[4];
        if (ReadData(at, word, 4))
        {
            IHeapBinary stream(word, 4);
            uint32_t next = 0;
            Read(stream, next);
            if (next != 0)
            {
                ProxyReportError("CTamrin::ReadSessions(): Pointer to next session @ " + FormatNumber(p + length) +
                                 "is not 0!");
                ok = false;
            }
        }
        // m_Position is now behind the zero word, or where the file ended. As the length is not 0,
        // p has grown either way and the loop comes to an end.
        p = m_Position;
    }
    if (damaged)
    {
        // Only a damaged session at the end of the chain is repaired in
        // place: its new directory is written behind its blocks, which would
        // overwrite a session that follows it.
        const bool last = damaged->m_Start + damaged->m_Length >= m_ChainEnd;
        if (m_bReadOnly || !last)
        {
            AddSession(std::move(damaged));
        }
        else
        {
            RepairInPlace(std::move(damaged));
        }
    }
    return ok;
}

// Reads one session at start and ends in one of three states: intact, rebuilt by scanning (which
// also counts as intact), or not intact. It throws only while the header itself cannot be used.
CTamrin::COldSession::COldSession(CTamrin& owner, uint64_t start) : CSession(owner, start)
{
    uint8_t raw[kSessionHeaderSize];
    uint64_t position = start;
    if (!m_Owner.ReadData(position, raw, kSessionHeaderSize))
    {
        throw CDSSException(Codes::kSessionHeader, "read error", m_Owner.m_Path, KORU_DRL_HERE);
    }
    const SessionHeader header = SessionHeader::Decode(raw);
    if (header.m_Magic != kSessionMagic)
    {
        ProxyReportError("Session: Magic mismatch @ " + FormatNumber(start) + " is: " + FormatHex32(header.m_Magic) +
                         " but should be: " + FormatHex32(kSessionMagic));
        throw CDSSException(Codes::kSessionHeader, "magic mismatch", m_Owner.m_Path, KORU_DRL_HERE);
    }
    m_Number = header.m_Number;
    m_Reserved = header.m_Reserved;
    m_Length = header.m_Length;
    bool rebuild = false;
    // CWriteSession::Finish fills in the offset as its last step, so 0 marks a session that was
    // not finished.
    if (header.m_DirectoryOffset == 0)
    {
        ProxyReportError("Session @" + FormatNumber(start) + " in file " + m_Owner.m_Path +
                         " has directory_offset==0!");
        rebuild = true;
    }
    else
    {
        // The offset counts from the session's start. ReadFrom advances the position past the
        // directory, to where the session digest lies.
        uint64_t at = start + header.m_DirectoryOffset;
        if (!m_Directory.ReadFrom(*this, at))
        {
            ProxyReportError("Session @" + FormatNumber(start) + " in file " + m_Owner.m_Path +
                             " has bad directory data! " + "I'm trying to rebuild the list of contents.");
            rebuild = true;
        }
        else
        {
            m_DigestPosition = at;
            uint8_t digest[kDigestSize];
            if (m_Owner.ReadData(at, digest, kDigestSize))
            {
                const uint64_t e = at;
                // The digest is the last part of a session, so its end must agree with the header:
                // start 1000 and end 5600 require a length of 4600.
                if (e - start == m_Length)
                {
                    m_bIntact = true;
                }
                else
                {
                    ProxyReportError("CTamrin::COldSession::COldSession(): Len wrong! Should be " +
                                     FormatNumber(m_Length) + " but is: " + FormatNumber(e - start) + "!");
                    ComputeDigest(m_DigestRecord, false);
                    m_DigestPosition = 0;
                }
                m_DigestRecord.Seek(KORU::DRL::GENERIC::SeekOrigin::End, 0);
                m_DigestRecord.Write(digest, kDigestSize);
            }
        }
    }
    if (rebuild)
    {
        // An unfinished session is taken to reach to the end of the file: start 1000 in a file of
        // 5000 bytes gives 4000. This also makes it the last session for the repair test in
        // ReadSessions.
        if (m_Length == 0)
        {
            const uint64_t size = m_Owner.FileLength();
            m_Length = static_cast<uint32_t>(size > start ? (size - start) & 0xFFFFFFFFu : 0);
        }
        // Remembered because the failure branch below sets the flag itself, and the read-only
        // message is meant for containers that were so before.
        const bool wasReadOnly = m_Owner.m_bReadOnly;
        uint64_t end = 0;
        if (RebuildDirectory(end))
        {
            ComputeDigest(m_DigestRecord, false);
            m_bRebuilt = true;
            m_bIntact = true;
        }
        else
        {
            ProxyReportError(CString("This thing is corrupted!  Have you killed the DataManager?!? ") +
                             "Session length is " + FormatNumber(m_Length) + ".");
            // Besides refusing writes, the flag keeps ReadSessions from repairing this container
            // in place.
            m_Owner.m_bReadOnly = true;
            m_Owner.m_bBlocksLost = true;
        }
        if (wasReadOnly)
        {
            ProxyReportError("the tamrin in " + m_Owner.m_Path + " is marked read-only. " +
                             "Saving or changing data is not allowed!");
        }
        if (!m_bRebuilt)
        {
            ProxyReportError("the tamrin in " + m_Owner.m_Path + " is corrupted!");
        }
    }
    m_Owner.Touch();
}

// Compares the checksum stored at the chain end with the one computed, so the sessions must have
// been added before. A mismatch is reported and returned, not thrown.
bool CTamrin::CheckChecksum()
{
    if (m_ChainEnd == 0xFFFFFFFF)
    {
        return false;
    }
    uint8_t stored[kChecksumSize];
    uint64_t at = m_ChainEnd;
    if (!ReadData(at, stored, kChecksumSize))
    {
        return false;
    }
    const CBinary computed = GetChecksum();
    if (std::memcmp(computed.Data(), stored, kChecksumSize) == 0)
    {
        return true;
    }
    ProxyReportError(CString("CTamrin::CheckChecksum(): Checksum mismatch! ") + "  Calculated: " +
                     FormatHexBytes(computed.Data(), kChecksumSize) + " " + "  On disk:    " +
                     FormatHexBytes(stored, kChecksumSize));
    return false;
}

void CTamrin::Reload()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // The pointer refers into m_Sessions without owning anything, so it is cleared before the list
    // is emptied.
    m_pWriteSession = nullptr;
    m_Sessions.clear();
    m_bBlocksLost = false;
    m_FileDigest.Reset();
    m_KnownLength = 0;
    ForgetWindow();
    SetLoadedState(CFileState());
    try
    {
        // Taken before the length and the sessions are read, so that a change in between makes the
        // load count as outdated.
        const CFileState state(m_Path);
        const uint64_t size = FileLength();
        if (size >= kFileHeaderSize + kChecksumSize)
        {
            m_ChainEnd = size - kChecksumSize;
        }
        SetLoadedState(state);
    }
    catch (const CFileError&)
    {
    }
    ReadSessions();
}

bool CTamrin::IsLoadCurrent()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    try
    {
        return m_LoadedState.IsValid() && CFileState(m_Path) == m_LoadedState;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// Reload leaves the collected summaries alone; they were built from the earlier contents and are
// dropped here as well.
void CTamrin::Refresh()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Reload();
    m_Summaries.clear();
}

// Only a closed file can count as changed. For an open one the answer is false, and a differing
// state merely renews the read-only flag.
bool CTamrin::WasChangedWithoutUs()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    static const char* const kWho = "CTamrin::WasChangedWithoutUs";
    try
    {
        if (m_bOpen)
        {
            CFileState current(m_Path);
            if (current != m_FileState)
            {
                m_bReadOnly = current.IsReadOnly() || GetOpenMode() == EOpenMode::ReadOnly;
            }
            return false;
        }
        if (!CFileHelper::IsFile(m_Path))
        {
            // With the old state cleared, a file that appears at this path later is accepted as
            // the new starting point by the IsValid test below.
            m_FileState = CFileState();
            ProxyReportInfo(CString(kWho) + ": " + m_Path + " does not exist - clearing cache-entry - returning true");
            return true;
        }
        CFileState current(m_Path);
        if (!m_FileState.IsValid())
        {
            m_FileState = current;
            return false;
        }
        if (current == m_FileState)
        {
            return false;
        }
        ProxyReportError(CString(kWho) + ": File " + m_Path + " was changed. " + "Should be: " + m_FileState.Format() +
                         "is:        " + current.Format());
        return true;
    }
    catch (const CFileError& e)
    {
        ProxyReportError(CString(kWho) + ": Error " + e.GetErrorMessage() + " while stating file " + m_Path + ".");
        // A failure to read the state is not taken for a change as long as the file is still
        // there.
        return !CFileHelper::IsFile(m_Path);
    }
    catch (const std::exception&)
    {
        ProxyReportError(CString(kWho) + ": Exception stating file " + m_Path + ".");
        return true;
    }
}

} // namespace Tamrin
