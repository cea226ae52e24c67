// One open Tamrin container file, shared by path across the process and
// counted by its users.
//
// The container validates its file when it is constructed (file header,
// session chain, file checksum), rebuilds the directory of an unfinished or
// damaged session by scanning its blocks, finds blocks by type and keys and
// reads them by identifier with their digests checked. It opens its file for
// reading and marks itself read-only; the write and repair code runs only in
// the read-write open mode that tests set.
//
// Platform stand-ins: the file is the platform's COsFile, read with
// positioned reads while the container keeps its believed position; times
// are the platform's replaceable seconds clock truncated to 32 bits.
//
// Each container serialises its own operations with a recursive mutex, so
// that two analyses of one folder may use it from two threads.
#pragma once

#include "formats/kez/container/ContainerFiles.h"
#include "formats/kez/container/FunctionProxy.h"
#include "formats/kez/container/TamrinLayout.h"
#include "foundation/Md5.h"
#include "platform/LowLevelFile.h"
#include "platform/ReadAhead.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace KORU::DRL::GENERIC
{
class OBinaryBase;
}

namespace Tamrin
{

class CTamrin
{
public:
    using CKey = Tamrin::CKey;
    using DataBlockHeader = Tamrin::DataBlockHeader;

    // How containers open their files. ReadOnly is the product's mode; tests
    // set ReadWriteForTests to run the writer and the in-place repair.
    enum class EOpenMode
    {
        ReadOnly,
        ReadWriteForTests
    };
    static void SetOpenMode(EOpenMode mode);
    static EOpenMode GetOpenMode();

    // Inflating a block stops beyond this many bytes (and beyond zlib's
    // largest ratio of 1032:1 over the stored bytes): a claimed size never
    // becomes an allocation.
    static constexpr uint64_t kMaxInflatedBlockBytes = 256ull << 20;
    static constexpr uint32_t kMaxOpenFiles = 4000;
    static constexpr uint32_t kMaxBlocksPerSession = 2000;

    class CSearchOptions
    {
    public:
        CSearchOptions() = default;
        // Match type and keys, unmarked entries only.
        CSearchOptions(uint32_t type, const CKeys& keys)
            : m_bMatchType(true), m_bMatchKeys(true), m_Type(type), m_Keys(CKeyBlock::FromKeys(keys))
        {
        }

        bool KeysMatch(const CKeyBlock& entry) const;
        bool operator==(const CSearchOptions& other) const;
        uint32_t Hash() const;
        bool HasWildcard() const { return m_Keys.HasWildcard(); }

        bool m_bMatchType = false;
        bool m_bMatchKeys = false;
        bool m_bIncludeMarked = false;
        uint32_t m_Type = 0xFFFFFFFF;
        CKeyBlock m_Keys;
    };

    struct CSummaryContainer
    {
        uint32_t m_Count = 0;
        CBinary m_Data;
        // False once a block gathered into it failed its digest check.
        bool m_bDigestsOk = true;
    };

    class CSession;
    class CWriteSession;

    class CDirectory
    {
    public:
        using DirEntry = Tamrin::DirEntry;

        void Add(uint32_t type, uint64_t position, uint32_t id, uint32_t flags, const CKeys& keys, uint32_t room);
        bool ReadFrom(CSession& session, uint64_t& position);
        // 1-based index of the first match, 0 when none.
        size_t FindFirst(const CSearchOptions& options, uint64_t* position = nullptr, uint32_t* id = nullptr) const;
        size_t FindNext(const CSearchOptions& options, size_t cursor, uint64_t* position = nullptr,
                        uint32_t* id = nullptr) const;
        uint32_t LookupKey(const CSearchOptions& options) const;
        bool GetBlockInfo(uint32_t id, uint64_t* position = nullptr, uint32_t* room = nullptr) const;
        uint32_t GetPlannedSize() const;
        void WriteOut(uint32_t id, CWriteSession& session);
        bool ReWriteOut(CSession& session);
        // Forgets every entry (before a rebuild).
        void Clear();

