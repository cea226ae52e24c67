// The QEL writer behind the data-access write interface: creates the QEL
// analysis writer for an analysis folder, hands out empty write objects and
// passes what the caller filled through the QEL flush device to the
// analysis writer.
//
// Segments are named by GUIDs: every AddSegment hands out a fresh GUID for
// the segment written, and a spectrum added to a segment GUID goes into that
// segment; the nil GUID names the current (last added) segment. Call Finish
// to complete the analysis files and see a failure; the destructor finishes
// them otherwise and can only log what fails.
#pragma once

#include "dataaccess/write/AcquiredData.h"
#include "formats/qel/factory/QELObjectFactory.h"
#include "formats/qel/writer/QELFlushDevice.h"
#include "foundation/Guid.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace KORU::OMRA::QEL
{

class CQelWriteAcqData : public KORU::OMRA::WRITE::IAcquiredData
{
public:
    // The analysis kind of the built-in QEL format.
    static constexpr uint32_t kQelKind = 16;
    // Time stamps of analyses written here count microseconds.
    static constexpr uint32_t kTimeStampBase = 1;

    // A writer of "analysis" in the folder path, made by the QEL object
    // factory of the kind; failures are logged and passed on (a factory
    // that makes no writer: COMRAFactoryException "CQelWriteAcqData::Create",
    // code 51).
    static std::shared_ptr<KORU::OMRA::WRITE::IAcquiredData> Create(const std::string& path, uint32_t kind,
                                                                    uint32_t argument1, uint32_t argument2);

    // The writer and every object created here belong to the factory.
    CQelWriteAcqData(std::shared_ptr<WRITE::IAnalysis> writer, std::shared_ptr<IQELObjectFactory> factory,
                     uint32_t kind, std::string path);

    uint32_t GetAuxiliaryGuid(KORU::DRL::GENERIC::CGuid& guid) override;
    uint32_t QueryAuxiliaryFlag(uint32_t argument) override;
    uint32_t GetAnalysisGuid(KORU::DRL::GENERIC::CGuid& guid) override;
    uint32_t GetMetaInfo(std::shared_ptr<KORU::OMRA::WRITE::IAcquiredDataMetaInfo>& metaInfo) override;
    uint32_t
    WriteMetaInfo(const std::shared_ptr<KORU::OMRA::WRITE::IAcquiredDataMetaInfo>& metaInfo) override;
    uint32_t CreateSpectrumParameter(KORU::OMRA::WRITE::SpectrumParameterPtr& parameter) override;
    uint32_t CreateRawData(KORU::OMRA::WRITE::RawDataPtr& data) override;
    // Line spectra of line type 256 (double positions and values).
    uint32_t CreateReducedData(KORU::OMRA::WRITE::ReducedDataPtr& data) override;
    // The adding operations answer 2 when the spectrum was written and 0
    // when an object was missing (nothing written). An unknown segment GUID
    // throws "writing to QEL analysis: invalid segment guid" (code 145).
    uint32_t AddReducedSpectrumToSegment(KORU::DRL::GENERIC::CGuid& spectrum,
                                         const KORU::DRL::GENERIC::CGuid& segment,
                                         const KORU::OMRA::WRITE::SpectrumParameterPtr& parameter,
                                         const KORU::OMRA::WRITE::ReducedDataPtr& reduced) override;
    uint32_t AddRawSpectrumToSegment(KORU::DRL::GENERIC::CGuid& spectrum,
                                     const KORU::DRL::GENERIC::CGuid& segment,
                                     const KORU::OMRA::WRITE::SpectrumParameterPtr& parameter,
                                     const KORU::OMRA::WRITE::RawDataPtr& raw) override;
    uint32_t AddRawAndReducedSpectrumToSegment(KORU::DRL::GENERIC::CGuid& spectrum,
                                               const KORU::DRL::GENERIC::CGuid& segment,
                                               const KORU::OMRA::WRITE::SpectrumParameterPtr& parameter,
                                               const KORU::OMRA::WRITE::RawDataPtr& raw,
                                               const KORU::OMRA::WRITE::ReducedDataPtr& reduced) override;
    uint32_t AddReducedSpectrum(KORU::DRL::GENERIC::CGuid& spectrum,
                                const KORU::OMRA::WRITE::SpectrumParameterPtr& parameter,
                                const KORU::OMRA::WRITE::ReducedDataPtr& reduced) override;
    uint32_t AddSpectrum(KORU::DRL::GENERIC::CGuid& spectrum,
                         const KORU::OMRA::WRITE::SpectrumParameterPtr& parameter,
                         const KORU::OMRA::WRITE::RawDataPtr& raw) override;
    uint32_t AddRawAndReducedSpectrum(KORU::DRL::GENERIC::CGuid& spectrum,
                                      const KORU::OMRA::WRITE::SpectrumParameterPtr& parameter,
                                      const KORU::OMRA::WRITE::RawDataPtr& raw,
                                      const KORU::OMRA::WRITE::ReducedDataPtr& reduced) override;
    uint32_t CreateSegment(std::shared_ptr<KORU::OMRA::WRITE::ISegment>& segment) override;
    uint32_t AddSegment(KORU::DRL::GENERIC::CGuid& segmentGuid,
                        const std::shared_ptr<KORU::OMRA::WRITE::ISegment>& segment) override;

    // Completes the analysis files; a failure is logged and thrown. Later
    // calls do nothing.
    void Finish();

private:
    enum class Kind
    {
        Raw,
        Reduced,
        Both
    };

    uint32_t AddToSegment(KORU::DRL::GENERIC::CGuid& spectrum, const KORU::DRL::GENERIC::CGuid* segment,
                          const KORU::OMRA::WRITE::SpectrumParameterPtr& parameter,
                          const KORU::OMRA::WRITE::RawDataPtr& raw,
                          const KORU::OMRA::WRITE::ReducedDataPtr& reduced, Kind kind);
    static std::shared_ptr<WRITE::ISegmentCondition>
    MakeSegmentCondition(const std::shared_ptr<IQELObjectFactory>& factory);

    QELFlushDevice m_FlushDevice;
    std::shared_ptr<IQELObjectFactory> m_pFactory;
    std::shared_ptr<WRITE::IAnalysis> m_pWriter;
    std::map<KORU::DRL::GENERIC::CGuid, uint32_t> m_Segments;
    std::string m_Path;
};

// Registers the QEL writer under analysis kind 16 in the writer registry;
// true when it is registered (also when it was before).
bool RegisterQelWriter();

} // namespace KORU::OMRA::QEL
