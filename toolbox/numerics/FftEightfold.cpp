#include "toolbox/numerics/FftEightfold.h"

#include "toolbox/numerics/Fft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <numbers>

namespace KORU::QOR::FftDetail
{

namespace
{

constexpr size_t kRadix = 8;
constexpr size_t kBlock = CEightfoldTwiddles::kBlock;
// Below this length the plain real-to-complex transform with its split is
// as fast; so is it for lengths with factors other than 2, where FFTW's
// plans of the sub-transforms are the slower ones. The pass itself serves
// any multiple of 16.
constexpr size_t kShortest = size_t{1} << 18;

// The 8-point forward transform of t, written to x: radix 2 over two
// 4-point transforms of the even and the odd entries.
[[gnu::always_inline]] inline void Butterfly8(const double* tr, const double* ti, double* xr, double* xi)
{
    constexpr double kHalfRoot = std::numbers::sqrt2 / 2.0;
    const double s0r = tr[0] + tr[4];
    const double s0i = ti[0] + ti[4];
    const double d0r = tr[0] - tr[4];
    const double d0i = ti[0] - ti[4];
    const double s1r = tr[2] + tr[6];
    const double s1i = ti[2] + ti[6];
    const double d1r = tr[2] - tr[6];
    const double d1i = ti[2] - ti[6];
    const double a0r = s0r + s1r;
    const double a0i = s0i + s1i;
    const double a2r = s0r - s1r;
    const double a2i = s0i - s1i;
    const double a1r = d0r + d1i;
    const double a1i = d0i - d1r;
    const double a3r = d0r - d1i;
    const double a3i = d0i + d1r;
    const double u0r = tr[1] + tr[5];
    const double u0i = ti[1] + ti[5];
    const double e0r = tr[1] - tr[5];
    const double e0i = ti[1] - ti[5];
    const double u1r = tr[3] + tr[7];
    const double u1i = ti[3] + ti[7];
    const double e1r = tr[3] - tr[7];
    const double e1i = ti[3] - ti[7];
    const double b0r = u0r + u1r;
    const double b0i = u0i + u1i;
    const double b2r = u0r - u1r;
    const double b2i = u0i - u1i;
    const double b1r = e0r + e1i;
    const double b1i = e0i - e1r;
    const double b3r = e0r - e1i;
    const double b3i = e0i + e1r;
    // The odd half times e^(-2 pi i q / 8), q = 1, 2, 3.
    const double c1r = (b1r + b1i) * kHalfRoot;
    const double c1i = (b1i - b1r) * kHalfRoot;
    const double c2r = b2i;
    const double c2i = -b2r;
    const double c3r = (b3i - b3r) * kHalfRoot;
    const double c3i = -(b3r + b3i) * kHalfRoot;
    xr[0] = a0r + b0r;
    xi[0] = a0i + b0i;
    xr[4] = a0r - b0r;
    xi[4] = a0i - b0i;
    xr[1] = a1r + c1r;
    xi[1] = a1i + c1i;
    xr[5] = a1r - c1r;
    xi[5] = a1i - c1i;
    xr[2] = a2r + c2r;
    xi[2] = a2i + c2i;
    xr[6] = a2r - c2r;
    xi[6] = a2i - c2i;
    xr[3] = a3r + c3r;
    xi[3] = a3i + c3i;
    xr[7] = a3r - c3r;
    xi[7] = a3i - c3i;
}

// The values X_(k + q m), q = 0 .. 7, of one column k: base[r] points at
// sub-spectrum r (interleaved); high holds e^(-2 pi i r (k - k % kBlock) / n)
// and low[r * kBlock] e^(-2 pi i r (k % kBlock) / n).
[[gnu::always_inline]] inline void Column(const double* const* base, size_t k, const double* highRe,
                                          const double* highIm, const double* lowRe, const double* lowIm, double* xr,
                                          double* xi)
{
    double tr[kRadix];
    double ti[kRadix];
    tr[0] = base[0][2 * k];
    ti[0] = base[0][2 * k + 1];
    for (size_t r = 1; r < kRadix; ++r)
    {
        const double lr = lowRe[r * kBlock];
        const double li = lowIm[r * kBlock];
        const double wr = highRe[r] * lr - highIm[r] * li;
        const double wi = highRe[r] * li + highIm[r] * lr;
        const double yr = base[r][2 * k];
        const double yi = base[r][2 * k + 1];
        tr[r] = wr * yr - wi * yi;
        ti[r] = wr * yi + wi * yr;
    }
    Butterfly8(tr, ti, xr, xi);
}

struct CLayout
{
    size_t n;
    size_t m;
    size_t half;
};

void HighFactors(const CEightfoldTwiddles& twiddles, size_t k, double* highRe, double* highIm)
{
    const size_t block = k / kBlock;
    for (size_t r = 0; r < kRadix; ++r)
    {
        highRe[r] = twiddles.HighRe()[r * twiddles.HighCount() + block];
        highIm[r] = twiddles.HighIm()[r * twiddles.HighCount() + block];
    }
}

// Where the spectrum goes: separate real and imaginary arrays, which also
// hold the sub-spectra. The mirrored halves of the blocks hold sub-spectrum
// values until the last column is read, so they are written at the end.
struct CSplitOutput
{
    static constexpr size_t kMirrorRun = SIZE_MAX;
    double* re;
    double* im;

