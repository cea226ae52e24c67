/*
 * Subtracts a baseline from a spectrum in place. Filter checks the data, turns the requested mass
 * range into positions and hands the interval to SubtractBaseLine, whose status goes through
 * EstimateNoise to the caller. Both SubtractBaseLine methods smooth y, have m_Hull find hull
 * points on the smoothed values, reduce these to anchors and subtract a curve through the anchors
 * from a copy of the unsmoothed input. One draws a spline; the other thins the anchors, draws an
 * Akima curve and stores the baseline function in m_pResult. Status 1 means success; when a step
 * from the smoothing on is refused, y is restored from the copy.
 */
#include "toolbox/filters/baselines/ConvexHullBaseLine.h"

#include "toolbox/core/Function.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/baselines/BaseLineSupport.h"
#include "toolbox/core/SplineNumerics.h"
#include "toolbox/numerics/Akima.h"
#include "toolbox/numerics/PointThreads.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <omp.h>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kSquareSmoothing = 3;
constexpr double kCurvatureDivisor = 4000.0;
constexpr double kDefaultStiffness = 0.8;
// End slopes above 9.9e9 make the spline's ends natural.
constexpr double kNaturalEnd = 1e100;
constexpr uint32_t kConstantFunction = 1;
constexpr uint32_t kAkimaFunction = 10;

// The position must not be negative: -1 would turn into the largest size_t value.
size_t At(int32_t i)
{
    return static_cast<size_t>(i);
}

// The box smoothing of y over first .. last (inclusive) with half-width w.
uint32_t SquareSmooth(const std::vector<double>& x, std::vector<double>& y, int32_t width, int32_t first,
                      int32_t last)
{
    CSquareParameter parameter;
    parameter.SetWidth(width);
    parameter.SetCycles(1);
    // A negative first leaves the index range unset in the parameter; the simple form calls it
    // that way, the extended form passes its interval.
    if (first >= 0)
    {
        parameter.SetFirstIndex(static_cast<uint64_t>(first));
        parameter.SetLastIndex(static_cast<uint64_t>(last));
    }
    uint32_t status = 0;
    CFilter filter(kSquareSmoothing, parameter, &status);
    if (status != 1)
    {
        return status;
    }
    filter.Filter(&x, &y, &status);
    return status;
}

// y[i] = input[i] - baseline(i), clipped at 0 when asked: the baseline is
// the Akima interpolant of the anchors (none: 0) at x[i] for a <= i <= b + 1
// where it is not negative, else 0. The points go in blocks over the
// caller's threads; each value is formed by the same operations as on one
// thread.
void SubtractAkimaBaseLine(const std::vector<double>& x, const std::vector<double>& input,
                           const std::vector<double>& bx, const std::vector<double>& by,
                           const std::vector<double>& slopes, int32_t a, int32_t b, bool clip, std::vector<double>& y)
{
    constexpr int64_t kBlock = 4096;
    const auto size = static_cast<int64_t>(y.size());
    // Rounded up, so a partly filled last block counts: 10,000 points make 3 blocks. Threads are
    // used from 64 blocks on, which means from 258,049 points.
    const int64_t blocks = (size + kBlock - 1) / kBlock;
    const int64_t first = a;
    // One position past b is still interpolated, held to the last point of y so that the half-open
    // range below stays inside x.
    const int64_t last = std::min<int64_t>(int64_t{b} + 1, size - 1);
    const bool interpolate = !bx.empty();
#pragma omp parallel for schedule(static) if (blocks >= 64) num_threads(ThreadsForPoints(size))
    for (int64_t block = 0; block < blocks; ++block)
    {
        double values[kBlock];
        const int64_t from = block * kBlock;
        const int64_t to = std::min(from + kBlock, size);
        // The part of the block that lies in the interpolated range, as lo up to but not including
        // hi. With a = 5000 and b = 9000, block 1 (4096 to 8191) gets lo = 5000 and hi = 8192, and
        // its first value lands in values[904].
        const int64_t lo = std::max(from, first);
        const int64_t hi = std::min(to, last + 1);
        if (interpolate && lo < hi)
        {
            // Each block has its own status, so threads share none. It is not read here, because
            // the caller has already run the knot check on the same anchors and slopes.
            uint32_t status = 0;
            AkimaValueRange(x.data() + lo, static_cast<size_t>(hi - lo), values + (lo - from), bx, by, slopes,
                            status, 0);
        }
        for (int64_t i = from; i < to; ++i)
        {
            // The bounds test also keeps entries of values that were never filled from being read.
            // Outside the range the input passes through, apart from the clipping.
            double v = interpolate && lo <= i && i < hi ? values[i - from] : 0.0;
            if (v < 0.0)
            {
                v = 0.0;
            }
            double corrected = input[static_cast<size_t>(i)] - v;
            if (clip && corrected < 0.0)
            {
                corrected = 0.0;
            }
            y[static_cast<size_t>(i)] = corrected;
        }
    }
}

} // namespace

