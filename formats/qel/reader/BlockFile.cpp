#include "formats/qel/reader/BlockFile.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace KORU::OMRA::QEL
{

void ReadCompleteAt(const CFileAccessLOWSTDIO& file, uint64_t offset, void* target, uint64_t count)
{
    uint64_t done = 0;
    if (count == 0 || !file.ReadAt(offset, target, count, done) || done != count)
    {
        ThrowReadingIncomplete();
    }
}

bool PeekBlockTypeAt(const CFileAccessLOWSTDIO& file, uint64_t offset, uint16_t& type)
{
    const uint64_t length = file.GetLength();
    if (offset > length || length - offset < BlockHead::kSize)
    {
        return false;
    }
    uint8_t bytes[BlockHead::kSize] = {};
    ReadCompleteAt(file, offset, bytes, sizeof bytes);
    CBlockReader in(bytes, sizeof bytes, offset);
    type = in.Head().m_Type;
    return true;
}

BlockHead ReadBlockHeadAt(const CFileAccessLOWSTDIO& file, uint64_t offset, uint16_t expectedType,
                          uint32_t minSize)
{
    uint8_t bytes[BlockHead::kSize] = {};
    ReadCompleteAt(file, offset, bytes, sizeof bytes);
    CBlockReader in(bytes, sizeof bytes, offset);
    const BlockHead head = in.Head();
    CheckBlockHead(head, expectedType, offset);
    // The length is taken after the head arrived, so a block that an
    // acquisition appended meanwhile is seen whole.
    const uint64_t length = file.GetLength();
    if (head.m_Size < minSize || head.m_Size < BlockHead::kSize || offset > length ||
        head.m_Size > length - offset)
    {
        ThrowReadingIncomplete();
    }
    return head;
}

namespace
{

// The first read of a block takes this many bytes (or what the file holds
// from the offset), enough for every head and for most whole blocks.
constexpr uint64_t kFirstRead = 4096;
// A block that follows another at most this far behind it is reached by
// the other's first read.
constexpr uint64_t kLookaheadReach = uint64_t{64} << 10;
// A larger block grows the buffer at most to twice what has arrived (and
// at least by this), so a size field beyond the end of the file never
// makes the reader allocate much more than the file holds.
constexpr uint64_t kGrowth = uint64_t{1} << 20;

uint64_t ReadSome(const CFileAccessLOWSTDIO& file, uint64_t offset, uint8_t* target, uint64_t count)
{
    uint64_t done = 0;
    if (!file.ReadAt(offset, target, count, done))
    {
        ThrowReadingIncomplete();
    }
    return done;
}

} // namespace

// One positioned read for a block of up to 4 KiB, two for a larger one:
// the head is checked in the bytes of the first read, and a short read
// tells that the file ends, so no file-status call is made.
uint64_t ReadBlockInto(const CFileAccessLOWSTDIO& file, uint64_t offset, uint16_t expectedType,
                       uint32_t minSize, std::vector<uint8_t>& buffer, CBlockLookahead* lookahead,
                       uint64_t next, uint64_t lead)
{
    const bool keep = lookahead != nullptr && next > offset && next - offset <= kLookaheadReach;
    uint64_t first = std::max<uint64_t>(kFirstRead, minSize);
    if (keep)
    {
        first = std::max({first, next - offset + kFirstRead, lookahead->m_Reach});
    }
    // The buffer grows to what the block's bytes need, not to what a read
    // that keeps bytes for later blocks asks for.
    const auto hold = [&buffer, lead](uint64_t bytes)
    {
        if (buffer.size() < lead + bytes)
        {
            buffer.resize(static_cast<size_t>(lead + bytes));
        }
    };
    // The block's first byte; taken again after the buffer grows.
    const auto at = [&buffer, lead] { return buffer.data() + lead; };
    // filled: the block's bytes in the buffer; arrived: what the file gave
    // from offset on (fewer than asked tells that the file ends).
    uint64_t filled = 0;
    uint64_t arrived = 0;
    bool fileEnded = false;
    bool served = false;
    if (lookahead != nullptr && lookahead->m_Block == offset && offset != 0 &&
        lookahead->m_Size >= BlockHead::kSize)
    {
        // Kept bytes are the file's up to where the earlier read stopped,
        // not necessarily its end. Only the block's own bytes are copied, as
        // many as its head (checked below) names. Kept bytes that hold only
        // the start of the block serve it when its rest comes from the file
        // anyway; a read that keeps bytes for a next block reads afresh
        // instead, so that the next block's bytes come with that read.
        const uint8_t* kept = lookahead->m_Bytes.data() + lookahead->m_Offset;
        const uint64_t available = lookahead->m_Size;
        CBlockReader peek(kept, BlockHead::kSize, offset);
        const uint64_t wanted = std::max<uint64_t>(peek.Head().m_Size, BlockHead::kSize);
        served = wanted <= available || !keep;
        if (served)
        {
            filled = std::min(available, wanted);
            arrived = filled;
            hold(filled);
            std::copy_n(kept, filled, at());
            if (keep && available > next - offset)
            {
                // The bytes of the next block are kept where they are.
                lookahead->m_Offset += next - offset;
                lookahead->m_Block = next;
                lookahead->m_Size = available - (next - offset);
            }
            else
            {
                lookahead->Forget();
            }
        }
    }
    if (!served && keep)
    {
        // One read into the lookahead's own bytes; the buffer gets the
        // bytes before the next block (this block's), the lookahead keeps
        // the next block's, so that those are copied once, when that block
        // is read.
        std::vector<uint8_t>& kept = lookahead->m_Bytes;
        if (kept.size() < first)
        {
            kept.resize(static_cast<size_t>(first));
        }
        arrived = ReadSome(file, offset, kept.data(), first);
        fileEnded = arrived < first;
        const uint64_t from = next - offset;
        filled = std::min(arrived, std::max<uint64_t>(from, BlockHead::kSize));
        hold(filled);
        std::copy_n(kept.data(), filled, at());
        if (arrived > from)
        {
            lookahead->m_Block = next;
            lookahead->m_Offset = from;
            lookahead->m_Size = arrived - from;
        }
        else
        {
            lookahead->Forget();
        }
    }
    else if (!served)
    {
        hold(first);
        filled = ReadSome(file, offset, at(), first);
        arrived = filled;
        fileEnded = filled < first;
        if (lookahead != nullptr)
        {
            lookahead->Forget();
        }
    }
    if (filled < BlockHead::kSize)
    {
        ThrowReadingIncomplete();
    }
    CBlockReader in(at(), BlockHead::kSize, offset);
    const BlockHead head = in.Head();
    CheckBlockHead(head, expectedType, offset);
    if (head.m_Size < minSize || head.m_Size < BlockHead::kSize || (fileEnded && head.m_Size > arrived))
    {
        ThrowReadingIncomplete();
    }
    uint64_t have = filled;
    while (have < head.m_Size)
    {
        const uint64_t target = std::min<uint64_t>(head.m_Size, have + std::max(have, kGrowth));
        if (buffer.size() < lead + target)
        {
            buffer.resize(static_cast<size_t>(lead + target));
        }
        const uint64_t wanted = target - have;
        const uint64_t got = ReadSome(file, offset + have, at() + have, wanted);
        have += got;
        if (got < wanted)
        {
            ThrowReadingIncomplete();
        }
    }
    return head.m_Size;
}

namespace
{

// The buffer of a thread and whether a record still holds it. The holder
// gives it back with release order and the next take reads that with
// acquire order, so that the holder's reads of the bytes, on whatever
// thread, come before the writes that reuse them.
struct CScratchPool
{
    std::vector<uint8_t> bytes;
    std::atomic<bool> held{false};
};

} // namespace

std::shared_ptr<std::vector<uint8_t>> TakeSharedScratch()
{
    thread_local std::shared_ptr<CScratchPool> pool;
    if (!pool || pool->held.load(std::memory_order_acquire))
    {
        pool = std::make_shared<CScratchPool>();
    }
    pool->held.store(true, std::memory_order_relaxed);
    // The holder keeps the pool alive, also when its thread has taken a
    // fresh one or has ended.
    const std::shared_ptr<CScratchPool> owner = pool;
    return std::shared_ptr<std::vector<uint8_t>>(&owner->bytes, [owner](std::vector<uint8_t>*)
                                                 { owner->held.store(false, std::memory_order_release); });
}

} // namespace KORU::OMRA::QEL
