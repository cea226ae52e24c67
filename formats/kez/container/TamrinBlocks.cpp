// Reading data blocks: by position inside a session and by identifier
// across the sessions, with the block digest checked and compressed content
// inflated within bounds; the session digest; rebuilding a directory by
// scanning the blocks; lookups across sessions and the summary cache.
#include "formats/kez/container/Tamrin.h"

#include "foundation/Compression.h"
#include "foundation/TaggedRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace Tamrin
{

using namespace KORU::DRL::GENERIC;

namespace
{

// The digest as four little-endian words, " %08x" each.
CString FormatDigestWords(const CBinary& digest)
{
    // Trailing bytes that do not fill a word are left out. The bytes 01 02 03 04 give " 04030201",
    // since the first byte is the lowest.
    CString text;
    char word[16];
    for (size_t i = 0; i + 4 <= digest.GetCount(); i += 4)
    {
        const uint8_t* b = digest.Data() + i;
        const uint32_t value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                               static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        std::snprintf(word, sizeof word, " %08x", value);
        text += word;
    }
    return text;
}

CString FormatDigest(const CBinary& digest)
{
    return FormatHexBytes(digest.Data(), static_cast<size_t>(digest.GetCount()));
}

} // namespace

// Reads and checks one block as it is stored, without inflating it. On return position stands at
// the next block and m_pLastBlock at this one, from where ContentInto takes the data. A digest
// mismatch is reported and told through checksumOk but does not throw; a bad header or a block
// that reaches past the file does.
CTamrin::DataBlockHeader CTamrin::CSession::ReadRawBlock(uint64_t& position, CBinary* storedDigest,
                                                         bool& checksumOk, EReadForm form, uint32_t roomHint)
{
    if (storedDigest != nullptr)
    {
        // Cleared before anything can throw, so that a failed read does not leave the digest of an
        // earlier block with the caller.
        storedDigest->Clear();
    }
    const uint64_t start = position;
    // With the room the directory tells (stored bytes and reserve), one
    // window holds header, stored bytes and digest; otherwise, or when the
    // block turns out longer, the window is read again for all of it.
    // The room comes from the directory, which may be damaged: it is
    // believed only as far as the file reaches.
    uint64_t want = kBlockHeaderSize + (roomHint != 0 ? uint64_t{roomHint} + kDigestSize : 0);
    if (want > kBlockHeaderSize)
    {
        const uint64_t fileLength = m_Owner.LengthCovering(start + want);
        // The lower bound of the clamp keeps at least a header's worth in the request, so a start
        // near or past the end of the file fails at the header check below and not on an odd
        // window size.
        want = start < fileLength ? std::clamp<uint64_t>(fileLength - start, kBlockHeaderSize, want)
                                  : uint64_t{kBlockHeaderSize};
    }
    uint64_t available = 0;
    const uint8_t* bytes = m_Owner.WindowBytes(start, want, available);
    if (available < kBlockHeaderSize)
    {
        throw CDSSException(Codes::kBlockHeader, "read error", m_Owner.m_Path, KORU_DRL_HERE);
    }
    const DataBlockHeader header = DataBlockHeader::Decode(bytes);
    if (!header.HasValidMagic())
    {
        throw CDSSException(Codes::kBlockHeader, "magic mismatch", m_Owner.m_Path, KORU_DRL_HERE);
    }
    // A stored length is checked against the file before anything is
    // allocated for it.
    const uint64_t dataStart = start + kBlockHeaderSize;
    const uint64_t length = m_Owner.LengthCovering(dataStart + header.m_StoredLength);
    // The first test keeps the subtraction from wrapping below zero. With data starting at 900 in
    // a file of 1000 bytes, a stored length of 100 passes and 101 is refused.
    if (dataStart > length || header.m_StoredLength > length - dataStart)
    {
        throw CDSSException(Codes::kBlockData, KORU_DRL_HERE);
    }
    // The digest covers the header and the data as stored, so changes to either show up and
    // compressed data can be checked without inflating it.
    const uint64_t signedBytes = kBlockHeaderSize + uint64_t{header.m_StoredLength};
    const uint64_t need = signedBytes + kDigestSize;
    if (available < need)
    {
        // The second request may hand back another pointer, so nothing taken from the first window
        // is used after it; the header was decoded into a copy.
        bytes = m_Owner.WindowBytes(start, need, available);
        // The length check above covers the data but not the digest behind it; a block whose
        // digest is cut off is caught here.
        if (available < need)
        {
            throw CDSSException(Codes::kBlockData, KORU_DRL_HERE);
        }
    }
    // Set only once the window holds the whole block, because ContentInto reads the stored bytes
    // through this pointer without a bounds check of its own.
    m_Owner.m_pLastBlock = bytes;
    const uint8_t* const digestBytes = bytes + signedBytes;
    if (storedDigest != nullptr)
    {
        storedDigest->Write(digestBytes, kDigestSize);
    }
    CMd5Digest md5;
    md5.Update(bytes, static_cast<size_t>(signedBytes));
    uint8_t computedBytes[kDigestSize];
    md5.GetDigest(computedBytes);
    checksumOk = std::memcmp(computedBytes, digestBytes, kDigestSize) == 0;
    if (!checksumOk)
    {
        CBinary computed;
        computed.Write(computedBytes, kDigestSize);
        CBinary stored;
        stored.Write(digestBytes, kDigestSize);
        // The form only chooses how a mismatch is worded: the split read prints the digests as
        // words, the others as plain hex bytes together with the path.
        if (form == EReadForm::Split)
        {
            ProxyReportError("CTamrin::CSession::ReadDataBlockDirect(2): Checksum mismatch for block starting at " +
                             FormatNumber(start) + " having type " + BlockTypeName(header.m_Type));
            ProxyReportError("Read Checksum:    " + FormatDigestWords(stored));
            ProxyReportError("Calc'ed Checksum: " + FormatDigestWords(computed));
        }
        else
        {
            ProxyReportError("CTamrin::CSession::ReadDataBlockDirect(): Checksum mismatch for block starting at " +
                             FormatNumber(start) + " having type " + BlockTypeName(header.m_Type) + " in Tamrin " +
                             m_Owner.m_Path);
            ProxyReportError("Read Checksum:    " + FormatDigest(stored));
            ProxyReportError("Calc'ed Checksum: " + FormatDigest(computed));
        }
    }
    // The reserve lies behind the digest and is skipped. With 100 stored bytes, a 16 byte digest
    // and a reserve of 20, the next block starts 136 bytes after the end of this block's header.
    position = start + need + header.m_Reserve;
    m_Owner.SeekTo(position);
    return header;
}

// Must follow the ReadRawBlock call that returned this header, before another block is read,
// because the bytes come from m_pLastBlock and the length from the header.
void CTamrin::CSession::ContentInto(const DataBlockHeader& header, CBinary& content)
{
    const uint8_t* stored = m_Owner.m_pLastBlock + kBlockHeaderSize;
    // Cleared first, so an uncompressed block without stored bytes gives empty content and not
    // what the caller's buffer held before.
    content.Clear();
    if (!header.IsCompressed())
    {
        if (header.m_StoredLength != 0)
        {
            content.Write(stored, header.m_StoredLength);
        }
        return;
    }
    // zlib cannot expand beyond 1032:1; the per-block limit keeps a claimed
    // size from becoming an allocation.
    const uint64_t limit = std::min<uint64_t>(kMaxInflatedBlockBytes, uint64_t{header.m_StoredLength} * 1032 + 1024);
    if (!DecompressBytes(stored, header.m_StoredLength, content, limit))
    {
        throw CDSSException(Codes::kBlockData, "decompression failed", KORU_DRL_HERE);
    }
}

namespace
{

// The header's fields as both block reads hand them out.
void GiveOut(const DataBlockHeader& header, bool ok, uint32_t& type, uint32_t& id, uint32_t& flags, CKeys& keys,
             bool* checksumOk, uint32_t* room)
{
    type = header.m_Type;
    id = header.m_Id;
    flags = header.m_Flags;
    keys = header.GetKeys();
    if (checksumOk != nullptr)
    {
        *checksumOk = ok;
    }
    if (room != nullptr)
    {
        *room = header.m_Reserve + header.m_StoredLength;
    }
}

} // namespace

// Gives the whole content in one piece. position has already moved to the next block when the data
// is inflated, so it is changed even if that step throws, while type, id, flags and keys are set
// only after it succeeded.
void CTamrin::CSession::ReadDataBlockDirect(uint64_t& position, uint32_t& type, uint32_t& id, uint32_t& flags,
                                            CKeys& keys, CBinary& content, CBinary* storedDigest, bool* checksumOk,
                                            uint32_t* room, uint32_t roomHint)
{
    bool ok = false;
    const DataBlockHeader header = ReadRawBlock(position, storedDigest, ok, EReadForm::Whole, roomHint);
    ContentInto(header, content);
    GiveOut(header, ok, type, id, flags, keys, checksumOk, room);
}

// Same read, with the content cut in two after headLength bytes. The block is inflated as a whole
// into a local buffer first, because the cut is counted in content bytes and not in stored ones.
void CTamrin::CSession::ReadDataBlockDirect(uint64_t& position, uint32_t& type, uint32_t& id, uint32_t& flags,
                                            CKeys& keys, CBinary& head, uint32_t headLength, CBinary& tail,
                                            CBinary* storedDigest, bool* checksumOk, uint32_t* room,
                                            uint32_t roomHint)
{
    bool ok = false;
    CBinary content;
    const DataBlockHeader header = ReadRawBlock(position, storedDigest, ok, EReadForm::Split, roomHint);
    ContentInto(header, content);
    // Tested before head and tail are cleared, so both keep their old content when this throws.
    if (content.GetCount() < headLength)
    {
        throw CDSSException(Codes::kHeadTooShort, "CSession:ReadDataBlockDirect", KORU_DRL_HERE);
    }
    head.Clear();
    tail.Clear();
    if (headLength != 0)
    {
        head.Write(content.Data(), headLength);
    }
    // Content of 10 bytes with headLength 4 gives a head of 4 and a tail of 6; content of exactly
    // 4 leaves the tail empty.
    if (content.GetCount() > headLength)
    {
        tail.Write(content.Data() + headLength, content.GetCount() - headLength);
    }
    GiveOut(header, ok, type, id, flags, keys, checksumOk, room);
}

namespace
{

// Header and digest of the block at position p, without its data.
bool LoadHeaderAndChecksum(uint64_t p, DataBlockHeader& header, CBinary& digest,
                           const std::function<bool(uint64_t&, void*, uint32_t)>& read)
{
    uint8_t raw[kBlockHeaderSize];
    uint64_t at = p;
    if (!read(at, raw, kBlockHeaderSize))
    {
        ProxyReportError("DataBlock_LoadHeaderAndChecksum: read error header @" + FormatNumber(p));
        return false;
    }
    header = DataBlockHeader::Decode(raw);
    if (!header.HasValidMagic())
    {
        ProxyReportError("DataBlock_LoadHeaderAndChecksum: magic mismatch @" + FormatNumber(p));
        return false;
    }
    // Worked out from p again, so the place of the digest does not depend on how far the header
    // read moved at.
    at = p + kBlockHeaderSize + header.m_StoredLength;
    // The buffer needs its full size before the read, which writes straight into it.
    digest.Resize(kDigestSize);
    if (!read(at, digest.Data(), kDigestSize))
    {
        ProxyReportError("DataBlock_LoadHeaderAndChecksum: read error checksum id: " + FormatNumber(header.m_Id) +
                         " @" + FormatNumber(p));
        return false;
    }
    return true;
}

} // namespace

// Feeds the stored digests of the listed blocks, not their data, in the order in which the
// directory lists them. The result therefore depends on that order as well as on the blocks. It
// stops at the first block that cannot be read, and md5 is then of no use to the caller.
bool CTamrin::CSession::FeedBlockDigests(CMd5Digest& md5)
{
    CSearchOptions all;
    // Marked blocks count too; without this, marking a block would change the session digest.
    all.m_bIncludeMarked = true;
    const auto read = [this](uint64_t& p, void* b, uint32_t n) { return m_Owner.ReadData(p, b, n); };
    uint64_t position = 0;
    for (size_t cursor = m_Directory.FindFirst(all, &position); cursor != 0;
         cursor = m_Directory.FindNext(all, cursor, &position))
    {
        DataBlockHeader header;
        CBinary digest;
        if (!LoadHeaderAndChecksum(position, header, digest, read))
        {
            return false;
        }
        md5.Update(digest);
    }
    return true;
}

void CTamrin::CSession::ComputeDigest(CBinary& out, bool rewrite)
{
    // An empty result is how the caller learns of a failure, so out is cleared before any step
    // that can fail.
    out.Clear();
    CMd5Digest md5;
    const bool failed = !FeedBlockDigests(md5);
    if (failed)
    {
        return;
    }
    if (!rewrite)
    {
        out = md5.GetDigest();
        return;
    }
    m_DigestRecord = md5.GetDigest();
    if (m_DigestPosition != 0)
    {
        // A copy is passed on, so the call cannot move m_DigestPosition itself.
        uint64_t at = m_DigestPosition;
        m_Owner.WriteData(at, m_DigestRecord.Data(), kDigestSize);
    }
    if (m_Directory.ReWriteOut(*this))
    {
        out = m_DigestRecord;
    }
}

// Walks the session block by block, each one telling where the next begins. It returns true only
// if a block ends exactly at the session's end. A mismatched digest or an overrun gives false, and
// the entries added up to then stay; a damaged header or length throws out of ReadRawBlock.
bool CTamrin::CSession::RebuildDirectory(uint64_t& end)
{
    uint64_t p = m_Start + kSessionHeaderSize;
    const uint64_t sessionEnd = m_Start + m_Length;
    m_Directory.Clear();
    end = p;
    for (;;)
    {
        // ReadRawBlock moves p to the next block, but the directory needs the place where this one
        // starts.
        const uint64_t blockStart = p;
        bool ok = false;
        // The scan needs only headers and digests: nothing is inflated.
        const DataBlockHeader header = ReadRawBlock(p, nullptr, ok, EReadForm::Scan);
        if (!ok)
        {
            return false;
        }
        // Moved only past blocks whose digest matched, so after a mismatch end still tells where
        // the last good block stopped.
        end = p;
        // Either type ends the scan and gets no entry of its own. It counts as success only if the
        // session ends right behind it.
        if (header.m_Type == DATABLOCK_NONE || header.m_Type == DATABLOCK_CONTENTS)
        {
            return p == sessionEnd;
        }
        m_Directory.Add(header.m_Type, blockStart, header.m_Id, header.m_Flags, header.GetKeys(),
                        header.m_Reserve + header.m_StoredLength);
        if (p == sessionEnd)
        {
            return true;
        }
        // A block running past the session's end means that the lengths do not agree: with the end
        // at 5000, a block ending at 5000 is the last one and one ending at 5040 makes the scan
        // fail.
        if (p > sessionEnd)
        {
            return false;
        }
    }
}

bool CTamrin::CSession::ReplaceDataBlock(uint32_t, uint32_t, uint32_t, uint32_t, const CKeys&, const CBinary&, int,
                                         uint32_t)
{
    return false;
}

// Best fit: the free block with the least room that still holds n bytes. For n = 70 and rooms of
// 100, 60 and 80 it takes 100 first, passes over 60 and settles on 80. Equal rooms keep the
// earlier block. Without a fit both the result and the room are 0.
uint32_t CTamrin::CSession::FindBestFreeBlock(uint32_t n, uint32_t* room) const
{
    CSearchOptions options;
    options.m_bMatchType = true;
    options.m_Type = DATABLOCK_FREE;
    uint32_t best = 0;
    uint32_t bestRoom = 0;
    uint32_t id = 0;
    for (size_t cursor = m_Directory.FindFirst(options, nullptr, &id); cursor != 0;
         cursor = m_Directory.FindNext(options, cursor, nullptr, &id))
    {
        uint32_t r = 0;
        if (m_Directory.GetBlockInfo(id, nullptr, &r) && r >= n && (best == 0 || r < bestRoom))
        {
            best = id;
            bestRoom = r;
        }
    }
    if (room != nullptr)
    {
        *room = bestRoom;
    }
    return best;
}

// ---- container lookups and reads ----

uint32_t CTamrin::FindSingleIDOf(const CSearchOptions& options, bool mustExist)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (options.m_bMatchKeys && !options.HasWildcard())
    {
        // The older session wins when several hold the same type and keys.
        for (const auto& session : m_Sessions)
        {
            const uint32_t id = session->m_Directory.LookupKey(options);
            if (id != 0)
            {
                return id;
            }
        }
        if (mustExist)
        {
            throw CDSSException(Codes::kNotFound, KORU_DRL_HERE);
        }
        return 0;
    }
    std::vector<uint32_t> ids;
    FindAllIDsOf(options, ids);
    if (ids.empty())
    {
        if (mustExist)
        {
            throw CDSSException(Codes::kNotFound, KORU_DRL_HERE);
        }
        return 0;
    }
    if (ids.size() > 1)
    {
        throw CDSSException(Codes::kAmbiguous, KORU_DRL_HERE);
    }
    return ids.front();
}

