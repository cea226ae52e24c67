// The QEL flush device: the visitor over the QEL write objects through which
// they reach the analysis writer. Meta information and segments are written
// when they are visited; the spectrum parameters, profile data and line data
// of the spectrum being assembled are collected and written together when
// the writer adapter asks for the spectrum.
#pragma once

#include "dataaccess/write/FlushDevice.h"
#include "formats/qel/writer/AnalysisWriter.h"
#include "foundation/Guid.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace KORU::OMRA::QEL
{

class QELFlushDevice : public KORU::OMRA::WRITE::FlushDevice
{
public:
    static constexpr uint32_t kNoNumber = 0xFFFFFFFFu;
    static constexpr uint32_t kQelKind = 16;

    // Makes the empty segment condition of a default segment.
    using SegmentMaker = std::function<std::shared_ptr<WRITE::ISegmentCondition>()>;

    // An empty writer: COMRAFactoryException "QELFlushDevice::QELFlushDevice",
    // code 1.
    QELFlushDevice(std::shared_ptr<WRITE::IAnalysis> writer, SegmentMaker makeSegment, uint32_t kind);

    using KORU::OMRA::WRITE::FlushDevice::Visit;
    void Visit(CQelWriteSpectrumLineData& lineData) override;
    void Visit(CQelWriteSpectrumRawData& rawData) override;
    void Visit(CQelWriteSpectrumParameter& parameter) override;
    void Visit(CQelWriteSegment& segment) override;
    void Visit(CQelWriteAcqDataMetaInfo& metaInfo) override;

    // Each writes the collected objects it needs as one spectrum of the
    // given segment (kNoNumber: the current segment) and returns the
    // writer's spectrum number, or kNoNumber when an object it needs was
    // never collected (then nothing is written and guid is untouched).
    uint32_t WriteSpectrum(KORU::DRL::GENERIC::CGuid& guid, uint32_t segment = kNoNumber);
    uint32_t WriteRawSpectrum(KORU::DRL::GENERIC::CGuid& guid, uint32_t segment = kNoNumber);
    uint32_t WriteReducedSpectrum(KORU::DRL::GENERIC::CGuid& guid, uint32_t segment = kNoNumber);
    // The same after EnsureSegment.
    uint32_t WriteSpectrumInCurrentSegment(KORU::DRL::GENERIC::CGuid& guid);
    uint32_t WriteRawSpectrumInCurrentSegment(KORU::DRL::GENERIC::CGuid& guid);
    uint32_t WriteReducedSpectrumInCurrentSegment(KORU::DRL::GENERIC::CGuid& guid);
    // Adds an empty default segment when none has been added (QEL kind only).
    void EnsureSegment();

    uint32_t GetCurrentSegmentNumber() const { return m_CurrentSegment; }
    const KORU::DRL::GENERIC::CGuid& GetCurrentSegmentGuid() const { return m_CurrentSegmentGuid; }
    const std::shared_ptr<WRITE::IAnalysis>& GetWriter() const { return m_pWriter; }

private:
    uint32_t SegmentFor(uint32_t segment) const { return segment == kNoNumber ? m_CurrentSegment : segment; }

    std::shared_ptr<WRITE::IAnalysis> m_pWriter;
    std::shared_ptr<WRITE::ISpectrumCondition> m_pCondition;
    std::shared_ptr<WRITE::IScanSpectrum> m_pScan;
    std::shared_ptr<WRITE::ILineSpectrum> m_pLine;
    uint32_t m_CurrentSegment = kNoNumber;
    KORU::DRL::GENERIC::CGuid m_CurrentSegmentGuid;
    SegmentMaker m_MakeSegment;
    uint32_t m_Kind;
};

} // namespace KORU::OMRA::QEL
