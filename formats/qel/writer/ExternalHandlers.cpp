#include "formats/qel/writer/ExternalHandlers.h"

#include "formats/qel/BlockSink.h"

namespace KORU::OMRA::QEL::WRITE
{

namespace
{

using DeviceVisitor = CWriteVisitor<DETAIL::WriteDeviceAdapter>;

// Numbers the object with the set visitor, then writes its block.
template <class Object> void NumberAndWrite(IWriteDevice& device, Object& object, CSetVisitor& numbers)
{
    object.Accept(numbers);
    DETAIL::WriteDeviceAdapter adapter(device);
    DeviceVisitor writer(adapter, nullptr);
    object.Accept(writer);
}

// The counter value after which the set visitor hands out index.
uint32_t Before(uint32_t index)
{
    return index - 1;
}

template <class Object> uint64_t SizeOf(CSizeVisitor& sizes, const std::shared_ptr<Object>& object)
{
    if (!object)
    {
        return 0;
    }
    object->Accept(sizes);
    return sizes.GetSize();
}

} // namespace

void CExternalWriteHandler::WriteAnalysisMetaInfo(IWriteDevice* device, const AnalysisMetaInfoPtr& metaInfo,
                                                  const std::string& text, uint32_t value)
{
    if (device == nullptr || !metaInfo)
    {
        return;
    }
    CSetVisitor numbers(text, value);
    NumberAndWrite(*device, *metaInfo, numbers);
}

void CExternalWriteHandler::WriteSegmentCondition(IWriteDevice* device, const SegmentConditionPtr& segment,
                                                  uint32_t value, uint32_t segmentIndex)
{
    if (device == nullptr || !segment)
    {
        return;
    }
    CSetVisitor numbers(std::string(), value);
    numbers.SetSegmentIndex(segmentIndex);
    NumberAndWrite(*device, *segment, numbers);
}

void CExternalWriteHandler::WriteSpectrumCondition(IWriteDevice* device,
                                                   const SpectrumConditionPtr& condition,
                                                   uint32_t segmentIndex, uint32_t spectrumIndex,
                                                   uint32_t value)
{
    if (device == nullptr || !condition)
    {
        return;
    }
    CSetVisitor numbers(std::string(), 0);
    numbers.SetSegmentIndex(segmentIndex);
    numbers.SetSpectrumContent(value);
    numbers.SpectrumCounter() = Before(spectrumIndex);
    NumberAndWrite(*device, *condition, numbers);
}

void CExternalWriteHandler::WriteScanSpectrum(IWriteDevice* device, const ScanSpectrumPtr& scan,
                                              uint32_t spectrumIndex, uint32_t ownIndex)
{
    if (device == nullptr || !scan)
    {
        return;
    }
    CSetVisitor numbers(std::string(), 0);
    numbers.SpectrumCounter() = spectrumIndex;
    numbers.ScanCounter() = Before(ownIndex);
    NumberAndWrite(*device, *scan, numbers);
}

void CExternalWriteHandler::WriteLineSpectrum(IWriteDevice* device, const LineSpectrumPtr& line,
                                              uint32_t spectrumIndex, uint32_t ownIndex)
{
    if (device == nullptr || !line)
    {
        return;
    }
    CSetVisitor numbers(std::string(), 0);
    numbers.SpectrumCounter() = spectrumIndex;
    numbers.LineCounter() = Before(ownIndex);
    NumberAndWrite(*device, *line, numbers);
}

void CExternalWriteHandler::WriteExtension(IWriteDevice* device, const ExtensionPtr& extension,
                                           uint32_t spectrumIndex, uint32_t ownIndex, bool keepObject)
{
    if (device == nullptr || !extension)
    {
        return;
    }
    if (!keepObject)
    {
        CSetVisitor numbers(std::string(), 0);
        numbers.SpectrumCounter() = spectrumIndex;
        numbers.ExtensionCounter() = Before(ownIndex);
        NumberAndWrite(*device, *extension, numbers);
        return;
    }
    // A copy of the block with the numbers the set visitor would give.
    ExtensionBlock block = AsImpl(*extension).GetRecord();
    block.m_ParentType = ResourceType::SpectrumCondition;
    block.m_OwnerNumber = spectrumIndex + 1;
    block.m_OwnNumber = ownIndex + 1;
    DETAIL::WriteDeviceAdapter adapter(*device);
    block.Write(CBlockSink(adapter));
}

uint64_t CExternalSizeHandler::GetAnalysisMetaInfoSize(const AnalysisMetaInfoPtr& metaInfo)
{
    return SizeOf(m_SizeVisitor, metaInfo);
}
uint64_t CExternalSizeHandler::GetSegmentConditionSize(const SegmentConditionPtr& segment)
{
    return SizeOf(m_SizeVisitor, segment);
}
uint64_t CExternalSizeHandler::GetSpectrumConditionSize(const SpectrumConditionPtr& condition)
{
    return SizeOf(m_SizeVisitor, condition);
}
uint64_t CExternalSizeHandler::GetScanSpectrumSize(const ScanSpectrumPtr& scan)
{
    return SizeOf(m_SizeVisitor, scan);
}
uint64_t CExternalSizeHandler::GetLineSpectrumSize(const LineSpectrumPtr& line)
{
    return SizeOf(m_SizeVisitor, line);
}
uint64_t CExternalSizeHandler::GetExtensionSize(const ExtensionPtr& extension)
{
    return SizeOf(m_SizeVisitor, extension);
}

uint32_t CExternalSizeHandler::GetQuickInfoRecordSize(const SpectrumConditionPtr& condition,
                                                      const ScanSpectrumPtr& scan,
                                                      const LineSpectrumPtr& line)
{
    if (!condition)
    {
        return 0;
    }
    CQuickInfoVisitor quickInfo(nullptr);
    condition->Accept(quickInfo);
    if (scan)
    {
        scan->Accept(quickInfo);
    }
    if (line)
    {
        line->Accept(quickInfo);
    }
    const QuickInfoRecord& record = quickInfo.GetEntry().Record;
    return static_cast<uint32_t>(QuickInfoRecord::kFixedSize + 4 * record.PrecursorMasses.size() +
                                 record.CalibrationData.size());
}

} // namespace KORU::OMRA::QEL::WRITE