// The identifiers come session by session and in directory order within each. An identifier held
// by two sessions is listed twice.
void CTamrin::FindAllIDsOf(const CSearchOptions& options, std::vector<uint32_t>& ids)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    ids.clear();
    for (const auto& session : m_Sessions)
    {
        uint32_t id = 0;
        for (size_t cursor = session->m_Directory.FindFirst(options, nullptr, &id); cursor != 0;
             cursor = session->m_Directory.FindNext(options, cursor, nullptr, &id))
        {
            ids.push_back(id);
        }
    }
}

// The first session that knows the identifier wins, in the same order in which FindSingleIDOf asks
// them. Not finding it throws, so the reference is always to a session that holds the block.
CTamrin::CSession& CTamrin::FindSessionFor(uint32_t id, uint64_t* position, uint32_t* room)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (const auto& session : m_Sessions)
    {
        if (session->m_Directory.GetBlockInfo(id, position, room))
        {
            return *session;
        }
    }
    throw CDSSException(Codes::kNotFound, KORU_DRL_HERE);
}

namespace
{

// A directory entry that names another block than the one at its position
// would serve the wrong content.
void CheckReadIdentifier(const CString& path, uint32_t wanted, uint32_t found)
{
    if (wanted != found)
    {
        ProxyReportError("CTamrin::CSession::FindID: Read header's id mismatches what the directory says!");
        throw CDSSException(Codes::kBlockHeader, "uniqueID mismatch", path, KORU_DRL_HERE);
    }
}

} // namespace

