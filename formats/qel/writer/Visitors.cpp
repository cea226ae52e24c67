#include "formats/qel/writer/Visitors.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/SpectrumBlocks.h"
#include "formats/qel/objects/QuickInfoOps.h"

#include <bit>
#include <span>
#include <utility>

namespace KORU::OMRA::QEL
{

namespace
{

template <class Impl, class Interface> Impl& Cast(Interface& object, const char* name)
{
    auto* impl = dynamic_cast<Impl*>(&object);
    if (impl == nullptr)
    {
        throw COMRAContentException(5, __FILE__, __LINE__,
                                    std::string("QEL: data object of another implementation: ") + name);
    }
    return *impl;
}

} // namespace

CExtensionDataImpl& AsImpl(WRITE::IExtension& object)
{
    return Cast<CExtensionDataImpl>(object, "IExtension");
}
CLineSpectrumImpl& AsImpl(WRITE::ILineSpectrum& object)
{
    return Cast<CLineSpectrumImpl>(object, "ILineSpectrum");
}
CScanSpectrumImpl& AsImpl(WRITE::IScanSpectrum& object)
{
    return Cast<CScanSpectrumImpl>(object, "IScanSpectrum");
}
CSpectrumConditionImpl& AsImpl(WRITE::ISpectrumCondition& object)
{
    return Cast<CSpectrumConditionImpl>(object, "ISpectrumCondition");
}
CSegmentConditionImpl& AsImpl(WRITE::ISegmentCondition& object)
{
    return Cast<CSegmentConditionImpl>(object, "ISegmentCondition");
}
CAnalysisMetaInfoImpl& AsImpl(WRITE::IAnalysisMetaInfo& object)
{
    return Cast<CAnalysisMetaInfoImpl>(object, "IAnalysisMetaInfo");
}
CAnalysisConditionImpl& AsImpl(WRITE::IAnalysisCondition& object)
{
    return Cast<CAnalysisConditionImpl>(object, "IAnalysisCondition");
}
CInstrumentInfoImpl& AsImpl(WRITE::IInstrumentInfo& object)
{
    return Cast<CInstrumentInfoImpl>(object, "IInstrumentInfo");
}

// ---------------------------------------------------------------------------
// Set visitor

CSetVisitor::CSetVisitor(std::string analysisPath, uint32_t startNumber)
    : m_AnalysisPath(std::move(analysisPath)), m_StartNumber(startNumber)
{
}

void CSetVisitor::VisitExtension(WRITE::IExtension& object)
{
    auto& extension = AsImpl(object);
    SetParentType(extension, ResourceType::SpectrumCondition);
    SetOwnNumber(extension, m_SpectrumCounter);
    ++m_ExtensionCounter;
    extension.SetExtensionNumber(m_ExtensionCounter);
}

void CSetVisitor::VisitLineSpectrum(WRITE::ILineSpectrum& object)
{
    auto& line = AsImpl(object);
    SetParentNumber(line, m_SpectrumCounter);
    ++m_LineCounter;
    SetOwnNumber(line, m_LineCounter);
    line.UpdateSumIntensity();
    line.UpdateIntensityRange();
    line.UpdatePositionRange();
}

void CSetVisitor::VisitScanSpectrum(WRITE::IScanSpectrum& object)
{
    auto& scan = AsImpl(object);
    SetParentNumber(scan, m_SpectrumCounter);
    ++m_ScanCounter;
    SetOwnNumber(scan, m_ScanCounter);
}

void CSetVisitor::VisitSpectrumCondition(WRITE::ISpectrumCondition& object)
{
    auto& condition = AsImpl(object);
    SetParentNumber(condition, m_SegmentIndex);
    ++m_SpectrumCounter;
    SetOwnNumber(condition, m_SpectrumCounter);
    condition.SetSpectrumKind(m_SpectrumContent);
}

void CSetVisitor::VisitSegmentCondition(WRITE::ISegmentCondition& object)
{
    auto& segment = AsImpl(object);
    // The parent number is the meta information's number as it is, not + 1.
    segment.SetStartNumber(m_StartNumber);
    SetOwnNumber(segment, m_SegmentIndex);
}

void CSetVisitor::VisitMetaInfo(WRITE::IAnalysisMetaInfo& object)
{
    auto& meta = AsImpl(object);
    meta.SetFileText(m_AnalysisPath);
    meta.SetNumberField(m_StartNumber);
}

// ---------------------------------------------------------------------------
// Quick-information visitor

CQuickInfoVisitor::CQuickInfoVisitor(QuickInfoTableBlock* tableHead) : m_pTableHead(tableHead)
{
    Reset();
}

void CQuickInfoVisitor::Reset()
{
    ResetQuickInfoEntry(m_Entry);
}

void CQuickInfoVisitor::VisitExtension(WRITE::IExtension& object)
{
    AsImpl(object).GetQuickInfoExtensions(m_Entry.Items);
}

void CQuickInfoVisitor::VisitLineSpectrum(WRITE::ILineSpectrum& object)
{
    auto& line = AsImpl(object);
    QuickInfoRecord& record = m_Entry.Record;
    record.SpectrumKinds |= 2u;
    uint32_t bits = 0;
    line.GetSumIntensity(bits);
    record.IntensitySum = std::bit_cast<float>(bits);
    bits = std::bit_cast<uint32_t>(record.FirstPeakIntensity);
    line.GetFirstIntensity(bits);
    record.FirstPeakIntensity = std::bit_cast<float>(bits);
    float low = 0.0f;
    float high = 0.0f;
    line.GetIntensityRange(low, high);
    record.MaximumIntensity = high;
    line.GetPositionRange(record.IntervalLow, record.IntervalHigh);
}

void CQuickInfoVisitor::VisitScanSpectrum(WRITE::IScanSpectrum& object)
{
    AsImpl(object);
    m_Entry.Record.SpectrumKinds |= 1u;
}

void CQuickInfoVisitor::VisitSpectrumCondition(WRITE::ISpectrumCondition& object)
{
    auto& condition = AsImpl(object);
    QuickInfoRecord& record = m_Entry.Record;

    std::vector<float> masses;
    condition.GetPrecursorMasses(masses);
    SetPrecursorMasses(record, masses);
    record.PrecursorCount = static_cast<uint8_t>(masses.size() & 0xFFu);

    // A condition without calibration has no transformator: the calibration
    // fields keep their values instead of the spectrum failing half-written.
    const auto& calibration = condition.GetRecord().m_Calibration;
    if (calibration && !calibration->m_Payload.IsEmpty())
    {
        CalibrationTransformatorPtr transformator;
        condition.GetCalibrationTransformator(transformator);
        SetCalibration(record, transformator);
    }

    record.SegmentNumber = condition.ReadNumberField();
    record.SpectrumNumber = condition.GetNumberField();
    record.TimeStamp = static_cast<uint64_t>(condition.GetRawTimeStamp());
    uint32_t code = 0;
    record.Polarity = static_cast<uint8_t>(condition.GetPolarity(code) & 0xFFu);
    record.AcquisitionKind = static_cast<uint8_t>(condition.GetAcquisitionKind(code) & 0xFFu);
    record.ScanMode = static_cast<uint8_t>(condition.GetScanMode(code) & 0xFFu);
    float value = 0.0f;
    record.ConditionValue = condition.GetConditionValue(value);
}

void CQuickInfoVisitor::VisitMetaInfo(WRITE::IAnalysisMetaInfo& object)
{
    auto& meta = AsImpl(object);
    if (m_pTableHead == nullptr)
    {
        return;
    }
    InstrumentFamilyRecord family;
    InitZeroTriple(family);
    meta.GetInstrumentFamily(family);
    m_pTableHead->m_InstrumentFamily = static_cast<uint16_t>(family.m_First & 0xFFFFu);
    uint32_t base = 0;
    m_pTableHead->m_MetaValue = meta.GetTimeStampBase(base);
}

// ---------------------------------------------------------------------------
// Size visitor

void CSizeVisitor::VisitExtension(WRITE::IExtension& object)
{
    m_Size = AsImpl(object).GetRecord().ComputeSize();
}
void CSizeVisitor::VisitLineSpectrum(WRITE::ILineSpectrum& object)
{
    m_Size = LineSpectrumBlockSize(AsImpl(object).GetRecord());
}
void CSizeVisitor::VisitScanSpectrum(WRITE::IScanSpectrum& object)
{
    m_Size = ScanSpectrumBlockSize(AsImpl(object).GetRecord());
}
void CSizeVisitor::VisitSpectrumCondition(WRITE::ISpectrumCondition& object)
{
    m_Size = AsImpl(object).GetRecord().ComputeSize();
}
void CSizeVisitor::VisitSegmentCondition(WRITE::ISegmentCondition& object)
{
    m_Size = AsImpl(object).GetRecord().ComputeSize();
}
void CSizeVisitor::VisitMetaInfo(WRITE::IAnalysisMetaInfo& object)
{
    m_Size = AsImpl(object).GetRecord().ComputeSize();
}

// ---------------------------------------------------------------------------
// Scan compression

namespace
{

template <typename T> std::span<const T> ValuesOf(const ValueHolder<T>& holder)
{
    return holder.Values();
}

// Compresses the values of the record's data type; false when the
// compressor declines.
bool Compress(ICompressor& compressor, const ScanSpectrumBlock& record, const uint8_t*& bytes,
              uint32_t& count)
{
    auto run = [&](auto values, auto call)
    {
        if (values.size() > 0xFFFFFFFFu)
        {
            throw COMRAContentException(5, __FILE__, __LINE__, "scan compression: too many values");
        }
        return call(values.data(), static_cast<uint32_t>(values.size()));
    };
    switch (record.m_DataType)
    {
    case ScanDataReal64:
        return run(ValuesOf(record.m_Real64), [&](const double* v, uint32_t n)
                   { return compressor.CompressReal64(v, n, bytes, count); });
    case ScanDataReal32:
        return run(ValuesOf(record.m_Real32),
                   [&](const float* v, uint32_t n) { return compressor.CompressReal32(v, n, bytes, count); });
    case ScanDataInt64:
        return run(ValuesOf(record.m_Int64), [&](const int64_t* v, uint32_t n)
                   { return compressor.CompressInt64(v, n, bytes, count); });
    case ScanDataUInt32:
        return run(ValuesOf(record.m_UInt32), [&](const uint32_t* v, uint32_t n)
                   { return compressor.CompressUInt32(v, n, bytes, count); });
    case ScanDataInt32:
        return run(ValuesOf(record.m_Int32), [&](const int32_t* v, uint32_t n)
                   { return compressor.CompressInt32(v, n, bytes, count); });
    default:
        throw COMRAContentException(5, "ScanSpectrumBlock", __LINE__, "scan compression: unknown data type");
    }
}

// The head fields that compression changes.
struct ScanHeadState
{
    BlockHead m_Head;
    uint32_t m_HeadSize;
    uint8_t m_DataType;
    uint8_t m_ElementWidth;
    uint8_t m_UncompressedDataType;
    uint32_t m_NumberOfEntries;

