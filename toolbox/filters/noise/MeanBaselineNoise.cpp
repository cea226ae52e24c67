#include "toolbox/filters/noise/MeanBaselineNoise.h"

#include "toolbox/core/LargeVector.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <thread>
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

// The hand-over between two passes that run at once, the later one on the
// series of the earlier: the steps the earlier has done, the steps this
// one has done, and whether the passes are to stop. Without them a pass
// runs on series that are complete.
struct SPassSync
{
    const std::atomic<int64_t>* inputDone = nullptr;
    std::atomic<int64_t>* done = nullptr;
    const std::atomic<bool>* cancelled = nullptr;
};

// What the estimate judges a pass by: the sum over the points of the
// absolute change of the baseline from the pass's input to its output, and
// the sum of the output baseline, each added up in the order of the points.
struct SPassSums
{
    double change = 0.0;
    double sum = 0.0;
};

// One pass (see MeanBaselineNoisePass) over the values of y, with values
// below kMeanBaselineZeroBelow taken as 0.0 when `zeroLow` is set; false
// when the sync's cancel stopped it. With kSums the pass also adds up its
// sums as it writes each baseline value, instead of a second sweep over
// both baselines after it.
template <bool kSums = false>
bool Pass(const std::vector<double>& y, const std::vector<double>& a, const std::vector<double>& b, int32_t w,
          std::vector<double>& baseline, std::vector<double>& noise, bool useThreshold, double threshold,
          bool absoluteDeviations, bool zeroLow, SPassWork& work, const SPassSync& sync = {},
          SPassSums* sums = nullptr);

// The steps of a pass between two hand-overs.
constexpr int64_t kPassChunk = 8192;
// Below this many points the passes run one after the other: the start of
// a second thread (on a loaded machine, a wait for it) costs more than a
// shorter spectrum gains.
constexpr size_t kPipelineMinimum = 262144;

// The window growth factor of a midpoint mass.
double WindowFactor(double midpoint)
{
    const double e = std::log10(midpoint) - 2.0;
    return std::pow(1.15, e >= 1.0 ? e : 1.0);
}

// A value as the estimate counts it: 0.0 below kMeanBaselineZeroBelow,
// else itself (NaN too). As a mask on the bits rather than a branch: the
// values of a baseline-corrected spectrum cross the limit at random, and a
// branch on them is mispredicted half the time.
inline double CountedValue(double v)
{
    const uint64_t keep = uint64_t{0} - static_cast<uint64_t>(!(v < kMeanBaselineZeroBelow));
    return std::bit_cast<double>(std::bit_cast<uint64_t>(v) & keep);
}

// The largest value of y as the passes count it (below
// kMeanBaselineZeroBelow as 0.0), starting from y[0]'s: NaN when y[0] is
// NaN, as a running maximum by `<` stays there; other NaN never enter. Four
// running maxima over every fourth point, joined by the same rule, give the
// same value as one over all points (the counted values are never -0.0, so
// equal values have equal bits), without one comparison waiting for the
// one before.
double LargestCounted(const std::vector<double>& y)
{
    const double first = CountedValue(y[0]);
    double lanes[4] = {first, first, first, first};
    const size_t n = y.size();
    const double* p = y.data();
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        for (size_t k = 0; k < 4; ++k)
        {
            const double v = CountedValue(p[i + k]);
            lanes[k] = lanes[k] < v ? v : lanes[k];
        }
    }
    for (; i < n; ++i)
    {
        const double v = CountedValue(p[i]);
        lanes[0] = lanes[0] < v ? v : lanes[0];
    }
    double largest = lanes[0];
    for (size_t k = 1; k < 4; ++k)
    {
        largest = largest < lanes[k] ? lanes[k] : largest;
    }
    return largest;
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

