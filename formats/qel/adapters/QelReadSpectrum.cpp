/*
 * Serves one spectrum of an opened analysis through the read interface: its parameters, profile
 * data and line data, each made on request and shared while a caller holds it. The parameters
 * normally come from the spectrum condition. When that cannot be read, CQelSpectrumSummaries
 * supplies a few values from the quick-information table, and CQELSummarySpectrumParameter serves
 * these and raises the kept failure for the rest. Getters report 2 for a delivered value and 0 for
 * none; calls that can fail in the reader run inside Guarded.
 */
#include "formats/qel/adapters/QelReadSpectrum.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "formats/qel/CallGuard.h"
#include "formats/qel/adapters/QelReadSpectrumData.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/ScanSpectrum.h"
#include "formats/qel/reader/QuickInfoCollection.h"

#include <string>

namespace KORU::OMRA::QEL
{

using namespace KORU::OMRA::READ;

namespace
{

constexpr uint32_t kDelivered = 2;
constexpr uint32_t kNone = 0;
// Segment index that stands for "no segment known"; GetSegmentIndex turns it into status 0.
constexpr uint32_t kNoSegment = 0xFFFFFFFFu;
constexpr uint32_t kUnset = 255;
constexpr uint32_t kWildcard = 254;

template <typename Container> uint32_t StatusOf(const Container& out)
{
    return out.empty() ? kNone : kDelivered;
}

// Hands out the cached adapter while someone still holds it, else makes a
// new one from the source the reader delivers.
template <typename Adapter, typename Cache, typename Make>
void ChildAdapter(std::shared_ptr<Adapter>& out, std::weak_ptr<Cache>& cache, Make make)
{
    // Emptying the caller's pointer first means it stays empty if making the adapter fails. It
    // also means that a caller passing in the last remaining reference releases the cached adapter
    // here, and the source is read again.
    out.reset();
    // The cache is a weak reference and does not keep the adapter alive: once the last caller lets
    // go, lock() gives an empty pointer and a new adapter is made.
    if (std::shared_ptr<Cache> living = cache.lock())
    {
        out = living;
        return;
    }
    std::shared_ptr<Cache> made = make();
    // An empty result is not cached, so the next call asks the reader again.
    if (made)
    {
        // The cache must be set before the move, which leaves made empty.
        cache = made;
        out = std::move(made);
    }
}

// A code the condition leaves at 255 counts as not set.
uint32_t CodeStatus(uint32_t code)
{
    return code == kUnset ? kNone : kDelivered;
}

// The spectrum type key {polarity, acquisition kind, scan mode, MS level}
// and its status: 0 while a code is not set; a wildcard code (254) throws
// COMRAContentException code 25 after the key is filled.
uint32_t FillSpectrumKey(SpectrumTypeKey& key, uint32_t polarity, uint32_t acquisitionKind, uint32_t scanMode,
                         uint32_t msLevel)
{
    // The key is filled before the checks, so the caller has all four values even when the status
    // is 0 or an exception follows.
    key = SpectrumTypeKey(polarity, acquisitionKind, scanMode, msLevel);
    // The wildcard test comes first and wins: polarity 254 with scan mode 255 throws instead of
    // returning 0. The MS level takes no part in either test.
    if (polarity == kWildcard || scanMode == kWildcard || acquisitionKind == kWildcard)
    {
        throw COMRAContentException(25, __FILE__, __LINE__, "CQELReadSpectrumParameter::GetSpectrumKey");
    }
    if (polarity == kUnset || scanMode == kUnset || acquisitionKind == kUnset)
    {
        return kNone;
    }
    return kDelivered;
}

// Guarded, with a data-access failure first logged with the spectrum's
// index and what could not be read.
template <typename Body> uint32_t GuardedNamingTheSpectrum(uint32_t index, const char* what, Body&& body)
{
    return Guarded(
        [&]
        {
            try
            {
                return body();
            }
            catch (const COMRABaseException& e)
            {
                // The log entry reads, for example, "spectrum 7: profile data not readable: "
                // followed by the text of the exception. It is written inside Guarded, where the
                // original exception and its text are still at hand.
                COMRALogHandler::Log("spectrum " + std::to_string(index) + ": " + what +
                                         " not readable: " + e.GetText(),
                                     COMRALogHandler::LevelError);
                // A bare throw passes on the same exception object with its actual type, so
                // Guarded sees the failure as if it had not been caught here.
                throw;
            }
        });
}

} // namespace

// --- Summaries --------------------------------------------------------------

CQelSpectrumSummaries::CQelSpectrumSummaries(READ::QuickInfoCollectionPtr table) : m_Table(std::move(table))
{
}

// Reads the needed columns once for the whole table and then answers each index from memory. An
// empty table pointer leaves the columns empty, so every index gives no summary.
std::optional<QelSpectrumSummary> CQelSpectrumSummaries::Get(uint32_t index)
{
    // Held during loading as well, so that two spectra asking at once neither load twice nor see
    // half-filled columns.
    std::lock_guard lock(m_Mutex);
    if (!m_Loaded && m_Table)
    {
        m_Table->GetPolarities(m_Polarities);
        m_Table->GetScanModes(m_ScanModes);
        m_Table->GetAcquisitionKinds(m_AcquisitionKinds);
        m_Table->GetPrecursorMassLists(m_PrecursorMasses);
        // Set only after all four columns were read: if one of them throws, the next call starts
        // the loading again.
        m_Loaded = true;
    }
    // The three code columns must all reach the index. With lengths 10, 10 and 8, index 8 gives no
    // summary rather than one with a missing code.
    if (index >= m_Polarities.size() || index >= m_ScanModes.size() || index >= m_AcquisitionKinds.size())
    {
        return std::nullopt;
    }
    QelSpectrumSummary summary;
    summary.m_Polarity = m_Polarities[index];
    summary.m_ScanMode = m_ScanModes[index];
    summary.m_AcquisitionKind = m_AcquisitionKinds[index];
    // The precursor masses are optional: a shorter column leaves the summary's list as constructed
    // and does not reject the entry.
    if (index < m_PrecursorMasses.size())
    {
        summary.m_PrecursorMasses = m_PrecursorMasses[index];
    }
    return summary;
}

// --- Spectrum ---------------------------------------------------------------

READ::SpectrumConditionPtr SpectrumConditionOf(READ::IAnalysis& analysis, uint32_t index,
                                               uint32_t& segmentNumber)
{
    READ::SpectrumConditionPtr condition;
    uint32_t spectrumNumber = 0;
    // The spectrum number is dropped, while the segment number goes back through the caller's
    // reference. The condition returned may be empty, so callers have to test it.
    analysis.GetSpectrum(condition, spectrumNumber, segmentNumber, index);
    return condition;
}

CQelReadSpectrum::CQelReadSpectrum(std::shared_ptr<READ::IAnalysis> analysis, uint32_t index,
                                   double retentionTime, bool hasRetentionTime, uint32_t segmentIndex,
                                   std::shared_ptr<CQelSpectrumSummaries> summaries)
    : m_Analysis(std::move(analysis)), m_Index(index), m_RetentionTime(retentionTime),
      m_HasRetentionTime(hasRetentionTime), m_SegmentIndex(segmentIndex), m_Summaries(std::move(summaries))
{
    // The getters dereference m_Analysis without a test. The summaries may be empty, though:
    // MakeParameter checks them before use.
    if (!m_Analysis)
    {
        throw COMRAContentException(133, __FILE__, __LINE__, "CQelReadSpectrum::CQelReadSpectrum");
    }
}

uint32_t CQelReadSpectrum::GetSegmentIndex(uint32_t& index)
{
    // Without a segment the caller's value stays as it was.
    if (m_SegmentIndex == kNoSegment)
    {
        return kNone;
    }
    index = m_SegmentIndex;
    return kDelivered;
}

// Builds the parameter adapter from the condition, or from the quick information when the
// condition cannot be read. ChildAdapter calls it only while no earlier adapter is alive, so a
// fallback adapter is also shared until its last holder releases it.
std::shared_ptr<IMSSpectrumParameter> CQelReadSpectrum::MakeParameter()
{
    READ::SpectrumConditionPtr condition;
    try
    {
        uint32_t segmentNumber = 0;
        condition = SpectrumConditionOf(*m_Analysis, m_Index, segmentNumber);
    }
    catch (const COMRAInvalidIndexException&)
    {
        // An index that does not exist must not be answered from the quick information. Handlers
        // are tried in order, so this one has to stay above the general one.
        throw;
    }
    catch (const COMRABaseException& e)
    {
        const std::optional<QelSpectrumSummary> summary =
            m_Summaries ? m_Summaries->Get(m_Index) : std::optional<QelSpectrumSummary>();
        // With nothing to fall back on, the original failure goes to the caller unchanged.
        if (!summary)
        {
            throw;
        }
        COMRALogHandler::Log("spectrum " + std::to_string(m_Index) + ": condition not readable (" +
                                 e.GetText() + "); its parameters come from the quick information",
                             COMRALogHandler::LevelError);
        // The failure is captured while it is still being handled, because
        // std::current_exception() gives an empty pointer outside a handler. The adapter raises it
        // later for values the summary does not hold.
        return std::make_shared<CQELSummarySpectrumParameter>(*summary, m_RetentionTime, m_HasRetentionTime,
                                                              std::current_exception());
    }
    // A missing condition without a failure means no parameters and ends as status 0. The
    // adapter's constructor would throw for the empty pointer.
    if (!condition)
    {
        return nullptr;
    }
    return std::make_shared<CQELReadSpectrumParameter>(condition, m_RetentionTime, m_HasRetentionTime);
}

uint32_t CQelReadSpectrum::GetSpectrumParameter(std::shared_ptr<IMSSpectrumParameter>& parameter)
{
    return Guarded(
        [&]
        {
            // A failure in MakeParameter leaves the caller's pointer empty, since ChildAdapter
            // resets it before calling.
            ChildAdapter(parameter, m_ParameterCache, [&] { return MakeParameter(); });
            return parameter ? kDelivered : kNone;
        });
}

uint32_t CQelReadSpectrum::GetRawData(std::shared_ptr<IMSSpectrumRawData>& data)
{
    return GuardedNamingTheSpectrum(
        m_Index, "profile data",
        [&]
        {
            // Needed here as well as in ChildAdapter, because a spectrum without a scan returns
            // before ChildAdapter is reached and must not leave the caller with old data.
            data.reset();
            bool hasScan = false;
            m_Analysis->HasScanSpectrum(hasScan, m_Index);
            if (!hasScan)
            {
                return kNone;
            }
            // The return type of the function object is spelled out because its two returns,
            // nullptr and a pointer to the concrete adapter, have different types and none could
            // be deduced.
            ChildAdapter(data, m_RawCache,
                         [&]() -> std::shared_ptr<IMSSpectrumRawData>
                         {
                             READ::ScanSpectrumPtr scan;
                             uint32_t scanNumber = 0;
                             m_Analysis->GetSpectrum(scan, scanNumber, m_Index);
                             if (!scan)
                             {
                                 return nullptr;
                             }
                             // The calibration the reader gave the scan, for
                             // its raw axis.
                             CalibrationTransformatorPtr calibration;
                             // Only CScanSpectrumImpl is asked for its calibration. For another
                             // implementation the cast gives null and the raw data adapter
                             // receives an empty calibration.
                             if (const auto* impl = dynamic_cast<const CScanSpectrumImpl*>(scan.get()))
                             {
                                 calibration = impl->GetTransformator();
                             }
                             return std::make_shared<CQELReadSpectrumRawData>(scan, calibration);
                         });
            return data ? kDelivered : kNone;
        });
}

// Takes the same path as GetRawData, with the line spectrum as the source and a cache of its own;
// no calibration is handed over here.
uint32_t CQelReadSpectrum::GetReducedData(std::shared_ptr<IMSSpectrumReducedData>& data)
{
    return GuardedNamingTheSpectrum(m_Index, "line data",
                                    [&]
                                    {
                                        data.reset();
                                        bool hasLine = false;
                                        m_Analysis->HasLineSpectrum(hasLine, m_Index);
                                        if (!hasLine)
                                        {
                                            return kNone;
                                        }
                                        ChildAdapter(data, m_LineCache,
                                                     [&]() -> std::shared_ptr<IMSSpectrumReducedData>
                                                     {
                                                         READ::LineSpectrumPtr line;
                                                         uint32_t lineNumber = 0;
                                                         m_Analysis->GetSpectrum(line, lineNumber, m_Index);
                                                         if (!line)
                                                         {
                                                             return nullptr;
                                                         }
                                                         return std::make_shared<CQELReadSpectrumLineData>(
                                                             line);
                                                     });
                                        return data ? kDelivered : kNone;
                                    });
}

// --- Spectrum parameters ----------------------------------------------------

CQELReadSpectrumParameter::CQELReadSpectrumParameter(std::shared_ptr<READ::ISpectrumCondition> condition,
                                                     double retentionTime, bool hasRetentionTime)
    : m_Condition(std::move(condition)), m_RetentionTime(retentionTime), m_HasRetentionTime(hasRetentionTime)
{
    // Every later call goes through m_Condition without a test, so an empty one is refused at
    // once.
    if (!m_Condition)
    {
        throw COMRAContentException(137, __FILE__, __LINE__,
                                    "CQELReadSpectrumParameter::CQELReadSpectrumParameter");
    }
}

// This and the five value getters after it let the condition fill the caller's container and judge
// the status by that container, so an empty one gives 0.
uint32_t CQELReadSpectrumParameter::GetStringListValues(StringListValues& values)
{
    return Guarded(
        [&]
        {
            m_Condition->GetStringVectorValues(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumParameter::GetDoubleListValues(DoubleListValues& values)
{
    return Guarded(
        [&]
        {
            m_Condition->GetDoubleVectorValues(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumParameter::GetIntListValues(IntListValues& values)
{
    return Guarded(
        [&]
        {
            m_Condition->GetIntVectorValues(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumParameter::GetStringValues(StringValues& values)
{
    return Guarded(
        [&]
        {
            m_Condition->GetStringValues(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumParameter::GetDoubleValues(DoubleValues& values)
{
    return Guarded(
        [&]
        {
            m_Condition->GetDoubleValues(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumParameter::GetIntValues(IntValues& values)
{
    return Guarded(
        [&]
        {
            m_Condition->GetIntValues(values);
            return StatusOf(values);
        });
}

uint32_t CQELReadSpectrumParameter::GetCalibrationTransformator(CalibrationTransformatorPtr& transformator)
{
    return Guarded(
        [&]
        {
            m_Condition->GetCalibrationTransformator(transformator);
            return transformator ? kDelivered : kNone;
        });
}

uint32_t CQELReadSpectrumParameter::GetPrecursorMasses(std::vector<double>& masses)
{
    return Guarded(
        [&]
        {
            // Cleared before the read so that no old masses remain if the condition throws. The
            // stored floats are then widened: 500.5 stays exact, while 500.2 arrives as about
            // 500.200012.
            masses.clear();
            std::vector<float> stored;
            m_Condition->GetPrecursorMasses(stored);
            masses.assign(stored.begin(), stored.end());
            return StatusOf(masses);
        });
}

uint32_t CQELReadSpectrumParameter::GetRetentionTime(double& seconds)
{
    // Without a known time the caller's value stays untouched; the separate flag lets 0.0 be a
    // valid retention time.
    if (!m_HasRetentionTime)
    {
        return kNone;
    }
    seconds = m_RetentionTime;
    return kDelivered;
}

uint32_t CQELReadSpectrumParameter::GetSpectrumList1(std::vector<double>&)
{
    return Guarded(
        [&]
        {
            KORU::DRL::GENERIC::CGuid guid;
            m_Condition->GetSpectrumGuid(guid);
            return kNone;
        });
}

uint32_t CQELReadSpectrumParameter::GetPolarity(uint32_t& code)
{
    // The status comes from the value the condition's method returns, not from the out value: 255
    // gives 0, and any other value, the wildcard 254 included, gives 2.
    return Guarded([&] { return CodeStatus(m_Condition->GetPolarity(code)); });
}

uint32_t CQELReadSpectrumParameter::GetScanModeCode(uint32_t& code)
{
    return Guarded([&] { return CodeStatus(m_Condition->GetScanMode(code)); });
}

uint32_t CQELReadSpectrumParameter::GetAcquisitionModeCode(uint32_t& code)
{
    return Guarded([&] { return CodeStatus(m_Condition->GetAcquisitionKind(code)); });
}

uint32_t CQELReadSpectrumParameter::GetSpectrumKey(SpectrumTypeKey& key)
{
    return Guarded(
        [&]
        {
            // Starting at 255 makes a code that the condition does not write count as not set.
            // Here the out values decide and the returned values are ignored, unlike in the single
            // code getters.
            uint32_t polarity = kUnset;
            uint32_t scanMode = kUnset;
            uint32_t acquisitionKind = kUnset;
            m_Condition->GetPolarity(polarity);
            m_Condition->GetScanMode(scanMode);
            m_Condition->GetAcquisitionKind(acquisitionKind);
            uint32_t msLevel = 0;
            m_Condition->GetMsLevel(msLevel);
            // All four numbers have the same type, so the compiler would not notice a swap: the
            // acquisition kind goes before the scan mode.
            return FillSpectrumKey(key, polarity, acquisitionKind, scanMode, msLevel);
        });
}

uint32_t CQELReadSpectrumParameter::GetSpectrumList2(std::vector<double>&)
{
    return kNone;
}

uint32_t CQELReadSpectrumParameter::GetSpectrumList3(std::vector<double>&)
{
    return kNone;
}

uint32_t CQELReadSpectrumParameter::GetSpectrumList4(std::vector<double>&)
{
    return kNone;
}

// --- Parameters from the quick information ---------------------------------

CQELSummarySpectrumParameter::CQELSummarySpectrumParameter(QelSpectrumSummary summary, double retentionTime,
                                                           bool hasRetentionTime,
                                                           std::exception_ptr conditionFailure)
    : m_Summary(std::move(summary)), m_RetentionTime(retentionTime), m_HasRetentionTime(hasRetentionTime),
      m_ConditionFailure(std::move(conditionFailure))
{
}

// Raises the kept failure of the condition again. The callers have no return statement after it,
// so control must not come back from here.
void CQELSummarySpectrumParameter::ConditionFailed() const
{
    try
    {
        // The stored pointer must not be empty, which holds for adapters made by MakeParameter.
        // Throwing it inside the try block makes it the current exception that
        // HandleCurrentException works on.
        std::rethrow_exception(m_ConditionFailure);
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

// The summary holds only three codes and the precursor masses. The value getters therefore raise
// the failure instead of returning 0, which would read as "the spectrum has no such values".
uint32_t CQELSummarySpectrumParameter::GetStringListValues(StringListValues&)
{
    ConditionFailed();
}

uint32_t CQELSummarySpectrumParameter::GetDoubleListValues(DoubleListValues&)
{
    ConditionFailed();
}

uint32_t CQELSummarySpectrumParameter::GetIntListValues(IntListValues&)
{
    ConditionFailed();
}

uint32_t CQELSummarySpectrumParameter::GetStringValues(StringValues&)
{
    ConditionFailed();
}

uint32_t CQELSummarySpectrumParameter::GetDoubleValues(DoubleValues&)
{
    ConditionFailed();
}

uint32_t CQELSummarySpectrumParameter::GetIntValues(IntValues&)
{
    ConditionFailed();
}

// The summary carries no calibration, so this request fails in the same way as the value getters.
uint32_t CQELSummarySpectrumParameter::GetCalibrationTransformator(CalibrationTransformatorPtr&)
{
    ConditionFailed();
}

uint32_t CQELSummarySpectrumParameter::GetPrecursorMasses(std::vector<double>& masses)
{
    // Works on the adapter's own copy and needs no reader call, so it is served although the
    // condition failed. No masses gives status 0.
    masses.assign(m_Summary.m_PrecursorMasses.begin(), m_Summary.m_PrecursorMasses.end());
    return StatusOf(masses);
}

uint32_t CQELSummarySpectrumParameter::GetRetentionTime(double& seconds)
{
    if (!m_HasRetentionTime)
    {
        return kNone;
    }
    seconds = m_RetentionTime;
    return kDelivered;
}

uint32_t CQELSummarySpectrumParameter::GetSpectrumList1(std::vector<double>&)
{
    return kNone;
}

uint32_t CQELSummarySpectrumParameter::GetPolarity(uint32_t& code)
{
    // The code is written even when it is 255; the status alone tells the caller that it is not
    // set.
    code = m_Summary.m_Polarity;
    return CodeStatus(code);
}

uint32_t CQELSummarySpectrumParameter::GetScanModeCode(uint32_t& code)
{
    code = m_Summary.m_ScanMode;
    return CodeStatus(code);
}

uint32_t CQELSummarySpectrumParameter::GetAcquisitionModeCode(uint32_t& code)
{
    code = m_Summary.m_AcquisitionKind;
    return CodeStatus(code);
}

uint32_t CQELSummarySpectrumParameter::GetSpectrumKey(SpectrumTypeKey& key)
{
    // The entry holds the number of precursor masses, not whether the
    // condition had a precursor block: none counts as no block (level 0).
    const size_t precursors = m_Summary.m_PrecursorMasses.size();
    // No masses gives level 0, one mass gives level 2 and two masses give level 3; level 1 does
    // not occur here.
    const uint32_t msLevel = precursors == 0 ? 0u : static_cast<uint32_t>(precursors) + 1;
    // Guarded is needed although nothing is read, because FillSpectrumKey throws for a wildcard
    // code.
    return Guarded(
        [&]
        {
            return FillSpectrumKey(key, m_Summary.m_Polarity, m_Summary.m_AcquisitionKind,
                                   m_Summary.m_ScanMode, msLevel);
        });
}

uint32_t CQELSummarySpectrumParameter::GetSpectrumList2(std::vector<double>&)
{
    return kNone;
}

uint32_t CQELSummarySpectrumParameter::GetSpectrumList3(std::vector<double>&)
{
    return kNone;
}

uint32_t CQELSummarySpectrumParameter::GetSpectrumList4(std::vector<double>&)
{
    return kNone;
}

} // namespace KORU::OMRA::QEL
