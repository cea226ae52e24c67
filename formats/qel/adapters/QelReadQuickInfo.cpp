/*
 * Hands the columns and per-entry records of a quick-information table to callers of the read
 * interface, turning the table's bool answers and filled vectors into status 2 or 0. A column
 * getter lets the table fill a vector, converts the elements where the interface wants another
 * type, and takes the status from whether the result is empty. Column getters, Refresh and the
 * entry count run inside Guarded, while the Has queries, the MS/MS record getters and the
 * parameter getters call the table directly. The shared table pointer is the only state, so each
 * call reads the table anew.
 */
#include "formats/qel/adapters/QelReadQuickInfo.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/CallGuard.h"

namespace KORU::OMRA::QEL
{

using KORU::OMRA::READ::MSPrecursorRecord;
using KORU::OMRA::READ::ValueInterval;

namespace
{

constexpr uint32_t kDelivered = 2;
constexpr uint32_t kNone = 0;

// A plain bool must not be returned in its place: true would convert to 1, which is neither of the
// two status values.
uint32_t Status(bool yes)
{
    return yes ? kDelivered : kNone;
}

// The caller's vector is resized to the column and overwritten in order.
template <typename From, typename To, typename Convert>
void Widen(const std::vector<From>& column, std::vector<To>& out, Convert convert)
{
    // Old content of the caller's vector is overwritten or cut off, so an empty column leaves an
    // empty vector and the callers then report 0. The target type needs a default constructor for
    // this resize.
    out.resize(column.size());
    for (size_t i = 0; i < column.size(); ++i)
    {
        out[i] = convert(column[i]);
    }
}

// Widening a float is exact but does not restore decimal digits: a stored 0.1f arrives as about
// 0.10000000149, so compare such values with a tolerance.
void WidenFloats(const std::vector<float>& column, std::vector<double>& out)
{
    Widen(column, out, [](float value) { return static_cast<double>(value); });
}

// Small codes keep their value, for example 255 stays 255, but a stored 0xFFFFFFFF becomes -1 when
// the target is int32_t.
template <typename Code> void CopyCodes(const std::vector<uint32_t>& column, std::vector<Code>& out)
{
    Widen(column, out, [](uint32_t value) { return static_cast<Code>(value); });
}

} // namespace

CQelReadQuickInfo::CQelReadQuickInfo(std::shared_ptr<READ::IQuickInfoCollection> table)
    : m_Table(std::move(table))
{
    // The other methods use m_Table without a test, so an empty pointer has to be stopped here.
    if (!m_Table)
    {
        throw COMRAContentException(136, "QELReadQuickInfo", 39, "CQelReadQuickInfo::CQelReadQuickInfo");
    }
}

uint32_t CQelReadQuickInfo::Refresh()
{
    return Guarded(
        [&]
        {
            m_Table->Refresh();
            return kDelivered;
        });
}

uint32_t CQelReadQuickInfo::GetNumberOfEntries()
{
    // The return value is the count itself, not a status: 2 means two entries here.
    return Guarded([&] { return m_Table->GetNumberOfEntries(); });
}

uint32_t CQelReadQuickInfo::HasRetentionTimes()
{
    // Like the other Has queries this runs outside Guarded, so an exception thrown by the table
    // reaches the caller as it is.
    return Status(m_Table->HasTimeStamps());
}

uint32_t CQelReadQuickInfo::GetRetentionTimes(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            // The stamps go through a local vector because of the unit change: 1,500,000
            // microseconds become 1.5 seconds. If the table throws, the caller's vector has not
            // been touched yet.
            std::vector<uint64_t> stamps;
            m_Table->GetTimeStamps(stamps);
            Widen(stamps, values, [](uint64_t micro) { return static_cast<double>(micro) / 1e6; });
            return Status(!values.empty());
        });
}

uint32_t CQelReadQuickInfo::HasSegmentIndexes()
{
    return Status(m_Table->HasSegmentIndexes());
}

uint32_t CQelReadQuickInfo::GetSegmentIndexes(std::vector<uint32_t>& values)
{
    return Guarded(
        [&]
        {
            // The element type already fits, so the table writes straight into the caller's
            // vector; what it holds after a failure depends on the table.
            m_Table->GetSegmentIndexes(values);
            return Status(!values.empty());
        });
}

uint32_t CQelReadQuickInfo::HasSpectrumKinds()
{
    return Status(m_Table->HasSpectrumKinds());
}

uint32_t CQelReadQuickInfo::GetSpectrumKinds(std::vector<uint32_t>& values)
{
    return Guarded(
        [&]
        {
            m_Table->GetSpectrumKinds(values);
            return Status(!values.empty());
        });
}

uint32_t CQelReadQuickInfo::HasMeasurementIntervals()
{
    return Status(m_Table->HasMeasurementIntervals());
}

