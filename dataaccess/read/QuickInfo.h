// Read interface of the per-spectrum summary table of an analysis (the quick
// information): one entry per spectrum, column by column, plus the MS/MS
// precursor record and keyed parameter values of each entry.
//
// Each Has operation returns 2 when the table holds the quantity, else 0 (1
// for a format that cannot hold it); each Get operation fills the caller's
// list with one element per spectrum in spectrum order. The per-entry
// operations take the entry (spectrum) index and return 2 when the entry has
// the value.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "dataaccess/MsMsPrecursor.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace KORU::OMRA::READ
{

// One entry of the precursor column: a format-specific code and the
// precursor masses of the spectrum.
using MSPrecursorRecord = std::pair<uint32_t, std::vector<double>>;

// Start and end of an interval.
using ValueInterval = std::pair<double, double>;

class IQuickInfo
{
public:
    // Re-reads entries that an acquisition has appended.
    virtual uint32_t Refresh() = 0;
    virtual uint32_t GetNumberOfEntries() = 0;

    // Seconds.
    virtual uint32_t HasRetentionTimes() = 0;
    virtual uint32_t GetRetentionTimes(std::vector<double>& values) = 0;
    virtual uint32_t HasSegmentIndexes() = 0;
    virtual uint32_t GetSegmentIndexes(std::vector<uint32_t>& values) = 0;
    virtual uint32_t HasSpectrumKinds() = 0;
    virtual uint32_t GetSpectrumKinds(std::vector<uint32_t>& values) = 0;
    // On the raw axis of the acquisition.
    virtual uint32_t HasMeasurementIntervals() = 0;
    virtual uint32_t GetMeasurementIntervals(std::vector<ValueInterval>& values) = 0;
    // The measurement intervals in m/z.
    virtual uint32_t HasMZMeasurementIntervals() = 0;
    virtual uint32_t GetMZMeasurementIntervals(std::vector<ValueInterval>& values) = 0;
    virtual uint32_t HasFirstLineIntensities() = 0;
    virtual uint32_t GetFirstLineIntensities(std::vector<double>& values) = 0;
    virtual uint32_t HasMaxIntensities() = 0;
    virtual uint32_t GetMaxIntensities(std::vector<double>& values) = 0;
    virtual uint32_t HasSumIntensities() = 0;
    virtual uint32_t GetSumIntensities(std::vector<double>& values) = 0;
    virtual uint32_t HasIonPolarities() = 0;
    virtual uint32_t GetIonPolarities(std::vector<int32_t>& values) = 0;
    virtual uint32_t HasScanModes() = 0;
    virtual uint32_t GetScanModes(std::vector<int32_t>& values) = 0;
    virtual uint32_t HasHighResolutionMasses() = 0;
    virtual uint32_t GetHighResolutionMasses(std::vector<double>& values) = 0;
    virtual uint32_t HasMSLevels() = 0;
    virtual uint32_t GetMSLevels(std::vector<int32_t>& values) = 0;
    virtual uint32_t HasMSPrecursors() = 0;
    virtual uint32_t GetMSPrecursors(std::vector<MSPrecursorRecord>& values) = 0;
    virtual uint32_t HasCalibrations() = 0;
    virtual uint32_t GetCalibrations(std::vector<CalibrationTransformatorPtr>& values) = 0;

    // The MS/MS precursor record of one entry (the lists run in parallel,
    // one element per precursor).
    virtual uint32_t HasMsMsRecords() = 0;
    virtual uint32_t GetMsMsHeader(int32_t& code, MsMsCodePair& first, MsMsCodePair& second,
                                   uint32_t index) = 0;
    virtual uint32_t GetIsolationModes(std::vector<int32_t>& modes, uint32_t index) = 0;
    virtual uint32_t GetIsolationMasses(std::vector<std::vector<float>>& masses, uint32_t index) = 0;
    virtual uint32_t GetFragmentationModes(std::vector<int32_t>& modes, uint32_t index) = 0;
    virtual uint32_t GetFragmentationMasses(std::vector<std::vector<float>>& masses, uint32_t index) = 0;
    virtual uint32_t GetThirdModeCodes(std::vector<int32_t>& codes, uint32_t index) = 0;
    virtual uint32_t GetThirdValues(std::vector<std::vector<float>>& values, uint32_t index) = 0;
    virtual uint32_t GetFloatPairs(std::vector<MsMsFloatPair>& pairs, uint32_t index) = 0;

    // Keyed parameter values of one entry.
    virtual uint32_t HasParameter(int32_t key) = 0;
    virtual uint32_t GetDoubleVectorParameter(std::vector<double>& value, int32_t key,
                                              const uint32_t& index) = 0;
    virtual uint32_t GetDoubleParameter(double& value, int32_t key, const uint32_t& index) = 0;
    virtual uint32_t GetIntParameter(int32_t& value, int32_t key, const uint32_t& index) = 0;

    virtual ~IQuickInfo() = default;
};

} // namespace KORU::OMRA::READ
