/*
 * Answers the format-neutral read interface from one QEL analysis reader, wrapping the objects it
 * delivers in adapters and turning their presence into a status, 2 for delivered and 0 for
 * nothing. The quick-information table is loaded on first need and kept; refresh, retention times
 * and the spectrum list work from that one copy. The spectrum list is the involved part, as it
 * joins the spectrum count of the index with a table that may be shorter. The private helpers are
 * reached through public methods that run them inside Guarded.
 */
#include "formats/qel/adapters/QelReadAcqData.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "formats/qel/CallGuard.h"
#include "formats/qel/adapters/QelReadMetaAdapters.h"
#include "formats/qel/adapters/QelReadQuickInfo.h"
#include "formats/qel/adapters/QelReadSpectrum.h"
#include "formats/qel/factory/QelObjectFactorySelection.h"
#include "formats/qel/objects/AnalysisCondition.h"
#include "formats/qel/objects/InstrumentInfo.h"
#include "formats/qel/objects/SegmentCondition.h"
#include "formats/qel/objects/SpectrumCondition.h"

#include <algorithm>
#include <string>

namespace KORU::OMRA::QEL
{

using namespace KORU::OMRA::READ;

namespace
{

constexpr uint32_t kDelivered = 2;
constexpr uint32_t kNone = 0;
constexpr uint32_t kNotProvided = 1;
constexpr uint32_t kNoSegment = 0xFFFFFFFFu;

} // namespace

void CQelReadAcqData::Create(std::shared_ptr<CQelReadAcqData>& out, const std::string& path, uint32_t kind)
{
    out.reset();
    // Kind 16 gives the built-in factory, 4096 that of the factory library;
    // any other kind is refused there.
    const std::shared_ptr<IQELObjectFactory> factory = CreateQelObjectFactory(kind);
    READ::IAnalysis* const created = factory ? factory->CreateReadAnalysis(path) : nullptr;
    // The reader goes back to the factory that made it, which the deleter
    // keeps alive for as long as the reader lives.
    std::shared_ptr<READ::IAnalysis> reader(created,
                                            [factory](READ::IAnalysis* analysis)
                                            {
                                                // A shared_ptr made from a null pointer and a
                                                // deleter still calls the deleter, here when the
                                                // throw below unwinds. Without this test a null
                                                // analysis would be released, possibly through a
                                                // null factory.
                                                if (analysis != nullptr)
                                                {
                                                    factory->ReleaseReadAnalysis(analysis);
                                                }
                                            });
    if (!created)
    {
        throw COMRAFactoryException(51, __FILE__, __LINE__, "CQelReadAcqData::Create");
    }
    out = std::make_shared<CQelReadAcqData>(std::move(reader));
}

CQelReadAcqData::CQelReadAcqData(std::shared_ptr<READ::IAnalysis> analysis) : m_Analysis(std::move(analysis))
{
    // Null is refused here, which is why the methods below dereference m_Analysis without testing
    // it.
    if (!m_Analysis)
    {
        throw COMRAContentException(133, __FILE__, __LINE__, "CQelReadAcqData::CQelReadAcqData");
    }
}

uint32_t CQelReadAcqData::GetAuxiliaryGuid(KORU::DRL::GENERIC::CGuid& guid)
{
    guid = KORU::DRL::GENERIC::CGuid();
    return kNone;
}

// The negative answer is 1 here, not the 0 that the getters use for nothing delivered.
uint32_t CQelReadAcqData::QueryAuxiliaryFlag()
{
    return Guarded([&] { return m_Analysis->Reserved3() ? kDelivered : kNotProvided; });
}

uint32_t CQelReadAcqData::GetAnalysisGuid(KORU::DRL::GENERIC::CGuid& guid)
{
    return Guarded(
        [&]
        {
            // The GUID is written before it is tested, so the caller's value is replaced even when
            // the status is 0.
            guid = m_Analysis->GetAnalysisGuid();
            return static_cast<bool>(guid) ? kDelivered : kNone;
        });
}

bool CQelReadAcqData::IsAcquiring()
{
    return Guarded([&] { return m_Analysis->IsBeingWritten(); });
}

const READ::QuickInfoCollectionPtr& CQelReadAcqData::LoadQuickInfo()
{
    // Only a delivered table is kept. As long as the pointer is null, the next call asks the
    // reader again, so a table that turns up later can still be picked up.
    if (!m_QuickInfo)
    {
        m_Analysis->GetQuickInfoCollection(m_QuickInfo);
    }
    return m_QuickInfo;
}

uint32_t CQelReadAcqData::Refresh()
{
    return Guarded(
        [&]
        {
            if (!LoadQuickInfo())
            {
                return kNone;
            }
            m_Analysis->Refresh();
            m_QuickInfo->Refresh();
            return kDelivered;
        });
}

uint32_t CQelReadAcqData::GetMetaInfo(std::shared_ptr<IAcquiredDataMetaInfo>& metaInfo)
{
    return Guarded(
        [&]
        {
            // The meta information is fetched once and shared by the adapters made from it, while
            // a successful call hands out a new adapter. On status 0 the caller's pointer is left
            // as it was.
            if (!m_MetaInfo)
            {
                m_Analysis->GetAnalysisMetaInfo(m_MetaInfo);
            }
            if (!m_MetaInfo)
            {
                return kNone;
            }
            metaInfo = std::make_shared<CQelReadAcqDataMetaInfo>(m_MetaInfo);
            return kDelivered;
        });
}

uint32_t
CQelReadAcqData::GetInstrumentInfo(std::shared_ptr<KORU::OMRA::READ::IInstrumentInfo>& instrumentInfo)
{
    return Guarded(
        [&]
        {
            READ::InstrumentInfoPtr info;
            m_Analysis->GetInstrumentInfo(info);
            if (!info)
            {
                return kNone;
            }
            instrumentInfo = std::make_shared<CQelReadInstrumentInfo>(info);
            return kDelivered;
        });
}

uint32_t CQelReadAcqData::GetAcquiredDataParameter(std::shared_ptr<IAcquiredDataParameter>& parameter)
{
    return Guarded(
        [&]
        {
            READ::AnalysisConditionPtr condition;
            m_Analysis->GetAnalysisCondition(condition);
            if (!condition)
            {
                return kNone;
            }
            parameter = std::make_shared<CQelReadAcquiredDataParameter>(condition);
            return kDelivered;
        });
}

uint32_t CQelReadAcqData::GetQuickInfo(std::shared_ptr<IQuickInfo>& quickInfo)
{
    return Guarded(
        [&]
        {
            if (!LoadQuickInfo())
            {
                return kNone;
            }
            quickInfo = std::make_shared<CQelReadQuickInfo>(m_QuickInfo);
            return kDelivered;
        });
}

uint32_t CQelReadAcqData::GetAuxiliaryObject(std::shared_ptr<void>& object)
{
    object.reset();
    return kNone;
}

uint32_t CQelReadAcqData::GetCalibrationStates(CalibrationStateList& states)
{
    states.clear();
    return kDelivered;
}

uint32_t CQelReadAcqData::BuildSegments(SegmentList& segments)
{
    segments.clear();
    uint32_t count = 0;
    m_Analysis->GetSegmentCount(count);
    if (count == 0)
    {
        return kNone;
    }
    segments.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        READ::SegmentConditionPtr segment;
        uint32_t number = 0;
        m_Analysis->GetSegment(segment, number, i);
        if (!segment)
        {
            // All or nothing: one segment that is not delivered empties the list again, so in a
            // returned list the position equals the segment index.
            segments.clear();
            return kNone;
        }
        segments.push_back(std::make_shared<CQelReadSegment>(segment));
    }
    return kDelivered;
}