// The default of 0.8 stands when GetOption1 leaves s unwritten. The reference cast throws
// std::bad_cast if m_pParameter holds another parameter type.
double CConvexHullBaseLineBase::Stiffness() const
{
    double s = kDefaultStiffness;
    dynamic_cast<const CBaseLineParameter&>(*m_pParameter).GetOption1(s);
    return s;
}

// Ignores the data and the range, and passes the worker's status on. Filter calls it after y has
// been corrected and reports whatever it returns.
uint32_t CConvexHullBaseLineBase::EstimateNoise(const std::vector<double>&, const std::vector<double>&, double,
                                                double, uint32_t workerStatus)
{
    return workerStatus;
}

void CConvexHullBaseLineBase::Filter(const std::vector<double>* x, std::vector<double>* yp, uint32_t* status)
{
    WriteStatus(status, 1);
    if (yp == nullptr)
    {
        WriteStatus(status, kHullMissingY);
        return;
    }
    std::vector<double>& y = *yp;
    const size_t size = y.size();
    // Positions are int32_t from here on, so a longer spectrum is refused before the size is
    // narrowed.
    if (size < 3 || (x != nullptr && x->size() != size) ||
        size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        WriteStatus(status, kHullBadRange);
        return;
    }
    const auto n = static_cast<int32_t>(size);
    const auto& parameter = dynamic_cast<const CBaseFilterParameter&>(*m_pParameter);
    bool own = false;
    // The own flag decides whether m_Transformator is dropped again at the end; each exit after
    // this point has to honour it.
    m_Transformator = RunTransformator(parameter, x, size, &own);
    if (!m_Transformator)
    {
        WriteStatus(status, kHullBadRange);
        return;
    }

    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    int32_t start = 0;
    int32_t end = n - 1;
    // These two go to EstimateNoise as requested, while the positions below are clamped to the
    // data. Without x, positions stand in for the missing values.
    double startValue = x != nullptr ? (*x)[0] : 0.0;
    double endValue = x != nullptr ? (*x)[size - 1] : static_cast<double>(n - 1);
    if (parameter.GetRangeStart(rangeStart))
    {
        start = m_Transformator->MassToIndex(rangeStart);
        startValue = rangeStart;
    }
    if (parameter.GetRangeEnd(rangeEnd))
    {
        end = m_Transformator->MassToIndex(rangeEnd);
        endValue = rangeEnd;
    }
    start = std::max(start, 0);
    end = std::min(end, n - 1);
    // A range that starts beyond the data or not before its end holds no
    // point to correct.
    if (start >= n || start >= end)
    {
        WriteStatus(status, kHullBadRange);
        if (own)
        {
            m_Transformator = {};
        }
        return;
    }

    std::vector<double> masses;
    if (x == nullptr)
    {
        // Without x, the transformator supplies a mass for every position, since the workers need
        // an x value for each point.
        masses.resize(size);
        m_Transformator->IndexRangeToMasses(0, n - 1, masses);
    }
    const std::vector<double>& xs = x != nullptr ? *x : masses;
    // The count is end - start, so the hull interval stops one position before end: start = 0 and
    // end = 999 give positions 0 to 998. The check above guarantees a count of at least 1.
    const uint32_t worker = SubtractBaseLine(xs, y, start, end - start);
    WriteStatus(status, EstimateNoise(xs, y, startValue, endValue, worker));
    if (own)
    {
        m_Transformator = {};
    }
}

