// Reading the scan and line spectrum blocks of "analysis.qel" into their data
// objects, with compressed intensities expanded by the analysis' scan
// compressor, and reading the compression description.
//
// Each read takes the object's own recursive mutex for its run (the caller
// holds the reader's mutex first). When a read fails, the object is left
// partly filled; the reader drops it.
#pragma once

#include "dataaccess/Compressor.h"
#include "dataaccess/FileAccessLOWSTDIO.h"
#include "formats/qel/FileBlocks.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/ScanSpectrum.h"
#include "formats/qel/reader/BlockFile.h"

#include <cstdint>
#include <memory>

namespace KORU::OMRA::QEL
{

// Fills the scan object from the scan block at offset. A compressed block
// (data type 2) is expanded when compressor can handle the type its values
// had: the values of that type are held, the data type and element width
// become that type's, and the head's count field holds the byte size of the
// values. Any other data type, and a compressed block that the compressor
// cannot expand (or without a compressor), throws COMRAContentException
// "reading scan: unknown data type for intensities" (code 5). The stored
// count must fit the block ("reading incomplete", code 100, otherwise).
// Bytes that a lookahead kept for the block are taken from it, and those
// that reach into the block at next stay kept for it (see ReadBlockInto).
void ReadScanSpectrumBlock(const CFileAccessLOWSTDIO& file, uint64_t offset, CScanSpectrumImpl& scan,
                           const std::shared_ptr<ICompressor>& compressor,
                           CBlockLookahead* lookahead = nullptr, uint64_t next = 0);

// Fills the line object from the line block at offset and records which list
// layout it holds; an unknown layout code gives an object without lines.
void ReadLineSpectrumBlock(const CFileAccessLOWSTDIO& file, uint64_t offset, CLineSpectrumImpl& line);

// The compression description block at offset, with its entries.
void ReadCompressionDescription(const CFileAccessLOWSTDIO& file, uint64_t offset,
                                CompressionDescriptionBlock& description);

} // namespace KORU::OMRA::QEL
