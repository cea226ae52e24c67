/*
 * Finds the parts of a container block by position: sub-blocks by following their sizes, texts by
 * the distance between offsets. The walk only records positions, which callers seek to later in
 * the same reader.
 */
#include "formats/qel/BlockWalk.h"

#include "formats/qel/LayoutChecks.h"

namespace KORU::OMRA::QEL
{

std::multimap<uint16_t, uint64_t> WalkSubBlocks(CBlockReader& block, uint32_t firstOffset)
{
    std::multimap<uint16_t, uint64_t> walk;
    if (firstOffset == 0)
    {
        return walk;
    }
    uint64_t position = firstOffset;
    while (position < block.Size())
    {
        block.Seek(position);
        const BlockHead head = block.Head();
        // The lower limit makes each step advance, so a size of 0 cannot loop forever; the upper
        // one keeps position within the block.
        if (head.m_Size < BlockHead::kSize || head.m_Size > block.Size() - position)
        {
            CBlockReader::ThrowIncomplete();
        }
        walk.emplace(head.m_Type, position);
        position += head.m_Size;
    }
    return walk;
}

std::vector<std::string> ReadOffsetTexts(CBlockReader& block, const std::vector<uint64_t>& offsets,
                                         uint64_t bound)
{
    std::vector<std::string> texts(offsets.size());
    for (size_t k = 0; k < offsets.size(); ++k)
    {
        if (offsets[k] == 0)
        {
            continue;
        }
        // With offsets 40, 0, 52 and bound 60, the first text takes 12 bytes, the second stays
        // empty and the last takes 8.
        uint64_t next = bound;
        for (size_t j = k + 1; j < offsets.size(); ++j)
        {
            if (offsets[j] != 0)
            {
                next = offsets[j];
                break;
            }
        }
        if (next <= offsets[k])
        {
            continue;
        }
        block.Seek(offsets[k]);
        texts[k] = block.Text(next - offsets[k]);
    }
    return texts;
}

uint64_t AssignTextOffsets(const std::vector<const std::string*>& texts, uint64_t start,
                           std::vector<uint64_t>& offsets)
{
    offsets.assign(texts.size(), 0);
    uint64_t position = start;
    for (size_t k = 0; k < texts.size(); ++k)
    {
        if (!texts[k]->empty())
        {
            // start must not be 0, since ReadOffsetTexts takes offset 0 as an absent text.
            offsets[k] = position;
            position += StoredTextLength(*texts[k]);
        }
    }
    return position;
}

} // namespace KORU::OMRA::QEL
