/*
 * Answers questions about one spectrum's parameters, partly straight from the reader and partly
 * from precursor lists that are built once and then kept. The first request for isolation or
 * fragmentation data fills four parallel lists, from the quick information if it is complete for
 * this spectrum, otherwise from the spectrum's own precursor masses and scan mode. The quick
 * information comes through a cache object that several spectra can share. Keyed values are
 * gathered from the reader first and then from the segment, which is asked with the type key read
 * in the constructor.
 */
#include "automation/generic/SpectrumParameter.h"

#include "automation/generic/PeloException.h"

#include <algorithm>
#include <utility>

namespace PELO
{

namespace READ = KORU::OMRA::READ;
using READ::StatusComplete;

namespace
{

// Marks "no mass" in the lists; it differs from 0.0, which the ETD entries carry as their
// fragmentation mass.
constexpr double kNoMass = -1.0;
constexpr uint32_t kScanModeInSourceCID = 4;

// Quick-information fragmentation codes (bit values).
constexpr int32_t kQuickETD = 2;
// The bits of CID (1) and ETD (2) set together; such a precursor yields two list entries instead
// of one.
constexpr int32_t kQuickCombinedCIDETD = 3;

// Any code but 0 and 1, negative ones included, becomes unknown rather than a failure.
uint32_t MapIsolationCode(int32_t code)
{
    switch (code)
    {
    case 0:
        return IsolationOff;
    case 1:
        return IsolationOn;
    default:
        return IsolationUnknown;
    }
}

// The incoming codes are single bits while the results are running numbers, so the value must not
// be passed through: 4 becomes 5 and 128 becomes 6. A mix of bits without a case here, such as 5,
// becomes unknown.
uint32_t MapFragmentationCode(int32_t code)
{
    switch (code)
    {
    case 0:
        return FragmentationOff;
    case 1:
        return FragmentationCID;
    case 2:
        return FragmentationETD;
    case 4:
        return FragmentationInSourceCID;
    case 8:
        return FragmentationPTR;
    case 128:
        return FragmentationECD;
    case 256:
        return FragmentationIRMPD;
    default:
        return FragmentationUnknown;
    }
}

// The list widened to doubles; an empty list becomes the single -1.0.
std::vector<double> WidenOrNoMass(const std::vector<float>& masses)
{
    if (masses.empty())
    {
        return {kNoMass};
    }
    return std::vector<double>(masses.begin(), masses.end());
}

// The precursor lists while they are being assembled; they become the
// object's lists only when the whole assembly succeeded.
struct CPrecursorLists
{
    std::vector<uint32_t> m_IsolationModes;
    PrecursorMasses m_IsolationMasses;
    std::vector<uint32_t> m_FragmentationModes;
    PrecursorMasses m_FragmentationMasses;