CConvexHullBaseLineImp::CConvexHullBaseLineImp()
{
    m_pParameter = std::make_unique<CConvexHullBaseLineParameter>();
}

uint32_t CConvexHullBaseLineImp::SubtractBaseLine(const std::vector<double>& x, std::vector<double>& y,
                                                  int32_t start, int32_t count)
{
    const double s = Stiffness();
    // The smoothing width grows with the square of the stiffness: 0.8 gives 6.4 + 1.01 = 7.41, cut
    // to 7, and 0 gives 1.
    const auto halfWidth = static_cast<int32_t>(10.0 * s * s + 1.01);
    const int32_t archWidth = HullArchWidth(s);
    // Smoothing overwrites y, so this copy serves both for the final subtraction and for undoing
    // the change on a refusal.
    const std::vector<double> input = y;
    const auto refuse = [&](uint32_t refusal) {
        y = input;
        return refusal;
    };
    const uint32_t smoothed = SquareSmooth(x, y, halfWidth, -1, -1);
    if (smoothed != 1)
    {
        return refuse(smoothed);
    }
    // The construction starts with a divisor of 0.0, so it has to be set before BuildHullPoints
    // runs.
    m_Hull.SetCurvatureDivisor(kCurvatureDivisor);
    const int32_t a = start;
    const int32_t e = start + count - 1;
    std::vector<double> hx;
    std::vector<double> hy;
    m_Hull.BuildHullPoints(x, y, a, e, archWidth, EHullForm::Simple, hx, hy);
    std::vector<double> bx;
    std::vector<double> by;
    CConvexHullConstruction::BuildAnchors(hx, hy, {x[At(a)], x[At(a)], x[At(e)], x[At(e)]}, bx, by);
    // An end anchor on the x of the last interior anchor (it repeats that
    // anchor's y) would give the spline a knot interval of zero width, whose
    // values are not finite: the baseline of every point beyond it would
    // drop to 0.
    if (bx.size() >= 2 && bx[bx.size() - 1] == bx[bx.size() - 2])
    {
        bx.pop_back();
        by.pop_back();
    }
    std::vector<double> baseline(y.size(), 0.0);
    if (!bx.empty())
    {
        std::vector<double> second;
        const uint32_t derivatives = SplineSecondDerivatives(bx, by, kNaturalEnd, kNaturalEnd, second);
        if (derivatives != 1)
        {
            return refuse(derivatives);
        }
        // The spline is evaluated at every x, so points outside the interval are corrected as
        // well.
        const uint32_t values = SplineInterpolateVector(bx, by, second, x, baseline);
        if (values != 1)
        {
            return refuse(values);
        }
    }
    for (size_t i = 0; i < y.size(); ++i)
    {
        // A baseline value that is not finite counts as 0, which leaves that point's input in
        // place. This form always clips negative results to 0.
        const double b = std::isfinite(baseline[i]) ? baseline[i] : 0.0;
        y[i] = std::max(input[i] - b, 0.0);
    }
    return 1;
}

// Moves i in direction d (1 or -1) off a run of zeros, up the slope behind it to a local peak,
// never past limit. The climb begins only at the second non-zero point, so a lone non-zero point
// is stepped over; without a second one the walk ends at limit. For y = 0, 0, 5, 7, 6 with i = 0,
// limit = 4 and d = 1, it meets 5 and 7, steps back to 5, then climbs to 7 and returns 3.
int32_t CConvexHullBaseLineExtended::MoveOffZeroRun(const std::vector<double>& y, int32_t i, int32_t limit,
                                                     int32_t d)
{
    if (y[At(i)] != 0.0)
    {
        return i;
    }
    bool met = false;
    bool climb = false;
    // Multiplying by d lets one test serve both directions: it holds while i has not reached
    // limit.
    while ((i - limit) * d < 0)
    {
        if (y[At(i)] != 0.0)
        {
            if (met)
            {
                i -= d;
                climb = true;
                break;
            }
            met = true;
        }
        i += d;
    }
    if (!climb)
    {
        return i;
    }
    // Equal neighbours do not stop the climb, so a plateau is crossed to its far side.
    while ((i - limit) * d < 0 && !(y[At(i + d)] < y[At(i)]))
    {
        i += d;
    }
    return i;
}

