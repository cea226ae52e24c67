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

// The entries of one running sum, by the step they entered at. An entry
// enters at step s and leaves at step s + window, and no two steps that may
// hold an entry at once share a slot of s modulo the room (the smaller of
// the window and the points: a sum takes at most one entry per step, and
// only from a run of as many steps as there are points). A slot tells the
// value and whether its step entered, so that a step finds what leaves
// without a search. The updates are selections on the bits rather than
// branches: whether a point enters the mean or a deviation the sum is
// data-dependent and not predictable.
class CRing
{
public:
    void Reset(size_t room)
    {
        m_nRoom = std::max<size_t>(room, 1);
        m_Values.assign(m_nRoom, 0.0);
        m_Entered.assign(m_nRoom, 0);
    }

    double* Values() { return m_Values.data(); }
    uint8_t* Entered() { return m_Entered.data(); }

private:
    std::vector<double> m_Values;
    std::vector<uint8_t> m_Entered;
    size_t m_nRoom = 1;
};

// All bits set when `on`, else none.
inline uint64_t MaskOf(bool on)
{
    return uint64_t{0} - static_cast<uint64_t>(on);
}

// `a` when `on`, else `b`, by the bits.
inline double Select(bool on, double a, double b)
{
    const uint64_t m = MaskOf(on);
    return std::bit_cast<double>((std::bit_cast<uint64_t>(a) & m) | (std::bit_cast<uint64_t>(b) & ~m));
}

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
    // of the window and n slots suffice.
    const auto room = static_cast<int64_t>(std::min<int64_t>(window, count));
    CRing& means = work.means;
    CRing& deviations = work.deviations;
    means.Reset(static_cast<size_t>(room));
    deviations.Reset(static_cast<size_t>(room));
    double* const meanValues = means.Values();
    uint8_t* const meanEntered = means.Entered();
    double* const deviationValues = deviations.Values();
    uint8_t* const deviationEntered = deviations.Entered();
    const double* py = y.data();
    const double* pa = a.data();
    const double* pb = b.data();
    double* pBaseline = baseline.data();
    double* pNoise = noise.data();
    const auto value = [py, zeroLow](int64_t i) { return zeroLow ? CountedValue(py[i]) : py[i]; };
    double meanSum = 0.0;
    int32_t meanCount = 0;
    double deviationSum = 0.0;
    int32_t deviationCount = 0;
    double previousLimit = 0.0;
    double change = 0.0;
    double sum = 0.0;
    const auto measure = [absoluteDeviations](double d) { return absoluteDeviations ? std::fabs(d) : d; };
    // The slot of a step is the step modulo the room: the mean takes its
    // entries from the steps of the points, the deviations from the steps
    // of the centres in the data, from half on.
    const auto slotOf = [room](int64_t step) { return ((step % room) + room) % room; };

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
        int64_t slot = slotOf(start);
        int64_t leavingSlot = slotOf(start - window);
        for (int64_t i = start; i < end; ++i)
        {
            // The entries of step i - window leave: subtracting 0.0 where
            // none does leaves a sum as it is, bit for bit.
            const int64_t leaving = i - window;
            const bool meanLeaves = (leaving >= 0) & (meanEntered[leavingSlot] != 0);
            meanSum -= Select(meanLeaves, meanValues[leavingSlot], 0.0);
            meanCount -= meanLeaves ? 1 : 0;
            const bool deviationLeaves = (leaving >= half) & (deviationEntered[leavingSlot] != 0);
            deviationSum -= Select(deviationLeaves, deviationValues[leavingSlot], 0.0);
            deviationCount -= deviationLeaves ? 1 : 0;
            const bool inData = i < count;
            double limit = 0.0;
            bool entered = false;
            if (inData)
            {
                limit = (2.0 / 3.0) * pb[i];
                const double yi = value(i);
                entered = (!useThreshold | (yi > threshold)) & (measure(yi - pa[i]) <= limit);
                meanValues[slot] = yi;
                meanEntered[slot] = entered ? 1 : 0;
                // Adding -0.0 where the point does not enter leaves the sum
                // as it is, bit for bit.
                meanSum += Select(entered, yi, -0.0);
                meanCount += entered ? 1 : 0;
            }
            const double quotientOfMean = meanSum / static_cast<uint32_t>(std::max(meanCount, 1));
            const double mean = Select(meanCount != 0, quotientOfMean, 0.0);
            const int64_t centre = i - half;
            double level = 0.0;
            if (i >= half)
            {
                if (centre < count)
                {
                    const double d = measure(value(centre) - mean);
                    bool enters = (entered | !inData) & (d <= limit);
                    // The previous noise comes from the running sum of the step
                    // before through a division and a root: as a selection this
                    // test would chain the steps one after the other, as a
                    // branch (rarely taken) it lets them overlap.
                    if (__builtin_expect(d > previousLimit, 0) && i > window)
                    {
                        enters = false;
                    }
                    const double square = d * d;
                    deviationValues[slot] = square;
                    deviationEntered[slot] = enters ? 1 : 0;
                    deviationSum += Select(enters, square, -0.0);
                    deviationCount += enters ? 1 : 0;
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
            slot = slot + 1 == room ? 0 : slot + 1;
            leavingSlot = leavingSlot + 1 == room ? 0 : leavingSlot + 1;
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
    // The slots are taken here, on the caller's thread, so that the passes
    // on the other thread only write them.
    const auto room = static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(window, 1), static_cast<int64_t>(n)));
    SPassWork work[2];
    for (SPassWork& w : work)
    {
        w.means.Reset(room);
        w.deviations.Reset(room);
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
