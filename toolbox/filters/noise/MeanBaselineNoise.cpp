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
// the values and the steps they entered at. An entry enters at step i and
// leaves at step i + window, so no more than the window's length (nor more
// than the points) are ever held at once; one slot more than that keeps
// the slot at the tail free, so that a step may write it whether or not its
// entry enters. The updates are selections rather than branches: whether a
// point enters the mean or a deviation the sum is data-dependent and not
// predictable. A free slot holds kNoStep, below every step asked for, or a
// step that has left already: neither is a step that leaves later.
class CRing
{
public:
    void Reset(size_t capacity)
    {
        m_nCapacity = capacity + 1;
        m_Values.assign(m_nCapacity, 0.0);
        m_Steps.assign(m_nCapacity, kNoStep);
        m_nHead = 0;
        m_nTail = 0;
    }

    // The value of the oldest entry when it entered at `step` (and leaves
    // now), else 0.0; subtracting 0.0 leaves any sum as it is, bit for bit.
    double TakeOldestOf(int64_t step, int32_t& count)
    {
        const bool leaves = m_Steps[m_nHead] == step;
        const double value = leaves ? m_Values[m_nHead] : 0.0;
        const size_t next = m_nHead + 1 == m_nCapacity ? 0 : m_nHead + 1;
        m_nHead = leaves ? next : m_nHead;
        count -= leaves ? 1 : 0;
        return value;
    }

    // Enters value at `step` when `enters`, and returns what the sum adds:
    // the value, or -0.0, which leaves any sum as it is, bit for bit.
    double Offer(bool enters, double value, int64_t step, int32_t& count)
    {
        m_Values[m_nTail] = value;
        m_Steps[m_nTail] = enters ? step : kNoStep;
        const size_t next = m_nTail + 1 == m_nCapacity ? 0 : m_nTail + 1;
        m_nTail = enters ? next : m_nTail;
        count += enters ? 1 : 0;
        return enters ? value : -0.0;
    }

private:
    static constexpr int64_t kNoStep = std::numeric_limits<int64_t>::min();

    std::vector<double> m_Values;
    std::vector<int64_t> m_Steps;
    size_t m_nCapacity = 1;
    size_t m_nHead = 0;
    size_t m_nTail = 0;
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

// Sizes an output of the pass to the points of y. Every index below n is
// written by the pass, so that an output that already has its size keeps
// its memory and only the indexes from n on are cleared.
void SizeOutput(std::vector<double>& out, size_t size, size_t n)
{
    if (out.size() != size)
    {
        out.assign(size, 0.0);
        return;
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), 0.0);
}

void Pass(const std::vector<double>& y, const std::vector<double>& a, const std::vector<double>& b, int32_t w,
          std::vector<double>& baseline, std::vector<double>& noise, bool useThreshold, double threshold,
          bool absoluteDeviations, bool zeroLow, SPassWork& work)
{
    const size_t n = std::min({y.size(), a.size(), b.size()});
    SizeOutput(baseline, y.size(), n);
    SizeOutput(noise, y.size(), n);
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
    const double* py = y.data();
    const double* pa = a.data();
    const double* pb = b.data();
    double* pBaseline = baseline.data();
    double* pNoise = noise.data();
    const auto value = [py, zeroLow](int64_t i) { return zeroLow && py[i] < kMeanBaselineZeroBelow ? 0.0 : py[i]; };
    double meanSum = 0.0;
    int32_t meanCount = 0;
    double deviationSum = 0.0;
    int32_t deviationCount = 0;
    double previousLimit = 0.0;
    const auto measure = [absoluteDeviations](double d) { return absoluteDeviations ? std::fabs(d) : d; };

    for (int64_t i = 0; i < count + window; ++i)
    {
        meanSum -= means.TakeOldestOf(i - window, meanCount);
        deviationSum -= deviations.TakeOldestOf(i - window, deviationCount);
        const bool inData = i < count;
        const double limit = inData ? (2.0 / 3.0) * pb[i] : 0.0;
        const double yi = inData ? value(i) : 0.0;
        const bool entered =
            inData && (!useThreshold || yi > threshold) && measure(yi - (inData ? pa[i] : 0.0)) <= limit;
        meanSum += means.Offer(entered, yi, i, meanCount);
        const double mean = meanCount == 0 ? 0.0 : meanSum / static_cast<uint32_t>(meanCount);
        const int64_t centre = i - half;
        double level = 0.0;
        if (i >= half)
        {
            if (centre < count)
            {
                const double d = measure(value(centre) - mean);
                const bool enters =
                    (entered || !inData) && d <= limit && !(i > window && d > previousLimit);
                deviationSum += deviations.Offer(enters, d * d, i, deviationCount);
                pBaseline[centre] = mean;
            }
            const double quotient = deviationSum / std::max(deviationCount, 1);
            level = 3.0 * std::sqrt(quotient > 0.0 ? quotient : 0.0);
        }
        previousLimit = (2.0 / 3.0) * level;
        if (i >= window)
        {
            pNoise[i - window] = level;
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
