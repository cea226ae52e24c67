#include "toolbox/filters/smoothing/AutoCorrelation.h"

#include "objectmodel/wun/ICalibrationTransformator.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/numerics/PeakProfiles.h"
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

constexpr uint32_t kAutoCorrType = 14;
// The pattern's first peak sits this many points into the grid.
constexpr size_t kPatternOffset = 20;

// What both filters share: the passes, the offset that made the data
// non-negative and the per-point half-widths.
struct CAutoCorrSetUp
{
    int32_t cycles = 1;
    double offset = 0.0; // s
    double sign = 1.0;
    // One half-width per point; its storage is not filled before the
    // widths are written.
    std::unique_ptr<size_t[]> hw;
};

// mn - |mn| of the smallest value mn of y (not empty): 0 unless mn is
// negative, then 2 mn.
double OffsetOf(const std::vector<double>& y)
{
    const double mn = *std::min_element(y.begin(), y.end());
    return mn - std::fabs(mn);
}

// The offset of y and its sign; y is lowered by it.
void RemoveOffset(std::vector<double>& y, double& offset, double& sign)
{
    offset = OffsetOf(y);
    sign = offset >= 0.0 ? 1.0 : -1.0;
    for (double& v : y)
        v -= offset;
}

// 1 with the passes and the half-widths of n points in the set-up; 1902
// otherwise. The widths are written on the caller's threads (each point's
// width is its own), which also takes the fresh pages of their storage
// there.
uint32_t PrepareWidths(const CAutoCorrParameter& p, size_t n, CAutoCorrSetUp& setUp)
{
    TransformatorPtr calibration;
    const bool calibrated = p.GetCalibrationTransformator(calibration) && calibration;
    int32_t width = calibrated ? 0 : 10;
    double peakWidth = 0.35;
    p.GetWidth(width);
    p.GetCycles(setUp.cycles);
    p.GetPeakWidth(peakWidth);
    if (n < 3 || (!calibrated && width < 1) ||
        n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return kSmoothingBadInput;

    setUp.hw = std::make_unique_for_overwrite<size_t[]>(n);
    size_t* hw = setUp.hw.get();
    const auto count = static_cast<int64_t>(n);
    const int threads = ThreadsForPoints(count);
    if (width >= 1)
    {
#pragma omp parallel for schedule(static) if (threads > 1) num_threads(threads)
        for (int64_t k = 0; k < count; ++k)
            hw[k] = static_cast<size_t>(width);
        return 1;
    }
    std::vector<double> m;
    calibration->IndexRangeToMasses(0, static_cast<int32_t>(n - 1), m);
    if (m.size() != n)
        return kSmoothingBadInput;
#pragma omp parallel for schedule(static) if (threads > 1) num_threads(threads)
    for (int64_t k = 0; k < count; ++k)
    {
        const auto i = static_cast<size_t>(k);
        const size_t lo = i == 0 ? 0 : (i == n - 1 ? n - 3 : i - 1);
        const double d = m[lo + 2] - m[lo];
        size_t h = 5;
        if (d > 1e-18)
        {
            // A peak narrower than the point spacing would leave an empty
            // window and a division by zero: at least 1. A width beyond the
            // data is cut to the data.
            const double w = std::floor(2.0 * peakWidth / d);
            h = w >= static_cast<double>(n) ? n : std::max<size_t>(static_cast<size_t>(w), 1);
        }
        hw[i] = h;
    }
    return 1;
}

// 1 with the set-up made and y lowered by the offset; 1902 with y untouched.
uint32_t Prepare(const CAutoCorrParameter& p, std::vector<double>& y, CAutoCorrSetUp& setUp)
{
    const uint32_t s = PrepareWidths(p, y.size(), setUp);
    if (s == 1)
        RemoveOffset(y, setUp.offset, setUp.sign);
    return s;
}

// What the type-14 filter does first: status 1, then the set-up over a work
// copy of y lowered by the offset. False with the status written and y
// untouched when y is missing or refused, also when it holds fewer than
// 2 hw[0] + 1 points.
bool Start(const CParameter& parameter, const std::vector<double>* y, std::vector<double>& work,
           CAutoCorrSetUp& setUp, uint32_t* status)
{
    WriteStatus(status, 1);
    if (y == nullptr)
    {
        WriteStatus(status, kSmoothingMissingVector);
        return false;
    }
    work = *y;
    uint32_t s = Prepare(dynamic_cast<const CAutoCorrParameter&>(parameter), work, setUp);
    if (s == 1 && work.size() < 2 * setUp.hw[0] + 1)
        s = kSmoothingBadInput;
    WriteStatus(status, s);
    return s == 1;
}

// One pass of type 14 over o into y.
void AutoCorrPass(const std::vector<double>& o, std::vector<double>& y, const size_t* hw)
{
    const size_t n = o.size();
    const size_t h0 = hw[0];
    double sum = 0.0;
    for (size_t i = 0; i < h0; ++i)
        sum += o[i];
    sum *= 2.0;
    for (size_t i = 0; i < h0; ++i)
    {
        if (i > 0)
            sum += o[h0 - 1 + i] - o[i - 1];
        y[i] = sum * o[i] / (2.0 * static_cast<double>(h0));
    }
    size_t p = h0;
    size_t hp = h0;
    size_t q = h0;
    while (p < n - hp)
    {
        const size_t h = std::min({hw[p], p, n - p});
        if (h == hp)
            sum += o[p] + o[p + h - 1] - o[p - h] - o[p - 1];
        else
        {
            sum = 0.0;
            for (size_t t = 0; t < h; ++t)
                sum += o[p - t] + o[p + t];
        }
        y[p] = sum * o[p] / (2.0 * static_cast<double>(hw[p]));
        hp = h;
        q = p;
        ++p;
    }
    // The middle loop ran at least once (n >= 2 h0 + 1), so p - hp - 1 >= 0.
    for (; p < n; ++p)
    {
        sum += o[p] - o[p - hp - 1];
        y[p] = sum * o[p] / (2.0 * static_cast<double>(hw[q]));
    }
}

// y := (y^2)^(e / 2) + sign s for every value.
void Root(std::vector<double>& y, double e, double sign, double s)
{
    for (double& v : y)
        v = std::pow(v * v, e / 2.0) + sign * s;
}

} // namespace

