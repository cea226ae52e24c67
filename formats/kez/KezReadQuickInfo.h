// The quick information of a KEZ analysis: columns copied from the spectrum
// table once, and the MS/MS records of "extension.qel" attached by spectrum
// number.
#pragma once

#include "dataaccess/MsMsPrecursor.h"
#include "dataaccess/read/QuickInfo.h"
#include "formats/kez/KezSpectrumTable.h"

#include <memory>
#include <string>
#include <vector>

namespace KORU::OMRA::KEZ
{

// The quick-information factory: builds the reader (its failures go
// through the KEZ translation).
std::shared_ptr<READ::IQuickInfo> CreateKezQuickInfo(const SpectrumTablePtr& table, const std::string& folder);

class CKezReadQuickInfo : public READ::IQuickInfo
{
public:
    CKezReadQuickInfo(const SpectrumTablePtr& table, const std::string& folder);

    uint32_t Refresh() override { return 0; }
    uint32_t GetNumberOfEntries() override { return static_cast<uint32_t>(m_pTable->size()); }
    uint32_t HasRetentionTimes() override { return 2; }
    uint32_t GetRetentionTimes(std::vector<double>& values) override;
    uint32_t HasSegmentIndexes() override { return m_bSegments ? 2 : 0; }
    uint32_t GetSegmentIndexes(std::vector<uint32_t>& values) override;
    uint32_t HasSpectrumKinds() override { return 1; }
    uint32_t GetSpectrumKinds(std::vector<uint32_t>&) override { return 1; }
    uint32_t HasMeasurementIntervals() override { return m_bIntervals ? 2 : 0; }
    uint32_t GetMeasurementIntervals(std::vector<READ::ValueInterval>& values) override;
    uint32_t HasMZMeasurementIntervals() override { return HasMeasurementIntervals(); }
    uint32_t GetMZMeasurementIntervals(std::vector<READ::ValueInterval>& values) override;
    uint32_t HasFirstLineIntensities() override { return m_bFirstPeak ? 2 : 0; }
    uint32_t GetFirstLineIntensities(std::vector<double>& values) override;
    uint32_t HasMaxIntensities() override { return m_bMaximum ? 2 : 0; }
    uint32_t GetMaxIntensities(std::vector<double>& values) override;
    uint32_t HasSumIntensities() override { return 2; }
    uint32_t GetSumIntensities(std::vector<double>& values) override;
    uint32_t HasIonPolarities() override;
    uint32_t GetIonPolarities(std::vector<int32_t>& values) override;
    uint32_t HasScanModes() override;
    uint32_t GetScanModes(std::vector<int32_t>& values) override;
    uint32_t HasHighResolutionMasses() override;
    uint32_t GetHighResolutionMasses(std::vector<double>& values) override;
    uint32_t HasMSLevels() override { return m_bMsMsLists ? 2 : 0; }
    uint32_t GetMSLevels(std::vector<int32_t>& values) override;
    uint32_t HasMSPrecursors() override { return m_bMsMsLists ? 2 : 0; }
    uint32_t GetMSPrecursors(std::vector<READ::MSPrecursorRecord>& values) override;
    uint32_t HasCalibrations() override { return 1; }
    uint32_t GetCalibrations(std::vector<CalibrationTransformatorPtr>&) override { return 1; }
    uint32_t HasMsMsRecords() override;
    uint32_t GetMsMsHeader(int32_t& code, MsMsCodePair& first, MsMsCodePair& second, uint32_t index) override;
    uint32_t GetIsolationModes(std::vector<int32_t>& modes, uint32_t index) override;
    uint32_t GetIsolationMasses(std::vector<std::vector<float>>& masses, uint32_t index) override;
    uint32_t GetFragmentationModes(std::vector<int32_t>& modes, uint32_t index) override;
    uint32_t GetFragmentationMasses(std::vector<std::vector<float>>& masses, uint32_t index) override;
    uint32_t GetThirdModeCodes(std::vector<int32_t>& codes, uint32_t index) override;
    uint32_t GetThirdValues(std::vector<std::vector<float>>& values, uint32_t index) override;
    uint32_t GetFloatPairs(std::vector<MsMsFloatPair>& pairs, uint32_t index) override;
    uint32_t HasParameter(int32_t) override { return 1; }
    uint32_t GetDoubleVectorParameter(std::vector<double>&, int32_t, const uint32_t&) override { return 1; }
    uint32_t GetDoubleParameter(double&, int32_t, const uint32_t&) override { return 1; }
    uint32_t GetIntParameter(int32_t&, int32_t, const uint32_t&) override { return 1; }

    // The MS/MS record index of every entry (0xFFFFFFFF without one).
    const std::vector<uint32_t>& GetMsMsIndexes() const { return m_MsMsIndexes; }

private:
    const EnhancedMSMSDataEx* MsMsRecord(uint32_t index) const;
    void ReadMsMsRecords(const std::string& folder);

    SpectrumTablePtr m_pTable;
    std::vector<double> m_RetentionTimes;
    std::vector<uint32_t> m_SpectrumNumbers;
    std::vector<double> m_Sums;
    std::vector<READ::ValueInterval> m_Intervals;
    std::vector<double> m_Maxima;
    std::vector<double> m_FirstPeaks;
    std::vector<std::vector<double>> m_PrecursorLists;
    std::vector<int32_t> m_MsLevels;
    std::vector<uint32_t> m_Segments;
    std::vector<int32_t> m_Polarities;
    std::vector<int32_t> m_ScanModes;
    std::vector<double> m_Conditions;
    bool m_bIntervals = false;
    bool m_bMaximum = false;
    bool m_bFirstPeak = false;
    bool m_bMsMsLists = false;
    bool m_bSegments = false;
    std::vector<EnhancedMSMSDataEx> m_MsMsRecords;
    std::vector<uint32_t> m_MsMsIndexes;
};

} // namespace KORU::OMRA::KEZ
