// Single QEL blocks for outside stores: the external write handler numbers
// a data object and writes its block, byte for byte as the analysis writer
// writes it into "analysis.qel", into a write device of the caller; the
// external size handler answers how many bytes that block takes. Indexes
// are passed 0-based and stored 1-based. Scan intensities are written as
// the object holds them (no compression).
#pragma once

#include "formats/qel/writer/AnalysisWriter.h"
#include "formats/qel/writer/Visitors.h"

#include <cstdint>

namespace KORU::OMRA::QEL::WRITE
{

// The caller's device: Write takes a byte range and answers whether all of
// it was taken.
class IWriteDevice
{
public:
    virtual bool Write(const void* data, uint64_t count) = 0;
    virtual ~IWriteDevice() = default;
};

namespace DETAIL
{

// The sink of the block writers over a caller's device: a false Write
// raises "writing incomplete" (code 101).
class WriteDeviceAdapter
{
public:
    explicit WriteDeviceAdapter(IWriteDevice& device) : m_pDevice(&device) {}
    bool Write(const void* data, uint64_t count) { return m_pDevice->Write(data, count); }

private:
    IWriteDevice* m_pDevice;
};

} // namespace DETAIL

class IExternalWriteHandler
{
public:
    // A null device or object writes nothing.
    virtual void WriteAnalysisMetaInfo(IWriteDevice* device, const AnalysisMetaInfoPtr& metaInfo,
                                       const std::string& text, uint32_t value) = 0;
    virtual void WriteSegmentCondition(IWriteDevice* device, const SegmentConditionPtr& segment,
                                       uint32_t value, uint32_t segmentIndex) = 0;
    virtual void WriteSpectrumCondition(IWriteDevice* device, const SpectrumConditionPtr& condition,
                                        uint32_t segmentIndex, uint32_t spectrumIndex, uint32_t value) = 0;
    virtual void WriteScanSpectrum(IWriteDevice* device, const ScanSpectrumPtr& scan, uint32_t spectrumIndex,
                                   uint32_t ownIndex) = 0;
    virtual void WriteLineSpectrum(IWriteDevice* device, const LineSpectrumPtr& line, uint32_t spectrumIndex,
                                   uint32_t ownIndex) = 0;
    // With keepObject, the object's numbers stay as they were: a copy of its
    // block is numbered and written.
    virtual void WriteExtension(IWriteDevice* device, const ExtensionPtr& extension, uint32_t spectrumIndex,
                                uint32_t ownIndex, bool keepObject) = 0;
    virtual ~IExternalWriteHandler() = default;
};

class CExternalWriteHandler : public IExternalWriteHandler
{
public:
    void WriteAnalysisMetaInfo(IWriteDevice* device, const AnalysisMetaInfoPtr& metaInfo,
                               const std::string& text, uint32_t value) override;
    void WriteSegmentCondition(IWriteDevice* device, const SegmentConditionPtr& segment, uint32_t value,
                               uint32_t segmentIndex) override;
    void WriteSpectrumCondition(IWriteDevice* device, const SpectrumConditionPtr& condition,
                                uint32_t segmentIndex, uint32_t spectrumIndex, uint32_t value) override;
    void WriteScanSpectrum(IWriteDevice* device, const ScanSpectrumPtr& scan, uint32_t spectrumIndex,
                           uint32_t ownIndex) override;
    void WriteLineSpectrum(IWriteDevice* device, const LineSpectrumPtr& line, uint32_t spectrumIndex,
                           uint32_t ownIndex) override;
    void WriteExtension(IWriteDevice* device, const ExtensionPtr& extension, uint32_t spectrumIndex,
                        uint32_t ownIndex, bool keepObject) override;
};

class IExternalSizeHandler
{
public:
    // 0 for a null object.
    virtual uint64_t GetAnalysisMetaInfoSize(const AnalysisMetaInfoPtr& metaInfo) = 0;
    virtual uint64_t GetSegmentConditionSize(const SegmentConditionPtr& segment) = 0;
    virtual uint64_t GetSpectrumConditionSize(const SpectrumConditionPtr& condition) = 0;
    virtual uint64_t GetScanSpectrumSize(const ScanSpectrumPtr& scan) = 0;
    virtual uint64_t GetLineSpectrumSize(const LineSpectrumPtr& line) = 0;
    virtual uint64_t GetExtensionSize(const ExtensionPtr& extension) = 0;
    // The fixed and array part of the quick-information record the three
    // objects yield (extension items not included); 0 without a condition.
    virtual uint32_t GetQuickInfoRecordSize(const SpectrumConditionPtr& condition,
                                            const ScanSpectrumPtr& scan, const LineSpectrumPtr& line) = 0;
    virtual ~IExternalSizeHandler() = default;
};

class CExternalSizeHandler : public IExternalSizeHandler
{
public:
    uint64_t GetAnalysisMetaInfoSize(const AnalysisMetaInfoPtr& metaInfo) override;
    uint64_t GetSegmentConditionSize(const SegmentConditionPtr& segment) override;
    uint64_t GetSpectrumConditionSize(const SpectrumConditionPtr& condition) override;
    uint64_t GetScanSpectrumSize(const ScanSpectrumPtr& scan) override;
    uint64_t GetLineSpectrumSize(const LineSpectrumPtr& line) override;
    uint64_t GetExtensionSize(const ExtensionPtr& extension) override;
    uint32_t GetQuickInfoRecordSize(const SpectrumConditionPtr& condition, const ScanSpectrumPtr& scan,
                                    const LineSpectrumPtr& line) override;

private:
    CSizeVisitor m_SizeVisitor;
};

} // namespace KORU::OMRA::QEL::WRITE
