// The two detectors of the sum peak finder. Each scans the window sums
// once, keeps the crests that pass the limits that need no mass, converts
// their positions to masses in one call when a mass is needed, rates them
// and appends the accepted ones to the result's columns.
#include "toolbox/peaks/finders/SumPeakFinder.h"
#include "toolbox/peaks/finders/SumPeakFinderScan.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

constexpr double kMissing = CSumPeakFinderResult::kMissing;
// Mass limits beyond these do not limit the sliding detector's positions.
constexpr double kUnlimitedMass = 1e8;
// An upper limit below 1e8 is cut to this before it is converted, so massHigh 5e6 is converted as
// 1e6, while 2e8 sets no position limit.
constexpr double kLargestLimitMass = 1e6;

// A crest that passed the limits that need no mass.
struct SCandidate
{
    double position = 0.0;
    // The height and, in the sum-intensity mode, the window sum.
    double top = 0.0;
    double sum = 0.0;
};

// The columns one detector fills, reserved once for the accepted rows.
struct SDetectedRows
{
    explicit SDetectedRows(size_t count)
    {
        peakPosition.reserve(count);
        index.reserve(count);
        intensity.reserve(count);
        area.reserve(count);
        sn.reserve(count);
    }
    // Entry k of the filled vectors describes one peak, so a row is pushed to them together; mass
    // stays empty in the sliding detector.
    std::vector<uint32_t> peakPosition;
    std::vector<double> index;
    std::vector<double> mass;
    std::vector<double> intensity;
    std::vector<double> area;
    std::vector<double> sn;
};

// Moves the rows into the result: the named columns hold values; fwhm and
// borders are -1.0 and the baseline 0.0 for every row (their columns not
// yet holding values).
void StoreRows(CSumPeakFinderResult& result, SDetectedRows& rows, bool withMass, bool withArea)
{
    // Taken before the moves, since a moved-from vector no longer tells the row count.
    const size_t count = rows.index.size();
    result.IndexValues() = std::move(rows.peakPosition);
    result.ColumnValues(SumColumn::DoubleIndex) = std::move(rows.index);
    result.ColumnValues(SumColumn::AbsIntensity) = std::move(rows.intensity);
    result.ColumnValues(SumColumn::Area) = std::move(rows.area);
    result.ColumnValues(SumColumn::SignalToNoise) = std::move(rows.sn);
    if (withMass)
    {
        result.ColumnValues(SumColumn::Mass) = std::move(rows.mass);
    }
    result.ColumnValues(SumColumn::Fwhm).assign(count, kMissing);
    result.ColumnValues(SumColumn::LeftIndex).assign(count, kMissing);
    result.ColumnValues(SumColumn::RightIndex).assign(count, kMissing);
    result.ColumnValues(SumColumn::AuxIntensity).assign(count, 0.0);
    for (const SumColumn column :
         {SumColumn::Index, SumColumn::DoubleIndex, SumColumn::AbsIntensity, SumColumn::SignalToNoise})
    {
        result.SetHoldsColumn(column, true);
    }
    // The caller tells whether the values were determined: the parabolic detector hands over areas
    // that are kMissing, and the column is then marked as not holding values.
    result.SetHoldsColumn(SumColumn::Area, withArea);
    result.SetHoldsColumn(SumColumn::Mass, withMass);
}

} // namespace

// Divides by the noise at the crest's mass if that is known and not zero, otherwise by the
// constant noise level, and reports tested = false with kMissing if neither can be used. A
// quotient that is not positive is replaced by the value itself: value 50 gives 5 with noise 10,
// but 50 with noise -10.
double CSumPeakFinderImp::RateCrest(double value, bool haveMass, double noiseAtMass,
                                    const SSumSearchState& state, bool& tested)
{
    double ratio = 0.0;
    tested = true;
    if (state.hasNoiseFunction && haveMass && noiseAtMass != 0.0)
    {
        ratio = value / noiseAtMass;
    }
    else if (state.hasNoiseLevel && state.noiseLevel != 0.0)
    {
        ratio = value / state.noiseLevel;
    }
    else
    {
        tested = false;
        return kMissing;
    }
    return ratio > 0.0 ? ratio : value;
}

