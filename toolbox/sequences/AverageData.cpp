/*
 * Manages the storage of the column sums, which sit in an inline array or, above kInlineColumns,
 * in a heap block. Columns() picks the block whenever one is held, so the block pointer and the
 * column count must change together. Copying goes through CopyColumns, which allocates before it
 * alters anything; moving takes over the block and cannot throw.
 */
#include "toolbox/sequences/AverageData.h"

#include "toolbox/core/BaseException.h"

#include <algorithm>
#include <new>

namespace KORU::QOR
{

namespace
{

std::unique_ptr<double[]> Allocate(uint32_t n)
{
    try
    {
        // The trailing parentheses zero the block, which SetColumnCount relies on for sums that
        // start at 0.
        return std::unique_ptr<double[]>(new double[n]());
    }
    catch (const std::bad_alloc&)
    {
        throw EXCEPTION::COutOfMemory("CSpectraSeqOpImp", static_cast<uint32_t>(__LINE__),
                                      static_cast<uint64_t>(n) * sizeof(double));
    }
}

} // namespace

CAverageData::CAverageData(const CAverageData& other)
    : m_dPosition(other.m_dPosition), m_dCount(other.m_dCount), m_dPositionWeight(other.m_dPositionWeight),
      m_dIntensitySum(other.m_dIntensitySum), m_dWeightSum(other.m_dWeightSum)
{
    CopyColumns(other);
}

CAverageData& CAverageData::operator=(const CAverageData& other)
{
    if (this != &other)
    {
        // The only step that can throw comes first, so a failed assignment leaves the scalar sums
        // untouched too.
        CopyColumns(other);
        m_dPosition = other.m_dPosition;
        m_dCount = other.m_dCount;
        m_dPositionWeight = other.m_dPositionWeight;
        m_dIntensitySum = other.m_dIntensitySum;
        m_dWeightSum = other.m_dWeightSum;
    }
    return *this;
}

CAverageData::CAverageData(CAverageData&& other) noexcept
    : m_dPosition(other.m_dPosition), m_dCount(other.m_dCount), m_dPositionWeight(other.m_dPositionWeight),
      m_dIntensitySum(other.m_dIntensitySum), m_dWeightSum(other.m_dWeightSum),
      m_pOwned(std::move(other.m_pOwned)), m_nColumns(other.m_nColumns)
{
    // Inline sums cannot be handed over like the block, so they are copied.
    std::copy(other.m_Inline, other.m_Inline + kInlineColumns, m_Inline);
    other.m_nColumns = 0;
}

CAverageData& CAverageData::operator=(CAverageData&& other) noexcept
{
    // Without this test, moving a record onto itself would end with its column count at 0.
    if (this != &other)
    {
        m_pOwned = std::move(other.m_pOwned);
        m_nColumns = other.m_nColumns;
        std::copy(other.m_Inline, other.m_Inline + kInlineColumns, m_Inline);
        m_dPosition = other.m_dPosition;
        m_dCount = other.m_dCount;
        m_dPositionWeight = other.m_dPositionWeight;
        m_dIntensitySum = other.m_dIntensitySum;
        m_dWeightSum = other.m_dWeightSum;
        other.m_nColumns = 0;
    }
    return *this;
}

void CAverageData::SetColumnCount(uint32_t n)
{
    std::unique_ptr<double[]> owned = n > kInlineColumns ? Allocate(n) : nullptr;
    m_pOwned = std::move(owned);
    m_nColumns = n;
    std::fill(m_Inline, m_Inline + kInlineColumns, 0.0);
}

void CAverageData::CopyColumns(const CAverageData& other)
{
    // The new storage is made before the old goes, so that a failed
    // allocation leaves the record as it was.
    std::unique_ptr<double[]> owned = other.m_nColumns > kInlineColumns ? Allocate(other.m_nColumns) : nullptr;
    // Must precede the copy below, because Columns() chooses its target by this pointer.
    m_pOwned = std::move(owned);
    m_nColumns = other.m_nColumns;
    std::copy(other.Columns(), other.Columns() + m_nColumns, Columns());
}

} // namespace KORU::QOR
