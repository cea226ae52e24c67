#include "toolbox/filters/estimators/HistogramNoiseV1.h"

#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/numerics/PointThreads.h"

#include <algorithm>
#include <cmath>

#include <omp.h>

namespace KORU::QOR
{

namespace
{

// Fewer maxima, or points in range, than this end in a simpler analysis.
constexpr size_t kLeastSegmentEntries = 30;

// From this many points the scans over the whole spectrum run in blocks on
// the caller's threads; the blocks' answers are joined in their order.
constexpr size_t kLeastParallelPoints = 262144;
constexpr size_t kScanBlock = 65536;

size_t ScanBlocks(size_t count)
{
    return count >= kLeastParallelPoints ? (count + kScanBlock - 1) / kScanBlock : 1;
}


// The blocks of the scan positions 1 .. end - 1.
size_t ScanBlocksBelow(size_t end)
{
    return end > 1 ? ScanBlocks(end - 1) : 1;
}

// body(block, from, to) for each of the `blocks` blocks of the positions
// 1 .. end - 1 (one block takes them all), on the caller's threads for a
// spectrum of n points.
template <class Body> void ForEachScanBlock(size_t blocks, size_t end, size_t n, Body&& body)
{
    const auto count = static_cast<int64_t>(blocks);
#pragma omp parallel for schedule(static) if (count > 1) num_threads(ThreadsForPoints(static_cast<int64_t>(n)))
    for (int64_t b = 0; b < count; ++b)
    {
        const size_t from = 1 + static_cast<size_t>(b) * kScanBlock;
        const size_t to = count > 1 ? std::min(end, from + kScanBlock) : end;
        body(static_cast<size_t>(b), from, to);
    }
}

// The smallest |y[i] - y[i-1]| over the i in 1 .. n - 1 whose x lies inside
// (start, end), 1e300 for none. A NaN never replaces the smallest so far,
// so the blocks' smallest ones give the one-by-one answer in any order.
double SmallestStepInRange(const std::vector<double>& x, const std::vector<double>& y, size_t n, double start,
                           double end)
{
    const size_t blocks = ScanBlocksBelow(n);
    std::vector<double> smallest(blocks, 1e300);
    ForEachScanBlock(blocks, n, n,
                     [&](size_t b, size_t from, size_t to)
                     {
                         double step = 1e300;
                         for (size_t i = from; i < to; ++i)
                         {
                             if (start < x[i] && x[i] < end)
                             {
                                 step = std::min(step, std::fabs(y[i] - y[i - 1]));
                             }
                         }
                         smallest[b] = step;
                     });
    double step = 1e300;
    for (const double s : smallest)
    {
        step = std::min(step, s);
    }
    return step;
}

} // namespace

uint32_t CHistogramNoise::Estimate(const std::vector<double>& x, const std::vector<double>& y, double start,
                                   double end, bool logarithmic, uint64_t maxSegments, double floor, double& level,
                                   CFunction& function) const
{
    if (x.size() < y.size())
    {
        return kNoiseSegmentsFailed;
    }
    RegisterNoiseEstimatorServices();
    std::vector<double> positions;
    std::vector<double> levels;
    EstimateSegmentLevels(x, y, start, end, logarithmic, maxSegments, floor, positions, levels);
    level = MeanNoiseLevel(levels);
    return BuildNoiseFunction(kNoiseFunctionAkima, positions, levels, floor, function);
}

void CHistogramNoise::EstimateSegmentLevels(const std::vector<double>& x, const std::vector<double>& y,
                                            double start, double end, bool logarithmic, uint64_t maxSegments,
                                            double floor, std::vector<double>& positions,
                                            std::vector<double>& levels)
{
    const size_t n = std::min(x.size(), y.size());
    std::vector<uint64_t> entries;
    FindLocalMaxima(x, y, start, end, entries);

    const double smallestStep = SmallestStepInRange(x, y, n, start, end);

    if (entries.size() < kLeastSegmentEntries)
    {
        NoiseEntriesInRange(x, n, start, end, entries);
        maxSegments = 1;
    }
    if (entries.size() < kLeastSegmentEntries)
    {
        NoiseSingleNode(x, n, entries.size(), smallestStep, floor, positions, levels);
        return;
    }

    const uint64_t c = entries.size();
    const uint64_t s = NoiseSegmentCount(c, maxSegments, 50, 150);
    std::vector<uint64_t> bounds;
    NoiseSegmentLayout(x, entries, s, c - 1, start, end, bounds, positions);
    levels.assign(s, floor);
    // The segments are independent of each other: spread over the caller's
    // threads, each gets the level it gets on one.
    RegisterNoiseEstimatorServices();
    const auto segments = static_cast<int64_t>(s);
#pragma omp parallel for schedule(dynamic) if (c >= 20000) \
    num_threads(static_cast<int>(std::clamp<int64_t>(segments, 1, omp_get_max_threads())))
    for (int64_t segment = 0; segment < segments; ++segment)
    {
        const auto k = static_cast<uint64_t>(segment);
        std::vector<double> values;
        std::vector<double> slopes;
        const uint64_t first = k == 0 ? 0 : bounds[k - 1];
        values.reserve(bounds[k] - first);
        for (uint64_t j = first; j < bounds[k]; ++j)
        {
            double v = y[entries[j]];
            if (v <= smallestStep)
            {
                v = smallestStep;
            }
            values.push_back(logarithmic ? std::log(v) : v);
        }
        std::sort(values.begin(), values.end());
        double c2 = 0.0;
        if (SortedValueSlopes(values, slopes) != 1 || TwoLineLevel(values, slopes, c2) != 1 || !std::isfinite(c2))
        {
            // A level that is not finite (the two lines parallel, or meeting
            // at an infinite abscissa) is a failed segment as well.
            levels[k] = floor;
            continue;
        }
        // The line along the steepest part passes through the highest value
        // with a slope averaged over a tenth of the segment; each strong peak
        // raises that value but hardly the slope, so the two lines meet ever
        // further left and the level falls with the number of peaks, far
        // below the noise. The lower quartile of the maxima holds the level:
        // on noise alone the two lines meet above it, and peaks leave it
        // where it is until they make three quarters of the maxima.
        c2 = std::max(c2, values[values.size() / 4]);
        levels[k] = c2 > floor ? (logarithmic ? std::exp(c2) : c2) : floor;
    }
}

void CHistogramNoise::FindLocalMaxima(const std::vector<double>& x, const std::vector<double>& y, double start,
                                      double end, std::vector<uint64_t>& indices)
{
    indices.clear();
    const size_t n = std::min(x.size(), y.size());
    if (n < 4)
    {
        return;
    }
    // The scan stops at the first point beyond the end: each block finds
    // its maxima and where it met such a point, and the blocks from the
    // first that met one on are left out.
    const size_t last = n - 2; // the scan's positions are 1 .. n - 3
    const size_t blocks = ScanBlocksBelow(last);
    std::vector<std::vector<uint64_t>> found(blocks);
    std::vector<char> stopped(blocks, 0);
    ForEachScanBlock(blocks, last, n,
                     [&](size_t b, size_t from, size_t to)
                     {
                         std::vector<uint64_t>& out = found[b];
                         for (size_t i = from; i < to; ++i)
                         {
                             if (x[i] < start)
                             {
                                 continue;
                             }
                             if (x[i] > end)
                             {
                                 stopped[b] = 1;
                                 break;
                             }
                             if (y[i] > y[i - 1] && (y[i] > y[i + 1] || (y[i] == y[i + 1] && y[i + 1] > y[i + 2])))
                             {
                                 out.push_back(i);
                             }
                         }
                     });
    size_t kept = 0;
    for (size_t b = 0; b < blocks; ++b)
    {
        kept += found[b].size();
        if (stopped[b] != 0)
        {
            break;
        }
    }
    indices.reserve(kept);
    for (size_t b = 0; b < blocks; ++b)
    {
        indices.insert(indices.end(), found[b].begin(), found[b].end());
        if (stopped[b] != 0)
        {
            break;
        }
    }
}

uint32_t CHistogramNoise::SortedValueSlopes(const std::vector<double>& values, std::vector<double>& slopes)
{
    slopes = values;
    // The segment analysis hands its values sorted already.
    if (!std::is_sorted(slopes.begin(), slopes.end()))
    {
        std::sort(slopes.begin(), slopes.end());
    }
    return SlidingSumSlopes(slopes, values.size() / 10);
}

uint32_t CHistogramNoise::TwoLineLevel(const std::vector<double>& values, const std::vector<double>& slopes,
                                       double& level)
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
    const size_t m = n / 2;
    double down = slopes[m];
    size_t downIndex = m;
    for (size_t j = m + 1; j-- > 0;)
    {
        if (slopes[j] > down)
        {
            downIndex = j;
            break;
        }
        if (slopes[j] < down)
        {
            downIndex = j;
            down = slopes[j];
        }
    }
    double up = slopes[m];
    size_t upIndex = m;
    for (size_t j = m; j < n; ++j)
    {
        if (slopes[j] > up)
        {
            upIndex = j;
            break;
        }
        if (slopes[j] < up)
        {
            upIndex = j;
            up = slopes[j];
        }
    }
    const size_t index = down > up && downIndex != 0 ? upIndex : downIndex;
    const double s = slopes[index];

    size_t kmax = n - 1;
    double dmax = slopes[n - 1];
    for (size_t k = n - 1; k-- > index;)
    {
        if (slopes[k] > dmax)
        {
            dmax = slopes[k];
            kmax = k;
        }
    }
    const double fi = static_cast<double>(index);
    const double fk = static_cast<double>(kmax);
    level = ((values[kmax] - values[index] + fi * s - fk * dmax) / (s - dmax) - fi) * s + values[index];
    return 1;
}

void CHistogramNoise::NeighbourSpacing(const std::vector<uint64_t>& indices, std::vector<uint64_t>& spacing)
{
    NoiseNeighbourSpacing(indices, spacing);
}

} // namespace KORU::QOR
