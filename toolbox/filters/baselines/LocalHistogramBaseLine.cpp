/*
 * Estimates a baseline and a noise curve for a spectrum from the distribution of intensities in
 * windows along x. Filter settles the range and the window width, lets WindowCentres lay out the
 * centres and hands each window's index range to EstimateWindow, which reads level and noise off
 * the peak of a smoothed histogram. These pairs become the knots of two linear functions kept in
 * the result. The windows are all measured before y is changed, so overlapping ones see the
 * original intensities. The x values must ascend, because the ranges are found by binary search.
 */
#include "toolbox/filters/baselines/LocalHistogramBaseLine.h"

#include "toolbox/core/Function.h"
#include "toolbox/core/Routines.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kSGDerivativeFilter = 17;
constexpr uint32_t kLinearFunction = 2;
constexpr double kDefaultFraction = 0.14;
// Margin positions on each side of the histogram.
constexpr size_t kMargin = 3;
// A spread far below the range of a window's values would ask for more bins
// than the window could fill: the count is held to this many.
constexpr double kMostBins = 1000000.0;

// The bin count of the sorted values: the spread of about 5 % of them
// around the mean of the lowest 90 % sets the bin width.
uint32_t BinCount(const std::vector<double>& v)
{
    const size_t n = v.size();
    if (n <= 5)
    {
        return static_cast<uint32_t>(n);
    }
    // With 200 values q5 is 10 and h is 5, so d below spans 11 neighbouring sorted values; k90 is
    // 180, which keeps the highest tenth out of the mean.
    const auto q5 = std::max<size_t>(5, static_cast<size_t>(0.05 * static_cast<double>(n) + 0.5));
    const auto k90 = static_cast<size_t>(0.9 * static_cast<double>(n) + 0.5);
    const double mean90 = std::accumulate(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k90), 0.0) /
                          static_cast<double>(k90);
    const auto p = static_cast<size_t>(std::upper_bound(v.begin(), v.end(), mean90) - v.begin());
    const size_t h = q5 / 2;
    size_t q = std::max(p, h);
    // Near the upper end q moves down so that q + h is still an index of v. As n is at least 2h +
    // 1 here, q - h does not fall below 0.
    if (h + 1 + q > n)
    {
        q = n - h - 1;
    }
    const double d = v[q + h] - v[q - h];
    if (!(d > 0.0))
    {
        return 0;
    }
    // d cannot exceed the full range, so this gives at least 1 and leaves 0 to mean "no spread". A
    // range of 100 with d = 2 gives 50 bins. The limit comes before the cast because converting a
    // double too large for uint32_t is undefined.
    return static_cast<uint32_t>(std::min(kMostBins, (v[n - 1] - v[0]) / d + 0.5));
}

} // namespace

// Filter casts both members to these classes without a null test, so they have to exist before the
// first run.
CLocalHistogramBaseLineImp::CLocalHistogramBaseLineImp()
{
    m_pParameter = std::make_unique<CLocalHistogramBaseLineParameter>();
    m_pResult = std::make_unique<CBaseLineResult>();
}

void CLocalHistogramBaseLineImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    AcceptParameter(parameter, status, kBaseLineParameterRefused, true);
}

