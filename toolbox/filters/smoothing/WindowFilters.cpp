#include "toolbox/filters/smoothing/WindowFilters.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/functions/FixedElementFunction.h"
#include "toolbox/numerics/PointThreads.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>

#include <omp.h>

namespace KORU::QOR
{

namespace
{

template <class P> const P& ParameterOf(const std::unique_ptr<CParameter>& p)
{
    return dynamic_cast<const P&>(*p);
}

// Common entry: status 1, and 1903 (false) without intensities.
bool Start(const std::vector<double>* y, uint32_t* status)
{
    WriteStatus(status, 1);
    if (y == nullptr)
    {
        WriteStatus(status, kSmoothingMissingVector);
        return false;
    }
    return true;
}

bool Refuse(uint32_t* status)
{
    WriteStatus(status, kSmoothingBadInput);
    return false;
}

} // namespace

CGaussSmoothImp::CGaussSmoothImp()
{
    m_pParameter = std::make_unique<CGaussParameter>();
}

namespace
{

// Four doubles side by side: each operation on them is the same IEEE
// operation on every lane, so a sum built of quads is the sum built of single
// values, only four at a time.
typedef double VQuad __attribute__((vector_size(32)));
constexpr int64_t kQuads = 4;
constexpr int64_t kLanes = 4 * kQuads;

// out[j] = sum over k = -reach .. reach of weights[k] * source[j + k], added
// in that order, for j = 0 .. kLanes - 1, the sums kept in registers across
// all taps. Built twice: for processors with AVX2 (four lanes an
// instruction) and for every other (two).
__attribute__((target_clones("avx2", "default"))) void ConvolveLanes(const double* weights, int64_t reach,
                                                                      const double* source, double* out)
{
    VQuad sums[kQuads] = {};
    for (int64_t k = -reach; k <= reach; ++k)
    {
        const double w = weights[k];
        const VQuad weight = {w, w, w, w};
        for (int64_t t = 0; t < kQuads; ++t)
        {
            VQuad v;
            std::memcpy(&v, source + k + 4 * t, sizeof v);
            sums[t] += weight * v;
        }
    }
    std::memcpy(out, sums, sizeof sums);
}

// The smoothed value of point i of the `size` values of work: the sum over
// k = -reach .. reach of kernel[h + k] * work[clamp(i + k)], the terms added
// in that order.
double GaussAt(const std::vector<double>& kernel, int64_t h, int64_t reach, const double* work, int64_t size,
               int64_t i)
{
    const auto last = size - 1;
    double v = 0.0;
    for (int64_t k = -reach; k <= reach; ++k)
    {
        v += kernel[static_cast<size_t>(h + k)] * work[static_cast<size_t>(std::clamp<int64_t>(i + k, 0, last))];
    }
    return v;
}

// y[i] = GaussAt(i) over work, which holds as many values as y, the terms
// added in that order for every point. The points away from the
// ends are taken sixteen at a time, each tap applied to all sixteen sums while
// they stay in registers, so that the additions of neighbouring points run
// side by side; every point still sums its own terms in the same order.
void GaussConvolve(const std::vector<double>& kernel, int64_t h, int64_t reach, const double* work,
                   std::vector<double>& y)
{
    constexpr int64_t kBlock = 256;
    const auto size = static_cast<int64_t>(y.size());
    const auto last = size - 1;
    const auto edge = [&](int64_t i) { y[static_cast<size_t>(i)] = GaussAt(kernel, h, reach, work, size, i); };
    const int64_t first = std::min(reach, last + 1);
    const int64_t end = std::max(first, last - reach + 1);
    for (int64_t i = 0; i < first; ++i)
    {
        edge(i);
    }
    // The blocks are independent of each other: spread over the caller's
    // threads, every point gets the same value as on one; no more than one
    // thread per 2^17 points, whose team would wait on more threads than
    // pay for themselves when the cores are busy.
    const int64_t blocks = (end - first + kBlock - 1) / kBlock;
    const int threads = ThreadsForPoints(end - first);
#pragma omp parallel for schedule(static) if (blocks >= 16) num_threads(threads)
    for (int64_t block = 0; block < blocks; ++block)
    {
        const int64_t b = first + block * kBlock;
        const int64_t count = std::min(kBlock, end - b);
        int64_t j = 0;
        for (; j + kLanes <= count; j += kLanes)
        {
            ConvolveLanes(kernel.data() + h, reach, work + (b + j), y.data() + (b + j));
        }
        for (; j < count; ++j)
        {
            edge(b + j);
        }
    }
    for (int64_t i = end; i <= last; ++i)
    {
        edge(i);
    }
}

// The normalised kernel of the settings and its reach for n points; false
// (nothing built) for settings or data the filter refuses.
bool GaussKernel(const CGaussParameter& p, size_t n, std::vector<double>& kernel, int64_t& h, int64_t& reach,
                 int32_t& cycles)
{
    cycles = 1;
    int32_t sigma = 5;
    int32_t factor = 5;
    p.GetCycles(cycles);
    p.GetSigma(sigma);
    p.GetWidthFactor(factor);
    if (cycles < 1 || n == 0 || sigma < 1 || factor < 1)
    {
        return false;
    }
    const double s = sigma;
    const double halfWidth = std::ceil(2.0 * s * static_cast<double>(factor));
    if (static_cast<double>(n) <= halfWidth)
    {
        return false;
    }
    h = static_cast<int64_t>(halfWidth);
    kernel.assign(static_cast<size_t>(2 * h + 1), 0.0);
    double sum = 0.0;
    for (int64_t k = -h; k <= h; ++k)
    {
        const double dk = static_cast<double>(k);
        const double w = std::exp(-0.5 * dk * dk / (s * s)) / (std::sqrt(6.2831854) * s);
        kernel[static_cast<size_t>(k + h)] = w;
        sum += w;
    }
    for (double& w : kernel)
    {
        w /= sum;
    }
    // Taps below 2^-64 of the centre weight (beyond about 9.4 sigma) are
    // left out: against the centre term they lie below the last digit of a
    // double, and a wide factor (10 gives 20 sigma) would otherwise spend
    // most of the work on them.
    reach = h;
    while (reach > 0 && kernel[static_cast<size_t>(h + reach)] < kernel[static_cast<size_t>(h)] * 0x1p-64)
    {
        --reach;
    }
    return true;
}

} // namespace

void CGaussSmoothImp::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    if (!Start(y, status))
    {
        return;
    }
    try
    {
        std::vector<double> kernel;
        int64_t h = 0;
        int64_t reach = 0;
        int32_t cycles = 1;
        if (!GaussKernel(ParameterOf<CGaussParameter>(m_pParameter), y->size(), kernel, h, reach, cycles))
        {
            Refuse(status);
            return;
        }
        // Each cycle reads a copy of its input, made on the caller's threads
        // into storage that is not filled first.
        const std::unique_ptr<double[]> work = std::make_unique_for_overwrite<double[]>(y->size());
        for (int32_t c = 0; c < cycles; ++c)
        {
            CopyOnThreads(y->data(), y->size(), work.get());
            GaussConvolve(kernel, h, reach, work.get(), *y);
        }
    }
    catch (const std::exception&)
    {
        WriteStatus(status, kFilterException);
    }
}