void CTamrin::ReadDataBlock(uint32_t id, uint32_t& type, uint32_t& flags, CKeys& keys, CBinary& content,
                            bool* checksumOk)
{
    // The mutex is recursive because FindSessionFor locks it again. Holding it here as well keeps
    // the position that was found valid until the block has been read.
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    uint64_t position = 0;
    uint32_t room = 0;
    CSession& session = FindSessionFor(id, &position, &room);
    uint32_t found = 0;
    // The room from the directory goes in as the hint, so that header, data and digest can usually
    // be had with one window.
    session.ReadDataBlockDirect(position, type, found, flags, keys, content, nullptr, checksumOk, nullptr, room);
    // The identifier is known only after the read, so content and the other results are already
    // filled when this throws.
    CheckReadIdentifier(m_Path, id, found);
}

void CTamrin::ReadDataBlockSplit(uint32_t id, uint32_t& type, uint32_t& flags, CKeys& keys, CBinary& head,
                                 uint32_t headLength, CBinary& tail, bool* checksumOk)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    uint64_t position = 0;
    uint32_t room = 0;
    CSession& session = FindSessionFor(id, &position, &room);
    uint32_t found = 0;
    session.ReadDataBlockDirect(position, type, found, flags, keys, head, headLength, tail, nullptr, checksumOk,
                                nullptr, room);
    CheckReadIdentifier(m_Path, id, found);
}

