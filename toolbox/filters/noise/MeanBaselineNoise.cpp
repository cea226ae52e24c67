#include "toolbox/filters/noise/MeanBaselineNoise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace KORU::QOR
{

namespace
{

// A queue of at most `capacity` entries, each pushed once: a vector and the
// index of its oldest entry.
struct SQueue
{
    struct SEntry
    {
        double value;
        int64_t index;
    };

    explicit SQueue(size_t capacity) { entries.reserve(capacity); }

    bool OldestIs(int64_t index) const { return head < entries.size() && entries[head].index == index; }

    std::vector<SEntry> entries;
    size_t head = 0;
};

// The window growth factor of a midpoint mass.
double WindowFactor(double midpoint)
{
    const double e = std::log10(midpoint) - 2.0;
    return std::pow(1.15, e >= 1.0 ? e : 1.0);
}

} // namespace

int32_t MeanBaselineWindowLength(const std::vector<double>& y, ICalibTransformation& calibrator)
{
    if (y.empty())
    {
        return 1;
    }
    const auto last = static_cast<uint32_t>(std::min<size_t>(y.size() - 1, std::numeric_limits<uint32_t>::max()));
    const double midpoint = (calibrator.IndexToMass(0u) + calibrator.IndexToMass(last)) / 2.0;
    const double f = WindowFactor(midpoint);
    const int64_t w = int64_t{static_cast<int32_t>(calibrator.MassToIndex(midpoint * f))} -
                      int64_t{static_cast<int32_t>(calibrator.MassToIndex(midpoint / f))};
    return static_cast<int32_t>(std::clamp<int64_t>(w, 1, std::numeric_limits<int32_t>::max()));
}

void MeanBaselineNoisePass(const std::vector<double>& y, const std::vector<double>& a, const std::vector<double>& b,
                           int32_t w, std::vector<double>& baseline, std::vector<double>& noise, bool useThreshold,
                           double threshold, bool absoluteDeviations)
{
    const size_t n = std::min({y.size(), a.size(), b.size()});
    baseline.assign(y.size(), 0.0);
    noise.assign(y.size(), 0.0);
    if (n == 0)
    {
        return;
    }
    const int64_t count = static_cast<int64_t>(n);
    const int64_t window = std::max<int64_t>(w, 1);
    const int64_t half = window / 2;
    // Each point enters the mean queue at most once and each centre gives at
    // most one deviation, so n entries suffice whatever the window.
    SQueue means(n);
    SQueue deviations(n);
    double meanSum = 0.0;
    uint32_t meanCount = 0;
    double deviationSum = 0.0;
    int32_t deviationCount = 0;
    double previousLimit = 0.0;
    const auto measure = [absoluteDeviations](double d) { return absoluteDeviations ? std::fabs(d) : d; };

    for (int64_t i = 0; i < count + window; ++i)
    {
        if (means.OldestIs(i - window))
        {
            meanSum -= means.entries[means.head++].value;
            --meanCount;
        }
        if (deviations.OldestIs(i - window))
        {
            deviationSum -= deviations.entries[deviations.head++].value;
            --deviationCount;
        }
        const bool inData = i < count;
        const auto ui = static_cast<size_t>(i);
        const double limit = inData ? (2.0 / 3.0) * b[ui] : 0.0;
        bool entered = false;
        if (inData && (!useThreshold || y[ui] > threshold) && measure(y[ui] - a[ui]) <= limit)
        {
            means.entries.push_back({y[ui], i});
            meanSum += y[ui];
            ++meanCount;
            entered = true;
        }
        const double mean = meanCount == 0 ? 0.0 : meanSum / meanCount;
        const int64_t centre = i - half;
        double level = 0.0;
        if (i >= half)
        {
            if ((entered || !inData) && centre < count)
            {
                const double d = measure(y[static_cast<size_t>(centre)] - mean);
                if (d <= limit && !(i > window && d > previousLimit))
                {
                    deviations.entries.push_back({d * d, i});
                    deviationSum += d * d;
                    ++deviationCount;
                }
            }
            const double quotient = deviationSum / std::max(deviationCount, 1);
            level = 3.0 * std::sqrt(quotient > 0.0 ? quotient : 0.0);
            if (centre < count)
            {
                baseline[static_cast<size_t>(centre)] = mean;
            }
        }
        previousLimit = (2.0 / 3.0) * level;
        if (i >= window)
        {
            noise[static_cast<size_t>(i - window)] = level;
        }
    }
}

std::vector<std::vector<double>> MeanBaselineNoiseIterate(const std::vector<double>& y,
                                                          ICalibTransformation& calibrator, bool keepBaseline,
                                                          bool recordPasses, bool useThreshold, double threshold)
{
    std::vector<std::vector<double>> result;
    const size_t n = y.size();
    if (n == 0)
    {
        if (!recordPasses)
        {
            result.resize(keepBaseline ? 2 : 1);
        }
        return result;
    }
    std::vector<double> values(y);
    for (double& v : values)
    {
        if (v < kMeanBaselineZeroBelow)
        {
            v = 0.0;
        }
    }
    const int32_t window = MeanBaselineWindowLength(values, calibrator);
    std::vector<double> a(n, 0.0);
    std::vector<double> b(n, *std::max_element(values.begin(), values.end()));
    std::vector<double> c;
    std::vector<double> d;
    double previousChange = std::numeric_limits<double>::max();
    double reference = 1.0;
    for (uint32_t pass = 0; pass < kMeanBaselineMaxPasses; ++pass)
    {
        MeanBaselineNoisePass(values, a, b, window, c, d, useThreshold, threshold, false);
        double change = 0.0;
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            change += std::fabs(a[i] - c[i]);
            sum += c[i];
        }
        change /= static_cast<double>(n);
        if (pass == 0)
        {
            reference = std::max(1.0, sum / static_cast<double>(n));
        }
        if (change > previousChange)
        {
            c = a;
            d = b;
            break;
        }
        if (recordPasses)
        {
            result.push_back(c);
            result.push_back(d);
        }
        if (change / reference < 0.06)
        {
            break;
        }
        a.swap(c);
        b.swap(d);
        previousChange = change;
        if (pass + 1 == kMeanBaselineMaxPasses)
        {
            // The 20th pass's series are the final ones.
            c = a;
            d = b;
        }
    }
    if (!recordPasses)
    {
        if (keepBaseline)
        {
            result.push_back(std::move(c));
        }
        result.push_back(std::move(d));
    }
    return result;
}

} // namespace KORU::QOR