// Sorts a copy of the window, counts the values up to each bin edge and differentiates these
// cumulative counts, which yields a smoothed histogram. The centre of its highest point and the
// two half-height crossings then give level and noise. Both outputs are zeroed first, so an early
// return leaves defined values.
void CLocalHistogramBaseLineImp::EstimateWindow(const CLocalHistogramBaseLineParameter& parameter,
                                                const std::vector<double>& y, size_t first, size_t end,
                                                double& level, double& noise, uint32_t* status)
{
    WriteStatus(status, 1);
    level = 0.0;
    noise = 0.0;
    if (end > y.size() || first >= end || end - first < 2)
    {
        WriteStatus(status, kLocalHistogramShortWindow);
        return;
    }
    uint32_t width = 2;
    parameter.GetDerivativeWidth(width);
    std::vector<double> v(y.begin() + static_cast<std::ptrdiff_t>(first), y.begin() + static_cast<std::ptrdiff_t>(end));
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    uint32_t bins = 0;
    if (!parameter.GetBinCount(bins))
    {
        bins = BinCount(v);
    }
    if (bins == 0)
    {
        // All the values around the lower mean are equal: that value is
        // the level and there is no spread.
        level = v[0];
        return;
    }
    const double bw = (v[n - 1] - v[0]) / static_cast<double>(bins);
    const size_t k = bins;
    // The cumulative counts at the bin edges, three margin positions on
    // each side.
    std::vector<double> h(k + 2 * kMargin, 0.0);
    // The edges rise, so each search resumes where the last one stopped. h[2 + b] holds the count
    // up to the upper edge of bin b, and h[0] to h[2] stay 0.
    auto from = v.begin();
    for (size_t b = 1; b <= k; ++b)
    {
        from = std::upper_bound(from, v.end(), v[0] + static_cast<double>(b) * bw);
        h[kMargin - 1 + b] = static_cast<double>(from - v.begin());
    }
    // Repeating the final count keeps the curve flat past the last bin, so the margin adds no step
    // of its own to the derivative.
    std::fill(h.begin() + static_cast<std::ptrdiff_t>(k + kMargin), h.end(), h[k + kMargin - 1]);

    CSGDerivativeParameter derivative;
    // SetWidth is given a signed value; without the limit a large unsigned width could turn
    // negative in the cast.
    derivative.SetWidth(static_cast<int32_t>(std::min<uint32_t>(width, std::numeric_limits<int32_t>::max())));
    uint32_t filtered = 0;
    CFilter filter(kSGDerivativeFilter, derivative, &filtered);
    if (filtered == 1)
    {
        filter.Filter(nullptr, &h, &filtered);
    }
    if (filtered != 1)
    {
        WriteStatus(status, filtered);
        return;
    }

    const size_t last = h.size() - 1;
    const size_t p = static_cast<size_t>(std::max_element(h.begin(), h.end()) - h.begin());
    const double top = h[p];
    size_t pl = p;
    while (pl > 0 && h[pl - 1] == h[pl])
    {
        --pl;
    }
    size_t pr = p;
    while (pr < last && h[pr + 1] == h[pr])
    {
        ++pr;
    }
    const double margin = static_cast<double>(kMargin);
    // Position 3 stands for the first bin, and the added 0.5 moves to the bin's middle. With v[0]
    // = 10, bw = 2 and a single top at position 5 the mode is (5 - 3 + 0.5) * 2 + 10 = 15.
    const double levelMode = ((static_cast<double>(pl + pr)) * 0.5 - margin + 0.5) * bw + v[0];

    // The half-height crossings, interpolated between the neighbouring
    // positions; the right walk may reach the last bin at position K + 2.
    const double half = top * 0.5;
    // For a top of 8 half is 4; with h[3] = 2 and h[4] = 6 the walk stops at 3 and xl becomes 3 +
    // 2 / 4 = 3.5. The right side mirrors this: h[6] = 6 and h[7] = 2 give xr = 6.5.
    size_t kl = pl;
    while (kl > 0 && h[kl] > half)
    {
        --kl;
    }
    double xl = 0.0;
    if (h[kl] <= half)
    {
        const double rise = h[kl + 1] - h[kl];
        xl = static_cast<double>(kl) + (rise != 0.0 ? (half - h[kl]) / rise : 0.0);
    }
    const size_t rightEnd = k + kMargin - 1;
    size_t kr = pr;
    while (kr < rightEnd && h[kr] > half)
    {
        ++kr;
    }
    // If the curve never falls to half height on this side, the last bin's position serves as the
    // crossing, as position 0 does on the left.
    double xr = static_cast<double>(rightEnd);
    if (h[kr] <= half && kr > 0)
    {
        const double fall = h[kr - 1] - h[kr];
        xr = static_cast<double>(kr) - (fall != 0.0 ? (half - h[kr]) / fall : 0.0);
    }
    noise = (xr - margin) * bw - (xl - margin) * bw;
    // With the numbers above noise is 3 * 2 = 6 and the midpoint of the crossings 14, so the mode
    // 15 wins. A long tail towards high intensities moves the midpoint up until it sets the level.
    level = std::max(levelMode, ((xr - margin) * bw + (xl - margin) * bw) * 0.5 + v[0]);
}

// From 0 to 10 with width 4 and overlap 0.5 the step is 2 and the list 0, 2, 4, 6, 8, 10, 10. An
// overlap of 1 makes the step 0, which ends the walk at once with xs, xe, xe.
std::vector<double> CLocalHistogramBaseLineImp::WindowCentres(double xs, double xe, double width, double overlap)
{
    std::vector<double> centres;
    const double step = (1.0 - overlap) * width;
    double c = xs;
    bool atEnd = c >= xe;
    for (;;)
    {
        centres.push_back(c);
        if (atEnd)
        {
            break;
        }
        const double next = c + step;
        // A step lost to rounding beside a large centre ends the walk too.
        if (next >= xe || !(next > c))
        {
            c = xe;
            atEnd = true;
        }
        else
        {
            c = next;
        }
    }
    centres.push_back(xe);
    return centres;
}

