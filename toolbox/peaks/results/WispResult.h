// The result of the WISP peak annotation (result type id 2): WISP records
// in position order with their own sorted flag and key, the isotope-pattern
// records over them, the spectrum's calibration and three intensity vectors
// of the finder. It is a peak list result as well; the inherited peak list
// is kept apart from the WISP records and only the operations that say so
// touch it.
//
// Sort keys: 0/1 mass, 2/3 the WISP area, 4/5 absolute intensity, 6/7
// signal-to-noise ratio, 8/9 goodness with ties broken by the WISP area,
// 10/11 the WISP index; even descending, odd ascending.
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/WispRecord.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CSumPeakFinderResult;

class CWispResult : public CRecordListResult<CPeakFinderResult, CWispResult, tagWispFinderResult>
{
public:
    CWispResult() = default;
    CWispResult(const CWispResult& other) = default;
    CWispResult& operator=(const CWispResult& other) = default;
    ~CWispResult() override = default;

    uint32_t GetType() const override { return kWispResultType; }
    uint32_t GetNumPeaks() const override { return static_cast<uint32_t>(m_vWispPeaks.size()); }
    void Resize(uint32_t count) override { m_vWispPeaks.resize(count); }
    // Empties the WISP records and the intensity vectors; not sorted, key
    // 8. The pattern records, the transformator and the peak list stay.
    void Clear() override;
    void SetSortKey(uint32_t key) override { m_nWispSortKey = key; }
    uint32_t GetSortKey() const override { return m_nWispSortKey; }
    bool IsSortKeyUsable() const override;
    // True for no records (nothing changes, not even the key); else the key
    // is stored, and false when it is not usable. Sorts even when already
    // sorted by the key.
    bool SortByKey(uint32_t key) override;
    bool SortAndTruncate(uint32_t key, uint32_t count) override;
    bool IsSorted() const override { return m_bWispSorted; }
    void SetSorted(bool sorted) override { m_bWispSorted = sorted; }
    // CopyPeak, the property accessors and their column forms come from
    // CRecordListResult over the WISP records.
    uint32_t GetGoodnesses(std::vector<double>& out) const;
    void SetGoodnesses(const std::vector<double>& values);

    std::vector<tagWispFinderResult>& GetWispPeaks() { return m_vWispPeaks; }
    const std::vector<tagWispFinderResult>& GetWispPeaks() const { return m_vWispPeaks; }
    const std::vector<tagWispFinderResult>& GetWispPeaksConst() const { return m_vWispPeaks; }
    std::vector<tagWispFinderResult> GetWispPeakList() const { return m_vWispPeaks; }
    // Replaces the records; not sorted, key 8.
    void SetWispPeaks(const std::vector<tagWispFinderResult>& peaks);
    // Appends a copy; not sorted, the key stays.
    void AppendWispPeak(const tagWispFinderResult& peak);
    void AddWispPeak(const tagWispFinderResult& peak) { AppendWispPeak(peak); }
    void ClearWispData() { Clear(); }
    // Every record reset, the count kept; not sorted, key 8.
    void ResetAllWispPeaks();

    std::vector<tagWispPatternRecord>& GetPatternRecords() { return m_vPatterns; }
    const std::vector<tagWispPatternRecord>& GetPatternRecords() const { return m_vPatterns; }
    void SetPatternRecords(const std::vector<tagWispPatternRecord>& patterns);
    // Copies the pattern records out when they were set; returns whether.
    bool CopyPatternRecords(std::vector<tagWispPatternRecord>& out) const;

    // Each given vector is copied; a null one empties its copy.
    void SetIntensityData(const std::vector<double>* first, const std::vector<double>* second,
                          const std::vector<double>* third);
    void SetStageVectors(const std::vector<double>* first, const std::vector<double>* second,
                         const std::vector<double>* third)
    {
        SetIntensityData(first, second, third);
    }
    std::vector<double> GetIntensityData1() const { return m_vIntensityData1; }
    std::vector<double> GetIntensityData2() const { return m_vIntensityData2; }
    std::vector<double> GetIntensityData3() const { return m_vIntensityData3; }

    // The calibrator as an imported calibration transformator; the previous
    // one is released. Errors of the conversion pass through.
    void SetCalibrationTransformator(const CCalibrator& calibrator);
    void AssignTransformator(PeakTransformatorPtr transformator) { m_pTransformator = std::move(transformator); }
    PeakTransformatorPtr GetCalibrationTransformator() const { return m_pTransformator; }
    // The calibrator made of the held transformator (of none too); true when
    // one is held.
    bool GetCalibrator(CCalibrator& out) const;

    // Removes weak records inside the pattern range of another record (see
    // the .cpp); nothing at all when a record lacks its mass or intensity.
    // Returns the status of the removal (1 when nothing is removed).
    uint32_t RemovePeaksWithinPatterns(double factor);
    uint32_t RemoveOverlappedPeaks(double factor) { return RemovePeaksWithinPatterns(factor); }

    // Records pairwise under IsEqualWisp, pattern records pairwise, the
    // intensity vectors (t3 absolute, t6 relative, each only above 0), the
    // sorted flags and the keys. The peak list, the pattern flag and the
    // transformator are not compared.
    bool IsEqual(const CWispResult& other, double absMass, double absPosition, double absIntensity, double relMass,
                 double relPosition, double relIntensity, double relWidth, double relArea, double relQuality) const;

    // The peak-record parts of the WISP records in the column-wise form.
    void WriteToSumResult(CSumPeakFinderResult& sum) const;

    // The WISP peak-list forms (WispResultXml.cpp). The short form's
    // two-argument variant writes XML version "1.0", no date and the
    // creator and version of the peak-list form.
    void WriteXml(std::ostream& os, const std::string& xmlVersion, const std::string& date, const std::string& creator,
                  const std::string& version, bool declaration) const;
    void WriteXml(std::ostream& os, bool declaration) const;
    void WriteXmlWithHeader(std::ostream& os, const std::string& xmlVersion, const std::string& date,
                            const std::string& creator, const std::string& version, const std::string& spectrumId,
                            uint32_t shots, double parentMass, uint32_t parentCharge, bool declaration) const;
    // Mode 0 plain rows; 9, 10 and any other mode boxed tables.
    void WriteTable(std::ostream& os, uint32_t mode) const;

private:
    friend class CRecordListResult<CPeakFinderResult, CWispResult, tagWispFinderResult>;
    const std::vector<tagWispFinderResult>& RecordList() const { return m_vWispPeaks; }
    std::vector<tagWispFinderResult>& RecordList() { return m_vWispPeaks; }

    std::vector<tagWispFinderResult> m_vWispPeaks;
    std::vector<tagWispPatternRecord> m_vPatterns;
    PeakTransformatorPtr m_pTransformator;
    std::vector<double> m_vIntensityData1;
    std::vector<double> m_vIntensityData2;
    std::vector<double> m_vIntensityData3;
    bool m_bWispSorted = false;
    uint32_t m_nWispSortKey = kDefaultSortKey;
    bool m_bHasPatterns = false;
};

} // namespace KORU::QOR