    // Adds to all four lists at once, which keeps them equally long; position n in each describes
    // the same entry.
    void Append(uint32_t isolationMode, std::vector<double> isolationMasses, uint32_t fragmentationMode,
                std::vector<double> fragmentationMasses)
    {
        m_IsolationModes.push_back(isolationMode);
        m_IsolationMasses.push_back(std::move(isolationMasses));
        m_FragmentationModes.push_back(fragmentationMode);
        m_FragmentationMasses.push_back(std::move(fragmentationMasses));
    }
};

// The two entries of a combined CID/ETD precursor: the CID part first.
void AppendCombined(CPrecursorLists& lists, int32_t isolationCode, const std::vector<float>& isolation,
                    const std::vector<float>& fragmentation)
{
    const auto cid = FragmentationCIDOfCombined;
    const auto etd = FragmentationETDOfCombined;
    // With one isolation mass per part, the mode follows from the sign of the mass: -1.0 gives
    // off, 0.0 and 500.0 give on. The isolation code is not consulted then.
    const auto onWhenNotNegative = [](float mass) { return mass < 0.0f ? IsolationOff : IsolationOn; };
    if (isolation.empty() && fragmentation.size() == 2)
    {
        lists.Append(IsolationOff, {kNoMass}, cid, {fragmentation[0]});
        lists.Append(IsolationOff, {kNoMass}, etd, {fragmentation[1]});
        return;
    }
    if (isolation.size() == 2 && fragmentation.size() == 2)
    {
        lists.Append(onWhenNotNegative(isolation[0]), {isolation[0]}, cid, {fragmentation[0]});
        lists.Append(onWhenNotNegative(isolation[1]), {isolation[1]}, etd, {fragmentation[1]});
        return;
    }
    // With a single fragmentation mass, that mass belongs to the CID part and the ETD part gets
    // 0.0. The number of isolation masses decides which part counts as isolated.
    if ((isolationCode == 0 || isolationCode == 1) && fragmentation.size() == 1)
    {
        switch (isolation.size())
        {
        case 0:
            lists.Append(IsolationOff, {kNoMass}, cid, {fragmentation[0]});
            lists.Append(IsolationOff, {kNoMass}, etd, {0.0});
            return;
        case 1:
            // A lone isolation mass goes to the ETD part. Isolation {500} with fragmentation {620}
            // gives (off, -1.0, CID, 620) and (on, 500, ETD, 0.0).
            lists.Append(IsolationOff, {kNoMass}, cid, {fragmentation[0]});
            lists.Append(IsolationOn, {isolation[0]}, etd, {0.0});
            return;
        case 2:
            lists.Append(IsolationOn, {isolation[0]}, cid, {fragmentation[0]});
            lists.Append(IsolationOn, {isolation[1]}, etd, {0.0});
            return;
        default:
            break;
        }
    }
    // Reached by any other shape, for example three isolation masses, or one isolation mass with
    // two fragmentation masses.
    throw PELOContentsException(CodeCombinedPrecursor);
}

// Appends the reader's values, then the segment's; only the reader's
// failures are translated.
template <typename TList, typename TReaderCall, typename TSegmentCall>
void AppendValues(TList& values, TReaderCall fromReader, bool useSegment, TSegmentCall fromSegment)
{
    // The reader fills a separate list, so if it throws, the caller's list is unchanged. The
    // segment is asked only after the reader's values have been added.
    TList readerValues;
    Translated([&] { fromReader(readerValues); });
    values.insert(values.end(), readerValues.begin(), readerValues.end());
    if (useSegment)
    {
        TList segmentValues;
        fromSegment(segmentValues);
        values.insert(values.end(), segmentValues.begin(), segmentValues.end());
    }
}

} // namespace

// Only a non-empty result is kept. While the reader delivers none, each call asks it again, and
// callers must be ready for an empty pointer.
std::shared_ptr<READ::IQuickInfo> CQuickInfoCache::GetQuickInfo()
{
    if (!m_pQuickInfo && m_pReader)
    {
        std::shared_ptr<READ::IQuickInfo> quickInfo;
        m_pReader->GetQuickInfo(quickInfo);
        if (quickInfo)
        {
            m_pQuickInfo = std::move(quickInfo);
        }
    }
    return m_pQuickInfo;
}

COMRASpectrumParameter::COMRASpectrumParameter(std::shared_ptr<READ::IMSSpectrumParameter> parameters,
                                               std::shared_ptr<READ::ISegment> segment,
                                               std::shared_ptr<CQuickInfoCache> cache, uint32_t index)
    : m_pParameters(std::move(parameters)), m_pCache(std::move(cache)), m_Index(index),
      m_pSegment(std::move(segment))
{
    // Tests the members because the parameters were moved from. The segment is left out of the
    // test since it may be empty.
    if (!m_pParameters || !m_pCache)
    {
        throw PELOBaseException(CodeMissingObject);
    }
    m_pParameters->GetSpectrumKey(m_Key);
}

// The flag is set last, so a load that throws is tried again on the next call. A successful load
// is final, even when it produced empty lists.
void COMRASpectrumParameter::LoadPrecursorData()
{
    if (m_PrecursorDataLoaded)
    {
        return;
    }
    if (!LoadFromQuickInfo())
    {
        LoadFromParameters();
    }
    m_PrecursorDataLoaded = true;
}

// Returns false, with the object's lists untouched, when the quick information cannot serve this
// spectrum; LoadPrecursorData then takes the fallback. A combined precursor of unsupported shape
// throws instead and does not lead to the fallback.
bool COMRASpectrumParameter::LoadFromQuickInfo()
{
    const std::shared_ptr<READ::IQuickInfo> quickInfo = m_pCache->GetQuickInfo();
    // A table that ends before this spectrum (a damaged companion record
    // cut it there) has no lists for it; its per-entry calls would refuse
    // the index.
    if (!quickInfo || m_Index >= quickInfo->GetNumberOfEntries())
    {
        return false;
    }
    std::vector<int32_t> isolationCodes;
    std::vector<std::vector<float>> isolationMasses;
    std::vector<int32_t> fragmentationCodes;
    std::vector<std::vector<float>> fragmentationMasses;
    const bool hasIsolationCodes = quickInfo->GetIsolationModes(isolationCodes, m_Index) == StatusComplete;
    const bool hasIsolationMasses = quickInfo->GetIsolationMasses(isolationMasses, m_Index) == StatusComplete;
    const bool hasFragmentationCodes =
        quickInfo->GetFragmentationModes(fragmentationCodes, m_Index) == StatusComplete;
    const bool hasFragmentationMasses =
        quickInfo->GetFragmentationMasses(fragmentationMasses, m_Index) == StatusComplete;
    // One list without complete status rejects the other three as well, since entries are only
    // meaningful when all four describe the same precursor.
    if (!(hasIsolationCodes && hasIsolationMasses && hasFragmentationCodes && hasFragmentationMasses))
    {
        return false;
    }

    CPrecursorLists lists;
    // A combined precursor takes two places, hence the spare room. This only saves reallocation;
    // the lists may still grow beyond it.
    lists.m_IsolationModes.reserve(isolationCodes.size() + 2);
    lists.m_IsolationMasses.reserve(isolationMasses.size() + 2);
    lists.m_FragmentationModes.reserve(fragmentationCodes.size() + 2);
    lists.m_FragmentationMasses.reserve(fragmentationMasses.size() + 2);
    // The shortest list sets the limit, so no index runs past an end: sizes 2, 2, 1 and 2 yield
    // one precursor, and the surplus entries are ignored.
    const std::size_t count = std::min({isolationCodes.size(), isolationMasses.size(),
                                        fragmentationCodes.size(), fragmentationMasses.size()});
    for (std::size_t n = 0; n < count; ++n)
    {
        switch (fragmentationCodes[n])
        {
        case kQuickETD:
            // The fragmentation masses delivered for an ETD precursor are not used; the entry
            // always carries 0.0.
            lists.Append(MapIsolationCode(isolationCodes[n]), WidenOrNoMass(isolationMasses[n]),
                         FragmentationETD, {0.0});
            break;
        case kQuickCombinedCIDETD:
            AppendCombined(lists, isolationCodes[n], isolationMasses[n], fragmentationMasses[n]);
            break;
        default:
            lists.Append(MapIsolationCode(isolationCodes[n]), WidenOrNoMass(isolationMasses[n]),
                         MapFragmentationCode(fragmentationCodes[n]), WidenOrNoMass(fragmentationMasses[n]));
            break;
        }
    }
    // Moved over only after the loop, because AppendCombined can throw halfway through and must
    // not leave partial lists in the object.
    m_IsolationModes = std::move(lists.m_IsolationModes);
    m_IsolationMasses = std::move(lists.m_IsolationMasses);
    m_FragmentationModes = std::move(lists.m_FragmentationModes);
    m_FragmentationMasses = std::move(lists.m_FragmentationMasses);
    return true;
}

// Uses each precursor mass both as isolation and as fragmentation mass, with CID assumed: masses
// 500.5 and 320.25 give two entries, each (on, mass, CID, mass). Without precursor masses the
// lists stay empty, except for the in-source scan mode.
void COMRASpectrumParameter::LoadFromParameters()
{
    std::vector<double> precursors;
    m_pParameters->GetPrecursorMasses(precursors);
    // Preset to unknown, so a call that delivers no code ends in the branch that goes by the
    // precursor masses.
    uint32_t scanMode = READ::CodeUnknown;
    m_pParameters->GetScanModeCode(scanMode);

    CPrecursorLists lists;
    if (scanMode == kScanModeInSourceCID)
    {
        // In-source fragmentation selects no precursor, so one entry without masses stands for it,
        // whatever precursor masses the reader delivered.
        lists.Append(IsolationOff, {kNoMass}, FragmentationInSourceCID, {kNoMass});
    }
    else
    {
        for (const double mass : precursors)
        {
            lists.Append(IsolationOn, {mass}, FragmentationCID, {mass});
        }
    }
    m_IsolationModes = std::move(lists.m_IsolationModes);
    m_IsolationMasses = std::move(lists.m_IsolationMasses);
    m_FragmentationModes = std::move(lists.m_FragmentationModes);
    m_FragmentationMasses = std::move(lists.m_FragmentationMasses);
}

// Shares one load with GetFragmentationData, so both results match index by index. The caller
// receives copies and may change them freely.
void COMRASpectrumParameter::GetIsolationData(std::vector<uint32_t>& modes, PrecursorMasses& masses)
{
    Translated(
        [&]
        {
            LoadPrecursorData();
            modes = m_IsolationModes;
            masses = m_IsolationMasses;
        });
}

void COMRASpectrumParameter::GetFragmentationData(std::vector<uint32_t>& modes, PrecursorMasses& masses)
{
    Translated(
        [&]
        {
            LoadPrecursorData();
            modes = m_FragmentationModes;
            masses = m_FragmentationMasses;
        });
}

void COMRASpectrumParameter::GetMSMSStage(uint32_t& stage)
{
    Translated(
        [&]
        {
            std::vector<double> precursors;
            m_pParameters->GetPrecursorMasses(precursors);
            // Counted from the reader's own precursor masses, not from the assembled lists, where
            // a combined precursor counts twice. No precursor gives stage 1, two give stage 3.
            stage = static_cast<uint32_t>(precursors.size()) + 1;
        });
}

uint32_t COMRASpectrumParameter::GetRetentionTime(double& time)
{
    return Translated(
        [&]
        {
            // Set before the reader is asked, so the caller finds 0.0 even if the read throws.
            time = 0.0;
            double seconds = 0.0;
            const uint32_t status = m_pParameters->GetRetentionTime(seconds);
            if (status == StatusComplete)
            {
                time = seconds;
            }
            return status;
        });
}

uint32_t COMRASpectrumParameter::GetPolarity(uint32_t& code)
{
    return Translated(
        [&]
        {
            uint32_t polarity = READ::CodeUnknown;
            const uint32_t status = m_pParameters->GetPolarity(polarity);
            // Goes by the value rather than the status: anything but the two known polarities is
            // reported as unknown.
            code = (polarity == READ::PolarityPositive || polarity == READ::PolarityNegative)
                       ? polarity
                       : READ::CodeUnknown;
            return status;
        });
}

uint32_t COMRASpectrumParameter::GetIsolationMode(uint32_t& code)
{
    return Translated(
        [&]
        {
            // The preset covers a reader that writes no code. The mode is chosen from the code
            // alone, and the status is only passed on.
            uint32_t scanMode = READ::CodeUnknown;
            const uint32_t status = m_pParameters->GetScanModeCode(scanMode);
            switch (scanMode)
            {
            case 0:
            case 2:
            case 4:
                code = IsolationOff;
                break;
            case 1:
            case 3:
                code = IsolationOn;
                break;
            default:
                code = IsolationUnknown;
                break;
            }
            return status;
        });
}

void COMRASpectrumParameter::GetStringValues(KORU::OMRA::StringValues& values)
{
    // The caller's list is not emptied, so calling twice with the same list adds the values twice.
    // Without a segment or a valid key, only the reader's values are added.
    AppendValues(
        values, [&](KORU::OMRA::StringValues& list) { m_pParameters->GetStringValues(list); },
        m_pSegment && m_Key.IsValid(),
        [&](KORU::OMRA::StringValues& list) { m_pSegment->GetStringValuesFor(list, m_Key); });
}

void COMRASpectrumParameter::GetDoubleValues(KORU::OMRA::DoubleValues& values)
{
    AppendValues(
        values, [&](KORU::OMRA::DoubleValues& list) { m_pParameters->GetDoubleValues(list); },
        m_pSegment && m_Key.IsValid(),
        [&](KORU::OMRA::DoubleValues& list) { m_pSegment->GetDoubleValuesFor(list, m_Key); });
}

void COMRASpectrumParameter::GetIntValues(KORU::OMRA::IntValues& values)
{
    AppendValues(
        values, [&](KORU::OMRA::IntValues& list) { m_pParameters->GetIntValues(list); },
        m_pSegment && m_Key.IsValid(),
        [&](KORU::OMRA::IntValues& list) { m_pSegment->GetIntValuesFor(list, m_Key); });
}

void COMRASpectrumParameter::GetOtherValues(KORU::OMRA::DoubleListValues& values)
{
    // Unlike the three methods above, this one discards what the caller's list held.
    values.clear();
}

} // namespace PELO
