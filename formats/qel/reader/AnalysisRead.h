// The QEL read interface of one opened QEL analysis: the analysis' own data
// objects, its segments and its spectra, each read from "analysis.qel" on
// request and handed out as a new data object behind its read interface.
//
// Indexes are 0-based. Every number handed out is the 1-based number stored
// in the blocks minus 1. Failures are data-access exceptions, logged at
// level 256 on their way out.
//
// The order of the operations is part of the contract with the object
// factory and the factory library, reserved slots included.
#pragma once

#include "foundation/Guid.h"

#include <array>
#include <cstdint>
#include <memory>

namespace KORU::OMRA::QEL::READ
{

class IInstrumentInfo;
class IAnalysisMetaInfo;
class IAnalysisCondition;
class IQuickInfoCollection;
class ISegmentCondition;
class ISpectrumCondition;
class ILineSpectrum;
class IScanSpectrum;
class IExtension;

// Four values; the second is 2 for an analysis of more than one spectrum,
// else 1; the others are 0.
using AcquisitionKind = std::array<uint32_t, 4>;

using InstrumentInfoPtr = std::shared_ptr<IInstrumentInfo>;
using AnalysisMetaInfoPtr = std::shared_ptr<IAnalysisMetaInfo>;
using AnalysisConditionPtr = std::shared_ptr<IAnalysisCondition>;
using QuickInfoCollectionPtr = std::shared_ptr<IQuickInfoCollection>;
using SegmentConditionPtr = std::shared_ptr<ISegmentCondition>;
using SpectrumConditionPtr = std::shared_ptr<ISpectrumCondition>;
using LineSpectrumPtr = std::shared_ptr<ILineSpectrum>;
using ScanSpectrumPtr = std::shared_ptr<IScanSpectrum>;
using ExtensionPtr = std::shared_ptr<IExtension>;

class IAnalysis
{
public:
    virtual AcquisitionKind GetAcquisitionKind() = 0;
    // A newly generated GUID on every call.
    virtual KORU::DRL::GENERIC::CGuid CreateGuid() = 0;
    virtual bool Reserved3() = 0;
    virtual KORU::DRL::GENERIC::CGuid GetAnalysisGuid() = 0;
    // Whether another process holds "analysis.qel" open for writing.
    virtual bool IsBeingWritten() = 0;
    // Applies the index records appended since the last read (only when the
    // tables come from the index companion).
    virtual void Refresh() = 0;
    // The outputs are left as they were when the analysis has no such block.
    virtual void GetInstrumentInfo(InstrumentInfoPtr& out) = 0;
    virtual void GetAnalysisMetaInfo(AnalysisMetaInfoPtr& out) = 0;
    virtual void GetAnalysisCondition(AnalysisConditionPtr& out) = 0;
    // Built on first use from "analysis.qel_xtr" unless the analysis file
    // held the table.
    virtual void GetQuickInfoCollection(QuickInfoCollectionPtr& out) = 0;
    virtual void Reserved11() = 0;
    // Sets out to 1; false.
    virtual bool Reserved12(uint32_t& out) = 0;
    virtual bool Reserved13() = 0;
    virtual bool Reserved14() = 0;
    virtual bool Reserved15() = 0;
    virtual bool Reserved16() = 0;
    virtual uint32_t GetSegmentCount(uint32_t& out) = 0;
    virtual void GetSegment(SegmentConditionPtr& segment, uint32_t& segmentNumber, const uint32_t& index) = 0;
    virtual uint32_t GetSpectrumCount(uint32_t& out) = 0;
    virtual void HasScanSpectrum(bool& out, const uint32_t& index) = 0;
    virtual void HasLineSpectrum(bool& out, const uint32_t& index) = 0;
    virtual void HasSpectrumExtension(bool& out, const uint32_t& index) = 0;
    // The GetSpectrum forms: the condition and its spectrum number, the line
    // and its own number, the scan and its own number, the condition's
    // segment number, the extension and its own number, as far as the form
    // has them, then the spectrum index. An absent line or scan is handed
    // out empty with the numbers 0 (and only logged); an absent extension
    // leaves its outputs as they were.
    virtual void GetSpectrum(SpectrumConditionPtr& condition, uint32_t& spectrumNumber, LineSpectrumPtr& line,
                             uint32_t& lineNumber, uint32_t& segmentNumber, const uint32_t& index) = 0;
    virtual void GetSpectrum(SpectrumConditionPtr& condition, uint32_t& spectrumNumber, ScanSpectrumPtr& scan,
                             uint32_t& scanNumber, uint32_t& segmentNumber, const uint32_t& index) = 0;
    virtual void GetSpectrum(SpectrumConditionPtr& condition, uint32_t& spectrumNumber, LineSpectrumPtr& line,
                             uint32_t& lineNumber, ScanSpectrumPtr& scan, uint32_t& scanNumber,
                             uint32_t& segmentNumber, const uint32_t& index) = 0;
    virtual void GetSpectrum(ExtensionPtr& extension, uint32_t& extensionNumber, const uint32_t& index) = 0;
    virtual void GetSpectrum(ScanSpectrumPtr& scan, uint32_t& scanNumber, const uint32_t& index) = 0;
    virtual void GetSpectrum(LineSpectrumPtr& line, uint32_t& lineNumber, const uint32_t& index) = 0;
    virtual void GetSpectrum(SpectrumConditionPtr& condition, uint32_t& spectrumNumber,
                             uint32_t& segmentNumber, const uint32_t& index) = 0;
    virtual void GetSpectrum(SpectrumConditionPtr& condition, uint32_t& spectrumNumber, LineSpectrumPtr& line,
                             uint32_t& lineNumber, uint32_t& segmentNumber, ExtensionPtr& extension,
                             uint32_t& extensionNumber, const uint32_t& index) = 0;
    virtual void GetSpectrum(SpectrumConditionPtr& condition, uint32_t& spectrumNumber, ScanSpectrumPtr& scan,
                             uint32_t& scanNumber, uint32_t& segmentNumber, ExtensionPtr& extension,
                             uint32_t& extensionNumber, const uint32_t& index) = 0;
    virtual void GetSpectrum(SpectrumConditionPtr& condition, uint32_t& spectrumNumber, LineSpectrumPtr& line,
                             uint32_t& lineNumber, ScanSpectrumPtr& scan, uint32_t& scanNumber,
                             uint32_t& segmentNumber, ExtensionPtr& extension, uint32_t& extensionNumber,
                             const uint32_t& index) = 0;
    virtual ~IAnalysis() = default;
};

} // namespace KORU::OMRA::QEL::READ
