// The QEL analysis meta information: the analysis name, acquisition date
// and time, time-stamp base, instrument family and descriptive texts, the
// analysis' parameter definitions, its reference calibrators and the
// calibration information of the analysis folder's "calib.bin".
//
// The block (its head, the name and the description, definition and
// calibration sub-blocks) is held as the meta-information layout record,
// exactly as it is stored.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "dataaccess/CalibrationInformationMap.h"
#include "dataaccess/ParameterDefinitionEntry.h"
#include "dataaccess/SpectrumTypeKey.h"
#include "formats/qel/MetaInfoBlocks.h"
#include "formats/qel/objects/ValueStore.h"
#include "formats/qel/objects/Visitor.h"
#include "foundation/BinaryStream.h"
#include "foundation/DateTime.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace KORU::OMRA::QEL
{

// Definitions by parameter key.
using ParameterDefinitionMap = std::map<int, std::shared_ptr<IParameterDefinitionEntry>>;

namespace WRITE
{

class IAnalysisMetaInfo
{
public:
    // Adds the definitions (ascending key order) to the definition table;
    // definitions of an unknown value type are skipped.
    virtual void AddParameterDefinitions(const ParameterDefinitionMap& definitions) = 0;
    virtual void SetAnalysisName(const std::string& name) = 0;
    // First field: instrument type in its low 16 bits, the second code in
    // its high 16 bits; second field: the 32-bit value; third field: only
    // its low byte is stored.
    virtual void SetInstrumentFamily(const InstrumentFamilyRecord& family) = 0;
    // An ISO 8601 date-time, or a text of date and time separated by '-',
    // ':' and 'T'; false, and nothing stored, when the text is neither.
    virtual bool SetAcquisitionDateTime(const std::string& text) = 0;
    // The current date and time with the current UTC offset.
    virtual void SetAcquisitionDateTimeNow() = 0;
    virtual void SetMetaInfoNumber(uint32_t number) = 0;
    virtual void SetTimeValue(uint64_t value) = 0;
    virtual void SetNumberB(uint32_t number) = 0;
    virtual void SetInstrumentDescription(const std::string& text) = 0;
    virtual void SetOperator(const std::string& text) = 0;
    virtual void SetAcquisitionSoftware(const std::string& text) = 0;
    virtual void SetAcquisitionSoftwareVersion(const std::string& text) = 0;
    virtual void SetMethodName(const std::string& text) = 0;
    virtual void SetAuxiliaryText(const std::string& text) = 0;
    virtual void SetSampleName(const std::string& text) = 0;
    virtual void SetAnalysisDescription(const std::string& text) = 0;
    virtual void SetDescriptionText7(const std::string& text) = 0;
    virtual void SetDescriptionWord(uint16_t word) = 0;
    virtual void SetIonSourceType(uint8_t type) = 0;
    // The calibration-information map as the "calib.bin" record.
    virtual void WriteCalibrationInformation(KORU::DRL::GENERIC::OBinaryBase& stream) = 0;
    // A calibration information with a transformator as the reference
    // calibrator of its spectrum type key; a key used before is refused.
    virtual void AddReferenceCalibrator(const std::shared_ptr<ICalibrationInformationBase>& information) = 0;
    virtual void Accept(CVisitor& visitor) = 0;
    virtual ~IAnalysisMetaInfo() = default;
};

} // namespace WRITE

namespace READ
{

class IAnalysisMetaInfo
{
public:
    // (name, identifier) of every stored definition.
    virtual void GetParameterIdentifiers(std::map<std::string, int>& identifiers) = 0;
    // The stored definitions as definition entries; the map is left as it
    // was when there is no definition table.
    virtual void GetParameterDefinitions(ParameterDefinitionMap& definitions) = 0;
    virtual void GetAnalysisName(std::string& out) = 0;
    virtual void GetInstrumentFamily(InstrumentFamilyRecord& out) = 0;
    // Unset when the stored fields are no legal date and time.
    virtual void GetAcquisitionDateTime(KORU::DRL::GENERIC::CDateTimeTZI& out) = 0;
    virtual uint32_t GetMetaInfoNumber(uint32_t& out) = 0;
    // Microseconds per time-stamp unit.
    virtual uint32_t GetTimeStampBase(uint32_t& out) = 0;
    // The time value times the time-stamp base.
    virtual int64_t GetScaledTimeValue(int64_t& out) = 0;
    virtual uint32_t GetNumberB(uint32_t& out) = 0;
    virtual void GetInstrumentDescription(std::string& out) = 0;
    virtual void GetOperator(std::string& out) = 0;
    virtual void GetAcquisitionSoftware(std::string& out) = 0;
    virtual void GetAcquisitionSoftwareVersion(std::string& out) = 0;
    virtual void GetMethodName(std::string& out) = 0;
    virtual void GetAuxiliaryText(std::string& out) = 0;
    virtual void GetSampleName(std::string& out) = 0;
    virtual void GetAnalysisDescription(std::string& out) = 0;
    virtual void GetDescriptionText7(std::string& out) = 0;
    virtual uint16_t GetDescriptionWord(uint16_t& out) = 0;
    virtual uint32_t GetIonSourceType(uint32_t& out) = 0;
    virtual bool HasReferenceCalibrators() = 0;
    // One entry per calibration block that carries a reference key: the
    // calibration information of "calib.bin" for that key (or a new, empty
    // one) holding the block's transformator.
    virtual void GetCalibrationStates(CalibrationInformationMap& states) = 0;
    virtual ~IAnalysisMetaInfo() = default;
};

} // namespace READ

class CAnalysisMetaInfoImpl : public WRITE::IAnalysisMetaInfo, public READ::IAnalysisMetaInfo
{
public:
    // An empty meta information (description block present, no definition
    // table, no calibration blocks) with the time-stamp base in
    // microseconds per time-stamp unit.
    explicit CAnalysisMetaInfoImpl(uint32_t timeStampBase);
    CAnalysisMetaInfoImpl(const CAnalysisMetaInfoImpl&) = delete;
    CAnalysisMetaInfoImpl& operator=(const CAnalysisMetaInfoImpl&) = delete;
    ~CAnalysisMetaInfoImpl() override = default;

    // WRITE::IAnalysisMetaInfo
    void AddParameterDefinitions(const ParameterDefinitionMap& definitions) override;
    void SetAnalysisName(const std::string& name) override;
    void SetInstrumentFamily(const InstrumentFamilyRecord& family) override;
    bool SetAcquisitionDateTime(const std::string& text) override;
    void SetAcquisitionDateTimeNow() override;
    void SetMetaInfoNumber(uint32_t number) override;
    void SetTimeValue(uint64_t value) override;
    void SetNumberB(uint32_t number) override;
    void SetInstrumentDescription(const std::string& text) override;
    void SetOperator(const std::string& text) override;
    void SetAcquisitionSoftware(const std::string& text) override;
    void SetAcquisitionSoftwareVersion(const std::string& text) override;
    void SetMethodName(const std::string& text) override;
    void SetAuxiliaryText(const std::string& text) override;
    void SetSampleName(const std::string& text) override;
    void SetAnalysisDescription(const std::string& text) override;
    void SetDescriptionText7(const std::string& text) override;
    void SetDescriptionWord(uint16_t word) override;
    void SetIonSourceType(uint8_t type) override;
    void WriteCalibrationInformation(KORU::DRL::GENERIC::OBinaryBase& stream) override;
    void AddReferenceCalibrator(const std::shared_ptr<ICalibrationInformationBase>& information) override;
    void Accept(CVisitor& visitor) override;

    // READ::IAnalysisMetaInfo
    void GetParameterIdentifiers(std::map<std::string, int>& identifiers) override;
    void GetParameterDefinitions(ParameterDefinitionMap& definitions) override;
    void GetAnalysisName(std::string& out) override;
    void GetInstrumentFamily(InstrumentFamilyRecord& out) override;
    void GetAcquisitionDateTime(KORU::DRL::GENERIC::CDateTimeTZI& out) override;
    uint32_t GetMetaInfoNumber(uint32_t& out) override;
    uint32_t GetTimeStampBase(uint32_t& out) override;
    int64_t GetScaledTimeValue(int64_t& out) override;
    uint32_t GetNumberB(uint32_t& out) override;
    void GetInstrumentDescription(std::string& out) override;
    void GetOperator(std::string& out) override;
    void GetAcquisitionSoftware(std::string& out) override;
    void GetAcquisitionSoftwareVersion(std::string& out) override;
    void GetMethodName(std::string& out) override;
    void GetAuxiliaryText(std::string& out) override;
    void GetSampleName(std::string& out) override;
    void GetAnalysisDescription(std::string& out) override;
    void GetDescriptionText7(std::string& out) override;
    uint16_t GetDescriptionWord(uint16_t& out) override;
    uint32_t GetIonSourceType(uint32_t& out) override;
    bool HasReferenceCalibrators() override;
    void GetCalibrationStates(CalibrationInformationMap& states) override;

    // Replaces the calibration-information map with the "calib.bin" record
    // read from the stream; on a failure the map stays as it was.
    void LoadCalibrationInformation(KORU::DRL::GENERIC::IBinaryBase& stream);
    // The definition type list, built from the definition table on the first
    // call and shared from then on (definitions added later are not in it).
    VarTabTypeListPtr GetDefinitionTypeList();
    // The number the writer's set visitor gives (head offset 20), as stored.
    uint32_t GetNumberField() const { return m_Record.m_StartNumber; }
    void SetNumberField(uint32_t number) { m_Record.m_StartNumber = number; }
    // The first description text: the path of the analysis file.
    void SetFileText(const std::string& path);
    void GetFileText(std::string& out);

    // The block, for the QEL reader and writer.
    // Writes the block with its sub-blocks; sizes, offsets and counts are
    // set on the way, and a value that does not fit its field is refused
    // before anything is written.
    void WriteBlock(const CBlockSink& sink) { m_Record.Write(sink); }
    // Fills the block from the one at the reader's position, holding the
    // object's mutex.
    void ReadBlock(CBlockReader& in);
    AnalysisMetaInfoBlock& GetRecord() { return m_Record; }
    const AnalysisMetaInfoBlock& GetRecord() const { return m_Record; }
    const CalibrationInformationMap& GetCalibrationInformation() const { return m_CalibrationMap; }
    std::recursive_mutex& GetMutex() { return m_Mutex; }

private:
    AnalysisDescriptionBlock& Description();
    void SetDescriptionText(AnalysisDescriptionBlock::Text text, const std::string& value);
    void GetDescriptionText(AnalysisDescriptionBlock::Text text, std::string& out);

    AnalysisMetaInfoBlock m_Record;
    VarTabTypeListPtr m_pTypeList;
    bool m_bTypeListBuilt = false;
    std::vector<SpectrumTypeKey> m_UsedReferenceKeys;
    std::recursive_mutex m_Mutex;
    CalibrationInformationMap m_CalibrationMap;
};

} // namespace KORU::OMRA::QEL