void CGaussSmoothImp::SmoothedAt(const std::vector<double>& y, const std::vector<size_t>& points,
                                 std::vector<double>& values, uint32_t* status) const
{
    WriteStatus(status, 1);
    values.clear();
    for (const size_t i : points)
    {
        values.push_back(y[i]);
    }
    std::vector<double> kernel;
    int64_t h = 0;
    int64_t reach = 0;
    int32_t cycles = 1;
    if (!GaussKernel(ParameterOf<CGaussParameter>(m_pParameter), y.size(), kernel, h, reach, cycles))
    {
        Refuse(status);
        return;
    }
    if (cycles != 1)
    {
        // Later cycles read the smoothed neighbours: the whole run is needed.
        std::vector<double> smoothed = y;
        std::vector<double> work(y.size());
        for (int32_t c = 0; c < cycles; ++c)
        {
            std::copy(smoothed.begin(), smoothed.end(), work.begin());
            GaussConvolve(kernel, h, reach, work.data(), smoothed);
        }
        for (size_t k = 0; k < points.size(); ++k)
        {
            values[k] = smoothed[points[k]];
        }
        return;
    }
    for (size_t k = 0; k < points.size(); ++k)
    {
        values[k] = GaussAt(kernel, h, reach, y.data(), static_cast<int64_t>(y.size()), static_cast<int64_t>(points[k]));
    }
}

