/*
 * Places a peak pattern on a measured profile by stepping through small mass shifts and scoring
 * the match at each. FitPatternToProfile copies the stretch of profile around the pattern, and the
 * two ProfileFit helpers turn that copy into a running maximum whose window follows the
 * calibration. At each shift the copy supplies a noise floor from between the peaks, while
 * ScoreProfileMatch reads the unfiltered profile. The best shift is kept, and the lowest positive
 * score is then taken off its score. The work buffer is a member reused between calls, so one
 * scoring object must not run two fits at once.
 */
#include "toolbox/annotation/deisotoping/ProfilePatternFit.h"

#include "toolbox/annotation/deisotoping/PatternScoring.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/NumericCast.h"
#include "toolbox/numerics/IndexSort.h"
#include "toolbox/numerics/RunningMinMax.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace KORU::QOR
{

namespace
{

// Status for a shift grid that cannot be built, for example without a calibration or with an empty
// profile. Status 3 instead means that the input lists do not fit together.
constexpr uint32_t kNoGrid = 4;
// 2^1023: above every score the grid can give.
constexpr double kNoPositiveScore = 8.98846567431158e307;

} // namespace

namespace ProfileFit
{

// Divides the mass range into consecutive stretches and gives each a window as many points wide as
// `step` covers there. Each stretch is as long as its own window, so the widths follow a
// calibration whose point spacing changes with mass. Returns false when the masses stop rising;
// widths is then incomplete.
bool WindowWidths(CCalibrator& calibrator, double massLow, double massHigh, double step, std::vector<int32_t>& widths,
                  int32_t& largest, int64_t lastIndex)
{
    widths.clear();
    largest = 0;
    double m = massLow;
    while (m <= massHigh)
    {
        const int64_t here = calibrator.MassToIndex(m);
        // Stretches that start past the profile's last point have nothing to filter.
        if (here > lastIndex)
        {
            break;
        }
        int64_t w = static_cast<int64_t>(calibrator.MassToIndex(m + step)) - here;
        // Windows are kept odd: a step of 12 points becomes 11, and the next stretch starts 11
        // points on. A step below one point gives 0, then -1, which the clamp lifts to 1.
        if (w % 2 == 0)
        {
            w -= 1;
        }
        w = std::clamp<int64_t>(w, 1, std::numeric_limits<int32_t>::max());
        widths.push_back(static_cast<int32_t>(w));
        largest = std::max(largest, static_cast<int32_t>(w));
        const int64_t next = std::min<int64_t>(here + w, std::numeric_limits<uint32_t>::max());
        const double nextMass = calibrator.IndexToMass(static_cast<uint32_t>(next));
        // The stretches must move up the mass axis, or the loop never ends.
        if (!(nextMass > m))
        {
            return false;
        }
        m = nextMass;
    }
    return true;
}

// Replaces the section by its running maximum. `work` is only ever enlarged, so later calls can
// use it without a new allocation. The early returns leave the section as it was.
void SectionRunningMaximum(std::vector<double>& section, const std::vector<int32_t>& widths, int32_t largest,
                           std::vector<double>& work)
{
    if (section.empty() || widths.empty() || section.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        return;
    }
    const int32_t n = static_cast<int32_t>(section.size());
    const size_t longer = std::max(static_cast<size_t>(n), widths.size());
    // One common width allows the plain running maximum; otherwise the segmented one takes a width
    // per stretch.
    const bool equal = std::all_of(widths.begin(), widths.end(), [&](int32_t w) { return w == widths.front(); });
    if (equal)
    {
        // With 100 points and a window of 11, 211 doubles are reserved.
        const int32_t w = widths.front();
        // RunningMaximum carves 2 max(n, w) + w - 1 doubles out of the buffer.
        const size_t need = 2 * std::max(longer, static_cast<size_t>(w)) + static_cast<size_t>(w);
        if (work.size() < need)
        {
            work.resize(need, 0.0);
        }
        RunningMaximum(section.data(), work.data(), n, w);
        return;
    }
    if (widths.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        return;
    }
    // SegmentedRunningMaximum needs 2 M + 2 S with M = max(n, S).
    const size_t s = static_cast<size_t>(largest);
    const size_t need = 2 * (std::max(longer, s) + s);
    if (work.size() < need)
    {
        work.resize(need, 0.0);
    }
    SegmentedRunningMaximum(section.data(), widths.data(), work.data(), n, static_cast<int32_t>(widths.size()));
}

} // namespace ProfileFit

// Scores how well the pattern, times one common scale, matches the profile at the pattern's
// masses. A single peak has no shape to compare and gets a flat 100. The early returns with status
// 0 leave some outputs unwritten, so the caller must initialise them.
template <class TMass, class TIntensity>
uint32_t CPatternScoring<TMass, TIntensity>::ScoreProfileMatch(
    const std::vector<TIntensity>& profile, CCalibrator& calibrator, uint32_t indexLow, uint32_t indexHigh,
    const std::vector<double>& patternMasses, const std::vector<double>& patternIntensities,
    const std::vector<uint32_t>& order, double noiseFloor, double& score, double& fittedScale, double& intensityRatio,
    double& leastSquaresScale) const
{
    const size_t n = patternMasses.size();
    if (patternIntensities.size() != n)
    {
        return 3;
    }
    if (n == 0)
    {
        score = 0.0;
        return 0;
    }
    if (n == 1)
    {
        score = 100.0;
        return 0;
    }
    // Entries of `order` are used as indices below, so each of the first n must be under n. The
    // size is tested first, as the scan would otherwise run past the end.
    if (order.size() < n || std::any_of(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n),
                                        [n](uint32_t k) { return k >= n; }))
    {
        return 3;
    }
    // The caller's range, cut at the end of the profile.
    const int64_t low = indexLow;
    // An empty profile gives high = -1, so no index is in range and the observed values stay 0.
    const int64_t high = std::min<int64_t>(indexHigh, static_cast<int64_t>(profile.size()) - 1);
    auto inRange = [low, high](int64_t i) { return i >= low && i <= high; };
    std::vector<double> observed(n, 0.0);
    for (size_t k = 0; k < n; ++k)
    {
        const double f = calibrator.MassToDIndex(patternMasses[k]);
        if (!std::isfinite(f))
        {
            continue;
        }
        const int64_t i0 = TruncateToInt64(f);
        const int64_t i1 = i0 + 1;
        const double r = f - static_cast<double>(i0);
        const bool has0 = inRange(i0);
        const bool has1 = inRange(i1);
        if (has0 && has1)
        {
            // Linear interpolation between two points: index 1000.25 takes 0.75 of point 1000 and
            // 0.25 of point 1001. At the edge of the range the one point inside counts in full.
            observed[k] = (1.0 - r) * static_cast<double>(profile[static_cast<size_t>(i0)]) +
                          r * static_cast<double>(profile[static_cast<size_t>(i1)]);
        }
        else if (has0)
        {
            observed[k] = static_cast<double>(profile[static_cast<size_t>(i0)]);
        }
        else if (has1)
        {
            observed[k] = static_cast<double>(profile[static_cast<size_t>(i1)]);
        }
    }
    intensityRatio = 0.0;
    // The ratio rests on the first pattern peak when `order` puts it first, otherwise on the sums
    // of up to three leading peaks. With nothing observed there, the ratio is -1 and the score 0,
    // which also avoids dividing by zero.
    if (order[0] == 0)
    {
        if (observed[0] == 0.0)
        {
            score = 0.0;
            intensityRatio = -1.0;
            return 0;
        }
        intensityRatio = patternIntensities[0] / observed[0];
    }
    else
    {
        double a = 0.0;
        double b = 0.0;
        for (size_t t = 0; t < std::min<size_t>(n, 3); ++t)
        {
            a += patternIntensities[order[t]];
            b += observed[order[t]];
        }
        if (b == 0.0)
        {
            score = 0.0;
            intensityRatio = -1.0;
            return 0;
        }
        intensityRatio = a / b;
    }
    score = 0.0;
    fittedScale = 0.0;
    double sxy = 0.0;
    double syy = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        sxy += patternIntensities[k] * observed[k];
        syy += observed[k] * observed[k];
    }
    const double count = static_cast<double>(n);
    // This scale minimises the chi summed below, in which the noise floor adds a penalty per peak.
    // Pattern 100, 50 against observed 200, 100 with floor 10 gives 25000 / 50200, about 0.498,
    // where plain least squares gives 0.5. Chi is then about 49.8 and the score 2 / 49.8, about
    // 0.04.
    const double a = sxy / (syy + count * noiseFloor * noiseFloor);
    leastSquaresScale = syy == 0.0 ? a : sxy / syy;
    double chi = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        const double d = patternIntensities[k] - a * observed[k];
        chi += d * d + (a * noiseFloor) * (a * noiseFloor);
    }
    // An exact fit with a zero noise floor has chi 0 and scores 0 instead of dividing by zero.
    score = chi == 0.0 ? 0.0 : count / chi;
    fittedScale = a;
    return 0;
}

