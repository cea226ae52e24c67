/*
 * Lowers measured data by an accepted pattern and keeps the queue of seeds consistent with it. The
 * queue holds two linked containers: entries ordered by intensity, and an index from peak number
 * to entry. The peak list correction takes a peak out of the queue under its old intensity, lowers
 * it, and puts it back under the new one. The profile correction works on the raw points alone and
 * does not touch the queue.
 */
#include "toolbox/annotation/deisotoping/PatternCorrection.h"

#include "toolbox/calibration/Calibrator.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

void CIntensityQueue::Clear()
{
    m_Entries.clear();
    m_ByPeak.clear();
}

// The index stores the iterator of the entry, so each removal has to take out both sides, or the
// index would point to an erased entry.
void CIntensityQueue::Insert(double key, uint32_t peak)
{
    const Entries::iterator at = m_Entries.emplace(key, peak);
    m_ByPeak.emplace(peak, at);
}

void CIntensityQueue::EraseLast()
{
    if (m_Entries.empty())
    {
        return;
    }
    const Entries::iterator last = std::prev(m_Entries.end());
    auto [from, to] = m_ByPeak.equal_range(last->second);
    for (auto it = from; it != to; ++it)
    {
        // Iterators are compared, not keys, so exactly this entry's index record goes. It has to
        // go while the entry still exists.
        if (it->second == last)
        {
            m_ByPeak.erase(it);
            break;
        }
    }
    m_Entries.erase(last);
}

// The key is matched by exact equality, so callers must pass the very value the peak was inserted
// with. False means the peak was not queued under it.
bool CIntensityQueue::Erase(double key, uint32_t peak)
{
    auto [from, to] = m_Entries.equal_range(key);
    for (auto entry = from; entry != to; ++entry)
    {
        if (entry->second != peak)
        {
            continue;
        }
        auto [first, last] = m_ByPeak.equal_range(peak);
        for (auto it = first; it != last; ++it)
        {
            if (it->second == entry)
            {
                m_ByPeak.erase(it);
                break;
            }
        }
        m_Entries.erase(entry);
        return true;
    }
    return false;
}

// The masses must ascend. Working through peak numbers needs no keys: for masses 500.0, 500.1 and
// 500.5, the range 499.9 to 500.2 covers the numbers 0 and 1.
void CIntensityQueue::EraseMassRange(const std::vector<double>& masses, double low, double high)
{
    // The peaks whose mass lies in [low, high] form one index range.
    const auto from = std::lower_bound(masses.begin(), masses.end(), low);
    const auto to = std::upper_bound(from, masses.end(), high);
    if (from == to)
    {
        return;
    }
    const uint32_t lo = static_cast<uint32_t>(from - masses.begin());
    const uint32_t hi = static_cast<uint32_t>(to - masses.begin());
    auto it = m_ByPeak.lower_bound(lo);
    while (it != m_ByPeak.end() && it->first < hi)
    {
        m_Entries.erase(it->second);
        it = m_ByPeak.erase(it);
    }
}

// Walks pattern and peak list upwards together, so both must ascend. Nothing is changed when a
// nonzero code is returned. Area or signal-to-noise columns shorter than the peak list are
// ignored.
template <class TMass, class TIntensity>
int CPatternCorrection<TMass, TIntensity>::CorrectPeakList(
    CIntensityQueue* queue, const std::vector<TMass>* masses, std::vector<TIntensity>* intensities,
    std::vector<double>* areas, std::vector<double>* signalToNoise, uint32_t first, uint32_t last,
    int32_t seed, const std::vector<double>& patternMasses, const std::vector<double>& patternIntensities,
    double w, double r)
{
    if (intensities == nullptr)
    {
        return 3;
    }
    if (masses == nullptr)
    {
        return 2;
    }
    const std::vector<TMass>& m = *masses;
    std::vector<TIntensity>& y = *intensities;
    const size_t size = std::min(m.size(), y.size());
    if (areas != nullptr && areas->size() < size)
    {
        areas = nullptr;
    }
    if (signalToNoise != nullptr && signalToNoise->size() < size)
    {
        signalToNoise = nullptr;
    }
    if (patternMasses.size() != patternIntensities.size() || first > last || last >= size || seed < 0 ||
        static_cast<uint32_t>(seed) < first || static_cast<uint32_t>(seed) > last)
    {
        return 4;
    }
    if (patternMasses.empty())
    {
        return 0;
    }

    uint32_t start = static_cast<uint32_t>(seed);
    for (uint32_t i = start; i > first; --i)
    {
        // Looks downwards from the seed for a peak too light to match the first pattern mass and
        // starts the scan there.
        if (m[i] < patternMasses[0] - r - w)
        {
            start = i;
            break;
        }
    }
    size_t largest = 0;
    for (size_t t = 1; t < patternIntensities.size(); ++t)
    {
        if (patternIntensities[t] > patternIntensities[largest])
        {
            largest = t;
        }
    }
    const double P = patternIntensities[largest];

    uint32_t p = start;
    for (size_t t = 0; t < patternMasses.size(); ++t)
    {
        const double target = patternMasses[t] - r;
        if (!(p <= last && m[p] < target + w))
        {
            continue;
        }
        // Examine p and the following peaks below target + w; the scan never
        // examines `last` past its first position.
        uint32_t b = p;
        while (p + 1 < last && m[p + 1] < target + w)
        {
            ++p;
            // The strict comparison leaves a tie to the lighter peak.
            if (std::fabs(m[p] - target) < std::fabs(m[b] - target))
            {
                b = p;
            }
        }
        // Moves past all examined peaks, matched or not, so no peak is lowered twice by one
        // pattern.
        ++p;
        if (!(std::fabs(m[b] - target) < w))
        {
            continue;
        }
        const double old = y[b];
        // Has to happen before y[b] changes, because the old intensity is the queue key.
        const bool queued = queue != nullptr && queue->Erase(old, b);
        // Besides its own share, each peak loses 8 percent of the largest pattern intensity, which
        // clears small remainders. From 1000, with a pattern value of 400 and a largest of 500,
        // 560 remain and the ratio is 0.56.
        const double lowered = old - patternIntensities[t] - 0.08 * P;
        y[b] = lowered > 0.0 ? lowered : 0.0;
        const double ratio = old == 0.0 ? 0.0 : y[b] / old;
        if (signalToNoise != nullptr)
        {
            (*signalToNoise)[b] *= ratio;
            // Only a peak that was queued before returns, so the correction never creates new
            // seeds.
            if (queued && (*signalToNoise)[b] > 1.0)
            {
                queue->Insert(y[b], b);
            }
        }
        if (areas != nullptr)
        {
            (*areas)[b] *= ratio;
        }
    }
    return 0;
}