        const std::vector<DirEntry>& GetEntries() const { return m_Entries; }
        bool IsTypedForm() const { return m_bTypedForm; }
        uint32_t GetOwnId() const { return m_OwnId; }
        uint64_t GetOwnPosition() const { return m_OwnPosition; }

    private:
        struct KeyOf
        {
            uint32_t type;
            CKeyBlock keys;
            bool operator<(const KeyOf& other) const;
        };
        // Links the entry into its type's list and into both indexes.
        void Index(size_t index);
        // The same for every entry at once.
        void IndexAll();
        void LinkType(size_t index);
        KeyOf KeyAt(uint32_t index) const { return KeyOf{m_Entries[index].m_Type, m_Entries[index].m_Keys}; }
        // The index of the entry of the key in m_ByKey's order, or -1.
        int64_t FindKey(const KeyOf& key) const;
        // The entry of the identifier, or -1.
        int64_t FindId(uint32_t id) const;
        size_t Scan(const CSearchOptions& options, size_t from, bool followType, uint64_t* position,
                    uint32_t* id) const;
        bool Matches(const DirEntry& entry, const CSearchOptions& options) const;

        bool m_bTypedForm = false;
        std::vector<DirEntry> m_Entries;
        std::vector<int32_t> m_Next;
        uint32_t m_PlannedSize = 0;
        uint32_t m_OwnId = 0;
        uint64_t m_OwnPosition = 0;
        // The indexes of the entries, each sorted and a few bytes an entry,
        // so that a directory of many blocks costs little beyond the
        // entries: (identifier, entry) by identifier, and entries by (type,
        // keys). A later entry of an equal identifier or key takes the
        // place of the earlier one.
        std::vector<std::pair<uint32_t, uint32_t>> m_ById;
        std::vector<uint32_t> m_ByKey;
        std::vector<std::pair<int32_t, int32_t>> m_TypeLists = std::vector<std::pair<int32_t, int32_t>>(kTypeCount, {-1, -1});
    };

    class CSession
    {
    public:
        CSession(CTamrin& owner, uint64_t start) : m_Owner(owner), m_Start(start) {}
        virtual ~CSession() = default;
        CSession(const CSession&) = delete;
        CSession& operator=(const CSession&) = delete;

        virtual void TransferStatus(CSession& other);

        // Reads the block at position (moved behind its reserve): header,
        // the stored bytes, inflated when compressed, and the digest, which
        // is checked and, when storedDigest is given, handed out.
        // roomHint, when the directory tells it, is the block's room: the
        // block is then read with one positioned read.
        void ReadDataBlockDirect(uint64_t& position, uint32_t& type, uint32_t& id, uint32_t& flags, CKeys& keys,
                                 CBinary& content, CBinary* storedDigest = nullptr, bool* checksumOk = nullptr,
                                 uint32_t* room = nullptr, uint32_t roomHint = 0);
        // The same, with the content split into a head of headLength bytes
        // and the rest.
        void ReadDataBlockDirect(uint64_t& position, uint32_t& type, uint32_t& id, uint32_t& flags, CKeys& keys,
                                 CBinary& head, uint32_t headLength, CBinary& tail, CBinary* storedDigest = nullptr,
                                 bool* checksumOk = nullptr, uint32_t* room = nullptr, uint32_t roomHint = 0);
        void ComputeDigest(CBinary& out, bool rewrite);
        bool RebuildDirectory(uint64_t& end);
        // The in-place replacement of a block; always answers false, so that
        // a directory is never rewritten in place and a FREE block never
        // reused.
        bool ReplaceDataBlock(uint32_t oldId, uint32_t type, uint32_t newId, uint32_t flags, const CKeys& keys,
                              const CBinary& content, int mode, uint32_t reserve);
        // The FREE block of least room that holds n bytes; 0 when none.
        uint32_t FindBestFreeBlock(uint32_t n, uint32_t* room = nullptr) const;

