/*
 * Replaces a spectrum by its local slope, taken from differences of window sums. Filter picks one
 * half-width for all points (SingleWidth) or one per segment (Segmented). Both seed a sum with
 * WindowDifference, update it point by point and write to m_vD, because the update still needs the
 * original y; y is overwritten only afterwards, and its edges are filled last. The two zero-run
 * functions at the end share no state with the class.
 */
#include "toolbox/filters/smoothing/SlidingSumDerivative.h"

#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include "toolbox/core/LargeVector.h"

#include <algorithm>

namespace KORU::QOR
{

namespace
{

// S_h(i) = sum over k = 1 .. h of y[clamp(i + k)] - y[clamp(i - k)].
double WindowDifference(const std::vector<double>& y, int64_t i, int64_t h)
{
    // An empty y would make this -1 and the indexing invalid; both callers return before calling
    // with no points.
    const auto last = static_cast<int64_t>(y.size()) - 1;
    double s = 0.0;
    for (int64_t k = 1; k <= h; ++k)
    {
        s += y[static_cast<size_t>(std::min(i + k, last))] - y[static_cast<size_t>(std::max(i - k, int64_t{0}))];
    }
    return s;
}

} // namespace

CSlidingSumDerivativeImp::CSlidingSumDerivativeImp()
{
    m_pParameter = std::make_unique<CSlidingSumParameter>();
}

void CSlidingSumDerivativeImp::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    WriteStatus(status, 1);
    if (y == nullptr)
    {
        WriteStatus(status, kSmoothingMissingVector);
        return;
    }
    const auto& p = dynamic_cast<const CSlidingSumParameter&>(*m_pParameter);
    // Segments take precedence over Width for as long as they are set; only the parameter's Reset
    // removes them.
    if (p.HasSegments())
    {
        Segmented(*y, p.GetSegmentStarts(), p.GetSegmentWidths());
        return;
    }
    int32_t width = 2;
    p.GetWidth(width);
    SingleWidth(*y, std::max(width, 2));
}

void CSlidingSumDerivativeImp::SingleWidth(std::vector<double>& y, int32_t width)
{
    const auto n = static_cast<int64_t>(y.size());
    // An empty spectrum still empties m_vD, so Differences never shows an earlier run.
    AssignLarge(m_vD, y.size(), 0.0);
    if (n == 0)
    {
        return;
    }
    // The bound keeps 2h + 1 below n, so full windows exist for the edge fill to copy from: n = 20
    // with width 12 gives h = 9, a window of 19 points.
    const int64_t h = n <= 6 ? 1 : std::min<int64_t>(width, (n - 2) / 2);
    auto at = [&](int64_t j) { return y[static_cast<size_t>(std::clamp<int64_t>(j, 0, n - 1))]; };
    m_vD[0] = WindowDifference(y, 0, h);
    if (n == 2)
    {
        m_vD[1] = m_vD[0];
    }
    else
    {
        for (int64_t i = 1; i < n; ++i)
        {
            const auto u = static_cast<size_t>(i);
            // Moving one point right, y[i] leaves the right sum and y[i + h] enters; y[i - 1]
            // enters the left sum and y[i - 1 - h] leaves. For squares 0, 1, 4, 9, .. 49 and h =
            // 2, the sum 24 at i = 2 becomes 24 + 25 - 9 - (4 - 0) = 36 at i = 3.
            m_vD[u] = m_vD[u - 1] + at(i + h) - y[u] - (y[u - 1] - at(i - 1 - h));
        }
    }
    // On a line of slope s the pairs differ by 2s, 4s, .. 2hs, which add up to h(h + 1)s. The
    // division goes into y only, so m_vD keeps the undivided sums here, unlike in Segmented.
    const double norm = static_cast<double>(h * (h + 1));
    for (size_t i = 0; i < y.size(); ++i)
    {
        y[i] = m_vD[i] / norm;
    }
    if (h < 2 * n - 1)
    {
        for (int64_t i = 0; i < h && h < n && n - 1 - h >= 0; ++i)
        {
            y[static_cast<size_t>(i)] = y[static_cast<size_t>(h)];
            y[static_cast<size_t>(n - 1 - i)] = y[static_cast<size_t>(n - 1 - h)];
        }
    }
}

