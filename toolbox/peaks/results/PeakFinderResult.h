// The peak list that the peak finders hand out (result type id 1): peak
// records in position order with a sorted flag and the sort key last asked
// for.
#pragma once

#include "toolbox/core/PeakRecord.h"
#include "toolbox/peaks/results/BasePeakFinderResult.h"
#include "toolbox/peaks/results/RecordListResult.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CSumPeakFinderResult;
class CWispResult;

class CPeakFinderResult
    : public CRecordListResult<CBasePeakFinderResult, CPeakFinderResult, tagPeakFinderResult>
{
public:
    CPeakFinderResult() = default;
    CPeakFinderResult(const CPeakFinderResult& other) = default;
    CPeakFinderResult& operator=(const CPeakFinderResult& other);
    ~CPeakFinderResult() override = default;
    // One plain record per WISP record: its WISP index, mass, width,
    // absolute intensity, signal-to-noise ratio, WISP area and goodness,
    // all seven set whatever the WISP record's flags say. Not sorted, key 8.
    explicit CPeakFinderResult(const CWispResult& wisp);
    // The sum result's peaks through its own conversion.
    explicit CPeakFinderResult(const CSumPeakFinderResult& sum);
    void AssignFromWispResult(const CWispResult& wisp);
    void AssignFromSumResult(const CSumPeakFinderResult& sum);
    // The records in the column-wise form (-1.0 for what a record lacks);
    // the sorted state goes with them when the list is sorted.
    void WriteToSumResult(CSumPeakFinderResult& sum) const;

    uint32_t GetType() const override { return kPeakListResultType; }
    uint32_t GetNumPeaks() const override { return static_cast<uint32_t>(m_vPeaks.size()); }
    void Resize(uint32_t count) override { m_vPeaks.resize(count); }
    void Clear() override;
    void SetSortKey(uint32_t key) override { m_nSortKey = key; }
    uint32_t GetSortKey() const override { return m_nSortKey; }
    bool IsSortKeyUsable() const override;
    // True in every case. An empty list changes nothing, not even the key;
    // the same key on a sorted list does not sort again; keys above 11 clear
    // the sorted flag and leave the order. Records without the key's
    // property, or with NaN there, follow the others in their old order.
    bool SortByKey(uint32_t key) override;
    // False, with the key stored and the records untouched, when the key is
    // not usable; true for an empty list.
    bool SortAndTruncate(uint32_t key, uint32_t count) override;
    bool IsSorted() const override { return m_bSorted; }
    void SetSorted(bool sorted) override { m_bSorted = sorted; }
    // CopyPeak, the property accessors and their column forms come from
    // CRecordListResult over the records.

    // Left and right y from the intensities at the border indexes + 0.5,
    // truncated, where that lies inside the vector; nothing for null.
    void FillBorderIntensities(const std::vector<double>* intensities) override;
    // The absolute intensity at the peak's index (or its fractional position
    // + 0.5, truncated, when the index is unset) where that lies inside the
    // vector; nothing for null.
    void FillAbsIntensities(const std::vector<double>* intensities);
    void SetIntensitiesFromData(const std::vector<double>* intensities) { FillAbsIntensities(intensities); }
    // Every area set: fwhm * intensity * 0.4246609001440095 *
    // 2.506628274631001 when both are set, else 0.
    void ComputeGaussianAreas();

    // One record combining the peaks first to last (cut at the end); see
    // the .cpp for the rules.
    tagPeakFinderResult CombinePeaks(const std::vector<double>& weights, uint32_t first, uint32_t last) const;
    tagPeakFinderResult CombineAllPeaks(const std::vector<double>& weights) const;

    // Same count and every pair equal under the record's comparison.
    bool IsEqual(const CPeakFinderResult& other, double absMass, double absPosition, double absIntensity,
                 double relMass, double relPosition, double relIntensity, double relWidth, double relArea,
                 double relQuality) const;
    // Not sorted, key 8, every record reset; the count stays.
    void ResetAllPeaks();

    std::vector<tagPeakFinderResult> GetPeakList() const { return m_vPeaks; }
    // Replaces the records; the sorted flag and the key stay.
    void SetPeakList(const std::vector<tagPeakFinderResult>& peaks) { m_vPeaks = peaks; }
    // Direct access to the records.
    const std::vector<tagPeakFinderResult>& GetPeaks() const { return m_vPeaks; }
    std::vector<tagPeakFinderResult>& GetPeaks() { return m_vPeaks; }
    // Appends a copy; a full vector first grows to count * 3 / 2 + 100.
    void AppendPeak(const tagPeakFinderResult& peak);

    // The XML peak-list form (PeakListXml.h).
    void WriteXml(std::ostream& os, bool widthAndNoise, uint32_t method, std::string creator) const;
    uint32_t ReadXml(std::istream& is);

private:
    friend class CRecordListResult<CBasePeakFinderResult, CPeakFinderResult, tagPeakFinderResult>;
    const std::vector<tagPeakFinderResult>& RecordList() const { return m_vPeaks; }
    std::vector<tagPeakFinderResult>& RecordList() { return m_vPeaks; }

    std::vector<tagPeakFinderResult> m_vPeaks;
    bool m_bSorted = false;
    uint32_t m_nSortKey = kDefaultSortKey;
};

} // namespace KORU::QOR
