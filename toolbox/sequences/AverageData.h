// The averaging record of the sequence operation filter's grid and cluster
// records (selectors 6 to 9): position, count, position weight, intensity
// and weight sums, and one sum per extra column. Up to 10 column sums live
// inside the record; 11 or more in storage of its own, so that a record
// can be copied and assigned freely.
#pragma once

#include <cstdint>
#include <memory>

namespace KORU::QOR
{

class CAverageData
{
public:
    static constexpr uint32_t kInlineColumns = 10;

    CAverageData() = default;
    CAverageData(const CAverageData& other);
    CAverageData& operator=(const CAverageData& other);
    CAverageData(CAverageData&& other) noexcept;
    CAverageData& operator=(CAverageData&& other) noexcept;
    virtual ~CAverageData() = default;

    // n column sums, all 0; storage of its own for n above 10. A failed
    // allocation throws COutOfMemory.
    void SetColumnCount(uint32_t n);
    uint32_t GetColumnCount() const { return m_nColumns; }
    // Whether the sums live in storage of the record's own.
    bool OwnsStorage() const { return m_pOwned != nullptr; }
    double* Columns() { return m_pOwned ? m_pOwned.get() : m_Inline; }
    const double* Columns() const { return m_pOwned ? m_pOwned.get() : m_Inline; }

    double m_dPosition = 0.0;
    double m_dCount = 0.0;
    double m_dPositionWeight = 0.0;
    double m_dIntensitySum = 0.0;
    double m_dWeightSum = 0.0;

private:
    void CopyColumns(const CAverageData& other);

    double m_Inline[kInlineColumns] = {};
    std::unique_ptr<double[]> m_pOwned;
    uint32_t m_nColumns = 0;
};

} // namespace KORU::QOR