uint32_t CQelReadAcqData::GetSegments(SegmentList& segments)
{
    return Guarded([&] { return BuildSegments(segments); });
}

uint32_t CQelReadAcqData::GetSegmentList(SegmentList& segments)
{
    return Guarded([&] { return BuildSegments(segments); });
}

uint32_t CQelReadAcqData::GetSpectraOfCalibrationState(SpectrumList& spectra,
                                                       const KORU::DRL::GENERIC::CGuid&)
{
    spectra.clear();
    return SeriesNone;
}

std::vector<double> CQelReadAcqData::RetentionTimes()
{
    std::vector<double> seconds;
    // No table and a table without time stamps both give an empty result, which the callers take
    // as "no retention times".
    if (!LoadQuickInfo() || !m_QuickInfo->HasTimeStamps())
    {
        return seconds;
    }
    std::vector<uint64_t> stamps;
    m_QuickInfo->GetTimeStamps(stamps);
    seconds.reserve(stamps.size());
    for (const uint64_t micro : stamps)
    {
        // Time stamps are in microseconds: 1,500,000 becomes 1.5 seconds.
        seconds.push_back(static_cast<double>(micro) / 1e6);
    }
    return seconds;
}

CQelReadAcqData::ListedTime CQelReadAcqData::ConditionTime(uint32_t index, bool tableHasTimes)
{
    // These defaults (no time, segment 0xFFFFFFFF) are what the caller gets when there is no
    // condition or reading it throws a COMRABaseException, because the fields are set only after
    // both reads have succeeded. Exceptions of other types pass through and end the listing.
    ListedTime listed;
    try
    {
        uint32_t segmentNumber = 0;
        const READ::SpectrumConditionPtr condition = SpectrumConditionOf(*m_Analysis, index, segmentNumber);
        if (!condition)
        {
            return listed;
        }
        int64_t micro = 0;
        condition->GetTimeStampMicroseconds(micro);
        // A zero time stamp counts as a retention time only where the
        // table says that the analysis has them.
        listed.m_HasTime = micro != 0 || tableHasTimes;
        // The value is read as unsigned, the type of the table's time stamps. 2,500,000 gives 2.5
        // seconds; 0 gives 0.0 seconds, which is a real time only if tableHasTimes is set.
        listed.m_Seconds = listed.m_HasTime ? static_cast<double>(static_cast<uint64_t>(micro)) / 1e6 : 0.0;
        listed.m_Segment = segmentNumber;
    }
    catch (const COMRABaseException& e)
    {
        // The spectrum stays listed without a retention time or segment;
        // its data and parameter calls report the failure.
        COMRALogHandler::Log("spectrum " + std::to_string(index) +
                                 ": condition not readable while listing: " + e.GetText(),
                             COMRALogHandler::LevelError);
    }
    return listed;
}

