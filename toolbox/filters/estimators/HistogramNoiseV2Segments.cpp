// The segment analysis of version 2: peaks, isotope neighbours, the slope
// regions of one segment's curve, the quantile mode and the gap filling.
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/filters/estimators/HistogramNoiseV2.h"
#include "toolbox/numerics/IndexSort.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace KORU::QOR
{

namespace
{

// Splits the peaks of a curve into segments, sorts the values of each, derives the slopes of the
// sorted curve and reads a level where that curve is flat. Segments without a usable level are
// only marked at first and filled from their neighbours at the end. The quantile mode needs the
// results of all segments before it can re-read them, so the sorted values and slopes are kept for
// the whole run. The peak finder serves twice: on the data, and on each slope curve to find the
// maxima between which the regions lie.
constexpr size_t kLeastSegmentEntries = 30;

// The slope regions of one segment's slope curve and the slope maxima not yet
// covered by one. Regions are kept in the order of their left ends, a new
// region after every region with the same left end; the right ends and left
// ends are also kept in ordered sets for the two neighbour searches. The
// pending maxima are ordered by decreasing slope (ties by increasing index)
// and, for the removal of the ones a region covers, by index.
class CSlopeRegions
{
public:
    // left and right are the two maxima the region spans, in index order. The walked span covers
    // only the part reached from the lower maximum; its end on the far side is the index where the
    // walk stopped, one past the last point it counted, so it can be -1 or the number of slopes.
    struct SRegion
    {
        int64_t left;
        int64_t right;
        double depth;
        double centre;
        int64_t walkedStart;
        int64_t walkedEnd;
    };

    // Only a reference is kept, so the slopes must outlive this object.
    explicit CSlopeRegions(const std::vector<double>& slopes) : m_Slopes(slopes) {}

    // Both containers hold the same maxima and have to change together. The value is negated so
    // that the ascending set starts with the largest slope.
    void AddPending(double value, int64_t index)
    {
        m_ByValue.emplace(-value, index);
        m_ByIndex.emplace(index, -value);
    }

    bool HasPending() const { return !m_ByValue.empty(); }
    size_t PendingCount() const { return m_ByValue.size(); }
    // Needs at least one pending maximum, and SecondPending at least two; neither checks, so
    // callers test HasPending or PendingCount first.
    int64_t FirstPending() const { return m_ByValue.begin()->second; }
    int64_t SecondPending() const { return std::next(m_ByValue.begin())->second; }
    bool HasRegions() const { return !m_Regions.empty(); }

    // The largest right end not above cur.
    bool RightEndAtOrBelow(int64_t cur, int64_t& right) const
    {
        // upper_bound finds the first right end above cur, so the one before it is the answer:
        // with right ends 4 and 9, cur = 9 gives 9 and cur = 3 gives none.
        auto it = m_RightEnds.upper_bound(cur);
        if (it == m_RightEnds.begin())
        {
            return false;
        }
        right = *std::prev(it);
        return true;
    }

    // The left end of the first region whose left end is at or above cur.
    bool LeftEndAtOrAbove(int64_t cur, int64_t& left) const
    {
        auto it = m_Regions.lower_bound(cur);
        if (it == m_Regions.end())
        {
            return false;
        }
        left = it->first;
        return true;
    }

    // Walks from `from` toward `to` while the slope stays at or below the
    // slope at `from`, adds the region with its depth and centre, and drops
    // the pending maxima it covers.
    void Add(int64_t from, int64_t to)
    {
        const int64_t lo = std::min(from, to);
        const int64_t hi = std::max(from, to);
        const int64_t step = from <= to ? 1 : -1;
        // The callers pass the lower of the two maxima as from, so its slope acts as the water
        // level and the walk ends where the curve rises above it.
        const double top = m_Slopes[static_cast<size_t>(from)];
        double area = 0.0;
        double moment = 0.0;
        int64_t i = from;
        for (; i != to + step; i += step)
        {
            const double d = m_Slopes[static_cast<size_t>(i)];
            if (d > top)
            {
                break;
            }
            // Example: slopes 5, 1, 1, 3 at indices 2 to 5, walked from 5 to 2. The water level is
            // 3, the two inner points add 2 each, and the walk stops at index 2. The area is 4 and
            // the moment 2 * 4 + 2 * 3 = 14, which gives the centre 3.5 and the depth 4 / 3.
            area += top - d;
            moment += (top - d) * static_cast<double>(i);
        }
        const int64_t stop = i;
        SRegion region;
        region.left = lo;
        region.right = hi;
        // An almost empty basin has no usable centre of gravity, and dividing by its area would
        // blow up, so the middle of the two ends is used.
        region.centre = std::fabs(area) <= 1e-8 ? static_cast<double>(lo + hi) / 2.0 : moment / area;
        // The point at from is never above its own slope, so the walk takes at least one step and
        // the divisor is not zero.
        region.depth = area / static_cast<double>(std::llabs(stop - from));
        if (from >= to)
        {
            region.walkedStart = stop;
            region.walkedEnd = hi;
        }
        else
        {
            region.walkedStart = lo;
            region.walkedEnd = stop;
        }
        // A multimap inserts after the elements of an equal key.
        m_Regions.emplace(lo, region);
        m_RightEnds.insert(hi);

        // The range includes both ends, so the maxima that bound the region leave the pending set
        // too. That is what makes the search in FindSlopeRegion end.
        auto first = m_ByIndex.lower_bound(lo);
        auto last = m_ByIndex.upper_bound(hi);
        for (auto it = first; it != last; ++it)
        {
            // m_ByIndex stores the negated value, so this rebuilds the exact key of the other set.
            // It has to happen before the entries are erased from m_ByIndex.
            m_ByValue.erase({it->second, it->first});
        }
        m_ByIndex.erase(first, last);
    }

    // The first region of the largest mean depth.
    const SRegion* Deepest() const
    {
        const SRegion* best = nullptr;
        for (const auto& entry : m_Regions)
        {
            // The strict comparison keeps the leftmost region when depths are equal.
            if (best == nullptr || entry.second.depth > best->depth)
            {
                best = &entry.second;
            }
        }
        return best;
    }

private:
    const std::vector<double>& m_Slopes;
    std::multimap<int64_t, SRegion> m_Regions;
    std::multiset<int64_t> m_RightEnds;
    std::set<std::pair<double, int64_t>> m_ByValue;
    std::map<int64_t, double> m_ByIndex;
};

// Takes its argument by value because it sorts it. The list must not be empty, which the quantile
// branch checks before calling.
double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The integer part of a non-negative quantile position, at most last.
size_t QuantileIndex(double position, size_t last)
{
    // Written as a negation so that a NaN position also ends up at index 0.
    if (!(position > 0.0))
    {
        return 0;
    }
    const double cut = std::floor(position);
    // Compares as floating point before converting, so a position too large for size_t is never
    // cast.
    return cut >= static_cast<double>(last) ? last : static_cast<size_t>(cut);
}

// Keeps the peaks (with their heights, when they have them) for which
// keep(i) holds, in their order; keep sees the original position i.
template <class Keep>
void KeepPeaks(std::vector<uint64_t>& indices, std::vector<double>& heights, bool withHeights, Keep keep)
{
    // Compacts in place: kept never passes i, so entry i is still the original when keep looks at
    // it.
    size_t kept = 0;
    for (size_t i = 0; i < indices.size(); ++i)
    {
        if (keep(i))
        {
            indices[kept] = indices[i];
            if (withHeights)
            {
                heights[kept] = heights[i];
            }
            ++kept;
        }
    }
    indices.resize(kept);
    if (withHeights)
    {
        heights.resize(kept);
    }
}

} // namespace

// Runs in three rounds over the segments: a first level for each, the optional re-reading at
// common quantiles, and the filling. A status of 1 does not mean that each segment had a level of
// its own, only that the single-node fall-back was not needed.
uint32_t CHistogramNoiseV2::EstimateSegmentLevels(const std::vector<double>& x, const std::vector<double>& y,
                                                  double start, double end, bool quantileMode, bool logarithmic,
                                                  bool usePeakHeights, bool dropIsotopeNeighbours,
                                                  uint64_t maxSegments, double floor, std::vector<double>& positions,
                                                  std::vector<double>& levels, uint64_t smallDivisor,
                                                  uint64_t largeDivisor)
{
    const size_t n = std::min(x.size(), y.size());
    // The smallest non-zero change between neighbouring points stands in for the resolution of y.
    // It becomes the least height of a peak and the lower limit of the values, and stays 0 when
    // the range holds no change.
    double smallestStep = 0.0;
    bool stepFound = false;
    for (size_t i = 1; i < n; ++i)
    {
        if (start < x[i] && x[i] < end)
        {
            const double step = std::fabs(y[i] - y[i - 1]);
            // Steps to or from a value that is not finite measure nothing.
            if (step != 0.0 && std::isfinite(step) && (!stepFound || step < smallestStep))
            {
                smallestStep = step;
                stepFound = true;
            }
        }
    }

    std::vector<uint64_t> entries;
    std::vector<double> heights;
    FindPeaks(x, y, usePeakHeights, start, end, smallestStep, entries, heights, dropIsotopeNeighbours);
    // Too few peaks for a curve: all entries in the range are analysed as one segment instead, and
    // if even those are fewer than 30 a single node is made.
    if (entries.size() < kLeastSegmentEntries)
    {
        // The points of the fall-back have no peak heights: they count with
        // their intensities, as when heights are not asked for.
        heights.clear();
        NoiseEntriesInRange(x, n, start, end, entries);
        maxSegments = 1;
        if (entries.size() < kLeastSegmentEntries)
        {
            NoiseSingleNode(x, n, entries.size(), smallestStep, floor, positions, levels);
            return kNoiseSingleNode;
        }
    }
    // Heights are used only when there is one for each entry, so heights[j] and entries[j] belong
    // to the same peak.
    const bool byHeights = usePeakHeights && heights.size() == entries.size();

    const uint64_t c = entries.size();
    const uint64_t s = NoiseSegmentCount(c, maxSegments, smallDivisor, largeDivisor);
    std::vector<uint64_t> bounds;
    NoiseSegmentLayout(x, entries, s, c, start, end, bounds, positions);
    levels.assign(s, floor);
    std::vector<std::vector<double>> sortedValues(s);
    std::vector<std::vector<double>> sortedSlopes(s);
    std::vector<double> rc(s, 0.0);
    std::vector<double> re(s, 0.0);
    std::vector<bool> failed(s, false);
    std::vector<uint64_t> failedOrder;

    for (uint64_t k = 0; k < s; ++k)
    {
        std::vector<double>& values = sortedValues[k];
        // bounds[k] is the exclusive end of segment k in the entries, so each segment starts at
        // the bound of the one before.
        const uint64_t first = k == 0 ? 0 : bounds[k - 1];
        for (uint64_t j = first; j < bounds[k]; ++j)
        {
            double v = byHeights ? heights[j] : y[entries[j]];
            if (!std::isfinite(v))
            {
                // A value that is not finite is no measurement: it would
                // break the ordering of the sort and make the level NaN.
                continue;
            }
            if (v <= smallestStep)
            {
                v = smallestStep;
            }
            values.push_back(logarithmic ? std::log(v) : v);
        }
        std::sort(values.begin(), values.end());
        if (SortedValueSlopes(values, sortedSlopes[k]) != 1)
        {
            sortedSlopes[k].clear();
            levels[k] = floor;
            failed[k] = true;
            failedOrder.push_back(k);
            continue;
        }
        int64_t index = 0;
        double b = 0.0;
        int64_t rcIndex = 0;
        int64_t reIndex = 0;
        const uint32_t status = TwoLineLevel(values, sortedSlopes[k], index, b, rcIndex, reIndex);
        const double count = static_cast<double>(values.size());
        // Turns indices into fractions of the segment so that segments of different sizes can be
        // compared: index 9 of 100 values gives 0.1, and an index of -1 gives 0.
        rc[k] = static_cast<double>(rcIndex + 1) / count;
        re[k] = static_cast<double>(reIndex + 1) / count;
        if (status != 1 || index == static_cast<int64_t>(values.size()) - 1 || b < floor)
        {
            // Marking does not stop the segment from getting a level below. That level stands if
            // no segment turns out usable, because the filling then changes nothing.
            failed[k] = true;
            failedOrder.push_back(k);
        }
        if (status != 1 || (!logarithmic && b <= floor))
        {
            levels[k] = floor;
        }
        else
        {
            levels[k] = logarithmic ? std::exp(b) : b;
        }
    }

    std::vector<double> usableRc;
    std::vector<double> usableRe;
    for (uint64_t k = 0; k < s; ++k)
    {
        if (!failed[k])
        {
            usableRc.push_back(rc[k]);
            usableRe.push_back(re[k]);
        }
    }
    if (quantileMode && !usableRc.empty())
    {
        double mc = MedianOf(usableRc);
        double me = MedianOf(usableRe);
        // Medians taken separately can cross. With mc = 0.42 and me = 0.40 the pair becomes a
        // narrow span around their middle, 0.40 to 0.42.
        if (mc >= me)
        {
            mc = std::max(0.0, (mc + me) / 2.0 - 0.01);
            me = std::min(1.0, mc + 0.02);
        }
        // Failures of the first round no longer count, since each segment is now judged again at
        // the common position.
        failedOrder.clear();
        std::fill(failed.begin(), failed.end(), false);
        for (uint64_t k = 0; k < s; ++k)
        {
            const std::vector<double>& values = sortedValues[k];
            const std::vector<double>& slopes = sortedSlopes[k];
            const size_t count = values.size();
            if (count == 0 || slopes.size() != count)
            {
                // A segment whose slopes could not be made keeps its level.
                failed[k] = true;
                failedOrder.push_back(k);
                continue;
            }
            const double fn = static_cast<double>(count);
            const size_t lo = QuantileIndex(fn * mc - 0.5, count - 1);
            const size_t hi = QuantileIndex(fn * me - 0.5, count - 1);
            // Takes the point four fifths of the way through the span. For 200 values with mc =
            // 0.25 and me = 0.75, lo is 49, hi is 149 and mid is 129.
            const size_t mid = static_cast<size_t>(
                std::floor(static_cast<double>(lo) + 0.8 * (static_cast<double>(hi) - static_cast<double>(lo))));
            // Averages over 11 points around mid when there is room, otherwise uses mid alone.
            // Asking for mid >= 10 also keeps mid - w from wrapping below zero.
            size_t w = mid >= 10 ? 5 : 0;
            if (mid + 2 * w > count - 1)
            {
                w = 0;
            }
            double sumV = 0.0;
            double sumD = 0.0;
            for (size_t i = mid - w; i <= mid + w; ++i)
            {
                sumV += values[i];
                sumD += slopes[i];
            }
            const double width = static_cast<double>(2 * w + 1);
            // Extends a straight line from mid to the end of the sorted values. With 100 values,
            // mid = 60, a mean value of 5 and a mean slope of 0.05 the estimate is 40 * 0.05 + 5 =
            // 7.
            const double estimate = (fn - static_cast<double>(mid)) * (sumD / width) + sumV / width;
            if (estimate < floor)
            {
                failed[k] = true;
                failedOrder.push_back(k);
            }
            else
            {
                levels[k] = logarithmic ? std::exp(estimate) : estimate;
            }
        }
    }

    FillFailedSegments(levels, failed, failedOrder);
    return 1;
}

// The failed flags are not changed here, so a level that was just filled never serves as a source
// for another, and the order of filling does not alter the result.
void CHistogramNoiseV2::FillFailedSegments(std::vector<double>& levels, const std::vector<bool>& failed,
                                           const std::vector<uint64_t>& order)
{
    const size_t s = std::min(levels.size(), failed.size());
    for (uint64_t f : order)
    {
        if (f >= s)
        {
            continue;
        }
        int64_t left = -1;
        for (int64_t i = static_cast<int64_t>(f) - 1; i >= 0; --i)
        {
            if (!failed[static_cast<size_t>(i)])
            {
                left = i;
                break;
            }
        }
        int64_t right = -1;
        for (uint64_t i = f + 1; i < s; ++i)
        {
            if (!failed[i])
            {
                right = static_cast<int64_t>(i);
                break;
            }
        }
        // With nothing usable on either side of a failed segment there is nothing usable at all,
        // so the remaining ones cannot be filled either.
        if (left < 0 && right < 0)
        {
            break;
        }
        if (left < 0)
        {
            levels[f] = levels[static_cast<size_t>(right)];
        }
        else if (right < 0)
        {
            levels[f] = levels[static_cast<size_t>(left)];
        }
        else
        {
            const double l = levels[static_cast<size_t>(left)];
            const double r = levels[static_cast<size_t>(right)];
            // Between a usable 2 at segment 0 and a usable 8 at segment 3, segments 1 and 2 get 4
            // and 6.
            levels[f] = l + (r - l) * static_cast<double>(static_cast<int64_t>(f) - left) /
                                static_cast<double>(right - left);
        }
    }
}

void CHistogramNoiseV2::FindPeaks(const std::vector<double>& x, const std::vector<double>& y, bool withHeights,
                                  double start, double end, double minHeight, std::vector<uint64_t>& indices,
                                  std::vector<double>& heights, bool dropIsotopeNeighbours)
{
    indices.clear();
    heights.clear();
    // An empty x means the curve has only indices; FindSlopeRegion uses this for the slopes.
    const bool ranged = !x.empty();
    const size_t n = ranged ? std::min(x.size(), y.size()) : y.size();
    if (n < 2)
    {
        return;
    }
    auto inRange = [&](size_t i) { return !ranged || (start <= x[i] && x[i] <= end); };
    // Follows the strictly falling run to its lowest point, stopping at the last index at the
    // latest.
    auto rightFoot = [&](size_t r)
    {
        while (r < n - 1 && y[r] > y[r + 1])
        {
            ++r;
        }
        return r;
    };

    if (inRange(0) && y[0] > y[1] && y[0] >= minHeight)
    {
        indices.push_back(0);
        if (withHeights)
        {
            heights.push_back(y[0] - y[1]);
        }
    }
    for (size_t i = 1; i + 1 < n; ++i)
    {
        if (ranged && x[i] < start)
        {
            continue;
        }
        if (ranged && x[i] > end)
        {
            // Leaving the loop here relies on x being in ascending order.
            break;
        }
        if (!(y[i] > y[i - 1] && y[i] >= minHeight))
        {
            continue;
        }
        // The left foot is the start of the strictly rising run that leads up to the peak; without
        // heights it is not needed and the walk is skipped.
        size_t j = i - 1;
        if (withHeights)
        {
            while (j > 0 && y[j] > y[j - 1])
            {
                --j;
            }
        }
        if (y[i] > y[i + 1])
        {
            indices.push_back(i);
            if (withHeights)
            {
                const size_t r = rightFoot(i + 1);
                // For 1, 4, 9, 3, 2, 5 the feet of the peak 9 are 1 and 2, so its height is (8 +
                // 7) / 2 = 7.5.
                heights.push_back(((y[i] - y[j]) + (y[i] - y[r])) / 2.0);
            }
        }
        else if (i + 2 < n && y[i] == y[i + 1])
        {
            size_t p = 1;
            while (y[i + p] == y[i] && i + p < n - 1)
            {
                ++p;
            }
            if (y[i + p] < y[i])
            {
                // p is the number of equal points. For 1, 5, 5, 5, 2 it is 3 and the peak is put
                // at index 2; an even plateau takes the left of its two middle points. The later
                // points of the plateau do not rise above their left neighbour, so they are not
                // reported again.
                indices.push_back(i + (p - 1) / 2);
                if (withHeights)
                {
                    const size_t r = rightFoot(i + p);
                    heights.push_back(((y[i] - y[j]) + (y[i] - y[r])) / 2.0);
                }
            }
        }
    }
    // The test allows equality, so a plateau that runs to the end, which the loop above leaves
    // out, is still reported at its last point.
    if (inRange(n - 1) && y[n - 2] <= y[n - 1] && y[n - 1] >= minHeight)
    {
        indices.push_back(n - 1);
        if (withHeights)
        {
            heights.push_back(y[n - 1] - y[n - 2]);
        }
    }
    if (ranged && dropIsotopeNeighbours)
    {
        double tolerance = 0.1;
        if (x.size() >= 2)
        {
            // Limits the tolerance to the mean point spacing: 2001 points from 100 to 200 give
            // 0.05, while a coarser grid than 0.1 keeps 0.1.
            tolerance = std::min(tolerance, (x.back() - x.front()) / static_cast<double>(x.size() - 1));
        }
        RemoveIsotopePeaks(x, y, indices, heights, tolerance);
    }
}

// Each peak is judged against the complete list and removed only afterwards, so a whole chain
// goes. Peaks at 500, 501 and 502 with a tolerance of 0.05 are all dropped, since a distance of 1
// differs from the spacing by only 0.00235.
void CHistogramNoiseV2::RemoveIsotopePeaks(const std::vector<double>& x, const std::vector<double>& y,
                                           std::vector<uint64_t>& indices, std::vector<double>& heights,
                                           double tolerance)
{
    const bool withHeights = heights.size() == indices.size();
    // Indices outside the data name no peak: they are dropped first.
    const size_t points = std::min(x.size(), y.size());
    // Has to come first, because the search below reads x and y at these indices without a check.
    KeepPeaks(indices, heights, withHeights, [&](size_t i) { return indices[i] < points; });
    const size_t m = indices.size();
    std::vector<bool> keep(m, true);
    auto partnered = [&](size_t j, double dx)
    { return std::fabs(dx - kIsotopeSpacing) < tolerance && y[indices[j]] >= 0.0; };
    for (size_t i = 0; i < m; ++i)
    {
        const double xi = x[indices[i]];
        bool drop = false;
        for (size_t j = i; j-- > 0;)
        {
            const double dx = xi - x[indices[j]];
            // Peaks lie in ascending x, so once the distance exceeds the spacing plus the
            // tolerance, those further away cannot match.
            if (dx > tolerance + kIsotopeSpacing)
            {
                break;
            }
            if (partnered(j, dx))
            {
                drop = true;
                break;
            }
        }
        for (size_t j = i + 1; !drop && j < m; ++j)
        {
            const double dx = x[indices[j]] - xi;
            if (dx > tolerance + kIsotopeSpacing)
            {
                break;
            }
            if (partnered(j, dx))
            {
                drop = true;
            }
        }
        keep[i] = !drop;
    }
    KeepPeaks(indices, heights, withHeights, [&](size_t i) { return keep[i]; });
}

uint32_t CHistogramNoiseV2::SortedValueSlopes(const std::vector<double>& values, std::vector<double>& slopes)
{
    // The derivative is made in place, so the sorted values are copied and stay intact for reading
    // the level.
    slopes = values;
    return SlidingSumSlopes(slopes, values.size() / 20);
}

// Finds the smallest slope in the flat region, goes to the steepest point at or after its centre,
// and walks back from there to the last value that still counts as flat. The two failing returns
// leave the outputs as the caller set them.
uint32_t CHistogramNoiseV2::TwoLineLevel(const std::vector<double>& values, const std::vector<double>& slopes,
                                         int64_t& index, double& level, int64_t& rcIndex, int64_t& reIndex)
{
    const size_t n = values.size();
    if (n < 3)
    {
        return kNoiseSingleNode;
    }
    if (slopes.size() != n)
    {
        return kNoiseSegmentsFailed;
    }
    size_t zeros = 0;
    while (zeros < n && slopes[zeros] == 0.0)
    {
        ++zeros;
    }
    if (zeros == n)
    {
        index = rcIndex = reIndex = 0;
        level = 0.0;
        return 1;
    }
    // A long run of exact zeros at the start is itself the flat part, so the lowest value is the
    // level. With 100 values this takes at least 26 zeros.
    if (zeros > n / 4)
    {
        index = rcIndex = reIndex = 0;
        level = values[0];
        return 1;
    }
    int64_t left = 0;
    int64_t right = 0;
    FindSlopeRegion(slopes, index, left, right, rcIndex, reIndex);

    // Clamps the ends into the slopes. Without a region both are 0, and the smallest slope is then
    // simply the first one.
    const size_t a = static_cast<size_t>(std::max<int64_t>(0, left));
    const size_t b = std::min(static_cast<size_t>(std::max<int64_t>(0, right)), n - 1);
    double s = slopes[a];
    for (size_t i = a + 1; i <= b; ++i)
    {
        if (slopes[i] < s)
        {
            s = slopes[i];
        }
    }
    const size_t from = std::min(static_cast<size_t>(std::max<int64_t>(0, index)), n - 1);
    size_t kmax = n - 1;
    // Searching downward with a strict comparison keeps the rightmost of equally steep points.
    for (size_t k = n - 1; k-- > from;)
    {
        if (slopes[k] > slopes[kmax])
        {
            kmax = k;
        }
    }
    level = values[0];
    for (size_t k = kmax + 1; k-- > 0;)
    {
        // With a smallest slope of 0.5 the limit is 2: going back over slopes of 9, 4 and 1.5 the
        // level is the value at 1.5. If no slope qualifies, the lowest value set above remains.
        if (slopes[k] <= 4.0 * s)
        {
            level = values[k];
            break;
        }
    }
    return 1;
}

// Handles the maxima from the steepest down. Each one either extends towards a neighbouring region
// whose end is higher, or starts a new region with the next pending one. Every region added covers
// the current maximum, so the list shrinks with each round.
void CHistogramNoiseV2::FindSlopeRegion(const std::vector<double>& slopes, int64_t& index, int64_t& left,
                                        int64_t& right, int64_t& walkedStart, int64_t& walkedEnd)
{
    index = left = right = walkedStart = walkedEnd = 0;
    std::vector<uint64_t> maxima;
    std::vector<double> unused;
    // The least height of 0 leaves out maxima where the slope is negative.
    FindPeaks({}, slopes, false, 0.0, 0.0, 0.0, maxima, unused, false);
    if (maxima.size() < 2)
    {
        return;
    }

    // Decreasing slope, ties by increasing index: the ascending sort of the
    // negated slopes, which keeps equal values in index order.
    std::vector<int32_t> keys;
    std::vector<double> negated;
    keys.reserve(maxima.size());
    negated.reserve(maxima.size());
    for (uint64_t m : maxima)
    {
        keys.push_back(static_cast<int32_t>(m));
        negated.push_back(-slopes[m]);
    }
    std::vector<std::pair<double, int32_t>> pairs;
    SortValueIndexPairs(keys, negated, pairs, static_cast<uint32_t>(keys.size()), 0, true);

    CSlopeRegions regions(slopes);
    for (const auto& pair : pairs)
    {
        regions.AddPending(-pair.first, pair.second);
    }
    while (regions.HasPending())
    {
        const int64_t cur = regions.FirstPending();
        const double dcur = slopes[static_cast<size_t>(cur)];
        bool added = false;
        if (regions.HasRegions())
        {
            int64_t end = 0;
            if (regions.RightEndAtOrBelow(cur, end) && dcur < slopes[static_cast<size_t>(end)])
            {
                regions.Add(cur, end);
                added = true;
            }
            // Checked even after a region was added on the left, because a maximum between two
            // regions can close the gap on both sides.
            if (regions.LeftEndAtOrAbove(cur, end) && dcur < slopes[static_cast<size_t>(end)])
            {
                regions.Add(cur, end);
                added = true;
            }
        }
        if (!added)
        {
            if (regions.PendingCount() < 2)
            {
                // A last maximum that no region takes has no partner to start
                // one from: the search ends without it.
                break;
            }
            // The second pending maximum is not steeper than the first, so the walk starts from
            // the lower side, as Add expects.
            regions.Add(regions.SecondPending(), cur);
        }
    }

    const CSlopeRegions::SRegion* deepest = regions.Deepest();
    if (deepest == nullptr)
    {
        return;
    }
    // Adding a half before the cast rounds to the nearest index: a centre of 3.5 gives 4.
    index = static_cast<int64_t>(deepest->centre + 0.5);
    left = deepest->left;
    right = deepest->right;
    walkedStart = deepest->walkedStart;
    walkedEnd = deepest->walkedEnd;
}

void CHistogramNoiseV2::NeighbourSpacing(const std::vector<uint64_t>& indices, std::vector<uint64_t>& spacing)
{
    NoiseNeighbourSpacing(indices, spacing);
}

} // namespace KORU::QOR