void CLocalHistogramBaseLineImp::Filter(const std::vector<double>* xp, std::vector<double>* yp, uint32_t* status)
{
    if (xp == nullptr || yp == nullptr || xp->size() != yp->size() || yp->size() < 2)
    {
        WriteStatus(status, kLocalHistogramBadInput);
        return;
    }
    const std::vector<double>& x = *xp;
    std::vector<double>& y = *yp;
    const size_t n = y.size();
    const auto& parameter = dynamic_cast<const CLocalHistogramBaseLineParameter&>(*m_pParameter);
    double overlap = 0.0;
    parameter.GetWindowOverlap(overlap);
    double xs = x[0];
    double xe = x[n - 1];
    parameter.GetRangeStart(xs);
    parameter.GetRangeEnd(xe);
    double fraction = kDefaultFraction;
    parameter.GetOption1(fraction);
    double width = (xe - xs) / static_cast<double>(FractionToPercent(fraction));
    parameter.GetOption2(width);
    // The negated comparisons also reject NaN. A range of one single x gets this far only with an
    // explicit width, since the derived one is 0.
    if (!(width > 0.0) || !std::isfinite(width) || !(xs <= xe))
    {
        WriteStatus(status, kLocalHistogramBadInput);
        return;
    }
    WriteStatus(status, 1);
    const auto lo = static_cast<size_t>(std::lower_bound(x.begin(), x.end(), xs) - x.begin());
    const auto hi = static_cast<size_t>(std::upper_bound(x.begin(), x.end(), xe) - x.begin());
    const auto rangeBegin = x.begin() + static_cast<std::ptrdiff_t>(lo);
    const auto rangeEnd = x.begin() + static_cast<std::ptrdiff_t>(std::max(lo, hi));

    const std::vector<double> centres = WindowCentres(xs, xe, width, overlap);
    std::vector<double> levels;
    std::vector<double> noises;
    double lastLevel = 0.0;
    double lastNoise = 0.0;
    for (size_t w = 0; w + 1 < centres.size(); ++w)
    {
        const double c = centres[w];
        // Windows are clipped to the range, so the first one, centred on xs, covers only its right
        // half.
        const auto first = static_cast<size_t>(std::lower_bound(rangeBegin, rangeEnd, c - width / 2.0) - x.begin());
        const auto end = static_cast<size_t>(std::upper_bound(rangeBegin, rangeEnd, c + width / 2.0) - x.begin());
        double level = 0.0;
        double noise = 0.0;
        if (end > first)
        {
            // A status written here does not last: the function constructions below write theirs
            // over it.
            EstimateWindow(parameter, y, first, end, level, noise, status);
        }
        lastLevel = level;
        lastNoise = noise;
        // m rounds up, and the second half leaves out the window's last point. For first = 0 and
        // end = 3, m is 2 and the second half is empty, so three points count as an empty half;
        // four points leave one value there.
        const auto m = static_cast<size_t>(static_cast<double>(first + end) * 0.5 + 0.5);
        const auto sum = [&y](size_t from, size_t to) {
            return from < to ? std::accumulate(y.begin() + static_cast<std::ptrdiff_t>(from),
                                               y.begin() + static_cast<std::ptrdiff_t>(to), 0.0)
                             : 0.0;
        };
        const bool emptyHalf = end < first + 2 || sum(first, m) == 0.0 || sum(m, end - 1) == 0.0;
        levels.push_back(emptyHalf ? 0.0 : level);
        noises.push_back(emptyHalf ? 0.0 : noise);
    }
    // The closing knot at xe repeats the last window's own estimate, taken before the half test,
    // and makes levels and noises as long as centres.
    levels.push_back(lastLevel);
    noises.push_back(lastNoise);

    auto& result = static_cast<CBaseLineResult&>(*m_pResult);
    uint32_t made = 1;
    const CFunction baseline(kLinearFunction, centres, levels, &made);
    WriteStatus(status, made);
    // Only points inside the range change; the baseline function goes into the result whether or
    // not it is subtracted.
    if (parameter.GetSubtractBaseLine())
    {
        for (size_t i = lo; i < hi; ++i)
        {
            y[i] -= baseline.GetValue(x[i], 0);
        }
    }
    const CFunction noiseFunction(kLinearFunction, centres, noises, &made);
    WriteStatus(status, made);
    double total = 0.0;
    for (size_t i = lo; i < hi; ++i)
    {
        total += std::abs(noiseFunction.GetValue(x[i], 0));
    }
    result.SetBaselineFunction(baseline);
    result.SetNoiseFunction(noiseFunction);
    result.SetLevel(hi > lo ? total / static_cast<double>(hi - lo) : 0.0);
}

} // namespace KORU::QOR
