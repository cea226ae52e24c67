// The quick-information table of a QEL analysis through the format-neutral
// read interface: microsecond time stamps become seconds, 32-bit floats
// become doubles, and the measurement intervals can be given in m/z through
// each entry's calibration.
#pragma once

#include "dataaccess/read/QuickInfo.h"
#include "formats/qel/reader/QuickInfoCollection.h"

#include <memory>

namespace KORU::OMRA::QEL
{

class CQelReadQuickInfo : public KORU::OMRA::READ::IQuickInfo
{
public:
    // COMRAContentException "CQelReadQuickInfo::CQelReadQuickInfo" (code
    // 136) for an empty pointer.
    explicit CQelReadQuickInfo(std::shared_ptr<READ::IQuickInfoCollection> table);
    ~CQelReadQuickInfo() override = default;

    uint32_t Refresh() override;
    uint32_t GetNumberOfEntries() override;
    uint32_t HasRetentionTimes() override;
    uint32_t GetRetentionTimes(std::vector<double>& values) override;
    uint32_t HasSegmentIndexes() override;
    uint32_t GetSegmentIndexes(std::vector<uint32_t>& values) override;
    uint32_t HasSpectrumKinds() override;
    uint32_t GetSpectrumKinds(std::vector<uint32_t>& values) override;
    uint32_t HasMeasurementIntervals() override;
    uint32_t GetMeasurementIntervals(std::vector<KORU::OMRA::READ::ValueInterval>& values) override;
    uint32_t HasMZMeasurementIntervals() override;
    uint32_t GetMZMeasurementIntervals(std::vector<KORU::OMRA::READ::ValueInterval>& values) override;
    uint32_t HasFirstLineIntensities() override;
    uint32_t GetFirstLineIntensities(std::vector<double>& values) override;
    uint32_t HasMaxIntensities() override;
    uint32_t GetMaxIntensities(std::vector<double>& values) override;
    uint32_t HasSumIntensities() override;
    uint32_t GetSumIntensities(std::vector<double>& values) override;
    uint32_t HasIonPolarities() override;
    uint32_t GetIonPolarities(std::vector<int32_t>& values) override;
    uint32_t HasScanModes() override;
    uint32_t GetScanModes(std::vector<int32_t>& values) override;
    // The condition values of the table.
    uint32_t HasHighResolutionMasses() override;
    uint32_t GetHighResolutionMasses(std::vector<double>& values) override;
    // Always 2.
    uint32_t HasMSLevels() override;
    // The number of precursor masses of each spectrum as stored (0 without
    // precursor), not increased by 1: stored analyses and their readers
    // rely on this count.
    uint32_t GetMSLevels(std::vector<int32_t>& values) override;
    uint32_t HasMSPrecursors() override;
    // Per entry: the number of masses and the masses widened to doubles.
    uint32_t GetMSPrecursors(std::vector<KORU::OMRA::READ::MSPrecursorRecord>& values) override;
    uint32_t HasCalibrations() override;
    uint32_t GetCalibrations(std::vector<CalibrationTransformatorPtr>& values) override;
    uint32_t HasMsMsRecords() override;
    uint32_t GetMsMsHeader(int32_t& code, MsMsCodePair& first, MsMsCodePair& second, uint32_t index) override;
    uint32_t GetIsolationModes(std::vector<int32_t>& modes, uint32_t index) override;
    uint32_t GetIsolationMasses(std::vector<std::vector<float>>& masses, uint32_t index) override;
    uint32_t GetFragmentationModes(std::vector<int32_t>& modes, uint32_t index) override;
    uint32_t GetFragmentationMasses(std::vector<std::vector<float>>& masses, uint32_t index) override;
    uint32_t GetThirdModeCodes(std::vector<int32_t>& codes, uint32_t index) override;
    uint32_t GetThirdValues(std::vector<std::vector<float>>& values, uint32_t index) override;
    uint32_t GetFloatPairs(std::vector<MsMsFloatPair>& pairs, uint32_t index) override;
    uint32_t HasParameter(int32_t key) override;
    uint32_t GetDoubleVectorParameter(std::vector<double>& value, int32_t key,
                                      const uint32_t& index) override;
    uint32_t GetDoubleParameter(double& value, int32_t key, const uint32_t& index) override;
    uint32_t GetIntParameter(int32_t& value, int32_t key, const uint32_t& index) override;

private:
    std::shared_ptr<READ::IQuickInfoCollection> m_Table;
};

} // namespace KORU::OMRA::QEL
