// The window scan of the sum peak finders. At a centre c the difference
// D(c) = sum(y[c+1 .. c+w]) - sum(y[c-w .. c-1]) of the two window sums
// rises above a threshold on a peak's leading edge and changes sign from
// non-negative to negative at its crest. The scan moves the centre by one
// point at a time and keeps both sums by one addition and one subtraction
// each; at every crest it calls the caller's handler, a template argument,
// so that nothing is called indirectly per point.
//
// Segments: boundaries[s] .. boundaries[s+1] with the half-window widths[s].
// The window starts at widths[0] and grows (never shrinks) where a later
// segment asks for more, if the centre has not passed that segment's end;
// the threshold is (w + 1) T / 4 for the window w in force. Below index 0 a
// window reads y[0]. With lookAhead (the parabolic crest, which needs the
// difference at the next centre) scanning and following stop one centre
// earlier in each segment.
#pragma once

#include "toolbox/peaks/finders/SumPeakFinderCore.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// What the handler of a crest receives: the centre c (the first centre with
// D < 0 after D >= 0), the window in force and its two sums at c, and the
// differences two centres back, one back, at c and at the next centre (the
// last only with lookAhead).
struct SSlidingSumCrest
{
    int64_t centre = 0;
    int64_t halfWindow = 0;
    double leftSum = 0.0;
    double rightSum = 0.0;
    double dPrevPrev = 0.0;
    double dPrev = 0.0;
    double d = 0.0;
    double dNext = 0.0;
};

// 1304 when there are fewer than two boundaries, fewer widths than
// segments, a boundary beyond y, or when the range is shorter than the
// first window on both sides; else 1 after the last segment.
template <class OnCrest>
uint32_t ScanSlidingSums(const std::vector<double>& y, const SWidthSegments& segments, double T,
                         bool lookAhead, OnCrest&& onCrest)
{
    const std::vector<uint32_t>& boundaries = segments.boundaries;
    const std::vector<uint32_t>& widths = segments.widths;
    if (boundaries.size() < 2 || widths.size() < boundaries.size() - 1)
    {
        return kSumFinderNoData;
    }
    const auto n = static_cast<int64_t>(y.size());
    for (const uint32_t b : boundaries)
    {
        if (static_cast<int64_t>(b) >= n)
        {
            return kSumFinderNoData;
        }
    }
    const int64_t first = boundaries.front();
    int64_t w = widths[0];
    if (static_cast<int64_t>(boundaries.back()) - w < first + w)
    {
        return kSumFinderNoData;
    }

    const double* Y = y.data();
    int64_t c = first + w;
    double left = 0.0;
    double right = 0.0;
    for (int64_t k = 1; k <= w; ++k)
    {
        left += Y[c - k];
        right += Y[c + k];
    }
    // The first difference is not tested; it also stands for the ones
    // before it, which the parabolic crest may read at the start.
    double D = right - left;
    double Dp = D;
    double Dpp = D;
    double threshold = static_cast<double>(w + 1) * T / 4.0;

    const auto step = [&]
    {
        right += Y[c + w + 1];
        right -= Y[c + 1];
        left += Y[c];
        left -= c - w >= 0 ? Y[c - w] : Y[0];
        ++c;
        Dpp = Dp;
        Dp = D;
        D = right - left;
    };
    const auto crest = [&]
    {
        SSlidingSumCrest at;
        at.centre = c;
        at.halfWindow = w;
        at.leftSum = left;
        at.rightSum = right;
        at.dPrevPrev = Dpp;
        at.dPrev = Dp;
        at.d = D;
        if (lookAhead)
        {
            const double nextRight = right + Y[c + w + 1] - Y[c + 1];
            const double nextLeft = left + Y[c] - (c - w >= 0 ? Y[c - w] : Y[0]);
            at.dNext = nextRight - nextLeft;
        }
        onCrest(at);
    };

    const int64_t early = lookAhead ? 1 : 0;
    const size_t count = boundaries.size() - 1;
    for (size_t s = 0; s < count; ++s)
    {
        const int64_t next = boundaries[s + 1];
        const auto ws = static_cast<int64_t>(widths[s]);
        int64_t E = next - w;
        if (s > 0 && ws > w)
        {
            threshold = static_cast<double>(ws + 1) * T / 4.0;
            E = next - ws;
            if (c < E)
            {
                for (int64_t j = w + 1; j <= ws; ++j)
                {
                    right += Y[c + j];
                    left += c - j >= 0 ? Y[c - j] : Y[0];
                }
                w = ws;
            }
        }
        const int64_t end = E - early;
        while (c < end)
        {
            step();
            if (!(D > threshold))
            {
                continue;
            }
            bool found = true;
            while (!(Dp >= 0.0 && D < 0.0))
            {
                if (c >= end)
                {
                    found = false;
                    break;
                }
                step();
            }
            if (!found)
            {
                break;
            }
            crest();
        }
    }
    return 1;
}

// The position of a crest by linear interpolation of the sign change:
// (c - 1) + D(c-1) / (D(c-1) - D(c)).
inline double LinearCrestPosition(const SSlidingSumCrest& at)
{
    return static_cast<double>(at.centre - 1) + at.dPrev / (at.dPrev - at.d);
}

// The data index of a position: position + 0.5, truncated.
inline uint32_t PeakPositionOf(double position)
{
    return static_cast<uint32_t>(position + 0.5);
}

} // namespace KORU::QOR
