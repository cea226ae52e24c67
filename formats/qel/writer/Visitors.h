// The visitors through which the QEL writer walks the data objects of one
// spectrum (or one analysis-level object) before it stores them:
//
// - CSetVisitor stamps the sequence numbers into the block heads and lets a
//   line spectrum complete its summary values;
// - CQuickInfoVisitor collects the spectrum's quick-information entry;
// - CSizeVisitor measures the block an object will take;
// - CWriteVisitor<T> writes the object's block into a sink T (the analysis
//   file, or a caller's device), compressing scan intensities on the way
//   when it holds a compressor.
//
// The visitors work on the QEL data objects of this library: an object of
// another implementation of a QEL write interface is refused with
// COMRAContentException code 5.
#pragma once

#include "dataaccess/Compressor.h"
#include "formats/qel/BlockSink.h"
#include "formats/qel/FileBlocks.h"
#include "formats/qel/QuickInfoRecord.h"
#include "formats/qel/objects/AnalysisCondition.h"
#include "formats/qel/objects/AnalysisMetaInfo.h"
#include "formats/qel/objects/ExtensionData.h"
#include "formats/qel/objects/InstrumentInfo.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/ScanSpectrum.h"
#include "formats/qel/objects/SegmentCondition.h"
#include "formats/qel/objects/SpectrumCondition.h"
#include "formats/qel/objects/Visitor.h"

#include <cstdint>
#include <memory>
#include <string>

namespace KORU::OMRA::QEL
{

// The data object behind a QEL write interface; another implementation is
// refused (code 5) with the interface's name in the text.
CExtensionDataImpl& AsImpl(WRITE::IExtension& object);
CLineSpectrumImpl& AsImpl(WRITE::ILineSpectrum& object);
CScanSpectrumImpl& AsImpl(WRITE::IScanSpectrum& object);
CSpectrumConditionImpl& AsImpl(WRITE::ISpectrumCondition& object);
CSegmentConditionImpl& AsImpl(WRITE::ISegmentCondition& object);
CAnalysisMetaInfoImpl& AsImpl(WRITE::IAnalysisMetaInfo& object);
CAnalysisConditionImpl& AsImpl(WRITE::IAnalysisCondition& object);
CInstrumentInfoImpl& AsImpl(WRITE::IInstrumentInfo& object);

class CSetVisitor : public CVisitor
{
public:
    // Spectrum content codes the writer sets before each spectrum.
    static constexpr uint32_t kNoNumber = 0xFFFFFFFFu;

    CSetVisitor(std::string analysisPath, uint32_t startNumber);

    void VisitExtension(WRITE::IExtension& object) override;
    void VisitLineSpectrum(WRITE::ILineSpectrum& object) override;
    void VisitScanSpectrum(WRITE::IScanSpectrum& object) override;
    void VisitSpectrumCondition(WRITE::ISpectrumCondition& object) override;
    void VisitSegmentCondition(WRITE::ISegmentCondition& object) override;
    void VisitMetaInfo(WRITE::IAnalysisMetaInfo& object) override;

    void SetSpectrumContent(uint32_t content) { m_SpectrumContent = content; }
    void SetSegmentIndex(uint32_t index) { m_SegmentIndex = index; }
    // The 0-based counters of the last object of each kind numbered
    // (0xFFFFFFFF before the first). The external handlers set them so
    // that the next number handed out is the one they want.
    uint32_t& SpectrumCounter() { return m_SpectrumCounter; }
    uint32_t& ScanCounter() { return m_ScanCounter; }
    uint32_t& LineCounter() { return m_LineCounter; }
    uint32_t& ExtensionCounter() { return m_ExtensionCounter; }

private:
    std::string m_AnalysisPath;
    uint32_t m_StartNumber;
    uint32_t m_SpectrumContent = 0;
    uint32_t m_SegmentIndex = 0;
    uint32_t m_SpectrumCounter = kNoNumber;
    uint32_t m_ScanCounter = kNoNumber;
    uint32_t m_LineCounter = kNoNumber;
    uint32_t m_ExtensionCounter = kNoNumber;
};

class CQuickInfoVisitor : public CVisitor
{
public:
    // The meta information's instrument type and time-stamp base go into
    // the head of the in-file quick-information table (may be null: then
    // they are dropped). Not into the companion's table head: that record
    // is written when the writer is created, before any meta information
    // can arrive, while the in-file table is written at Finish.
    explicit CQuickInfoVisitor(QuickInfoTableBlock* tableHead);