template <bool kSums>
bool Pass(const std::vector<double>& y, const std::vector<double>& a, const std::vector<double>& b, int32_t w,
          std::vector<double>& baseline, std::vector<double>& noise, bool useThreshold, double threshold,
          bool absoluteDeviations, bool zeroLow, SPassWork& work, const SPassSync& sync, SPassSums* sums)
{
    const size_t n = std::min({y.size(), a.size(), b.size()});
    SizeOutput(baseline, y.size(), n);
    SizeOutput(noise, y.size(), n);
    if (n == 0)
    {
        return true;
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
    double change = 0.0;
    double sum = 0.0;
    const auto measure = [absoluteDeviations](double d) { return absoluteDeviations ? std::fabs(d) : d; };

    const int64_t total = count + window;
    for (int64_t start = 0; start < total; start += kPassChunk)
    {
        const int64_t end = std::min(start + kPassChunk, total);
        if (sync.inputDone != nullptr)
        {
            // The steps up to end read the series of the earlier pass up to
            // index end - 1, whose noise that pass writes at step end - 1 +
            // window.
            const int64_t needed = std::min(end + window, total);
            while (sync.inputDone->load(std::memory_order_acquire) < needed)
            {
                if (sync.cancelled->load(std::memory_order_relaxed))
                {
                    return false;
                }
                std::this_thread::yield();
            }
        }
        if (sync.cancelled != nullptr && sync.cancelled->load(std::memory_order_relaxed))
        {
            return false;
        }
        for (int64_t i = start; i < end; ++i)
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
                    bool enters = (entered || !inData) && d <= limit;
                    // The previous noise comes from the running sum of the step
                    // before through a division and a root: as a selection this
                    // test would chain the steps one after the other, as a
                    // branch (rarely taken) it lets them overlap.
                    if (__builtin_expect(d > previousLimit, 0) && i > window)
                    {
                        enters = false;
                    }
                    deviationSum += deviations.Offer(enters, d * d, i, deviationCount);
                    pBaseline[centre] = mean;
                    if constexpr (kSums)
                    {
                        // The centres come in the order of the points.
                        change += std::fabs(pa[centre] - mean);
                        sum += mean;
                    }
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
        if (sync.done != nullptr)
        {
            sync.done->store(end, std::memory_order_release);
        }
    }
    if constexpr (kSums)
    {
        sums->change = change;
        sums->sum = sum;
    }
    return true;
}

// The passes of MeanBaselineNoiseIterate (without recorded passes) two at
// a time on the caller's threads: pass p + 1 runs on the series of pass p
// as they come, a window behind it, and pass p + 2 starts once pass p is
// judged. Each pass computes what it computes alone, and the passes are
// judged one after the other in their order, so that the series are those
// of the passes one after the other, bit for bit; a pass begun beyond the
// last is dropped. Three pairs of series: the input of the pass being
// judged (the result when it diverges), its output and the output of the
// pass after it.
void IteratePipelined(const std::vector<double>& y, int32_t window, double largest, bool useThreshold,
                      double threshold, std::vector<double>& baseline, std::vector<double>& noise)
{
    const size_t n = y.size();
    constexpr uint32_t kPairs = 3;
    std::vector<double> bases[kPairs];
    std::vector<double> noises[kPairs];
    // Six fresh arrays of the spectrum's length: taken in large pages where
    // the system offers them. The passes write every index of theirs.
    for (uint32_t k = 0; k + 1 < kPairs; ++k)
    {
        AssignLarge(bases[k], n, 0.0);
        AssignLarge(noises[k], n, 0.0);
    }
    // The input of the first pass is the output of pass -1.
    AssignLarge(bases[kPairs - 1], n, 0.0);
    AssignLarge(noises[kPairs - 1], n, largest);
    const int64_t total = static_cast<int64_t>(n) + std::max<int64_t>(window, 1);
    std::atomic<int64_t> done[kPairs];
    for (uint32_t k = 0; k < kPairs; ++k)
    {
        done[k].store(k + 1 == kPairs ? total : 0);
    }
    const auto capacity = static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(window, 1), static_cast<int64_t>(n)));
    SPassWork work[2];
    for (SPassWork& w : work)
    {
        w.means.Reset(capacity);
        w.deviations.Reset(capacity);
    }
    std::atomic<uint32_t> judged{0};
    std::atomic<bool> stopped{false};
    uint32_t resultPair = kPairs - 1;
    double previousChange = std::numeric_limits<double>::max();
    double reference = 1.0;
    const auto waitFor = [&](uint32_t passes)
    {
        while (judged.load(std::memory_order_acquire) < passes && !stopped.load(std::memory_order_acquire))
        {
            std::this_thread::yield();
        }
        return !stopped.load(std::memory_order_acquire);
    };

    // Two workers at most, and no more than the caller's threads: a thread
    // without a pass would only be waited for at the end of the region.
    const int team = std::min(omp_get_max_threads(), 2);
