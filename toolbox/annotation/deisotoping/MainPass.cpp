// The main deisotoping pass: the peak list is read and checked, the mass
// range, the seed queue and the mass index are set up, the peak width is
// adjusted from the data and the signal-to-noise values of long isotope
// series are re-estimated; then the most intense queued peak is taken as
// seed again and again, its window tested, explained by one pattern and the
// pattern subtracted, until the queue is empty.
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/annotation/deisotoping/PatternChecks.h"
#include "toolbox/annotation/deisotoping/Wisp2MainPassSettings.h"
#include "toolbox/annotation/deisotoping/Wisp2Settings.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/Progress.h"
#include "toolbox/core/Routines.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace KORU::QOR
{

namespace
{

// Codes for input the pass refuses; each is returned before the seed loop starts.
constexpr int32_t kNoCalibrator = 3;
constexpr int32_t kUnreadableColumn = 5;
constexpr int32_t kEmptyMassRange = 6;
constexpr int32_t kIntensityLength = 11;
constexpr int32_t kWidthLength = 12;
constexpr int32_t kSignalToNoiseLength = 13;
// 2^1023: the upper spectrum limit without profile masses.
constexpr double kNoUpperLimit = 8.98846567431158e307;
// The column getters count as successful on exactly this value. The answer of the area getter is
// not tested, because areas are optional.
constexpr uint32_t kColumnRead = 1;

} // namespace

// Each refusal returns its own code before the seed loop; once the loop is entered the result is
// 0, however it ends. The columns intensities and signalToNoise are working copies that the
// subtraction lowers, while initialIntensities and initialNoise keep the state as read, for the
// tests of what is left of a peak. The queue key of a peak has to equal its current entry in
// intensities, because CorrectPeakList finds the queue entry by that value.
template <class TMass, class TIntensity>
int32_t CDeisotoping<TMass, TIntensity>::MainPass(const TMass* profileMasses, TIntensity* profileIntensities,
                                                  uint32_t count, PeakHolder& peaks,
                                                  const CWisp2Parameter& parameter)
{
    // Profile arrays without points count as absent.
    const bool profile = profileMasses != nullptr && count > 0;
    double low = profile ? profileMasses[0] : -1.0;
    double high = profile ? profileMasses[count - 1] : kNoUpperLimit;

    std::unique_ptr<CCalibrator> calibrator;
    if (!parameter.GetCalibrator(calibrator) || !calibrator)
    {
        return kNoCalibrator;
    }
    // A largest charge whose grid exceeds the bound is refused before any
    // state changes.
    uint32_t Zmax = 30;
    WISP2::GetMaxCharge(parameter, Zmax);
    // The product is formed in 64 bits, so a huge charge cannot wrap around to a small grid size.
    // The default of 30 needs 91.
    if (3 * static_cast<uint64_t>(Zmax) + 1 > kMaxChargeGridSize)
    {
        return DEISOTOPING::kChargeGridTooLarge;
    }

    std::vector<double> masses;
    std::vector<double> intensities;
    std::vector<double> areas;
    std::vector<double> widths;
    std::vector<double> signalToNoise;
    // Without a peak holder the columns stay empty and the test for n == 0 ends the pass.
    if (peaks)
    {
        if (peaks->GetMasses(masses) != kColumnRead || peaks->GetAbsIntensities(intensities) != kColumnRead)
        {
            return kUnreadableColumn;
        }
        peaks->GetAreas(areas);
        if (peaks->GetFwhms(widths) != kColumnRead || peaks->GetSignalToNoises(signalToNoise) != kColumnRead)
        {
            return kUnreadableColumn;
        }
    }
    const std::vector<double> initialIntensities = intensities;
    const size_t n = masses.size();
    if (n == 0)
    {
        return DEISOTOPING::kMainPassNoPeaks;
    }
    if (intensities.size() != n)
    {
        return kIntensityLength;
    }
    if (widths.size() != n)
    {
        return kWidthLength;
    }
    if (signalToNoise.size() != n)
    {
        return kSignalToNoiseLength;
    }
    // An area column of another length than the peak list could not be
    // indexed by peak: it is treated as absent.
    if (areas.size() != n)
    {
        areas.clear();
    }
    const uint32_t lastPeak = static_cast<uint32_t>(std::min<size_t>(n - 1, 0xFFFFFFFEu));
    std::vector<double> initialNoise(n);
    for (size_t k = 0; k < n; ++k)
    {
        // Computed before the re-estimation, so the seed test keeps the noise implied by the
        // column as read: intensity 500 at a signal-to-noise of 10 gives 50.
        initialNoise[k] = intensities[k] / signalToNoise[k];
    }
    // The exact comparison is sound because the marker is assigned unchanged. The replacement
    // relies on ascending masses, the last being the largest.
    if (high == kNoUpperLimit)
    {
        high = masses[n - 1] + 1.0;
    }
    const double basePeakIntensity = *std::max_element(initialIntensities.begin(), initialIntensities.end());

    double lowLimit = low;
    double rangeLow = 0.0;
    // A requested lower end can only raise the limit; one below the start of the profile has no
    // effect.
    if (parameter.GetMassRangeLow(rangeLow) && rangeLow > low)
    {
        lowLimit = rangeLow;
    }
    double rangeHigh = 0.0;
    const bool highSet = parameter.GetMassRangeHigh(rangeHigh);
    double t = highSet ? rangeHigh : high;
    // The upper end is widened by 0.2 percent plus 10, so a requested 2000 becomes 2014. If the
    // data end at 1800 the limit is then 1800, if they end at 2500 it is 2014. Without a request
    // the end of the data itself is widened.
    t = t + (t / 500.0 + 10.0);
    const double upperLimit = highSet && !(high > t) ? high : t;
    if (lowLimit > upperLimit)
    {
        return kEmptyMassRange;
    }

    CIntensityQueue& queue = m_IntensityQueue;
    for (uint32_t k = 0; k < n; ++k)
    {
        // Only these peaks can become seeds. The others stay in the columns, so they still take
        // part in windows, spacings and subtraction.
        if (upperLimit > masses[k] && masses[k] > lowLimit && signalToNoise[k] > 1.5)
        {
            queue.Insert(intensities[k], k);
        }
    }
    for (uint32_t k = 0; k < n; ++k)
    {
        m_MassIndex.emplace(masses[k], k);
    }

    CPatternCorrection<TMass, TIntensity> correction;
    CPatternWorkspace workspace;
    CInternalParameters& ip = m_InternalParameters;

    // The peak width from the spread of the isotope spacings, or a lower
    // bound from the profile's point spacing.
    double d = 0.0;
    const int32_t lastSigned = static_cast<int32_t>(std::min<uint32_t>(lastPeak, 0x7FFFFFFF));
    // A result of 0 means the spacings yielded an estimate d; otherwise the point spacing of the
    // profile serves instead.
    if (workspace.EstimateSpacingTolerance(masses, intensities, signalToNoise, 0, lastSigned,
                                           ip.GetUseRelativeWidth(), 4, d) == 0)
    {
        if (ip.GetUseRelativeWidth())
        {
            // The configured width gives way to 2d only if it exceeds it after scaling. With a
            // factor of 0.5 and a width of 20, an estimate of 4 gives 10 > 8, and the width
            // becomes 8.
            if (ip.GetWidthEstimateFactor() * ip.GetRelativeWidth() > 2.0 * d)
            {
                ip.SetRelativeWidth(2.0 * d);
            }
        }
        else if (ip.GetWidthEstimateFactor() * ip.GetAbsoluteWidth() > 2.0 * d)
        {
            ip.SetAbsoluteWidth(2.0 * d);
        }
    }
    else
    {
        // The point spacing is measured in the middle of the mass range, as the number of points
        // in a mass width of 1.
        const double mid = (upperLimit + lowLimit) * 0.5;
        double points = 0.0;
        if (calibrator->MassWidthToDIndexWidth(mid, 1.0, points) == 1)
        {
            if (ip.GetRelativeWidth() >= 0.0)
            {
                // The spacing in ppm. At mass 1000 with 50 points per unit mass it is 20 ppm, so a
                // relative width below 5 is raised to 20.
                const double v = 1e6 / points / mid;
                if (0.25 * v > ip.GetRelativeWidth())
                {
                    ip.SetRelativeWidth(v);
                }
            }
            else
            {
                const double v = 1.0 / points;
                if (0.25 * v > ip.GetAbsoluteWidth())
                {
                    ip.SetAbsoluteWidth(v);
                }
            }
        }
    }
    // Read only after the adjustment above, in ppm or in mass units according to the mode; the
    // flag passed along with 2W tells which.
    const double W = ip.GetUseRelativeWidth() ? ip.GetRelativeWidth() : ip.GetAbsoluteWidth();

    bool reestimate = true;
    WISP2::GetReestimateNoise(parameter, reestimate);
    bool optionalSwitch = false;
    // The switch counts as set only if the getter succeeds and delivers true.
    optionalSwitch = parameter.GetOptionalSwitch(optionalSwitch) && optionalSwitch;
    if (reestimate && !optionalSwitch)
    {
        // The queue is already filled at this point: its keys are intensities, and the choice of
        // seeds rests on the signal-to-noise values as read.
        workspace.ReestimateSeriesNoise(masses, intensities, signalToNoise, 0, lastPeak, 2.0 * W,
                                        ip.GetUseRelativeWidth(), 1, Zmax);
    }

    // The peak limit, tripled in 64 bits and saturating, not wrapping.
    uint32_t maxPeaks = 4294967295u;
    parameter.GetMaxNumberOfPeaks(maxPeaks);
    uint64_t limit = maxPeaks;
    if (ip.GetExtendPeakLimit())
    {
        // A limit of 2000000000 would triple to 6000000000 and is held at 4294967295.
        limit = std::min<uint64_t>(3 * limit, 4294967295u);
    }
    double minimumIntensity = 0.0;
    parameter.GetMinimumIntensity(minimumIntensity);
    // Seeds are kept down to half the requested minimum.
    const double Imin = minimumIntensity * 0.5;
    double threshSN = 1.0;
    parameter.GetThreshSN(threshSN);
    double countLevel = 0.0;
    double strongLevel = 0.0;
    GetWindowThresholds(threshSN, countLevel, strongLevel);
    IRequest* callback = nullptr;
    const bool hasCallback = WISP2::GetContinuationCallback(parameter, callback) && callback != nullptr;
    const bool profileCorrection = profile && profileIntensities != nullptr;
    const std::vector<double>* areaColumn = areas.empty() ? nullptr : &areas;

    // These four values detect a seed that keeps returning: whether the last attempt changed
    // anything, how often the same seed came back, and its key and mass.
    bool changed = false;
    uint32_t stall = 0;
    double lastKey = 0.0;
    double lastMass = 0.0;
    bool proceed = true;
    while (!queue.Empty() && proceed)
    {
        const auto [K, i] = queue.Last();
        // The key is the current intensity, so a peak lowered by earlier patterns is measured
        // again here. With an initial noise of 10 it needs at least 15. Peaks differ in noise, so
        // a failure drops this entry alone and the loop goes on.
        if (1.5 > K / initialNoise[i] || Imin > K)
        {
            queue.EraseLast();
            continue;
        }
        if (changed)
        {
            stall = 0;
        }
        else if (K == lastKey && masses[i] == lastMass)
        {
            // An attempt may leave its seed at the head of the queue with the same key. On the
            // third such return without a change, the queued peaks within 0.2 of its mass are
            // removed; otherwise the loop could take the same seed forever.
            ++stall;
            if (stall >= 3)
            {
                stall = 0;
                correction.RemoveQueuedPeaks(queue, masses, masses[i], 0.2);
                lastKey = 0.0;
                lastMass = 0.0;
                continue;
            }
        }
        // A seed that has lost too much to earlier patterns is mostly their remainder. With a
        // fraction of 0.3, a peak that started at 1000 is dropped at 250.
        if (ip.GetMinRemainingFraction() * initialIntensities[i] > intensities[i])
        {
            queue.EraseLast();
            continue;
        }
        double lo = masses[i] - ip.GetWindowBelow();
        double hi = ip.GetWindowAbove() + masses[i];
        if (lo > upperLimit)
        {
            break;
        }
        if (hi > upperLimit)
        {
            // The window is shifted down, not cut, so it keeps its width. For a seed at 998,
            // reaching 2 below and 5 above, a limit of 1000 turns 996 to 1003 into 993 to 1000.
            // The old hi is needed here, so lo is set first.
            lo = upperLimit - (hi - lo);
            hi = upperLimit;
        }
        uint32_t first = kNoIndex;
        uint32_t last = kNoIndex;
        FindIndexRange(masses.data(), static_cast<uint32_t>(n), lo, hi,
                       static_cast<int32_t>(std::min(i, 0x7FFFFFFFu)), first, last);
        // The first test has to come first: kNoIndex is no valid index for the window check.
        if (first == kNoIndex ||
            !CheckIsotopeWindow(masses, intensities, initialIntensities, signalToNoise, countLevel,
                                strongLevel, first, last, ip.GetMinClusterTestMass()))
        {
            queue.EraseLast();
            continue;
        }
        double widthSum = 0.0;
        for (uint32_t k = first; k <= last; ++k)
        {
            widthSum += widths[k];
        }
        // Both ends count, hence the 1.0, which also moves the sum into floating point so that it
        // cannot wrap. The mean later serves as the matching tolerance of CorrectPeakList.
        const double meanWidth = widthSum / (last + 1.0 - first);
        // Remembered only for seeds that reach an attempt, so skipped seeds do not disturb the
        // count of returns.
        lastKey = K;
        lastMass = masses[i];

        bool attemptChanged = false;
        bool recorded = false;
        const uint32_t status = AssignPattern(
            basePeakIntensity, lo, hi, masses, intensities, initialIntensities, areas, widths, signalToNoise,
            initialNoise, first, last, i, parameter, ip.GetCheckPeakBelow(), attemptChanged, recorded);
        if (status == DEISOTOPING::kAssignPatternFailed)
        {
            // A pattern that could not be computed ends only this seed: its
            // record stays, nothing is subtracted, the other seeds go on.
            queue.EraseLast();
        }
        else if (status != DEISOTOPING::kAssignDone)
        {
            // Any other status ends the whole pass; the results recorded so far stay.
            break;
        }
        else if (m_vResults.empty() || !recorded)
        {
            // Nothing was recorded for this seed, so there is nothing to subtract, and left in the
            // queue it would be taken again.
            queue.EraseLast();
        }
        else
        {
            // The pattern is read by reference from the newest record, so m_vResults must not
            // change until both corrections are done.
            const CInternalResults& record = m_vResults.back();
            const std::vector<double>& pm = record.GetPattern().MassesRef();
            const std::vector<double>& pi = record.GetPattern().IntensitiesRef();
            if (!pm.empty() && !pi.empty())
            {
                const std::vector<double>& patternMasses = pm;
                const std::vector<double>& patternIntensities = pi;
                if (profileCorrection)
                {
                    // The final 0 is the flag that lets CorrectProfile lower points; with any
                    // other value it leaves the profile as it is.
                    correction.CorrectProfile(profileIntensities, count, 0,
                                              static_cast<int32_t>(std::min<uint32_t>(count - 1, 0x7FFFFFFF)),
                                              *calibrator, patternMasses, patternIntensities, 0);
                }
                // Passing the queue keeps its keys in step with the lowered intensities. The mean
                // deviation shifts the pattern onto the measured masses.
                correction.CorrectPeakList(
                    &queue, &masses, &intensities, areaColumn == nullptr ? nullptr : &areas, &signalToNoise,
                    0, lastPeak, static_cast<int32_t>(std::min(i, 0x7FFFFFFFu)), patternMasses,
                    patternIntensities, meanWidth, record.GetMeanDeviation());
            }
            else
            {
                if (!queue.Empty())
                {
                    // A record without pattern peaks explains nothing that could be subtracted.
                    // The seed's neighbourhood leaves the queue and the seed is set to zero, so
                    // later windows do not count it as significant.
                    correction.RemoveQueuedPeaks(queue, masses, masses[i], 0.2);
                }
                intensities[i] = 0.0;
                signalToNoise[i] = 0.0;
            }
        }
        // Tested after each attempt; the loop condition then ends the pass, once the callback has
        // been asked.
        if (m_nAcceptedPatterns >= limit)
        {
            proceed = false;
        }
        // Asked once per attempt, not for seeds that were skipped. A refusal keeps the results
        // found so far.
        if (hasCallback && !callback->Continue())
        {
            break;
        }
        changed = attemptChanged;
    }
    return 0;
}

// The definition lives in this source file, so other translation units can link only against the
// instantiation named here.
template int32_t CDeisotoping<double, double>::MainPass(const double*, double*, uint32_t, PeakHolder&,
                                                        const CWisp2Parameter&);

} // namespace KORU::QOR
