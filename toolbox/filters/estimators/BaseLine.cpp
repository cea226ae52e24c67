/*
 * Splits a spectrum into windows and turns each into one baseline level and one noise value, which
 * become the knots of two functions over mass: a cubic spline for the baseline, straight lines for
 * the noise. Compute lays out windows of equal mass width and runs twice over the data, the second
 * time over the residuals of a first spline to correct its knots. ComputeSegments cuts an index
 * range into runs of equal point count and needs one pass. The member vectors filled by the layout
 * run in parallel, one entry per window, and are rebuilt by Compute, so one object cannot serve
 * two runs at once. The free functions at the end find a level and spread by repeated selection
 * and use none of that state.
 */
#include "toolbox/filters/estimators/BaseLine.h"

#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/numerics/OrderStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

namespace KORU::QOR
{

namespace
{

// Functions of this type are handed twice as many data values as knots, as SplineData builds them;
// the linear type gets one value per knot.
constexpr uint32_t kSplineFunction = 3;
constexpr uint32_t kLinearFunction = 2;
// 2^1023: the start of every minimum search.
constexpr double kLargeStart = 8.98846567431158e307;
// 1.5 sqrt(pi): a mean absolute deviation about the median turned into three
// standard deviations of normal noise.
constexpr double kDeviationToNoise = 2.658680776358274;
// sqrt(pi / 2): a mean absolute deviation turned into a standard deviation.
constexpr double kDeviationToSigma = 1.2533141373155003;
// A window spans at least about this many points.
constexpr double kLeastWindowPoints = 20.0;

// Compacts the first len values of the buffer to their local maxima, in
// place and in order, reading each value's neighbours from the buffer as it
// is being compacted. The first and the last value always qualify; an inner
// one by `inner`. A qualifying value is stored by `keep`, which returns false
// to drop it. Returns the number stored.
template <class Inner, class Keep> size_t CompactMaxima(std::vector<double>& buffer, size_t len, Inner inner, Keep keep)
{
    // m never passes i, so a write cannot destroy a value still to be read. When value i is
    // tested, its right neighbour is still the original, and its left neighbour is either the
    // original or that same value in the form `keep` stored.
    size_t m = 0;
    for (size_t i = 0; i < len; ++i)
    {
        const double v = buffer[i];
        // The two end tests come first so that the neighbours are read only where they exist; a
        // buffer of one value takes the first test.
        const bool qualifies = i == 0 || i + 1 == len || inner(buffer[i - 1], v, buffer[i + 1]);
        double stored = v;
        if (qualifies && keep(v, stored))
        {
            buffer[m++] = stored;
        }
    }
    return m;
}

double Mean(const std::vector<double>& values, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        sum += values[i];
    }
    // A count of 0 would give 0 / 0, so callers have to handle the empty case themselves.
    return sum / static_cast<double>(count);
}

// trunc(value) as a distance of at least `least`, `raised` in its place when
// below `least`.
uint32_t Distance(double value, uint32_t least, uint32_t raised)
{
    const double t = std::trunc(value);
    // Written as a negated comparison so that NaN also ends up at `raised`. With least 2 and
    // raised 5, a value of 2.7 gives 2, while 1.5 truncates to 1 and gives 5.
    if (!(t >= static_cast<double>(least)))
    {
        return raised;
    }
    // The cap keeps the conversion within the range of uint32_t; converting a larger double would
    // be undefined.
    return t < 4.0e9 ? static_cast<uint32_t>(t) : 4000000000u;
}

// Knot values followed by the spline's second derivatives (end slopes 0).
std::vector<double> SplineData(CCentralService& service, const std::vector<double>& knots,
                               const std::vector<double>& values)
{
    std::vector<double> second;
    service.GetSplineSecondDerivatives(knots, values, 0.0, 0.0, second);
    // Forces one second derivative per knot, so the result holds exactly 2 x knots values even if
    // the service hands back another number.
    second.resize(values.size(), 0.0);
    std::vector<double> data = values;
    data.insert(data.end(), second.begin(), second.end());
    return data;
}

} // namespace