CAutoCorrImp::CAutoCorrImp()
{
    m_pParameter = std::make_unique<CAutoCorrParameter>();
}

void CAutoCorrImp::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    std::vector<double> work;
    CAutoCorrSetUp setUp;
    // The leading sums need 2 hw[0] - 1 points and the trailing update
    // 2 hp + 1: shorter data would be read outside.
    if (!Start(*m_pParameter, y, work, setUp, status))
        return;
    double offset = setUp.offset;
    double sign = setUp.sign;
    std::vector<double> o(work.size());
    for (int32_t c = 1; c <= setUp.cycles; ++c)
    {
        o = work;
        offset *= offset;
        AutoCorrPass(o, work, setUp.hw.get());
        if (c % 3 == 0)
        {
            offset = std::pow(std::fabs(offset), 1.0 / 8.0);
            Root(work, 1.0 / 8.0, sign, offset);
            // Only a following pass needs the data non-negative again; after
            // the last pass the offset stays removed.
            if (c < setUp.cycles)
                RemoveOffset(work, offset, sign);
        }
    }
    const int32_t r = setUp.cycles % 3;
    if (r > 0)
    {
        const double e = std::pow(0.5, r);
        offset = std::pow(std::fabs(offset), e);
        Root(work, e, sign, offset);
    }
    y->swap(work);
}

CAutoCorrImpRev2::CAutoCorrImpRev2()
{
    m_pParameter = std::make_unique<CAutoCorrParameter>();
}

void CAutoCorrImpRev2::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    WriteStatus(status, 1);
    if (y == nullptr)
    {
        WriteStatus(status, kSmoothingMissingVector);
        return;
    }
    const auto& p = dynamic_cast<const CAutoCorrParameter&>(*m_pParameter);
    CAutoCorrSetUp setUp;
    const uint32_t prepared = PrepareWidths(p, y->size(), setUp);
    WriteStatus(status, prepared);
    if (prepared != 1)
        return;
    // The passes work in y itself: every pass reads a copy of its input, so
    // y is the only other array. The sweeps over all points go over the
    // caller's threads; every value is formed as on one thread.
    const size_t n = y->size();
    double* data = y->data();
    const size_t* hw = setUp.hw.get();
    const double offset = OffsetOf(*y);
    const auto count = static_cast<int64_t>(n);
    const int sweepThreads = ThreadsForPoints(count);
    std::unique_ptr<double[]> copy = std::make_unique_for_overwrite<double[]>(n);
    double* o = copy.get();
    // The data lowered by the offset, and the first pass's copy of them.
