// The QEL analysis writer: writes one analysis into a folder as the block
// file "analysis.qel" with its companions "analysis.qel_idx" (one index
// entry per block) and "analysis.qel_xtr" (one quick-information entry per
// spectrum), and "calib.bin" with the meta information.
//
// Every data object handed over is taken through three visitors in turn:
// the set visitor numbers it, the quick-information visitor collects the
// spectrum's summary, the write visitor appends its block to
// "analysis.qel". Only then is the block's offset recorded, in the index
// companion (a CRC-framed record, so a reader sees an entry only when it
// and its block are complete) and in the in-file index that Finish writes.
//
// While the writer lives, the three files are held with the writers'
// advisory lock (their low-level files are opened for writing), so readers
// and path checks see an acquisition in progress. Until Finish, the file
// header's table and index offsets stay 0: a reader that finds an analysis
// left behind by a writer that died part-way takes what the companions
// hold, which is exactly what was complete before the failure.
#pragma once

#include "dataaccess/FileAccessLOWSTDIO.h"
#include "formats/qel/AcquisitionFile.h"
#include "formats/qel/FileBlocks.h"
#include "formats/qel/FixedBlocks.h"
#include "formats/qel/writer/Visitors.h"
#include "foundation/Guid.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace KORU::OMRA::QEL::WRITE
{

using InstrumentInfoPtr = std::shared_ptr<IInstrumentInfo>;
using AnalysisMetaInfoPtr = std::shared_ptr<IAnalysisMetaInfo>;
using AnalysisConditionPtr = std::shared_ptr<IAnalysisCondition>;
using SegmentConditionPtr = std::shared_ptr<ISegmentCondition>;
using SpectrumConditionPtr = std::shared_ptr<ISpectrumCondition>;
using ScanSpectrumPtr = std::shared_ptr<IScanSpectrum>;
using LineSpectrumPtr = std::shared_ptr<ILineSpectrum>;
using ExtensionPtr = std::shared_ptr<IExtension>;

// The QEL write interface of an analysis. Numbers are 0-based; the segment
// number of a spectrum is one that AddSegment returned.
class IAnalysis
{
public:
    // The nil GUID for QEL analyses.
    virtual KORU::DRL::GENERIC::CGuid GetAuxiliaryGuid() = 0;
    // False for QEL analyses.
    virtual bool QueryAuxiliaryFlag() = 0;
    virtual KORU::DRL::GENERIC::CGuid GetAnalysisGuid() = 0;
    virtual KORU::DRL::GENERIC::CGuid WriteInstrumentInfo(const InstrumentInfoPtr& info) = 0;
    virtual KORU::DRL::GENERIC::CGuid WriteAnalysisMetaInfo(const AnalysisMetaInfoPtr& metaInfo) = 0;
    virtual KORU::DRL::GENERIC::CGuid WriteAnalysisCondition(const AnalysisConditionPtr& condition) = 0;
    virtual KORU::DRL::GENERIC::CGuid AddSegment(uint32_t& segment, const SegmentConditionPtr& condition) = 0;
    virtual KORU::DRL::GENERIC::CGuid AddSpectrum(uint32_t& spectrum, uint32_t segment,
                                                  const SpectrumConditionPtr& condition) = 0;
    virtual KORU::DRL::GENERIC::CGuid AddSpectrum(uint32_t& spectrum, uint32_t& line, uint32_t segment,
                                                  const SpectrumConditionPtr& condition,
                                                  const LineSpectrumPtr& lineSpectrum) = 0;
    virtual KORU::DRL::GENERIC::CGuid AddSpectrum(uint32_t& spectrum, uint32_t& scan, uint32_t segment,
                                                  const SpectrumConditionPtr& condition,
                                                  const ScanSpectrumPtr& scanSpectrum) = 0;
    virtual KORU::DRL::GENERIC::CGuid AddSpectrum(uint32_t& spectrum, uint32_t& scan, uint32_t& line,
                                                  uint32_t segment, const SpectrumConditionPtr& condition,
                                                  const ScanSpectrumPtr& scanSpectrum,
                                                  const LineSpectrumPtr& lineSpectrum) = 0;
    virtual KORU::DRL::GENERIC::CGuid AddSpectrum(uint32_t& spectrum, uint32_t& extension, uint32_t segment,
                                                  const SpectrumConditionPtr& condition,
                                                  const ExtensionPtr& extensionData) = 0;
    virtual KORU::DRL::GENERIC::CGuid AddSpectrum(uint32_t& spectrum, uint32_t& line, uint32_t& extension,
                                                  uint32_t segment, const SpectrumConditionPtr& condition,
                                                  const LineSpectrumPtr& lineSpectrum,
                                                  const ExtensionPtr& extensionData) = 0;
    virtual KORU::DRL::GENERIC::CGuid AddSpectrum(uint32_t& spectrum, uint32_t& scan, uint32_t& extension,
                                                  uint32_t segment, const SpectrumConditionPtr& condition,
                                                  const ScanSpectrumPtr& scanSpectrum,
                                                  const ExtensionPtr& extensionData) = 0;
    virtual KORU::DRL::GENERIC::CGuid
    AddSpectrum(uint32_t& spectrum, uint32_t& scan, uint32_t& line, uint32_t& extension, uint32_t segment,
                const SpectrumConditionPtr& condition, const ScanSpectrumPtr& scanSpectrum,
                const LineSpectrumPtr& lineSpectrum, const ExtensionPtr& extensionData) = 0;
    // Completes the files: writes the in-file quick-information table and
    // index, rewrites the file header and closes the analysis file. Once;
    // later calls do nothing. A failure is thrown (the destructor logs it).
    // Without the analysis meta information, which a reader cannot do
    // without, Finish refuses (COMRAContentException, code 144) and leaves
    // the writer open: the meta information can still be written and the
    // analysis finished.
    virtual void Finish() = 0;
    virtual ~IAnalysis() = default;
};

class CAnalysisWriteImpl : public IAnalysis
{
public:
    // Creates folder/baseName.qel (the folder is created when missing; an
    // existing analysis file is never overwritten) and the two companions.
    CAnalysisWriteImpl(uint32_t startNumber, const std::string& folder, const std::string& baseName);
    CAnalysisWriteImpl(const CAnalysisWriteImpl&) = delete;
    CAnalysisWriteImpl& operator=(const CAnalysisWriteImpl&) = delete;
    // Finish; a failure is logged at level 256 (a destructor cannot report
    // it; call Finish first to see it).
    ~CAnalysisWriteImpl() override;

    KORU::DRL::GENERIC::CGuid GetAuxiliaryGuid() override;
    bool QueryAuxiliaryFlag() override;
    KORU::DRL::GENERIC::CGuid GetAnalysisGuid() override;
    KORU::DRL::GENERIC::CGuid WriteInstrumentInfo(const InstrumentInfoPtr& info) override;
    KORU::DRL::GENERIC::CGuid WriteAnalysisMetaInfo(const AnalysisMetaInfoPtr& metaInfo) override;
    KORU::DRL::GENERIC::CGuid WriteAnalysisCondition(const AnalysisConditionPtr& condition) override;
    KORU::DRL::GENERIC::CGuid AddSegment(uint32_t& segment, const SegmentConditionPtr& condition) override;
    KORU::DRL::GENERIC::CGuid AddSpectrum(uint32_t& spectrum, uint32_t segment,
                                          const SpectrumConditionPtr& condition) override;
    KORU::DRL::GENERIC::CGuid AddSpectrum(uint32_t& spectrum, uint32_t& line, uint32_t segment,
                                          const SpectrumConditionPtr& condition,
                                          const LineSpectrumPtr& lineSpectrum) override;
    KORU::DRL::GENERIC::CGuid AddSpectrum(uint32_t& spectrum, uint32_t& scan, uint32_t segment,
                                          const SpectrumConditionPtr& condition,
                                          const ScanSpectrumPtr& scanSpectrum) override;
    KORU::DRL::GENERIC::CGuid AddSpectrum(uint32_t& spectrum, uint32_t& scan, uint32_t& line,
                                          uint32_t segment, const SpectrumConditionPtr& condition,
                                          const ScanSpectrumPtr& scanSpectrum,
                                          const LineSpectrumPtr& lineSpectrum) override;
    KORU::DRL::GENERIC::CGuid AddSpectrum(uint32_t& spectrum, uint32_t& extension, uint32_t segment,
                                          const SpectrumConditionPtr& condition,
                                          const ExtensionPtr& extensionData) override;
    KORU::DRL::GENERIC::CGuid AddSpectrum(uint32_t& spectrum, uint32_t& line, uint32_t& extension,
                                          uint32_t segment, const SpectrumConditionPtr& condition,
                                          const LineSpectrumPtr& lineSpectrum,
                                          const ExtensionPtr& extensionData) override;
    KORU::DRL::GENERIC::CGuid AddSpectrum(uint32_t& spectrum, uint32_t& scan, uint32_t& extension,
                                          uint32_t segment, const SpectrumConditionPtr& condition,
                                          const ScanSpectrumPtr& scanSpectrum,
                                          const ExtensionPtr& extensionData) override;
    KORU::DRL::GENERIC::CGuid
    AddSpectrum(uint32_t& spectrum, uint32_t& scan, uint32_t& line, uint32_t& extension, uint32_t segment,
                const SpectrumConditionPtr& condition, const ScanSpectrumPtr& scanSpectrum,
                const LineSpectrumPtr& lineSpectrum, const ExtensionPtr& extensionData) override;
    void Finish() override;

    bool IsFinished() const { return m_bFinished; }

private:
    // Spectrum content codes of the set visitor.
    enum Content : uint32_t
    {
        ConditionOnly = 0,
        WithScan = 1,
        WithLine = 2,
        WithScanAndLine = 3
    };

    KORU::DRL::GENERIC::CGuid
    AddSpectrumImpl(uint32_t& spectrum, uint32_t* scan, uint32_t* line, uint32_t* extension, uint32_t segment,
                    const SpectrumConditionPtr& condition, const ScanSpectrumPtr& scanSpectrum,
                    const LineSpectrumPtr& lineSpectrum, const ExtensionPtr& extensionData);
    void SetUpCompression();
    void WriteHeads();
    void RewriteFileHeader();
    void ThrowIfFinished() const;
    void PrepareSpectrum(const SpectrumConditionPtr& condition, const ScanSpectrumPtr& scan,
                         const LineSpectrumPtr& line);
    void AddIndexEntry(uint16_t type, uint32_t number, uint64_t position);
    void AddQuickInfo();
    template <class Object> uint64_t VisitAll(Object& object);
    void WriteCalibrationFile(IAnalysisMetaInfo& metaInfo);

    std::string m_Folder;
    KORU::DRL::GENERIC::CGuid m_AnalysisGuid;
    KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO m_File;
    CAcquisitionWritableFile m_IndexFile;
    CAcquisitionWritableFile m_QuickInfoFile;
    bool m_bInstrumentInfoWritten = false;
    bool m_bMetaInfoWritten = false;
    bool m_bAnalysisConditionWritten = false;
    FileHeader m_FileHeader;
    QInformation m_QInformation;
    CompressionDescriptionBlock m_Compression;
    QuickInfoTableBlock m_QuickInfoTable;
    // Stored bytes of the records in m_QuickInfoTable, kept as records are
    // added and taken back, so that the disk-space check before each spectrum
    // costs the same at the 100,000th spectrum as at the first.
    uint64_t m_QuickInfoRecordBytes = 0;
    FileIndexBlock m_FileIndex;
    std::shared_ptr<ICompressor> m_pCompressor;
    std::unique_ptr<CWriteVisitor<KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO>> m_pWriteVisitor;
    CQuickInfoVisitor m_QuickInfoVisitor;
    CSetVisitor m_SetVisitor;
    uint32_t m_SegmentsAdded = 0;
    CSizeVisitor m_SizeVisitor;
    bool m_bFinished = false;
    std::map<uint32_t, uint32_t> m_TypeCounts;
};

} // namespace KORU::OMRA::QEL::WRITE
