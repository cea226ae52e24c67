// The offsets of one kind of block (scan spectra, line spectra, ...) of a
// QEL analysis, taken from its in-file index with nothing but two
// positioned reads: what a bare loop over the file's blocks starts from.
#pragma once

#include "dataaccess/FileAccessLOWSTDIO.h"
#include "formats/qel/BlockView.h"
#include "formats/qel/FileBlocks.h"
#include "formats/qel/FixedBlocks.h"

#include <cstdint>
#include <vector>

namespace KORU::BENCH
{

inline std::vector<uint64_t> QelBlockOffsets(KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO& file,
                                             KORU::OMRA::QEL::FileIndexBlock::List list)
{
    using namespace KORU::OMRA::QEL;
    std::vector<uint8_t> headerBytes(FileHeader::kSize);
    uint64_t done = 0;
    file.ReadAt(0, headerBytes.data(), headerBytes.size(), done);
    CBlockReader headerIn(headerBytes);
    FileHeader header;
    header.Decode(headerIn);
    std::vector<uint8_t> indexBytes(file.GetLength() - header.m_IndexOffset);
    file.ReadAt(header.m_IndexOffset, indexBytes.data(), indexBytes.size(), done);
    CBlockReader indexIn(indexBytes);
    FileIndexBlock index;
    index.Read(indexIn);
    std::vector<uint64_t> offsets;
    for (const FileIndexEntry& entry : index.m_Lists[list])
    {
        offsets.push_back(entry.m_Offset);
    }
    return offsets;
}

} // namespace KORU::BENCH
