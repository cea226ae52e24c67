// The maximum structure of the candidate choice: a segment tree over a
// mass-sorted peak-point list that answers what FindHighestActivePeakPoint
// and FindStrongestPeakInRange answer, in O(log P) instead of a scan of all
// P points per call. Each leaf holds its point's intensity while the point
// is usable and its intensity is a number; each node the index of the
// strongest leaf below it, the lower index among equal intensities. The
// owner updates a point after every change of its intensity or usable flag.
#pragma once

#include "toolbox/annotation/wisp/WispWorkspace.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CWispPeakPointMaxima
{
public:
    // Over the list as it is now (empty for an empty list).
    void Build(const std::vector<tagWispPeakPoint>& list);
    // Takes the point's present intensity and usable flag.
    void Update(size_t index, const tagWispPeakPoint& point);
    size_t Size() const { return m_nPoints; }

    // FindHighestActivePeakPoint of the list the structure holds.
    int32_t Highest(const std::vector<tagWispPeakPoint>& list) const;
    // FindStrongestPeakInRange of the list: the mass window by bisection,
    // then the strongest leaf inside it.
    int32_t StrongestInRange(const std::vector<tagWispPeakPoint>& list, double low, double high) const;

private:
    // The strongest leaf of first .. end - 1, -1 when none is active.
    int32_t Strongest(size_t first, size_t end) const;
    int32_t Better(int32_t a, int32_t b) const;

    size_t m_nPoints = 0;
    size_t m_nLeaves = 0;
    // Per point: its key and whether it takes part.
    std::vector<double> m_vKeys;
    std::vector<uint8_t> m_vActive;
    // Node i has the children 2i and 2i + 1; the leaves start at m_nLeaves.
    std::vector<int32_t> m_vNodes;
};

} // namespace KORU::QOR