    void Set(size_t j, double r, double i) const
    {
        re[j] = r;
        im[j] = i;
    }

    // The values X_(k + q m + l), l < length, of every block q.
    void StoreRuns(const CLayout& layout, size_t k, const double (*xr)[kBlock], const double (*xi)[kBlock],
                   size_t length) const
    {
        for (size_t q = 0; q < kRadix; ++q)
        {
            std::copy(xr[q], xr[q] + length, re + k + q * layout.m);
        }
        for (size_t q = 0; q < kRadix; ++q)
        {
            std::copy(xi[q], xi[q] + length, im + k + q * layout.m);
        }
    }

    // X_(n - j) = conj X_j for the columns [from, to) of every block q.
    void MirrorColumns(const CLayout& layout, size_t from, size_t to) const
    {
        for (size_t q = 0; q < kRadix; ++q)
        {
            const double* sourceRe = re + q * layout.m;
            double* targetRe = re + (layout.n - q * layout.m);
            for (size_t j = from; j < to; ++j)
            {
                *(targetRe - j) = sourceRe[j];
            }
            const double* sourceIm = im + q * layout.m;
            double* targetIm = im + (layout.n - q * layout.m);
            for (size_t j = from; j < to; ++j)
            {
                *(targetIm - j) = -sourceIm[j];
            }
        }
    }
};

// Where the spectrum goes: one array of complex values. Columns whose
// mirrored values are copied in one sweep: long runs keep the descending
// writes streaming.
struct CInterleavedOutput
{
    static constexpr size_t kMirrorRun = 8192;
    double* out;

    void Set(size_t j, double r, double i) const
    {
        out[2 * j] = r;
        out[2 * j + 1] = i;
    }

    void StoreRuns(const CLayout& layout, size_t k, const double (*xr)[kBlock], const double (*xi)[kBlock],
                   size_t length) const
    {
        for (size_t q = 0; q < kRadix; ++q)
        {
            double* target = out + 2 * (k + q * layout.m);
            for (size_t l = 0; l < length; ++l)
            {
                target[2 * l] = xr[q][l];
                target[2 * l + 1] = xi[q][l];
            }
        }
    }

