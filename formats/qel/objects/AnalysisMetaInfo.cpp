#include "formats/qel/objects/AnalysisMetaInfo.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "dataaccess/ParameterDefinitionEntryImpl.h"
#include "dataaccess/StringHelpers.h"
#include "formats/qel/objects/CalibrationBlockOps.h"
#include "formats/qel/objects/ObjectChecks.h"
#include "foundation/DrlException.h"

#include <algorithm>

namespace KORU::OMRA::QEL
{

using KORU::DRL::GENERIC::CDateTime;
using KORU::DRL::GENERIC::CDateTimeTZI;

namespace
{

constexpr uint32_t kInvalidEntryCode = 18;
constexpr uint32_t kInvalidKeyCode = 25;
constexpr uint32_t kTypeNotSupportedCode = 5;
constexpr uint8_t kNoArrayFlag = 255;

_VAR_DATA_TYPE MapValueType(int32_t type)
{
    switch (type)
    {
    case ParameterValueTypeInt:
    case ParameterValueTypeIntVector:
        return VarDataType::Int32;
    case ParameterValueTypeDouble:
    case ParameterValueTypeDoubleVector:
        return VarDataType::Real64;
    case ParameterValueTypeString:
    case ParameterValueTypeStringVector:
        return VarDataType::Text;
    default:
        return VarDataType::None;
    }
}

uint8_t MapArrayFlag(int32_t type)
{
    switch (type)
    {
    case ParameterValueTypeInt:
    case ParameterValueTypeDouble:
    case ParameterValueTypeString:
        return 0;
    case ParameterValueTypeIntVector:
    case ParameterValueTypeDoubleVector:
    case ParameterValueTypeStringVector:
        return 1;
    default:
        return kNoArrayFlag;
    }
}

bool IsStoredDimension(int dimension)
{
    return dimension == 1 || dimension == 2 || dimension == 255;
}

std::string TextOrEmpty(int32_t (IParameterDefinitionEntry::*getter)(std::string&) const,
                        const IParameterDefinitionEntry& definition)
{
    std::string text;
    if ((definition.*getter)(text) != ParameterDefinitionOk)
    {
        text.clear();
    }
    return text;
}

VarTabDescEntryBlock MakeDefinitionEntry(int key, const IParameterDefinitionEntry& definition,
                                         uint8_t valueType, uint8_t arrayFlag)
{
    CheckParameterId(key);
    VarTabDescEntryBlock entry;
    entry.m_Id = static_cast<uint16_t>(key);
    entry.m_ValueType = valueType;
    entry.m_ArrayFlag = arrayFlag;
    int dimension = 0;
    if (definition.GetDimension(dimension) == ParameterDefinitionOk && IsStoredDimension(dimension))
    {
        entry.m_DimensionCode = static_cast<uint8_t>(dimension);
    }
    entry.m_Texts[VarTabDescEntryBlock::Name] = definition.GetName();
    entry.m_Texts[VarTabDescEntryBlock::Group] =
        TextOrEmpty(&IParameterDefinitionEntry::GetGroup, definition);
    entry.m_Texts[VarTabDescEntryBlock::DisplayName] =
        TextOrEmpty(&IParameterDefinitionEntry::GetDisplayName, definition);
    std::string enumeration;
    if (definition.GetEnumeration(enumeration) == ParameterDefinitionOk)
    {
        entry.m_Texts[VarTabDescEntryBlock::EnumerationText] = enumeration;
    }
    entry.m_Texts[VarTabDescEntryBlock::Format] =
        TextOrEmpty(&IParameterDefinitionEntry::GetFormat, definition);
    entry.m_Texts[VarTabDescEntryBlock::Unit] = TextOrEmpty(&IParameterDefinitionEntry::GetUnit, definition);

    uint64_t size = VarTabDescEntryBlock::kFixedSize;
    for (const std::string& text : entry.m_Texts)
    {
        CheckStoredText(text, "parameter definition text");
        size += text.empty() ? 0 : text.size() + 1;
    }
    CheckU16Field(size, "parameter definition entry size");
    return entry;
}

template <typename T>
std::shared_ptr<IParameterDefinitionEntry> MakeDefinition(const VarTabDescEntryBlock& entry)
{
    ParameterDefinitionData<T> data(entry.m_Id, entry.m_Texts[VarTabDescEntryBlock::Name]);
    const auto setIfGiven = [&](int32_t (ParameterDefinitionData<T>::*setter)(const std::string&),
                                VarTabDescEntryBlock::Text text)
    {
        if (!entry.m_Texts[text].empty())
        {
            (data.*setter)(entry.m_Texts[text]);
        }
    };
    setIfGiven(&ParameterDefinitionData<T>::SetGroup, VarTabDescEntryBlock::Group);
    setIfGiven(&ParameterDefinitionData<T>::SetDisplayName, VarTabDescEntryBlock::DisplayName);
    setIfGiven(&ParameterDefinitionData<T>::SetEnumerationText, VarTabDescEntryBlock::EnumerationText);
    setIfGiven(&ParameterDefinitionData<T>::SetFormat, VarTabDescEntryBlock::Format);
    setIfGiven(&ParameterDefinitionData<T>::SetUnit, VarTabDescEntryBlock::Unit);
    data.SetDefaultValue(T{});
    if (IsStoredDimension(entry.m_DimensionCode))
    {
        data.SetDimension(entry.m_DimensionCode);
    }
    return std::make_shared<ParameterDefinitionEntryImpl<T>>(std::move(data));
}

// The definition entry of a stored definition; null (after a logged warning)
// for a value type the system does not know.
std::shared_ptr<IParameterDefinitionEntry> BuildDefinition(const VarTabDescEntryBlock& entry)
{
    const bool vector = entry.m_ArrayFlag == 1;
    std::shared_ptr<IParameterDefinitionEntry> definition;
    switch (entry.m_ValueType)
    {
    case VarDataType::Int32:
        definition = vector ? MakeDefinition<std::vector<int>>(entry) : MakeDefinition<int>(entry);
        break;
    case VarDataType::Real64:
        definition = vector ? MakeDefinition<std::vector<double>>(entry) : MakeDefinition<double>(entry);
        break;
    case VarDataType::Text:
        definition =
            vector ? MakeDefinition<std::vector<std::string>>(entry) : MakeDefinition<std::string>(entry);
        break;
    default:
        COMRALogHandler::LogException(
            COMRAContentException(kTypeNotSupportedCode, __FILE__, __LINE__, "parameter type not supported"),
            COMRALogHandler::LevelWarning);
        return nullptr;
    }
    return definition;
}

} // namespace

CAnalysisMetaInfoImpl::CAnalysisMetaInfoImpl(uint32_t timeStampBase)
{
    m_Record.m_TimeStampBase = timeStampBase;
    m_Record.m_Description.emplace();
    m_UsedReferenceKeys.reserve(10);
}

AnalysisDescriptionBlock& CAnalysisMetaInfoImpl::Description()
{
    if (!m_Record.m_Description)
    {
        m_Record.m_Description.emplace();
    }
    return *m_Record.m_Description;
}

void CAnalysisMetaInfoImpl::SetDescriptionText(AnalysisDescriptionBlock::Text text, const std::string& value)
{
    CheckStoredText(value, "description text");
    Description().m_Texts[text] = value;
}

void CAnalysisMetaInfoImpl::GetDescriptionText(AnalysisDescriptionBlock::Text text, std::string& out)
{
    out = m_Record.m_Description ? m_Record.m_Description->m_Texts[text] : std::string();
}

void CAnalysisMetaInfoImpl::AddParameterDefinitions(const ParameterDefinitionMap& definitions)
{
    try
    {
        // Every definition is checked before the table changes.
        std::vector<VarTabDescEntryBlock> entries;
        entries.reserve(definitions.size());
        for (const auto& [key, definition] : definitions)
        {
            if (!definition)
            {
                throw COMRAContentException(kInvalidEntryCode, __FILE__, __LINE__,
                                            "invalid parameter definition entry");
            }
            const int32_t type = definition->GetType();
            const _VAR_DATA_TYPE valueType = MapValueType(type);
            if (valueType == VarDataType::None)
            {
                continue;
            }
            entries.push_back(MakeDefinitionEntry(key, *definition, valueType, MapArrayFlag(type)));
        }
        const size_t present = m_Record.m_Definitions ? m_Record.m_Definitions->m_Entries.size() : 0;
        CheckU16Field(present + entries.size(), "number of parameter definitions");
        if (!m_Record.m_Definitions)
        {
            m_Record.m_Definitions.emplace();
        }
        auto& stored = m_Record.m_Definitions->m_Entries;
        stored.insert(stored.end(), std::make_move_iterator(entries.begin()),
                      std::make_move_iterator(entries.end()));
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

void CAnalysisMetaInfoImpl::SetAnalysisName(const std::string& name)
{
    CheckStoredText(name, "analysis name");
    CheckU16Field(name.empty() ? 0 : name.size() + 1, "analysis name length");
    m_Record.m_Name = name;
}

// The description head ends in 16 bytes of this object's fields, placed at
// the stored offsets of the layout (not packed one after another): the
// description word at 48, the ion-source type at 50 (51 reserved), the
// instrument type at 52, the second code at 54, the 32-bit value at 56 and
// the low byte of the fourth field at 60 (61 to 63 reserved).
void CAnalysisMetaInfoImpl::SetInstrumentFamily(const InstrumentFamilyRecord& family)
{
    AnalysisDescriptionBlock& description = Description();
    description.m_InstrumentType = static_cast<uint16_t>(family.m_First & 0xFFFF);
    description.m_FamilySecond = static_cast<uint16_t>(family.m_First >> 16);
    description.m_FamilyThird = family.m_Second;
    description.m_FamilyFourth = static_cast<uint8_t>(family.m_Third & 0xFF);
}

bool CAnalysisMetaInfoImpl::SetAcquisitionDateTime(const std::string& text)
{
    // The stored fields are the date and time as the foundation's zoned
    // value holds them (UTC when the text gave an offset) and the offset.
    CDateTimeTZI parsed = CDateTimeTZI::FromIsoString(text);
    if (!parsed.IsValid())
    {
        const CDateTime plain = ParseDateTimeString(text, '-', ':', 'T');
        if (!plain.IsValid())
        {
            return false;
        }
        parsed = CDateTimeTZI(plain, 0);
    }
    const CDateTime& dateTime = parsed.GetDateTime();
    m_Record.m_Day = static_cast<uint8_t>(dateTime.GetDay());
    m_Record.m_Month = static_cast<uint8_t>(dateTime.GetMonth());
    m_Record.m_Year = static_cast<uint16_t>(dateTime.GetYear());
    m_Record.m_UtcOffset = static_cast<uint16_t>(parsed.GetOffset());
    m_Record.m_Millisecond = static_cast<uint16_t>(dateTime.GetMillisecond());
    m_Record.m_Second = static_cast<uint8_t>(dateTime.GetSecond());
    m_Record.m_Minute = static_cast<uint8_t>(dateTime.GetMinute());
    m_Record.m_Hour = static_cast<uint8_t>(dateTime.GetHour());
    return true;
}

void CAnalysisMetaInfoImpl::SetAcquisitionDateTimeNow()
{
    const CDateTimeTZI now = CDateTimeTZI::Now();
    const CDateTime& dateTime = now.GetDateTime();
    m_Record.m_Day = static_cast<uint8_t>(dateTime.GetDay());
    m_Record.m_Month = static_cast<uint8_t>(dateTime.GetMonth());
    m_Record.m_Year = static_cast<uint16_t>(dateTime.GetYear());
    m_Record.m_UtcOffset = static_cast<uint16_t>(now.GetOffset());
    m_Record.m_Millisecond = static_cast<uint16_t>(dateTime.GetMillisecond());
    m_Record.m_Second = static_cast<uint8_t>(dateTime.GetSecond());
    m_Record.m_Minute = static_cast<uint8_t>(dateTime.GetMinute());
    m_Record.m_Hour = static_cast<uint8_t>(dateTime.GetHour());
}

void CAnalysisMetaInfoImpl::SetMetaInfoNumber(uint32_t number)
{
    m_Record.m_MetaInfoNumber = number;
}

void CAnalysisMetaInfoImpl::SetTimeValue(uint64_t value)
{
    m_Record.m_TimeValue = value;
}

void CAnalysisMetaInfoImpl::SetNumberB(uint32_t number)
{
    m_Record.m_NumberB = number;
}

void CAnalysisMetaInfoImpl::SetInstrumentDescription(const std::string& text)
{
    SetDescriptionText(AnalysisDescriptionBlock::InstrumentDescription, text);
}
void CAnalysisMetaInfoImpl::SetOperator(const std::string& text)
{
    SetDescriptionText(AnalysisDescriptionBlock::Operator, text);
}
void CAnalysisMetaInfoImpl::SetAcquisitionSoftware(const std::string& text)
{
    SetDescriptionText(AnalysisDescriptionBlock::AcquisitionSoftware, text);
}
void CAnalysisMetaInfoImpl::SetAcquisitionSoftwareVersion(const std::string& text)
{
    SetDescriptionText(AnalysisDescriptionBlock::AcquisitionSoftwareVersion, text);
}
void CAnalysisMetaInfoImpl::SetMethodName(const std::string& text)
{
    SetDescriptionText(AnalysisDescriptionBlock::MethodName, text);
}
void CAnalysisMetaInfoImpl::SetAuxiliaryText(const std::string& text)
{
    SetDescriptionText(AnalysisDescriptionBlock::AuxiliaryText, text);
}
void CAnalysisMetaInfoImpl::SetSampleName(const std::string& text)
{
    SetDescriptionText(AnalysisDescriptionBlock::SampleName, text);
}
void CAnalysisMetaInfoImpl::SetAnalysisDescription(const std::string& text)
{
    SetDescriptionText(AnalysisDescriptionBlock::AnalysisDescription, text);
}
void CAnalysisMetaInfoImpl::SetDescriptionText7(const std::string& text)
{
    SetDescriptionText(AnalysisDescriptionBlock::DescriptionText7, text);
}
void CAnalysisMetaInfoImpl::SetFileText(const std::string& path)
{
    SetDescriptionText(AnalysisDescriptionBlock::FileText, path);
}

void CAnalysisMetaInfoImpl::SetDescriptionWord(uint16_t word)
{
    Description().m_DescriptionWord = word;
}

void CAnalysisMetaInfoImpl::SetIonSourceType(uint8_t type)
{
    Description().m_IonSourceType = type;
}

void CAnalysisMetaInfoImpl::WriteCalibrationInformation(KORU::DRL::GENERIC::OBinaryBase& stream)
{
    WriteCalibrationInformationMap(stream, m_CalibrationMap);
}

void CAnalysisMetaInfoImpl::AddReferenceCalibrator(
    const std::shared_ptr<ICalibrationInformationBase>& information)
{
    const auto refuse = []
    {
        throw COMRAContentException(kInvalidKeyCode, __FILE__, __LINE__,
                                    "reference calibrator key already used");
    };
    if (!information || !information->HasTransformator())
    {
        refuse();
    }
    const SpectrumTypeKey key = information->GetSpectrumTypeKey();
    if (std::find(m_UsedReferenceKeys.begin(), m_UsedReferenceKeys.end(), key) != m_UsedReferenceKeys.end())
    {
        refuse();
    }
    // Serialised first: a failure (or a key that does not fit its bytes)
    // leaves the object as it was.
    CalibrationBlock block;
    SerializeTransformatorWithKey(block, information->GetTransformator(), key);
    m_CalibrationMap[key] = information;
    m_Record.m_Calibrations.push_back(std::move(block));
    m_UsedReferenceKeys.push_back(key);
}

void CAnalysisMetaInfoImpl::Accept(CVisitor& visitor)
{
    visitor.VisitMetaInfo(*this);
}

void CAnalysisMetaInfoImpl::GetParameterIdentifiers(std::map<std::string, int>& identifiers)
{
    identifiers.clear();
    if (!m_Record.m_Definitions)
    {
        return;
    }
    for (const VarTabDescEntryBlock& entry : m_Record.m_Definitions->m_Entries)
    {
        identifiers.emplace(entry.m_Texts[VarTabDescEntryBlock::Name], entry.m_Id);
    }
}

void CAnalysisMetaInfoImpl::GetParameterDefinitions(ParameterDefinitionMap& definitions)
{
    if (!m_Record.m_Definitions)
    {
        return;
    }
    try
    {
        ParameterDefinitionMap built;
        for (const VarTabDescEntryBlock& entry : m_Record.m_Definitions->m_Entries)
        {
            if (entry.m_ArrayFlag != 0 && entry.m_ArrayFlag != 1)
            {
                continue;
            }
            const bool knownType = entry.m_ValueType == VarDataType::Int32 ||
                                   entry.m_ValueType == VarDataType::Real64 ||
                                   entry.m_ValueType == VarDataType::Text;
            if (knownType && (entry.m_Id >= 0xFFFF || entry.m_Texts[VarTabDescEntryBlock::Name].empty()))
            {
                throw COMRAContentException(kInvalidEntryCode, __FILE__, __LINE__,
                                            "invalid parameter definition entry");
            }
            std::shared_ptr<IParameterDefinitionEntry> definition = BuildDefinition(entry);
            if (!definition)
            {
                continue;
            }
            if (!built.emplace(entry.m_Id, std::move(definition)).second)
            {
                throw COMRAContentException(kInvalidKeyCode, __FILE__, __LINE__,
                                            "invalid key for parameter definition entry");
            }
        }
        definitions = std::move(built);
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

void CAnalysisMetaInfoImpl::GetAnalysisName(std::string& out)
{
    out = m_Record.m_Name;
}

void CAnalysisMetaInfoImpl::GetInstrumentFamily(InstrumentFamilyRecord& out)
{
    if (!m_Record.m_Description)
    {
        out = InstrumentFamilyRecord{};
        return;
    }
    const AnalysisDescriptionBlock& description = *m_Record.m_Description;
    out.m_First = static_cast<uint32_t>(description.m_InstrumentType) |
                  (static_cast<uint32_t>(description.m_FamilySecond) << 16);
    out.m_Second = description.m_FamilyThird;
    out.m_Third = description.m_FamilyFourth;
}

void CAnalysisMetaInfoImpl::GetAcquisitionDateTime(CDateTimeTZI& out)
{
    try
    {
        const CDateTime dateTime(m_Record.m_Year, m_Record.m_Month, m_Record.m_Day, m_Record.m_Hour,
                                 m_Record.m_Minute, m_Record.m_Second, m_Record.m_Millisecond);
        out = CDateTimeTZI(dateTime, static_cast<int16_t>(m_Record.m_UtcOffset));
    }
    catch (const KORU::DRL::GENERIC::CDrlException&)
    {
        // Fields that form no legal date and time (also the unset ones).
        out = CDateTimeTZI();
    }
}

uint32_t CAnalysisMetaInfoImpl::GetMetaInfoNumber(uint32_t& out)
{
    return out = m_Record.m_MetaInfoNumber;
}

uint32_t CAnalysisMetaInfoImpl::GetTimeStampBase(uint32_t& out)
{
    return out = m_Record.m_TimeStampBase;
}

int64_t CAnalysisMetaInfoImpl::GetScaledTimeValue(int64_t& out)
{
    return out = static_cast<int64_t>(m_Record.m_TimeValue * static_cast<uint64_t>(m_Record.m_TimeStampBase));
}

uint32_t CAnalysisMetaInfoImpl::GetNumberB(uint32_t& out)
{
    return out = m_Record.m_NumberB;
}

void CAnalysisMetaInfoImpl::GetInstrumentDescription(std::string& out)
{
    GetDescriptionText(AnalysisDescriptionBlock::InstrumentDescription, out);
}
void CAnalysisMetaInfoImpl::GetOperator(std::string& out)
{
    GetDescriptionText(AnalysisDescriptionBlock::Operator, out);
}
void CAnalysisMetaInfoImpl::GetAcquisitionSoftware(std::string& out)
{
    GetDescriptionText(AnalysisDescriptionBlock::AcquisitionSoftware, out);
}
void CAnalysisMetaInfoImpl::GetAcquisitionSoftwareVersion(std::string& out)
{
    GetDescriptionText(AnalysisDescriptionBlock::AcquisitionSoftwareVersion, out);
}
void CAnalysisMetaInfoImpl::GetMethodName(std::string& out)
{
    GetDescriptionText(AnalysisDescriptionBlock::MethodName, out);
}
void CAnalysisMetaInfoImpl::GetAuxiliaryText(std::string& out)
{
    GetDescriptionText(AnalysisDescriptionBlock::AuxiliaryText, out);
}
void CAnalysisMetaInfoImpl::GetSampleName(std::string& out)
{
    GetDescriptionText(AnalysisDescriptionBlock::SampleName, out);
}
void CAnalysisMetaInfoImpl::GetAnalysisDescription(std::string& out)
{
    GetDescriptionText(AnalysisDescriptionBlock::AnalysisDescription, out);
}
void CAnalysisMetaInfoImpl::GetDescriptionText7(std::string& out)
{
    GetDescriptionText(AnalysisDescriptionBlock::DescriptionText7, out);
}
void CAnalysisMetaInfoImpl::GetFileText(std::string& out)
{
    GetDescriptionText(AnalysisDescriptionBlock::FileText, out);
}

uint16_t CAnalysisMetaInfoImpl::GetDescriptionWord(uint16_t& out)
{
    return out = m_Record.m_Description ? m_Record.m_Description->m_DescriptionWord : 0;
}

uint32_t CAnalysisMetaInfoImpl::GetIonSourceType(uint32_t& out)
{
    return out = m_Record.m_Description ? m_Record.m_Description->m_IonSourceType : 0;
}

bool CAnalysisMetaInfoImpl::HasReferenceCalibrators()
{
    return !m_Record.m_Calibrations.empty();
}

void CAnalysisMetaInfoImpl::GetCalibrationStates(CalibrationInformationMap& states)
{
    states.clear();
    for (const CalibrationBlock& block : m_Record.m_Calibrations)
    {
        SpectrumTypeKey key;
        if (!ReadBlockReferenceKey(block, key))
        {
            continue;
        }
        CalibrationTransformatorPtr transformator;
        CreateTransformatorFromBlock(block, transformator);
        const auto found = m_CalibrationMap.find(key);
        std::shared_ptr<ICalibrationInformationBase> information =
            found != m_CalibrationMap.end()
                ? found->second
                : std::shared_ptr<ICalibrationInformationBase>(CreateCalibrationInformationCommon());
        information->SetTransformator(transformator);
        states.emplace(key, std::move(information));
    }
}

void CAnalysisMetaInfoImpl::LoadCalibrationInformation(KORU::DRL::GENERIC::IBinaryBase& stream)
{
    CalibrationInformationMap loaded;
    ReadCalibrationInformationMap(loaded, stream);
    m_CalibrationMap = std::move(loaded);
}

VarTabTypeListPtr CAnalysisMetaInfoImpl::GetDefinitionTypeList()
{
    if (!m_bTypeListBuilt)
    {
        auto list = std::make_shared<VarTabTypeList>();
        if (m_Record.m_Definitions)
        {
            for (const VarTabDescEntryBlock& entry : m_Record.m_Definitions->m_Entries)
            {
                list->emplace_back(entry.m_Id, entry.m_ValueType);
            }
            std::stable_sort(list->begin(), list->end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        m_pTypeList = std::move(list);
        m_bTypeListBuilt = true;
    }
    return m_pTypeList;
}

void CAnalysisMetaInfoImpl::ReadBlock(CBlockReader& in)
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Record.Read(in);
}

} // namespace KORU::OMRA::QEL