CBaseLine::CBaseLine(TransformatorPtr transformator) : m_Transformator(std::move(transformator))
{
    RegisterNoiseEstimatorServices();
}

CBaseLine::CBaseLine(const CCalibrator& calibrator)
    : m_Transformator(Koru::WUN::Transformation::ToTransformator(calibrator))
{
    RegisterNoiseEstimatorServices();
}

CBaseLine::~CBaseLine() = default;

// Appends windows that follow each other from lo to hi. With lo 0, hi 1000 and w 300 the ends are
// 300, 600 and 1000: the third window would end at 900, but the 100 left over is less than w / 2,
// so it is absorbed. With hi 1100 the 200 left over is enough for a fourth window. As the caller
// ensures i0 < n, at least one window results, which the later accesses to the first and last
// knots rely on.
void CBaseLine::LayOutWindows(int32_t n, double lo, double hi, double w, int32_t i0)
{
    double x0 = lo;
    // e is the last index already used; starting one before i0 makes the first window begin at i0.
    int64_t e = static_cast<int64_t>(i0) - 1;
    for (;;)
    {
        double x1 = x0 + w;
        if (x1 > hi)
        {
            x1 = hi;
        }
        if (hi - x1 < w / 2.0 || !(x1 > x0))
        {
            // A short tail joins the last window; a width too small to move
            // on ends the layout as well.
            x1 = hi;
        }
        const int64_t firstIndex = e + 1;
        if (firstIndex > static_cast<int64_t>(n) - 1)
        {
            // The previous window already ended at the last data point.
            break;
        }
        int64_t lastIndex = m_Transformator->MassToIndex(x1);
        lastIndex = std::clamp<int64_t>(lastIndex, 0, static_cast<int64_t>(n) - 1);
        // A narrow window can end at a mass whose index lies before firstIndex. Ordering the pair
        // keeps start <= end, so every window has at least one point.
        m_vStart.push_back(std::min(firstIndex, lastIndex));
        m_vEnd.push_back(std::max(firstIndex, lastIndex));
        m_vCentre.push_back((x0 + x1) / 2.0);
        m_vSparse.push_back(false);
        m_vLevel.push_back(0.0);
        m_vMaxPercentile.push_back(0.0);
        m_vMinimum.push_back(0.0);
        e = lastIndex;
        x0 = x1;
        // The exact comparison is sound because the final x1 is assigned from hi, not computed.
        if (x1 == hi)
        {
            break;
        }
    }
}

// Noise of one window from mean absolute differences between its residuals. Mode 0 uses
// neighbouring points only. Otherwise three distances are taken from q, the number of points that
// one mass unit covers at this mass: q = 20 gives 2, 4 and 10, while q = 3 gives 1, 2 and 5
// through the lower bounds in Distance.
double CBaseLine::DifferenceNoise(const std::vector<double>& residuals, uint32_t mode, size_t len, double mass)
{
    const auto to = static_cast<uint32_t>(std::min<size_t>(len, UINT32_MAX));
    double a = 0.0;
    if (mode == 0)
    {
        m_Distributions.MeanAbsoluteDifference(residuals, 0, to, 1, 20.0, 20.0, a);
        return 3.0 * a;
    }
    const double q = m_Transformator->MassWidthToIndexWidth(mass, 1.0);
    double b = 0.0;
    double c = 0.0;
    m_Distributions.MeanAbsoluteDifference(residuals, 0, to, Distance(0.1 * q, 1, 1), 20.0, 20.0, a);
    m_Distributions.MeanAbsoluteDifference(residuals, 0, to, Distance(0.2 * q, 2, 2), 10.0, 10.0, b);
    m_Distributions.MeanAbsoluteDifference(residuals, 0, to, Distance(0.5 * q, 2, 5), 5.0, 5.0, c);
    // Three times the average of the three means, on the same scale as the factor 3 of mode 0.
    return 3.0 * (a + b + c) / 3.0;
}