CSquareSmoothImp::CSquareSmoothImp()
{
    m_pParameter = std::make_unique<CSquareParameter>();
}

void CSquareSmoothImp::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    if (!Start(y, status))
    {
        return;
    }
    const auto& p = ParameterOf<CSquareParameter>(m_pParameter);
    const uint64_t n = y->size();
    int32_t width = 5;
    int32_t cycles = 1;
    p.GetWidth(width);
    p.GetCycles(cycles);
    // Empty data is refused before n - 1 could wrap.
    if (n == 0 || cycles < 1 || width < 0)
    {
        Refuse(status);
        return;
    }
    uint64_t a = 0;
    uint64_t b = n - 1;
    p.GetFirstIndex(a);
    p.GetLastIndex(b);
    if (a > n - 1)
    {
        a = 0;
    }
    if (b > n - 1 || b < a)
    {
        b = n - 1;
    }
    const uint64_t m = b - a + 1;
    const auto w = static_cast<uint64_t>(width);
    if (m <= w)
    {
        Refuse(status);
        return;
    }
    // The sums go to storage that is not filled first: the blocks that write
    // it take its fresh pages on their own threads.
    const std::unique_ptr<double[]> work = std::make_unique_for_overwrite<double[]>(m);
    const auto lo = static_cast<int64_t>(a);
    const auto hi = static_cast<int64_t>(b);
    const auto iw = static_cast<int64_t>(w);
    const double count = static_cast<double>(2 * w + 1);
    // The points whose window lies inside lo .. hi are summed in blocks, each
    // window offset added to the whole block at once; every point still adds
    // its own terms from the left in the same order as at the ends.
    constexpr int64_t kBlock = 256;
    const int64_t inner = std::min(lo + iw, hi + 1);
    const int64_t innerEnd = std::max(inner, hi - iw + 1);
    const auto clamped = [&](int64_t i)
    {
        double sum = 0.0;
        for (int64_t j = i - iw; j <= i + iw; ++j)
        {
            sum += (*y)[static_cast<size_t>(std::clamp(j, lo, hi))];
        }
        work[static_cast<size_t>(i - lo)] = sum / count;
    };
    for (int32_t c = 0; c < cycles; ++c)
    {
        for (int64_t i = lo; i < inner; ++i)
        {
            clamped(i);
        }
        // The blocks are independent of each other: spread over the caller's
        // threads, every point gets the same value as on one. A few taps a
        // point are little work: no more than one thread per 2^17 points.
        const int64_t blocks = (innerEnd - inner + kBlock - 1) / kBlock;
        const int threads = ThreadsForPoints(innerEnd - inner);
#pragma omp parallel for schedule(static) if (blocks >= 64) num_threads(threads)
        for (int64_t block = 0; block < blocks; ++block)
        {
            const int64_t from = inner + block * kBlock;
            double sums[kBlock];
            const int64_t size = std::min(kBlock, innerEnd - from);
            std::fill(sums, sums + size, 0.0);
            for (int64_t k = -iw; k <= iw; ++k)
            {
                const double* source = y->data() + (from + k);
                for (int64_t j = 0; j < size; ++j)
                {
                    sums[j] += source[j];
                }
            }
            double* target = work.get() + (from - lo);
            for (int64_t j = 0; j < size; ++j)
            {
                target[j] = sums[j] / count;
            }
        }
        for (int64_t i = innerEnd; i <= hi; ++i)
        {
            clamped(i);
        }
        // The sums go back into y once every block has read it.
        CopyOnThreads(work.get(), m, y->data() + lo);
    }
}

