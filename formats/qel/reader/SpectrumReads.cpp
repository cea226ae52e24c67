#include "formats/qel/reader/SpectrumReads.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/LayoutChecks.h"
#include "formats/qel/SpectrumBlocks.h"
#include "formats/qel/reader/BlockFile.h"

#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace KORU::OMRA::QEL
{

namespace
{

// A scan block goes this many bytes into its buffer, so that its values,
// 44 bytes behind the block's start, begin at a 16-byte boundary of the
// buffer's memory and can be read where they stand, whatever their type.
constexpr uint64_t kScanLead = (16 - ScanSpectrumBlock::kHeadSize % 16) % 16;

[[noreturn]] void ThrowUnknownIntensityType()
{
    throw COMRAContentException(kLayoutCode, __FILE__, __LINE__,
                                "reading scan: unknown data type for intensities");
}

template <typename V, typename Expand>
void ExpandInto(ScanSpectrumBlock& record, ValueHolder<V>& holder, uint8_t dataType, Expand expand)
{
    holder.Clear();
    expand(record.m_Compressed.m_Own, holder.m_Own);
    const uint64_t bytes = sizeof(V) * static_cast<uint64_t>(holder.m_Own.size());
    if (bytes > std::numeric_limits<uint32_t>::max())
    {
        holder.Clear();
        RefuseLayout("expanded scan data size");
    }
    holder.m_pFirst = holder.m_Own.empty() ? nullptr : holder.m_Own.data();
    holder.m_ByteSize = static_cast<uint32_t>(bytes);
    // As the stored form had it: the count field of an expanded scan holds
    // the byte size of its values, not their number.
    record.m_NumberOfEntries = holder.m_ByteSize;
    record.m_DataType = dataType;
    record.m_ElementWidth = static_cast<uint8_t>(sizeof(V));
    record.m_Compressed.Clear();
}

void Expand(ScanSpectrumBlock& record, ICompressor& compressor)
{
    const uint8_t type = record.m_UncompressedDataType;
    switch (type)
    {
    case ScanDataInt32:
        ExpandInto(record, record.m_Int32, type,
                   [&](const auto& in, auto& out) { compressor.DecompressInt32(in, out); });
        break;
    case ScanDataUInt32:
        ExpandInto(record, record.m_UInt32, type,
                   [&](const auto& in, auto& out) { compressor.DecompressUInt32(in, out); });
        break;
    case ScanDataInt64:
        ExpandInto(record, record.m_Int64, type,
                   [&](const auto& in, auto& out) { compressor.DecompressInt64(in, out); });
        break;
    case ScanDataReal32:
        ExpandInto(record, record.m_Real32, type,
                   [&](const auto& in, auto& out) { compressor.DecompressReal32(in, out); });
        break;
    case ScanDataReal64:
        ExpandInto(record, record.m_Real64, type,
                   [&](const auto& in, auto& out) { compressor.DecompressReal64(in, out); });
        break;
    default:
        ThrowUnknownIntensityType();
    }
}

} // namespace

void ReadScanSpectrumBlock(const CFileAccessLOWSTDIO& file, uint64_t offset, CScanSpectrumImpl& scan,
                           const std::shared_ptr<ICompressor>& compressor, CBlockLookahead* lookahead,
                           uint64_t next)
{
    std::lock_guard<std::recursive_mutex> lock(scan.GetMutex());
    ScanSpectrumBlock& record = scan.GetRecord();
    // Values of an earlier read of this object let go of their buffer first,
    // so that the thread's buffer can be taken again.
    record.ClearValues();
    const std::shared_ptr<std::vector<uint8_t>> buffer = TakeSharedScratch();
    const uint64_t size = ReadBlockInto(file, offset, ScanSpectrumBlock::kType, ScanSpectrumBlock::kHeadSize,
                                        *buffer, lookahead, next, kScanLead);
    // The layout reads the stored bytes as they are: a count that does not
    // fit the block fails before anything is allocated. The record keeps
    // the buffer when it views its values there.
    CBlockReader in(buffer->data() + kScanLead, size, offset);
    ReadScanSpectrumBlock(in, record, buffer);
    if (record.m_DataType != ScanDataCompressed)
    {
        return;
    }
    if (!compressor || !compressor->IsSupported(record.m_UncompressedDataType))
    {
        ThrowUnknownIntensityType();
    }
    Expand(record, *compressor);
}

void ReadLineSpectrumBlock(const CFileAccessLOWSTDIO& file, uint64_t offset, CLineSpectrumImpl& line)
{
    std::lock_guard<std::recursive_mutex> lock(line.GetMutex());
    ReadRecordAt(file, offset, LineSpectrumBlock::kType, LineSpectrumBlock::kHeadSize, line.GetRecord(),
                 [](CBlockReader& in, LineSpectrumBlock& target) { ReadLineSpectrumBlock(in, target); });
    line.UpdateLineType();
}

void ReadCompressionDescription(const CFileAccessLOWSTDIO& file, uint64_t offset,
                                CompressionDescriptionBlock& description)
{
    ReadRecordAt(file, offset, description);
}

} // namespace KORU::OMRA::QEL