// ---- summaries ----

CTamrin::CSummaryContainer* CTamrin::GetSummaryContainer(const CSearchOptions& options, bool create)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (auto& [key, container] : m_Summaries)
    {
        // The comparison passes over a type or keys that either side does not match on, while the
        // hash takes them in regardless. Both must agree before a container is shared.
        if (key == options && key.Hash() == options.Hash())
        {
            return container.get();
        }
    }
    if (!create)
    {
        return nullptr;
    }
    m_Summaries.emplace_back(options, std::make_unique<CSummaryContainer>());
    return m_Summaries.back().second.get();
}

void CTamrin::ReleaseSummaries(const CSearchOptions& options)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    std::erase_if(m_Summaries, [&](const auto& entry)
                  { return entry.first == options && entry.first.Hash() == options.Hash(); });
}

namespace
{

// A collection's content is count records of (u32 length, bytes); the count
// is checked against the bytes before it is believed.
void CheckSummaryRecords(uint32_t count, const CBinary& data)
{
    IHeapBinary stream(data.Data(), data.GetCount());
    for (uint32_t n = 0; n < count; ++n)
    {
        uint32_t length = 0;
        // Comparing with the bytes left behind the length field keeps Skip inside the data. With
        // 50 bytes in all and the first length read, 46 is accepted and 47 is refused.
        if (stream.ReadSome(&length, 4) != 4 || length > data.GetCount() - static_cast<uint64_t>(stream.Tell()))
        {
            throw CDSSException(Codes::kBlockData, "summary collection incomplete", KORU_DRL_HERE);
        }
        stream.Skip(length);
    }
}

} // namespace