        CTamrin& m_Owner;
        uint64_t m_Start;
        uint64_t m_DigestPosition = 0;
        CDirectory m_Directory;
        uint32_t m_Number = 0;
        std::array<uint32_t, 3> m_Reserved{0xFFFFFFFF, 0xFFFFFFFF, 0};
        uint32_t m_Length = 0;
        CBinary m_DigestRecord;

    protected:
        enum class EReadForm
        {
            Whole,
            Split,
            Scan
        };
        // Reads header, stored bytes and digest at position into the
        // owner's block buffer (the stored bytes behind the header) and
        // checks the digest; position moves behind the reserve. With the
        // block's room (roomHint) one positioned read takes all of it.
        DataBlockHeader ReadRawBlock(uint64_t& position, CBinary* storedDigest, bool& checksumOk, EReadForm form,
                                     uint32_t roomHint = 0);
        // The content of the block just read: the stored bytes, inflated
        // straight into content when compressed.
        void ContentInto(const DataBlockHeader& header, CBinary& content);
        // Feeds the stored digests of the directory's blocks, in directory
        // order; false when one cannot be read.
        bool FeedBlockDigests(KORU::DRL::GENERIC::CMd5Digest& md5);
    };

    class COldSession : public CSession
    {
    public:
        COldSession(CTamrin& owner, uint64_t start);
        bool m_bRebuilt = false;
        bool m_bIntact = false;
    };

    class CDigestWriter
    {
    public:
        explicit CDigestWriter(CTamrin& owner) : m_Owner(owner) {}
        bool Write(uint64_t& position, const void* bytes, uint32_t count);
        CBinary GetDigest() const { return m_Digest.GetDigest(); }
        // The running MD5, for feeding digests of blocks not written here.
        KORU::DRL::GENERIC::CMd5Digest& GetMd5() { return m_Digest; }

    private:
        CTamrin& m_Owner;
        KORU::DRL::GENERIC::CMd5Digest m_Digest;
    };

    class CWriteSession : public CSession
    {
    public:
        CWriteSession(CTamrin& owner, uint32_t number, uint64_t start);
        void TransferStatus(CSession& other) override;
        void AddDataBlockDirect(uint32_t id, uint32_t type, uint32_t flags, const CKeys& keys, const CBinary& stored,
                                uint32_t reserve, bool compressed);
        void AddDataBlock(uint32_t id, uint32_t type, uint32_t flags, const CKeys& keys, const CBinary& content,
                          int mode, uint32_t reserve);
        void Finish(CBinary& digest, uint64_t& start);

        CDigestWriter m_SessionDigest;
        uint64_t m_WritePosition;
    };

    // ---- sharing (the process-wide list) ----
    static CTamrin* GetTamrin(const CString& path, bool mustExist);
    static void ReleaseTamrin(CTamrin* tamrin, bool destroyNow, bool closeFile);
    static void ClearOldest();
    static void CloseOldestFile(const CTamrin* except = nullptr);
    static void FlushAll();
    static uint32_t GetOpenFileCount();
    // Containers in the list (tests).
    static size_t GetListSize();

    ~CTamrin();
    CTamrin(const CTamrin&) = delete;
    CTamrin& operator=(const CTamrin&) = delete;