    void MirrorColumns(const CLayout& layout, size_t from, size_t to) const
    {
        for (size_t q = 0; q < kRadix; ++q)
        {
            const double* source = out + 2 * q * layout.m;
            double* target = out + 2 * (layout.n - q * layout.m);
            for (size_t j = from; j < to; ++j)
            {
                *(target - 2 * j) = source[2 * j];
                *(target - 2 * j + 1) = -source[2 * j + 1];
            }
        }
    }
};

void EdgeColumn(const CEightfoldTwiddles& twiddles, const double* const* base, size_t k, double* xr, double* xi)
{
    double highRe[kRadix];
    double highIm[kRadix];
    HighFactors(twiddles, k, highRe, highIm);
    Column(base, k, highRe, highIm, twiddles.LowRe() + k % kBlock, twiddles.LowIm() + k % kBlock, xr, xi);
}

// Columns 0 and m/2 hold values whose mirrors lie in the same column:
// each index j <= n/2 is written with its mirror n - j. X_0 and X_(n/2) of
// a real signal are real.
template <typename Output>
void StoreEdgeColumn(const CLayout& layout, size_t k, const double* xr, const double* xi, const Output& output)
{
    for (size_t q = 0; q < kRadix; ++q)
    {
        const size_t j = k + q * layout.m;
        if (j > layout.n / 2)
        {
            continue;
        }
        if (j == 0 || j == layout.n / 2)
        {
            output.Set(j, xr[q], 0.0);
            continue;
        }
        output.Set(j, xr[q], xi[q]);
        output.Set(layout.n - j, xr[q], -xi[q]);
    }
}

// Column k of block q is X_(k + q m); every column reads entry k of the
// eight sub-spectra. A column's values are written only after it is read,
// and the values of columns 0 and m/2 after all are read, so that the
// sub-spectra may lie in the output itself.
template <typename Output>
[[gnu::always_inline]] inline void CombineBody(const CEightfoldTwiddles& twiddles, const CEightfoldSources& sources,
                                               const Output& output)
{
    const size_t n = twiddles.Length();
    const CLayout layout{n, n / kRadix, n / (2 * kRadix)};
    const double* const* base = sources.base;
    double firstRe[kRadix];
    double firstIm[kRadix];
    double middleRe[kRadix];
    double middleIm[kRadix];
    EdgeColumn(twiddles, base, 0, firstRe, firstIm);
    EdgeColumn(twiddles, base, layout.half, middleRe, middleIm);
    // The inner columns go in runs within one block of the low table, so
    // that the high factors stay fixed and the column loop vectorises; each
    // run lands in the eight blocks as contiguous stretches.
    alignas(64) double xr[kRadix][kBlock];
    alignas(64) double xi[kRadix][kBlock];
    size_t mirrored = 1;
    size_t k = 1;
    while (k < layout.half)
    {
        const size_t end = std::min(layout.half, (k / kBlock + 1) * kBlock);
        const size_t length = end - k;
        double highRe[kRadix];
        double highIm[kRadix];
        HighFactors(twiddles, k, highRe, highIm);
        const double* lowRe = twiddles.LowRe() + k % kBlock;
        const double* lowIm = twiddles.LowIm() + k % kBlock;
        for (size_t j = 0; j < length; ++j)
        {
            double cr[kRadix];
            double ci[kRadix];
            Column(base, k + j, highRe, highIm, lowRe + j, lowIm + j, cr, ci);
            for (size_t q = 0; q < kRadix; ++q)
            {
                xr[q][j] = cr[q];
                xi[q][j] = ci[q];
            }
        }
        output.StoreRuns(layout, k, xr, xi, length);
        k = end;
        if (k - mirrored >= Output::kMirrorRun)
        {
            output.MirrorColumns(layout, mirrored, k);
            mirrored = k;
        }
    }
    StoreEdgeColumn(layout, 0, firstRe, firstIm, output);
    StoreEdgeColumn(layout, layout.half, middleRe, middleIm, output);
    output.MirrorColumns(layout, mirrored, layout.half);
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same pass compiled for 256-bit vectors, taken where the processor
// has them. No contraction into fused multiply-adds, so both versions
// round alike.
template <typename Output>
[[gnu::target("avx2")]] void CombineWide(const CEightfoldTwiddles& twiddles, const CEightfoldSources& sources,
                                         const Output& output)
{
    CombineBody(twiddles, sources, output);
}

bool HasWideVectors()
{
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}
#endif

template <typename Output>
void CombineNarrow(const CEightfoldTwiddles& twiddles, const CEightfoldSources& sources, const Output& output)
{
    CombineBody(twiddles, sources, output);
}

template <typename Output>
void Combine(const CEightfoldTwiddles& twiddles, const CEightfoldSources& sources, const Output& output)
{
#if defined(__GNUC__) && defined(__x86_64__)
    if (HasWideVectors())
    {
        CombineWide(twiddles, sources, output);
        return;
    }
#endif
    CombineNarrow(twiddles, sources, output);
}

// Enough for the lengths a program alternates between; the oldest goes
// first.
constexpr size_t kCachedTables = 8;

std::list<std::shared_ptr<const CEightfoldTwiddles>>& TableCache()
{
    // Created after FftMutex, so destroyed before it.
    FftMutex();
    static std::list<std::shared_ptr<const CEightfoldTwiddles>> cache;
    return cache;
}

} // namespace

bool UsesEightfoldForward(size_t n)
{
    return n >= kShortest && (n & (n - 1)) == 0;
}

size_t EightfoldSubStride(size_t n)
{
    return n / (2 * kRadix) + 4;
}

CEightfoldTwiddles::CEightfoldTwiddles(size_t n)
    : m_nLength(n), m_nHigh(n / (2 * kRadix) / kBlock + 1), m_vLowRe(kRadix * kBlock), m_vLowIm(kRadix * kBlock),
      m_vHighRe(kRadix * m_nHigh), m_vHighIm(kRadix * m_nHigh)
{
    // The angle of r k is reduced modulo n before it is scaled, so that
    // every factor is as accurate as one cosine and sine.
    const auto factor = [n](size_t rk, double& c, double& s) {
        const double angle = -2.0 * std::numbers::pi * static_cast<double>(rk % n) / static_cast<double>(n);
        c = std::cos(angle);
        s = std::sin(angle);
    };
    for (size_t r = 0; r < kRadix; ++r)
    {
        for (size_t k = 0; k < kBlock; ++k)
        {
            factor(r * k, m_vLowRe[r * kBlock + k], m_vLowIm[r * kBlock + k]);
        }
        for (size_t b = 0; b < m_nHigh; ++b)
        {
            factor(r * b * kBlock, m_vHighRe[r * m_nHigh + b], m_vHighIm[r * m_nHigh + b]);
        }
    }
}

std::shared_ptr<const CEightfoldTwiddles> EightfoldTwiddles(size_t n)
{
    // Declared before the lock: an evicted table is released after it.
    std::shared_ptr<const CEightfoldTwiddles> evicted;
    std::lock_guard<std::mutex> lock(FftMutex());
    auto& cache = TableCache();
    for (auto it = cache.begin(); it != cache.end(); ++it)
    {
        if ((*it)->Length() == n)
        {
            cache.splice(cache.begin(), cache, it);
            return cache.front();
        }
    }
    auto made = std::make_shared<const CEightfoldTwiddles>(n);
    cache.push_front(made);
    if (cache.size() > kCachedTables)
    {
        evicted = std::move(cache.back());
        cache.pop_back();
    }
    return made;
}

void CombineEightfold(const CEightfoldTwiddles& twiddles, double* re, double* im)
{
    const size_t m = twiddles.Length() / kRadix;
    CEightfoldSources sources{};
    for (size_t r = 0; r < kRadix / 2; ++r)
    {
        sources.base[r] = re + 2 * r * m;
        sources.base[r + kRadix / 2] = im + 2 * r * m;
    }
    Combine(twiddles, sources, CSplitOutput{re, im});
}

void CombineEightfold(const CEightfoldTwiddles& twiddles, const std::complex<double>* sub, std::complex<double>* out)
{
    const size_t stride = 2 * EightfoldSubStride(twiddles.Length());
    CEightfoldSources sources{};
    for (size_t r = 0; r < kRadix; ++r)
    {
        sources.base[r] = reinterpret_cast<const double*>(sub) + r * stride;
    }
    Combine(twiddles, sources, CInterleavedOutput{reinterpret_cast<double*>(out)});
}

} // namespace KORU::QOR::FftDetail