// Scales down the profile around each pattern mass, from the two points enclosing it outwards. The
// points at first and last act as borders and are not lowered.
template <class TMass, class TIntensity>
int CPatternCorrection<TMass, TIntensity>::CorrectProfile(TIntensity* profile, uint32_t count, int32_t first,
                                                          int32_t last, CCalibrator& calibrator,
                                                          const std::vector<double>& patternMasses,
                                                          const std::vector<double>& patternIntensities,
                                                          uint32_t flag)
{
    if (profile == nullptr || count == 0)
    {
        return 0;
    }
    // The points the profile holds: no flank reaches below index 0 or
    // beyond the last point.
    first = std::max(first, -1);
    last = static_cast<int32_t>(std::min<int64_t>(last, static_cast<int64_t>(count) - 1));
    const size_t n = std::min(patternMasses.size(), patternIntensities.size());
    for (size_t t = 0; t < n; ++t)
    {
        if (!(patternIntensities[t] > 0.0))
        {
            continue;
        }
        const double x = calibrator.MassToDIndex(patternMasses[t]);
        // A fractional index that is not a number or lies beyond the 32-bit
        // range names no profile point.
        if (!(x > -2147483648.0 && x < 2147483646.0))
        {
            continue;
        }
        // The range test above makes this conversion defined and keeps k0 + 1 from overflowing.
        const int32_t k0 = static_cast<int32_t>(x);
        const int32_t k1 = k0 + 1;
        if (k0 <= first || k1 >= last)
        {
            continue;
        }
        // Linear interpolation between the two points: at index 10.25 the height is 0.75 of point
        // 10 plus 0.25 of point 11.
        const double v = (k1 - x) * profile[k0] + (x - k0) * profile[k1];
        if (!(v > 0.0))
        {
            continue;
        }
        // The share of the height the pattern explains. A pattern value of 300 at a height of 400
        // gives 0.75, so each flank point keeps a quarter; from 1 upwards positive points drop to
        // 0.
        const double f = patternIntensities[t] / v;
        if (!(f > 0.0) || flag != 0)
        {
            continue;
        }
        const auto lower = [f](TIntensity& value)
        {
            const double old = value;
            // The outer minimum leaves a negative point as it is instead of raising it to 0.
            value = std::min(std::max(old - old * f, 0.0), old);
            return old;
        };
        double previous = profile[k0];
        for (int32_t k = k0; k > first; --k)
        {
            // The flank ends where the profile rises again, so a neighbouring peak is spared. The
            // comparison needs the height before lowering, which is why lower returns the old
            // value.
            if (profile[k] > previous)
            {
                break;
            }
            previous = lower(profile[k]);
        }
        previous = profile[k1];
        for (int32_t k = k1; k < last; ++k)
        {
            if (profile[k] > previous)
            {
                break;
            }
            previous = lower(profile[k]);
        }
    }
    return 0;
}

// Only the queue entries go; the peaks keep their intensities and can still belong to another
// seed's window.
template <class TMass, class TIntensity>
void CPatternCorrection<TMass, TIntensity>::RemoveQueuedPeaks(CIntensityQueue& queue,
                                                              const std::vector<TMass>& masses, double centre,
                                                              double halfWidth)
{
    queue.EraseMassRange(masses, centre - halfWidth, centre + halfWidth);
}

template class CPatternCorrection<double, double>;

} // namespace KORU::QOR
