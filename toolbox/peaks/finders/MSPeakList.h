// The peaks of the standard peak search: one CMSPeakEntry per peak (borders
// as data indexes, position and width on the x axis, height, area and
// signal-to-noise ratio), held in a CMSPeakList in the order the search
// appended them, that is in increasing data index of the candidate. The
// standard finder reads the list after a search and turns every entry into
// a peak record.
#pragma once

#include "toolbox/peaks/finders/SLArray.h"

#include <cstdint>

namespace KORU::QOR
{

class CMSPeakEntry
{
public:
    CMSPeakEntry() = default;
    CMSPeakEntry(const CMSPeakEntry&) = default;
    CMSPeakEntry& operator=(const CMSPeakEntry&) = default;
    virtual ~CMSPeakEntry() = default;

    int32_t m_iLeft = 0;
    int32_t m_iRight = 0;
    double m_dPosition = 0.0;
    double m_dIntensity = 0.0;
    // Width at half height, or the width the peak analysis delivered.
    double m_dWidth = 0.0;
    // A quiet NaN when the area calculator failed; 0 when not computed.
    double m_dArea = 0.0;
    double m_dSignalToNoise = 0.0;
};

class CMSPeakList : public CSLArray<CMSPeakEntry>
{
public:
    // Three-way comparison of one field: -1 when b's value is greater, 1
    // when a's is, 0 otherwise (also when either is NaN); sorting with it
    // orders ascending.
    using CompareFunction = int32_t (*)(const CMSPeakEntry* a, const CMSPeakEntry* b);

    // Sort keys.
    static constexpr uint32_t kNoSortKey = 0;
    static constexpr uint32_t kSortByPosition = 1;
    static constexpr uint32_t kSortByIntensity = 2;
    static constexpr uint32_t kSortByWidth = 3;

    CMSPeakList() = default;
    CMSPeakList(const CMSPeakList&) = default;
    CMSPeakList& operator=(const CMSPeakList&) = default;
    virtual ~CMSPeakList() = default;

    void Clear() { clear(); }
    bool HasPeaks() const { return !empty(); }

    // Stores 1, 2 or 3 as given and every other value as 0; returns the
    // comparison of that key, none for 0.
    CompareFunction SetSortKey(uint32_t key);
    uint32_t GetSortKey() const { return m_SortKey; }

    static int32_t ComparePosition(const CMSPeakEntry* a, const CMSPeakEntry* b);
    static int32_t CompareIntensity(const CMSPeakEntry* a, const CMSPeakEntry* b);
    static int32_t CompareWidth(const CMSPeakEntry* a, const CMSPeakEntry* b);

    // Erases every entry whose position equals its predecessor's; true.
    bool RemoveDuplicatePositions();

    uint32_t m_SortKey = kNoSortKey;
};

} // namespace KORU::QOR
