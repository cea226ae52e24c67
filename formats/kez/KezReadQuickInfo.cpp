#include "formats/kez/KezReadQuickInfo.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/PathStatus.h"
#include "formats/kez/KezHandler.h"
#include "formats/qel/adapters/AnalysisExtension.h"
#include "foundation/FileHelper.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace KORU::OMRA::KEZ
{

using namespace KORU::OMRA::StdFileHelper;

namespace
{

constexpr const char* kMsMsKind = "BF94F629-5E79-482A-B9A4-0EE3D67D71AC";

template <typename T> uint32_t Deliver(const std::vector<T>& from, std::vector<T>& to)
{
    to = from;
    return 2;
}

} // namespace

std::shared_ptr<READ::IQuickInfo> CreateKezQuickInfo(const SpectrumTablePtr& table, const std::string& folder)
{
    try
    {
        return std::make_shared<CKezReadQuickInfo>(table, folder);
    }
    catch (...)
    {
        TranslateCurrentException();
    }
}

CKezReadQuickInfo::CKezReadQuickInfo(const SpectrumTablePtr& table, const std::string& folder) : m_pTable(table)
{
    const size_t n = m_pTable->size();
    m_RetentionTimes.reserve(n);
    for (const OMRAQuickInfo& record : *m_pTable)
    {
        const SpectrumValues& v = record.m_Values;
        m_RetentionTimes.push_back(v.m_RetentionTime);
        m_SpectrumNumbers.push_back(v.m_SpectrumNumber);
        m_Sums.push_back(v.m_Values[0]);
        m_Intervals.emplace_back(v.m_Values[1], v.m_Values[2]);
        m_Maxima.push_back(v.m_Values[4]);
        m_FirstPeaks.push_back(v.m_Values[5]);
        m_Segments.push_back(v.m_Value7);
        m_PrecursorLists.push_back(v.m_ListA);
        m_MsLevels.push_back(static_cast<int32_t>(v.m_ListA.size() + 1));
        m_bIntervals = record.m_FlagsA[0] != 0 && record.m_FlagsA[1] != 0;
        m_bMaximum = record.m_FlagsA[3] != 0;
        m_bFirstPeak = record.m_FlagsB[0] != 0;
        m_bMsMsLists = record.m_FlagsB[1] != 0;
        m_bSegments = record.m_FlagC != 0;
        // A short list B pads its columns, so that they stay aligned with
        // the entries.
        int32_t polarity = 255;
        int32_t scanMode = 255;
        double condition = 0.0;
        if (v.m_ListB.size() > 2)
        {
            polarity = static_cast<int32_t>(CodeOfListBElement(v.m_ListB[2], true, kHighestPolarityCode));
        }
        if (v.m_ListB.size() > 3)
        {
            scanMode = static_cast<int32_t>(CodeOfListBElement(v.m_ListB[3], true, kHighestScanModeCode));
        }
        if (v.m_ListB.size() > 4)
        {
            condition = v.m_ListB[4];
        }
        m_Polarities.push_back(polarity);
        m_ScanModes.push_back(scanMode);
        m_Conditions.push_back(condition);
    }
    ReadMsMsRecords(folder);
}

void CKezReadQuickInfo::ReadMsMsRecords(const std::string& folder)
{
    const std::string path = KORU::PLATFORM::FindFileCaseInsensitive(folder, "extension.qel")
                                 .value_or(KORU::DRL::GENERIC::CFileHelper::Combine(folder, "extension.qel"));
    const int32_t status = GetPathStatus(path);
    if (status != PathIsFreeFile && status != PathIsBeingWritten && status != PathIsNotExclusive)
    {
        return;
    }
    const std::shared_ptr<QEL::READ::IAnalysisExtension> reader = QEL::CreateAnalysisExtensionReader(folder);
    if (!reader)
    {
        return;
    }
    AnonymousDataList items;
    if (!reader->GetAnonymousData(items, kMsMsKind))
    {
        return;
    }
    // Each item goes to the first spectrum of its number that has none
    // yet, whatever order the items come in.
    m_MsMsRecords.reserve(items.size());
    m_MsMsIndexes.assign(m_SpectrumNumbers.size(), 0xFFFFFFFFu);
    for (const auto& [number, item] : items)
    {
        EnhancedMSMSData data;
        item->Deserialize(data);
        m_MsMsRecords.emplace_back(data);
        const uint32_t record = static_cast<uint32_t>(m_MsMsRecords.size() - 1);
        for (size_t i = 0; i < m_SpectrumNumbers.size(); ++i)
        {
            if (m_MsMsIndexes[i] == 0xFFFFFFFFu && m_SpectrumNumbers[i] == static_cast<uint32_t>(number))
            {
                m_MsMsIndexes[i] = record;
                break;
            }
        }
    }
}

uint32_t CKezReadQuickInfo::GetRetentionTimes(std::vector<double>& values)
{
    return Deliver(m_RetentionTimes, values);
}

uint32_t CKezReadQuickInfo::GetSegmentIndexes(std::vector<uint32_t>& values)
{
    return Deliver(m_Segments, values);
}

uint32_t CKezReadQuickInfo::GetMeasurementIntervals(std::vector<READ::ValueInterval>& values)
{
    return Deliver(m_Intervals, values);
}

uint32_t CKezReadQuickInfo::GetMZMeasurementIntervals(std::vector<READ::ValueInterval>& values)
{
    return Deliver(m_Intervals, values);
}

uint32_t CKezReadQuickInfo::GetFirstLineIntensities(std::vector<double>& values)
{
    return Deliver(m_FirstPeaks, values);
}

uint32_t CKezReadQuickInfo::GetMaxIntensities(std::vector<double>& values)
{
    return Deliver(m_Maxima, values);
}

uint32_t CKezReadQuickInfo::GetSumIntensities(std::vector<double>& values)
{
    return Deliver(m_Sums, values);
}

uint32_t CKezReadQuickInfo::HasIonPolarities()
{
    return std::any_of(m_Polarities.begin(), m_Polarities.end(), [](int32_t p) { return p != 255; }) ? 2 : 0;
}

uint32_t CKezReadQuickInfo::GetIonPolarities(std::vector<int32_t>& values)
{
    return Deliver(m_Polarities, values);
}

uint32_t CKezReadQuickInfo::HasScanModes()
{
    return std::any_of(m_ScanModes.begin(), m_ScanModes.end(), [](int32_t s) { return s != 255; }) ? 2 : 0;
}

uint32_t CKezReadQuickInfo::GetScanModes(std::vector<int32_t>& values)
{
    return Deliver(m_ScanModes, values);
}

uint32_t CKezReadQuickInfo::HasHighResolutionMasses()
{
    return std::any_of(m_Conditions.begin(), m_Conditions.end(), [](double c) { return c != 0.0; }) ? 2 : 0;
}

uint32_t CKezReadQuickInfo::GetHighResolutionMasses(std::vector<double>& values)
{
    return Deliver(m_Conditions, values);
}

uint32_t CKezReadQuickInfo::GetMSLevels(std::vector<int32_t>& values)
{
    return Deliver(m_MsLevels, values);
}

uint32_t CKezReadQuickInfo::GetMSPrecursors(std::vector<READ::MSPrecursorRecord>& values)
{
    values.clear();
    values.reserve(m_PrecursorLists.size());
    for (size_t i = 0; i < m_PrecursorLists.size(); ++i)
    {
        values.emplace_back(static_cast<uint32_t>(m_MsLevels[i]), m_PrecursorLists[i]);
    }
    return 2;
}

uint32_t CKezReadQuickInfo::HasMsMsRecords()
{
    return std::any_of(m_MsMsIndexes.begin(), m_MsMsIndexes.end(), [](uint32_t i) { return i != 0xFFFFFFFFu; }) ? 2
                                                                                                               : 0;
}

const EnhancedMSMSDataEx* CKezReadQuickInfo::MsMsRecord(uint32_t index) const
{
    const size_t count = m_pTable->size();
    if (index >= count)
    {
        throw COMRAInvalidIndexException(32, "KezReadQuickInfo", 719,
                                         "invalid quick info index : " + std::to_string(index) +
                                             " , maximum number of entries : " + std::to_string(count));
    }
    if (index >= m_MsMsIndexes.size() || m_MsMsIndexes[index] == 0xFFFFFFFFu)
    {
        return nullptr;
    }
    return &m_MsMsRecords[m_MsMsIndexes[index]];
}

uint32_t CKezReadQuickInfo::GetMsMsHeader(int32_t& code, MsMsCodePair& first, MsMsCodePair& second, uint32_t index)
{
    const EnhancedMSMSDataEx* record = MsMsRecord(index);
    if (record == nullptr)
    {
        return 0;
    }
    code = record->GetHeaderCode();
    first = record->GetSecondPair();
    second = record->GetFirstPair();
    return 2;
}

#define KEZ_MSMS_LIST(Name, Getter, Type)                                                                            \
    uint32_t CKezReadQuickInfo::Name(Type& out, uint32_t index)                                                      \
    {                                                                                                                \
        const EnhancedMSMSDataEx* record = MsMsRecord(index);                                                        \
        if (record == nullptr)                                                                                       \
        {                                                                                                            \
            return 0;                                                                                                \
        }                                                                                                            \
        out = record->Getter();                                                                                      \
        return 2;                                                                                                    \
    }

KEZ_MSMS_LIST(GetIsolationModes, GetIsolationModes, std::vector<int32_t>)
KEZ_MSMS_LIST(GetIsolationMasses, GetIsolationMasses, std::vector<std::vector<float>>)
KEZ_MSMS_LIST(GetFragmentationModes, GetFragmentationModes, std::vector<int32_t>)
KEZ_MSMS_LIST(GetFragmentationMasses, GetFragmentationMasses, std::vector<std::vector<float>>)
KEZ_MSMS_LIST(GetThirdModeCodes, GetThirdModeCodes, std::vector<int32_t>)
KEZ_MSMS_LIST(GetThirdValues, GetThirdValues, std::vector<std::vector<float>>)
KEZ_MSMS_LIST(GetFloatPairs, GetFloatPairs, std::vector<MsMsFloatPair>)

#undef KEZ_MSMS_LIST

} // namespace KORU::OMRA::KEZ