uint32_t CConvexHullBaseLineExtended::SubtractBaseLine(const std::vector<double>& x, std::vector<double>& y,
                                                       int32_t start, int32_t count)
{
    const auto n = static_cast<int32_t>(y.size());
    bool clip = true;
    double minAnchorDistance = 10.0;
    ReadOptions(clip, minAnchorDistance);
    const int32_t archWidth = HullArchWidth(Stiffness());
    // The limit follows the length of the whole spectrum, not of the interval: 80,000 points give
    // 10,000.
    m_Hull.SetLongSegmentLimit(n / 8);
    // The gap is a 400th of the largest x, but at least the option's distance: with 10, a last x
    // of 2000 gives 10 and one of 20,000 gives 50.
    const double minGap = std::max(x[At(n - 1)] / 400.0, minAnchorDistance);

    const int32_t last = start + count - 1;
    const int32_t a = MoveOffZeroRun(y, start, last, 1);
    // Searching back only as far as a keeps b from falling below a; an interval of nothing but
    // zeros leaves both at last.
    const int32_t b = MoveOffZeroRun(y, last, a, -1);
    // This buffer belongs to the work object and keeps its memory between calls. It must be filled
    // before the smoothing changes y.
    std::vector<double>& input = m_pWork->input;
    input.resize(y.size());
    CopyOnThreads(y.data(), y.size(), input.data());
    const auto refuse = [&](uint32_t refusal) {
        y = input;
        return refusal;
    };
    const uint32_t smoothed = SquareSmooth(x, y, 4, a, b);
    if (smoothed != 1)
    {
        return refuse(smoothed);
    }
    m_Hull.SetCurvatureDivisor(kCurvatureDivisor);
    std::vector<double> hx;
    std::vector<double> hy;
    m_Hull.BuildHullPoints(x, y, a, b, archWidth, Form(), hx, hy);
    std::vector<double> bx;
    std::vector<double> by;
    // The end anchor sits one point before the interval's end.
    const double endX = x[At(std::max(b - 1, 0))];
    CConvexHullConstruction::BuildAnchors(hx, hy, {x[At(a)], x[At(start)], x[At(last)], endX}, bx, by);
    CConvexHullConstruction::ThinAnchors(bx, by, minGap, Form());

    auto& result = static_cast<CBaseLineResult&>(*m_pResult);
    std::vector<double> slopes;
    if (bx.empty())
    {
        uint32_t made = 0;
        // Without anchors the stored baseline is zero across the whole spectrum, matching the
        // subtraction below, which then takes 0 from every point.
        const CFunction flat(kConstantFunction, {x[0], x[At(n - 1)]}, {0.0, 0.0}, &made);
        if (made != 1)
        {
            return refuse(made);
        }
        result.SetBaselineFunction(flat);
    }
    else
    {
        uint32_t status = 0;
        AkimaSlopes(bx, by, slopes, status);
        if (status != 1)
        {
            return refuse(status);
        }
        // The function's data holds the anchors' y values first, then the slopes, then one closing
        // 0.0.
        std::vector<double> data = by;
        data.insert(data.end(), slopes.begin(), slopes.end());
        data.push_back(0.0);
        uint32_t made = 0;
        const CFunction akima(kAkimaFunction, bx, data, &made);
        if (made != 1)
        {
            return refuse(made);
        }
        result.SetBaselineFunction(akima);
        // The knots' check alone: every range below passes or fails it alike.
        AkimaValueRange(nullptr, 0, nullptr, bx, by, slopes, status, 0);
        if (status != 1)
        {
            return refuse(status);
        }
    }
    // Every value of y is rewritten from input, so none of the smoothed values remain. The zero
    // runs skipped before a are given a baseline of 0.
    SubtractAkimaBaseLine(x, input, bx, by, slopes, a, b, clip, y);
    return 1;
}

} // namespace KORU::QOR