#pragma omp parallel for schedule(static) if (sweepThreads > 1) num_threads(sweepThreads)
    for (int64_t k = 0; k < count; ++k)
    {
        const double v = data[k] - offset;
        data[k] = v;
        o[k] = v;
    }
    // The run ends where the last half-width reaches the end of the data;
    // up to there every point reads only the copy o, so that the points
    // are spread over the caller's threads with the values of one.
    size_t end = hw[0];
    for (size_t hp = hw[0]; hp < n && end < n - hp; ++end)
        hp = std::min({hw[end], end, n - end});
    const auto first = static_cast<int64_t>(hw[0]);
    const auto last = static_cast<int64_t>(end);
    for (int32_t c = 0; c < setUp.cycles; ++c)
    {
        if (c > 0)
        {
#pragma omp parallel for schedule(static) if (sweepThreads > 1) num_threads(sweepThreads)
            for (int64_t k = 0; k < count; ++k)
                o[k] = data[k];
        }
        const int threads = ThreadsForPoints(last - first);
#pragma omp parallel for schedule(static) if (last - first >= 131072) num_threads(threads)
        for (int64_t k = first; k < last; ++k)
        {
            const auto i = static_cast<size_t>(k);
            const size_t h = std::min({hw[i], i, n - i});
            double sum = 0.0;
            for (size_t t = 0; t < h; ++t)
                sum += std::sqrt(o[i - t] + o[i + t]);
            data[i] = sum * o[i] / (2.0 * static_cast<double>(h));
        }
    }
    double range = 0.0;
    if (p.GetDynamicRange(range))
    {
        double mx = -std::numeric_limits<double>::infinity();
        double mp = std::ldexp(1.0, 1023);
        bool positive = false;
        for (double v : *y)
        {
            mx = std::max(mx, v);
            if (v > 0.0)
            {
                positive = true;
                mp = std::min(mp, v);
            }
        }
        // Without a positive value or with M / mp <= 1 the exponent would
        // divide by a logarithm <= 0 (or of no value at all).
        if (positive && mx / mp > 1.0)
        {
            const double e = std::log(range) / std::log(mx / mp);
            for (double& v : *y)
                v = std::pow(v + 2.0, e);
        }
    }
}

size_t WispGridLength(size_t n)
{
    int e = 0;
    std::frexp(2.0 * static_cast<double>(n), &e);
    return size_t{1} << e;
}

void WispAutoCorrelation(CFFT<double, double>& fft, const std::vector<double>& data, const std::vector<double>& masses,
                         const std::vector<double>& heights, std::vector<double>& out, double s, uint32_t z,
                         uint32_t* status, double sigma, int32_t cycles, int32_t iterations)
{
    const size_t n = data.size();
    if (n == 0)
        return;
    out.assign(n, 0.0);
    const size_t bigN = WispGridLength(n);
    // The clean-up window's half-width: a negative or non-finite step gives
    // the point alone.
    const double rounded = std::floor(s + 0.5);
    const size_t w =
        rounded >= 1.0 ? (rounded < static_cast<double>(bigN) ? static_cast<size_t>(rounded) : bigN) : 0;

    std::vector<double> grid(bigN), a(bigN), pattern(bigN, 0.0), b;
    const double step = (data[n - 1] - data[0]) / static_cast<double>(n);
    for (size_t i = 0; i < bigN; ++i)
    {
        grid[i] = static_cast<double>(i);
        a[i] = i < n ? data[i] : data[n - 1] + static_cast<double>(i - n + 1) * step;
    }
    size_t k = z == 0 ? 0 : std::min(heights.size(), masses.size());
    while (k > 0 && static_cast<double>(k) * s / static_cast<double>(z) + 20.0 > static_cast<double>(n))
        --k;
    for (size_t j = 0; j < k; ++j)
        AddGaussProfiles(grid.data(), pattern.data(), static_cast<uint32_t>(bigN),
                         static_cast<double>(kPatternOffset) + (masses[j] - masses[0]) * s, sigma, heights[j], true,
                         0);
    uint32_t local = 1;
    uint32_t* st = status != nullptr ? status : &local;
    fft.Deconvolve(a, pattern, b, 0.0, st);
    if (*st != 1)
        return;

    CAutoCorrParameter parameter;
    const size_t filterWidth = w / 8 > 3 ? w / 8 : 3;
    parameter.SetWidth(static_cast<int32_t>(std::min<size_t>(filterWidth, std::numeric_limits<int32_t>::max())));
    parameter.SetCycles(cycles);
    CFilter filter(kAutoCorrType);
    filter.SetParameter(parameter, st);
    if (*st != 1)
        return;
    filter.Filter(&grid, &b, st);
    if (*st != 1)
        return;
    for (int32_t round = 0; round < iterations; ++round)
        for (size_t i = 0; i < bigN; ++i)
        {
            const size_t lo = i > w ? i - w : 0;
            // The window runs from i - w to i + w - 1 (B[i] always in it).
            const size_t hi = std::max(std::min(i + w, bigN), i + 1);
            const double v = *std::min_element(b.begin() + static_cast<std::ptrdiff_t>(lo),
                                               b.begin() + static_cast<std::ptrdiff_t>(hi));
            if (v < 0.0)
            {
                b[i] += 0.8 * v;
                if (b[i] < 0.0)
                    b[i] *= 0.2;
            }
        }
    filter.Filter(&grid, &b, st);
    if (*st != 1)
        return;
    // The pattern placed its first peak 20 points in: out[j] = B[j - 20],
    // taken round the grid, for the positions the data have.
    for (size_t j = 0; j < n; ++j)
        out[j] = b[(j + bigN - kPatternOffset % bigN) % bigN];
}

} // namespace KORU::QOR
