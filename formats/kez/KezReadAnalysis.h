// The reader of one KEZ analysis: a folder holding the Tamrin container
// "analysis.kez". It serves the analysis, its meta information and its
// parameter definitions from one object, registered in the reader registry
// under kind 256. It only reads.
#pragma once

#include "dataaccess/ParameterDefinitionData.h"
#include "dataaccess/VariableTable.h"
#include "dataaccess/read/AcquiredData.h"
#include "formats/kez/KezInstrumentInfo.h"
#include "formats/kez/KezRecords.h"
#include "formats/kez/KezSpectrumTable.h"
#include "formats/kez/container/Tamrin.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace KORU::OMRA::KEZ
{

// Releases a container the way the reader holds it: destroyed at once when
// the last user goes, its file left as it is.
struct TamrinDeleter
{
    void operator()(Tamrin::CTamrin* tamrin) const { Tamrin::CTamrin::ReleaseTamrin(tamrin, true, false); }
};
using TamrinPtr = std::shared_ptr<Tamrin::CTamrin>;

inline constexpr int32_t kKezKind = 256;

// Module data kinds.
inline constexpr uint32_t kKindMethod = 1000;
inline constexpr uint32_t kKindVarTab = 1010;
inline constexpr uint32_t kKindLine = 2000;
inline constexpr uint32_t kKindProfile = 2010;

// The content of block id; a block whose digest does not match is damaged
// and raises the container's 0xC400003D "checksum mismatch" instead of
// being decoded.
KORU::DRL::GENERIC::CBinary ReadCheckedBlock(Tamrin::CTamrin& tamrin, uint32_t id);

// The module data block of (ids, argument, kind, module id), or an empty
// buffer when the container holds none.
void ReadModuleData(Tamrin::CTamrin& tamrin, uint32_t id1, uint32_t id2, uint32_t argument, uint32_t kind,
                    uint32_t moduleId, KORU::DRL::GENERIC::CBinary& out);

class CKezReadAnalysis : public READ::IAcquiredData, public READ::IAcquiredDataMetaInfo
{
public:
    // The registered creator: the path of the folder or of "analysis.kez"
    // in it.
    static std::shared_ptr<READ::IAcquiredData> Create(const std::string& path);

    explicit CKezReadAnalysis(const std::string& folder);
    ~CKezReadAnalysis() override;
    CKezReadAnalysis(const CKezReadAnalysis&) = delete;
    CKezReadAnalysis& operator=(const CKezReadAnalysis&) = delete;

    // ---- IAcquiredData ----
    uint32_t GetAuxiliaryGuid(KORU::DRL::GENERIC::CGuid& guid) override;
    uint32_t QueryAuxiliaryFlag() override { return 1; }
    uint32_t GetAnalysisGuid(KORU::DRL::GENERIC::CGuid&) override { return 0; }
    bool IsAcquiring() override;
    uint32_t Refresh() override;
    uint32_t GetMetaInfo(std::shared_ptr<READ::IAcquiredDataMetaInfo>& metaInfo) override;
    uint32_t GetInstrumentInfo(std::shared_ptr<READ::IInstrumentInfo>& info) override;
    uint32_t GetAcquiredDataParameter(std::shared_ptr<READ::IAcquiredDataParameter>& parameter) override;
    uint32_t GetQuickInfo(std::shared_ptr<READ::IQuickInfo>& quickInfo) override;
    uint32_t GetAuxiliaryObject(std::shared_ptr<void>& object) override;
    uint32_t GetCalibrationStates(READ::CalibrationStateList& states) override;
    uint32_t GetSegments(READ::SegmentList&) override { return 0; }
    uint32_t GetSegmentList(READ::SegmentList&) override { return 0; }
    uint32_t GetSpectraOfCalibrationState(READ::SpectrumList&, const KORU::DRL::GENERIC::CGuid&) override
    {
        return 0xFFFFFFFFu;
    }
    uint32_t GetSpectra(READ::SpectrumList& spectra) override;
    uint32_t GetSpectraRange(READ::SpectrumList& spectra, uint32_t, uint32_t) override { return GetSpectra(spectra); }
    uint32_t GetSpectraUpToCount(READ::SpectrumList&) override { return 0; }
    uint32_t GetRetentionTimeIndex(READ::RetentionTimeIndex& index) override;
    uint32_t GetSpectrumCalibrators(std::map<uint32_t, KORU::DRL::GENERIC::CGuid>& calibrators, uint32_t,
                                    uint32_t) override;
    READ::AcquisitionKind GetAcquisitionKind() override;

    // ---- IAcquiredDataMetaInfo ----
    uint32_t GetParameterKeys(READ::ParameterKeyMap& keys) override;
    uint32_t GetParameterDefinitions(READ::ParameterDefinitionMap& definitions) override;
    uint32_t GetTimeStampsPerSecond(uint32_t& ticks) override;
    uint32_t GetAnalysisName(std::string& text) override;
    uint32_t GetOperatorName(std::string& text) override;
    uint32_t GetAcquisitionDateTime(std::string& text) override;
    uint32_t GetInstrumentFamily(InstrumentFamilyRecord& family) override;
    uint32_t GetInstrumentDescription(std::string& text) override;
    uint32_t GetFormatText1(std::string& text) override;
    uint32_t GetFormatNumber1(uint32_t& number) override;
    uint32_t GetFormatText2(std::string& text) override;
    uint32_t GetFormatText3(std::string& text) override;
    uint32_t GetMethodName(std::string& text) override;
    uint32_t GetSampleName(std::string& text) override;
    uint32_t GetAnalysisDescription(std::string&) override { return 1; }
    uint32_t GetFormatNumber2(uint32_t& number) override;
    uint32_t GetFormatList(std::vector<SpectrumTypeKey>&) override { return 1; }
    uint32_t GetFormatMap(CalibrationInformationMap& map) override;

    // ---- the reader's own steps ----
    uint32_t GetModuleID();
    void ReadAcquisitionMethodBlock(KORU::DRL::GENERIC::CBinary& payload);
    int32_t GetSpectrumRecordVersion();
    void ReadSpectrumTable();
    void EnsureSpectraRead();
    uint32_t BuildSpectra(READ::SpectrumList& spectra);
    void FillVarTab();
    void BuildParameterDefinitions();
    uint32_t GetIonSourceType();
    std::string GetInstrumentDescriptionText();
    float GetInstrumentFamilyValue();
    std::string GetInstrumentName();
    static std::string FindMethodFolderName(const std::string& folder);

    const TamrinPtr& GetContainer() const { return m_pTamrin; }
    const SpectrumTablePtr& GetSpectrumTable() const { return m_pSpectra; }
    const CAnalysisDataEntry& GetAnalysisEntry() const { return m_Analysis; }

private:
    CAnalysisDataEntry ReadAnalysisEntry();
    template <typename Record> Record ReadRecord(uint32_t id);
    template <typename Record>
    Record FindRecord(uint32_t type, const Tamrin::CKeys& keys);
    std::string NamedIntegerText(const char* primary, const char* fallback);
    void EnsureDefinitions();

    // Guards the reader's lazily built state (definitions, quick
    // information, the table read) for two threads that share it.
    std::recursive_mutex m_Mutex;
    std::string m_AnalysisPath;
    // The path of "analysis.kez" this analysis was opened by.
    std::string m_ContainerFile;
    TamrinPtr m_pTamrin;
    std::string m_FolderPath;
    SpectrumTablePtr m_pSpectra = std::make_shared<SpectrumTable>();
    std::shared_ptr<READ::IQuickInfo> m_pQuickInfo;
    CAnalysisDataEntry m_Analysis;
    std::weak_ptr<CKezReadAnalysis> m_WeakSelf;
    CGenericVarTab m_VarTab;
    std::map<int32_t, ParameterDefinitionData<double>> m_FloatDefinitions;
    std::map<int32_t, ParameterDefinitionData<int>> m_IntDefinitions;
    std::shared_ptr<ParameterTypeMap> m_pTypes = std::make_shared<ParameterTypeMap>();
    bool m_bSpectraRead = false;
};

} // namespace KORU::OMRA::KEZ