// Crests are filtered by intensity and position during the scan and by their noise ratio after it.
// Returns 1 on success, also when nothing is found; a failed limit conversion or scan returns its
// own status before a column is written.
uint32_t CSumPeakFinderImp::SlidingSumDetect(const std::vector<double>& y, const SWidthSegments& segments,
                                             const SSumSearchState& state, int64_t minPeakPosition)
{
    // Position limits from the mass range, converted once.
    bool lowLimited = false;
    bool highLimited = false;
    double lowPosition = 0.0;
    double highPosition = 0.0;
    if (state.massLow > -kUnlimitedMass)
    {
        const uint32_t status = MassToPosition(state.massLow > 0.0 ? state.massLow : 0.0, lowPosition);
        if (status != 1)
        {
            return status;
        }
        lowLimited = true;
    }
    if (state.massHigh < kUnlimitedMass)
    {
        const uint32_t status = MassToPosition(std::min(state.massHigh, kLargestLimitMass), highPosition);
        if (status != 1)
        {
            return status;
        }
        highLimited = true;
    }

    const bool bySum = m_Parameter.GetUseSumIntensity();
    std::vector<SCandidate> candidates;
    const uint32_t scanned =
        ScanSlidingSums(y, segments, state.snThreshold * state.noise, false,
                        [&](const SSlidingSumCrest& at)
                        {
                            const auto c = static_cast<size_t>(at.centre);
                            SCandidate candidate;
                            candidate.position = LinearCrestPosition(at);
                            // The higher of the centre sample and the one before it, which needs a
                            // centre of at least 1: samples 7 and 9 give a top of 9.
                            candidate.top = y[c] >= y[c - 1] ? y[c] : y[c - 1];
                            candidate.sum = at.leftSum + at.rightSum + y[c];
                            const double value = bySum ? candidate.sum : candidate.top;
                            // Values equal to an intensity or mass limit stay, but a position
                            // equal to minPeakPosition goes: with 100, the first position kept is
                            // 101.
                            if (value < state.minIntensity || value > state.maxIntensity ||
                                (lowLimited && candidate.position < lowPosition) ||
                                (highLimited && candidate.position > highPosition) ||
                                static_cast<int64_t>(PeakPositionOf(candidate.position)) <= minPeakPosition)
                            {
                                return;
                            }
                            candidates.push_back(candidate);
                        });
    if (scanned != 1)
    {
        return scanned;
    }

    // The noise function is read at the crest masses, all converted at once.
    std::vector<double> noiseAtMass;
    const TransformatorPtr t = ParameterTransformator();
    // Unless there are both a noise function and a transformator, noiseAtMass stays empty, so the
    // rating loop must test haveMass before it indexes it.
    const bool haveMass = state.hasNoiseFunction && t;
    if (haveMass)
    {
        std::vector<double> positions(candidates.size());
        std::transform(candidates.begin(), candidates.end(), positions.begin(),
                       [](const SCandidate& c) { return c.position; });
        std::vector<double> masses;
        t->DIndicesToMasses(positions, masses);
        state.noiseFunction.GetValues(masses, noiseAtMass);
    }

    std::vector<double> ratios(candidates.size());
    // Rating and storing are two passes so that the accepted rows are counted before memory is
    // reserved for them.
    std::vector<char> keep(candidates.size(), 0);
    size_t accepted = 0;
    for (size_t k = 0; k < candidates.size(); ++k)
    {
        const double value = bySum ? candidates[k].sum : candidates[k].top;
        bool tested = false;
        ratios[k] = RateCrest(value, haveMass, haveMass ? noiseAtMass[k] : 0.0, state, tested);
        // An untested crest is kept because there is no noise to judge it by. A ratio equal to the
        // threshold is dropped, and the negated comparison lets a NaN through.
        if (!tested || !(ratios[k] <= state.snThreshold))
        {
            keep[k] = 1;
            ++accepted;
        }
    }

    SDetectedRows rows(accepted);
    if (bySum)
    {
        m_PeakTops.reserve(accepted);
    }
    for (size_t k = 0; k < candidates.size(); ++k)
    {
        if (keep[k] == 0)
        {
            continue;
        }
        const SCandidate& c = candidates[k];
        rows.peakPosition.push_back(PeakPositionOf(c.position));
        rows.index.push_back(c.position);
        rows.intensity.push_back(c.top);
        rows.area.push_back(c.sum);
        rows.sn.push_back(ratios[k]);
        if (bySum)
        {
            // The tops run parallel to the accepted rows; EvaluateAreaWidth puts them in place of
            // the sums only if both counts agree.
            m_PeakTops.push_back(c.top);
        }
    }
    if (accepted == 0)
    {
        return 1;
    }
    StoreRows(m_Result, rows, false, true);
    // Comes before the masses are filled and the sums copied into the intensities, so both steps
    // use the rows as it leaves them.
    ApplyDetectorCorrection();
    FillMassColumn(m_Result);
    if (bySum)
    {
        m_Result.ColumnValues(SumColumn::AbsIntensity) = m_Result.ColumnValues(SumColumn::Area);
    }
    if (m_Result.HoldsColumn(SumColumn::ExtraIntensity))
    {
        const std::vector<double>& factors = m_Result.ColumnValues(SumColumn::ExtraIntensity);
        std::vector<double>& sn = m_Result.ColumnValues(SumColumn::SignalToNoise);
        for (size_t i = 0; i < sn.size() && i < factors.size(); ++i)
        {
            // A ratio that was never determined stays undetermined.
            if (sn[i] != kMissing)
            {
                sn[i] *= factors[i];
            }
        }
    }
    return 1;
}

