#include "toolbox/numerics/RunningMinMax.h"

#include <algorithm>
#include <vector>

namespace KORU::QOR
{

namespace
{

// The accumulated value comes first and is kept unless the new one is
// strictly beyond it: on ties and on a NaN in the second argument the first
// wins.
struct MaxOp
{
    static double Apply(double accumulated, double value) { return value > accumulated ? value : accumulated; }
};

struct MinOp
{
    static double Apply(double accumulated, double value) { return value < accumulated ? value : accumulated; }
};

// tail[j - m] = op of x[j .. n - 1] for j = m .. n - 1, built from the end.
template <class Op>
void FillTail(const double* x, double* tail, int32_t n, int32_t m)
{
    if (m >= n)
    {
        return;
    }
    tail[n - 1 - m] = x[n - 1];
    for (int32_t j = n - 2; j >= m; --j)
    {
        tail[j - m] = Op::Apply(tail[j + 1 - m], x[j]);
    }
}

// The whole signal is one block of window 2h + 1 = n: prefix and suffix
// extrema over the data are the cut windows themselves.
void OneBlockOutput(double* data, const double* prefix, const double* suffix, int32_t n, int32_t h)
{
    for (int32_t i = 0; i < n; ++i)
    {
        data[i] = i <= h ? prefix[i + h] : suffix[i - h];
    }
}

template <class Op>
void RunningFilter(double* x, double* prefix, double* suffix, double* tail, int32_t n, int32_t w)
{
    const int32_t h = w / 2;
    for (int32_t b = 0; b < n; b += w)
    {
        prefix[b] = x[b];
        const int32_t end = std::min(n, b + w);
        for (int32_t i = b + 1; i < end; ++i)
        {
            prefix[i] = Op::Apply(prefix[i - 1], x[i]);
        }
    }
    suffix[n - 1] = x[n - 1];
    for (int32_t i = n - 2; i >= 0; --i)
    {
        suffix[i] = (i + 1) % w == 0 ? x[i] : Op::Apply(suffix[i + 1], x[i]);
    }
    const int32_t m = n - 2 * h;
    FillTail<Op>(x, tail, n, m);

    if (n == w)
    {
        OneBlockOutput(x, prefix, suffix, n, h);
        return;
    }
    for (int32_t i = 0; i < h; ++i)
    {
        x[i] = prefix[i + h];
    }
    for (int32_t i = h; i < n - h; ++i)
    {
        x[i] = Op::Apply(prefix[i + h], suffix[i - h]);
    }
    for (int32_t i = n - h; i < n; ++i)
    {
        x[i] = tail[i - h - m];
    }
}

// The segment layout of the validated size list: K is the last segment that
// ends at or before the data end, E its end.
struct SegmentLayout
{
    int32_t lastFull = 0;
    int32_t fullEnd = 0;
};

template <class Op>
void SegmentedFilter(double* x, double* prefix, double* suffix, double* tailA, double* tailB, const int32_t* sizes,
                     int32_t n, const SegmentLayout& layout)
{
    const int32_t K = layout.lastFull;
    const int32_t E = layout.fullEnd;

    // Prefix pass inside every segment, the partial one cut at n - 1, and
    // the suffix pass inside every full segment and the partial one.
    int32_t start = 0;
    for (int32_t k = 0; k <= K + 1 && start < n; ++k)
    {
        const int32_t end = std::min(n, start + sizes[k]);
        prefix[start] = x[start];
        for (int32_t i = start + 1; i < end; ++i)
        {
            prefix[i] = Op::Apply(prefix[i - 1], x[i]);
        }
        suffix[end - 1] = x[end - 1];
        for (int32_t i = end - 2; i >= start; --i)
        {
            suffix[i] = Op::Apply(suffix[i + 1], x[i]);
        }
        start = end;
    }

    const int32_t hK = sizes[K] / 2;
    const int32_t hP = sizes[K + 1] / 2;
    const int32_t mA = n - 2 * hK;
    const int32_t mB = n - 2 * hP;
    FillTail<Op>(x, tailA, n, mA);
    FillTail<Op>(x, tailB, n, mB);

    const int32_t h0 = sizes[0] / 2;
    if (n == sizes[0])
    {
        OneBlockOutput(x, prefix, suffix, n, h0);
        return;
    }
    // Combined prefix and suffix for sample i of a segment with half-width h;
    // a window start below 0 takes suffix entry 0.
    const auto combined = [&](int32_t i, int32_t h) { return Op::Apply(prefix[i + h], suffix[std::max(0, i - h)]); };

    for (int32_t i = 0; i < h0; ++i)
    {
        x[i] = prefix[i + h0];
    }
    for (int32_t i = h0; i < sizes[0]; ++i)
    {
        // Only where segment 0 is also segment K can i + h0 pass the end;
        // tail A overwrites those samples below.
        x[i] = i + h0 < n ? combined(i, h0) : suffix[i - h0];
    }
    start = sizes[0];
    for (int32_t k = 1; k < K; ++k)
    {
        const int32_t hk = sizes[k] / 2;
        for (int32_t i = start; i < start + sizes[k]; ++i)
        {
            x[i] = combined(i, hk);
        }
        start += sizes[k];
    }
    if (K >= 1)
    {
        for (int32_t i = start; i <= n - hK - 1 && i < E; ++i)
        {
            x[i] = combined(i, hK);
        }
    }
    for (int32_t i = std::max(0, n - hK); i < E; ++i)
    {
        x[i] = tailA[i - hK - mA];
    }
    for (int32_t i = E; i < n - hP; ++i)
    {
        x[i] = combined(i, hP);
    }
    for (int32_t i = std::max(n - hP, E); i < n; ++i)
    {
        x[i] = tailB[std::max(i - hP, 0) - mB];
    }
}

} // namespace

CRunningMinMax::~CRunningMinMax()
{
    m_pPrefix = nullptr;
    m_pSuffix = nullptr;
}

int32_t CRunningMinMax::Apply(double* data, double* prefix, double* suffix, double* tail, int32_t n, int32_t w,
                              bool maximum)
{
    // A negative n would pass the unsigned comparison below with an odd
    // w >= 3 and write the data from entries never filled.
    if (n < 0)
    {
        return 2;
    }
    if (n == 0 || w == 1)
    {
        return 0;
    }
    if (w % 2 == 0 || static_cast<uint32_t>(n) < static_cast<uint32_t>(w))
    {
        return 2;
    }
    m_nLength = n;
    m_nWindow = w;
    m_pPrefix = prefix;
    m_pSuffix = suffix;
    if (maximum)
    {
        RunningFilter<MaxOp>(data, prefix, suffix, tail, n, w);
    }
    else
    {
        RunningFilter<MinOp>(data, prefix, suffix, tail, n, w);
    }
    return 0;
}

CMorphologyFilter::~CMorphologyFilter()
{
    m_pSizes = nullptr;
    m_pPrefix = nullptr;
    m_pSuffix = nullptr;
}

int32_t CMorphologyFilter::Apply(double* data, double* prefix, double* suffix, double* tailA, double* tailB,
                                 const int32_t* sizes, int32_t n, int32_t count, bool maximum)
{
    if (n == 0 || count == 0)
    {
        return 0;
    }
    // Sizes below 1 are refused with the even ones: a negative odd size
    // would index outside the arrays.
    for (int32_t k = 0; k < count; ++k)
    {
        if (sizes[k] < 1 || sizes[k] % 2 == 0 || sizes[k] > n)
        {
            return 2;
        }
    }
    for (int32_t k = 1; k < count; ++k)
    {
        const int64_t a = sizes[k - 1];
        const int64_t b = sizes[k];
        if (b > 2 * a + 1 || a > 2 * b + 1)
        {
            return 3;
        }
    }
    m_nLength = n;
    m_nCount = count;
    m_pSizes = sizes;
    m_pPrefix = prefix;
    m_pSuffix = suffix;
    if (count < 1)
    {
        return 4;
    }
    SegmentLayout layout;
    int32_t start = 0;
    bool reachesPast = false;
    for (int32_t k = 0; k < count; ++k)
    {
        if (start < n)
        {
            prefix[start] = data[start];
        }
        if (static_cast<int64_t>(start) + sizes[k] > n)
        {
            reachesPast = true;
            break;
        }
        layout.lastFull = k;
        start += sizes[k];
        layout.fullEnd = start;
    }
    if (!reachesPast)
    {
        return 4;
    }
    if (maximum)
    {
        SegmentedFilter<MaxOp>(data, prefix, suffix, tailA, tailB, sizes, n, layout);
    }
    else
    {
        SegmentedFilter<MinOp>(data, prefix, suffix, tailA, tailB, sizes, n, layout);
    }
    return 0;
}

void RunningMaximum(double* data, double* work, int32_t n, int32_t w)
{
    const int32_t M = std::max({n, w, 0});
    CRunningMinMax filter;
    filter.Apply(data, work, work + M, work + 2 * static_cast<int64_t>(M), n, w, true);
}

int32_t RunningOpening(double* data, int32_t n, int32_t w)
{
    const auto size = static_cast<size_t>(std::max({n, w, 1}));
    std::vector<double> prefix(size, 0.0);
    std::vector<double> suffix(size, 0.0);
    std::vector<double> tail(size, 0.0);
    CRunningMinMax filter;
    const int32_t status = filter.Apply(data, prefix.data(), suffix.data(), tail.data(), n, w, false);
    if (status != 0)
    {
        return status;
    }
    return filter.Apply(data, prefix.data(), suffix.data(), tail.data(), n, w, true);
}

int32_t SegmentedRunningMaximum(double* data, const int32_t* sizes, double* work, int32_t n, int32_t count)
{
    if (n == 0 || count == 0)
    {
        return 0;
    }
    int32_t S = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        S = std::max(S, sizes[k]);
    }
    const int64_t M = std::max({n, S, 0});
    CMorphologyFilter filter;
    return filter.Apply(data, work, work + M, work + 2 * M, work + 2 * M + S, sizes, n, count, true);
}

} // namespace KORU::QOR