    void VisitExtension(WRITE::IExtension& object) override;
    void VisitLineSpectrum(WRITE::ILineSpectrum& object) override;
    void VisitScanSpectrum(WRITE::IScanSpectrum& object) override;
    void VisitSpectrumCondition(WRITE::ISpectrumCondition& object) override;
    void VisitMetaInfo(WRITE::IAnalysisMetaInfo& object) override;

    // Entry head zeroed, record reset, no extension items.
    void Reset();
    const QuickInfoEntry& GetEntry() const { return m_Entry; }

private:
    QuickInfoTableBlock* m_pTableHead;
    QuickInfoEntry m_Entry;
};

class CSizeVisitor : public CVisitor
{
public:
    void VisitExtension(WRITE::IExtension& object) override;
    void VisitLineSpectrum(WRITE::ILineSpectrum& object) override;
    void VisitScanSpectrum(WRITE::IScanSpectrum& object) override;
    void VisitSpectrumCondition(WRITE::ISpectrumCondition& object) override;
    void VisitSegmentCondition(WRITE::ISegmentCondition& object) override;
    void VisitMetaInfo(WRITE::IAnalysisMetaInfo& object) override;

    // The size of the last block measured (0 before the first).
    uint64_t GetSize() const { return m_Size; }

private:
    uint64_t m_Size = 0;
};

// Compresses the scan's values with the compressor when it supports their
// type and the scan is not compressed yet, writes the block through write,
// then restores the head and releases the compressed bytes (also when the
// write throws), so that the object keeps its uncompressed values.
void WriteScanCompressed(CScanSpectrumImpl& scan, ICompressor* compressor, const CBlockSink& sink);

template <class T> class CWriteVisitor : public CVisitor
{
public:
    CWriteVisitor(T& sink, std::shared_ptr<ICompressor> compressor)
        : m_pSink(&sink), m_pCompressor(std::move(compressor))
    {
    }

    void VisitExtension(WRITE::IExtension& object) override { AsImpl(object).WriteBlock(Sink()); }
    void VisitLineSpectrum(WRITE::ILineSpectrum& object) override { AsImpl(object).WriteBlock(Sink()); }
    void VisitScanSpectrum(WRITE::IScanSpectrum& object) override
    {
        WriteScanCompressed(AsImpl(object), m_pCompressor.get(), Sink());
    }
    void VisitSpectrumCondition(WRITE::ISpectrumCondition& object) override
    {
        AsImpl(object).WriteBlock(Sink());
    }
    void VisitSegmentCondition(WRITE::ISegmentCondition& object) override
    {
        AsImpl(object).WriteBlock(Sink());
    }
    void VisitMetaInfo(WRITE::IAnalysisMetaInfo& object) override { AsImpl(object).WriteBlock(Sink()); }
    void VisitAnalysisCondition(WRITE::IAnalysisCondition& object) override
    {
        AsImpl(object).WriteBlock(Sink());
    }
    void VisitInstrumentInfo(WRITE::IInstrumentInfo& object) override { AsImpl(object).WriteBlock(Sink()); }

    const std::shared_ptr<ICompressor>& GetCompressor() const { return m_pCompressor; }

private:
    CBlockSink Sink() const { return CBlockSink(*m_pSink); }

    T* m_pSink;
    std::shared_ptr<ICompressor> m_pCompressor;
};

} // namespace KORU::OMRA::QEL
