/*
 * Loads quick-information entries into parallel columns, where position i in each filled column
 * belongs to entry i. Refresh reads framed entries until no complete one is left; for each it
 * decodes the extension items, appends the record and then the objects, and counts the entry last.
 * Decoded objects sit in dense lists of their own, and an index column per kind leads from an
 * entry to its object. After loading, a column whose length differs from the entry count is
 * emptied, so the per-entry getters check the index against the count and then look up the
 * position separately.
 */
#include "formats/qel/reader/QuickInfoCollection.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/LogHandler.h"
#include "dataaccess/StringHelpers.h"
#include "foundation/BinaryStream.h"

#include <cmath>
#include <optional>

namespace KORU::OMRA::QEL
{

namespace
{

// Marks an entry without an object in the index columns; as the largest 32-bit value it cannot be
// mistaken for a position in a list of realistic size.
constexpr uint32_t kNoObject = 0xFFFFFFFFu;
constexpr size_t kReserveEntries = 1000;
// The absent value for polarity, acquisition kind and scan mode. Code 0 is therefore a real value
// there, while for the spectrum kinds 0 itself means absent.
constexpr uint32_t kAbsentCode = 255;
constexpr float kAbsentFloat = -1.0f;
constexpr uint32_t kInvalidIndexCode = 32;
constexpr const char* kCompanionName = "analysis.qel_xtr";

// A value differs from the absent one; a NaN always differs.
bool Differs(float value, float absent)
{
    return std::isnan(value) || value != absent;
}

// Stops at the first value that differs, and gives false for an empty column, so a column that was
// dropped reads as absent.
template <typename T> bool AnyDiffers(const std::vector<T>& column, T absent)
{
    for (const T& value : column)
    {
        if (value != absent)
        {
            return true;
        }
    }
    return false;
}

// Being no template, this overload wins over the one above for float columns, so they are compared
// through Differs and its NaN rule.
bool AnyDiffers(const std::vector<float>& column, float absent)
{
    for (const float value : column)
    {
        if (Differs(value, absent))
        {
            return true;
        }
    }
    return false;
}

// A column of the wrong length can no longer be matched to entries by position, so it is emptied
// as a whole. With 5 entries, a column of 6 values is cleared and one of 5 stays.
template <typename T> void KeepIfInStep(std::vector<T>& column, size_t count)
{
    if (column.size() != count)
    {
        column.clear();
    }
}

// The position the entry's index column names, if any.
std::optional<uint32_t> ObjectPosition(const std::vector<uint32_t>& column, uint32_t index, size_t objects)
{
    // The column can be shorter than the entry count: it is empty for a table built from records,
    // and after ApplyInvariant dropped it. For a column of 0, kNoObject, 1, index 2 gives position
    // 1 and index 1 gives nothing.
    if (index >= column.size() || column[index] == kNoObject || column[index] >= objects)
    {
        return std::nullopt;
    }
    return column[index];
}

void ReadPayload(const ExtensionRecord& item, ISerializableData& target)
{
    KORU::DRL::GENERIC::IHeapBinary in(item.m_Payload);
    target.Deserialize(in);
}

} // namespace

// Decoded before anything of the entry is appended, so that a payload that
// cannot be read never leaves the columns out of step.
struct CQuickInfoCollectionImpl::EntryObjects
{
    // An empty optional means the entry had no readable item of that kind; AppendObjects turns it
    // into kNoObject.
    std::optional<EnhancedMSMSDataEx> m_MsMs;
    std::optional<ParameterValueCollectionEx<int>> m_Ints;
    std::optional<ParameterValueCollectionEx<double>> m_Doubles;
    std::optional<ParameterValueCollectionEx<std::vector<double>>> m_Vectors;
};

CQuickInfoCollectionImpl::CQuickInfoCollectionImpl(const std::string& folder, int32_t timeStampBase,
                                                   uint32_t msmsCompatibility)
    : m_TimeStampBase(timeStampBase), m_MsMsCompatibility(msmsCompatibility), m_Folder(folder)
{
    try
    {
        // The file object has to exist before ReserveColumns runs, which reserves the index
        // columns only when m_File is set.
        m_File = std::make_unique<CAcquisitionReadableFile>(ResourceType::QuickInfoFileHead);
        m_OpenStatus = m_File->Open(folder, kCompanionName);
        if (m_OpenStatus != 0)
        {
            // The exception object is built only to be logged, not thrown. The non-zero status
            // stays in m_OpenStatus and makes every later Refresh return at once.
            const COMRAFileException failed(m_OpenStatus, "QuickInfoCollectionImpl", 632,
                                            folder + "/" + kCompanionName, "table open failed");
            COMRALogHandler::LogException(failed, COMRALogHandler::LevelWarning);
            return;
        }
        ReserveColumns(kReserveEntries);
        QuickInfoTableHead head;
        // Entries follow the head in the file, so loading starts only once a complete head has
        // been read; until then the table stays empty.
        if (m_File->ReadFramed(head) == CAcquisitionReadableFile::FramedComplete)
        {
            Refresh();
        }
        // The columns grew by doubling while the entries arrived; an open
        // analysis keeps only what they hold. A later refresh grows them
        // again as it needs.
        FitColumns();
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

// With no file, m_OpenStatus keeps kNotOpened and Refresh does nothing. The index columns stay
// empty, so the MS/MS and parameter getters return false for each valid index. The compatibility
// value keeps its default of 0.
CQuickInfoCollectionImpl::CQuickInfoCollectionImpl(const std::vector<QuickInfoRecord>& records,
                                                   int32_t timeStampBase)
    : m_TimeStampBase(timeStampBase)
{
    ReserveColumns(records.size());
    for (const QuickInfoRecord& record : records)
    {
        AppendRecord(record);
        ++m_EntryCount;
    }
    ApplyInvariant();
}

void CQuickInfoCollectionImpl::ReserveColumns(size_t n)
{
    m_TimeStamps.reserve(n);
    m_SpectrumIndexes.reserve(n);
    m_SegmentIndexes.reserve(n);
    m_PrecursorCounts.reserve(n);
    m_SpectrumKinds.reserve(n);
    m_Polarities.reserve(n);
    m_ScanModes.reserve(n);
    m_AcquisitionKinds.reserve(n);
    m_FirstPeakIntensities.reserve(n);
    m_MaximumIntensities.reserve(n);
    m_IntensitySums.reserve(n);
    m_ConditionValues.reserve(n);
    m_Intervals.reserve(n);
    m_PrecursorMasses.reserve(n);
    // Only entries read from the file bring index values; a table built from records would reserve
    // this room for nothing.
    if (m_File)
    {
        m_MsMsIndex.reserve(n);
        m_IntIndex.reserve(n);
        m_DoubleIndex.reserve(n);
        m_VectorIndex.reserve(n);
    }
}

void CQuickInfoCollectionImpl::FitColumns()
{
    m_TimeStamps.shrink_to_fit();
    m_SpectrumIndexes.shrink_to_fit();
    m_SegmentIndexes.shrink_to_fit();
    m_PrecursorCounts.shrink_to_fit();
    m_SpectrumKinds.shrink_to_fit();
    m_Polarities.shrink_to_fit();
    m_ScanModes.shrink_to_fit();
    m_AcquisitionKinds.shrink_to_fit();
    m_FirstPeakIntensities.shrink_to_fit();
    m_MaximumIntensities.shrink_to_fit();
    m_IntensitySums.shrink_to_fit();
    m_ConditionValues.shrink_to_fit();
    m_Intervals.shrink_to_fit();
    m_PrecursorMasses.shrink_to_fit();
    m_MsMsIndex.shrink_to_fit();
    m_IntIndex.shrink_to_fit();
    m_DoubleIndex.shrink_to_fit();
    m_VectorIndex.shrink_to_fit();
}

// Continues behind the entries already read, so repeated calls add only new ones. Existing entries
// keep their indexes, but references into the columns or object lists can become invalid when
// these grow.
void CQuickInfoCollectionImpl::Refresh()
{
    if (m_OpenStatus != 0 || !m_File)
    {
        return;
    }
    try
    {
        for (;;)
        {
            QuickInfoEntry entry;
            // A missing or incomplete entry ends the loop without an error, which is the normal
            // end while the file is still being written.
            if (m_File->ReadFramed(entry) != CAcquisitionReadableFile::FramedComplete)
            {
                break;
            }
            EntryObjects objects = DecodeItems(entry);
            AppendRecord(entry.Record);
            AppendObjects(objects);
            // Counted only after both appends succeeded. If one of them throws, the columns
            // already extended are one longer than the count, and ApplyInvariant can recognize
            // them.
            ++m_EntryCount;
        }
        ApplyInvariant();
    }
    catch (...)
    {
        // Runs before the exception is handled, since the handler may pass it on. Entries finished
        // before the failure stay counted, and columns left out of step are emptied.
        ApplyInvariant();
        HandleCurrentException();
    }
}

// Picks the target type from the item's GUID. Items of other kinds are ignored, and a payload that
// fails with a std::exception is logged and skipped.
CQuickInfoCollectionImpl::EntryObjects
CQuickInfoCollectionImpl::DecodeItems(const QuickInfoEntry& entry) const
{
    EntryObjects objects;
    for (const ExtensionRecord& item : entry.Items)
    {
        std::string kind = item.m_Guid.ToString();
        // The GUID texts to compare with are in upper case, and the string comparison is exact.
        StringUtil::ToUpper(kind);
        try
        {
            // A later item of the same kind replaces the earlier one: the
            // entry names the last object of its kind.
            if (kind == kMsMsRecordGuidText)
            {
                // Decoded into a local first and moved over only on success, so a later item that
                // cannot be read leaves an earlier object of the same kind in place.
                EnhancedMSMSDataEx record;
                ReadPayload(item, record);
                objects.m_MsMs = std::move(record);
            }
            else if (kind == kIntParametersGuidText)
            {
                ParameterValueCollectionEx<int> values;
                ReadPayload(item, values);
                objects.m_Ints = std::move(values);
            }
            else if (kind == kDoubleParametersGuidText)
            {
                ParameterValueCollectionEx<double> values;
                ReadPayload(item, values);
                objects.m_Doubles = std::move(values);
            }
            else if (kind == kVectorParametersGuidText)
            {
                ParameterValueCollectionEx<std::vector<double>> values;
                ReadPayload(item, values);
                objects.m_Vectors = std::move(values);
            }
        }
        catch (const std::exception& e)
        {
            // One unreadable payload costs only its own object; the entry
            // with its retention time and the other items stays.
            COMRALogHandler::Log("QEL quick information: extension item " + kind + " of entry " +
                                     std::to_string(m_EntryCount) + " skipped: " + e.what(),
                                 COMRALogHandler::LevelWarning);
        }
    }
    return objects;
}

// Adds exactly one value to each record column. A new column needs its line here and also in
// ReserveColumns, FitColumns and ApplyInvariant, or it escapes the length check.
void CQuickInfoCollectionImpl::AppendRecord(const QuickInfoRecord& record)
{
    // Widened before multiplying so that the product is formed in 64 bits: base 1000 and time
    // stamp 5000000 give 5000000000, which would not fit into 32 bits.
    const uint64_t base = static_cast<uint64_t>(static_cast<int64_t>(m_TimeStampBase));
    m_TimeStamps.push_back(base * record.TimeStamp);
    m_Intervals.emplace_back(record.IntervalLow, record.IntervalHigh);
    if (record.SpectrumNumber == 0)
    {
        m_AllSpectrumNumbersSet = false;
    }
    if (record.SegmentNumber == 0)
    {
        // One entry without a segment number is enough to make HasSegmentIndexes false for the
        // whole table, and nothing sets the flag back.
        m_AllSegmentNumbersSet = false;
    }
    // Numbers are 1-based and the columns 0-based, so number 1 becomes index 0. Number 0 wraps to
    // 0xFFFFFFFF, which readers of the column must expect for an unset number.
    m_SpectrumIndexes.push_back(record.SpectrumNumber - 1);
    m_SegmentIndexes.push_back(record.SegmentNumber - 1);
    m_SpectrumKinds.push_back(record.SpectrumKinds);
    m_Polarities.push_back(record.Polarity);
    m_AcquisitionKinds.push_back(record.AcquisitionKind);
    m_ScanModes.push_back(record.ScanMode);
    m_PrecursorCounts.push_back(record.PrecursorCount);
    m_FirstPeakIntensities.push_back(record.FirstPeakIntensity);
    m_MaximumIntensities.push_back(record.MaximumIntensity);
    m_IntensitySums.push_back(record.IntensitySum);
    m_ConditionValues.push_back(record.ConditionValue);
    m_PrecursorMasses.push_back(record.PrecursorMasses);
}

// Adds one value to each index column, with or without an object, to keep them as long as the
// record columns. If the first and third of three entries have an MS/MS record, the column becomes
// 0, kNoObject, 1 and the list holds two records.
void CQuickInfoCollectionImpl::AppendObjects(EntryObjects& objects)
{
    const auto take = [](auto& list, std::vector<uint32_t>& column, auto& object)
    {
        if (!object)
        {
            column.push_back(kNoObject);
            return;
        }
        // True only for a list that has not been reserved yet, so a kind that never occurs takes
        // no memory for its objects.
        if (list.capacity() < kReserveEntries)
        {
            list.reserve(kReserveEntries);
        }
        // The position is the list size before the push, so this line must come before the move
        // into the list.
        column.push_back(static_cast<uint32_t>(list.size()));
        list.push_back(std::move(*object));
    };
    take(m_MsMsRecords, m_MsMsIndex, objects.m_MsMs);
    take(m_IntParameters, m_IntIndex, objects.m_Ints);
    take(m_DoubleParameters, m_DoubleIndex, objects.m_Doubles);
    take(m_VectorParameters, m_VectorIndex, objects.m_Vectors);
}

// Establishes that each column is either empty or has one value per entry. Callers of the list
// getters can therefore get an empty list from a table that has entries.
void CQuickInfoCollectionImpl::ApplyInvariant()
{
    const size_t n = m_EntryCount;
    KeepIfInStep(m_TimeStamps, n);
    KeepIfInStep(m_SpectrumIndexes, n);
    KeepIfInStep(m_SegmentIndexes, n);
    KeepIfInStep(m_PrecursorCounts, n);
    KeepIfInStep(m_SpectrumKinds, n);
    KeepIfInStep(m_Polarities, n);
    KeepIfInStep(m_ScanModes, n);
    KeepIfInStep(m_AcquisitionKinds, n);
    KeepIfInStep(m_FirstPeakIntensities, n);
    KeepIfInStep(m_MaximumIntensities, n);
    KeepIfInStep(m_IntensitySums, n);
    KeepIfInStep(m_ConditionValues, n);
    KeepIfInStep(m_Intervals, n);
    KeepIfInStep(m_PrecursorMasses, n);
    KeepIfInStep(m_Calibrations, n);
    KeepIfInStep(m_MsMsIndex, n);
    KeepIfInStep(m_IntIndex, n);
    KeepIfInStep(m_DoubleIndex, n);
    KeepIfInStep(m_VectorIndex, n);
}

bool CQuickInfoCollectionImpl::HasTimeStamps()
{
    // With a base of 0 all products are 0 and carry no time, so the scan is skipped.
    return m_TimeStampBase != 0 && AnyDiffers<uint64_t>(m_TimeStamps, 0);
}

bool CQuickInfoCollectionImpl::HasSpectrumKinds()
{
    return AnyDiffers<uint32_t>(m_SpectrumKinds, 0);
}

bool CQuickInfoCollectionImpl::HasMeasurementIntervals()
{
    for (const FloatPair& interval : m_Intervals)
    {
        // One bound that differs is enough: an interval of -1 and 500 counts as present.
        if (Differs(interval.first, kAbsentFloat) || Differs(interval.second, kAbsentFloat))
        {
            return true;
        }
    }
    return false;
}

bool CQuickInfoCollectionImpl::HasFirstPeakIntensities()
{
    return AnyDiffers(m_FirstPeakIntensities, kAbsentFloat);
}

bool CQuickInfoCollectionImpl::HasMaximumIntensities()
{
    return AnyDiffers(m_MaximumIntensities, kAbsentFloat);
}

bool CQuickInfoCollectionImpl::HasIntensitySums()
{
    return AnyDiffers(m_IntensitySums, kAbsentFloat);
}

bool CQuickInfoCollectionImpl::HasPolarities()
{
    return AnyDiffers<uint32_t>(m_Polarities, kAbsentCode);
}

bool CQuickInfoCollectionImpl::HasAcquisitionKinds()
{
    return AnyDiffers<uint32_t>(m_AcquisitionKinds, kAbsentCode);
}

bool CQuickInfoCollectionImpl::HasScanModes()
{
    return AnyDiffers<uint32_t>(m_ScanModes, kAbsentCode);
}

bool CQuickInfoCollectionImpl::HasConditionValues()
{
    return AnyDiffers(m_ConditionValues, kAbsentFloat);
}

bool CQuickInfoCollectionImpl::HasPrecursorMassLists()
{
    for (const std::vector<float>& masses : m_PrecursorMasses)
    {
        if (!masses.empty())
        {
            return true;
        }
    }
    return false;
}

bool CQuickInfoCollectionImpl::HasCalibrations()
{
    for (const CalibrationTransformatorPtr& calibration : m_Calibrations)
    {
        if (calibration)
        {
            return true;
        }
    }
    return false;
}

bool CQuickInfoCollectionImpl::HasMsMsRecords()
{
    // Looks at the index column and not at the list of records, so the answer is false when the
    // column was dropped and the records can no longer be reached.
    for (const uint32_t position : m_MsMsIndex)
    {
        if (position != kNoObject)
        {
            return true;
        }
    }
    return false;
}

void CQuickInfoCollectionImpl::CheckIndex(uint32_t index) const
{
    // The limit is the entry count and not the length of a column, so an index of an existing
    // entry is accepted even when its column is empty. An empty table refuses index 0.
    if (index >= m_EntryCount)
    {
        throw COMRAInvalidIndexException(
            kInvalidIndexCode, "QuickInfoCollectionImpl", 835,
            "invalid quick info index : " + std::to_string(index) +
                " , maximum number of entries : " + std::to_string(m_EntryCount));
    }
}

// Throws for an index out of range and returns null for an entry without a record. The pointer
// leads into m_MsMsRecords and may dangle after a Refresh, so the callers here copy what they need
// before returning.
const EnhancedMSMSDataEx* CQuickInfoCollectionImpl::MsMsRecord(uint32_t index) const
{
    CheckIndex(index);
    const std::optional<uint32_t> position = ObjectPosition(m_MsMsIndex, index, m_MsMsRecords.size());
    return position ? &m_MsMsRecords[*position] : nullptr;
}

// The header is stored as a code and two pairs of 32-bit values (the
// record's own layout); they are delivered as the code, the second pair,
// then the first pair, the order every quick-information reader keeps.
bool CQuickInfoCollectionImpl::GetMsMsHeader(int32_t& code, MsMsCodePair& second, MsMsCodePair& first,
                                             uint32_t index)
{
    const EnhancedMSMSDataEx* record = MsMsRecord(index);
    if (record == nullptr)
    {
        return false;
    }
    code = record->GetHeaderCode();
    second = record->GetSecondPair();
    first = record->GetFirstPair();
    return true;
}

namespace
{

// Early acquisitions stored -1 for the single stage's mode.
void MapUnsetModes(std::vector<int32_t>& modes)
{
    for (int32_t& mode : modes)
    {
        if (mode == -1)
        {
            mode = 1;
        }
    }
}

} // namespace

bool CQuickInfoCollectionImpl::GetMsMsList1(std::vector<int32_t>& out, uint32_t index)
{
    const EnhancedMSMSDataEx* record = MsMsRecord(index);
    if (record == nullptr)
    {
        return false;
    }
    out = record->GetIsolationModes();
    // Only the caller's copy is changed, the stored record keeps its -1. Modes -1, 2 are delivered
    // as 1, 2 under compatibility 1 and unchanged otherwise.
    if (m_MsMsCompatibility == 1)
    {
        MapUnsetModes(out);
    }
    return true;
}

bool CQuickInfoCollectionImpl::MassListsFromPrecursors(FloatLists& out, uint32_t index) const
{
    if (index >= m_PrecursorMasses.size() || m_PrecursorMasses[index].empty())
    {
        return false;
    }
    for (const float mass : m_PrecursorMasses[index])
    {
        out.push_back({mass});
    }
    return true;
}

// Shared by lists 2 and 4, which differ only in the record getter passed as a member pointer.
// Under compatibility 1 that getter is not used, so both deliver the same precursor masses.
bool CQuickInfoCollectionImpl::MsMsMassLists(FloatLists& out, uint32_t index,
                                             FloatLists (EnhancedMSMSDataEx::*lists)() const) const
{
    // Checked here because the precursor path does not go through MsMsRecord, and a bad index must
    // throw under each compatibility value.
    CheckIndex(index);
    if (m_MsMsCompatibility == 1)
    {
        return MassListsFromPrecursors(out, index);
    }
    // Only 0 and 1 have a rule for mass lists; with another value these lists are reported as
    // absent, although the other MS/MS getters still read the record.
    if (m_MsMsCompatibility != 0)
    {
        return false;
    }
    const EnhancedMSMSDataEx* record = MsMsRecord(index);
    if (record == nullptr)
    {
        return false;
    }
    out = (record->*lists)();
    return true;
}

bool CQuickInfoCollectionImpl::GetMsMsList2(FloatLists& out, uint32_t index)
{
    return MsMsMassLists(out, index, &EnhancedMSMSDataEx::GetIsolationMasses);
}

bool CQuickInfoCollectionImpl::GetMsMsList3(std::vector<int32_t>& out, uint32_t index)
{
    const EnhancedMSMSDataEx* record = MsMsRecord(index);
    if (record == nullptr)
    {
        return false;
    }
    out = record->GetFragmentationModes();
    if (m_MsMsCompatibility == 1)
    {
        MapUnsetModes(out);
    }
    return true;
}

bool CQuickInfoCollectionImpl::GetMsMsList4(FloatLists& out, uint32_t index)
{
    return MsMsMassLists(out, index, &EnhancedMSMSDataEx::GetFragmentationMasses);
}

bool CQuickInfoCollectionImpl::GetMsMsList5(std::vector<int32_t>& out, uint32_t index)
{
    const EnhancedMSMSDataEx* record = MsMsRecord(index);
    if (record == nullptr)
    {
        return false;
    }
    out = record->GetThirdModeCodes();
    return true;
}

bool CQuickInfoCollectionImpl::GetMsMsList6(FloatLists& out, uint32_t index)
{
    const EnhancedMSMSDataEx* record = MsMsRecord(index);
    if (record == nullptr)
    {
        return false;
    }
    out = record->GetThirdValues();
    return true;
}

bool CQuickInfoCollectionImpl::GetMsMsList7(std::vector<MsMsFloatPair>& out, uint32_t index)
{
    const EnhancedMSMSDataEx* record = MsMsRecord(index);
    if (record == nullptr)
    {
        return false;
    }
    out = record->GetFloatPairs();
    return true;
}

// Searches the stored objects of all three kinds across the whole table, not one entry. The same
// key counts whichever kind holds it, so true does not tell which of the getters will find it, or
// for which entry. The search is linear, and a missing key costs a full pass.
bool CQuickInfoCollectionImpl::HasParameter(int32_t key)
{
    const auto holds = [key](const auto& collections)
    {
        for (const auto& collection : collections)
        {
            for (const auto& pair : collection)
            {
                if (pair.first == key)
                {
                    return true;
                }
            }
        }
        return false;
    };
    return holds(m_IntParameters) || holds(m_DoubleParameters) || holds(m_VectorParameters);
}

bool CQuickInfoCollectionImpl::GetDoubleVectorParameter(std::vector<double>& out, int32_t key, uint32_t index)
{
    CheckIndex(index);
    const std::optional<uint32_t> position = ObjectPosition(m_VectorIndex, index, m_VectorParameters.size());
    // False has two causes that the caller cannot tell apart: the entry has no vector object, or
    // its object does not hold the key. FindValue is not called in the first case, so out keeps
    // its content.
    return position && m_VectorParameters[*position].FindValue(out, key);
}

bool CQuickInfoCollectionImpl::GetDoubleParameter(double& out, int32_t key, uint32_t index)
{
    CheckIndex(index);
    const std::optional<uint32_t> position = ObjectPosition(m_DoubleIndex, index, m_DoubleParameters.size());
    // Looks only among the double parameters; a key stored as an integer is not converted and
    // gives false here.
    return position && m_DoubleParameters[*position].FindValue(out, key);
}

bool CQuickInfoCollectionImpl::GetIntParameter(int32_t& out, int32_t key, uint32_t index)
{
    CheckIndex(index);
    const std::optional<uint32_t> position = ObjectPosition(m_IntIndex, index, m_IntParameters.size());
    return position && m_IntParameters[*position].FindValue(out, key);
}

} // namespace KORU::OMRA::QEL
