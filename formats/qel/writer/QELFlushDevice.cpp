#include "formats/qel/writer/QELFlushDevice.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/writer/WriteCompanions.h"

#include <utility>

namespace KORU::OMRA::QEL
{

using KORU::DRL::GENERIC::CGuid;

QELFlushDevice::QELFlushDevice(std::shared_ptr<WRITE::IAnalysis> writer, SegmentMaker makeSegment,
                               uint32_t kind)
    : m_pWriter(std::move(writer)), m_MakeSegment(std::move(makeSegment)), m_Kind(kind)
{
    if (!m_pWriter)
    {
        throw COMRAFactoryException(1, "QELFlushDevice", 36, "QELFlushDevice::QELFlushDevice");
    }
}

void QELFlushDevice::Visit(CQelWriteSpectrumLineData& lineData)
{
    m_pLine = lineData.GetObject();
}

void QELFlushDevice::Visit(CQelWriteSpectrumRawData& rawData)
{
    m_pScan = rawData.GetObject();
}

void QELFlushDevice::Visit(CQelWriteSpectrumParameter& parameter)
{
    m_pCondition = parameter.GetObject();
}

void QELFlushDevice::Visit(CQelWriteSegment& segment)
{
    m_CurrentSegmentGuid = CGuid();
    m_CurrentSegmentGuid = m_pWriter->AddSegment(m_CurrentSegment, segment.GetObject());
}

void QELFlushDevice::Visit(CQelWriteAcqDataMetaInfo& metaInfo)
{
    m_pWriter->WriteAnalysisMetaInfo(metaInfo.GetObject());
}

uint32_t QELFlushDevice::WriteSpectrum(CGuid& guid, uint32_t segment)
{
    if (!m_pCondition || !m_pScan || !m_pLine)
    {
        return kNoNumber;
    }
    uint32_t spectrum = kNoNumber;
    uint32_t scan = kNoNumber;
    uint32_t line = kNoNumber;
    guid = m_pWriter->AddSpectrum(spectrum, scan, line, SegmentFor(segment), m_pCondition, m_pScan, m_pLine);
    return spectrum;
}

uint32_t QELFlushDevice::WriteRawSpectrum(CGuid& guid, uint32_t segment)
{
    if (!m_pCondition || !m_pScan)
    {
        return kNoNumber;
    }
    uint32_t spectrum = kNoNumber;
    uint32_t scan = kNoNumber;
    guid = m_pWriter->AddSpectrum(spectrum, scan, SegmentFor(segment), m_pCondition, m_pScan);
    return spectrum;
}

uint32_t QELFlushDevice::WriteReducedSpectrum(CGuid& guid, uint32_t segment)
{
    if (!m_pCondition || !m_pLine)
    {
        return kNoNumber;
    }
    uint32_t spectrum = kNoNumber;
    uint32_t line = kNoNumber;
    guid = m_pWriter->AddSpectrum(spectrum, line, SegmentFor(segment), m_pCondition, m_pLine);
    return spectrum;
}

uint32_t QELFlushDevice::WriteSpectrumInCurrentSegment(CGuid& guid)
{
    EnsureSegment();
    return WriteSpectrum(guid);
}

uint32_t QELFlushDevice::WriteRawSpectrumInCurrentSegment(CGuid& guid)
{
    EnsureSegment();
    return WriteRawSpectrum(guid);
}

uint32_t QELFlushDevice::WriteReducedSpectrumInCurrentSegment(CGuid& guid)
{
    EnsureSegment();
    return WriteReducedSpectrum(guid);
}

void QELFlushDevice::EnsureSegment()
{
    if (!m_pWriter || m_Kind != kQelKind || m_CurrentSegment != kNoNumber || !m_MakeSegment)
    {
        return;
    }
    m_pWriter->AddSegment(m_CurrentSegment, m_MakeSegment());
}

} // namespace KORU::OMRA::QEL