    // ---- lookups and reads ----
    uint32_t FindSingleIDOf(const CSearchOptions& options, bool mustExist);
    void FindAllIDsOf(const CSearchOptions& options, std::vector<uint32_t>& ids);
    // The session whose directory lists the identifier, with the block's
    // position and room; kNotFound when none does.
    CSession& FindSessionFor(uint32_t id, uint64_t* position = nullptr, uint32_t* room = nullptr);
    void ReadDataBlock(uint32_t id, uint32_t& type, uint32_t& flags, CKeys& keys, CBinary& content,
                       bool* checksumOk = nullptr);
    void ReadDataBlockSplit(uint32_t id, uint32_t& type, uint32_t& flags, CKeys& keys, CBinary& head,
                            uint32_t headLength, CBinary& tail, bool* checksumOk = nullptr);
    // digestsOk, when given, tells whether every block gathered into the
    // summaries had a matching digest.
    uint32_t GetSummaries(const CSearchOptions& options, KORU::DRL::GENERIC::OBinaryBase& stream, bool& filled,
                          bool* digestsOk = nullptr);
    uint32_t FillSummaryContainerWith(const CSearchOptions& options);
    CSummaryContainer* GetSummaryContainer(const CSearchOptions& options, bool create);
    // Forgets the summaries gathered for the options, for a caller that
    // keeps its own copy; a later GetSummaries gathers them again.
    void ReleaseSummaries(const CSearchOptions& options);
    // Gives back the read buffers beyond one window of kReadWindow bytes: a
    // large block's window and the buffers of a front-to-back read, so that
    // a container its users hold between reads keeps no more. The next read
    // reads its window again.
    void ReleaseReadBuffers() noexcept;
    void Reload();
    void Refresh();
    bool WasChangedWithoutUs();

    // ---- writing ----
    uint32_t AddDataBlockDirect(uint32_t type, uint32_t flags, const CKeys& keys, const CBinary& content,
                                uint32_t reserve);
    uint32_t AddComment(const CString& text);
    CWriteSession& OpenWriteSession(uint32_t number);
    void CloseWriteSession();
    bool HasRoomFor(uint32_t n);
    bool FindBestFreeBlock(uint32_t n, uint32_t& id, uint32_t& room, CSession*& session);

    // ---- state ----
    const CString& GetPath() const { return m_Path; }
    int32_t GetReferenceCount() const;
    bool IsChecksumValid() const { return m_bChecksumValid; }
    bool IsReadOnly() const { return m_bReadOnly; }
    bool IsReopenNeeded() const { return m_bReopenNeeded; }
    bool IsFileOpen() const { return m_bOpen; }
    uint32_t GetIDCounter() const { return m_IdCounter; }
    size_t GetSessionCount() const { return m_Sessions.size(); }
    // Whether a session lost blocks: its blocks could be read only up to
    // damage before its end, so whatever was stored behind that is gone
    // (the last blocks written before the damage may have been followed by
    // others that belonged with them).
    bool HasLostBlocks() const;
    const CSession& GetSession(size_t index) const { return *m_Sessions.at(index); }
    uint64_t GetChainEnd() const { return m_ChainEnd; }
    // Whether the file is as it was when its sessions were last read (same
    // size and modification time): a reload would read the same.
    bool IsLoadCurrent();
    void CloseFile();

private:
    friend class CTamrinList;
    CTamrin(const CString& path, bool mustExist);

    void OpenFile(bool checkChanged);
    bool ReadData(uint64_t& position, void* buffer, uint32_t count);
    // Reads up to count bytes at position (fewer at the end of the file);
    // the number read.
    uint64_t ReadSomeAt(uint64_t position, void* buffer, uint64_t count);
    // The file length, asked of the file system again only when end lies
    // beyond the length last asked: a block read checks its length against
    // the file without a query per block, and a file that grew is seen.
    uint64_t LengthCovering(uint64_t end);
    // The file's bytes from start on, at least want of them when the file
    // holds them (available tells how many the window holds from start).
    const uint8_t* WindowBytes(uint64_t start, uint64_t want, uint64_t& available);
    void ForgetWindow() noexcept
    {
        m_ReadAhead.Cancel();
        m_WindowSize = 0;
    }
    // Serves a miss at start, inside the window or at its end, from the
    // read ahead of the window's end: the window's bytes from start on are
    // put in front of the bytes read ahead. False when no such read is
    // outstanding or it failed; the caller then reads for itself.
    bool TakeReadAhead(uint64_t start);
    // Starts reading the kReadAhead bytes behind the window.
    void StartReadAhead();
    bool WriteData(uint64_t& position, const void* bytes, uint32_t count);
    void SeekTo(uint64_t position) { m_Position = position; }
    uint64_t FileLength();
    void GetFileState(CFileState& state) const;
    void SetLoadedState(const CFileState& state);
    CFileState ListedState() const;
    void CheckTamrinHeader();
    bool ReadSessions();
    bool CheckChecksum();
    void AddSession(std::unique_ptr<CSession> session);
    std::unique_ptr<CSession> RemoveSession(CSession* session);
    CBinary GetChecksum() const { return m_FileDigest.GetDigest(); }
    void RepairInPlace(std::unique_ptr<COldSession> damaged);
    void RefreshReadOnly();
    void AssertWritable();
    void WriteHeader();
    uint32_t GetNextID();
    void WriteChecksum();
    void RecomputeChecksum();
    bool HasFreeDiskSpace(uint64_t minimum);
    void Touch();
    void FlushFile();

