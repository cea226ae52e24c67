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

// The entries of one running sum in the order they entered: a ring over
// at most `capacity` entries. An entry enters at step i and leaves at step
// i + window, so no more than the window's length (nor more than the
// points) are ever held at once.
class CRing
{
public:
    void Reset(size_t capacity)
    {
        m_Entries.resize(std::max<size_t>(capacity, 1));
        m_nHead = 0;
        m_nSize = 0;
    }

    bool OldestIs(int64_t index) const { return m_nSize > 0 && m_Entries[m_nHead].index == index; }

    double PopOldest()
    {
        const double value = m_Entries[m_nHead].value;
        m_nHead = m_nHead + 1 == m_Entries.size() ? 0 : m_nHead + 1;
        --m_nSize;
        return value;
    }

    void Push(double value, int64_t index)
    {
        size_t tail = m_nHead + m_nSize;
        if (tail >= m_Entries.size())
        {
            tail -= m_Entries.size();
        }
        m_Entries[tail] = {value, index};
        ++m_nSize;
    }

private:
    struct SEntry
    {
        double value;
        int64_t index;
    };

    std::vector<SEntry> m_Entries;
    size_t m_nHead = 0;
    size_t m_nSize = 0;
};

// The two rings of a pass, kept over the passes of one estimate.
struct SPassWork
{
    CRing means;
    CRing deviations;
};

// One pass (see MeanBaselineNoisePass) over the values of y, with values
// below kMeanBaselineZeroBelow taken as 0.0 when `zeroLow` is set.
void Pass(const std::vector<double>& y, const std::vector<double>& a, const std::vector<double>& b, int32_t w,
          std::vector<double>& baseline, std::vector<double>& noise, bool useThreshold, double threshold,
          bool absoluteDeviations, bool zeroLow, SPassWork& work);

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
    SPassWork work;
    Pass(y, a, b, w, baseline, noise, useThreshold, threshold, absoluteDeviations, false, work);
}

namespace
{

void Pass(const std::vector<double>& y, const std::vector<double>& a, const std::vector<double>& b, int32_t w,
          std::vector<double>& baseline, std::vector<double>& noise, bool useThreshold, double threshold,
          bool absoluteDeviations, bool zeroLow, SPassWork& work)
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
    // Each point enters the mean ring at most once and each centre gives at
    // most one deviation, and an entry leaves after the window: the smaller
    // of the window and n entries suffice.
    const auto capacity = static_cast<size_t>(std::min<int64_t>(window, count));
    CRing& means = work.means;
    CRing& deviations = work.deviations;
    means.Reset(capacity);
    deviations.Reset(capacity);
    const auto value = [&y, zeroLow](size_t i) { return zeroLow && y[i] < kMeanBaselineZeroBelow ? 0.0 : y[i]; };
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
            meanSum -= means.PopOldest();
            --meanCount;
        }
        if (deviations.OldestIs(i - window))
        {
            deviationSum -= deviations.PopOldest();
            --deviationCount;
        }
        const bool inData = i < count;
        const auto ui = static_cast<size_t>(i);
        const double limit = inData ? (2.0 / 3.0) * b[ui] : 0.0;
        bool entered = false;
        const double yi = inData ? value(ui) : 0.0;
        if (inData && (!useThreshold || yi > threshold) && measure(yi - a[ui]) <= limit)
        {
            means.Push(yi, i);
            meanSum += yi;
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
                const double d = measure(value(static_cast<size_t>(centre)) - mean);
                if (d <= limit && !(i > window && d > previousLimit))
                {
                    deviations.Push(d * d, i);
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

} // namespace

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
    // The values below kMeanBaselineZeroBelow count as 0.0; the passes take
    // them so as they read y, without a copy of it.
    double largest = y[0] < kMeanBaselineZeroBelow ? 0.0 : y[0];
    for (const double v : y)
    {
        const double counted = v < kMeanBaselineZeroBelow ? 0.0 : v;
        if (largest < counted)
        {
            largest = counted;
        }
    }
    const int32_t window = MeanBaselineWindowLength(y, calibrator);
    std::vector<double> a(n, 0.0);
    std::vector<double> b(n, largest);
    std::vector<double> c;
    std::vector<double> d;
    SPassWork work;
    double previousChange = std::numeric_limits<double>::max();
    double reference = 1.0;
    for (uint32_t pass = 0; pass < kMeanBaselineMaxPasses; ++pass)
    {
        Pass(y, a, b, window, c, d, useThreshold, threshold, false, true, work);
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