// Appends the spectra from the list's present length up to the index's count, so a list passed in
// must hold the first spectra of this same analysis, in order. For example, with 3 present, 10 in
// the index and 8 in the table of a finished analysis, spectra 3 to 7 are made from the table and
// 8 and 9 from their own conditions.
uint32_t CQelReadAcqData::BuildSpectra(SpectrumList& spectra)
{
    uint32_t n = 0;
    m_Analysis->GetSpectrumCount(n);
    const size_t present = spectra.size();
    // A list that is already complete gives the same SeriesNone as an analysis without spectra.
    // GetSpectraUpToCount therefore ignores the result.
    if (n == 0 || n <= present)
    {
        return SeriesNone;
    }
    spectra.reserve(n);
    const uint32_t q = LoadQuickInfo() ? m_QuickInfo->GetNumberOfEntries() : 0;
    std::vector<double> times = RetentionTimes();
    bool hasTimes = !times.empty();
    if (!hasTimes)
    {
        // The zeros keep missing times from lowering the known count below q. hasTimes stays
        // false, which tells them from real times.
        times.assign(q, 0.0);
    }
    std::vector<uint32_t> segments;
    if (m_QuickInfo)
    {
        m_QuickInfo->GetSegmentIndexes(segments);
    }
    if (segments.size() < q)
    {
        // A segment column shorter than the table is not padded but replaced as a whole, so all q
        // spectra then carry 0xFFFFFFFF.
        segments.assign(q, kNoSegment);
    }
    // The quick information is behind the index. While an acquisition
    // still writes, nothing is built: a later refresh completes the table
    // and the list. In a finished analysis nothing will complete it (a
    // damaged or cut companion record), so the list follows the index, and
    // a spectrum without a quick-information record takes its retention
    // time and segment from its own spectrum condition.
    const uint32_t known = static_cast<uint32_t>(std::min<size_t>({q, times.size(), segments.size()}));
    if (known < n && m_Analysis->IsBeingWritten())
    {
        // Nothing has been appended at this point, yet the series kind is reported; the caller
        // sees from the list's length that spectra are still to come.
        return n == 1 ? SeriesSingleSpectrum : (hasTimes ? SeriesRetentionTime : SeriesWithoutRetentionTimes);
    }
    // Taken before the loop at the end can raise hasTimes: ConditionTime and the spectra made
    // later need to know what the table said, not what single conditions added.
    const bool tableHasTimes = hasTimes;
    // What else the table holds of each spectrum, for a spectrum whose own
    // condition turns out unreadable; read only when one asks.
    const auto summaries = m_QuickInfo ? std::make_shared<CQelSpectrumSummaries>(m_QuickInfo) : nullptr;
    uint32_t i = static_cast<uint32_t>(present);
    // The table can also be ahead of the index, whose count then sets the limit. A list that
    // already reaches past the table's part skips the block below.
    const uint32_t fromTable = std::min(known, n);
    if (i < fromTable)
    {
        // The spectra that the quick information lists are made when first
        // asked for, from what the list keeps of the table: one retention
        // time and one segment index per spectrum.
        spectra.AppendMade(
            fromTable - i,
            [analysis = m_Analysis, times = std::make_shared<const std::vector<double>>(std::move(times)),
             segments = std::make_shared<const std::vector<uint32_t>>(std::move(segments)), tableHasTimes,
             summaries](uint32_t position)
            {
                // The position must be the spectrum's index in the whole analysis, since times and
                // segments are full columns and not just the appended part. The captured shared
                // pointers keep the reader, the columns and the summaries alive for as long as
                // this maker exists, even after the adapter is gone.
                return std::make_shared<CQelReadSpectrum>(analysis, position, (*times)[position],
                                                          tableHasTimes, (*segments)[position], summaries);
            });
        // From here on times and segments are moved from; the loop below does not touch them.
        i = fromTable;
    }
    for (; i < n; ++i)
    {
        // These spectra are made at once, because the condition has to be read now to learn the
        // time and the segment. One condition with a time is enough to make the whole series a
        // retention-time series.
        const ListedTime listed = ConditionTime(i, tableHasTimes);
        hasTimes = hasTimes || listed.m_HasTime;
        spectra.push_back(std::make_shared<CQelReadSpectrum>(m_Analysis, i, listed.m_Seconds,
                                                             listed.m_HasTime, listed.m_Segment));
    }
    // A single spectrum is reported as such whether or not it has a retention time.
    if (n == 1)
    {
        return SeriesSingleSpectrum;
    }
    return hasTimes ? SeriesRetentionTime : SeriesWithoutRetentionTimes;
}

