// A TORVE folder tree being written: each spectrum added with AddSpectrum
// becomes a numbered folder below the tree's folder (see
// TorveFlushDevice.h). The format holds no meta information, segments or
// line data: the writer hands out itself as its meta information, whose
// setters answer 1, and its segment and line operations answer 1.
#pragma once

#include "dataaccess/write/AcquiredData.h"
#include "formats/torve/TorveFlushDevice.h"

#include <memory>
#include <mutex>
#include <string>

namespace KORU::OMRA::TORVE
{

class CTorveWriteAcquisitionData final : public KORU::OMRA::WRITE::IAcquiredData,
                                         public KORU::OMRA::WRITE::IAcquiredDataMetaInfo,
                                         public std::enable_shared_from_this<CTorveWriteAcquisitionData>
{
public:
    // The folder is created with the first spectrum.
    explicit CTorveWriteAcquisitionData(const std::string& path);

    // Nil, 1.
    uint32_t GetAuxiliaryGuid(KORU::DRL::GENERIC::CGuid& guid) override;
    // 1.
    uint32_t QueryAuxiliaryFlag(uint32_t argument) override;
    // Nil, 1.
    uint32_t GetAnalysisGuid(KORU::DRL::GENERIC::CGuid& guid) override;
    // The writer itself, 2 (0 and empty when it is not held by a shared
    // pointer).
    uint32_t GetMetaInfo(std::shared_ptr<WRITE::IAcquiredDataMetaInfo>& metaInfo) override;
    // Accept with the writer's device (which keeps no meta information); 2.
    uint32_t WriteMetaInfo(const std::shared_ptr<WRITE::IAcquiredDataMetaInfo>& metaInfo) override;
    uint32_t CreateSpectrumParameter(WRITE::SpectrumParameterPtr& parameter) override;
    uint32_t CreateRawData(WRITE::RawDataPtr& data) override;
    // Empty, 1.
    uint32_t CreateReducedData(WRITE::ReducedDataPtr& data) override;
    // Segment and line operations: 1, nothing written.
    uint32_t AddReducedSpectrumToSegment(KORU::DRL::GENERIC::CGuid& spectrum,
                                         const KORU::DRL::GENERIC::CGuid& segment,
                                         const WRITE::SpectrumParameterPtr& parameter,
                                         const WRITE::ReducedDataPtr& reduced) override;
    uint32_t AddRawSpectrumToSegment(KORU::DRL::GENERIC::CGuid& spectrum, const KORU::DRL::GENERIC::CGuid& segment,
                                     const WRITE::SpectrumParameterPtr& parameter,
                                     const WRITE::RawDataPtr& raw) override;
    uint32_t AddRawAndReducedSpectrumToSegment(KORU::DRL::GENERIC::CGuid& spectrum,
                                               const KORU::DRL::GENERIC::CGuid& segment,
                                               const WRITE::SpectrumParameterPtr& parameter,
                                               const WRITE::RawDataPtr& raw,
                                               const WRITE::ReducedDataPtr& reduced) override;
    uint32_t AddReducedSpectrum(KORU::DRL::GENERIC::CGuid& spectrum, const WRITE::SpectrumParameterPtr& parameter,
                                const WRITE::ReducedDataPtr& reduced) override;
    // Parameters Accept the device, then the profile data, then the
    // spectrum folder is written; a new GUID with 2. An empty parameter
    // pointer throws COMRAContentException code 1
    // "CTorveWriteAcquisitionData::AddSpectrum"; so does empty profile data,
    // since a spectrum folder without "fid" is no spectrum. Parameters
    // without a calibration throw COMRACalibrationException code 66 before
    // anything of the spectrum is written: its masses could not be read
    // back.
    uint32_t AddSpectrum(KORU::DRL::GENERIC::CGuid& spectrum, const WRITE::SpectrumParameterPtr& parameter,
                         const WRITE::RawDataPtr& raw) override;
    uint32_t AddRawAndReducedSpectrum(KORU::DRL::GENERIC::CGuid& spectrum,
                                      const WRITE::SpectrumParameterPtr& parameter, const WRITE::RawDataPtr& raw,
                                      const WRITE::ReducedDataPtr& reduced) override;
    // Empty, 1.
    uint32_t CreateSegment(std::shared_ptr<WRITE::ISegment>& segment) override;
    uint32_t AddSegment(KORU::DRL::GENERIC::CGuid& segmentGuid,
                        const std::shared_ptr<WRITE::ISegment>& segment) override;

    // The meta information the writer stands for: every setter answers 1.
    uint32_t SetParameterDefinitionCollection(const WRITE::ParameterDefinitionCollectionAllTypes& collection) override;
    uint32_t SetAnalysisName(const std::string& text) override;
    uint32_t SetOperatorName(const std::string& text) override;
    uint32_t SetAcquisitionDateTime(const std::string& text) override;
    uint32_t SetAcquisitionDateTimeToNow() override;
    uint32_t SetInstrumentFamily(const InstrumentFamilyRecord& family) override;
    uint32_t SetInstrumentDescription(const std::string& text) override;
    uint32_t SetFormatText1(const std::string& text) override;
    uint32_t SetFormatNumber1(const uint32_t& number) override;
    uint32_t SetFormatText2(const std::string& text) override;
    uint32_t SetFormatText3(const std::string& text) override;
    uint32_t SetMethodName(const std::string& text) override;
    uint32_t SetSampleName(const std::string& text) override;
    uint32_t SetAnalysisDescription(const std::string& text) override;
    uint32_t SetFormatNumber2(uint32_t number) override;
    uint32_t AddReferenceCalibrator(const std::shared_ptr<ICalibrationInformationBase>& calibrator) override;
    // The device has no visit for the writer's own meta information.
    void Accept(WRITE::FlushDevice& device) override;

private:
    std::mutex m_Mutex;
    CTorveFlushDevice m_Device;
};

} // namespace KORU::OMRA::TORVE
