// The quick-information table of a QEL analysis: one entry per spectrum,
// kept column by column, read from "analysis.qel_xtr" (or built from
// records already held) and extended by Refresh while an acquisition
// appends entries. Besides the record columns it holds the MS/MS records and
// keyed parameter values that the writer stored as extension items of the
// entries.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "dataaccess/MsMsPrecursor.h"
#include "dataaccess/ParameterValueCollection.h"
#include "formats/qel/AcquisitionFile.h"
#include "formats/qel/QuickInfoRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KORU::OMRA::QEL
{

using FloatPair = std::pair<float, float>;
using FloatLists = std::vector<std::vector<float>>;

namespace READ
{

// "Has" operations are true when some entry's value differs from the
// column's absent value; "Get" operations replace the caller's list with a
// copy of the column. Per-entry operations refuse an index at or beyond the
// number of entries with COMRAInvalidIndexException code 32 and return
// false, output untouched, when the entry has no object of the kind.
class IQuickInfoCollection
{
public:
    virtual void Refresh() = 0;
    virtual uint32_t GetNumberOfEntries() = 0;
    virtual bool HasTimeStamps() = 0;
    virtual bool HasSegmentIndexes() = 0;
    virtual bool HasSpectrumKinds() = 0;
    virtual bool HasMeasurementIntervals() = 0;
    virtual bool HasFirstPeakIntensities() = 0;
    virtual bool HasMaximumIntensities() = 0;
    virtual bool HasIntensitySums() = 0;
    virtual bool HasPolarities() = 0;
    virtual bool HasAcquisitionKinds() = 0;
    virtual bool HasScanModes() = 0;
    virtual bool HasConditionValues() = 0;
    virtual bool HasPrecursorCounts() = 0;
    virtual bool HasPrecursorMassLists() = 0;
    virtual bool HasCalibrations() = 0;
    virtual void GetSpectrumIndexes(std::vector<uint32_t>& out) = 0;
    virtual void GetSegmentIndexes(std::vector<uint32_t>& out) = 0;
    // Microseconds.
    virtual void GetTimeStamps(std::vector<uint64_t>& out) = 0;
    virtual void GetSpectrumKinds(std::vector<uint32_t>& out) = 0;
    // On the raw axis.
    virtual void GetMeasurementIntervals(std::vector<FloatPair>& out) = 0;
    virtual void GetFirstPeakIntensities(std::vector<float>& out) = 0;
    virtual void GetMaximumIntensities(std::vector<float>& out) = 0;
    virtual void GetIntensitySums(std::vector<float>& out) = 0;
    virtual void GetPolarities(std::vector<uint32_t>& out) = 0;
    virtual void GetAcquisitionKinds(std::vector<uint32_t>& out) = 0;
    virtual void GetScanModes(std::vector<uint32_t>& out) = 0;
    virtual void GetConditionValues(std::vector<float>& out) = 0;
    virtual void GetPrecursorCounts(std::vector<uint32_t>& out) = 0;
    virtual void GetPrecursorMassLists(FloatLists& out) = 0;
    virtual void GetCalibrations(std::vector<CalibrationTransformatorPtr>& out) = 0;
    virtual bool HasMsMsRecords() = 0;
    // The header code and the record's two pairs, delivered second pair
    // first.
    virtual bool GetMsMsHeader(int32_t& code, MsMsCodePair& second, MsMsCodePair& first, uint32_t index) = 0;
    virtual bool GetMsMsList1(std::vector<int32_t>& out, uint32_t index) = 0;
    virtual bool GetMsMsList2(FloatLists& out, uint32_t index) = 0;
    virtual bool GetMsMsList3(std::vector<int32_t>& out, uint32_t index) = 0;
    virtual bool GetMsMsList4(FloatLists& out, uint32_t index) = 0;
    virtual bool GetMsMsList5(std::vector<int32_t>& out, uint32_t index) = 0;
    virtual bool GetMsMsList6(FloatLists& out, uint32_t index) = 0;
    virtual bool GetMsMsList7(std::vector<MsMsFloatPair>& out, uint32_t index) = 0;
    virtual bool HasParameter(int32_t key) = 0;
    virtual bool GetDoubleVectorParameter(std::vector<double>& out, int32_t key, uint32_t index) = 0;
    virtual bool GetDoubleParameter(double& out, int32_t key, uint32_t index) = 0;
    virtual bool GetIntParameter(int32_t& out, int32_t key, uint32_t index) = 0;
    virtual ~IQuickInfoCollection() = default;
};

} // namespace READ

// The kind GUID texts of the extension items the table takes.
inline constexpr const char* kMsMsRecordGuidText = "7F5B1FE6-8386-46A9-AF97-EB79CA9CC248";
inline constexpr const char* kIntParametersGuidText = "2A1B7298-02B6-4384-BC47-912342E9A59E";
inline constexpr const char* kDoubleParametersGuidText = "F5CA6623-AB07-4F35-9C53-0461C9140534";
inline constexpr const char* kVectorParametersGuidText = "EC8600F5-471D-4233-A9D7-38EE94935E86";

class CQuickInfoCollectionImpl : public READ::IQuickInfoCollection
{
public:
    // The open status before the companion file was opened.
    static constexpr uint32_t kNotOpened = 120;

    // Opens the folder's "analysis.qel_xtr" and loads every complete entry.
    // A file that cannot be opened leaves an empty table (warning "table
    // open failed" at level 16); errors of the head pass out after logging.
    // msmsCompatibility 1 marks analyses of the early acquisition program
    // versions whose MS/MS lists need the compatibility rule.
    CQuickInfoCollectionImpl(const std::string& folder, int32_t timeStampBase, uint32_t msmsCompatibility);
    // A fixed table of the records (no extension items, no file).
    CQuickInfoCollectionImpl(const std::vector<QuickInfoRecord>& records, int32_t timeStampBase);
    CQuickInfoCollectionImpl(const CQuickInfoCollectionImpl&) = delete;
    CQuickInfoCollectionImpl& operator=(const CQuickInfoCollectionImpl&) = delete;
    ~CQuickInfoCollectionImpl() override = default;

    void Refresh() override;
    uint32_t GetNumberOfEntries() override { return m_EntryCount; }
    bool HasTimeStamps() override;
    bool HasSegmentIndexes() override { return m_AllSegmentNumbersSet; }
    bool HasSpectrumKinds() override;
    bool HasMeasurementIntervals() override;
    bool HasFirstPeakIntensities() override;
    bool HasMaximumIntensities() override;
    bool HasIntensitySums() override;
    bool HasPolarities() override;
    bool HasAcquisitionKinds() override;
    bool HasScanModes() override;
    bool HasConditionValues() override;
    bool HasPrecursorCounts() override { return true; }
    bool HasPrecursorMassLists() override;
    bool HasCalibrations() override;
    void GetSpectrumIndexes(std::vector<uint32_t>& out) override { out = m_SpectrumIndexes; }
    void GetSegmentIndexes(std::vector<uint32_t>& out) override { out = m_SegmentIndexes; }
    void GetTimeStamps(std::vector<uint64_t>& out) override { out = m_TimeStamps; }
    void GetSpectrumKinds(std::vector<uint32_t>& out) override { out = m_SpectrumKinds; }
    void GetMeasurementIntervals(std::vector<FloatPair>& out) override { out = m_Intervals; }
    void GetFirstPeakIntensities(std::vector<float>& out) override { out = m_FirstPeakIntensities; }
    void GetMaximumIntensities(std::vector<float>& out) override { out = m_MaximumIntensities; }
    void GetIntensitySums(std::vector<float>& out) override { out = m_IntensitySums; }
    void GetPolarities(std::vector<uint32_t>& out) override { out = m_Polarities; }
    void GetAcquisitionKinds(std::vector<uint32_t>& out) override { out = m_AcquisitionKinds; }
    void GetScanModes(std::vector<uint32_t>& out) override { out = m_ScanModes; }
    void GetConditionValues(std::vector<float>& out) override { out = m_ConditionValues; }
    void GetPrecursorCounts(std::vector<uint32_t>& out) override { out = m_PrecursorCounts; }
    void GetPrecursorMassLists(FloatLists& out) override { out = m_PrecursorMasses; }
    void GetCalibrations(std::vector<CalibrationTransformatorPtr>& out) override { out = m_Calibrations; }
    bool HasMsMsRecords() override;
    bool GetMsMsHeader(int32_t& code, MsMsCodePair& second, MsMsCodePair& first, uint32_t index) override;
    bool GetMsMsList1(std::vector<int32_t>& out, uint32_t index) override;
    bool GetMsMsList2(FloatLists& out, uint32_t index) override;
    bool GetMsMsList3(std::vector<int32_t>& out, uint32_t index) override;
    bool GetMsMsList4(FloatLists& out, uint32_t index) override;
    bool GetMsMsList5(std::vector<int32_t>& out, uint32_t index) override;
    bool GetMsMsList6(FloatLists& out, uint32_t index) override;
    bool GetMsMsList7(std::vector<MsMsFloatPair>& out, uint32_t index) override;
    bool HasParameter(int32_t key) override;
    bool GetDoubleVectorParameter(std::vector<double>& out, int32_t key, uint32_t index) override;
    bool GetDoubleParameter(double& out, int32_t key, uint32_t index) override;
    bool GetIntParameter(int32_t& out, int32_t key, uint32_t index) override;

    uint32_t GetOpenStatus() const { return m_OpenStatus; }

private:
    // The decoded extension objects of one entry.
    struct EntryObjects;

    void AppendRecord(const QuickInfoRecord& record);
    void AppendObjects(EntryObjects& objects);
    EntryObjects DecodeItems(const QuickInfoEntry& entry) const;
    void ApplyInvariant();
    void CheckIndex(uint32_t index) const;
    const EnhancedMSMSDataEx* MsMsRecord(uint32_t index) const;
    bool MassListsFromPrecursors(FloatLists& out, uint32_t index) const;
    // A mass-list column of the MS/MS record at index: the precursor masses
    // under compatibility 1, the record's list (taken by lists) under 0.
    bool MsMsMassLists(FloatLists& out, uint32_t index,
                       FloatLists (EnhancedMSMSDataEx::*lists)() const) const;
    void ReserveColumns(size_t n);
    // Gives back the room the columns hold beyond their entries.
    void FitColumns();

    int32_t m_TimeStampBase = 0;
    uint32_t m_MsMsCompatibility = 0;
    uint32_t m_OpenStatus = kNotOpened;
    std::string m_Folder;
    std::unique_ptr<CAcquisitionReadableFile> m_File;
    uint32_t m_EntryCount = 0;
    bool m_AllSpectrumNumbersSet = true;
    bool m_AllSegmentNumbersSet = true;

    std::vector<uint64_t> m_TimeStamps;
    std::vector<uint32_t> m_SpectrumIndexes;
    std::vector<uint32_t> m_SegmentIndexes;
    std::vector<uint32_t> m_PrecursorCounts;
    std::vector<uint32_t> m_SpectrumKinds;
    std::vector<uint32_t> m_Polarities;
    std::vector<uint32_t> m_ScanModes;
    std::vector<uint32_t> m_AcquisitionKinds;
    std::vector<float> m_FirstPeakIntensities;
    std::vector<float> m_MaximumIntensities;
    std::vector<float> m_IntensitySums;
    std::vector<float> m_ConditionValues;
    std::vector<FloatPair> m_Intervals;
    FloatLists m_PrecursorMasses;
    std::vector<CalibrationTransformatorPtr> m_Calibrations;

    std::vector<EnhancedMSMSDataEx> m_MsMsRecords;
    std::vector<uint32_t> m_MsMsIndex;
    std::vector<ParameterValueCollectionEx<int>> m_IntParameters;
    std::vector<uint32_t> m_IntIndex;
    std::vector<ParameterValueCollectionEx<double>> m_DoubleParameters;
    std::vector<uint32_t> m_DoubleIndex;
    std::vector<ParameterValueCollectionEx<std::vector<double>>> m_VectorParameters;
    std::vector<uint32_t> m_VectorIndex;
};

} // namespace KORU::OMRA::QEL
