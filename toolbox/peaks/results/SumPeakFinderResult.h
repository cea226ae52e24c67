// The column-wise peak result of the sum peak finders and the deisotoping
// (result type id 4): one vector per peak property, a column, each with a
// flag saying whether it holds values. Position p is element p of every
// column. Within a column that holds values a peak without the property
// carries -1.0 (all bits set in the integer index column), as the
// conversions from records write it.
//
// Sort keys select the columns: 0/1 mass, 2/3 area, 4/5 absolute
// intensity, 6/7 signal-to-noise ratio, 8/9 goodness, 10/11 fractional
// position.
#pragma once

#include "toolbox/core/PeakRecord.h"
#include "toolbox/peaks/results/BasePeakFinderResult.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CPeakFinderResult;
class CWispResult;

// The columns, in their order.
enum class SumColumn : uint32_t
{
    Index,
    DoubleIndex,
    Mass,
    AbsIntensity,
    ExtraIntensity,
    Fwhm,
    Area,
    LeftIndex,
    RightIndex,
    SignalToNoise,
    Goodness,
    AuxIntensity,
    LeftY,
    RightY,
};

class CSumPeakFinderResult : public CBasePeakFinderResult
{
public:
    // What a peak without the property carries in a column that holds
    // values.
    static constexpr double kMissing = -1.0;
    static constexpr uint32_t kMissingIndex = 0xFFFFFFFFu;

    CSumPeakFinderResult() = default;
    CSumPeakFinderResult(const CSumPeakFinderResult&) = default;
    CSumPeakFinderResult& operator=(const CSumPeakFinderResult& other) = default;
    ~CSumPeakFinderResult() override = default;
    explicit CSumPeakFinderResult(const CPeakFinderResult& list);
    explicit CSumPeakFinderResult(const CWispResult& wisp);
    CSumPeakFinderResult& AssignFromPeakList(const CPeakFinderResult& list);

    uint32_t GetType() const override { return kSumPeakResultType; }
    // The smallest non-zero length among the columns that hold values.
    uint32_t GetNumPeaks() const override;
    // Every column, whatever its flag; new elements 0.
    void Resize(uint32_t count) override;
    void Clear() override;
    void SetSortKey(uint32_t key) override { m_nSortKey = key; }
    uint32_t GetSortKey() const override { return m_nSortKey; }
    bool IsSortKeyUsable() const override;
    // True at once for the key it is sorted by. False, with nothing changed
    // (the key included), for a key above 11, a key column without values,
    // or a column that holds values and is not as long as the key column.
    // Otherwise one permutation reorders every column that holds values.
    bool SortByKey(uint32_t key) override;
    // Also false for a count of 0; keeps the first min(count, peaks) in key
    // order in every column that holds values.
    bool SortAndTruncate(uint32_t key, uint32_t count) override;
    bool IsSorted() const override { return m_bSorted; }
    void SetSorted(bool sorted) override { m_bSorted = sorted; }
    // In every column that holds values and reaches both positions.
    void CopyPeak(uint32_t from, uint32_t to) override;

    // NaN when the column holds no values or does not reach the position;
    // a setter stores only inside the column and leaves its flag.
    double GetMass(uint32_t position) const override;
    void SetMass(uint32_t position, double value) override;
    double GetFwhm(uint32_t position) const override;
    void SetFwhm(uint32_t position, double value) override;
    double GetAbsIntensity(uint32_t position) const override;
    void SetAbsIntensity(uint32_t position, double value) override;
    double GetArea(uint32_t position) const override;
    void SetArea(uint32_t position, double value) override;
    double GetSignalToNoise(uint32_t position) const override;
    void SetSignalToNoise(uint32_t position, double value) override;

    // The whole column when it holds values, else empty; status 1. A setter
    // replaces the column and marks it as holding values.
    uint32_t GetMasses(std::vector<double>& out) const override { return GetColumn(SumColumn::Mass, out); }
    void SetMasses(const std::vector<double>& values) override { SetColumn(SumColumn::Mass, values); }
    uint32_t GetFwhms(std::vector<double>& out) const override { return GetColumn(SumColumn::Fwhm, out); }
    void SetFwhms(const std::vector<double>& values) override { SetColumn(SumColumn::Fwhm, values); }
    uint32_t GetAbsIntensities(std::vector<double>& out) const override
    {
        return GetColumn(SumColumn::AbsIntensity, out);
    }
    void SetAbsIntensities(const std::vector<double>& values) override { SetColumn(SumColumn::AbsIntensity, values); }
    uint32_t GetAreas(std::vector<double>& out) const override { return GetColumn(SumColumn::Area, out); }
    void SetAreas(const std::vector<double>& values) override { SetColumn(SumColumn::Area, values); }
    uint32_t GetSignalToNoises(std::vector<double>& out) const override
    {
        return GetColumn(SumColumn::SignalToNoise, out);
    }
    void SetSignalToNoises(const std::vector<double>& values) override { SetColumn(SumColumn::SignalToNoise, values); }
    uint32_t GetDoubleIndexes(std::vector<double>& out) const { return GetColumn(SumColumn::DoubleIndex, out); }
    void SetDoubleIndexes(const std::vector<double>& values) { SetColumn(SumColumn::DoubleIndex, values); }
    uint32_t GetExtraIntensities(std::vector<double>& out) const { return GetColumn(SumColumn::ExtraIntensity, out); }
    void SetExtraIntensities(const std::vector<double>& values) { SetColumn(SumColumn::ExtraIntensity, values); }