// Knot k + 1 belongs to window k; the first and last knots sit at the range ends and copy their
// neighbour's value. x and y must have equal length, and `baseline` must report status 1 on entry.
// A return before the minimum search leaves *meanNoise as it was; later failures may leave it at 0
// or already set.
uint32_t CBaseLine::Compute(const std::vector<double>& x, const std::vector<double>& y, CFunction& baseline,
                            CFunction& noise, uint32_t noiseMode, double width, int32_t first, int32_t last,
                            double* meanNoise, double fraction)
{
    if (y.size() > static_cast<size_t>(INT32_MAX) || !m_Transformator)
    {
        return kBaseLineBadRange;
    }
    const auto n = static_cast<int32_t>(y.size());
    if (last >= n || x.size() != y.size() || first < 0)
    {
        return kBaseLineBadRange;
    }
    double lo = m_Transformator->IndexToMass(first);
    double hi = m_Transformator->IndexToMass(last);
    // Masses may come out in falling order, for example when first lies behind last; the layout
    // needs lo <= hi.
    if (lo > hi)
    {
        std::swap(lo, hi);
    }
    if (!(width > 0.0))
    {
        // Without a positive width the layout would never reach hi.
        return kBaseLineBadRange;
    }
    double w = std::min(width, hi - lo);
    const double p = m_Transformator->MassWidthToIndexWidth(lo + w / 2.0, w);
    // Widens windows that hold too few points, judged at the first window: if w = 2 covers 5
    // points, it becomes 2 * 20 / 5 = 8. The result never exceeds the whole range, which also
    // absorbs the infinity from p = 0.
    if (p < kLeastWindowPoints)
    {
        w = std::min(w * kLeastWindowPoints / p, hi - lo);
    }
    if (!(w > 0.0) || !(hi - lo > 0.0) || !std::isfinite(hi - lo))
    {
        return kBaseLineBadRange;
    }

    m_vSparse.clear();
    m_vStart.clear();
    m_vEnd.clear();
    m_vCentre.clear();
    m_vLevel.clear();
    m_vMaxPercentile.clear();
    m_vMinimum.clear();
    // The bound of n + 1 keeps a tiny width from asking for a huge reservation.
    const double expected = std::min(std::trunc((hi - lo) / w) + 1.0, static_cast<double>(n) + 1.0);
    try
    {
        const auto reserve = static_cast<size_t>(expected);
        m_vSparse.reserve(reserve);
        m_vStart.reserve(reserve);
        m_vEnd.reserve(reserve);
        m_vCentre.reserve(reserve);
        m_vLevel.reserve(reserve);
        m_vMaxPercentile.reserve(reserve);
        m_vMinimum.reserve(reserve);
    }
    catch (const std::bad_alloc&)
    {
        return kBaseLineNoMemory;
    }

    const int32_t i0 = std::max(0, m_Transformator->MassToIndex(lo));
    if (i0 >= n)
    {
        return kBaseLineRangeOutside;
    }
    LayOutWindows(n, lo, hi, w, i0);
    const size_t windows = m_vStart.size();
    m_vMaxMean.assign(windows, 0.0);

    *meanNoise = 0.0;
    // The minimum is taken over all of y, not just the requested range, so the zero-floor decision
    // is the same for every window.
    double gmin = kLargeStart;
    for (double v : y)
    {
        gmin = std::min(gmin, v);
    }
    // A sparse window gets the knot value 0, which is its floor only in
    // zero-filled data. Over a floor other than 0 (a flat or noise-free
    // spectrum, integer counts above an offset, alternating values) many
    // points sit at the minimum as well; taking those windows for sparse
    // would put the baseline at 0 below the data and the noise at the
    // height of the window's peaks. They are measured as other windows.
    const bool zeroFloor = gmin == 0.0;

    // First pass: the window levels, or the local maxima of sparse windows.
    for (size_t k = 0; k < windows; ++k)
    {
        const auto from = static_cast<size_t>(m_vStart[k]);
        // m_vEnd is inclusive, hence the + 1.
        const size_t len = static_cast<size_t>(m_vEnd[k] - m_vStart[k]) + 1;
        try
        {
            m_vWork.resize(len);
        }
        catch (const std::bad_alloc&)
        {
            return kBaseLineNoMemory;
        }
        double smallest = kLargeStart;
        size_t atMinimum = 0;
        for (size_t i = 0; i < len; ++i)
        {
            const double v = y[from + i];
            m_vWork[i] = v;
            smallest = std::min(smallest, v);
            atMinimum += v == gmin ? 1 : 0;
        }
        m_vMinimum[k] = smallest;
        // The test for more than 10 comes first and also rules out a division by zero. The
        // quotient is an integer: of 100 points, 20 at the minimum give 5 and the window is
        // measured normally, 21 give 4 and it is sparse.
        if (zeroFloor && atMinimum > 10 && len / atMinimum < 5)
        {
            m_vSparse[k] = true;
            // A plateau counts at both of its edges but not inside: 0 2 2 0 keeps both twos. Zeros
            // are dropped, the always-qualifying end points included, so m can be 0.
            const size_t m = CompactMaxima(
                m_vWork, len, [](double left, double v, double right)
                { return v >= left && v >= right && (v > left || v > right); },
                [](double v, double&) { return v > 0.0; });
            // With no maximum the mean is 1 and the percentile 0, so the second pass picks the
            // percentile and the window's noise becomes 0.
            m_vMaxMean[k] = m == 0 ? 1.0 : Mean(m_vWork, m);
            // Without a kept maximum there is no percentile to take: 0.
            double percentile = 0.0;
            if (m > 0)
            {
                m_CentralService.GetPercentile(m_vWork, static_cast<uint32_t>(m), percentile, 0.98);
            }
            m_vMaxPercentile[k] = percentile;
        }
        else
        {
            m_CentralService.GetPercentile(m_vWork, static_cast<uint32_t>(len), m_vLevel[k], fraction);
        }
    }

    // The first spline over lo, the window centres and hi.
    std::vector<double> knots(windows + 2);
    std::vector<double> values(windows + 2);
    knots.front() = lo;
    knots.back() = hi;
    for (size_t k = 0; k < windows; ++k)
    {
        knots[k + 1] = m_vCentre[k];
        values[k + 1] = m_vSparse[k] ? 0.0 : m_vLevel[k];
    }
    // Equal values at the ends, together with the end slopes of 0, keep the curve from running
    // away outside the outer window centres.
    values.front() = values[1];
    values.back() = values[windows];
    uint32_t status = 1;
    CFunction firstSpline;
    firstSpline.Init(kSplineFunction, knots, SplineData(m_CentralService, knots, values), &status);
    if (status != 1)
    {
        return status;
    }
    std::vector<double> firstBaseline;
    firstSpline.GetValues(x, firstBaseline);
    // Checked before `baseline` receives its data, so a function that arrives with another status
    // stops the run here.
    if (baseline.GetStatus() != 1)
    {
        return baseline.GetStatus();
    }
    try
    {
        m_vNoise.assign(windows, 0.0);
    }
    catch (const std::bad_alloc&)
    {
        return kBaseLineNoMemory;
    }

    // Second pass over the residuals.
    double total = 0.0;
    for (size_t k = 0; k < windows; ++k)
    {
        const auto from = static_cast<size_t>(m_vStart[k]);
        const size_t len = static_cast<size_t>(m_vEnd[k] - m_vStart[k]) + 1;
        try
        {
            m_vWork.resize(len);
        }
        catch (const std::bad_alloc&)
        {
            return kBaseLineNoMemory;
        }
        for (size_t i = 0; i < len; ++i)
        {
            // Residuals are taken against the curve at each point, not against the window's
            // constant level, so a sloping baseline does not count as spread.
            m_vWork[i] = y[from + i] - firstBaseline[from + i];
        }
        double windowNoise = 0.0;
        if (m_vSparse[k])
        {
            // Only a floor of 0 makes a window sparse, so gmin is 0 here and this is the smaller
            // of the percentile and three times the mean. A mean of 10 gives 25 for a percentile
            // of 25, but 30 for a percentile of 50.
            windowNoise = 3.0 * m_vMaxMean[k] >= m_vMaxPercentile[k] ? m_vMaxPercentile[k] - gmin
                                                                      : 3.0 * (m_vMaxMean[k] - gmin);
        }
        else
        {
            double r = 0.0;
            double d = 0.0;
            m_CentralService.GetPercentileAndDeviation(m_vWork, static_cast<uint32_t>(len), r, d, fraction);
            // The residual percentile corrects the knot: a level of 100 with a residual percentile
            // of -4 becomes 96. m_vLevel has to follow because mode 3 compares it with the window
            // minimum below. Sparse windows keep their knot at 0.
            values[k + 1] += r;
            m_vLevel[k] += r;
            switch (noiseMode)
            {
            case 0:
            case 1:
                windowNoise = DifferenceNoise(m_vWork, noiseMode, len, m_vCentre[k]);
                break;
            case 2:
                windowNoise = d * kDeviationToNoise;
                break;
            case 3:
            {
                // Limits the deviation to the distance between level and window minimum, so strong
                // peaks cannot inflate it. Level 12, minimum 10 and deviation 5 give 2, hence a
                // noise of about 5.3.
                const double aboveMinimum = m_vLevel[k] - m_vMinimum[k];
                if (aboveMinimum > 0.0 && aboveMinimum < d)
                {
                    d = aboveMinimum;
                }
                windowNoise = d * kDeviationToNoise;
                break;
            }
            // Other modes, 4 and 5 among them, measure no noise here and the window contributes 0.
            default:
                break;
            }
        }
        m_vNoise[k] = windowNoise;
        total += windowNoise;
    }
    double mean = total / static_cast<double>(windows);
    // Also catches NaN. A spectrum without measurable noise therefore reports a mean of 1, not 0.
    if (!(mean > 0.0))
    {
        mean = 1.0;
    }
    *meanNoise = mean;

    // The end values still hold the first pass and must be refreshed from the corrected neighbours
    // before the final spline is built.
    values.front() = values[1];
    values.back() = values[windows];
    baseline.Init(kSplineFunction, knots, SplineData(m_CentralService, knots, values), &status);
    if (status != 1)
    {
        return status;
    }
    // In these modes the baseline and *meanNoise are set, but `noise` is left as the caller passed
    // it.
    if (noiseMode == 4 || noiseMode == 5)
    {
        return 1;
    }
    std::vector<double> noiseKnots(windows + 2);
    for (size_t k = 0; k < windows; ++k)
    {
        noiseKnots[k + 1] = m_vNoise[k];
    }
    noiseKnots.front() = m_vNoise.front();
    noiseKnots.back() = m_vNoise.back();
    // Straight lines stay between neighbouring knot values, where a spline could overshoot, even
    // below 0.
    noise.Init(kLinearFunction, knots, noiseKnots, &status);
    return status;
}