uint32_t CQelReadQuickInfo::GetMeasurementIntervals(std::vector<ValueInterval>& values)
{
    return Guarded(
        [&]
        {
            std::vector<FloatPair> intervals;
            m_Table->GetMeasurementIntervals(intervals);
            // The pair's first and second value become the interval's two values in the same
            // order, without sorting or a range check.
            Widen(intervals, values,
                  [](const FloatPair& pair) {
                      return ValueInterval(static_cast<double>(pair.first), static_cast<double>(pair.second));
                  });
            return Status(!values.empty());
        });
}

uint32_t CQelReadQuickInfo::HasMZMeasurementIntervals()
{
    // Both columns are needed for the conversion. A 2 does not promise a result, since the getter
    // still returns 0 when the two columns differ in length and throws when a single entry has no
    // calibration.
    return Status(m_Table->HasMeasurementIntervals() && m_Table->HasCalibrations());
}

uint32_t CQelReadQuickInfo::GetMZMeasurementIntervals(std::vector<ValueInterval>& values)
{
    return Guarded(
        [&]
        {
            std::vector<FloatPair> intervals;
            m_Table->GetMeasurementIntervals(intervals);
            // On both early returns the caller's vector keeps its old content, unlike in the other
            // column getters, so the status must be checked before the values are used.
            if (intervals.empty())
            {
                return kNone;
            }
            std::vector<CalibrationTransformatorPtr> calibrations;
            m_Table->GetCalibrations(calibrations);
            // Interval i is converted with calibration i. With 10 intervals and 9 calibrations the
            // pairing would be unknown, so nothing is delivered.
            if (calibrations.size() != intervals.size())
            {
                return kNone;
            }
            values.assign(intervals.size(), ValueInterval(0.0, 0.0));
            for (size_t i = 0; i < intervals.size(); ++i)
            {
                // One missing calibration ends the whole call. With three entries and the second
                // one empty, the caller's vector then holds the first converted interval and two
                // intervals of 0 to 0.
                if (!calibrations[i])
                {
                    throw COMRACalibrationException(66, "QELUtilities", 44,
                                                    "MZ measurement intervals not available", 5);
                }
                // Each end is converted on its own and keeps its place; the ends are not swapped
                // if the converted first value is the larger one.
                const double low = calibrations[i]->RawToMass(static_cast<double>(intervals[i].first));
                const double high = calibrations[i]->RawToMass(static_cast<double>(intervals[i].second));
                values[i] = ValueInterval(low, high);
            }
            return kDelivered;
        });
}

uint32_t CQelReadQuickInfo::HasFirstLineIntensities()
{
    return Status(m_Table->HasFirstPeakIntensities());
}

uint32_t CQelReadQuickInfo::GetFirstLineIntensities(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            std::vector<float> column;
            m_Table->GetFirstPeakIntensities(column);
            WidenFloats(column, values);
            return Status(!values.empty());
        });
}

uint32_t CQelReadQuickInfo::HasMaxIntensities()
{
    return Status(m_Table->HasMaximumIntensities());
}

uint32_t CQelReadQuickInfo::GetMaxIntensities(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            std::vector<float> column;
            m_Table->GetMaximumIntensities(column);
            WidenFloats(column, values);
            return Status(!values.empty());
        });
}

uint32_t CQelReadQuickInfo::HasSumIntensities()
{
    return Status(m_Table->HasIntensitySums());
}

uint32_t CQelReadQuickInfo::GetSumIntensities(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            std::vector<float> column;
            m_Table->GetIntensitySums(column);
            WidenFloats(column, values);
            return Status(!values.empty());
        });
}

uint32_t CQelReadQuickInfo::HasIonPolarities()
{
    return Status(m_Table->HasPolarities());
}

uint32_t CQelReadQuickInfo::GetIonPolarities(std::vector<int32_t>& values)
{
    return Guarded(
        [&]
        {
            std::vector<uint32_t> column;
            m_Table->GetPolarities(column);
            // The codes are passed on unfiltered, so a caller also sees the values that the
            // spectrum parameters treat as not set (255) or as a wildcard (254).
            CopyCodes(column, values);
            return Status(!values.empty());
        });
}

uint32_t CQelReadQuickInfo::HasScanModes()
{
    return Status(m_Table->HasScanModes());
}

uint32_t CQelReadQuickInfo::GetScanModes(std::vector<int32_t>& values)
{
    return Guarded(
        [&]
        {
            std::vector<uint32_t> column;
            m_Table->GetScanModes(column);
            CopyCodes(column, values);
            return Status(!values.empty());
        });
}

uint32_t CQelReadQuickInfo::HasHighResolutionMasses()
{
    return Status(m_Table->HasConditionValues());
}

uint32_t CQelReadQuickInfo::GetHighResolutionMasses(std::vector<double>& values)
{
    return Guarded(
        [&]
        {
            std::vector<float> column;
            m_Table->GetConditionValues(column);
            WidenFloats(column, values);
            return Status(!values.empty());
        });
}