CLaplaceSmoothImp::CLaplaceSmoothImp()
{
    m_pParameter = std::make_unique<CLaplaceParameter>();
}

void CLaplaceSmoothImp::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    if (!Start(y, status))
    {
        return;
    }
    int32_t cycles = 1;
    ParameterOf<CLaplaceParameter>(m_pParameter).GetCycles(cycles);
    const size_t n = y->size();
    if (cycles < 1 || n < 2)
    {
        Refuse(status);
        return;
    }
    std::vector<double>& v = *y;
    auto relax = [&v](size_t i) { v[i] = v[i] + 0.6 * (v[i - 1] - 2.0 * v[i] + v[i + 1]); };
    for (int32_t c = 0; c < cycles; ++c)
    {
        for (size_t i = 1; i + 1 < n; ++i)
        {
            relax(i);
        }
        for (size_t i = n - 2; i >= 1 && n > 2; --i)
        {
            relax(i);
        }
    }
}

CLaplaceRoughImp::CLaplaceRoughImp()
{
    m_pParameter = std::make_unique<CLaplaceRoughParameter>();
}

void CLaplaceRoughImp::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    if (!Start(y, status))
    {
        return;
    }
    const auto& p = ParameterOf<CLaplaceRoughParameter>(m_pParameter);
    int32_t cycles = 1;
    double strength = 1.0;
    p.GetCycles(cycles);
    p.GetStrength(strength);
    const size_t n = y->size();
    if (cycles < 1 || n < 2 || strength == 0.0)
    {
        Refuse(status);
        return;
    }
    if (n < 5)
    {
        return;
    }
    std::vector<double>& v = *y;
    for (int32_t c = 0; c < cycles; ++c)
    {
        const std::vector<double> copy = v;
        for (size_t k = n - 3; k >= 2; --k)
        {
            const double d = 3.0 * copy[k] - 3.0 * copy[k + 1] - copy[k - 1] + copy[k + 2];
            v[k] += strength * d;
            v[k + 1] -= strength * d;
        }
    }
}

CHaarSmoothImp::CHaarSmoothImp()
{
    m_pParameter = std::make_unique<CHaarSmoothParameter>();
}

void CHaarSmoothImp::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    if (!Start(y, status))
    {
        return;
    }
    const auto& p = ParameterOf<CHaarSmoothParameter>(m_pParameter);
    double fraction = 0.1;
    p.GetFraction(fraction);
    const size_t n = y->size();
    if (n < 2 || !(fraction >= 0.0 && fraction < 1.0))
    {
        Refuse(status);
        return;
    }
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
    {
        x[i] = static_cast<double>(i);
    }
    std::unique_ptr<CCalibrator> calibrator;
    if (p.GetCalibrator(calibrator) && calibrator)
    {
        for (double& v : x)
        {
            v = calibrator->DIndexToMass(v);
        }
    }
    CFixedElementFunction haar(2);
    haar.Init(x, *y, status);
    std::vector<double> c = haar.GetValueList();
    const double wanted = static_cast<double>(n) * fraction;
    double t = 1e16;
    if (wanted > 0.0)
    {
        size_t count = 0;
        do
        {
            t /= 2.0;
            count = static_cast<size_t>(
                std::count_if(c.begin(), c.end(), [t](double v) { return std::fabs(v) > t; }));
        } while (static_cast<double>(count) < wanted && t > 0.0);
    }
    for (size_t k = 0; k + 1 < c.size(); ++k)
    {
        if (std::fabs(c[k]) < 2.0 * t)
        {
            c[k] = 0.0;
        }
    }
    haar.SetValueList(c);
    haar.GetValues(x, *y);
}

} // namespace KORU::QOR