// Takes the lists by value, since they are cut to a common length and the widths limited to this
// spectrum; the parameter keeps its own.
void CSlidingSumDerivativeImp::Segmented(std::vector<double>& y, std::vector<uint32_t> starts,
                                         std::vector<uint32_t> widths)
{
    const auto n = static_cast<int64_t>(y.size());
    AssignLarge(m_vD, y.size(), 0.0);
    if (n == 0)
    {
        return;
    }
    const size_t k = std::min(starts.size(), widths.size());
    starts.resize(k);
    widths.resize(k);
    for (uint32_t& w : widths)
    {
        w = n < 7 ? 1u : static_cast<uint32_t>(std::min<int64_t>(w, (n - 2) / 2));
    }
    auto at = [&](int64_t j) { return y[static_cast<size_t>(std::clamp<int64_t>(j, 0, n - 1))]; };
    // The index runs on across segments and never goes back, so each point is written once. A
    // segment whose end lies before it writes nothing, and the last one runs to n - 1.
    int64_t i = 0;
    for (size_t u = 0; u < k; ++u)
    {
        const int64_t h = widths[u];
        // Width 0 gives a zero difference; the norm 1 avoids 0 / 0.
        const double norm = h == 0 ? 1.0 : static_cast<double>(h * (h + 1));
        int64_t e = n - 1;
        if (u + 1 < k)
        {
            const int64_t next = starts[u + 1];
            // Normally the segment stops where its window just touches the next start: h = 3 and
            // next = 10 give e = 7, and the next segment takes over at 8.
            e = next - 1 > h ? next - h : next - 1;
        }
        // Segment ends beyond the data are clipped to it.
        e = std::min(e, n - 1);
        auto d = [&](int64_t j) -> double& { return m_vD[static_cast<size_t>(j)]; };
        if (i <= e)
        {
            // Summed afresh, because the previous point's value may belong to another half-width.
            d(i) = WindowDifference(y, i, h) / norm;
            ++i;
        }
        for (; i <= std::min(h + 1, e); ++i)
        {
            // Multiplying by norm recovers the undivided sum. Up to i = h + 1 the point leaving
            // the left window is at or before index 0, hence y[0].
            d(i) = (norm * d(i - 1) - at(i) + at(i + h) + y[0] - at(i - 1)) / norm;
        }
        for (; i <= e - h - 1; ++i)
        {
            d(i) = (norm * d(i - 1) + at(i + h) + at(i - h - 1) - at(i) - at(i - 1)) / norm;
        }
        for (; i <= e; ++i)
        {
            // The same terms as in the loop above, added in another order, so the rounding can
            // differ.
            d(i) = (norm * d(i - 1) - at(i) + at(i + h) + at(i - h - 1) - at(i - 1)) / norm;
        }
    }
    y = m_vD;
    if (k == 0)
    {
        return;
    }
    const int64_t h0 = widths[0];
    if (h0 > 0 && h0 < 2 * n - 1 && h0 < n)
    {
        for (int64_t j = 0; j < h0; ++j)
        {
            y[static_cast<size_t>(j)] = y[static_cast<size_t>(h0)];
        }
    }
    const int64_t hl = widths[k - 1];
    if (hl > 0 && hl < 2 * n - 1 && n - 1 - hl >= 0)
    {
        for (int64_t j = n - 1; j >= n - hl; --j)
        {
            y[static_cast<size_t>(j)] = y[static_cast<size_t>(n - 1 - hl)];
        }
    }
}

int32_t FindZeroRunEnd(const std::vector<double>& y, int32_t start, int32_t end)
{
    // The 64-bit sum keeps start + 1 from overflowing at the largest int32_t.
    if (start < 0 || static_cast<size_t>(start) >= y.size() || int64_t{start} + 1 >= end || y[static_cast<size_t>(start)] != 0.0)
    {
        return start;
    }
    int32_t last = start;
    const int64_t stop = std::min<int64_t>(end, static_cast<int64_t>(y.size()));
    for (int64_t i = int64_t{start} + 1; i < stop; ++i)
    {
        if (y[static_cast<size_t>(i)] != 0.0)
        {
            break;
        }
        last = static_cast<int32_t>(i);
    }
    return last;
}

void SkipZerosToMaximum(const std::vector<double>& y, int32_t& position, int32_t limit, int32_t step)
{
    const auto n = static_cast<int64_t>(y.size());
    if (position < 0 || position >= n || (step != 1 && step != -1) || y[static_cast<size_t>(position)] != 0.0)
    {
        return;
    }
    limit = static_cast<int32_t>(std::clamp<int64_t>(limit, 0, n - 1));
    auto before = [&](int32_t p) { return step > 0 ? p < limit : p > limit; };
    int nonZero = 0;
    while (before(position))
    {
        position += step;
        if (y[static_cast<size_t>(position)] != 0.0)
        {
            // Zeros in between do not reset the count. The second non-zero value ends the walk one
            // step before it: in 0, 0, 3, 5, 4 going right from 0, the position returns to 2 and
            // the climb then ends at 3.
            if (++nonZero == 2)
            {
                position -= step;
                break;
            }
        }
    }
    if (nonZero < 2)
    {
        return;
    }
    while (before(position))
    {
        // Only a strict drop stops the climb, so plateaus are crossed.
        if (y[static_cast<size_t>(position)] > y[static_cast<size_t>(position + step)])
        {
            break;
        }
        position += step;
    }
}

} // namespace KORU::QOR