// Puts the parabola p(t) = q t^2 + s t + b through a, b and d at t = -1, 0 and 1 and returns its
// zero between low and high. Without such a zero, or with a NaN, which fails both comparisons, the
// result is linear.
double CSumPeakFinderImp::ParabolaRoot(double a, double b, double d, double low, double high, double linear)
{
    const double s = (d - a) / 2.0;
    const double q = (a + d) / 2.0 - b;
    const auto inside = [low, high](double t) { return t >= low && t <= high; };
    double root = std::nan("");
    // Equal outer values: the zero is taken from a straight line on the side chosen by the sign of
    // b, so a = d = -1 and b = 1 give 1 / 2.
    if (s == 0.0)
    {
        root = b > 0.0 ? b / (b - d) : a / (a - b) - 1.0;
    }
    else if (q == 0.0)
    {
        // No curvature leaves a straight line: a = 3, b = 1, d = -1 give s = -2 and the root 0.5.
        root = -b / s;
    }
    else
    {
        // For a = 2, b = 1, d = -2: s = -2, q = -1, the discriminant is 8 and the roots are -2.414
        // and 0.414. Between 0 and 1 the result is 0.414, where a straight line from b to d gives
        // 0.333.
        const double discriminant = s * s - 4.0 * q * b;
        if (discriminant >= 0.0)
        {
            const double r = std::sqrt(discriminant);
            const double t1 = (-s + r) / (2.0 * q);
            const double t2 = (-s - r) / (2.0 * q);
            // The root nearer 0 first, as long as it lies where the
            // differences change sign; the other one otherwise.
            const double nearer = std::fabs(t1) <= std::fabs(t2) ? t1 : t2;
            const double farther = std::fabs(t1) <= std::fabs(t2) ? t2 : t1;
            root = inside(nearer) ? nearer : farther;
        }
    }
    return inside(root) ? root : linear;
}

// Finds where the differences cross zero between b (result 0) and c (result 1), which must differ.
// The straight-line crossing tells which of the two is nearer; the parabola is centred there, with
// a or d as its third point.
double CSumPeakFinderImp::ZeroCrossingInWindow(double a, double b, double c, double d)
{
    const double t = b / (b - c);
    if (t == 0.5)
    {
        return t;
    }
    if (t < 0.5)
    {
        return ParabolaRoot(a, b, c, 0.0, 1.0, t);
    }
    // Here t = 0 means c, so range and fallback shift by one and the result shifts back: b = 2, c
    // = -1, d = -2 give the root -0.414 and the result 0.586.
    return 1.0 + ParabolaRoot(b, c, d, -1.0, 0.0, t - 1.0);
}

