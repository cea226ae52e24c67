#include "formats/qel/reader/BlockFile.h"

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

std::vector<uint8_t> ReadBlockAt(const CFileAccessLOWSTDIO& file, uint64_t offset, uint16_t expectedType,
                                 uint32_t minSize)
{
    const BlockHead head = ReadBlockHeadAt(file, offset, expectedType, minSize);
    std::vector<uint8_t> bytes(head.m_Size);
    ReadCompleteAt(file, offset, bytes.data(), bytes.size());
    return bytes;
}

} // namespace KORU::OMRA::QEL