// Segments are half-open index ranges, so last is exclusive and may equal n. The level of each
// segment goes straight into its knot without a residual pass, and *meanNoise is the plain
// average, which can be 0, unlike in Compute.
uint32_t CBaseLine::ComputeSegments(const std::vector<double>& y, CFunction& baseline, CFunction& noise,
                                    int32_t noiseMode, int32_t n, int32_t segments, int32_t first, int32_t last,
                                    double* meanNoise, double fraction)
{
    if (!m_Transformator || n < last || n < 0 || y.size() < static_cast<size_t>(n) || segments < 0 || first < 0 ||
        first > last)
    {
        return kBaseLineBadRange;
    }
    const int32_t s = segments == 0 ? 1 : segments;
    // Truncation leaves a remainder for the last segment: 0 to 100 in 3 segments gives a length of
    // 33 and the ranges 0-33, 33-66 and 66-100.
    const auto length = static_cast<int64_t>(
        std::trunc(static_cast<double>(last - first) / static_cast<double>(s)));
    if (length < 2)
    {
        // Segments of fewer than two points have no level (and one point
        // would put the same knot in twice).
        return kBaseLineBadRange;
    }
    const double massEnd = m_Transformator->IndexToMass(last);
    const auto count = static_cast<size_t>(s);
    std::vector<double> knots(count + 2, 0.0);
    std::vector<double> levels(count + 2, 0.0);
    std::vector<double> noises(count + 2, 0.0);
    std::vector<double> work(static_cast<size_t>(n), 0.0);
    *meanNoise = 0.0;

    double gmin = kLargeStart;
    for (int32_t i = 0; i < n; ++i)
    {
        gmin = std::min(gmin, y[static_cast<size_t>(i)]);
    }

    double total = 0.0;
    int64_t from = first;
    for (size_t k = 0; k < count; ++k)
    {
        int64_t to = from + length;
        if (k + 1 == count && to < last)
        {
            to = last;
        }
        const auto len = static_cast<size_t>(to - from);
        const double massFrom = m_Transformator->IndexToMass(static_cast<int32_t>(from));
        const double massTo = std::min(m_Transformator->IndexToMass(static_cast<int32_t>(to)), massEnd);
        if (work.size() < len)
        {
            work.resize(len);
        }
        double smallest = kLargeStart;
        size_t nearMinimum = 0;
        for (size_t i = 0; i < len; ++i)
        {
            const double v = y[static_cast<size_t>(from) + i];
            work[i] = v;
            smallest = std::min(smallest, v);
            nearMinimum += std::fabs(v) <= gmin + 1e-6 ? 1 : 0;
        }
        const bool sparse = nearMinimum > 10 && len / nearMinimum < 5;
        size_t used = len;
        if (sparse)
        {
            // Stricter than in Compute: an inner value must exceed both neighbours, so a plateau
            // yields nothing. Magnitudes are stored, and those up to 1e-6 are dropped.
            used = CompactMaxima(
                work, len, [](double left, double v, double right) { return v > left && v > right; },
                [](double v, double& stored)
                {
                    stored = std::fabs(v);
                    return stored > 1e-6;
                });
        }
        int32_t mode = noiseMode;
        // A sparse segment in mode 0 is measured by the height of its maxima instead of by
        // point-to-point differences, which would mostly compare floor values. Mode 1 is kept.
        if (sparse && mode == 0)
        {
            mode = 2;
        }
        double level = gmin;
        double deviation = 0.0;
        if (used > 0)
        {
            // A sparse segment without stored maxima keeps the global
            // minimum as its level, with no deviation.
            m_CentralService.GetPercentileAndDeviation(work, static_cast<uint32_t>(used), level, deviation, fraction);
        }
        double segmentNoise = 0.0;
        if (mode == 0 || mode == 1)
        {
            // The buffer is filled again from y because a sparse segment has left only its
            // compacted maxima in it; the differences need all points in their order.
            for (size_t i = 0; i < len; ++i)
            {
                work[i] = y[static_cast<size_t>(from) + i] - level;
            }
            segmentNoise = DifferenceNoise(work, static_cast<uint32_t>(mode), len, (massFrom + massTo) / 2.0);
        }
        else if (mode == 2 || mode == 3)
        {
            if (sparse)
            {
                // The order matters: the height of the maxima above the floor is taken before the
                // level drops to the floor. A level of 8 over a minimum of 0 gives deviation 8,
                // level 0 and a noise of about 21.3.
                deviation = level - gmin;
                level = gmin;
            }
            if (mode == 3)
            {
                // For a sparse segment the level is now the global minimum, so this is never
                // positive and the limit does not apply.
                const double aboveMinimum = level - smallest;
                if (aboveMinimum > 0.0 && aboveMinimum < deviation)
                {
                    deviation = aboveMinimum;
                }
            }
            segmentNoise = deviation * kDeviationToNoise;
        }
        total += segmentNoise;
        noises[k + 1] = segmentNoise;
        // With at least two points per segment the midpoint lies strictly between from and to, so
        // no knot index coincides with that of a neighbour or a range end. The range 33-66 gives
        // index 49.
        knots[k + 1] = m_Transformator->IndexToMass(static_cast<int32_t>(from + (to - from) / 2));
        levels[k + 1] = level;
        from = to;
    }
    knots.front() = m_Transformator->IndexToMass(first);
    knots.back() = m_Transformator->IndexToMass(last);
    levels.front() = levels[1];
    noises.front() = noises[1];
    levels.back() = levels[count];
    noises.back() = noises[count];
    *meanNoise = total / static_cast<double>(count);

    uint32_t status = 1;
    baseline.Init(kSplineFunction, knots, SplineData(m_CentralService, knots, levels), &status);
    noise.Init(kLinearFunction, knots, noises, &status);
    return 1;
}

