// Positioned reads of whole blocks from "analysis.qel".
//
// The analysis reader never moves a shared file position: every read names
// its absolute offset (a positioned read), so its mutex guards the reader's
// state and not a file offset. A block is taken whole into memory after its
// head was checked: its type and version must be the expected ones and its
// total size must lie between its head size and the end of the file, so a
// size read from the file never makes the reader allocate more than the
// file holds. The block's layout then reads it through the bounded block
// reader.
#pragma once

#include "dataaccess/FileAccessLOWSTDIO.h"
#include "formats/qel/BlockView.h"
#include "formats/qel/QELUtil.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace KORU::OMRA::QEL
{

// Exactly count bytes at offset, or COMRAContentException "reading
// incomplete" (code 100). The file position is not used.
void ReadCompleteAt(const CFileAccessLOWSTDIO& file, uint64_t offset, void* target, uint64_t count);

// The head of the block at offset, checked for the type and the version
// (the block-check exception, code 8); a total size below minSize or
// reaching beyond the end of the file fails with "reading incomplete".
BlockHead ReadBlockHeadAt(const CFileAccessLOWSTDIO& file, uint64_t offset, uint16_t expectedType,
                          uint32_t minSize);

// Bytes of the file kept from one block read for the read of the block that
// follows it: a spectrum's condition and the start (or the whole) of its
// scan, which the writer puts right after it, come with one positioned
// read. The bytes serve only the block they were kept for, one that the
// index already listed (so complete and never changed), and only once;
// that read may name the block behind it in turn, and the bytes that reach
// into it stay kept for it. With a reach, a read that keeps bytes takes at
// least that many, so that a walk over small spectra, each read naming the
// next block, is served by one positioned read for several spectra.
struct CBlockLookahead
{
    // Offset of the block whose first bytes are kept; 0 for none.
    uint64_t m_Block = 0;
    // The kept bytes: m_Size of them from m_Offset on in m_Bytes.
    uint64_t m_Size = 0;
    uint64_t m_Offset = 0;
    // The least number of bytes a read that keeps bytes asks for.
    uint64_t m_Reach = 0;
    std::vector<uint8_t> m_Bytes;

    // Drops the kept bytes (the reach stays).
    void Forget()
    {
        m_Block = 0;
        m_Size = 0;
        m_Offset = 0;
    }
};

// The bytes of the whole block at offset, after the checks of
// ReadBlockHeadAt, into the first bytes of buffer; returns the block's
// size. The buffer only ever grows, so that memory already there is
// neither allocated nor cleared again.
//
// With a lookahead, bytes kept there for this block are taken instead of
// reading them again (those of the block alone are copied); and when next
// names a block a short way behind this one, the first read reaches into
// it and keeps its first bytes for it, or the kept bytes that reach into
// it stay kept for it (whatever the lookahead held before is dropped
// either way).
//
// With a lead, the block's bytes go to the buffer from that index on (the
// bytes before it are left alone), so that a layout can have its values
// start at an address aligned for them.
uint64_t ReadBlockInto(const CFileAccessLOWSTDIO& file, uint64_t offset, uint16_t expectedType,
                       uint32_t minSize, std::vector<uint8_t>& buffer, CBlockLookahead* lookahead = nullptr,
                       uint64_t next = 0, uint64_t lead = 0);

// A working buffer of the calling thread for block bytes, taken for the
// life of the object and handed back after; its memory is reused from
// block to block instead of being allocated (and faulted in) anew. A
// buffer taken while another is out is a fresh one.
class CBlockScratch
{
public:
    CBlockScratch() : m_Bytes(std::move(Pool())) { Pool() = std::vector<uint8_t>(); }
    ~CBlockScratch()
    {
        if (m_Bytes.size() > Pool().size())
        {
            Pool().swap(m_Bytes);
        }
    }
    CBlockScratch(const CBlockScratch&) = delete;
    CBlockScratch& operator=(const CBlockScratch&) = delete;
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    static std::vector<uint8_t>& Pool()
    {
        thread_local std::vector<uint8_t> pool;
        return pool;
    }
    std::vector<uint8_t> m_Bytes;
};

// A working buffer of the calling thread for the bytes of a block whose
// record may go on viewing them: such a record shares the buffer. The
// thread's buffer is handed out again once nothing else holds it, so the
// usual loop (read, convert, drop) takes no fresh memory per block; while
// a record still holds it, a fresh one takes its place, so the bytes a
// record views never change under it.
std::shared_ptr<std::vector<uint8_t>> TakeSharedScratch();

// Reads the block at offset into the record through its layout: read(in,
// record) gets a bounded reader over exactly the block's bytes, positioned
// at its start, whose offsets count from the start of the file.
// The lookahead and next as for ReadBlockInto.
template <class Record, class ReadFn>
void ReadRecordAt(const CFileAccessLOWSTDIO& file, uint64_t offset, uint16_t expectedType, uint32_t minSize,
                  Record& record, ReadFn read, CBlockLookahead* lookahead = nullptr, uint64_t next = 0)
{
    CBlockScratch scratch;
    std::vector<uint8_t>& bytes = scratch.Bytes();
    const uint64_t size = ReadBlockInto(file, offset, expectedType, minSize, bytes, lookahead, next);
    CBlockReader in(bytes.data(), size, offset);
    read(in, record);
}

// A record with a Read(CBlockReader&) of its own.
template <class Record>
void ReadRecordAt(const CFileAccessLOWSTDIO& file, uint64_t offset, Record& record,
                  CBlockLookahead* lookahead = nullptr, uint64_t next = 0)
{
    ReadRecordAt(
        file, offset, Record::kType, Record::kHeadSize, record,
        [](CBlockReader& in, Record& target) { target.Read(in); }, lookahead, next);
}

// The type of the block head at offset; false when fewer than 8 bytes are
// left there.
bool PeekBlockTypeAt(const CFileAccessLOWSTDIO& file, uint64_t offset, uint16_t& type);

// Reads the fixed-size record at position when its type stands there: its
// kSize bytes are decoded and its head checked, and position moves past
// them. Otherwise false and position unchanged; nothing is skipped. A
// matching record cut off by the end of the file fails with "reading
// incomplete".
template <FixedBlock T> bool ProbeBlockAt(const CFileAccessLOWSTDIO& file, uint64_t& position, T& block)
{
    uint16_t type = 0;
    if (!PeekBlockTypeAt(file, position, type) || type != T::kType)
    {
        return false;
    }
    std::array<uint8_t, T::kSize> bytes{};
    ReadCompleteAt(file, position, bytes.data(), bytes.size());
    CBlockReader in(bytes.data(), bytes.size(), position);
    block.Decode(in);
    CheckBlockHead(block.m_Head, T::kType, position + T::kSize);
    position += T::kSize;
    return true;
}

} // namespace KORU::OMRA::QEL
