#include "automation/generic/Analysis.h"
#include "automation/generic/PeloException.h"

#include <utility>

namespace PELO
{

namespace READ = KORU::OMRA::READ;

uint32_t MapInstrumentFamily(uint32_t readerCode)
{
    switch (readerCode)
    {
    case 1:
    case 3:
        return FamilyBirch;
    case 2:
        return FamilyBirchQ;
    case 4:
        return FamilySorrel;
    case 5:
        return FamilySorrelQ;
    case 6:
    case 7:
        return FamilyVireo;
    case 256:
    case 257:
    case 258:
    case 259:
    case 260:
    case 261:
    case 262:
    case 264:
    case 265:
        return FamilyLarch;
    case 512:
    case 513:
    case 528:
        return FamilyRowan;
    case 768:
    case 769:
        return FamilyAlder;
    default:
        return FamilyUnknown;
    }
}

COMRAAnalysisMeta::COMRAAnalysisMeta(std::shared_ptr<READ::IAcquiredDataMetaInfo> metaInfo)
    : m_pMetaInfo(std::move(metaInfo))
{
    if (!m_pMetaInfo)
    {
        throw PELOBaseException(CodeMissingObject);
    }
}

template <typename T> void COMRAAnalysisMeta::FillDefinitions(ParameterDefinitions<T>& definitions)
{
    Translated(
        [&]
        {
            READ::ParameterDefinitionMap entries;
            m_pMetaInfo->GetParameterDefinitions(entries);
            for (const auto& [key, entry] : entries)
            {
                if (!entry)
                {
                    continue;
                }
                // An attribute that is not set, or a default of another value
                // type, leaves the empty text or the zero value.
                std::string displayName;
                std::string group;
                std::string enumeration;
                std::string format;
                std::string unit;
                T defaultValue{};
                entry->GetDisplayName(displayName);
                entry->GetGroup(group);
                entry->GetEnumeration(enumeration);
                entry->GetFormat(format);
                entry->GetUnit(unit);
                entry->GetDefaultValue(defaultValue);
                if ((group.empty() && enumeration.empty() && format.empty()) || format == "MS")
                {
                    continue;
                }
                auto record = std::make_shared<const ParameterDefinitionEntryImpl<T>>(
                    key, entry->GetName(), std::move(displayName), std::move(group), std::move(enumeration),
                    std::move(format), std::move(unit), std::move(defaultValue));
                if (!definitions.emplace(key, std::move(record)).second)
                {
                    throw PELOContentsException(CodeDuplicateDefinition);
                }
            }
        });
}

void COMRAAnalysisMeta::GetStringParameterDefinitions(StringParameterDefinitions& definitions)
{
    FillDefinitions(definitions);
}

void COMRAAnalysisMeta::GetDoubleParameterDefinitions(DoubleParameterDefinitions& definitions)
{
    FillDefinitions(definitions);
}

void COMRAAnalysisMeta::GetIntParameterDefinitions(IntParameterDefinitions& definitions)
{
    FillDefinitions(definitions);
}

void COMRAAnalysisMeta::GetOtherParameterDefinitions(OtherParameterDefinitions& definitions)
{
    definitions.clear();
}

namespace
{

template <typename TGetter> uint32_t ReadText(std::string& text, TGetter getter)
{
    return Translated(
        [&]
        {
            text.clear();
            return getter(text);
        });
}

} // namespace

uint32_t COMRAAnalysisMeta::GetAnalysisName(std::string& text)
{
    return ReadText(text, [&](std::string& t) { return m_pMetaInfo->GetAnalysisName(t); });
}

uint32_t COMRAAnalysisMeta::GetOperatorName(std::string& text)
{
    return ReadText(text, [&](std::string& t) { return m_pMetaInfo->GetOperatorName(t); });
}

uint32_t COMRAAnalysisMeta::GetAnalysisDateTimeIsoString(std::string& text)
{
    return ReadText(text, [&](std::string& t) { return m_pMetaInfo->GetAcquisitionDateTime(t); });
}

uint32_t COMRAAnalysisMeta::GetInstrumentFamily(uint32_t& code)
{
    return Translated(
        [&]
        {
            KORU::OMRA::InstrumentFamilyRecord family;
            KORU::OMRA::InitZeroTriple(family);
            const uint32_t status = m_pMetaInfo->GetInstrumentFamily(family);
            code = MapInstrumentFamily(family.m_First & 0xFFFFu);
            return status;
        });
}

uint32_t COMRAAnalysisMeta::GetInstrumentDescription(std::string& text)
{
    return ReadText(text, [&](std::string& t) { return m_pMetaInfo->GetInstrumentDescription(t); });
}

uint32_t COMRAAnalysisMeta::GetMethodName(std::string& text)
{
    return ReadText(text, [&](std::string& t) { return m_pMetaInfo->GetMethodName(t); });
}

uint32_t COMRAAnalysisMeta::GetSampleName(std::string& text)
{
    return ReadText(text, [&](std::string& t) { return m_pMetaInfo->GetSampleName(t); });
}

uint32_t COMRAAnalysisMeta::GetAnalysisDescription(std::string& text)
{
    return ReadText(text, [&](std::string& t) { return m_pMetaInfo->GetAnalysisDescription(t); });
}

uint32_t COMRAAnalysisMeta::GetDescription(std::string& text)
{
    return GetAnalysisDescription(text);
}

} // namespace PELO