// Both limits are inclusive and NaN is never selected. `out` is only grown, never shrunk, so
// entries from `count` on are leftovers and must not be read.
uint32_t SelectValuesInRange(const std::vector<double>& values, int32_t n, std::vector<double>& out,
                             uint32_t& count, double lo, double hi)
{
    const size_t wanted = n > 0 ? static_cast<size_t>(n) : 0;
    if (out.size() < wanted)
    {
        out.resize(wanted, 0.0);
    }
    count = 0;
    const size_t available = std::min(wanted, values.size());
    for (size_t i = 0; i < available; ++i)
    {
        const double v = values[i];
        if (lo <= v && v <= hi)
        {
            out[count++] = v;
        }
    }
    return 1;
}

// Starts with the median and deviation of all values, then repeats both seven times on the values
// near the last result. The outputs are written only at the end, so an empty input leaves them
// unchanged.
uint32_t RobustLevelAndSpread(const std::vector<double>& values, int32_t n, double& level, double& spread)
{
    const size_t m = std::min(n > 0 ? static_cast<size_t>(n) : 0, values.size());
    if (m == 0)
    {
        return kBaseLineBadRange;
    }
    double l = 0.0;
    double s = 0.0;
    PercentileWithDeviation(values, m, l, s, 0.5);
    std::vector<double> selection(m, 0.0);
    const auto count = static_cast<int32_t>(std::min<size_t>(m, INT32_MAX));
    for (int pass = 2; pass <= 8; ++pass)
    {
        const double below = 4.0 * s;
        // The first selection is tighter above the level, which sheds peaks early: level 100 and
        // deviation 5 keep 80 to 105, and the same numbers in a later pass would keep 80 to 120.
        const double above = pass == 2 ? s : 4.0 * s;
        uint32_t selected = 0;
        // Each pass selects from the full input, so a value dropped earlier can return once the
        // level or spread has moved.
        SelectValuesInRange(values, count, selection, selected, l - below, l + above);
        PercentileWithDeviation(selection, selected, l, s, 0.5);
    }
    level = l;
    // Scales to a standard deviation, assuming normal noise: a deviation of 5 gives about 6.27.
    spread = s * kDeviationToSigma;
    return 1;
}

} // namespace KORU::QOR