    static std::atomic<uint32_t> s_OpenFileCount;

    mutable std::recursive_mutex m_Mutex;
    int32_t m_ReferenceCount = 0;
    CString m_Path;
    bool m_bReopenNeeded = false;
    bool m_bReadOnly = false;
    // The session being written; it is also in the session list, which owns it.
    CWriteSession* m_pWriteSession = nullptr;
    KORU::DRL::GENERIC::CMd5Digest m_FileDigest;
    KORU::PLATFORM::COsFile m_File;
    std::atomic<bool> m_bOpen{false};
    CFileState m_FileState;
    uint64_t m_Position = 0;
    // The state of the file when its sessions were last read; invalid when
    // unknown or written since.
    CFileState m_LoadedState;
    // A copy of m_LoadedState that the shared list reads without the
    // container's lock (SetLoadedState writes both): a new open of the path
    // shares the container only while the file is the one it holds.
    mutable std::mutex m_ListedStateMutex;
    CFileState m_ListedState;
    // The length last asked of the file system (0: ask).
    uint64_t m_KnownLength = 0;
    // A window of the file's bytes, read with one positioned read of at
    // least kReadWindow bytes and reused by every block read (under
    // m_Mutex): blocks that lie one behind the other are served from one
    // read, and reading allocates only what the content needs. Writes,
    // closing, opening and reloading forget it.
    //
    // Reading on from a window's end (the block that straddles it) counts as
    // reading front to back: the window behind it is then read ahead on a
    // background thread into m_Ahead, behind room for the straddling
    // block's bytes, while the blocks of the current window are checked and
    // inflated. Anything that forgets the window cancels the read ahead.
    static constexpr uint64_t kReadWindow = 64 * 1024;
    static constexpr uint64_t kReadAhead = 512 * 1024;
    std::vector<uint8_t> m_Window;
    // Where the window's first byte stands in m_Window.
    uint64_t m_WindowBase = 0;
    uint64_t m_WindowStart = 0;
    uint64_t m_WindowSize = 0;
    std::vector<uint8_t> m_Ahead;
    // The header of the block read last, in the window.
    const uint8_t* m_pLastBlock = nullptr;
    uint64_t m_ChainEnd = 0xFFFFFFFF;
    std::atomic<uint32_t> m_LastAccess{0};
    std::vector<std::unique_ptr<CSession>> m_Sessions;
    bool m_bChecksumValid = false;
    bool m_bBlocksLost = false;
    uint32_t m_IdCounter = 1;
    bool m_bHeaderDirty = false;
    std::vector<std::pair<CSearchOptions, std::unique_ptr<CSummaryContainer>>> m_Summaries;
    // Identity of the file (device, inode) once it was opened, so that two
    // paths of one file share one container.
    uint64_t m_Device = 0;
    uint64_t m_Inode = 0;
    bool m_bIdentityKnown = false;
    // Last, so that it is cancelled before the file and the buffer it reads
    // into are destroyed.
    KORU::PLATFORM::CReadAhead m_ReadAhead;
};

// Seconds of the housekeeping clock, truncated to 32 bits.
uint32_t TamrinNow();

} // namespace Tamrin