uint32_t CQelReadAcqData::GetSpectra(SpectrumList& spectra)
{
    return Guarded(
        [&]
        {
            spectra.clear();
            return BuildSpectra(spectra);
        });
}

// The two range arguments are not used: the list is built from spectrum 0 on, just as in
// GetSpectra, so position 0 is not the first spectrum of the requested range.
uint32_t CQelReadAcqData::GetSpectraRange(SpectrumList& spectra, uint32_t, uint32_t)
{
    return Guarded(
        [&]
        {
            spectra.clear();
            return BuildSpectra(spectra);
        });
}

uint32_t CQelReadAcqData::GetSpectraUpToCount(SpectrumList& spectra)
{
    return Guarded(
        [&]
        {
            // The list is not cleared, so the spectra a caller already holds keep their objects
            // and positions. The status is 2 even when nothing was added.
            BuildSpectra(spectra);
            return kDelivered;
        });
}

uint32_t CQelReadAcqData::GetRetentionTimeIndex(RetentionTimeIndex& index)
{
    return Guarded(
        [&]
        {
            index.clear();
            const std::vector<double> times = RetentionTimes();
            if (times.empty())
            {
                return kNone;
            }
            for (size_t i = 0; i < times.size(); ++i)
            {
                // The key is the time in seconds and the value the position in the time column: if
                // the eighth time stamp is 1,500,000, the entry is 1.5 with 7.
                index.emplace(times[i], static_cast<uint32_t>(i));
            }
            return kDelivered;
        });
}

uint32_t CQelReadAcqData::GetSpectrumCalibrators(std::map<uint32_t, KORU::DRL::GENERIC::CGuid>& calibrators,
                                                 uint32_t, uint32_t)
{
    calibrators.clear();
    return kNone;
}

KORU::OMRA::READ::AcquisitionKind CQelReadAcqData::GetAcquisitionKind()
{
    return Guarded(
        [&]
        {
            // Two types share this name. The QEL reader's is indexed by position and the neutral
            // one has named members, so the four words are copied one by one and their order
            // matters.
            const READ::AcquisitionKind words = m_Analysis->GetAcquisitionKind();
            KORU::OMRA::READ::AcquisitionKind kind;
            kind.m_First = words[0];
            kind.m_Second = words[1];
            kind.m_Third = words[2];
            kind.m_Fourth = words[3];
            return kind;
        });
}

std::shared_ptr<KORU::OMRA::READ::IAcquiredData> CreateQelReader(const std::string& path)
{
    std::shared_ptr<CQelReadAcqData> reader;
    // The registry's creator takes only a path, so the kind is fixed here. Exceptions from Create
    // pass on to the caller.
    CQelReadAcqData::Create(reader, path, CQelReadAcqData::kQelKind);
    return reader;
}

} // namespace KORU::OMRA::QEL
