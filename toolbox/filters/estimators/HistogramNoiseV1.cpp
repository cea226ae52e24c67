#include "toolbox/filters/estimators/HistogramNoiseV1.h"

#include "toolbox/filters/estimators/HistogramNoise.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// Fewer maxima, or points in range, than this end in a simpler analysis.
constexpr size_t kLeastSegmentEntries = 30;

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

    double smallestStep = 1e300;
    for (size_t i = 1; i < n; ++i)
    {
        if (start < x[i] && x[i] < end)
        {
            smallestStep = std::min(smallestStep, std::fabs(y[i] - y[i - 1]));
        }
    }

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
#pragma omp parallel for schedule(dynamic) if (c >= 20000)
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
    for (size_t i = 1; i + 3 <= n; ++i)
    {
        if (x[i] < start)
        {
            continue;
        }
        if (x[i] > end)
        {
            break;
        }
        if (y[i] > y[i - 1] && (y[i] > y[i + 1] || (y[i] == y[i + 1] && y[i + 1] > y[i + 2])))
        {
            indices.push_back(i);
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