#pragma omp parallel num_threads(team)
    {
        const auto workers = static_cast<uint32_t>(std::min(omp_get_num_threads(), 2));
        const auto me = static_cast<uint32_t>(omp_get_thread_num());
        for (uint32_t pass = me; me < workers && pass < kMeanBaselineMaxPasses; pass += workers)
        {
            // The pair this pass writes held the output of pass - 3, the
            // input of pass - 2: it is free once pass - 2 is judged.
            if (pass >= 2 && !waitFor(pass - 1))
            {
                break;
            }
            const uint32_t out = pass % kPairs;
            const uint32_t in = (pass + kPairs - 1) % kPairs;
            const SPassSync sync{&done[in], &done[out], &stopped};
            SPassSums sums;
            if (!Pass<true>(y, bases[in], noises[in], window, bases[out], noises[out], useThreshold, threshold,
                            false, true, work[me], sync, &sums))
            {
                break;
            }
            const double change = sums.change / static_cast<double>(n);
            const double sum = sums.sum;
            if (!waitFor(pass))
            {
                break;
            }
            // Judged in the order of the passes, as one after the other.
            bool stop = false;
            if (pass == 0)
            {
                reference = std::max(1.0, sum / static_cast<double>(n));
            }
            if (change > previousChange)
            {
                resultPair = in;
                stop = true;
            }
            else if (change / reference < 0.06 || pass + 1 == kMeanBaselineMaxPasses)
            {
                resultPair = out;
                stop = true;
            }
            previousChange = change;
            // The pair that pass + 2 writes starts empty for its reader.
            done[(pass + 2) % kPairs].store(0, std::memory_order_relaxed);
            if (stop)
            {
                stopped.store(true, std::memory_order_release);
            }
            judged.store(pass + 1, std::memory_order_release);
            if (stop)
            {
                break;
            }
        }
    }
    baseline = std::move(bases[resultPair]);
    noise = std::move(noises[resultPair]);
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
    const double largest = LargestCounted(y);
    const int32_t window = MeanBaselineWindowLength(y, calibrator);
    if (!recordPasses && n >= kPipelineMinimum && omp_get_max_threads() >= 2 && !omp_in_parallel())
    {
        std::vector<double> noise;
        std::vector<double> baseline;
        IteratePipelined(y, window, largest, useThreshold, threshold, baseline, noise);
        if (keepBaseline)
        {
            result.push_back(std::move(baseline));
        }
        result.push_back(std::move(noise));
        return result;
    }
    std::vector<double> a(n, 0.0);
    std::vector<double> b(n, largest);
    std::vector<double> c;
    std::vector<double> d;
    SPassWork work;
    double previousChange = std::numeric_limits<double>::max();
    double reference = 1.0;
    for (uint32_t pass = 0; pass < kMeanBaselineMaxPasses; ++pass)
    {
        SPassSums sums;
        Pass<true>(y, a, b, window, c, d, useThreshold, threshold, false, true, work, {}, &sums);
        const double change = sums.change / static_cast<double>(n);
        const double sum = sums.sum;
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
