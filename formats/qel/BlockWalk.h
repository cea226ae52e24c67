// Reading helpers shared by the QEL container blocks: the walk over the
// sub-blocks of a container, and texts located by offsets alone.
#pragma once

#include "formats/qel/BlockView.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace KORU::OMRA::QEL
{

// The sub-blocks of the container block in the reader (positions relative
// to its start), from firstOffset to the end of the block: type -> position,
// equal types in file order. Nothing when firstOffset is 0. A sub-block
// whose size is below 8 or reaches beyond the container fails with
// "reading incomplete".
std::multimap<uint16_t, uint64_t> WalkSubBlocks(CBlockReader& block, uint32_t firstOffset);

// Reads the first sub-block of Block's type found by the walk into target;
// false when there is none.
template <class Block>
bool ReadFirstSubBlock(CBlockReader& block, const std::multimap<uint16_t, uint64_t>& walk, Block& target)
{
    const auto found = walk.find(Block::kType);
    if (found == walk.end())
    {
        return false;
    }
    block.Seek(found->second);
    target.Read(block);
    return true;
}

// Reads every sub-block of Block's type, in file order.
template <class Block>
std::vector<Block> ReadAllSubBlocks(CBlockReader& block, const std::multimap<uint16_t, uint64_t>& walk)
{
    std::vector<Block> blocks;
    const auto range = walk.equal_range(Block::kType);
    for (auto it = range.first; it != range.second; ++it)
    {
        block.Seek(it->second);
        blocks.emplace_back().Read(block);
    }
    return blocks;
}

// Texts stored one after another and found by their offsets alone: a text
// reaches from its offset to the next non-zero offset after it, the last
// one to bound; a text whose offset is 0 or whose length would not be
// positive is empty. Trailing zero bytes are removed.
std::vector<std::string> ReadOffsetTexts(CBlockReader& block, const std::vector<uint64_t>& offsets,
                                         uint64_t bound);

// The offsets of texts written one after another from start: each present
// text gets the running offset and advances it by its stored length; an
// empty text gets 0. Returns the offset after the last text.
uint64_t AssignTextOffsets(const std::vector<const std::string*>& texts, uint64_t start,
                           std::vector<uint64_t>& offsets);

} // namespace KORU::OMRA::QEL
