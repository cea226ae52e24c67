// The clean-up operations of the peak-result base: satellites, minor
// neighbours and the FT-ICR side peaks. They work only through the virtual
// interface, so every result shares them.
//
// Peaks are walked strongest first: the positions ordered by ascending
// intensity, walked from the end. Peaks whose intensity is unset (NaN)
// sort after the numbers and are left out of the walk: every comparison
// with NaN is false, so they neither remove nor get removed.
#include "toolbox/peaks/results/BasePeakFinderResult.h"

#include "toolbox/numerics/IndexSort.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace KORU::QOR
{

namespace
{

constexpr double kPercent = 0.01;
constexpr double kSideDistance = 5.0;   // in peak widths
constexpr double kRemovalGap = 3.0;     // in peak widths, after a removal
constexpr double kLargestRatio = 0.5;
constexpr double kWidthRatio = 0.8;
// Stands in for a neighbour ratio that was not estimated or for which no suitable neighbour was
// found.
constexpr double kDefaultRatio = 0.03;
constexpr double kSideThreshold = 1.05;
constexpr double kModeThreshold = 0.9;
constexpr double kSideFactor = 2.0;
constexpr double kCloseFraction = 0.035;
constexpr double kFarCloseFraction = 0.01;
constexpr double kWeakFraction = 0.2;
constexpr uint32_t kUnproductiveLimit = 80;
constexpr double kHarmonic = 3.0;
constexpr double kHarmonicTolerance = 1e-05;
constexpr double kStrongestFraction = 0.01;
constexpr double kShoulderOffset = 1.0 / 3.0;
constexpr double kWideFactor = 1.5;
constexpr double kShoulderLowering = 1.4;
constexpr double kNeighbourLowering = 1.2;

// A null transformator counts as not FT-ICR, so both callers return 103 for it and may dereference
// the pointer afterwards.
bool IsFTICR(const PeakTransformatorPtr& transformator)
{
    if (!transformator)
    {
        return false;
    }
    const int32_t mode = transformator->GetCalibrationMode();
    return mode == 3 || mode == 11;
}

// The working data of one run: masses, intensities and widths per position,
// the walk order, the removed flags and the positions found.
struct CWork
{
    // All positions below refer to the result as it stands after the mass sort. Nothing may
    // reorder or resize the result until the final RemovePeaks, or the copied values and the found
    // positions would point at other peaks.
    uint32_t n = 0;
    std::vector<double> mass;
    std::vector<double> intensity;
    std::vector<double> width;
    std::vector<uint32_t> order; // ascending intensity, NaNs after the numbers
    size_t numbers = 0;          // positions of `order` with an intensity
    std::vector<bool> removed;
    std::vector<uint32_t> found;

    // Only marks the peak; the result itself stays untouched during the walk. The scans test the
    // flag first, so a position enters the list once.
    void Remove(uint32_t j)
    {
        removed[j] = true;
        found.push_back(j);
    }
    // The strongest peak first.
    template <class F> void Walk(F&& visit) const
    {
        // Begins at the last number in the order and so skips the NaNs behind it. With no numbers
        // the body never runs.
        for (size_t k = numbers; k-- > 0;)
        {
            // A false from the visitor ends the whole walk, whereas a false inside a visitor's own
            // scan ends only that direction.
            if (!visit(order[k]))
            {
                return;
            }
        }
    }
};

// Ascending mass order, then the per-peak values and the walk order.
uint32_t Start(CBasePeakFinderResult& result, CWork& work)
{
    // A result already in ascending mass order is not sorted again. The scans rely on this order
    // to stop at the first peak outside their window.
    if (!(result.IsSorted() && result.GetSortKey() == 1) && !result.SortByKey(1))
    {
        return kMassSortFailed;
    }
    // Read only after the sort, because sorting changes which peak a position means.
    work.n = result.GetNumPeaks();
    work.mass.resize(work.n);
    work.intensity.resize(work.n);
    work.width.resize(work.n);
    for (uint32_t i = 0; i < work.n; ++i)
    {
        work.mass[i] = result.GetMass(i);
        work.intensity[i] = result.GetAbsIntensity(i);
        work.width[i] = result.GetFwhm(i);
    }
    work.order.resize(work.n);
    std::iota(work.order.begin(), work.order.end(), 0u);
    const auto status =
        static_cast<uint32_t>(SortIndexByValue(work.order, work.intensity, work.n, 0, true));
    // Intensities 5, NaN and 2 give the order 2, 0, 1 and a count of 2, so the walk visits
    // position 0, then position 2, and never position 1.
    work.numbers = static_cast<size_t>(std::count_if(work.intensity.begin(), work.intensity.end(),
                                                     [](double v) { return !std::isnan(v); }));
    // The flags are filled before the status of the index sort is returned; callers go on only
    // when it is 1.
    work.removed.assign(work.n, false);
    return status;
}

// The largest left and right neighbour ratio below 0.5 among the strongest
// peaks (0.03 for a side without one); only with ten peaks or more. With
// narrowOnly a neighbour counts only when it is narrower than 0.8 times the
// peak.
void EstimateRatios(const CWork& work, bool narrowOnly, double& left, double& right)
{
    left = kDefaultRatio;
    right = kDefaultRatio;
    if (work.n < 10)
    {
        return;
    }
    bool anyLeft = false;
    bool anyRight = false;
    double bestLeft = 0.0;
    double bestRight = 0.0;
    // A result of exactly ten peaks is examined with ten visits, a larger one with eleven; the
    // walk ends earlier when fewer peaks have an intensity.
    const size_t strongest = work.n > 10 ? 11 : 10;
    size_t visited = 0;
    work.Walk(
        [&](uint32_t i)
        {
            const double m = work.mass[i];
            const double peak = work.intensity[i];
            const double w = work.width[i];
            // Takes one direct neighbour. For a peak of intensity 1000 and width 0.01, a neighbour
            // 0.04 away with intensity 200 lies within 5 * 0.01 and gives the ratio 0.2, which
            // counts; one of intensity 600 gives 0.6 and is ignored as a peak in its own right. A
            // neighbour without an intensity fails the comparison as well.
            const auto consider = [&](uint32_t j, double distance, bool& any, double& best)
            {
                if (distance < kSideDistance * w && (!narrowOnly || work.width[j] < kWidthRatio * w))
                {
                    const double r = work.intensity[j] / peak;
                    if (r < kLargestRatio)
                    {
                        best = any ? std::max(best, r) : r;
                        any = true;
                    }
                }
            };
            if (i >= 1)
            {
                consider(i - 1, m - work.mass[i - 1], anyLeft, bestLeft);
            }
            if (i + 1 < work.n)
            {
                consider(i + 1, work.mass[i + 1] - m, anyRight, bestRight);
            }
            return ++visited < strongest;
        });
    // Each side is replaced on its own, so one side may be estimated while the other keeps 0.03.
    if (anyLeft)
    {
        left = bestLeft;
    }
    if (anyRight)
    {
        right = bestRight;
    }
}

} // namespace

// Reads the result itself and not the working copy, so neighbours already marked for removal still
// take part in the test. That works because the peaks are physically removed only after the walk.
// The return value steers the scan and `removable` the single peak: a peak that stays usually
// still lets the scan go on.
bool CBasePeakFinderResult::IsShoulderPeak(uint32_t j, bool& removable, double m, double window, double& threshold,
                                           double factor, bool wide) const
{
    removable = false;
    const double d = std::fabs(GetMass(j) - m);
    if (d > window)
    {
        return false;
    }
    const double ij = GetAbsIntensity(j);
    // The constant 1/3, not a third of the window.
    const double falloff = d < window / 3.0 ? 1.0 - 2.0 * d : 1.0 - (d - kShoulderOffset);
    // With a window of 0.3 and a threshold of 100, a candidate at distance 0.05 has the falloff 1
    // - 2 * 0.05 = 0.9 and the limit 90, or 135 when wide. At distance 0.2 the second branch gives
    // 1 - (0.2 - 0.333) = 1.133 and the limit 113.3.
    const double limit = falloff * (wide ? kWideFactor : 1.0) * threshold;
    if (ij >= limit)
    {
        return true;
    }
    const uint32_t n = GetNumPeaks();
    // With factor 2, a candidate of 10 between neighbours of 4 and 3 stays, since 8 and 6 do not
    // exceed 10; a neighbour of 6 gives 12 and lets it go. The reference peak can itself be that
    // neighbour. The first and last peak lack a neighbour and skip the test, which also keeps both
    // accesses in range.
    if (j != 0 && j + 1 < n && !(GetAbsIntensity(j - 1) * factor > ij || GetAbsIntensity(j + 1) * factor > ij))
    {
        return true; // a local maximum by the factor: it stays
    }
    // The threshold only ever falls: removing a candidate of 20 under a threshold of 100 leaves
    // 28. A caller that keeps the variable across a scan thereby demands that side peaks fade
    // outwards.
    if (threshold > kShoulderLowering * ij)
    {
        threshold = kShoulderLowering * ij;
    }
    removable = true;
    return true;
}

bool CBasePeakFinderResult::IsWeakNeighbour(uint32_t j, bool& removable, double m, double window, double& threshold,
                                            bool wide) const
{
    removable = false;
    if (std::fabs(GetMass(j) - m) > window)
    {
        return false;
    }
    const double ij = GetAbsIntensity(j);
    // With a threshold of 100, an intensity of 120 is removable only when wide (120 < 150), and
    // the threshold stays at 100 because 144 is not below it. An intensity of 50 is removable
    // either way and lowers the threshold to 60.
    removable = ij < threshold || (wide && ij < kWideFactor * threshold);
    if (removable && threshold > kNeighbourLowering * ij)
    {
        threshold = kNeighbourLowering * ij;
    }
    return true;
}

uint32_t CBasePeakFinderResult::RemoveSatellitePeaks(double leftWindow, double rightWindow, double percent)
{
    // Nothing to remove: an empty result is done before its sorting, which
    // a column-wise result without a mass column refuses (a peak search
    // that found nothing is no failed clean-up).
    if (GetNumPeaks() == 0)
    {
        return 1;
    }
    CWork work;
    // Sorted before the columns are fetched; Start finds the order in place and then copies the
    // values peak by peak.
    if (!(IsSorted() && GetSortKey() == 1) && !SortByKey(1))
    {
        return kMassSortFailed;
    }
    std::vector<double> intensities;
    std::vector<double> masses;
    // The two columns serve only to check that they can be read and match in length; the walk uses
    // the values Start collects.
    uint32_t status = GetAbsIntensities(intensities);
    if (status != 1)
    {
        return status;
    }
    status = GetMasses(masses);
    if (status != 1)
    {
        return status;
    }
    // Fewer than two peaks cannot hold a satellite. This comes before the length comparison, so
    // such a result returns 1 even when its columns differ.
    if (std::min<size_t>(masses.size(), GetNumPeaks()) < 2)
    {
        return 1;
    }
    if (intensities.size() != masses.size())
    {
        return kColumnLengthsDiffer;
    }
    status = Start(*this, work);
    if (status != 1)
    {
        return status;
    }
    // The weakest intensity present, first in the ascending order. When no peak has one, the walk
    // is empty and the 0 is not used.
    const double minimum = work.numbers > 0 ? work.intensity[work.order[0]] : 0.0;
    work.Walk(
        [&](uint32_t i)
        {
            // Once the limit of this peak is below the weakest intensity, neither it nor any
            // weaker peak can remove anything, so the walk ends. With 5 percent and a weakest peak
            // of 10, that happens below an intensity of 200.
            if (work.intensity[i] * kPercent * percent < minimum)
            {
                return false;
            }
            // A peak already found to be a satellite no longer acts as a reference for others.
            if (work.removed[i])
            {
                return true;
            }
            const double threshold = percent * work.intensity[i] * kPercent;
            // Runs towards lower masses and stops at the first one outside the window; a peak
            // exactly on the border is still examined. For position 0 the loop body never runs.
            for (uint32_t j = i; j-- > 0;)
            {
                if (work.mass[j] < work.mass[i] - leftWindow)
                {
                    break;
                }
                if (!work.removed[j] && work.intensity[j] < threshold)
                {
                    work.Remove(j);
                }
            }
            for (uint32_t j = i + 1; j < work.n; ++j)
            {
                if (work.mass[j] > work.mass[i] + rightWindow)
                {
                    break;
                }
                if (!work.removed[j] && work.intensity[j] < threshold)
                {
                    work.Remove(j);
                }
            }
            return true;
        });
    // One call removes everything found. With an empty list it returns 1 and leaves the peaks as
    // they are, although now in mass order.
    return RemovePeaks(work.found);
}

uint32_t CBasePeakFinderResult::RemoveMinorNeighbourPeaks(double window, double percent, double neighbourFactor)
{
    CWork work;
    const uint32_t status = Start(*this, work);
    if (status != 1)
    {
        return status;
    }
    if (work.n == 0)
    {
        return 1;
    }
    work.Walk(
        [&](uint32_t i)
        {
            if (work.removed[i])
            {
                return true;
            }
            const double threshold = work.intensity[i] * kPercent * percent;
            // One candidate; false ends the scan.
            const auto visit = [&](uint32_t j)
            {
                // Without a neighbour factor only distance and intensity decide, so even a local
                // maximum goes when it is below the percentage.
                if (neighbourFactor <= 0.0)
                {
                    if (std::fabs(work.mass[j] - work.mass[i]) > window)
                    {
                        return false;
                    }
                    if (work.intensity[j] < threshold)
                    {
                        work.Remove(j);
                    }
                    return true;
                }
                // A new copy for each candidate: the lowering done by the shoulder test is
                // dropped, and each neighbour is measured against the same percentage of the
                // reference. RemoveSidePeaks, in contrast, carries the lowered value along.
                double fresh = threshold;
                bool removable = false;
                if (!IsShoulderPeak(j, removable, work.mass[i], window, fresh, neighbourFactor, false))
                {
                    return false;
                }
                if (removable)
                {
                    work.Remove(j);
                }
                return true;
            };
            for (uint32_t j = i + 1; j < work.n; ++j)
            {
                // Peaks already removed are passed over without a visit, so they cannot end the
                // scan.
                if (!work.removed[j] && !visit(j))
                {
                    break;
                }
            }
            for (uint32_t j = i; j-- > 0;)
            {
                if (!work.removed[j] && !visit(j))
                {
                    break;
                }
            }
            return true;
        });
    return RemovePeaks(work.found);
}

uint32_t CBasePeakFinderResult::RemoveSidePeaks(PeakTransformatorPtr transformator, double window)
{
    if (!IsFTICR(transformator))
    {
        return kNotFTICRCalibration;
    }
    // The transformator was needed only for the mode check, so this reference is given up before
    // the work begins.
    transformator.reset();
    CWork work;
    const uint32_t status = Start(*this, work);
    if (status != 1)
    {
        return status;
    }
    double leftRatio = kDefaultRatio;
    double rightRatio = kDefaultRatio;
    // Neighbours of any width count here, unlike in RemoveSidePeaksByMode.
    EstimateRatios(work, false, leftRatio, rightRatio);
    work.Walk(
        [&](uint32_t i)
        {
            if (work.removed[i])
            {
                return true;
            }
            const double m = work.mass[i];
            const double w = work.width[i];
            // One side; the threshold is kept across the scan.
            const auto scan = [&](double ratio, int step)
            {
                // For an intensity of 1000 and the default ratio this starts at 1000 * 1.05 * 0.03
                // = 31.5. It is passed by reference to the shoulder test and shrinks with each
                // removal on this side.
                double threshold = work.intensity[i] * kSideThreshold * ratio;
                double previous = m;
                // The signed 64-bit counter can step from 0 to -1 and end the loop; an unsigned
                // position would wrap round.
                for (int64_t j = int64_t{i} + step; j >= 0 && j < int64_t{work.n}; j += step)
                {
                    const auto p = static_cast<uint32_t>(j);
                    // Follows a connected run: with a width of 0.01, each next peak must lie
                    // within 0.05 of the reference or of the peak last removed in this scan. Peaks
                    // that stay, or were removed earlier, do not move that point on.
                    if (std::fabs(work.mass[p] - previous) > kSideDistance * w)
                    {
                        return;
                    }
                    if (work.removed[p])
                    {
                        continue;
                    }
                    bool removable = false;
                    if (!IsShoulderPeak(p, removable, m, window, threshold, kSideFactor, false))
                    {
                        return;
                    }
                    if (removable)
                    {
                        work.Remove(p);
                        previous = work.mass[p];
                    }
                }
            };
            // The two sides are independent: each starts with its own ratio, an unlowered
            // threshold and the reference mass.
            scan(rightRatio, 1);
            scan(leftRatio, -1);
            return true;
        });
    return RemovePeaks(work.found);
}

uint32_t CBasePeakFinderResult::RemoveSidePeaksByMode(PeakTransformatorPtr transformator, double closeWindow,
                                                      uint32_t estimate, uint32_t mode)
{
    if (!IsFTICR(transformator))
    {
        return kNotFTICRCalibration;
    }
    // The caller's window is used unless the mode is 0, 3 or 4, each of which brings its own.
    double d = closeWindow;
    if (mode == 0)
    {
        d = 1.5;
    }
    else if (mode == 3)
    {
        d = 0.25;
    }
    else if (mode == 4)
    {
        d = 0.15;
    }
    // The nearer of two windows, capped at 0.5: mode 0 gives 1.5 and 0.5, while modes 3 and 4 give
    // the same value for both.
    const double d2 = std::min(d, 0.5);

    CWork work;
    uint32_t status = Start(*this, work);
    if (status != 1)
    {
        return status;
    }
    double leftRatio = kDefaultRatio;
    double rightRatio = kDefaultRatio;
    if (estimate != 0)
    {
        // Only neighbours narrower than 0.8 times the peak count for the ratios; with estimate 0
        // both sides keep 0.03.
        EstimateRatios(work, true, leftRatio, rightRatio);
    }

    // Counts walked peaks in a row that removed nothing; the 81st ends the walk. Peaks that were
    // already removed do not count.
    uint32_t unproductive = 0;
    // Counts peaks in a row without a removal in the first of the two passes. At 80 that pass is
    // switched off, and since only it can reset the counter, it stays off for the rest of the
    // walk.
    uint32_t quiet = 0;
    work.Walk(
        [&](uint32_t i)
        {
            if (work.removed[i])
            {
                return true;
            }
            const double m = work.mass[i];
            const double peak = work.intensity[i];
            const double w = work.width[i];
            // For a peak of 1000 the limits are 35 within the nearer window and 10 within the
            // whole one.
            const double t1 = kCloseFraction * peak;
            const double t2 = kFarCloseFraction * peak;
            bool removedAny = false;
            bool removedClose = false;
            // Distance from the reference, and between two masses, in the
            // scan's direction.
            const auto run = [&](int step, double ratio)
            {
                // Positive when moving outwards on either side, so the same comparisons serve both
                // directions.
                const auto away = [step](double from, double to) { return step > 0 ? to - from : from - to; };
                const auto inside = [&](int64_t j) { return j >= 0 && j < int64_t{work.n}; };
                if (quiet < kUnproductiveLimit)
                {
                    double previous = m;
                    bool removedHere = false;
                    for (int64_t j = int64_t{i} + step; inside(j); j += step)
                    {
                        const auto p = static_cast<uint32_t>(j);
                        if (work.removed[p])
                        {
                            continue;
                        }
                        const double mj = work.mass[p];
                        const double ij = work.intensity[p];
                        // Leaves the first pass beyond the window, after a gap of more than three
                        // widths behind a removal, when the direct neighbour is more than five
                        // widths away, or at a peak stronger than the reference. Removed peaks are
                        // skipped before this test, so a removed direct neighbour does not end the
                        // pass.
                        if (away(m, mj) > d || (removedHere && away(previous, mj) > kRemovalGap * w) ||
                            (j == int64_t{i} + step && away(m, mj) > kSideDistance * w) || ij > peak)
                        {
                            break;
                        }
                        const bool candidate = (ij < t1 && away(m, mj) < d2) || (ij < t2 && away(m, mj) < d);
                        if (!candidate)
                        {
                            continue;
                        }
                        // Tested first so that position - 1 and position + 1 are read only when
                        // both exist. Between neighbours of 20 and 5 a candidate of 30 goes (30 <
                        // 40); between 10 and 5 it is at least twice both and stays.
                        const bool edge = p == 0 || p + 1 == work.n;
                        if (edge || ij < kSideFactor * work.intensity[p - 1] ||
                            ij < kSideFactor * work.intensity[p + 1])
                        {
                            work.Remove(p);
                            previous = mj;
                            removedHere = true;
                            removedAny = true;
                            removedClose = true;
                        }
                    }
                }
                // The second pass starts afresh at the reference, with its own gap tracking. For a
                // peak of 1000 and the ratio 0.03 the threshold is 27, lowered by each removal.
                double threshold = ratio * peak * kModeThreshold;
                double previous = m;
                bool removedHere = false;
                for (int64_t j = int64_t{i} + step; inside(j); j += step)
                {
                    const auto p = static_cast<uint32_t>(j);
                    const double mj = work.mass[p];
                    // Here the gap tests come before the check for removed peaks, so even a
                    // removed direct neighbour ends the pass when it is more than five widths
                    // away.
                    if ((j == int64_t{i} + step && away(m, mj) > kSideDistance * w) ||
                        (removedHere && away(previous, mj) > kRemovalGap * w))
                    {
                        break;
                    }
                    if (work.removed[p])
                    {
                        continue;
                    }
                    const int64_t beyond = j + step;
                    // Set only for the direct neighbour, when the peak behind it is narrow and
                    // closer to it than the reference is. For a reference at 500 and a neighbour
                    // at 500.03, a narrow peak at 500.05 qualifies (0.02 < 0.03).
                    const bool wide = j == int64_t{i} + step && inside(beyond) &&
                                      away(mj, work.mass[static_cast<uint32_t>(beyond)]) < away(m, mj) &&
                                      work.width[static_cast<uint32_t>(beyond)] < kWidthRatio * w;
                    // A peak must be below a fifth of the reference, narrower than 0.8 times it,
                    // or qualify through the peak behind it; others are passed over without ending
                    // the pass.
                    if (!(work.intensity[p] < kWeakFraction * peak || work.width[p] < kWidthRatio * w || wide))
                    {
                        continue;
                    }
                    bool removable = false;
                    // The wide form multiplies the limit by 1.5, so a threshold of 27 acts as 40.5
                    // before the falloff. The nearer window ends the pass here.
                    if (!IsShoulderPeak(p, removable, m, d2, threshold, kSideFactor, true))
                    {
                        break;
                    }
                    if (removable)
                    {
                        work.Remove(p);
                        previous = mj;
                        removedHere = true;
                        removedAny = true;
                    }
                }
            };
            run(1, rightRatio);
            run(-1, leftRatio);
            unproductive = removedAny ? 0 : unproductive + 1;
            quiet = removedClose ? 0 : quiet + 1;
            return unproductive <= kUnproductiveLimit;
        });

    // The third harmonic of strong peaks; nothing to search without peaks.
    if (work.n > 0 && work.numbers > 0)
    {
        // Nothing has been removed yet and the masses still ascend, so the binary search works and
        // an index in this column is the same position as in the working data.
        std::vector<double> masses;
        status = GetMasses(masses);
        if (status != 1)
        {
            // Leaving here drops all marks: the peaks are sorted by mass, but none is removed.
            return status;
        }
        // Only the first n masses: a sum result's mass column may be longer.
        const auto end = masses.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(masses.size(), work.n));
        const double strongest = work.intensity[work.order[work.numbers - 1]];
        work.Walk(
            [&](uint32_t i)
            {
                // Only peaks of at least 1 percent of the strongest are tested; the walk descends,
                // so the first weaker one ends it.
                if (work.intensity[i] < kStrongestFraction * strongest)
                {
                    return false;
                }
                if (work.removed[i])
                {
                    return true;
                }
                // The factor 3 applies to the raw value, not to the mass, hence the conversion
                // there and back. This is why the transformator is kept until after this step.
                const double h = transformator->RawToMass(kHarmonic * transformator->MassToRaw(work.mass[i]));
                auto at = std::lower_bound(masses.begin(), end, (1.0 - kHarmonicTolerance) * h);
                auto best = end;
                // Among the masses within a relative 1e-05 of the expected one, for example
                // 299.997 to 300.003 around 300, the nearest is kept; on a tie the lower mass
                // stays.
                for (; at != end && *at <= (1.0 + kHarmonicTolerance) * h; ++at)
                {
                    if (best == end || std::fabs(*at - h) < std::fabs(*best - h))
                    {
                        best = at;
                    }
                }
                if (best != end && std::fabs(*best - h) <= kHarmonicTolerance * h)
                {
                    const auto k = static_cast<uint32_t>(best - masses.begin());
                    // The partner goes only when it is below a third of the peak: against 1000, an
                    // intensity of 300 is removed (900 < 1000) and one of 350 stays.
                    if (!work.removed[k] && kHarmonic * work.intensity[k] < work.intensity[i])
                    {
                        work.Remove(k);
                    }
                }
                return true;
            });
    }
    transformator.reset();
    // The finds of both passes and of the harmonic search leave together, so no position shifts
    // while it is still in use.
    return RemovePeaks(work.found);
}

} // namespace KORU::QOR
