#include "toolbox/peaks/results/BasePeakFinderResult.h"

#include <algorithm>

namespace KORU::QOR
{

uint32_t CBasePeakFinderResult::RemovePeaks(std::vector<uint32_t>& positions)
{
    if (positions.empty())
    {
        return 1;
    }
    const uint32_t n = GetNumPeaks();
    if (std::any_of(positions.begin(), positions.end(), [n](uint32_t p) { return p >= n; }))
    {
        return kPeakPositionOutside;
    }
    if (!std::is_sorted(positions.begin(), positions.end()))
    {
        std::sort(positions.begin(), positions.end());
    }
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());

    const auto m = static_cast<uint32_t>(positions.size());
    if (m == n)
    {
        Resize(0);
        return 1;
    }
    // Compact: every peak that is not listed moves down to the next free
    // position. The cursor is compared only while it is before the end of
    // the list.
    auto cursor = positions.cbegin();
    uint32_t source = 0;
    for (uint32_t target = 0; target < n - m; ++target)
    {
        while (cursor != positions.cend() && source == *cursor)
        {
            ++source;
            ++cursor;
        }
        if (source != target)
        {
            CopyPeak(source, target);
        }
        ++source;
    }
    Resize(n - m);
    return 1;
}

} // namespace KORU::QOR