    // Any double column (not the integer index column).
    uint32_t GetColumn(SumColumn column, std::vector<double>& out) const;
    void SetColumn(SumColumn column, const std::vector<double>& values);
    bool HoldsColumn(SumColumn column) const { return m_abHas[static_cast<uint32_t>(column)]; }

    // The columns in place, for the finders that fill and change them row by
    // row: the values of a double column (not the integer index column), the
    // integer index column, and the flag that says a column holds values.
    // Neither accessor changes a flag.
    std::vector<double>& ColumnValues(SumColumn column)
    {
        assert(column != SumColumn::Index);
        return Column(column);
    }
    const std::vector<double>& ColumnValues(SumColumn column) const
    {
        assert(column != SumColumn::Index);
        return Column(column);
    }
    std::vector<uint32_t>& IndexValues() { return m_vnIndex; }
    const std::vector<uint32_t>& IndexValues() const { return m_vnIndex; }
    void SetHoldsColumn(SumColumn column, bool holds) { m_abHas[static_cast<uint32_t>(column)] = holds; }

    // Names other parts of the toolbox use for the same operations.
    uint32_t GetMassColumn(std::vector<double>& out) const { return GetMasses(out); }
    uint32_t GetWidthColumn(std::vector<double>& out) const { return GetFwhms(out); }
    uint32_t GetIntensityColumn(std::vector<double>& out) const { return GetAbsIntensities(out); }
    uint32_t GetAreaColumn(std::vector<double>& out) const { return GetAreas(out); }
    uint32_t GetSignalToNoiseColumn(std::vector<double>& out) const { return GetSignalToNoises(out); }
    void SetIntensityColumn(const std::vector<double>& values) { SetAbsIntensities(values); }

    // Left and right y from the intensities at the border indexes + 0.5,
    // truncated, for the first GetNumPeaks positions that the border
    // column reaches; -1.0 borders and points outside are skipped.
    void FillBorderIntensities(const std::vector<double>* intensities) override;

    void Reserve(uint32_t count);
    // Removes elements first to last - 1 of every column at least last
    // long; nothing for first >= last.
    void ErasePeaks(uint32_t first, uint32_t last);
    // Appends every column of the other; not sorted, key 8; the flags stay.
    void AppendResult(const CSumPeakFinderResult& other);

    // The peak at a position below GetNumPeaks as a record: each column that
    // holds values and reaches it sets its property; -1.0 in the width,
    // area, border, signal-to-noise and goodness columns is skipped.
    void GetPeakRecord(uint32_t position, tagPeakFinderResult& record) const;
    // The list cleared, then one record per peak (GetNumPeaks); the sorted
    // state goes with it when this result is sorted.
    void WriteToPeakList(CPeakFinderResult& list) const;
    // Appends one record: each property it has to its column (marked as
    // holding values), -1.0 (all bits in the index) for each it lacks.
    void AppendPeakRecord(const tagPeakFinderResult& record);
    // The result cleared, then one appended record per element (the
    // peak-record part of each); the sorted state and key go with them when
    // `sorted`. The conversions of the peak list and the WISP result.
    template <class Record> void AssignRecords(const std::vector<Record>& records, bool sorted, uint32_t key);

    bool IsEqual(const CSumPeakFinderResult& other, double absMass, double absPosition, double absIntensity,
                 double relMass, double relPosition, double relIntensity, double relWidth, double relArea,
                 double relQuality) const;

private:
    static constexpr size_t kColumns = 14;

    std::vector<double>& Column(SumColumn column) { return m_avColumns[static_cast<uint32_t>(column) - 1]; }
    const std::vector<double>& Column(SumColumn column) const { return m_avColumns[static_cast<uint32_t>(column) - 1]; }
    double GetValue(SumColumn column, uint32_t position) const;
    void SetValue(SumColumn column, uint32_t position, double value);
    // Whether every column that holds values is as long as the key column.
    bool ColumnsAligned(SumColumn keyColumn) const;

    std::array<bool, kColumns> m_abHas{};
    std::vector<uint32_t> m_vnIndex;
    // Columns 1 to 13, all doubles.
    std::array<std::vector<double>, kColumns - 1> m_avColumns;
    bool m_bSorted = false;
    uint32_t m_nSortKey = kDefaultSortKey;
};

template <class Record>
void CSumPeakFinderResult::AssignRecords(const std::vector<Record>& records, bool sorted, uint32_t key)
{
    Clear();
    if (sorted)
    {
        m_bSorted = true;
        m_nSortKey = key;
    }
    Reserve(static_cast<uint32_t>(records.size()));
    for (const Record& record : records)
    {
        AppendPeakRecord(record);
    }
}

} // namespace KORU::QOR