// Converts the crests' masses and compares them with the mass limits directly, so no limit has to
// be turned into a position first. It delivers masses but no areas.
uint32_t CSumPeakFinderImp::ParabolicSumDetect(const std::vector<double>& y, const SWidthSegments& segments,
                                               const SSumSearchState& state, int64_t minPeakPosition)
{
    std::vector<SCandidate> candidates;
    const uint32_t scanned =
        ScanSlidingSums(y, segments, state.snThreshold * state.noise, true,
                        [&](const SSlidingSumCrest& at)
                        {
                            const auto c = static_cast<size_t>(at.centre);
                            const double t = ZeroCrossingInWindow(at.dPrevPrev, at.dPrev, at.d, at.dNext);
                            // halfWindow must be at least 1, since k divides the differences
                            // below; 1 gives 2 and 3 gives 12.
                            const double k = static_cast<double>(at.halfWindow * (at.halfWindow + 1));
                            // Straight interpolation between the two samples plus a bulge that
                            // vanishes at t = 0 and t = 1. With samples 10 and 12, t = 0.5,
                            // differences 6 and -6 and k = 2 this is 11 + 1.5 = 12.5.
                            const double h =
                                (at.dPrev / k - at.d / k) * (1.0 - t) * t + (1.0 - t) * y[c - 1] + t * y[c];
                            SCandidate candidate;
                            candidate.position = static_cast<double>(at.centre - 1) + t;
                            // Keeps the height from falling below either sample, which the
                            // interpolation alone does not ensure.
                            candidate.top = std::max({h, y[c - 1], y[c]});
                            if (candidate.top < state.minIntensity || candidate.top > state.maxIntensity ||
                                static_cast<int64_t>(PeakPositionOf(candidate.position)) <= minPeakPosition)
                            {
                                return;
                            }
                            candidates.push_back(candidate);
                        });
    if (scanned != 1)
    {
        return scanned;
    }

    // Every crest's mass, converted at once; -1.0 without a transformator.
    std::vector<double> masses(candidates.size(), kMissing);
    const TransformatorPtr t = ParameterTransformator();
    const bool haveMass = static_cast<bool>(t);
    if (haveMass)
    {
        std::vector<double> positions(candidates.size());
        std::transform(candidates.begin(), candidates.end(), positions.begin(),
                       [](const SCandidate& c) { return c.position; });
        t->DIndicesToMasses(positions, masses);
    }
    std::vector<double> noiseAtMass;
    if (haveMass && state.hasNoiseFunction)
    {
        state.noiseFunction.GetValues(masses, noiseAtMass);
    }

    SDetectedRows rows(candidates.size());
    rows.mass.reserve(candidates.size());
    for (size_t k = 0; k < candidates.size(); ++k)
    {
        const SCandidate& c = candidates[k];
        if (masses[k] < state.massLow || masses[k] > state.massHigh)
        {
            continue;
        }
        bool tested = false;
        // Without function values the 0.0 makes RateCrest go on to the constant noise level.
        const double sn =
            RateCrest(c.top, haveMass, noiseAtMass.empty() ? 0.0 : noiseAtMass[k], state, tested);
        if (tested && sn <= state.snThreshold)
        {
            continue;
        }
        rows.peakPosition.push_back(PeakPositionOf(c.position));
        rows.index.push_back(c.position);
        rows.mass.push_back(masses[k]);
        rows.intensity.push_back(c.top);
        rows.area.push_back(kMissing);
        rows.sn.push_back(sn);
    }
    if (rows.index.empty())
    {
        return 1;
    }
    StoreRows(m_Result, rows, true, false);
    ApplyDetectorCorrection();
    return 1;
}

} // namespace KORU::QOR
