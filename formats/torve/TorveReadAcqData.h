// A TORVE folder tree opened for reading: one spectrum per folder at or
// below the path that holds "fid"; when there is none, one per folder that
// holds "1r", read with the parameters of its raw folder two levels up
// (processed folder = raw folder/pdata/N). Folders are taken in the
// numeric order of their names.
#pragma once

#include "dataaccess/read/AcquiredData.h"
#include "formats/torve/TorveReadSpectrum.h"

#include <memory>
#include <string>

namespace KORU::OMRA::TORVE
{

// The meta information of a tree: its folder name and the format's fixed
// answers; the parameter definitions come from the definition cache.
class CTorveReadMetaInfo final : public KORU::OMRA::READ::IAcquiredDataMetaInfo
{
public:
    CTorveReadMetaInfo(std::string analysisName, bool hasSpectra);

    uint32_t GetParameterKeys(READ::ParameterKeyMap& keys) override;
    uint32_t GetParameterDefinitions(READ::ParameterDefinitionMap& definitions) override;
    // 0xFFFFFFFF with 0.
    uint32_t GetTimeStampsPerSecond(uint32_t& ticks) override;
    // The name of the tree's folder, 2 (0 when empty).
    uint32_t GetAnalysisName(std::string& text) override;
    // The other texts: empty, 1.
    uint32_t GetOperatorName(std::string& text) override;
    uint32_t GetAcquisitionDateTime(std::string& text) override;
    uint32_t GetInstrumentFamily(InstrumentFamilyRecord& family) override;
    uint32_t GetInstrumentDescription(std::string& text) override;
    uint32_t GetFormatText1(std::string& text) override;
    // 0 with 1.
    uint32_t GetFormatNumber1(uint32_t& number) override;
    uint32_t GetFormatText2(std::string& text) override;
    uint32_t GetFormatText3(std::string& text) override;
    uint32_t GetMethodName(std::string& text) override;
    uint32_t GetSampleName(std::string& text) override;
    uint32_t GetAnalysisDescription(std::string& text) override;
    // 7 with 2 when the tree holds a spectrum folder; else 0 with 0.
    uint32_t GetFormatNumber2(uint32_t& number) override;
    // 1, list untouched.
    uint32_t GetFormatList(std::vector<SpectrumTypeKey>& list) override;
    // Emptied, 1.
    uint32_t GetFormatMap(CalibrationInformationMap& map) override;

private:
    std::string m_AnalysisName;
    bool m_HasSpectra;
};

class CTorveReadAcquisitionData final : public KORU::OMRA::READ::IAcquiredData
{
public:
    // Walks the tree (COMRAFileException code 97 when a folder cannot be
    // listed). A path naming a file stands for its folder.
    explicit CTorveReadAcquisitionData(const std::string& path);

    // Nil, 1.
    uint32_t GetAuxiliaryGuid(KORU::DRL::GENERIC::CGuid& guid) override;
    // 1.
    uint32_t QueryAuxiliaryFlag() override;
    // Nil, 0: a tree carries no GUID.
    uint32_t GetAnalysisGuid(KORU::DRL::GENERIC::CGuid& guid) override;
    bool IsAcquiring() override;
    uint32_t Refresh() override;
    uint32_t GetMetaInfo(std::shared_ptr<READ::IAcquiredDataMetaInfo>& metaInfo) override;
    // The format holds none of these: empty, 0.
    uint32_t GetInstrumentInfo(std::shared_ptr<READ::IInstrumentInfo>& instrumentInfo) override;
    uint32_t GetAcquiredDataParameter(std::shared_ptr<READ::IAcquiredDataParameter>& parameter) override;
    uint32_t GetQuickInfo(std::shared_ptr<READ::IQuickInfo>& quickInfo) override;
    uint32_t GetAuxiliaryObject(std::shared_ptr<void>& object) override;
    uint32_t GetCalibrationStates(READ::CalibrationStateList& states) override;
    // Emptied, 0.
    uint32_t GetSegments(READ::SegmentList& segments) override;
    // 0, untouched.
    uint32_t GetSegmentList(READ::SegmentList& segments) override;
    // 0xFFFFFFFF: the format has no calibration states.
    uint32_t GetSpectraOfCalibrationState(READ::SpectrumList& spectra,
                                          const KORU::DRL::GENERIC::CGuid& state) override;
    // The spectra in folder order: 1 for one, 16 for several, 0xFFFFFFFF
    // for none.
    uint32_t GetSpectra(READ::SpectrumList& spectra) override;
    uint32_t GetSpectraRange(READ::SpectrumList& spectra, uint32_t first, uint32_t count) override;
    uint32_t GetSpectraUpToCount(READ::SpectrumList& spectra) override;
    uint32_t GetRetentionTimeIndex(READ::RetentionTimeIndex& index) override;
    uint32_t GetSpectrumCalibrators(std::map<uint32_t, KORU::DRL::GENERIC::CGuid>& calibrators, uint32_t first,
                                    uint32_t count) override;
    // {0, 1, 7, 0}.
    READ::AcquisitionKind GetAcquisitionKind() override;

    // The folders of the spectra (raw folders, or processed folders when the
    // tree holds no "fid"), in reader order.
    const std::vector<std::string>& GetSpectrumFolders() const { return *m_pFolders; }

private:
    // Shared with the makers of the listed spectra.
    std::shared_ptr<const std::vector<std::string>> m_pFolders = std::make_shared<std::vector<std::string>>();
    READ::SpectrumList m_Spectra;
    std::shared_ptr<CTorveReadMetaInfo> m_MetaInfo;
};

} // namespace KORU::OMRA::TORVE