// The caller must initialise `score`: it is the value the first shift has to beat, and the other
// outputs are written only when a shift beats it. Patterns of no or one peak return at once and
// leave `shift` untouched.
template <class TMass, class TIntensity>
uint32_t CPatternScoring<TMass, TIntensity>::FitPatternToProfile(
    const std::vector<TIntensity>& profile, CCalibrator& calibrator, uint32_t indexLow, uint32_t indexHigh,
    const std::vector<double>& patternMasses, const std::vector<double>& patternIntensities, uint32_t charge,
    double spacingsBelow, double spacingsAbove, double& score, double& fittedScale, double& intensityRatio,
    double& leastSquaresScale, double& shift)
{
    const size_t n = patternMasses.size();
    if (n == 0)
    {
        score = 0.0;
        return 0;
    }
    if (n == 1)
    {
        score = 100.0;
        return 0;
    }
    calibrator.ClearCalibrationError();
    if (calibrator.GetCalibrationError() == CalibrationStatus::kNotCalibrated || profile.empty())
    {
        return kNoGrid;
    }
    const double z = static_cast<double>(std::max<uint32_t>(charge, 1));
    // One third and two thirds of the spacing 1/z, which lie between neighbouring peaks: about
    // 0.167 and 0.333 for charge 2. Charge 0 is treated as 1.
    const double step = 1.0 / (3.0 * z);
    const double step2 = 2.0 / (3.0 * z);
    // The section spans both the caller's index range and the pattern with its shift margins, so
    // that lookups beside a shifted peak find data.
    const double massLow = std::min(patternMasses[0] - spacingsBelow / z, calibrator.IndexToMass(indexLow));
    const double massHigh = std::max(patternMasses[n - 1] + spacingsAbove / z, calibrator.IndexToMass(indexHigh));
    // The section, cut at the ends of the profile.
    const int64_t last = static_cast<int64_t>(profile.size()) - 1;
    // Both ends are capped, so a range wholly past the profile shrinks to its last point.
    const int64_t jLo = std::min<int64_t>(calibrator.MassToIndex(massLow), last);
    const int64_t jHi = std::min<int64_t>(calibrator.MassToIndex(massHigh), last);
    if (jLo > jHi)
    {
        return kNoGrid;
    }

    std::vector<int32_t> widths;
    int32_t largest = 0;
    if (!ProfileFit::WindowWidths(calibrator, massLow, massHigh, step, widths, largest, last))
    {
        return kNoGrid;
    }

    // A copy, because the running maximum overwrites it while the scoring still needs the measured
    // values. It starts at massLow's point, where the first window stretch also starts.
    std::vector<double> section(profile.begin() + jLo, profile.begin() + jHi + 1);
    // Indices of the copy count from the section's start and stay inside it.
    CCalibrator sectionCalibrator(calibrator);
    sectionCalibrator.SetIndexOffset(
        static_cast<int32_t>(std::clamp<int64_t>(calibrator.GetIndexOffset() + jLo, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max())));
    sectionCalibrator.SetIndexBounds(0, static_cast<uint32_t>(jHi - jLo));
    ProfileFit::SectionRunningMaximum(section, widths, largest, m_vWorkBuffer);

    std::vector<double> shifted = patternMasses;
    double dm = 0.1;
    // The grid step is the mass width of a quarter index at the first peak: 0.004 per point gives
    // steps of 0.001. The negated comparison also rejects NaN.
    if (calibrator.DIndexWidthToMassWidth(patternMasses[0], 0.25, dm) != 1 || !(dm > 0.0) || !std::isfinite(dm))
    {
        return kNoGrid;
    }
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // The order depends on the intensities alone, so one sort serves the whole grid.
    SortIndexByValue(order, patternIntensities, static_cast<uint32_t>(n), 0, false);

    auto sectionAt = [&](double mass)
    {
        const size_t i = std::min<size_t>(sectionCalibrator.MassToIndex(mass), section.size() - 1);
        return section[i];
    };
    double minPositive = kNoPositiveScore;
    const double begin = -spacingsBelow / z;
    const double end = spacingsAbove / z;
    // A step too small to move the shift where it is largest would never end
    // the grid, and one so small that the grid takes more than a million
    // steps (of a quarter index each, more than a profile's points) would
    // take as long as never: both come only from a calibration whose mass
    // widths are far out.
    constexpr double kMostGridSteps = 1e6;
    const double widest = std::max(std::fabs(begin), std::fabs(end));
    // A window from -0.5 to 0.5 with step 0.001 makes 1000 steps and passes. When begin is not
    // below end the loop does not run, and the function returns 0 with the outputs as they came.
    if (begin < end &&
        (!std::isfinite(widest) || widest + dm == widest || (end - begin) / dm > kMostGridSteps))
    {
        return kNoGrid;
    }
    for (double s = begin; s < end; s += dm)
    {
        double g = 0.0;
        for (size_t k = 0; k < n; k += 2)
        {
            shifted[k] = patternMasses[k] + s;
            g = std::max({g, sectionAt(shifted[k] + step), sectionAt(shifted[k] + step2)});
        }
        // A tenth of the largest value found between the peaks: 500 gives a floor of 50. Since g
        // starts from 0 at each shift, the floor cannot be negative.
        const double noiseFloor = 0.1 * g;
        double sc = 0.0;
        double a = 0.0;
        double ratio = 0.0;
        double lsq = 0.0;
        const uint32_t result = ScoreProfileMatch(profile, calibrator, indexLow, indexHigh, shifted, patternIntensities,
                                                  order, noiseFloor, sc, a, ratio, lsq);
        if (result != 0)
        {
            return result;
        }
        // The comparison is strict, so the lowest shift wins a tie. The five outputs change
        // together and describe the same shift.
        if (sc > score)
        {
            score = sc;
            fittedScale = a;
            leastSquaresScale = lsq;
            intensityRatio = ratio;
            shift = s;
        }
        if (minPositive > sc && sc > 0.0)
        {
            minPositive = sc;
        }
    }
    // The result measures how far the best shift stands out: scores 0.5, 0.1 and 0 give 0.5 - 0.1
    // = 0.4, as zeros are left out of the minimum. A score that is the same at each shift ends at
    // 0 if `score` came in as 0.
    if (minPositive < kNoPositiveScore)
    {
        score -= minPositive;
    }
    return 0;
}

template uint32_t CPatternScoring<double, double>::FitPatternToProfile(
    const std::vector<double>&, CCalibrator&, uint32_t, uint32_t, const std::vector<double>&,
    const std::vector<double>&, uint32_t, double, double, double&, double&, double&, double&, double&);
template uint32_t CPatternScoring<double, double>::ScoreProfileMatch(const std::vector<double>&, CCalibrator&,
                                                                      uint32_t, uint32_t, const std::vector<double>&,
                                                                      const std::vector<double>&,
                                                                      const std::vector<uint32_t>&, double, double&,
                                                                      double&, double&, double&) const;

} // namespace KORU::QOR
