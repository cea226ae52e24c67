// The spectrum blocks of "analysis.qel": scan spectra (0x1001, profile
// intensities), line spectra (0x1002) with their extended line block,
// spectrum extensions (0x4004) and the instrument information (0x24) with
// its texts and data items.
#pragma once

#include "formats/qel/BlockSink.h"
#include "formats/qel/BlockView.h"
#include "formats/qel/QELBlockHead.h"
#include "formats/qel/QELRecords.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/ScanSpectrum.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KORU::OMRA::QEL
{

// Size rules, writers and readers of the scan and line spectrum records
// (the records themselves are held by the scan and line objects).

// Bytes per element of a scan data type: 1 for compressed bytes, 4 or 8
// for the values, 0 for a type no scan holds.
uint8_t ScanElementSize(uint8_t dataType);

// 44 + the byte size of the values held in the holder of the record's data
// type. A data type outside 2, 5, 6, 7, 9, 10 throws COMRAContentException
// "ScanSpectrumBlock::size", code 5.
uint64_t ScanSpectrumBlockSize(const ScanSpectrumBlock& record);
// Sets the total size, the head size 44, the element width and the element
// count (for compressed data the byte count) from the holder in use, then
// writes the 44-byte head and the data in one write each. A data type
// outside the six throws "writing scan: unknown data type for intensities"
// (code 5); values too many for the head are refused (code 5) before
// anything is written.
void WriteScanSpectrumBlock(const CBlockSink& sink, ScanSpectrumBlock& record);
// A buffer of block bytes that records may share.
using CSharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

// Reads the head and the stored bytes into the holder of the data type
// (element count x the type's element size, or the compressed bytes), as
// stored: nothing is expanded. Another data type throws "reading scan:
// unknown data type for intensities" (code 5).
// When shared is the buffer that in reads from, uncompressed values may be
// left where they stand, the record sharing the buffer (see FillHolder);
// without it they are copied.
void ReadScanSpectrumBlock(CBlockReader& in, ScanSpectrumBlock& record, const CSharedBytes& shared = nullptr);

// The number of lines: the one length that every non-empty list has, 0 when
// all are empty. Lists of several different lengths cannot be stored (every
// line would be lost): COMRAContentException code 5.
template <class T, class U> uint32_t CountLines(const ExtendedLineBlock<T, U>& block);
// The list block's head, and its lists when there are lines.
template <class T, class U> uint64_t ExtendedLineBlockSize(const ExtendedLineBlock<T, U>& block);

// 52 without a list block; otherwise 52 + the list block.
uint64_t LineSpectrumBlockSize(const LineSpectrumBlock& record);
// Sets the layout code, line count, head size and total size (and the list
// block's count, offsets and count mark), then writes the head, the list
// block's head and each non-empty list. Refuses lists of different lengths
// before anything is written.
void WriteLineSpectrumBlock(const CBlockSink& sink, LineSpectrumBlock& record);
// Reads the head and the list block of its layout code into the record's
// slot of that layout (the other slots emptied); any other layout code
// leaves the record without lines.
void ReadLineSpectrumBlock(CBlockReader& in, LineSpectrumBlock& record);

// Spectrum extension (28-byte head, then the data items).
class ExtensionBlock
{
public:
    static constexpr uint16_t kType = ResourceType::SpectrumExtension;
    static constexpr uint32_t kHeadSize = 28;

    BlockHead m_Head{kType};
    // Offset of the first data item: 28.
    uint16_t m_FirstItemOffset = 0;
    uint16_t m_Reserved10 = 0;
    // Type of the owning block: 0x2002.
    uint16_t m_ParentType = 0;
    uint16_t m_Reserved14 = 0;
    // 1-based numbers of the spectrum and of the extension.
    uint32_t m_OwnerNumber = 0;
    uint32_t m_OwnNumber = 0;
    uint32_t m_ItemCount = 0;
    std::vector<ExtensionRecord> m_Items;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    void Read(CBlockReader& in);
};

// Instrument information (40-byte head, three texts, data items).
class InstrumentInfoBlock
{
public:
    static constexpr uint16_t kType = ResourceType::InstrumentInfo;
    static constexpr uint32_t kHeadSize = 40;

    BlockHead m_Head{kType};
    uint32_t m_FirstNumber = 0;
    uint32_t m_SecondNumber = 0;
    std::array<uint32_t, 3> m_TextOffsets{};
    // Directly after the last present text when there are items, else 0.
    uint32_t m_ItemsOffset = 0;
    std::array<uint16_t, 3> m_TextLengths{};
    uint16_t m_ItemCount = 0;
    std::array<std::string, 3> m_Texts;
    std::vector<ExtensionRecord> m_Items;

    uint64_t ComputeSize() const;
    void Prepare();
    void Write(const CBlockSink& sink);
    void Read(CBlockReader& in);
};

} // namespace KORU::OMRA::QEL