uint32_t CQelReadQuickInfo::HasMSLevels()
{
    return Status(m_Table->HasPrecursorCounts());
}

uint32_t CQelReadQuickInfo::GetMSLevels(std::vector<int32_t>& values)
{
    return Guarded(
        [&]
        {
            std::vector<uint32_t> column;
            // A spectrum with one precursor mass gives 1 here, whereas the spectrum key built by
            // CQELSummarySpectrumParameter adds 1 and gives level 2. The two numbers must not be
            // mixed.
            m_Table->GetPrecursorCounts(column);
            CopyCodes(column, values);
            return Status(!values.empty());
        });
}

uint32_t CQelReadQuickInfo::HasMSPrecursors()
{
    return Status(m_Table->HasPrecursorMassLists());
}

uint32_t CQelReadQuickInfo::GetMSPrecursors(std::vector<MSPrecursorRecord>& values)
{
    return Guarded(
        [&]
        {
            FloatLists lists;
            m_Table->GetPrecursorMassLists(lists);
            // An entry without precursor masses still gets a record, with count 0 and an empty
            // list, so record i belongs to entry i. The status is therefore 2 even when none of
            // the entries has a mass.
            Widen(lists, values,
                  [](const std::vector<float>& masses)
                  {
                      return MSPrecursorRecord(static_cast<uint32_t>(masses.size()),
                                               std::vector<double>(masses.begin(), masses.end()));
                  });
            return Status(!values.empty());
        });
}

uint32_t CQelReadQuickInfo::HasCalibrations()
{
    return Status(m_Table->HasCalibrations());
}

uint32_t CQelReadQuickInfo::GetCalibrations(std::vector<CalibrationTransformatorPtr>& values)
{
    return Guarded(
        [&]
        {
            m_Table->GetCalibrations(values);
            // Status 2 only says that the column has entries; a single pointer in it may still be
            // empty, which GetMZMeasurementIntervals tests for.
            return Status(!values.empty());
        });
}

uint32_t CQelReadQuickInfo::HasMsMsRecords()
{
    return Status(m_Table->HasMsMsRecords());
}

uint32_t CQelReadQuickInfo::GetMsMsHeader(int32_t& code, MsMsCodePair& first, MsMsCodePair& second,
                                          uint32_t index)
{
    // The record getters from here on pass the entry index on unchecked, and the table's bool, not
    // the content of the out values, decides the status.
    return Status(m_Table->GetMsMsHeader(code, first, second, index));
}

uint32_t CQelReadQuickInfo::GetIsolationModes(std::vector<int32_t>& modes, uint32_t index)
{
    // Lists 1, 3 and 5 share one type, and so do lists 2, 4 and 6. A mixed-up list number would
    // compile without complaint, so the pairing of method and number has to be kept by hand.
    return Status(m_Table->GetMsMsList1(modes, index));
}

uint32_t CQelReadQuickInfo::GetIsolationMasses(std::vector<std::vector<float>>& masses, uint32_t index)
{
    return Status(m_Table->GetMsMsList2(masses, index));
}

uint32_t CQelReadQuickInfo::GetFragmentationModes(std::vector<int32_t>& modes, uint32_t index)
{
    return Status(m_Table->GetMsMsList3(modes, index));
}

uint32_t CQelReadQuickInfo::GetFragmentationMasses(std::vector<std::vector<float>>& masses, uint32_t index)
{
    return Status(m_Table->GetMsMsList4(masses, index));
}

uint32_t CQelReadQuickInfo::GetThirdModeCodes(std::vector<int32_t>& codes, uint32_t index)
{
    return Status(m_Table->GetMsMsList5(codes, index));
}

uint32_t CQelReadQuickInfo::GetThirdValues(std::vector<std::vector<float>>& values, uint32_t index)
{
    return Status(m_Table->GetMsMsList6(values, index));
}

uint32_t CQelReadQuickInfo::GetFloatPairs(std::vector<MsMsFloatPair>& pairs, uint32_t index)
{
    return Status(m_Table->GetMsMsList7(pairs, index));
}

uint32_t CQelReadQuickInfo::HasParameter(int32_t key)
{
    // This asks about the key alone, without an entry; the status of a parameter getter answers
    // for one key at one entry index.
    return Status(m_Table->HasParameter(key));
}

uint32_t CQelReadQuickInfo::GetDoubleVectorParameter(std::vector<double>& value, int32_t key,
                                                     const uint32_t& index)
{
    return Status(m_Table->GetDoubleVectorParameter(value, key, index));
}

uint32_t CQelReadQuickInfo::GetDoubleParameter(double& value, int32_t key, const uint32_t& index)
{
    return Status(m_Table->GetDoubleParameter(value, key, index));
}

uint32_t CQelReadQuickInfo::GetIntParameter(int32_t& value, int32_t key, const uint32_t& index)
{
    return Status(m_Table->GetIntParameter(value, key, index));
}

} // namespace KORU::OMRA::QEL
