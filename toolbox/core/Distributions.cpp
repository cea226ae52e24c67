#include "toolbox/core/Distributions.h"

#include "toolbox/core/ToolboxCodes.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

constexpr double kHalfSqrtPi = 0.886226925452758;

} // namespace

uint32_t CDistributions::MeanAbsoluteDifference(const std::vector<double>& values, uint32_t from, uint32_t to,
                                                uint32_t distance, double factor1, double factor2,
                                                double& result) const
{
    result = 0.0;
    // The pair count in signed 64 bits: an unsigned difference would wrap.
    const int64_t pairs = static_cast<int64_t>(to) - from - distance;
    if (to > values.size() || pairs < 1)
    {
        return CODES::kTooFewValues;
    }
    const size_t first = from;
    const size_t end = first + static_cast<size_t>(pairs);
    double sum = 0.0;
    for (size_t i = first; i < end; ++i)
    {
        sum += std::fabs(values[i + distance] - values[i]);
    }
    const double e0 = kHalfSqrtPi * sum / static_cast<double>(pairs);
    const double valueLimit = factor1 * e0;
    const double differenceLimit = factor2 * e0;
    double kept = 0.0;
    uint64_t keptCount = 0;
    for (size_t i = first; i < end; ++i)
    {
        const double a = values[i];
        const double b = values[i + distance];
        const double d = std::fabs(b - a);
        if (a < valueLimit && b < valueLimit && d < differenceLimit)
        {
            kept += d;
            ++keptCount;
        }
    }
    if (keptCount == 0)
    {
        return CODES::kTooFewValues;
    }
    result = kHalfSqrtPi * kept / static_cast<double>(keptCount);
    return CODES::kSuccess;
}

uint32_t CDistributions::MinimumVarianceMean(double* mean, const std::vector<double>& y, uint32_t start,
                                             uint32_t maxCount, uint32_t* count, uint32_t stride,
                                             bool plainVariance) const
{
    if (start >= y.size())
    {
        return CODES::kStartOutsideData;
    }
    // The stride as a signed step; positions are checked before each read,
    // so a walk downward stops at index 0 instead of wrapping.
    const int64_t step = static_cast<int32_t>(stride);
    const auto inside = [&](int64_t position) { return position >= 0 && position < static_cast<int64_t>(y.size()); };
    auto report = [&](double m, uint32_t c)
    {
        if (mean)
        {
            *mean = m;
        }
        if (count)
        {
            *count = c;
        }
    };
    const int64_t second = static_cast<int64_t>(start) + step;
    if (maxCount < 2 || !inside(second))
    {
        report(y[start], 1);
        return CODES::kSuccess;
    }
    double sum = y[start] + y[static_cast<size_t>(second)];
    double sumSquares = y[start] * y[start] + y[static_cast<size_t>(second)] * y[static_cast<size_t>(second)];
    const auto variance = [&](double m) { return std::max(sumSquares / m - (sum / m) * (sum / m), 0.0); };
    const double reference = variance(2.0);
    double best = sum / 2.0;
    uint32_t bestCount = 2;
    int64_t position = second;
    for (uint32_t m = 3; m <= maxCount; ++m)
    {
        position += step;
        if (!inside(position))
        {
            break;
        }
        const double v = y[static_cast<size_t>(position)];
        sum += v;
        sumSquares += v * v;
        const double dm = static_cast<double>(m);
        const double spread = plainVariance ? variance(dm) : variance(dm) / (dm - 1.0);
        if (spread < reference)
        {
            best = sum / dm;
            bestCount = m;
        }
    }
    report(best, bestCount);
    return CODES::kSuccess;
}

void CDistributions::PeakMoments(const std::vector<double>& y, uint32_t left, uint32_t right, double* mean,
                                 double* variance, double* deviation) const
{
    double outMean = 0.0, outVariance = 0.0, outDeviation = 0.0;
    const size_t last = y.empty() ? 0 : std::min<size_t>(right, y.size() - 1);
    if (!y.empty() && left <= last)
    {
        size_t top = left;
        double low = y[left];
        for (size_t i = left; i <= last; ++i)
        {
            low = std::min(low, y[i]);
            if (y[i] > y[top])
            {
                top = i;
            }
        }
        const double cut = low + (y[top] - low) / 2.0;
        size_t from = top;
        while (from > left && y[from - 1] > cut)
        {
            --from;
        }
        size_t to = top;
        while (to < last && y[to + 1] > cut)
        {
            ++to;
        }
        double w = 0.0, wi = 0.0;
        for (size_t i = from; i <= to; ++i)
        {
            const double weight = (y[i] - low) * (y[i] - low);
            w += weight;
            wi += weight * static_cast<double>(i);
        }
        if (w > 0.0)
        {
            outMean = wi / w;
            double wv = 0.0;
            for (size_t i = from; i <= to; ++i)
            {
                const double d = static_cast<double>(i) - outMean;
                wv += (y[i] - low) * (y[i] - low) * d * d;
            }
            outVariance = wv / w;
            outDeviation = outVariance > 0.0 ? std::sqrt(outVariance) : 0.0;
        }
    }
    if (mean)
    {
        *mean = outMean;
    }
    if (variance)
    {
        *variance = outVariance;
    }
    if (deviation)
    {
        *deviation = outDeviation;
    }
}

bool CDistributions::ParabolaThroughPoints(double x0, double y0, double x1, double y1, double x2, double y2,
                                           double& a, double& b, double& c) const
{
    const double d = (x0 - x2) * (x1 - x2) * (x0 - x1);
    if (d == 0.0)
    {
        return false;
    }
    a = ((y2 - y1) * x0 + (y1 - y0) * x2 + (y0 - y2) * x1) / d;
    b = ((y1 - y2) * x0 * x0 + (y2 - y0) * x1 * x1 + (y0 - y1) * x2 * x2) / d;
    c = (((x2 - x0) * x0 * y1 + (x1 - x2) * y0 * x1) * x2 + (x0 - x1) * x0 * x1 * y2) / d;
    return true;
}

} // namespace KORU::QOR
