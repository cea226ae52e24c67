/*
 * Estimates a noise level and a noise function from the median intensities of equally wide x
 * segments. Estimate works on copies: non-finite points go first, then the flanks of peaks; after
 * that edges are laid, medians taken, the ramp applied, and the mean and the function formed from
 * the resulting levels. x and y run in parallel, so both removal steps compact them together. The
 * points must come in ascending x, because the segments are filled in one forward walk.
 */
#include "toolbox/filters/estimators/HistogramNoiseV3.h"

#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/numerics/OrderStatistics.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

constexpr uint64_t kSegmentDivisor = 500;

// Removes the points whose intensity is not finite, with their x: such a
// value is no measurement, and a NaN would make a segment's median NaN.
void DropNonFinitePoints(std::vector<double>& x, std::vector<double>& y)
{
    // Compacts in place: kept never exceeds i, so no value is overwritten before it is read. x
    // must be at least as long as y, which Estimate ensures by cutting its copy.
    size_t kept = 0;
    for (size_t i = 0; i < y.size(); ++i)
    {
        if (std::isfinite(y[i]))
        {
            x[kept] = x[i];
            y[kept] = y[i];
            ++kept;
        }
    }
    x.resize(kept);
    y.resize(kept);
}

} // namespace

uint32_t CHistogramNoiseV3::Estimate(const std::vector<double>& x, const std::vector<double>& y, double start,
                                     double end, uint64_t maxSegments, double floor,
                                     const std::vector<double>& floorRamp, double flankFactor,
                                     uint32_t minRunLength, double& level, CFunction& function) const
{
    if (x.size() < y.size())
    {
        return kNoiseSegmentsFailed;
    }
    RegisterNoiseEstimatorServices();
    // The copies hold the points of y; a longer x contributes only the
    // abscissae of those points.
    std::vector<double> xc(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(y.size()));
    std::vector<double> yc = y;
    DropNonFinitePoints(xc, yc);
    RemovePeakRuns(xc, yc, flankFactor, minRunLength);

    std::vector<double> edges;
    // The segment count comes from the full y, not from the points left after the two removals, so
    // dropping points does not make the segments coarser.
    SegmentEdges(y.size(), edges, start, end, maxSegments, kSegmentDivisor);
    std::vector<double> positions;
    std::vector<double> levels;
    SegmentMedians(xc, yc, edges, positions, levels, floor);
    ApplyNoiseFloorRamp(floorRamp, positions, levels);
    level = MeanNoiseLevel(levels);
    return BuildNoiseFunction(kNoiseFunctionAkimaNoUndershoot, positions, levels, floor, function);
}

void CHistogramNoiseV3::RemovePeakRuns(std::vector<double>& x, std::vector<double>& y, double flankFactor,
                                       uint32_t minRunLength)
{
    const size_t n = y.size();
    if (x.size() != n || n <= 2)
    {
        return;
    }
    std::vector<uint32_t> marks(n, 0);
    for (size_t i = 1; i + 1 < n; ++i)
    {
        if (!(y[i - 1] < y[i] && y[i] > y[i + 1]))
        {
            continue;
        }
        // Each walk marks the nearer of the two points it compares, so the point where it stops
        // stays unmarked. With flankFactor 0.9 and y = 1, 5, 10, 5, 4.8, 4.7 the maximum at index
        // 2 marks indices 1 and 2; the right walk ends because 4.8 >= 4.5.
        for (size_t k = i; k-- > 0;)
        {
            if (y[k] >= flankFactor * y[k + 1])
            {
                break;
            }
            marks[k + 1] = 1;
        }
        for (size_t j = i + 1; j + 1 < n; ++j)
        {
            if (y[j] >= flankFactor * y[j - 1])
            {
                break;
            }
            marks[j - 1] = 1;
        }
    }
    // Two passes turn the marks into run lengths: 0 1 1 1 0 becomes 0 1 2 3 0 going up and 0 3 3 3
    // 0 going down, so each point can be tested on its own.
    for (size_t k = 1; k < n; ++k)
    {
        if (marks[k] != 0)
        {
            marks[k] += marks[k - 1];
        }
    }
    for (size_t k = n - 1; k-- > 0;)
    {
        if (marks[k] != 0 && marks[k + 1] != 0)
        {
            marks[k] = marks[k + 1];
        }
    }
    size_t kept = 0;
    for (size_t k = 0; k < n; ++k)
    {
        if (marks[k] < minRunLength)
        {
            x[kept] = x[k];
            y[kept] = y[k];
            ++kept;
        }
    }
    // A minRunLength of 0 also ends here, since no mark is below 0; kept - 1 would wrap around.
    if (kept == 0)
    {
        // Nothing was compacted: the copies are as they came.
        return;
    }
    x.resize(kept - 1);
    y.resize(kept - 1);
}

void CHistogramNoiseV3::SegmentEdges(uint64_t count, std::vector<double>& edges, double start, double end,
                                     uint64_t maxSegments, uint64_t divisor)
{
    uint64_t s = 1;
    if (maxSegments > 1)
    {
        const uint64_t d = std::max<uint64_t>(1, divisor);
        const uint64_t q = count / d;
        if (q > maxSegments)
        {
            s = maxSegments;
        }
        else if (q >= 4)
        {
            s = q;
        }
        else
        {
            // Few points get finer segments: with divisor 500, 1000 points give 3 * 1000 / 500 = 6
            // segments, and 600 points give 3, raised to 4.
            s = std::max<uint64_t>(4, 3 * count / d);
        }
    }
    edges.resize(s + 1);
    for (uint64_t i = 0; i <= s; ++i)
    {
        edges[i] = start + static_cast<double>(i) * (end - start) / static_cast<double>(s);
    }
}

void CHistogramNoiseV3::SegmentMedians(const std::vector<double>& x, std::vector<double>& y,
                                       const std::vector<double>& edges, std::vector<double>& positions,
                                       std::vector<double>& levels, double floor)
{
    positions.clear();
    levels.clear();
    if (edges.size() < 2)
    {
        return;
    }
    const size_t s = edges.size() - 1;
    // The points are those of y; x is read at their indices.
    const size_t n = std::min(x.size(), y.size());
    positions.resize(s);
    levels.resize(s);
    size_t begin = 0;
    for (size_t i = 0; i < s; ++i)
    {
        size_t stop = n;
        if (i + 1 < s)
        {
            stop = begin;
            // A point exactly on an edge belongs to the segment on its left. The last segment
            // skips this walk and takes all remaining points.
            while (stop < n && x[stop] <= edges[i + 1])
            {
                ++stop;
            }
        }
        positions[i] = (edges[i] + edges[i + 1]) / 2.0;
        const size_t c = stop - begin;
        levels[i] = c == 0 ? std::max(floor, 0.0) : 2.0 * SelectKthSmallest(c / 2, c, y.data() + begin);
        begin = stop;
    }
}

} // namespace KORU::QOR