    explicit ScanHeadState(const ScanSpectrumBlock& record)
        : m_Head(record.m_Head), m_HeadSize(record.m_HeadSize), m_DataType(record.m_DataType),
          m_ElementWidth(record.m_ElementWidth), m_UncompressedDataType(record.m_UncompressedDataType),
          m_NumberOfEntries(record.m_NumberOfEntries)
    {
    }
    void Restore(ScanSpectrumBlock& record) const
    {
        record.m_Head = m_Head;
        record.m_HeadSize = m_HeadSize;
        record.m_DataType = m_DataType;
        record.m_ElementWidth = m_ElementWidth;
        record.m_UncompressedDataType = m_UncompressedDataType;
        record.m_NumberOfEntries = m_NumberOfEntries;
        record.m_Compressed.Clear();
    }
};

} // namespace

void WriteScanCompressed(CScanSpectrumImpl& scan, ICompressor* compressor, const CBlockSink& sink)
{
    ScanSpectrumBlock& record = scan.GetRecord();
    const bool compress = compressor != nullptr && record.m_DataType != ScanDataCompressed &&
                          record.m_DataType != ScanDataNone && compressor->IsSupported(record.m_DataType);
    if (!compress)
    {
        scan.WriteBlock(sink);
        return;
    }

    const ScanHeadState saved(record);
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    if (!Compress(*compressor, record, bytes, count) || (bytes == nullptr && count != 0))
    {
        throw COMRACompressionException(5, "ScanSpectrumBlock", __LINE__, "scan compression failed");
    }
    // The compressed bytes belong to the compressor until its next call;
    // the record only points at them while the block is written.
    record.m_Compressed.Clear();
    record.m_Compressed.m_pFirst = bytes;
    record.m_Compressed.m_ByteSize = count;
    record.m_UncompressedDataType = saved.m_DataType;
    record.m_DataType = ScanDataCompressed;
    record.m_ElementWidth = 1;
    record.m_NumberOfEntries = count;
    try
    {
        scan.WriteBlock(sink);
    }
    catch (...)
    {
        saved.Restore(record);
        throw;
    }
    saved.Restore(record);
}

} // namespace KORU::OMRA::QEL