// Looks for a ready collection block first and gathers the single summary blocks only if there is
// none. The result counts the single blocks read, so it is 0 for a collection however many
// summaries that holds.
uint32_t CTamrin::FillSummaryContainerWith(const CSearchOptions& options)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (options.m_Type != DATABLOCK_OLD_LINESPECQUICK && options.m_Type != DATABLOCK_OLD_SCANSPECQUICK &&
        options.m_Type != DATABLOCK_ANALYSIS_DATA_SUMMARY)
    {
        throw CDSSException(Codes::kBadSummaryKind, KORU_DRL_HERE);
    }
    CSearchOptions collection;
    collection.m_bMatchType = true;
    collection.m_bMatchKeys = true;
    collection.m_Keys = options.m_Keys;
    if (options.m_Type == DATABLOCK_ANALYSIS_DATA_SUMMARY)
    {
        collection.m_Type = DATABLOCK_ANALYSIS_DATA_SUMMARY_COLLECTION;
    }
    else
    {
        collection.m_Type = options.m_Type == DATABLOCK_OLD_LINESPECQUICK ? DATABLOCK_OLD_LINESPECQUICKCOLLECTION
                                                                          : DATABLOCK_OLD_SCANSPECQUICKCOLLECTION;
        // For the two old kinds the collection is looked up by the first key alone, with the other
        // keys empty; the analysis kind uses the keys as they were asked for.
        CKeys keys = EmptyKeys();
        keys[0] = options.m_Keys.GetKey(0);
        collection.m_Keys = CKeyBlock::FromKeys(keys);
    }
    // A missing collection is no error, as the single blocks can still supply the summaries.
    const uint32_t id = FindSingleIDOf(collection, false);
    if (id != 0)
    {
        uint32_t type = 0;
        uint32_t flags = 0;
        CKeys keys;
        CBinary head;
        CBinary tail;
        bool ok = true;
        // The first 4 bytes are the record count and the tail is the records, which can be kept
        // without taking them apart.
        ReadDataBlockSplit(id, type, flags, keys, head, 4, tail, &ok);
        IHeapBinary headStream(head);
        uint32_t count = 0;
        Read(headStream, count);
        // Done before the container is made, so a collection that fails the check leaves nothing
        // in the cache.
        CheckSummaryRecords(count, tail);
        CSummaryContainer* container = GetSummaryContainer(options, true);
        container->m_Count = count;
        container->m_bDigestsOk = ok;
        container->m_Data = std::move(tail);
        container->m_Data.Seek(SeekOrigin::End, 0);
        return 0;
    }
    CSearchOptions single;
    single.m_bMatchType = true;
    single.m_bMatchKeys = true;
    single.m_Type = options.m_Type;
    single.m_Keys = options.m_Keys;
    if (options.m_Type == DATABLOCK_ANALYSIS_DATA_SUMMARY)
    {
        CKeys keys = options.m_Keys.GetKeys();
        // The wildcard takes in blocks with any filled third key; one whose third key is empty
        // does not match.
        keys[2] = WildcardKey;
        single.m_Keys = CKeyBlock::FromKeys(keys);
    }
    std::vector<uint32_t> ids;
    FindAllIDsOf(single, ids);
    // Made even if no block was found, so the next request for the same options meets an empty
    // container and does not search again.
    CSummaryContainer* container = GetSummaryContainer(options, true);
    for (const uint32_t each : ids)
    {
        uint32_t type = 0;
        uint32_t flags = 0;
        CKeys keys;
        CBinary content;
        bool ok = true;
        ReadDataBlock(each, type, flags, keys, content, &ok);
        // One failed digest marks the whole container, and later good blocks do not undo that.
        container->m_bDigestsOk = container->m_bDigestsOk && ok;
        // Each block's content becomes one record, in the form a collection's tail already has, so
        // GetSummaries can treat both sources alike. The count must rise with it.
        Write(container->m_Data, content);
        ++container->m_Count;
    }
    return static_cast<uint32_t>(ids.size());
}

// Writes the array magic, the count and then the records as they lie in the cache. The session
// blocks are read only on the first request for given options; later ones are served from the
// container.
uint32_t CTamrin::GetSummaries(const CSearchOptions& options, OBinaryBase& stream, bool& filled, bool* digestsOk)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    filled = false;
    if (GetSummaryContainer(options, false) == nullptr)
    {
        // filled turns true only when single blocks were gathered; a collection block or a cached
        // container leaves it false.
        filled = FillSummaryContainerWith(options) > 0;
    }
    Write(stream, ArrayMagic());
    const CSummaryContainer* container = GetSummaryContainer(options, false);
    if (digestsOk != nullptr)
    {
        *digestsOk = container == nullptr || container->m_bDigestsOk;
    }
    if (container == nullptr)
    {
        Write(stream, uint32_t{0});
        return 0;
    }
    Write(stream, container->m_Count);
    if (!container->m_Data.IsEmpty())
    {
        stream.Write(container->m_Data.Data(), container->m_Data.GetCount());
    }
    return container->m_Count;
}

} // namespace Tamrin
